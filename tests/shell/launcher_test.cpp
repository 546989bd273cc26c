// The launcher driven by window events on the headless platform.
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "shell/Launcher.h"
#include "shell/MainForm.h"
#include "tests/shell/LauncherDriver.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

using plat::WindowEvent;

// Fixture whose tests queue clicks and keys, run the form until idle and then look at the globals,
// the display's calls or the options file.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    datagen::GenerateAll(dir.path());
    form = std::make_unique<TMainForm>(platform, dir.path(), std::vector<std::string>{});
    // Starting the game yields no mode, so tests of the start button see just what the start does
    // to the globals and the display.
    form->modeFactory = [](int32_t) -> TGameClass* { return nullptr; };
    form->returnWhenIdle = true;
    launcher = ShowLauncher(*form, platform);
  }
  // The launcher is built on the form and goes first; the globals are reset after the form's
  // shut-down has used them.
  void TearDown() override {
    launcher.reset();
    form.reset();
    ResetGlobals();
  }
  void Click(const char* name, TPanel& p) { QueueClick(*platform.queueWindow, name, p); }
  void Key(int32_t vk, bool shift = false) {
    WindowEvent e;
    e.type = WindowEvent::KeyDown;
    e.vk = vk;
    e.shift = shift;
    platform.queueWindow->events.push_back(e);
  }
  void Run() { RunApplication(*form); }
  // Opens the file anew on each call and so shows what is on disk at that moment. The tests of the
  // tick boxes free the form before they read.
  plat::IniFile Options() { return plat::IniFile(dir / "keycfg.ini"); }
  std::string LastModeChange() const {
    // Searches from the end, so later calls such as flips do not hide the last change; with no
    // change at all the result is empty.
    for (auto it = platform.recordingDisplay->calls.rbegin(); it != platform.recordingDisplay->calls.rend(); ++it)
      if (it->rfind("window:", 0) == 0 || it->rfind("fullscreen:", 0) == 0) return *it;
    return "";
  }

  testing_support::TempDir dir;
  plat::headless::HeadlessPlatform platform;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TLauncher> launcher;
};

TEST_F(LauncherTest, OpensAtItsOwnSizeWithTheBoxesOfTheOptionsFile) {
  EXPECT_EQ(platform.recordingDisplay->calls.front(), "window:268x160");
  EXPECT_EQ(plat::Cp932ToUtf8(platform.queueWindow->caption), "二代目 Rimoka");
  EXPECT_TRUE(launcher->Panel().Find("chDoEnlarge")->checked);  // no file: every box ticked
  // A presented picture of the client area: the heading's white band, the face colour elsewhere.
  const auto& d = *platform.recordingDisplay;
  ASSERT_EQ(d.lastFrameWidth, 268);
  ASSERT_EQ(d.lastFrameHeight, 160);
  auto rgb = [&](int x, int y) {
    // The frame holds 8-bit palette indices row by row, 268 to a row: point (1, 6) is at 6 * 268 +
    // 1 = 1609.
    const plat::RGBQuad& q = d.lastFrameColors[d.lastFrame[size_t(y * 268 + x)]];
    return plat::Rgb(q.red, q.green, q.blue);
  };
  EXPECT_EQ(rgb(1, 6), plat::Rgb(255, 255, 255));
  EXPECT_EQ(rgb(1, 100), plat::Rgb(212, 208, 200));
  EXPECT_EQ(d.calls.back(), "flip");
}

TEST_F(LauncherTest, MouseTicksABoxAndQuitSavesTheBoxesAsShown) {
  Click("chDoAlpha", launcher->Panel());
  Click("chFull", launcher->Panel());
  Click("btClose", launcher->Panel());
  Run();
  EXPECT_TRUE(form->Terminated());
  form.reset();
  plat::IniFile ini = Options();
  // Each default is the opposite of the expected value, so a missing entry fails the check too.
  EXPECT_FALSE(ini.ReadBool("system", "doAlpha", true));
  EXPECT_FALSE(ini.ReadBool("system", "doFullScreen", true));
  EXPECT_TRUE(ini.ReadBool("system", "doPlaySound", false));
}

TEST_F(LauncherTest, KeyboardMovesFocusAndTogglesAndEscapeQuits) {
  // The first focusable control is the high-resolution box.
  Key(plat::VK_SPACE);
  // Space has unticked the first box. Tab moves to the next one, where Return toggles as Space
  // does, and Shift+Tab goes back without changing anything.
  Key(plat::VK_TAB);
  Key(plat::VK_RETURN);  // translucency off
  Key(plat::VK_TAB, true);
  Key(plat::VK_ESCAPE);
  Run();
  form.reset();
  plat::IniFile ini = Options();
  EXPECT_FALSE(ini.ReadBool("system", "doEnlarge", true));
  EXPECT_FALSE(ini.ReadBool("system", "doAlpha", true));
}

