/*
 * Types queued lines into an off-screen picture, scrolls it up after each line and puts it on the
 * back buffer. Update moves the clock: the reveal position while typing, the scroll offset
 * otherwise, and it changes State when either runs out. Draw paints the result into layerA_ and
 * sets LineLen, which the next Update compares with Shown, so the two are meant to alternate.
 * Lines leave the queue only after the third row has been used.
 */
#include "engine/MessageWindow.h"

#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/StringList.h"

using plat::WrapAdd;
using plat::WrapMul;

namespace {
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kLayerWidth = 320;
constexpr int32_t kLayerHeight = 40;
constexpr int32_t kTextX = 4;
constexpr int32_t kTextY = 26;
constexpr int32_t kLayerY = 8;    // where the window is drawn on the back buffer
constexpr int32_t kBorderColor = 28;  // working palette entry of the text border
}  // namespace

bool IsLeadByteAt(const std::string& text, int32_t i) {
  if (i < 0 || size_t(i) >= text.size()) return false;
  // A trail byte can have the value of a lead byte, so the scan steps over whole characters. For
  // the pair 0x83 0x83, index 0 gives true; for index 1, p jumps from 0 to 2 and the mismatch
  // gives false.
  size_t p = 0;
  while (p < size_t(i)) p += plat::IsLeadByte(uint8_t(text[p])) ? 2 : 1;
  return p == size_t(i) && plat::IsLeadByte(uint8_t(text[p]));
}

TMessageBox::TMessageBox(TMoverList* list) : TMover(list) {
  TK5GL2DEngine* engine = list != nullptr ? list->Engine.get() : nullptr;
  if (engine != nullptr) {
    for (std::unique_ptr<TK5GL2DSurface>* layer : {&layerA_, &layerB_}) {
      *layer = engine->CreateSurface(kLayerWidth, kLayerHeight);
      (*layer)->SetTransparentColor(0);
      (*layer)->SetColor(0);
      engine->RectangleXYWH(layer->get(), MakeXYWH(0, 0, kLayerWidth, kLayerHeight), uint8_t(dfFill | dfOpaque));
    }
  }
  DirX = DirY = 1;
  SpeedX = 20;
  SpeedY = 48;
  Pos = TPos3{0, 0, 0};
  FixedPos.X = 1000;
  FixedPos.Y = 0;
  Row = 0;
  LinesDone = 0;
  Layer = 80000000;
  TypeSound.clear();
  Name = plat::Cp932("メッセージボックス");
  Reset();
}

void TMessageBox::Reset() {
  lines_.clear();
  lineColors_.FreeColors();
  State = mbTyping;
  FixedPos.X = 1000;
  Row = 0;
  Shown = 1;
  if (layerA_ != nullptr && List != nullptr && List->Engine != nullptr) {
    layerA_->SetColor(0);
    List->Engine->RectangleXYWH(layerA_.get(), MakeXYWH(0, 0, kLayerWidth, kLayerHeight), uint8_t(dfFill | dfOpaque));
  }
}

void TMessageBox::AddLines(std::initializer_list<std::string> lines) { AddLinesColored(lines, kWhite); }
void TMessageBox::AddLines(const std::vector<std::string>& lines) { AddLinesColored(lines, kWhite); }

void TMessageBox::AddLinesColored(std::initializer_list<std::string> lines, int32_t color) {
  // Both lists share one index and Update drops entry 0 from each, so every line needs its own
  // colour entry.
  for (const std::string& l : lines) {
    lines_.push_back(l);
    lineColors_.AddColor(color);
  }
}

void TMessageBox::AddLinesColored(const std::vector<std::string>& lines, int32_t color) {
  for (const std::string& l : lines) {
    lines_.push_back(l);
    lineColors_.AddColor(color);
  }
}

void TMessageBox::AddTextFile(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!plat::FileExists(TextDir + plat::ExtractFileName(fileName))) return;
  if (TryLoadTextList(TextDir, fileName, lines)) AddLines(lines);
}

