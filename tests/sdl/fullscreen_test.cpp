// Full screen on an X server of the test's own with no window manager (as a
// kiosk or a cabinet runs the game), read back from the screen itself: the
// window covers the display's bounds, the whole frame shows integer-scaled,
// centred and letterboxed in black, and the switch back gives a centred
// window of the frame's size; from the display's calls and along the
// launcher's start and F4. Also the destination rectangle of presentation
// for output sizes of every kind.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"
#include "shell/Launcher.h"
#include "shell/MainForm.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

// Last: the X headers it brings define short macro names.
#include <SDL_syswm.h>

extern char** environ;

namespace {

using plat::DisplaySurface;

TEST(FrameRect, FitsTheFrameAspectKeptIntegerScaledWhereItCanBeCentred) {
  struct Case {
    int outW, outH, frameW, frameH;
    SDL_Rect want;
  };
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},         // a window of the frame's size
      {1280, 1024, 640, 480, {0, 32, 1280, 960}},     // full screen, bars above and below
      {1280, 1024, 320, 240, {0, 32, 1280, 960}},
      {1920, 1080, 640, 480, {320, 60, 1280, 960}},   // bars on all four sides
      {1366, 768, 320, 240, {203, 24, 960, 720}},
      {700, 500, 320, 240, {30, 10, 640, 480}},       // a window stretched a little
      {268, 160, 268, 160, {0, 0, 268, 160}},         // the launcher
      {300, 200, 320, 240, {17, 0, 266, 200}},        // smaller than the frame: shrunk, aspect kept
      {640, 100, 320, 240, {253, 0, 133, 100}},
      {0, 0, 320, 240, {0, 0, 0, 0}},                 // nothing to draw into
      {640, 480, 0, 240, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SDL_Rect r = plat::sdl::FrameRect(c.outW, c.outH, c.frameW, c.frameH);
    EXPECT_TRUE(r.x == c.want.x && r.y == c.want.y && r.w == c.want.w && r.h == c.want.h)
        << c.frameW << "x" << c.frameH << " in " << c.outW << "x" << c.outH << ": got " << r.x << "," << r.y << " "
        << r.w << "x" << r.h;
  }
}

// Runs a program with its output in a string; false when it fails.
bool RunProgram(std::vector<std::string> args, std::string* out) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(fds[0]);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A frame of one grey with distinct 8x8 blocks at its four corners and centre.
struct MarkedFrame {
  static constexpr int kBlock = 8;
  std::vector<uint8_t> pixels;
  plat::RGBQuad colors[256]{};
  plat::Image8 image;
  int w, h;
  MarkedFrame(int width, int height) : pixels(size_t(width) * size_t(height), 1), w(width), h(height) {
    const plat::RGBQuad table[] = {{0, 0, 0, 0},   {64, 64, 64, 0},   {0, 0, 255, 0},  {0, 255, 0, 0},
                                   {255, 0, 0, 0}, {0, 255, 255, 0}, {255, 0, 255, 0}};
    for (int i = 0; i < 7; ++i) colors[i] = table[i];
    for (int i = 0; i < 5; ++i) {
      auto [bx, by] = Block(i);
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(2 + i);
    }
    image = plat::Image8{pixels.data(), w, h, w, colors};
  }
  // Top-left corner of block i: top left, top right, bottom left, bottom right, centre.
  std::pair<int, int> Block(int i) const {
    switch (i) {
      case 0: return {0, 0};
      case 1: return {w - kBlock, 0};
      case 2: return {0, h - kBlock};
      case 3: return {w - kBlock, h - kBlock};
      default: return {(w - kBlock) / 2, (h - kBlock) / 2};
    }
  }
  uint32_t Rgb(int x, int y) const {
    const plat::RGBQuad& q = colors[pixels[size_t(y) * size_t(w) + size_t(x)]];
    return uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue;
  }
};

class FullScreenOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own X server (the window tests' wrapper starts one a test,
    // with no window manager and a screen larger than any mode, of another
    // shape: full screen has bars).
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
    std::string out;
    if (!RunProgram({"xdotool", "version"}, &out) || !RunProgram({"import", "-version"}, &out))
      GTEST_SKIP() << "xdotool or import missing";
    sdl_test::PrepareSdl();
  }
  void TearDown() override {
    platform.reset();
  }

  // Opens the SDL platform on the server; the reason when it cannot.
  std::string Open(const char* renderDriver) {
    platform.reset();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    std::string error;
    platform = plat::sdl::CreateSdlPlatform(&error);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    if (!platform) return "no display: " + error;
    display = static_cast<plat::sdl::SdlDisplay*>(platform->display.get());
    display->SetPacing(false);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(display->Window(), &info) || info.subsystem != SDL_SYSWM_X11)
      return std::string("not on X: ") + SDL_GetCurrentVideoDriver();
    windowId = std::to_string(info.info.x11.window);
    SDL_GetDisplayBounds(0, &bounds);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) < 24)
      return "the screen has fewer than 24 bits a pixel";
    return "";
  }

  // The window's place and size as the X server has them.
  bool Geometry(SDL_Rect& g) {
    std::string out;
    if (!RunProgram({"xdotool", "getwindowgeometry", "--shell", windowId}, &out)) return false;
    auto field = [&](const char* name, int& v) {
      size_t at = out.find(std::string("\n") + name + "=");
      return at != std::string::npos && std::sscanf(out.c_str() + at + std::strlen(name) + 2, "%d", &v) == 1;
    };
    return field("X", g.x) && field("Y", g.y) && field("WIDTH", g.w) && field("HEIGHT", g.h);
  }
  // Handles the window's events until the X server has it at want (a bounded
  // number of rounds, each waiting for events a little).
  bool WaitForGeometry(const SDL_Rect& want, SDL_Rect& got) {
    for (int round = 0; round < 100; ++round) {
      plat::WindowEvent e;
      while (platform->window->PollEvent(e)) {
      }
      if (Geometry(got) && got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h) return true;
      platform->window->WaitEvent(10);
    }
    return false;
  }
  // The whole screen as 0xRRGGBB.
  bool Grab(std::vector<uint32_t>& px) {
    testing_support::TempDir dir;
    const std::string file = dir / "root.rgb";
    if (!RunProgram({"import", "-window", "root", "-depth", "8", "rgb:" + file}, nullptr)) return false;
    std::vector<uint8_t> b = plat::ReadWholeFile(file);
    if (b.size() != size_t(bounds.w) * size_t(bounds.h) * 3) return false;
    px.resize(b.size() / 3);
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = uint32_t(b[3 * i]) << 16 | uint32_t(b[3 * i + 1]) << 8 | b[3 * i + 2];
    return true;
  }
  // Mismatches between the screen and the frame drawn at dest (scale s): every
  // block's corners, the frame's far edges and, in full screen, black bars
  // beside each edge within the screen.
  std::string Check(const std::vector<uint32_t>& screen, const MarkedFrame& f, const SDL_Rect& dest, bool bars) {
    const int s = dest.w / f.w;
    std::string bad;
    auto expect = [&](int x, int y, uint32_t want, const char* what) {
      if (x < 0 || y < 0 || x >= bounds.w || y >= bounds.h) return;
      uint32_t got = screen[size_t(y) * size_t(bounds.w) + size_t(x)];
      if (got != want) {
        char line[160];
        std::snprintf(line, sizeof line, "%s at %d,%d: %06X, want %06X\n", what, x, y, unsigned(got), unsigned(want));
        bad += line;
      }
    };
    for (int i = 0; i < 5; ++i) {
      auto [bx, by] = f.Block(i);
      for (int cy : {by, by + MarkedFrame::kBlock - 1})
        for (int cx : {bx, bx + MarkedFrame::kBlock - 1})
          for (int sy : {0, s - 1})
            for (int sx : {0, s - 1}) expect(dest.x + cx * s + sx, dest.y + cy * s + sy, f.Rgb(cx, cy), "block");
    }
    const int right = dest.x + dest.w, bottom = dest.y + dest.h;
    if (bars) {
      expect(dest.x + dest.w / 2, dest.y - 1, 0, "bar above");
      expect(dest.x + dest.w / 2, bottom, 0, "bar below");
      expect(dest.x - 1, dest.y + dest.h / 2, 0, "bar left");
      expect(right, dest.y + dest.h / 2, 0, "bar right");
    }
    expect(dest.x + dest.w / 2, bottom - 1, f.Rgb(f.w / 2, f.h - 1), "bottom edge");
    expect(right - 1, dest.y + dest.h / 2, f.Rgb(f.w - 1, f.h / 2), "right edge");
    return bad;
  }
  // Presents the frame as a new one (or, with present false, leaves showing
  // it to the display's own handling of window events) and reads the screen
  // until it shows it at dest: the grab is another client of the server, so
  // a few rounds at most.
  std::string ShownAt(const MarkedFrame& f, const SDL_Rect& dest, bool present = true) {
    std::string bad = "no screen grab";
    for (int round = 0; round < 5 && !bad.empty(); ++round) {
      if (!present) {
        plat::WindowEvent e;
        while (platform->window->PollEvent(e)) {
        }
      } else if (display->IsFullScreen()) {
        display->BltFrame(DisplaySurface::Primary, f.image);
      } else {
        display->BltFrame(DisplaySurface::BackBuffer, f.image);
        display->Flip();
      }
      SDL_GetGlobalMouseState(nullptr, nullptr);  // a round trip: the picture is on the server
      std::vector<uint32_t> screen;
      if (Grab(screen)) bad = Check(screen, f, dest, display->IsFullScreen() || !present);
    }
    return bad;
  }
  // The frame pixel a click at window point (x, y) arrives at.
  std::pair<int32_t, int32_t> ClickAt(int x, int y) {
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(display->Window());
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = x;
    click.button.y = y;
    SDL_PushEvent(&click);
    std::pair<int32_t, int32_t> at{-9999, -9999};
    plat::WindowEvent e;
    while (platform->window->PollEvent(e))
      if (e.type == plat::WindowEvent::MouseDown) at = {e.x, e.y};
    return at;
  }

  std::unique_ptr<plat::Platform> platform;
  plat::sdl::SdlDisplay* display = nullptr;
  std::string windowId;  // the X window
  SDL_Rect bounds{};
};

