/*
 * Runs the screens that follow play as a chain of movers, each of which marks itself Dead and adds
 * its successor to the same list. TPointManager starts three TPointCalc rows one after another,
 * recounts Total from them and hands it to TNameEntry. That entry puts the score and name into the
 * table, saves it and adds TRankingView, which ends with TSkelton on a button press. TClearTimer
 * stands apart and does its work when it is destroyed. In the moving objects FixedPos holds
 * thousandths and Pos whole units, so code that jumps a position has to set both.
 */
#include "actors/ScoreTally.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "actors/DamageNumbers.h"
#include "engine/MessageWindow.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/PlayerNotices.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

const std::array<const char*, 4> TallyLabels = {"SCORE", "TIME", "BONUS", "SCORE RANKING"};

namespace {

constexpr const char* kFontsImage = "fonts.bmp";
constexpr int32_t kDigitSetA = 0;
constexpr int32_t kDigitSetB = 120;
constexpr int32_t kDigitY = 320;
constexpr int32_t kGlyphW = 12;
constexpr int32_t kGlyphH = 16;
constexpr int32_t kSlideSpeed = 80;  // px a second
constexpr int32_t kCountSpeed = 80;  // units a ms (80,000 a second)
constexpr int32_t kCountWait = 500;  // ms
constexpr int32_t kCursorSpeed = 6;  // cells a second
constexpr int32_t kScrollSpeed = 10;  // rows a second

std::string ScorePath() { return OtherDir + kScoreFileName; }

// The sheet holds 21 glyphs to a row. Code 47 gives column 5 and row 2, so its cell starts at (60,
// 32 + setY).
TRect GlyphRect(int32_t code, int32_t setY) {
  const int32_t x = (code % 21) * kGlyphW;
  const int32_t y = (code / 21) * kGlyphH + setY;
  return MakeRect(x, y, x + kGlyphW, y + kGlyphH);
}

// The digits of text at x0, x0 + step, ... from the digit set at setX; other
// characters (blanks, a minus sign) draw nothing.
void DrawDigits(TMover& m, TK5GL2DSurface* sheet, const std::string& text, int32_t x0, int32_t step, int32_t y,
                int32_t setX) {
  if (m.List == nullptr) return;
  for (size_t k = 0; k < text.size(); ++k) {
    const int32_t d = text[k] - '0';
    // A skipped character still uses up its step, so padded numbers keep their columns: "  7"
    // draws the 7 in the third place.
    if (d < 0 || d > 9) continue;
    const int32_t sx = setX + kGlyphW * d;
    m.DrawImage(sheet, m.List->BackBuffer.get(), WrapAdd(x0, WrapMul(step, int32_t(k))), y,
                MakeRect(sx, kDigitY, sx + kGlyphW, kDigitY + kGlyphH), true, false, 1.0, 0);
  }
}

// The tile (192, 64, 16, 16) of "system.bmp" over 20 x 11 cells.
void DrawBackground(TMover& m, TK5GL2DSurface* sheet) {
  if (m.List == nullptr) return;
  for (int32_t row = 0; row < 11; ++row)
    for (int32_t col = 0; col < 20; ++col)
      m.DrawImage(sheet, m.List->BackBuffer.get(), 16 * col, 16 * row, MakeRect(192, 64, 208, 80), false, false,
                  1.0, 0);
}

// One axis of a cursor kept in thousandths of a cell: moves while dir is set,
// snaps down to the cell when it is not, clamped to 0..maxCell.
void StepAxis(int32_t& fixed, int32_t& cell, int32_t delta, int32_t speed, int32_t dir, int32_t maxCell) {
  // Milliseconds times cells a second gives thousandths of a cell: 16 ms at speed 6 adds 96, so a
  // held direction needs about 167 ms for one cell.
  fixed = WrapAdd(fixed, WrapMul(WrapMul(delta, speed), dir));
  if (dir == 0) fixed = WrapMul(fixed / 1000, 1000);
  // Both clamps come before the cell is derived, so callers may use the cell as an index in
  // 0..maxCell.
  if (fixed < 0) fixed = 0;
  if (fixed > maxCell * 1000) fixed = maxCell * 1000;
  cell = fixed / 1000;
}

// The log line of a high-score file that failed: what failed, then the
// file and the system's cause as the file layer words them.
void LogScoreFailure(const char* what, const std::exception& e) {
  WriteLog(plat::Cp932("ERR:") + kScoreFileName + plat::Cp932(what) + ": " + e.what());
}

// The table of the file for the views: zeros when it is missing (it is not
// created) or cannot be read.
TScoreTable ReadTableForView() {
  const std::string path = ScorePath();
  if (!plat::FileExists(path)) return TScoreTable{};
  try {
    return LoadScoreTable(path);
  } catch (const std::exception& e) {
    LogScoreFailure("を読み込めません", e);
    return TScoreTable{};
  }
}

bool AnyButtonPressed(const TMoverList* list) {
  if (list == nullptr || list->Keys == nullptr) return false;
  for (int32_t i = 0; i < 7; ++i)
    if (list->Keys->ButtonState(i) == ksPressed) return true;
  return false;
}

}  // namespace

