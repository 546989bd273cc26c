/*
 * Shows a modal message box by turning the program's own window into the box, or writes it to
 * stderr and the log when that cannot be done. Show chooses between the two; ShowInWindow lets
 * Build wrap the text and lay out a panel, resizes the window to it and runs its own event loop
 * until Answered is called. Text is handled in CP932, with UTF-8 only in the source literals and
 * on stderr. A box that cannot be shown gives the same answer as one the user closes: No to a
 * yes/no question, otherwise Ok.
 */
#include "shell/LauncherMessageBox.h"

#include <algorithm>
#include <cstdio>

#include "engine/Utilities.h"
#include "gfx/EngineInterface.h"
#include "platform/Cp932.h"
#include "platform/VirtualKeys.h"
#include "shell/LauncherRenderer.h"

namespace {

constexpr int32_t kMargin = 12, kButtonW = 72, kButtonH = 22, kButtonGap = 8, kLineGap = 2;

plat::FontSpec BoxFont() { return plat::FontSpec{}; }  // the launcher's: default gothic, 9 points

// Without a text renderer a byte counts as 6 pixels, so a two-byte character counts as 12.
int32_t MeasureText(const std::string& s) {
  plat::ITextRenderer* r = k5::GetTextRenderer();
  return r ? r->TextWidth(s, BoxFont()) : int32_t(s.size()) * 6;
}

// A full-width character gives the height. Without a renderer, or when it reports no height, a
// line takes 12 + 2 = 14 pixels.
int32_t LineHeight() {
  plat::ITextRenderer* r = k5::GetTextRenderer();
  int32_t h = r ? r->TextHeight(plat::Cp932("あ"), BoxFont()) : 12;
  return (h > 0 ? h : 12) + kLineGap;
}

}  // namespace

TLauncherMessageBox::TLauncherMessageBox(plat::Platform& platform) : platform_(platform) {}
TLauncherMessageBox::~TLauncherMessageBox() = default;

// Breaks at line ends in the text and, where a line gets too wide, at its last blank, or between
// characters if there is none. With room for five characters, "ab cdef" overflows at "e": "ab" is
// flushed, "cd" is carried over and the result is "ab", "cdef". Empty text gives one empty line; a
// line end at the very end adds none.
std::vector<std::string> TLauncherMessageBox::WrapText(const std::string& text, int32_t maxWidth,
                                                       const std::function<int32_t(const std::string&)>& measure) {
  std::vector<std::string> lines;
  std::string line;
  size_t lastBlank = std::string::npos;  // in line, after a blank
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
    lastBlank = std::string::npos;
  };
  for (size_t i = 0; i < text.size();) {
    uint8_t b = uint8_t(text[i]);
    if (b == '\r' || b == '\n') {
      if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      flush();
      continue;
    }
    // A two-byte character is taken whole, so no break can split it. A lead byte that ends the
    // text is taken alone.
    size_t n = plat::IsLeadByte(b) && i + 1 < text.size() ? 2 : 1;
    std::string ch = text.substr(i, n);
    i += n;
    // An empty line accepts its first character whatever the width, so the loop advances even if
    // one character is wider than maxWidth.
    if (!line.empty() && measure(line + ch) > maxWidth) {
      if (ch == " ") {
        flush();  // a blank at the break is dropped
        continue;
      }
      // False also when the line ends in its last blank: nothing would be carried over, so the
      // line is flushed as it is.
      if (lastBlank != std::string::npos && lastBlank < line.size()) {
        std::string rest = line.substr(lastBlank);
        line.erase(lastBlank);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        flush();
        line = rest;
      } else {
        flush();
      }
    }
    line += ch;
    if (ch == " ") lastBlank = line.size();
  }
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

void TLauncherMessageBox::Build(const std::string& text, Buttons buttons) {
  // A fresh panel, so no lines or buttons of an earlier box remain.
  panel_ = TPanel();
  std::vector<std::string> lines = WrapText(text, kMaxTextWidth, MeasureText);
  int32_t textW = 0;
  for (const std::string& l : lines) textW = std::max(textW, MeasureText(l));
  int32_t buttonCount = buttons == Buttons::YesNo ? 2 : 1;
  int32_t buttonsW = buttonCount * kButtonW + (buttonCount - 1) * kButtonGap;
  int32_t lh = LineHeight();
  // The width follows the longest wrapped line, but never drops below kMinWidth or what the
  // buttons need: two take 2 * 72 + 8 = 152, plus 24 of margins.
  width_ = std::max({kMinWidth, textW + 2 * kMargin, buttonsW + 2 * kMargin});
  int32_t textH = int32_t(lines.size()) * lh;
  height_ = kMargin + textH + kMargin + kButtonH + kMargin;
  for (size_t i = 0; i < lines.size(); ++i) {
    TControl l;
    l.kind = TControl::Label;
    l.name = "line" + std::to_string(i);
    l.caption = lines[i];
    l.x = kMargin;
    l.y = kMargin + int32_t(i) * lh;
    l.w = width_ - 2 * kMargin;
    l.h = lh;
    panel_.Add(l);
  }
  auto button = [&](const char* name, const char* utf8, int32_t k, Answer a) {
    TControl b;
    b.kind = TControl::Button;
    b.name = name;
    b.caption = plat::Cp932(utf8);
    // The buttons are centred as a group. In a box 200 wide, two start at (200 - 152) / 2 = 24 and
    // 24 + 80 = 104.
    b.x = (width_ - buttonsW) / 2 + k * (kButtonW + kButtonGap);
    b.y = height_ - kMargin - kButtonH;
    b.w = kButtonW;
    b.h = kButtonH;
    b.centred = true;
    b.onClick = [this, a] { Answered(a); };
    panel_.Add(b);
  };
  if (buttons == Buttons::YesNo) {
    button("yes", "はい", 0, Answer::Yes);
    button("no", "いいえ", 1, Answer::No);
  } else {
    button("ok", "OK", 0, Answer::Ok);
  }
  panel_.SetFocus(-1);
  panel_.MoveFocus(1);  // the first button is the default
}

