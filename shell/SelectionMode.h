// Character selection (mode 2): the chooser records SelectedChara and ends
// the mode; the stage code beneath follows. Escape goes back to the title.
#pragma once
#include <memory>

#include "engine/GameMode.h"
#include "engine/World.h"

class TSelectMode : public TGameClass {
 public:
  TSelectMode();
  ~TSelectMode() override;
  void Run() override;
  std::unique_ptr<TMoverList> Movers;
};