// ======================================================================
// TPointCalc
// ======================================================================

TPointCalc::TPointCalc(TMoverList* list, int32_t value, int32_t stop, const TRect& label)
    : TMover(list), Value(value), LabelRect(label), StopPos(stop) {
  Layer = 10000000;
  SetSize(112, 16, Depth);
  Image = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  SetPosition(TPos3{0, 0, 0});
  // Set after SetPosition, which places the row at 0. FixedPos.Z stays out of it, because Move
  // counts Pos.Z directly in whole units.
  Pos.Z = value;
  SpeedX = kSlideSpeed;
  DirX = 1;
  SpeedZ = kCountSpeed;
  DirZ = 0;
}

void TPointCalc::Move() {
  // With a Delta of 16 the row slides 1280 thousandths, or 1.28 px, and the count changes by 1280
  // units. DirZ is 0 until the wait is over, so the amount stands still while the row slides.
  VX = WrapMul(WrapMul(Delta, SpeedX), DirX);
  VZ = WrapMul(WrapMul(Delta, SpeedZ), DirZ);
  PrevPos.X = FixedPos.X;
  FixedPos.X = WrapAdd(FixedPos.X, VX);
  Pos.X = FixedPos.X / 1000;
  // The amount is counted in whole units (80 a ms), so no value overflows
  // a fixed-point coordinate.
  Pos.Z = WrapAdd(Pos.Z, VZ);
  if (List != nullptr) LastUpdate = List->Time;
  if (Pos.X >= StopPos) Arrived = true;
  // TPointManager sets Counting. The speeds above were already worked out, so the DirZ set here
  // takes effect on the next Move.
  if (Counting) {
    CountTime = WrapAdd(CountTime, Delta);
    if (CountTime > kCountWait) DirZ = -1;
  }
  // DirX stays 1 after arrival, so the row pushes past its stop on later frames too. FixedPos.X is
  // pulled back as well, since Pos.X is derived from it each time.
  if (Pos.X > StopPos) {
    Pos.X = StopPos;
    FixedPos.X = WrapMul(StopPos, 1000);
  }
  // The last step usually overshoots: 1000 left minus 1280 gives -280. Without this clamp the
  // equality test for Done would miss the end. A row whose value is 0 is Done on its first Move
  // with Counting set, without the 500 ms wait.
  if (Pos.Z < 0) Pos.Z = 0;
  Done = Counting && Pos.Z == 0;
}

void TPointCalc::Draw() {
  if (List == nullptr) return;
  DrawImage(Image, List->BackBuffer.get(), 20, Pos.X, LabelRect, true, false, 1.0, 0);
  DrawDigits(*this, Image, IntToStrZero(Pos.Z, 8), 140, kGlyphW, Pos.X, kDigitSetA);
}

// ======================================================================
// TPointManager
// ======================================================================

TPointManager::TPointManager(TMoverList* list) : TMover(list) {
  Layer = 200000000;
  Image = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  // Runs in the constructor, before StartTally adds the rows, so the rows are not among the
  // objects it stops.
  if (list != nullptr) list->DeactivateAll();
}

