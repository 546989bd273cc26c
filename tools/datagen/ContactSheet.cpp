// The catalogue of the fighters' pose sequences and their contact sheet.
#include <string>
#include <vector>

#include "platform/Bmp8.h"
#include "tools/datagen/BodyLayout.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/Palette.h"
#include "tools/datagen/Sequences.h"

namespace datagen {

// Built on the first call and returned by reference, so both passes of SequenceContactSheet walk
// the same entries in the same order. An entry's place in the list is its place on the sheet.
// Labels should keep to characters that DrawText5x7 has glyphs for, since others come out as a
// gap.
const std::vector<LabelledSequence>& FighterSequences() {
  static const std::vector<LabelledSequence> all = {
      {"STAND", StandPoses},
      {"STAND IN THE AIR", AirStandPoses},
      {"IDLE", IdlePoses},
      {"WALK", WalkPoses},
      {"RUN, TURN DASH", RunPoses},
      {"JUMP", JumpPoses},
      {"LAND", LandPoses},
      {"CROUCH (UNUSED)", CrouchPoses},
      {"ATTACK C (UNUSED)", AttackCPoses},
      {"ATTACK D (UNUSED)", AttackDPoses},
      {"HURT", HurtPoses},
      {"KNOCKED DOWN", KnockDownPoses},
      {"TUMBLE", TumblePoses},
      {"FALL DOWN, LIE", FallDownPoses},
      {"HELD", HeldPoses},
      {"HELD (THROW 1)", HeldPoses8},
      {"HELD (THROW 2)", HeldPoses16},
      {"THROWN", ThrownPoses},
      {"THROWN (THROW 2)", ThrownPoses16},
      {"STUNNED", StunPoses},
      {"STUNNED LONG", StunLongPoses},
      {"DIZZY", DizzyPoses},
      {"BACK STEP", BackStepPoses},
      {"GET UP", GetUpPoses},
      {"GET UP TIRED", GetUpTiredPoses},
      {"BACK DODGE", BackDodgePoses},
      {"SIDE DODGE", SideDodgePoses},
      {"A1 RAPID PUNCHES: EN 28", AttackPoses1},
      {"A2 RAPID PUNCHES: ID 36, EN 32", AttackPoses2},
      {"A3 RISING UPPERCUT: ID 23, EN 27", AttackPoses3},
      {"A4 FLAME UPPERCUT: ID 27, EN 23", AttackPoses4},
      {"A5 OVERHEAD THROW: ID 205, EN 91", AttackPoses5},
      {"A6 GRAB THROW: ID 204, EN 90", AttackPoses6},
      {"A7 LOW KICKS: ID 11, EN 22", AttackPoses7},
      {"A8 KICK: ID 33, EN 4", AttackPoses8},
      {"A9 KICK 2: ID 20, EN 6", AttackPoses9},
      {"A10 KICK 4: ID 22, EN 8", AttackPoses10},
      {"A11 KICK 3: ID 21, EN 10", AttackPoses11},
      {"A12 KICK CHAIN: ID 1 34, EN 20", AttackPoses12},
      {"A13 HIGH KICK: ID 2 14, EN 15", AttackPoses13},
      {"A14 HIGH KICK: ID 13, EN 16 17", AttackPoses14},
      {"A15 PUNCH: ID 32, EN 3", AttackPoses15},
      {"A16 PUNCH 2: ID 16, EN 5", AttackPoses16},
      {"A17 HOOK: ID 17 25, EN 7 24", AttackPoses17},
      {"A18 UPPERCUT: ID 0 10, EN 9 19", AttackPoses18},
      {"A19 UPPERCUT: ID 26, EN 25", AttackPoses19},
      {"A20 LOW PUNCH: ID 15, EN 21", AttackPoses20},
      {"A21 LOW PUNCHES (UNUSED)", AttackPoses21},
      {"A22 FLYING PUNCH: ID 12, EN 18", AttackPoses22},
      {"A23 DIVING PUNCH: ID 15, EN 26", AttackPoses23},
      {"A24 POWER UP: EN 30", AttackPoses24},
      {"A25 SPINNING KICKS: EN 29 33", AttackPoses25},
      {"A26 RAPID KICKS: ID 3, EN 12", AttackPoses26},
      {"A27 SIDE KICK: ID 4, EN 14", AttackPoses27},
      {"A28 CHARGE: ID 5, EN 13", AttackPoses28},
      {"A29 SLIDING KICK: ID 9", AttackPoses29},
      {"A30 RAPID PUNCHES (UNUSED)", AttackPoses30},
      {"A31 RAPID PUNCHES: ID 6, EN 11", AttackPoses31},
  };
  return all;
}

namespace {

// Labels start at x 4. The longest ones, such as that of A5, have 32 characters and take 32 * 6 -
// 1 = 191 pixels, so they end at 195, just before the first cell at 200.
constexpr int32_t kLabelWidth = 200;
constexpr int32_t kCellsPerLine = 16;
constexpr int32_t kCellPitch = kPoseCell + 2;
// The 10 pixels under a cell hold its tag line: 2 of gap, 5 of digits and 3 before the next line.
constexpr int32_t kLinePitch = kPoseCell + 10;

struct Run {
  int32_t pose, count;
};

// Joins neighbouring equal poses into one run; a pose that comes back later starts a new one. The
// last entry of a sequence is not a pose and is left out, as it is the number printed before "/S".
// So {5, 5, 6, 30} gives pose 5 twice and pose 6 once. Comparing i + 1 with the size keeps an
// empty sequence from wrapping below zero.
std::vector<Run> Runs(TPoseSeq seq) {
  std::vector<Run> runs;
  for (size_t i = 0; i + 1 < seq.size(); ++i) {
    if (!runs.empty() && runs.back().pose == seq[i])
      ++runs.back().count;
    else
      runs.push_back({seq[i], 1});
  }
  return runs;
}

// Rounds up: 16 runs take one line, 17 take two. A sequence without runs still gets one line, so
// that its label has room.
int32_t LinesOf(const std::vector<Run>& runs) {
  return std::max<int32_t>(1, (int32_t(runs.size()) + kCellsPerLine - 1) / kCellsPerLine);
}

}  // namespace

Raster SequenceContactSheet() {
  const Raster body = BodySheetOf(0);
  int32_t height = 4;
  // This sum has to use the same step per sequence as the drawing loop below, or the last blocks
  // would not fit the sheet.
  for (const LabelledSequence& s : FighterSequences()) height += LinesOf(Runs(s.poses)) * kLinePitch + 4;
  Raster sheet(kLabelWidth + kCellsPerLine * kCellPitch, height, Grey(1));
  int32_t y = 4;
  for (const LabelledSequence& s : FighterSequences()) {
    const std::vector<Run> runs = Runs(s.poses);
    DrawText5x7(sheet, 4, y + 4, s.label, Grey(15));
    DrawText5x7(sheet, 4, y + 16, std::to_string(s.poses.back()) + " /S", Grey(10));
    for (size_t i = 0; i < runs.size(); ++i) {
      int32_t x = kLabelWidth + int32_t(i % kCellsPerLine) * kCellPitch;
      int32_t cy = y + int32_t(i / kCellsPerLine) * kLinePitch;
      PoseCellInfo c = PoseCell(runs[i].pose);
      sheet.FillRect(x, cy, kPoseCell, kPoseCell, Slate(4));
      // The copy is keyed, so the slate backdrop stays visible around the figure.
      sheet.Blit(body, c.left, c.top, kPoseCell, kPoseCell, x, cy, true, kPalKey);
      std::string tag = std::to_string(runs[i].pose);
      DrawText3x5(sheet, x + 1, cy + kPoseCell + 2, tag, Grey(14));
      if (runs[i].count > 1) {
        std::string n = std::to_string(runs[i].count);
        // The repeat count is right-aligned under the cell, with its sign 4 pixels before it. For
        // a count of 12 the sign starts at 56 - 6 - 8 = 42 and the digits at 46.
        const int32_t mx = x + kPoseCell - 6 - 4 * int32_t(n.size()), my = cy + kPoseCell + 3;  // a small "x"
        for (int32_t d = 0; d < 3; ++d) {
          sheet.Set(mx + d, my + d, Grey(10));
          sheet.Set(mx + 2 - d, my + d, Grey(10));
        }
        DrawText3x5(sheet, x + kPoseCell - 2 - 4 * int32_t(n.size()), cy + kPoseCell + 2, n, Grey(10));
      }
    }
    y += LinesOf(runs) * kLinePitch + 4;
    // Here y is already the top of the next block, so y - 3 lies in the 4-pixel gap between the
    // two.
    sheet.FillRect(0, y - 3, sheet.w, 1, Grey(4));
  }
  return sheet;
}

void WriteSequenceContactSheet(const std::string& path) {
  Raster r = SequenceContactSheet();
  plat::Image8 img;
  // The image only points at the pixels of r and at the palette, so both must live until
  // EncodeBmp8 returns.
  img.pixels = r.px.data();
  img.width = r.w;
  img.height = r.h;
  img.pitch = r.w;
  img.colors = PlayPalette().data();
  WriteIfChanged(path, plat::EncodeBmp8(img));
}

}  // namespace datagen
