// The platform components the game reaches, gathered in one place. An SDL2
// implementation runs the real game; a headless one serves tests and CI.
#pragma once
#include <memory>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/TextOut.h"
#include "platform/Window.h"

namespace plat {

struct Platform {
  virtual ~Platform() = default;
  std::unique_ptr<IClock> clock;
  std::unique_ptr<IWindow> window;
  std::unique_ptr<IDisplay> display;
  std::unique_ptr<ISound> sound;
  std::unique_ptr<IInput> input;
  std::unique_ptr<ITextRenderer> text;
  std::unique_ptr<IShell> shell;
};

// The clock of the running program (the platform's, or a fake one in tests);
// nullptr before a platform is installed.
IClock* GlobalClock();
void SetGlobalClock(IClock* clock);
// Milliseconds from the installed clock, or the system clock when none.
uint32_t TimeGetTime();

}  // namespace plat