// Row i stops at 60, 78 or 96 and takes its label from a strip 16 px further down the sheet each
// time. The list receives the rows; Rows only keeps pointers, which MoverFreed clears.
void TPointManager::StartTally(const std::array<int32_t, 3>& values) {
  Total = 0;
  for (size_t i = 0; i < 3; ++i) {
    const int32_t n = int32_t(i);
    TPointCalc* row = new TPointCalc(List, values[i], 60 + 18 * n, MakeRect(128, 256 + 16 * n, 208, 272 + 16 * n));
    Rows[i] = row;
    if (List != nullptr) List->AddMover(row);
    Total = WrapAdd(Total, values[i]);
  }
}

void TPointManager::Update() {
  TMover::Update();
  bool held = false;
  if (List != nullptr && List->Keys != nullptr)
    for (int32_t i = 0; i < 7; ++i)
      if (List->Keys->ButtonDown(i)) held = true;
  // Written on every Update, so letting go of the buttons brings the speed back to 10 by itself.
  GameSpeed = held ? 60 : 10;

  // Until StartTally has run, or once a row has been freed, nothing below happens and Total keeps
  // its last value.
  for (TPointCalc* row : Rows)
    if (row == nullptr) return;
  int32_t total = 0;
  // Each row contributes what it has counted so far: a value of 5000 with 3720 left adds 1280. The
  // sum therefore grows exactly as the rows run down.
  for (TPointCalc* row : Rows) total = WrapAdd(total, WrapSub(row->Value, row->Pos.Z));
  Total = total;

  // The first row waits for all three to arrive; each later row waits for the one before it to be
  // Done. The Counting tests make each start happen once.
  if (Rows[0]->Arrived && Rows[1]->Arrived && Rows[2]->Arrived && !Rows[0]->Counting) Rows[0]->Counting = true;
  if (Rows[0]->Done && !Rows[1]->Counting) Rows[1]->Counting = true;
  if (Rows[1]->Done && !Rows[2]->Counting) Rows[2]->Counting = true;

  // Holding latches, so HoldTime is reset once and then grows on every Update.
  if (Rows[2]->Done && !Holding) {
    Holding = true;
    HoldTime = 0;
  }
  if (Holding) HoldTime = WrapAdd(HoldTime, Delta);

  // All rows are at 0 by now, so the Total recounted above is the full sum. The Dead test keeps a
  // second name entry from being added if Update runs again before this object is freed.
  if (HoldTime > kTallyHold && !Dead) {
    Dead = true;
    for (TPointCalc* row : Rows) row->Dead = true;
    if (List != nullptr) List->AddMover(new TNameEntry(List, Total));
  }
}

void TPointManager::Draw() { DrawDigits(*this, Image, IntToStrZero(Total, 8), 140, kGlyphW, 120, kDigitSetB); }

void TPointManager::MoverFreed(TMover* gone) {
  TMover::MoverFreed(gone);
  // The loop variable is a reference to the pointer, so the assignment clears the array element
  // and Update never reads a freed row.
  for (TPointCalc*& row : Rows)
    if (row == gone) row = nullptr;
}

// ======================================================================
// TNameEntry
// ======================================================================

TNameEntry::TNameEntry(TMoverList* list, int32_t score) : TMover(list), Score(score) {
  Layer = 1000000;
  // The stopped play's message window would lie over the prompt and the name:
  // from here on (and under the ranking that follows) it is not drawn.
  if (list != nullptr) list->MessageBoxEnabled = false;
  Image = list != nullptr ? list->GetSurface(kFontsImage) : nullptr;
  System = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  // Taken before loading, because loading creates a missing file; afterwards the log could not
  // tell a failed read from a failed creation.
  const bool existed = plat::FileExists(ScorePath());
  try {
    Table = LoadScoreTable(ScorePath());
  } catch (const std::exception& e) {
    // A table that cannot be read or created does not end the game: the
    // entry goes on with the default table (the player is told if the
    // finished table cannot be written either).
    LogScoreFailure(existed ? "を読み込めません" : "を作成できません", e);
    Table = DefaultScoreTable();
  }
  // The tally may have ended with a button held and the speed at 60, so it is put back here.
  GameSpeed = 10;
  NameBuf.fill(kBlankGlyph);
  Slot = 0;
  SetPosition(TPos3{0, 0, 0});
  SpeedX = kCursorSpeed;
  SpeedZ = kCursorSpeed;
  // Needs Table and Score in place. This rank only feeds the prompt; Finish replaces it with the
  // one InsertScore returns.
  FindRank();
}