// Only records the answer; the loop in ShowInWindow sees answered_ and ends.
void TLauncherMessageBox::Answered(Answer a) {
  answer_ = a;
  answered_ = true;
}

void TLauncherMessageBox::Paint() {
  if (!renderer_) renderer_ = std::make_unique<LauncherRenderer>(platform_);
  renderer_->Draw(panel_, width_, height_);
}

// Line ends become blanks so that each box takes one line of the log. A replaced byte is never
// half of a character, since CP932 trail bytes start at 0x40.
void TLauncherMessageBox::Report(const std::string& caption, const std::string& text, const std::string& answer) {
  std::string line = caption.empty() ? text : caption + ": " + text;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  if (!answer.empty()) line += " [" + answer + "]";
  std::fprintf(stderr, "sidebrawl: %s\n", plat::Cp932ToUtf8(line).c_str());
  WriteLog(line);
}

TLauncherMessageBox::Answer TLauncherMessageBox::Show(const std::string& caption, const std::string& text,
                                                      Buttons buttons, bool reported) {
  ++count_;
  lastInWindow_ = false;
  if (platform_.shell && platform_.shell->PrepareBoxWindow()) {
    Answer a = ShowInWindow(caption.empty() ? untitled : caption, text, buttons);
    // Tells a real answer from the default returned when the window could not be changed, which
    // still has to be reported below.
    if (lastInWindow_) return a;
  }
  const bool yesNo = buttons == Buttons::YesNo;
  if (!reported) Report(caption, text, yesNo ? plat::Cp932("いいえ") : std::string());
  return yesNo ? Answer::No : Answer::Ok;
}

TLauncherMessageBox::Answer TLauncherMessageBox::ShowInWindow(const std::string& caption, const std::string& text,
                                                              Buttons buttons) {
  lastInWindow_ = false;
  const Answer closed = buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  Build(text, buttons);
  plat::IDisplay* dd = platform_.display.get();
  plat::IWindow* win = platform_.window.get();
  if (!dd || !win) return closed;
  const int32_t oldW = dd->Width(), oldH = dd->Height();
  const bool oldFull = dd->IsFullScreen();
  if (!dd->ChangeWindowMode(width_, height_)) return closed;
  lastInWindow_ = true;
  win->SetCaption(caption);
  win->ShowCursor(true);
  // Still true from the previous box, if there was one; the loop would end at once without this.
  answered_ = false;
  Paint();
  bool idle = false;
  while (!answered_) {
    plat::WindowEvent e;
    bool any = false;
    // Stops at the answer, so events queued behind it are left for whoever polls next.
    while (!answered_ && win->PollEvent(e)) {
      any = true;
      if (e.type == plat::WindowEvent::Quit) {
        Answered(closed);
      } else if (e.type == plat::WindowEvent::KeyDown && e.vk == plat::VK_ESCAPE) {
        Answered(closed);
      } else if (e.type == plat::WindowEvent::KeyDown && buttons == Buttons::YesNo && (e.vk == 'Y' || e.vk == 'N')) {
        Answered(e.vk == 'Y' ? Answer::Yes : Answer::No);
      } else {
        panel_.HandleEvent(e);
      }
    }
    if (answered_) break;
    // One repaint covers the whole batch of events, and the queue is polled again before any
    // waiting.
    if (any) {
      idle = false;
      Paint();
      continue;
    }
    // The hook may answer the box itself, hence the second test of answered_.
    if (beforeWait) beforeWait();
    if (answered_) break;
    if (returnWhenIdle) {
      // Once more after beforeWait; then nothing can answer it any more.
      if (idle) Answered(closed);
      // The first pass without events only sets idle, giving events that beforeWait may have
      // queued one more poll. A second empty pass closes the box.
      idle = true;
      continue;
    }
    // The wait is at most 20 ms, so beforeWait keeps being called while no events arrive.
    win->WaitEvent(20);
  }
  // A window (the launcher or the key dialog) gets its size back. Full
  // screen is left only by the exception's box, after which the program ends.
  if (oldW > 0 && oldH > 0 && !oldFull) dd->ChangeWindowMode(oldW, oldH);
  return answer_;
}
