// The opening scene (mode 49): two scripted actors talk through the message
// window; holding a button fast-forwards, Enter or Space ends it. Its end
// pushes 50, which is no mode, so the program ends after it.
#pragma once
#include <memory>

#include "engine/KeyManager.h"
#include "engine/GameMode.h"
#include "engine/World.h"

class TOpenMan : public TMover {
 public:
  explicit TOpenMan(TMoverList* list);
  void Update() override;
  std::unique_ptr<TKeyManager> Keys;

 protected:
  ~TOpenMan() override;
};

class TOpeningMode : public TGameClass {
 public:
  TOpeningMode();
  ~TOpeningMode() override;
  void Run() override;
  std::unique_ptr<TMoverList> Movers;
};
