/*
 * Keeps the chosen recording in the global ReplayFileName, which outlives this screen and tells
 * the replay mode what to play. LoadHeader runs for the first file and again whenever the
 * selection moves, and sets the name, header and flags that Update, DetailLines and Draw rely on.
 * A button press just sets CurrentGame->Finished; the next mode is pushed later, when
 * TReplayViewMode frees its world and the info list with it. ReplayFileName must therefore hold
 * its final value before that teardown.
 */
#include "shell/ReplayViewer.h"

#include <cstdio>

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "shell/RotateZoomBackground.h"

namespace {

const plat::ColorRef kText = plat::Rgb(255, 255, 255);
const plat::ColorRef kBorder = plat::Rgb(96, 96, 96);
const plat::ColorRef kGreyedText = plat::Rgb(160, 160, 160);

// Replaces the first "%s" by plain substitution, so a percent sign inside value is never read as a
// format. Searching the CP932 bytes works because '%' cannot be the second byte of a double-byte
// character.
std::string Formatted(const char* utf8Format, const std::string& value) {
  std::string f = plat::Cp932(utf8Format);
  size_t at = f.find("%s");
  return at == std::string::npos ? f : f.substr(0, at) + value + f.substr(at + 2);
}

}  // namespace

TReplayInfoList::TReplayInfoList(TMoverList* list) : TMover(list) {
  ReplayFileName.clear();
  Index = 0;
  ListFiles(Files, SaveDir, "REC");
  if (!Files.empty()) LoadHeader(Files[0]);
}

// An empty name, left by Escape or by an empty folder, leads back to the title.
TReplayInfoList::~TReplayInfoList() {
  if (ModeStack) ModeStack->Push(ReplayFileName.empty() ? gmTitle : gmReplay);
}

void TReplayInfoList::LoadHeader(const std::string& name) {
  // Set before the read, so an unreadable file is selected too; the Playable test in Update keeps
  // it from being started.
  ReplayFileName = name;
  try {
    Header = ReadReplayHeader(SaveDir + name);
    HeaderReadable = true;
  } catch (const plat::Exception& e) {
    // A damaged file is shown as unreadable and is not offered for playing.
    WriteLog("ERR:" + std::string(e.what()));
    // Without this reset the values of the previously selected file would remain after the throw.
    Header = TReplayHeader{};
    HeaderReadable = false;
  }
  Playable = HeaderReadable;
  if (!Playable) return;
  // The whole file is read once, as the replay mode will read it: a file cut
  // short or holding a wrong count shows its details but is not played.
  try {
    (void)ReadReplayFile(SaveDir + name);
  } catch (const plat::Exception& e) {
    WriteLog("ERR:" + std::string(e.what()));
    Playable = false;
  }
}

std::vector<std::string> TReplayInfoList::DetailLines() const {
  std::vector<std::string> lines(7);
  const std::string q = "?";
  lines[0] = Formatted("ファイル名   : %s", Files.empty() ? "" : Files[size_t(Index)]);
  lines[2] = Formatted("得点         : %s", HeaderReadable ? std::to_string(Header.Score) : q);
  std::string chara = q;
  // The character number comes from the file, so it is range-checked before it indexes
  // CharGraphic; outside the table the line keeps "?".
  if (HeaderReadable && Header.Character >= 0 && Header.Character < int32_t(CharGraphic.size()))
    chara = CharDisplayName(CharGraphic[size_t(Header.Character)]);
  lines[3] = Formatted("キャラクター : %s", chara);
  lines[4] = Formatted("マップ       : %s", HeaderReadable ? Header.MapName : q);
  char secs[32];
  // EndClock is in milliseconds: 83450 gives "83.45".
  std::snprintf(secs, sizeof secs, "%.2f", double(Header.EndClock) / 1000.0);
  lines[5] = Formatted("プレイ時間   : %s 秒", HeaderReadable ? std::string(secs) : q);
  lines[6] = Formatted("倒した敵の数 : %s", HeaderReadable ? std::to_string(Header.Kills) : q);
  if (!Files.empty() && !Playable) lines[1] = plat::Cp932(kUnplayable);
  return lines;
}

void TReplayInfoList::Update() {
  TMover::Update();
  TKeyManager* keys = List ? List->Keys.get() : nullptr;
  if (!keys) return;
  if (!Files.empty()) {
    // Left and right pressed in the same frame cancel out, and no file is read again. The index
    // wraps at both ends: with 3 files, right from 2 gives 0 and left from 0 gives 2.
    int32_t d = 0;
    if (keys->DirKeyState(dkRight) == ksPressed) d += 1;
    if (keys->DirKeyState(dkLeft) == ksPressed) d -= 1;
    if (d != 0) {
      Index += d;
      if (Index < 0) Index = int32_t(Files.size()) - 1;
      if (Index >= int32_t(Files.size())) Index = 0;
      LoadHeader(Files[size_t(Index)]);
    }
  }
  // The lowest-numbered pressed button decides, since every path after a press leaves the loop.
  for (int32_t b = 0; b < 8; ++b) {
    if (keys->ButtonState(b) != ksPressed) continue;
    // A file that cannot be played stays chosen, marked as such; Escape
    // leaves without playing.
    if (b != 7 && !Files.empty() && !Playable) break;
    if (CurrentGame) CurrentGame->Finished = true;
    if (b == 7) ReplayFileName.clear();
    break;
  }
}

void TReplayInfoList::Draw() {
  if (!List || !List->BackBuffer) return;
  TK5Canvas* canvas = List->BackBuffer->GetCanvas();
  if (!canvas) return;
  canvas->Reset();
  canvas->SetFontName(plat::Cp932("ＭＳ ゴシック"));
  canvas->SetBrushClear(true);
  std::vector<std::string> lines;
  if (Files.empty()) lines.push_back(plat::Cp932("リプレイデータがありません。"));
  else lines = DetailLines();
  int32_t y = 60;
  // The details of a file that cannot be played are greyed out.
  const plat::ColorRef detail = Files.empty() || Playable ? kText : kGreyedText;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    TextOutBordered(canvas, 60, y, l, i == 1 ? kText : detail, kBorder, 0);
    // An empty line is measured as a space, so it still takes up a row.
    y += canvas->TextHeight(l.empty() ? " " : l);
  }
  if (!Files.empty()) {
    char counter[48];
    // Both numbers count from zero: the first of 3 files shows "0 / 2".
    std::snprintf(counter, sizeof counter, "%d / %d", Index, int32_t(Files.size()) - 1);
    TextOutBordered(canvas, 0, 0, counter, kText, kBorder, 4);
    TextOutBordered(canvas, 0, 200, plat::Cp932("再生するリプレイを選んでください。"), kText, kBorder, 1);
  }
}

TReplayViewMode::TReplayViewMode() {
  Movers = std::make_unique<TMoverList>(PlayPaletteFile, 8, true);
  Movers->AddMover(new TReplayInfoList(Movers.get()));
  Movers->AddMover(new TRotZoomer(Movers.get()));
  Movers->ShowMap = false;
  Movers->PanelLayout = false;
  Movers->ForceMessageBox = false;
}

// Freeing the world runs the info list's destructor, which pushes the next mode.
TReplayViewMode::~TReplayViewMode() { Movers.reset(); }

void TReplayViewMode::Run() {
  Movers->FrameStep(true);
  // Cleared after the frame step, ready for the next one; the rotating background writes rows
  // 32..231 and would leave older pixels above and below.
  if (Movers->BackBuffer)
    Movers->FillRect(Movers->BackBuffer.get(), MakeRect(0, 0, 320, 240), 0, dfOpaque | dfFill);
}
