// The game's road through every mode on the real SDL display, once in a
// window and once in full screen, at double size: title, loading, selection,
// a stage (left with Escape, which writes its replay), the title again, the
// replay browser, the replay it plays, and the opening. Each mode's first
// frames must show the same picture in both: in full screen the modes follow
// the fades of the modes before them (the title fades to black before the
// browser), and no mode may inherit a palette it did not draw with.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"
#include "shell/MainForm.h"
#include "shell/ModeTable.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

using Picture = std::vector<uint32_t>;  // the logical picture, 0xRRGGBB

constexpr int kFramesPerMode = 3;

// One play along the road; the pictures of each mode's first frames by mode.
class Road {
 public:
  explicit Road(bool fullScreen) : fullScreen_(fullScreen) {}
  ~Road() {
    form_.reset();
    k5::SetTextRenderer(nullptr);
    plat::SetGlobalClock(nullptr);
    CurrentGame = nullptr;
    ResetGlobals();
  }

  // False when no display could be opened.
  bool Run(std::string* why) {
    ResetGlobals();
    datagen::GenerateAll(dir_.path());
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    platform_ = plat::sdl::CreateSdlPlatform(why);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    if (!platform_) return false;
    display_ = static_cast<plat::sdl::SdlDisplay*>(platform_->display.get());
    display_->SetPacing(false);
    // Everything but the display is scripted: the clock advances 10 ms a read
    // (so fades end, in a few dozen steps), keys are held by the test, sound
    // is recorded.
    auto clock = std::make_unique<plat::headless::FakeClock>(1000, 10);
    clock_ = clock.get();
    platform_->clock = std::move(clock);
    auto input = std::make_unique<plat::headless::ScriptedInput>();
    input_ = input.get();
    platform_->input = std::move(input);
    platform_->sound = std::make_unique<plat::headless::RecordingSound>();
    platform_->window = std::make_unique<plat::headless::QueueWindow>();
    platform_->shell = std::make_unique<plat::headless::ScriptedShell>();
    plat::SetGlobalClock(clock_);
    k5::SetTextRenderer(platform_->text.get());

    form_ = std::make_unique<TMainForm>(*platform_, dir_.path(), std::vector<std::string>{});
    form_->controls().chFull = fullScreen_;
    form_->controls().chDoEnlarge = true;
    form_->modeFactory = [this](int32_t code) {
      input_->keysDown.clear();  // a key that ended one mode does not reach the next
      if (substitute_ != 0) code = std::exchange(substitute_, 0);
      TGameClass* mode = CreateMode(code);
      mode_ = Name(code);
      frames_ = 0;
      // The loading mode draws its one frame while it is being built.
      if (code == gmLoading) Capture();
      return mode;
    };
    form_->StartGame();
    mode_ = "title";
    road.push_back(mode_);
    Steps(kFramesPerMode);
    Press(plat::VK_RETURN);  // stage 1: loading (no effect cache yet), selection
    if (!WaitFor("selection")) return true;
    Steps(kFramesPerMode);
    Press(plat::VK_RETURN);
    if (!WaitFor("stage")) return true;
    Steps(kFramesPerMode + 60);
    Press(plat::VK_ESCAPE);  // back to the title; the play's replay is written
    if (!WaitFor("title")) return true;
    Steps(kFramesPerMode);
    for (int i = 0; i < 3; ++i) Press(plat::VK_DOWN);
    Press(plat::VK_RETURN);
    if (!WaitFor("browser")) return true;
    Steps(kFramesPerMode);
    Press(plat::VK_RETURN);
    if (!WaitFor("replay")) return true;
    Steps(kFramesPerMode);
    // The opening, as when its code comes off the mode stack.
    substitute_ = gmOpening;
    CurrentGame->Finished = true;
    if (!WaitFor("opening")) return true;
    Steps(kFramesPerMode);
    return true;
  }

  std::map<std::string, std::vector<Picture>> pictures;
  std::vector<std::string> road;  // the modes in the order they came