// F4 from a window of the frame's size, and the launcher's start from its
// small window, with each renderer the game may get.
TEST_F(FullScreenOnX, TheWholeFrameShowsLetterboxedOnTheDisplayAndTheWindowComesBack) {
  struct Case {
    const char* what;
    int fromW, fromH, frameW, frameH;
  };
  const Case cases[] = {
      {"F4 at double size", 640, 480, 640, 480},
      {"launcher start at double size", 268, 160, 640, 480},
      {"F4 at single size", 320, 240, 320, 240},
  };
  bool first = true;
  for (const char* driver : {"software", "opengl"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(driver) + ", " + c.what);
      const std::string why = Open(driver);
      if (!why.empty() && first) GTEST_SKIP() << why;
      first = false;
      ASSERT_EQ(why, "");
      ASSERT_TRUE(display->ChangeWindowMode(c.fromW, c.fromH));
      MarkedFrame f(c.frameW, c.frameH);

      ASSERT_TRUE(display->ChangeFullScreenMode(c.frameW, c.frameH, 8));
      EXPECT_TRUE(display->IsFullScreen());
      SDL_Rect got{};
      EXPECT_TRUE(WaitForGeometry(bounds, got))
          << "window at " << got.x << "," << got.y << " " << got.w << "x" << got.h << ", display " << bounds.w << "x"
          << bounds.h;
      const int s = std::min(bounds.w / c.frameW, bounds.h / c.frameH);
      SDL_Rect dest{(bounds.w - c.frameW * s) / 2, (bounds.h - c.frameH * s) / 2, c.frameW * s, c.frameH * s};
      EXPECT_EQ(ShownAt(f, dest), "");

      ASSERT_TRUE(display->ChangeWindowMode(c.frameW, c.frameH));
      SDL_Rect window{(bounds.w - c.frameW) / 2, (bounds.h - c.frameH) / 2, c.frameW, c.frameH};
      EXPECT_TRUE(WaitForGeometry(window, got))
          << "window at " << got.x << "," << got.y << " " << got.w << "x" << got.h;
      EXPECT_EQ(ShownAt(f, window), "");
    }
  }
}