void TMessageBox::LoadText(const std::string& dir, const std::string& fileName) {
  if (fileName.empty() || !plat::FileExists(dir + fileName)) return;
  std::vector<std::string> lines;
  try {
    std::vector<uint8_t> data = plat::ReadWholeFile(dir + fileName);
    lines = plat::SplitLines(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  } catch (const std::exception&) {
    return;
  }
  // Reset empties the queue, so it waits until the file has been read; a read that throws leaves
  // the current text in place.
  Reset();
  AddLines(lines);
  FixedPos.X = 1000;
  Shown = 1;
  Row = 0;
}

void TMessageBox::BeforeFree() {
  lines_.clear();
  lineColors_.FreeColors();
  layerA_.reset();
  layerB_.reset();
}

// The window's own picture is kept whether or not frames are shown, so the
// copies between its layers bypass the draw switch.
void TMessageBox::CopyLayer(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect, int32_t y) {
  if (src == nullptr || dest == nullptr || List == nullptr || List->Engine == nullptr) return;
  src->SetLevel(1.0);
  List->Engine->Draw(dest, 0, y, src, RectToXYWH(srcRect), dfOpaque);
}

void TMessageBox::Update() {
  TMover::Update();
  PrevX = Pos.X;
  if (State == mbTyping) {
    VX = WrapMul(WrapMul(Delta, SpeedX), DirX);
    PrevPos.X = FixedPos.X;
    FixedPos.X = WrapAdd(FixedPos.X, VX);
    Pos.X = FixedPos.X / 1000;
    CharAdded = Pos.X != PrevX;
    Shown = Pos.X;
    // FixedPos.X starts at 1000, so a LineLen of 10 ends the line at Pos.X 11, after 10000 / 20 =
    // 500 ms at the default SpeedX.
    if (Shown > LineLen) {
      State = mbScrolling;
      Pos.Y = 0;
      FixedPos.Y = 0;
      // layerB_ holds the picture still during the scroll. Each frame copies from it at the full
      // offset, so the shifts do not add up in layerA_.
      CopyLayer(layerA_.get(), layerB_.get(), MakeRect(0, 0, kLayerWidth, kLayerHeight), 0);
      Shown = 1;
      FixedPos.X = 1000;
      Row = WrapAdd(Row, 1);
      LinesDone = WrapAdd(LinesDone, 1);
      // With a single line queued, Row goes to 1, to 2, then to 3, which becomes 2 again as that
      // line is dropped. The rows without a line still take their typing time, and the emptied
      // queue leads to mbIdle after the scroll.
      if (Row >= 3) {
        Row = 2;
        if (!lines_.empty()) lines_.erase(lines_.begin());
        lineColors_.DeleteColor(0);
      }
    }
  } else {
    VY = WrapMul(WrapMul(Delta, SpeedY), DirY);
    FixedPos.Y = WrapAdd(FixedPos.Y, VY);
    Pos.Y = FixedPos.Y / 1000;
    if (Pos.Y >= kMessageRowHeight) {
      // The idle state runs through this branch too. FixedPos.Y is not reset here, so Pos.Y is
      // past the row height again on the next Update, which then starts typing lines queued
      // meanwhile.
      State = lines_.empty() ? mbIdle : mbTyping;
      Pos.Y = 0;
      PrevPos.Y = 0;
      CopyLayer(layerB_.get(), layerA_.get(), MakeRect(0, 14, kLayerWidth, kLayerHeight), 2);
    }
  }
  if (List != nullptr) LastUpdate = List->Time;
}

void TMessageBox::DrawCurrentLine() {
  TK5Canvas* canvas = layerA_ != nullptr ? layerA_->GetCanvas() : nullptr;
  // Past the queued lines LineLen keeps its last value.
  if (Row < 0 || Row >= int32_t(lines_.size())) return;
  const std::string& line = lines_[size_t(Row)];
  LineLen = int32_t(line.size());
  // A frame that reveals no byte, or whose last revealed byte opens a
  // double-byte character, draws nothing and lets the line end soon.
  if (!CharAdded || IsLeadByteAt(line, Shown - 1) || line.empty()) {
    // An empty line thus lasts until Shown is 9, or 8000 / 20 = 400 ms. For a line with text, a
    // later Draw that reveals a complete character restores the real length, if Update has not
    // ended the line first.
    LineLen = kMessageEmptyLineLen;
    return;
  }
  if (canvas == nullptr) return;
  canvas->SetBrushColor(0);
  static const std::string kFontName = plat::Cp932("ＭＳ ゴシック");  // converted once
  canvas->SetFontName(kFontName);
  canvas->SetFontSize(9);
  canvas->SetFontColor(kWhite);
  const int32_t border = List != nullptr && List->Pal != nullptr ? List->Pal->GetColor(kBorderColor) : 0;
  TextOutBordered(canvas, kTextX, kTextY, line, plat::ColorRef(lineColors_.GetColor(Row)), plat::ColorRef(border), 0);
}

void TMessageBox::Draw() {
  if (List != nullptr)
    DrawSurface(List->Engine.get(), layerA_.get(), List->BackBuffer.get(), 0, kLayerY,
                MakeRect(0, 0, kLayerWidth, kLayerHeight), 0);
  if (lines_.empty()) {
    if (State == mbIdle) {
      // Row is still 2 after the last line was dropped; without this rewind a single new line, at
      // index 0, would not be the current one.
      FixedPos.X = 1000;
      Shown = 1;
      Row = 0;
      return;
    }
    if (State == mbTyping) State = mbScrolling;
  }
  if (State == mbTyping) DrawCurrentLine();
  // At offset 5, row 7 of layerB_ lands on row 2. Update makes the closing copy from row 14,
  // exactly 12 px up.
  if (State == mbScrolling)
    CopyLayer(layerB_.get(), layerA_.get(), MakeRect(0, WrapAdd(Pos.Y, 2), kLayerWidth, kLayerHeight), 2);
}
