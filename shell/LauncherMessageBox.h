// TLauncherMessageBox: the message boxes of the launcher, the key dialog and
// the exception handler, drawn in the game's own window with the launcher's
// renderer and the game's font, and answered there. Where that window cannot
// be seen, the message goes to standard error and the run log instead and the
// box takes the answer of its close box.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shell/Widgets.h"

class LauncherRenderer;

class TLauncherMessageBox {
 public:
  enum class Buttons { Ok, YesNo };
  enum class Answer { Ok, Yes, No };

  explicit TLauncherMessageBox(plat::Platform& platform);
  ~TLauncherMessageBox();

  // The box in the window, or, where it cannot be seen, the message on
  // standard error and in the run log (unless the caller has reported it
  // already) with the close box's answer: "no", or OK. An empty caption
  // shows `untitled`.
  Answer Show(const std::string& caption, const std::string& text, Buttons buttons, bool reported = false);
  // A message nobody can see in a box: one line on standard error, one in
  // the run log, with the answer taken for it (CP932, or empty).
  static void Report(const std::string& caption, const std::string& text, const std::string& answer);
  // The box in the window: the window shows only the box until it is
  // answered, then gets its size back (a full-screen display stays a window). Enter answers the focused
  // button (the first at the start), Escape or the close box "no" (or OK),
  // Y and N "yes" and "no".
  Answer ShowInWindow(const std::string& caption, const std::string& text, Buttons buttons);
  // Whether the last box was drawn in the window (false when the window
  // could not take the box's size: then Show reports it as unseen).
  bool LastInWindow() const { return lastInWindow_; }
  // Boxes asked for, seen or reported.
  int Count() const { return count_; }

  std::string untitled;

  // Headless runs: a box with no event left is closed as by its close box.
  bool returnWhenIdle = false;
  // Runs before each wait for events (tests answer the box from here).
  std::function<void()> beforeWait;

  // The last box drawn in the window (for tests).
  TPanel& Panel() { return panel_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  LauncherRenderer* Renderer() { return renderer_.get(); }

  // Splits CP932 text into lines no wider than maxWidth by measure (at line
  // breaks, else after the last blank that fits, else between characters).
  static std::vector<std::string> WrapText(const std::string& cp932, int32_t maxWidth,
                                           const std::function<int32_t(const std::string&)>& measure);

  static constexpr int32_t kMaxTextWidth = 360;
  static constexpr int32_t kMinWidth = 200;

 private:
  void Build(const std::string& text, Buttons buttons);
  void Answered(Answer a);
  void Paint();

  plat::Platform& platform_;
  std::unique_ptr<LauncherRenderer> renderer_;
  TPanel panel_;
  int32_t width_ = 0, height_ = 0;
  Answer answer_ = Answer::Ok;
  bool answered_ = false;
  bool lastInWindow_ = false;
  int count_ = 0;
};
