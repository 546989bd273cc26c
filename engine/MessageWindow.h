// The in-game message window: three text rows at the top of the play view in
// which queued lines are typed one after another and scroll up.
//
// The reveal position lives in the inherited position fields: FixedPos.X
// counts revealed bytes x 1000 (SpeedX bytes a second), FixedPos.Y the scroll
// offset in px x 1000 (SpeedY px a second). Lengths are CP932 bytes.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Caches.h"
#include "engine/World.h"

// States.
enum : int32_t { mbTyping = 0, mbScrolling = 1, mbIdle = 2 };

constexpr int32_t kMessageRowHeight = 12;  // px a line moves the window up
constexpr int32_t kMessageEmptyLineLen = 8;  // bytes of time a line without text takes

class TMessageBox : public TMover {
 public:
  explicit TMessageBox(TMoverList* list);

  // Lines and colours emptied, typing from the first byte on row 0, LayerA
  // cleared (LayerB keeps its picture).
  void Reset();
  void AddLines(std::initializer_list<std::string> lines);
  void AddLines(const std::vector<std::string>& lines);
  void AddLinesColored(std::initializer_list<std::string> lines, int32_t color);
  void AddLinesColored(const std::vector<std::string>& lines, int32_t color);
  // Lines of TextDir + the file-name part of fileName, in white; a missing
  // file is skipped.
  void AddTextFile(const std::string& fileName);
  // Replaces the window's text by the lines of dir + fileName, in white; a
  // missing or unreadable file (or an empty name) changes nothing.
  void LoadText(const std::string& dir, const std::string& fileName);
  void SetTypeSound(const std::string& name) { TypeSound = name; }
  void SetShown(int32_t n) { Shown = n; }

  void BeforeFree() override;
  void Update() override;
  void Draw() override;

  int32_t State = mbTyping;
  bool CharAdded = false;
  int32_t Shown = 0;  // bytes of the current line revealed
  // Length that ends the current line, set by Draw. Starts at the time of an
  // empty line so that a line queued before the first draw is typed.
  int32_t LineLen = kMessageEmptyLineLen;
  // The queued lines; the current line is Lines()[Row].
  const std::vector<std::string>& Lines() const { return lines_; }
  // $00BBGGRR per entry of Lines().
  const TRGBList& LineColors() const { return lineColors_; }
  // The window's picture (320 x 40) and its copy taken when a line ends; null
  // once the window is freed.
  TK5GL2DSurface* LayerA() const { return layerA_.get(); }
  TK5GL2DSurface* LayerB() const { return layerB_.get(); }
  int32_t Row = 0;
  int32_t LinesDone = 0;  // lines ended since creation
  std::string TypeSound;  // kept, never played
  int32_t PrevX = 0;

 private:
  std::vector<std::string> lines_;
  TRGBList lineColors_;
  std::unique_ptr<TK5GL2DSurface> layerA_;
  std::unique_ptr<TK5GL2DSurface> layerB_;

  void CopyLayer(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect, int32_t y);
  void DrawCurrentLine();
};

// True when byte i (from 0) of the CP932 text starts a double-byte character,
// scanning from the start of the text; false outside the text.
bool IsLeadByteAt(const std::string& text, int32_t i);
