// The pose sequences the fighters play, with a label saying who plays them:
// the character's own moves and reactions, and the attack sequences of the
// player's, the enemies' and the cut-scene actors' dispatchers. The body
// sheets are drawn so that each sequence shows its action; the contact sheet
// lays them out one a row for looking at.
#pragma once
#include <string>
#include <vector>

#include "actors/charaData.h"
#include "tools/datagen/Raster.h"

namespace datagen {

struct LabelledSequence {
  const char* label;  // ASCII, upper case
  TPoseSeq poses;     // pose numbers, then the speed
};

// Every sequence of charaData.h, own sequences first, then AttackPoses1-31.
const std::vector<LabelledSequence>& FighterSequences();

// One row per sequence: its label, then a cell of player 0's body sheet per
// pose (runs of one pose shown once, with their length).
Raster SequenceContactSheet();
// Writes the contact sheet as an 8-bit bitmap in the play palette.
void WriteSequenceContactSheet(const std::string& path);

// Body sheet of a fighter look: 0-3 the player characters, 4 the grunts,
// 5 the boss (the pictures of sp09, sp07, sp05, sp03, sp_bn, sp_b0).
Raster BodySheetOf(int32_t look);
// Palette entries of that look's trousers.
std::vector<uint8_t> LegColoursOf(int32_t look);

}  // namespace datagen
