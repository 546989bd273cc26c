// A fatal error at the game start, before the window was ever shown: with a
// video driver that draws nowhere the program ends at once with its status
// and the message on standard error and in the run log; on a real display the
// window comes up with the box, drawn with the game's font, and a key answers it.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "platform/Cp932.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"
#include "shell/LauncherMessageBox.h"
#include "shell/MainForm.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

extern char** environ;

namespace {

// The game's program in a folder of its own, with its texts but no pose file.
void GameWithoutPoseFile(const testing_support::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path game(SB_GAME_DIR);
  std::error_code ec;
  fs::create_hard_link(game / "sidebrawl", dir / "sidebrawl", ec);
  if (ec) fs::copy_file(game / "sidebrawl", dir / "sidebrawl");
  fs::copy(game / "text", dir / "text", fs::copy_options::recursive);
  fs::create_directories(dir / "other");
}

// Runs the game with the video driver and the arguments; its exit status, or
// -1 when it had to be stopped (it would have waited for ever).
int RunGame(const testing_support::TempDir& dir, const std::string& driver, std::vector<std::string> args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("SIDEBRAWL_NO_DIALOGS=", 0) != 0) env.push_back(v);
  }
  env.push_back("SDL_VIDEODRIVER=" + driver);
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = dir / "sidebrawl";
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int err = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) return -2;
  // A bound only against a hang: the run ends by itself well before.
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(FatalStartBox, WithAVideoDriverThatDrawsNowhereTheProgramEndsAtOnceWithItsStatus) {
  struct Case {
    const char* driver;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"dummy", {"--start"}},
      {"offscreen", {"--start"}},
      {"dummy", {"--headless", "RE_000.rec"}},  // no window at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.args[0]);
    testing_support::TempDir dir;
    GameWithoutPoseFile(dir);
    dir.Write("save/RE_000.rec", "");
    EXPECT_EQ(RunGame(dir, c.driver, c.args), 1);
    const std::string err = dir.Read("stderr.txt");
    if (err.find("cannot open the display") != std::string::npos) continue;  // a driver not in this SDL
    const size_t at = err.find("drawpos.drf");
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("drawpos.drf", at + 1), std::string::npos) << "told once: " << err;
    const std::string log = plat::Cp932ToUtf8(dir.Read("RIMLOG.txt"));
    EXPECT_NE(log.find("drawpos.drf"), std::string::npos) << log;
    EXPECT_NE(log.find("ゲームを終了します..."), std::string::npos) << log;
  }
}

// The dark pixels of a picture's rectangle, cut to their bounding box.
struct Mask {
  int w = 0, h = 0;
  std::vector<bool> on;
  bool operator==(const Mask&) const = default;
};
template <class IsDark>
Mask Cut(int x0, int y0, int w, int h, IsDark dark) {
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dark(x0 + x, y0 + y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  Mask m;
  if (right < 0) return m;
  m.w = right - left + 1;
  m.h = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) m.on.push_back(dark(x0 + x, y0 + y));
  return m;
}

// A key press queued for the window: no focus needed.
void PushKey(SDL_Window* w, SDL_Keycode sym, SDL_Scancode sc) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(w);
  key.key.keysym.sym = sym;
  key.key.keysym.scancode = sc;
  SDL_PushEvent(&key);
}

TEST(FatalStartBox, OnADisplayTheHiddenWindowComesUpWithTheBoxInTheGamesFont) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display server";
  unsetenv("SIDEBRAWL_NO_DIALOGS");
  sdl_test::PrepareSdl();
  std::string error;
  auto platform = plat::sdl::CreateSdlPlatform(&error);
  if (!platform) GTEST_SKIP() << "no display: " << error;
  auto* display = static_cast<plat::sdl::SdlDisplay*>(platform->display.get());
  display->SetPacing(false);
  SDL_Window* w = display->Window();
  ASSERT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);

  ResetGlobals();
  testing_support::TempDir dir;
  datagen::GenerateAll(dir.path());
  std::remove((dir / "other/drawpos.drf").c_str());
  plat::SetGlobalClock(platform->clock.get());
  k5::SetTextRenderer(platform->text.get());
  {
    TMainForm form(*platform, dir.path(), {});
    TLauncherMessageBox& box = form.Box();
    bool shown = false, seen = false;
    Mask onScreen, game;
    int waits = 0;
    box.beforeWait = [&] {
      if (++waits > 1) {
        if (waits > 500) {  // never hang
          PushKey(w, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        }
        return;
      }
      shown = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
      std::vector<uint32_t> px;
      int pw = 0, ph = 0;
      ASSERT_TRUE(display->ReadBack(px, pw, ph));
      ASSERT_EQ(pw, box.Width());
      ASSERT_EQ(ph, box.Height());
      TControl* line = box.Panel().Find("line0");
      ASSERT_NE(line, nullptr);
      onScreen = Cut(line->x, line->y, line->w, line->h,
                     [&](int x, int y) { return (px[size_t(y) * size_t(pw) + size_t(x)] & 0xFFFFFF) == 0; });
      // The same line as the game's text renderer draws it.
      std::vector<uint8_t> ref(size_t(line->w) * size_t(line->h), 0);
      plat::RGBQuad colors[256]{};
      colors[0] = plat::RGBQuad{212, 208, 200, 0};  // the text goes to entry 1, black
      plat::Image8 img{ref.data(), line->w, line->h, line->w, colors};
      platform->text->TextOut(img, 0, 0, line->caption, plat::FontSpec{}, plat::Rgb(0, 0, 0));
      game = Cut(0, 0, line->w, line->h,
                 [&](int x, int y) { return ref[size_t(y) * size_t(line->w) + size_t(x)] != 0; });
      seen = true;
      PushKey(w, SDLK_RETURN, SDL_SCANCODE_RETURN);
    };
    testing::internal::CaptureStderr();
    try {
      form.StartGame();
      ADD_FAILURE() << "the start did not fail";
    } catch (const std::exception& e) {
      form.AppException(e);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("drawpos.drf"), std::string::npos) << err;
    ASSERT_TRUE(seen) << "no box in the window";
    EXPECT_TRUE(shown) << "the window was not shown for the box";
    EXPECT_TRUE(box.LastInWindow());
    EXPECT_LT(waits, 500) << "the key did not answer the box";
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_TRUE(form.Terminated());
    EXPECT_GT(game.w, 0);
    EXPECT_TRUE(onScreen == game) << "on screen " << onScreen.w << "x" << onScreen.h << ", the game's font "
                                  << game.w << "x" << game.h;
  }
  k5::SetTextRenderer(nullptr);
  plat::SetGlobalClock(nullptr);
  ResetGlobals();
}

}  // namespace