 private:
  static std::string Name(int32_t code) {
    switch (code) {
      case gmTitle: return "title";
      case gmLoading: return "loading";
      case gmSelect: return "selection";
      case gmStage1: return "stage";
      case gmReplayViewer: return "browser";
      case gmReplay: return "replay";
      case gmOpening: return "opening";
      default: return "code " + std::to_string(code);
    }
  }
  // Steps until the mode has come (a key is seen in the step after its poll).
  bool WaitFor(const std::string& mode) {
    for (int i = 0; i < 20 && mode_ != mode; ++i) Step();
    EXPECT_EQ(mode_, mode) << (fullScreen_ ? "full screen" : "window");
    return mode_ == mode;
  }
  // One idle step of the main loop, a frame's worth of time later.
  void Step() {
    clock_->now += 16;
    const std::string before = mode_;
    form_->AppIdle();
    // The frames a mode shows in its own steps (not the one it is built in,
    // which may still show the previous mode's fade).
    if (mode_ == before && mode_ != "loading") Capture();
    if (mode_ != before) road.push_back(mode_);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  void Press(int32_t vk) {
    input_->keysDown = {vk};
    Step();
    input_->keysDown.clear();
    Step();
  }
  void Capture() {
    if (frames_++ >= kFramesPerMode) return;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(display_->ReadBack(px, w, h));
    const int lw = display_->Width(), lh = display_->Height();
    ASSERT_GE(w, lw);
    ASSERT_GE(h, lh);
    // The picture is integer-scaled and centred in the output.
    const int s = std::min(w / lw, h / lh), ox = (w - lw * s) / 2, oy = (h - lh * s) / 2;
    Picture p(size_t(lw) * size_t(lh));
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x)
        p[size_t(y) * size_t(lw) + size_t(x)] = px[size_t(oy + y * s) * size_t(w) + size_t(ox + x * s)] & 0xFFFFFFu;
    pictures[mode_].push_back(std::move(p));
  }

  bool fullScreen_;
  testing_support::TempDir dir_;
  std::unique_ptr<plat::Platform> platform_;
  plat::sdl::SdlDisplay* display_ = nullptr;
  plat::headless::FakeClock* clock_ = nullptr;
  plat::headless::ScriptedInput* input_ = nullptr;
  std::unique_ptr<TMainForm> form_;
  std::string mode_;
  int frames_ = 0;
  int32_t substitute_ = 0;  // the code the next mode is built from instead
};

TEST(ModePictures, EveryModeShowsTheSamePictureInFullScreenAsInAWindow) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display server";
  sdl_test::PrepareSdl();
  std::map<std::string, std::vector<Picture>> window, full;
  std::vector<std::string> roadWindow, roadFull;
  {
    Road r(false);
    std::string why;
    if (!r.Run(&why)) GTEST_SKIP() << "no display: " << why;
    window = r.pictures;
    roadWindow = r.road;
  }
  {
    Road r(true);
    std::string why;
    ASSERT_TRUE(r.Run(&why)) << why;
    full = r.pictures;
    roadFull = r.road;
  }
  const std::vector<std::string> road = {"title",   "loading", "selection", "stage",  "title",
                                         "browser", "replay",  "opening"};
  EXPECT_EQ(roadWindow, road);
  EXPECT_EQ(roadFull, road);
  for (const char* mode : {"title", "loading", "selection", "stage", "browser", "replay", "opening"}) {
    SCOPED_TRACE(mode);
    const std::vector<Picture>& a = window[mode];
    const std::vector<Picture>& b = full[mode];
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f) {
      // A real picture: several colours, and more than a few lit pixels.
      std::set<uint32_t> colours(a[f].begin(), a[f].end());
      size_t lit = 0;
      for (uint32_t c : a[f]) lit += (c & 0xF0F0F0u) != 0;
      EXPECT_GE(colours.size(), 4u) << "frame " << f;
      EXPECT_GT(lit, 1000u) << "frame " << f;
      size_t differ = 0, first = 0;
      for (size_t i = 0; i < a[f].size(); ++i)
        if (a[f][i] != b[f][i] && differ++ == 0) first = i;
      EXPECT_EQ(differ, 0u) << "frame " << f << ": first at pixel " << first << " window " << std::hex << a[f][first]
                            << " full screen " << b[f][first];
    }
  }
}

}  // namespace