// The :: is required: inside the class the plain name finds this member, not the free function.
void TNameEntry::FindRank() { Rank = ::FindRank(Table, Score); }

int32_t TNameEntry::Age() const { return WrapSub(LastUpdate, Born); }

void TNameEntry::Update() {
  const TKeyManager* keys = List != nullptr ? List->Keys.get() : nullptr;
  DirX = keys != nullptr ? keys->AxisX : 0;
  DirZ = keys != nullptr ? keys->AxisY : 0;
  // StepAxis rounds down when a direction is released, so a short tap to the right would fall back
  // to its starting cell. The press therefore moves one whole cell at once, with DirX 0 for this
  // frame so that held motion is not added. Left needs no such step: from 3000, one 96 step gives
  // 2904, already cell 2. Down and up work the same way.
  if (keys != nullptr && keys->DirKeyState(dkRight) == ksPressed) {
    DirX = 0;
    FixedPos.X = WrapMul(WrapAdd(FixedPos.X / 1000, 1), 1000);
  }
  if (keys != nullptr && keys->DirKeyState(dkDown) == ksPressed) {
    DirZ = 0;
    FixedPos.Z = WrapMul(WrapAdd(FixedPos.Z / 1000, 1), 1000);
  }
  TMover::Update();

  if (AnyButtonPressed(List)) {
    // Cells are numbered along the rows: column 15 of row 2 is 47, the end cell. Move's clamps
    // keep the result within 0..47.
    const int32_t c = Pos.Z * 16 + Pos.X;
    if (c == kGlyphDelete) {
      NameBuf[size_t(Slot)] = kBlankGlyph;
      --Slot;
    } else if (c == kGlyphEnd) {
      Finish();
      return;
    } else {
      NameBuf[size_t(Slot)] = uint8_t(c);
      ++Slot;
      // The eighth glyph sends the cursor to the end cell (2 * 16 + 15 = 47), so another press
      // finishes. Pos is set too, because Draw and the next button test read it while Move works
      // from FixedPos.
      if (Slot == 8) {
        FixedPos.X = 15000;
        FixedPos.Z = 2000;
        Pos.X = 15;
        Pos.Z = 2;
      }
    }
    // Slot can be -1 or 8 at this point and must be back in 0..7 before it next indexes NameBuf.
    // After the eighth glyph it stays at 7, so a further glyph replaces the last one.
    if (Slot < 0) Slot = 0;
    if (Slot > 7) Slot = 7;
  }

  if (Age() > kNameEntryTimeout) Finish();
}

void TNameEntry::Move() {
  StepAxis(FixedPos.X, Pos.X, Delta, SpeedX, DirX, 15);
  StepAxis(FixedPos.Z, Pos.Z, Delta, SpeedZ, DirZ, 2);
  // Age() is measured to this time, so the timeout, the countdown and the pulses advance only when
  // Move runs.
  if (List != nullptr) LastUpdate = List->Time;
}

void TNameEntry::Finish() {
  if (Finished) return;
  Finished = true;
  // Order matters from here on. The table is saved before the view is created, because
  // TRankingView's constructor reads the file and not this object's Table. A failed save is
  // reported through TellPlayer before TakePlayerNotices collects the lines.
  Rank = InsertScore(Table, NameBuf, Score);
  try {
    SaveScoreTable(ScorePath(), Table);
  } catch (const std::exception& e) {
    // The old file is kept; play goes on to the ranking, which tells the player.
    LogScoreFailure("に書き込めません", e);
    TellPlayer(plat::Cp932(kScoresNotSavedText));
  }
  Dead = true;
  if (List == nullptr) return;
  TRankingView* view = new TRankingView(List, Rank);
  // What was not saved in this play (the scores, the replay of a knock-out,
  // a screenshot) is shown under the table.
  view->Notices = TakePlayerNotices();
  List->AddMover(view);
}

