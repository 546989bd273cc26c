// Program entry: creates the platform and the launcher form, runs the message
// loop and ends with the form's exit status.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/funcs.h"
#include "engine/globalUni.h"
#include "gfx/K5GL2DEngineUnit.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "shell/Launcher.h"
#include "shell/Main.h"
#ifdef SB_HAVE_SDL_PLATFORM
#include "platform/sdl/SdlPlatform.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool headless = false, start = false;
  for (const std::string& a : args) {
    if (a == "--headless") headless = true;
    if (a == "--start") start = true;
  }
  std::unique_ptr<plat::Platform> platform;
  (void)headless;
#ifdef SB_HAVE_SDL_PLATFORM
  if (!headless) {
    std::string error;
    platform = plat::sdl::CreateSdlPlatform(&error);
    if (!platform) {
      std::fprintf(stderr, "sidebrawl: cannot open the display: %s\n", error.c_str());
      return 1;
    }
  }
#endif
  if (!platform) {
    platform = std::make_unique<plat::headless::HeadlessPlatform>();
    start = true;  // nothing to click without a window
  }
  plat::SetGlobalClock(platform->clock.get());
  k5::SetTextRenderer(platform->text.get());
  // The library's and the platform's "ERR:" lines go to the run log.
  k5::SetLogSink([](const std::string& line) { WriteLog(line); });
#ifdef SB_HAVE_SDL_PLATFORM
  plat::sdl::SetLogHook([](const std::string& line) { WriteLog(line); });
#endif
  int code = 0;
  {
    TMainForm form(*platform, plat::ExecutableDir(), args);
    TLauncher launcher(form, *platform);
    form.launcherEvent = [&](const plat::WindowEvent& e) { launcher.HandleEvent(e); };
    form.launcherPaint = [&] { launcher.Paint(); };
    if (start) {
      try {
        form.StartGame();
      } catch (const std::exception& e) {
        form.AppException(e);
      }
    } else {
      launcher.Show();
    }
    RunApplication(form);
    code = form.ExitCode();
  }
  k5::SetLogSink(nullptr);
#ifdef SB_HAVE_SDL_PLATFORM
  plat::sdl::SetLogHook(nullptr);
#endif
  k5::SetTextRenderer(nullptr);
  plat::SetGlobalClock(nullptr);
  return code;
}
