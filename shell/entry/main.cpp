// Program entry: creates the platform and the launcher form, runs the message
// loop and ends with the form's exit status.
//
// --headless: no window, no devices. The replay named on the command line
// plays on a clock that runs ahead of real time until its recording is over,
// then the program ends (exit status 1 when the replay cannot be played).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/Player.h"
#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "shell/Launcher.h"
#include "shell/MainForm.h"
#include "shell/ModeTable.h"
#include "shell/ReplayMode.h"
#ifdef SB_HAVE_SDL_PLATFORM
#include "platform/sdl/SdlPlatform.h"
#endif

namespace {

// The player of the replay being played, or nullptr.
const TTATPlayer* PlaybackPlayer() {
  auto* mode = dynamic_cast<TReplayMode*>(CurrentGame);
  if (mode == nullptr || !mode->Movers) return nullptr;
  for (const TMover* m : mode->Movers->Objects())
    if (const auto* p = dynamic_cast<const TTATPlayer*>(m)) return p;
  return nullptr;
}

// The main loop of a headless run: each step moves the clock 100 ms ahead;
// once the recording is over (every frame played, the player down or no
// longer taking input) the mode gets a few more steps to end by itself, and
// is then ended. Returns the exit status.
int RunHeadless(TMainForm& form, plat::headless::FakeClock& clock) {
  constexpr int kGraceSteps = 50;
  bool played = false;
  int grace = 0;
  while (!form.Terminated() && CurrentGame) {
    const TTATPlayer* p = PlaybackPlayer();
    if (p != nullptr && p->Playing) played = true;
    const bool over = p == nullptr || !p->Playing || !p->Active || p->HP <= 0 ||
                      p->FrameIndex >= int32_t(p->Frames.size());
    if (over && ++grace > kGraceSteps) CurrentGame->Finished = true;
    clock.now += 100;
    try {
      form.AppIdle();
    } catch (const std::exception& e) {
      form.AppException(e);
    }
  }
  if (!played) {
    std::fprintf(stderr, "sidebrawl: the replay could not be played (see RIMLOG.txt)\n");
    return 1;
  }
  return form.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool headless = false, start = false, replayNamed = false;
  for (const std::string& a : args) {
    if (a == "--headless") headless = true;
    else if (a == "--start") start = true;
    else if (a.rfind("--", 0) != 0) replayNamed = true;
  }
  std::unique_ptr<plat::Platform> platform;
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
  plat::headless::HeadlessPlatform* hp = nullptr;
  if (!platform) {
    auto p = std::make_unique<plat::headless::HeadlessPlatform>();
    hp = p.get();
    // Fades wait on the clock: every read moves it on.
    hp->fakeClock->step = 1;
    // Nobody sees its window: a box is told on standard error and in the log.
    hp->scriptedShell->windowSeen = false;
    platform = std::move(p);
    start = true;  // nothing to click without a window
    headless = true;
  }
  if (headless && !replayNamed) {
    std::fprintf(stderr, "sidebrawl: --headless plays a replay: name one of the save folder (RE_nnn.rec)\n");
    return 2;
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
    // Without a window only the replay plays; the title after it ends the program.
    if (headless) form.modeFactory = [](int32_t code) { return code == gmReplay ? CreateMode(code) : nullptr; };
    if (start) {
      try {
        form.StartGame();
      } catch (const std::exception& e) {
        form.AppException(e);
      }
    } else {
      launcher.Show();
    }
    if (headless) {
      code = RunHeadless(form, *hp->fakeClock);
    } else {
      RunApplication(form);
      code = form.ExitCode();
    }
  }
  k5::SetLogSink(nullptr);
#ifdef SB_HAVE_SDL_PLATFORM
  plat::sdl::SetLogHook(nullptr);
#endif
  k5::SetTextRenderer(nullptr);
  plat::SetGlobalClock(nullptr);
  return code;
}