// The real road: the launcher's window, its start button with the full-screen
// box ticked (the defaults: double size, full screen), then F4 twice.
TEST_F(FullScreenOnX, TheLauncherStartsInFullScreenAndF4SwitchesBothWays) {
  struct Globals {
    Globals() { ResetGlobals(); }
    ~Globals() {
      k5::SetTextRenderer(nullptr);
      ResetGlobals();
    }
  } globals;
  if (std::string why = Open("software"); !why.empty()) GTEST_SKIP() << why;
  testing_support::TempDir dir;
  dir.MakeDir("text");
  dir.MakeDir("other");
  dir.Write("text/skills.txt", "a,b");
  dir.Write("other/drawpos.drf", std::string(size_t(kPoseFileSize), '\0'));
  dir.Write("other/test.lv", std::string(size_t(kLevelFileSize), '\0'));
  k5::SetTextRenderer(platform->text.get());
  {
    TMainForm form(*platform, dir.path(), {});
    form.modeFactory = [](int32_t) -> TGameClass* { return nullptr; };  // no mode: only the display matters
    TLauncher launcher(form, *platform);
    launcher.Show();
    ASSERT_TRUE(form.controls().chFull);
    ASSERT_TRUE(form.controls().chDoEnlarge);
    SDL_Rect got{};
    SDL_Rect small{(bounds.w - TLauncher::kWidth) / 2, (bounds.h - TLauncher::kHeight) / 2, TLauncher::kWidth,
                   TLauncher::kHeight};
    ASSERT_TRUE(WaitForGeometry(small, got)) << got.x << "," << got.y << " " << got.w << "x" << got.h;

    launcher.Panel().Find("bStart")->onClick();
    ASSERT_TRUE(Started);
    MarkedFrame f(640, 480);
    const SDL_Rect full{0, 32, 1280, 960}, window{320, 272, 640, 480};  // on the 1280x1024 screen
    const bool fullAfter[] = {true, false, true};
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step == 0 ? "started" : "after F4 number " + std::to_string(step));
      if (step > 0) form.FormKeyDown(plat::VK_F4, false);
      EXPECT_EQ(display->IsFullScreen(), fullAfter[step]);
      EXPECT_TRUE(WaitForGeometry(fullAfter[step] ? bounds : window, got))
          << got.x << "," << got.y << " " << got.w << "x" << got.h;
      EXPECT_EQ(ShownAt(f, fullAfter[step] ? full : window), "");
      if (step == 0) {
        // Mouse positions in frame pixels, through the bars and the scale.
        EXPECT_EQ(ClickAt(201, 133), (std::pair<int32_t, int32_t>{100, 50}));
        EXPECT_EQ(ClickAt(10, 10), (std::pair<int32_t, int32_t>{5, -11}));
      }
    }
    EXPECT_TRUE(FullScreenOpt) << "F4 leaves the start's choice";
  }
}

// A window resized from outside (no window manager: the X window simply
// takes the size) shows the frame scaled to the new size at once, before
// any new frame comes.
TEST_F(FullScreenOnX, AWindowResizedFromOutsideShowsTheFrameAtItsNewSize) {
  if (std::string why = Open("software"); !why.empty()) GTEST_SKIP() << why;
  std::string out;
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  MarkedFrame f(320, 240);
  SDL_Rect got{};
  ASSERT_TRUE(WaitForGeometry(SDL_Rect{480, 392, 320, 240}, got));
  ASSERT_EQ(ShownAt(f, SDL_Rect{480, 392, 320, 240}), "");
  ASSERT_TRUE(RunProgram({"xdotool", "windowsize", windowId, "700", "500"}, &out));
  ASSERT_TRUE(WaitForGeometry(SDL_Rect{480, 392, 700, 500}, got));
  int w = 0, h = 0;
  for (int round = 0; round < 100 && (w != 700 || h != 500); ++round) {
    plat::WindowEvent e;
    while (platform->window->PollEvent(e)) {
    }
    SDL_GetWindowSize(display->Window(), &w, &h);
    if (w != 700 || h != 500) platform->window->WaitEvent(10);
  }
  ASSERT_EQ(w, 700);
  ASSERT_EQ(h, 500);
  EXPECT_EQ(ShownAt(f, SDL_Rect{480 + 30, 392 + 10, 640, 480}, false), "");
  EXPECT_EQ(ClickAt(30 + 2 * 100, 10 + 2 * 50 + 1), (std::pair<int32_t, int32_t>{100, 50}));
}

}  // namespace
