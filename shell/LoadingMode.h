// The loading mode (255): builds the play palette's palette and effect cache
// files behind a wait message; and the world object that shows centred lines
// of bordered text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameMode.h"
#include "engine/World.h"

// Lines of text centred on x = 160, the first at the depth coordinate of the
// object's position (in pixels), one line height apart.
class TShowMessage : public TMover {
 public:
  explicit TShowMessage(TMoverList* list);
  void AddLine(const std::string& s) { Lines.push_back(s); }
  void Draw() override;

  std::vector<std::string> Lines;  // CP932

 protected:
  ~TShowMessage() override;
};

class TLoadingMode : public TGameClass {
 public:
  // Shows the message, then builds (or reads) the cache files; blocks until
  // they are done and ends the mode.
  TLoadingMode();
  ~TLoadingMode() override;
  void Run() override;

  std::unique_ptr<TMoverList> Movers;
};
