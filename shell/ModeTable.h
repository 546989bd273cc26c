// The mode table of NextMode: which mode a popped code creates.
#pragma once
#include <cstdint>
#include <string>

class TGameClass;

struct ModeEntry {
  bool listed = false;         // the code names a mode of the table
  const char* mapName = "";    // story codes: the map passed to StartStage
  uint8_t startPoint = 0;
};

// What the table says of a code.
ModeEntry LookUpMode(int32_t code);
// Creates the mode of a listed code; nullptr when that mode is not part of
// this build (the program then ends as for an unknown code).
TGameClass* CreateMode(int32_t code);
