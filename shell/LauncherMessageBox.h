// TLauncherMessageBox: the message boxes of the launcher, the key dialog and
// the exception handler. The system's box is asked first; where the system
// cannot show one, the same box (caption, text, buttons, answer) is drawn in
// the game's own window with the launcher's renderer and answered there.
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
  using Buttons = plat::IShell::Buttons;
  using Icon = plat::IShell::Icon;
  using Answer = plat::IShell::Answer;

  explicit TLauncherMessageBox(plat::Platform& platform);
  ~TLauncherMessageBox();

  // The system's box, or the box in the window when the system has none.
  Answer Show(const std::string& caption, const std::string& text, Buttons buttons, Icon icon);
  // The box in the window: the window shows only the box until it is
  // answered, then gets its size back (a full-screen display stays a window). Enter answers the focused
  // button (the first at the start), Escape or the close box "no" (or OK),
  // Y and N "yes" and "no".
  Answer ShowInWindow(const std::string& caption, const std::string& text, Buttons buttons);
  // Whether the last box was drawn in the window.
  bool LastInWindow() const { return lastInWindow_; }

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
  Answer answer_ = Answer::Unavailable;
  bool answered_ = false;
  bool lastInWindow_ = false;
};