TEST_F(LauncherTest, CloseBoxQuitsLikeTheQuitButton) {
  Click("chPlayBGM", launcher->Panel());
  WindowEvent q;
  q.type = WindowEvent::Quit;
  platform.queueWindow->events.push_back(q);
  Run();
  EXPECT_FALSE(BGMOpt);  // applied before saving
  form.reset();
  EXPECT_FALSE(Options().ReadBool("system", "doPlayBGM", true));
}

TEST_F(LauncherTest, StartButtonStartsOnceWithTheBoxesShown) {
  Click("chDoEnlarge", launcher->Panel());
  Click("bStart", launcher->Panel());
  // By now the game has started, so this click must not set up the display again. The unticked box
  // gives scale 1 and thus 320 x 240.
  Click("bStart", launcher->Panel());
  Run();
  EXPECT_TRUE(Started);
  EXPECT_EQ(Scale, 1);
  int starts = 0;
  for (const std::string& c : platform.recordingDisplay->calls) starts += c == "fullscreen:320x240x8";
  EXPECT_EQ(starts, 1);
}

TEST_F(LauncherTest, KeyDialogDisablesTheLauncherAndSetWritesTheKeys) {
  Click("btKeyCfg", launcher->Panel());
  Run();  // returns: nothing more to do headless
  EXPECT_TRUE(launcher->KeyDialog().Visible());
  EXPECT_FALSE(launcher->Panel().Enabled());
  EXPECT_EQ(LastModeChange(), "window:240x200");
  Click("punch", launcher->KeyPanel());
  Key('Z');
  // Function keys typed into the dialog are the dialog's: F1 is refused with
  // a message and toggles nothing, F8 neither.
  const bool alpha = AlphaOpt, flip = SoftwareFlipOpt;
  Key(plat::VK_F1);
  // Both answers are queued ahead, without a hook: each refusal's box takes the Return right
  // behind its key, which makes two boxes in all.
  Key(plat::VK_RETURN);  // answers the refusal's box
  Key(plat::VK_F8);
  Key(plat::VK_RETURN);
  Run();
  EXPECT_EQ(AlphaOpt, alpha);
  EXPECT_EQ(SoftwareFlipOpt, flip);
  // The launcher is disabled while the dialog is open, so its close button works only after this
  // click has shut the dialog.
  Click("btSetCfg", launcher->KeyPanel());
  Click("btClose", launcher->Panel());
  Run();
  EXPECT_FALSE(launcher->KeyDialog().Visible());
  EXPECT_EQ(LastModeChange(), "window:268x160");
  EXPECT_EQ(form->Box().Count(), 2);
  EXPECT_EQ(Options().ReadInteger("KeyAssign", "Punch", 0), 'Z');
  // Kick was not touched in the dialog, yet Set writes its current key as well; the default 0
  // would reveal a missing entry.
  EXPECT_EQ(Options().ReadInteger("KeyAssign", "Kick", 0), 98);
}

TEST_F(LauncherTest, ClearScoresAsksAndWritesOnlyOnYes) {
  Click("Button1", launcher->Panel());
  Run();  // nobody answers: closed as "no"
  EXPECT_FALSE(dir.Exists("other/score.dat"));
  EXPECT_EQ(form->Box().Count(), 1);
  EXPECT_EQ(plat::Cp932ToUtf8(form->Box().Panel().Controls()[0].caption), "ハイスコアをクリアしますか？");
  Click("Button1", launcher->Panel());
  // Waits in the queue behind the click, so the box finds it as soon as it opens.
  Key('Y');
  Run();
  std::string scores = dir.Read("other/score.dat");
  ASSERT_EQ(scores.size(), 3072u);
  EXPECT_EQ(scores.substr(0, 8), std::string(8, char(42)));
  // The number is stored low byte first: 100000 is 0x0186A0, so the bytes are A0, 86 and 01.
  EXPECT_EQ(uint8_t(scores[8]) | (uint8_t(scores[9]) << 8) | (uint8_t(scores[10]) << 16), 100000);
  // Offset 80 is the place of that number six steps of 12 bytes further on, and it is zero there.
  EXPECT_EQ(scores.substr(6 * 12 + 8, 4), std::string(4, '\0'));
}

}  // namespace
