#include "engine/GameMode.h"

#include "engine/Globals.h"

TGameClass::TGameClass() { GameSpeed = 10; }

TGameClass::~TGameClass() {
  // A mode that is freed, or whose constructor throws, never stays published
  // as the current one.
  if (CurrentGame == this) CurrentGame = nullptr;
}