void TNameEntry::Draw() {
  if (List == nullptr) return;
  TK5GL2DSurface* back = List->BackBuffer.get();
  const int32_t age = Age();
  DrawBackground(*this, System);

  if (DrawEnabled && back != nullptr) {
    if (TK5Canvas* canvas = back->GetCanvas()) {
      canvas->Reset();
      char text[96];
      std::snprintf(text, sizeof text, plat::Cp932("名前を入れて下さい。%d位       あと%d秒").c_str(), int(Rank),
                    int(30 - age / 1000));
      TextOutBordered(canvas, 24, 22, text, plat::Rgb(0, 0, 0), plat::Rgb(255, 255, 255), 0);
    }
  }

  // The absolute sine peaks at 500 ms and returns to 0 at 1000 ms, giving one pulse a second. The
  // bar under the name uses 400 ms in the same way.
  const double cursorLevel = double(std::fabs(SafeSin(static_cast<long double>(age) / 1000.0L * kPi)));
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t col = 0; col < 16; ++col) {
      const int32_t x = 40 + 16 * col;
      const int32_t y = 60 + 20 * row;
      const TRect src = GlyphRect(row * 16 + col, 0);
      // The glyph under the cursor is drawn 2 px higher and lit with a 16 x 16 box.
      if (col == Pos.X && row == Pos.Z) {
        DrawImage(Image, back, x, y - 2, src, true, false, 1.0, 0);
        FillRectEffect(back, MakeRect(x - 2, y, x + 14, y + 16), 88, cursorLevel, kEffectAdd, 0);
      } else {
        DrawImage(Image, back, x, y, src, true, false, 1.0, 0);
      }
    }

  FillRectEffect(back, MakeRect(20, 40, 148, 56), 72, 0.5, kEffectAdd, 0);
  for (int32_t k = 0; k < 8; ++k)
    DrawImage(Image, back, 20 + 16 * k, 40, GlyphRect(NameBuf[size_t(k)], 0), true, false, 1.0, 0);
  const double barLevel = double(std::fabs(SafeSin(static_cast<long double>(age) / 400.0L * kPi)));
  // The bar starts 2 px left of the current slot: Slot 3 gives 66, so it spans 66 to 82.
  const int32_t bx = 20 + 16 * Slot - 2;
  FillRectEffect(back, MakeRect(bx, 56, bx + 16, 58), 88, barLevel, kEffectAdd, 0);
}

// ======================================================================
// TRankingView
// ======================================================================

TRankingView::TRankingView(TMoverList* list, int32_t rank) : TMover(list), Highlight(rank) {
  Layer = 100000000;
  Image = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  Glyphs = list != nullptr ? list->GetSurface(kFontsImage) : nullptr;
  Table = ReadTableForView();
  SetPosition(TPos3{0, 0, 0});
  SpeedZ = kScrollSpeed;
}

int32_t TRankingView::Age() const { return WrapSub(LastUpdate, Born); }

void TRankingView::Update() {
  TMover::Update();
  // The Dead test lets only the first press add the closing splash.
  if (!AnyButtonPressed(List) || Dead) return;
  Dead = true;
  if (List != nullptr) List->AddMover(new TSkelton(List));
}

void TRankingView::Move() {
  const TKeyManager* keys = List != nullptr ? List->Keys.get() : nullptr;
  DirZ = keys != nullptr ? keys->AxisY : 0;
  // At 10 rows a second a held direction passes one row every 100 ms; on release the view settles
  // on a whole row.
  StepAxis(FixedPos.Z, Pos.Z, Delta, SpeedZ, DirZ, kRankingTopMax);
  if (List != nullptr) LastUpdate = List->Time;
}

void TRankingView::Draw() { DrawTable(); }

