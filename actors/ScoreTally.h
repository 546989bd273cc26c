// The end of play: the score tally (three rows counted into a total), the
// name entry with the high-score file, the ranking views and the stage-clear
// timer.
//
// Sheets: digits and labels come from "system.bmp" (digit set A at
// (12 d, 320), set B at (120 + 12 d, 320), 12 x 16 each); name glyphs from
// "fonts.bmp": glyph c at ((c mod 21) x 12, (c div 21) x 16), 12 x 16, the
// ranking's normal names 48 px lower and highlighted names 96 px lower.
//
// "Age" is LastUpdate - Born in world time.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ScoreFile.h"
#include "engine/World.h"

// Labels of the tally screens; the fourth is the ranking's title.
extern const std::array<const char*, 4> TallyLabels;

// Glyph codes of the name entry.
constexpr int32_t kGlyphDelete = 46;
constexpr int32_t kGlyphEnd = 47;
constexpr int32_t kNameEntryTimeout = 30000;  // ms
constexpr int32_t kTallyHold = 2000;          // ms after the last row is done
constexpr int32_t kRankingTopMax = 250;

// One tally row: slides down to its stop position and then counts its value
// down. Pos.X is the slide position (the row's screen y); Pos.Z the amount
// still to count, in whole units.
class TPointCalc : public TMover {
 public:
  // Value to count, stop position, label rectangle of "system.bmp". The row
  // starts at Pos.X 0, sliding at 80 px/s.
  TPointCalc(TMoverList* list, int32_t value, int32_t stop, const TRect& label);

  // Slide and count-down, arrival, the 500 ms wait after counting starts,
  // clamps, Done.
  void Move() override;
  // The label at (20, Pos.X) and the amount left as eight digits of set A.
  void Draw() override;

  int32_t Value = 0;
  TRect LabelRect{};
  int32_t StopPos = 0;
  bool Counting = false;
  bool Done = false;
  bool Arrived = false;
  int32_t CountTime = 0;  // ms since counting started
};

// The tally: three rows counted in turn into Total, a 2 s hold, then the name
// entry. Buttons 1-7 held on the world's key manager run the game six times
// faster.
class TPointManager : public TMover {
 public:
  // Every object already in the world and the message window become inactive.
  explicit TPointManager(TMoverList* list);

  // Creates and adds the three rows (score, time bonus, bonus); Total := the
  // sum of the values (it is recounted from the rows every frame).
  void StartTally(const std::array<int32_t, 3>& values);

  void Update() override;
  // Total as eight digits of set B at y 120.
  void Draw() override;
  void MoverFreed(TMover* gone) override;

  std::array<TPointCalc*, 3> Rows{};  // in the world, not owned
  int32_t Total = 0;
  bool Holding = false;
  int32_t HoldTime = 0;
};

// Eight-glyph name entry for a new score. The cursor's column and row are
// FixedPos.X and FixedPos.Z in thousandths of a cell (Pos: whole cells),
// moving 6 cells a second.
class TNameEntry : public TMover {
 public:
  // Loads the high-score file (a missing one is created with the default
  // table), normal game speed, blank name, cursor at (0, 0), FindRank.
  TNameEntry(TMoverList* list, int32_t score);

  // Cursor keys, glyph buttons (1-7), the 30 s timeout.
  void Update() override;
  // Cursor motion: held directions move, released ones snap down to the
  // cell; clamped to columns 0-15 and rows 0-2.
  void Move() override;
  void Draw() override;

  // Rank := 1 + the index of the first lower score (256: none).
  void FindRank();
  // Inserts the score, writes the file, Dead, and adds the ranking view with
  // the rank. Runs once.
  void Finish();
  int32_t Age() const;

  int32_t Score = 0;
  int32_t Rank = kScoreEntries;
  TScoreTable Table{};
  std::array<uint8_t, 8> NameBuf{};
  int32_t Slot = 0;
  TK5GL2DSurface* System = nullptr;  // "system.bmp", not owned
  bool Finished = false;
};

// The high-score table, five rows at a time. The top row (0-250) is
// FixedPos.Z in thousandths of a row (Pos.Z: whole rows), scrolled by the
// world's vertical axis at 10 rows a second. A button press ends it with the
// closing splash.
class TRankingView : public TMover {
 public:
  // Reads the high-score file; a missing file is not created: the table
  // shows zeros. rank (1-256) is highlighted, 256 = none.
  TRankingView(TMoverList* list, int32_t rank);

  void Update() override;
  void Move() override;
  void Draw() override;
  int32_t Age() const;

  int32_t Highlight = kScoreEntries;
  TScoreTable Table{};
  TK5GL2DSurface* Glyphs = nullptr;  // "fonts.bmp", not owned
  // Lines telling what was not saved (CP932), centred under the table from
  // y kNoticeTop, black with a white border as the name entry's prompt.
  std::vector<std::string> Notices;
  static constexpr int32_t kNoticeTop = 156;
  static constexpr int32_t kNoticeStep = 14;

 protected:
  // The view's drawing, shown or not.
  void DrawTable();
};

// The player's copy of the ranking: hidden unless Visible is set (the
// replay mode's demo), no highlight, and buttons do not end it.
class TRankingView2 : public TRankingView {
 public:
  explicit TRankingView2(TMoverList* list);

  void Update() override;
  void Draw() override;

  bool Visible = false;
};

// Ends the stage after a clear: once triggered it waits for the message
// window to empty and is freed; freeing it with HP 0 or Dead set fades the
// palette to white, finishes the mode and pushes 31 + the map's ClearNumber.
class TClearTimer : public TMover {
 public:
  explicit TClearTimer(TMoverList* list);

  // The player's trigger: HP 0, Dead and Triggered at once.
  void Trigger();
  void Update() override;

  bool Triggered = false;

 protected:
  ~TClearTimer() override;
};
