#include "engine/GameMode.h"

#include "engine/Globals.h"

TGameClass::TGameClass() { GameSpeed = 10; }

TGameClass::~TGameClass() {
  // A mode that is freed must never stay published as the current one.
  if (CurrentGame == this) CurrentGame = nullptr;
}