void TRankingView::DrawTable() {
  if (List == nullptr) return;
  TK5GL2DSurface* back = List->BackBuffer.get();
  const int32_t age = Age();
  DrawBackground(*this, Image);

  const std::string title = TallyLabels[3];
  const int32_t len = int32_t(title.size());
  for (int32_t p = 1; p <= len; ++p) {
    const int32_t ch = uint8_t(title[size_t(p - 1)]);
    // Skips the blank in the title, which lies below 'A' and would give GlyphRect a negative code.
    if (ch < 'A') continue;
    // Each letter runs 100 ms ahead of the one before it, so the brightness travels through the
    // title. The level swings between 63 and 254, an opacity of about 0.25 to 0.99.
    const long double s =
        SafeSin(static_cast<long double>(WrapAdd(age, 100 * p)) / 1000.0L * kPi);
    const int32_t level = std::max(SafeRound(std::fabs(s * 191.0L) + 63.0L), 0);
    const int32_t x = (320 - kGlyphW * len) / 2 + kGlyphW * p;
    DrawImage(Glyphs, back, x, 20, GlyphRect(ch - 'A', 96), true, false, double(level) / 256.0, kEffectBlend);
  }

  for (int32_t j = 0; j < 5; ++j) {
    const int32_t e = Pos.Z + j;
    if (e < 0 || e >= kScoreEntries) continue;
    const int32_t y = 50 + 20 * j;
    // The view scrolls to row 250 at most and shows five, so e + 1 reaches 255 and a Highlight of
    // 256 lights nothing.
    const bool lit = e + 1 == Highlight;
    char rank[16];
    std::snprintf(rank, sizeof rank, "%3d", int(e + 1));
    DrawDigits(*this, Image, rank, 8, kGlyphW, y, kDigitSetB);
    const TScoreEntry& entry = Table[size_t(e)];
    for (int32_t k = 0; k < 8; ++k)
      DrawImage(Glyphs, back, 60 + kGlyphW * k, y, GlyphRect(entry.Name[size_t(k)], lit ? 96 : 48), true, false,
                1.0, 0);
    DrawDigits(*this, Image, IntToStrZero(entry.Score, 8), 176, 16, y, lit ? kDigitSetB : kDigitSetA);
  }

  // Only TNameEntry::Finish fills Notices here, after construction; without lines the canvas is
  // not touched.
  if (Notices.empty() || !DrawEnabled || back == nullptr) return;
  TK5Canvas* canvas = back->GetCanvas();
  if (canvas == nullptr) return;
  canvas->Reset();
  for (size_t i = 0; i < Notices.size(); ++i)
    TextOutBordered(canvas, 0, kNoticeTop + kNoticeStep * int32_t(i), Notices[i], plat::Rgb(0, 0, 0),
                    plat::Rgb(255, 255, 255), 1);
}

// ======================================================================
// TRankingView2
// ======================================================================

TRankingView2::TRankingView2(TMoverList* list) : TRankingView(list, kScoreEntries) {}

// Goes straight to TMover::Update, past TRankingView's button test. The inherited Move still
// scrolls the table.
void TRankingView2::Update() { TMover::Update(); }

void TRankingView2::Draw() {
  if (Visible) DrawTable();
}

// ======================================================================
// TClearTimer
// ======================================================================

TClearTimer::TClearTimer(TMoverList* list) : TMover(list) { HP = 10; }

void TClearTimer::Trigger() {
  HP = 0;
  Dead = true;
  Triggered = true;
}

void TClearTimer::Update() {
  TMover::Update();
  if (!Triggered) return;
  if (List != nullptr && List->MessageBox != nullptr && !List->MessageBox->Lines().empty()) return;
  Dead = true;
  HP = 0;
}

TClearTimer::~TClearTimer() {
  // The constructor sets HP to 10, so a timer freed while still waiting, with HP left and not
  // Dead, changes nothing.
  if (HP != 0 && !Dead) return;
  if (List != nullptr && List->Pal != nullptr) List->Pal->FadeOut(0xFFFFFF, 1000);
  if (CurrentGame != nullptr) CurrentGame->Finished = true;
  // Without a list or map the number is 0 and the base mode itself is pushed; a ClearNumber of 2
  // pushes 33.
  const uint8_t clearNumber = List != nullptr && List->Map != nullptr ? List->Map->Block.ClearNumber : 0;
  if (ModeStack != nullptr) ModeStack->Push(gmClearBase + clearNumber);
}
