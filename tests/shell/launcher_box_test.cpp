// The launcher's confirmation, the key dialog's refusal, the help page that
// could not be opened and the exception message are drawn in the game's own
// window and answered there; where the window cannot be seen they go to
// standard error and the run log and take the close box's answer. A bitmap
// that fails to load is named in the box and on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "gfx/TableEffectEngine8.h"
#include "gfx/EngineInterface.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "shell/Launcher.h"
#include "shell/LauncherMessageBox.h"
#include "shell/MainForm.h"
#include "tests/shell/LauncherDriver.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

using plat::WindowEvent;
using V = std::vector<std::string>;

// The measure counts a flat 6 per byte, so every expected line follows from byte counts and needs
// no font. "abc def ghi" is 11 bytes, 66 wide, so the first line has to end after "abc def".
TEST(LauncherBoxText, WrapsAtBreaksBlanksAndWholeCharacters) {
  auto measure = [](const std::string& s) { return int32_t(s.size()) * 6; };  // 10 bytes fit in 60
  struct Case {
    const char* what;
    std::string text;
    V lines;
  };
  // A double-byte character measures 12, so five fill a line exactly and the eleven kana split
  // into 5, 5 and 1. An empty text still gives one empty line, and CR LF is a single break, so
  // "cd\r\n\r\nef" has just one empty line between its words.
  const Case cases[] = {
      {"empty", "", V{""}},
      {"short", "OK", V{"OK"}},
      {"after the last blank that fits", "abc def ghi jkl", V{"abc def", "ghi jkl"}},
      {"a blank at the break is dropped", "abcdefghij klm", V{"abcdefghij", "klm"}},
      {"no blank: between characters", "/aaaaaaaaaaaaaaa", V{"/aaaaaaaaa", "aaaaaa"}},
      {"line breaks", "ab\ncd\r\n\r\nef", V{"ab", "cd", "", "ef"}},
      {"double-byte characters stay whole", plat::Cp932("あいうえおかきくけこさ"),
       V{plat::Cp932("あいうえお"), plat::Cp932("かきくけこ"), plat::Cp932("さ")}},
      {"a trail byte 0x5C is no break", plat::Cp932("表表表表表表"), V{plat::Cp932("表表表表表"), plat::Cp932("表")}},
  };
  for (const Case& c : cases) EXPECT_EQ(TLauncherMessageBox::WrapText(c.text, 60, measure), c.lines) << c.what;
}

// A mode that fails in its first step and not while it is built. The exception therefore leaves
// Run, inside the main loop, after StartGame has already switched the display.
class FailingMode : public TGameClass {
 public:
  explicit FailingMode(std::string bitmap) : bitmap_(std::move(bitmap)) {}
  void Run() override {
    auto engine = MakeEngine8();
    auto s = engine->CreateSurface(0, 0);
    s->LoadFromFile(bitmap_);
  }
  void StartStage(const std::string&, uint8_t) override {}

 private:
  std::string bitmap_;
};

// An 8-bit 4 x 2 bitmap cut off in its second row (first row read, bottom-up).
std::string CutBitmap() {
  // File header, info header and 256 palette entries of 4 bytes make 1078 bytes, and one row of 4
  // pixels follows. The header announces two rows, 8 bytes, so the pixel data ends 4 bytes early
  // although the headers and the palette are complete.
  std::string b(14 + 40 + 1024 + 4, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // Header fields are little-endian: 0x36 then 0x04 reads as 0x0436, which is 1078. The values
  // further down are below 256, so setting their low byte is enough; the other bytes are zero from
  // the string's fill.
  b[10] = char(0x36);  // pixel data at 1078
  b[11] = char(0x04);
  b[14] = 40;
  b[18] = 4;   // width
  b[22] = 2;   // height
  b[26] = 1;   // planes
  b[28] = 8;   // bits per pixel
  return b;
}

// Fixture with a shown launcher on a headless form. Tests queue window events first and then call
// Run, which handles them until nothing is left. A box opened on the way takes its answer from the
// same queue, either from events already waiting there or from those the Answer hook adds.
class LauncherBoxTest : public ::testing::Test {
 public:
  // The clock and the text renderer are registered before the form and the launcher exist, as
  // showing the launcher already draws. The options and data files are generated first because the
  // form is given their folder.
  void SetUp() override {
    ResetGlobals();
    datagen::GenerateAll(dir.path());
    plat::SetGlobalClock(platform.clock.get());
    k5::SetTextRenderer(platform.text.get());
    form = std::make_unique<TMainForm>(platform, dir.path(), std::vector<std::string>{});
    // RunApplication then returns when the queue runs dry, and a box without an answer closes;
    // otherwise a test would wait for input that never comes.
    form->returnWhenIdle = true;
    launcher = ShowLauncher(*form, platform);
  }
  // Undoes SetUp in reverse. The form's hooks keep a plain pointer to the launcher, so no event
  // may be run between the first two resets. The form's shut-down still works on the globals,
  // which is why they are reset last.
  void TearDown() override {
    launcher.reset();
    form.reset();
    k5::SetTextRenderer(nullptr);
    plat::SetGlobalClock(nullptr);
    ResetGlobals();
  }
  // An unknown name fails the test inside QueueClick and queues nothing, but the calling test runs
  // on, because the assertion leaves just that helper.
  void Click(const char* name, TPanel& p) { QueueClick(*platform.queueWindow, name, p); }
  void Key(int32_t vk) {
    WindowEvent e;
    e.type = WindowEvent::KeyDown;
    e.vk = vk;
    platform.queueWindow->events.push_back(e);
  }
  // Answers the next box drawn in the window with act (run once it waits).
  void Answer(std::function<void()> act) {
    // The hook clears itself before it acts, so it answers one box and a second box finds none.
    // Assigning null destroys the running closure together with its captures; after that line only
    // the local copy may be used.
    form->Box().beforeWait = [this, act] {
      std::function<void()> once = act;  // outlives the hook cleared here
      form->Box().beforeWait = nullptr;
      once();
    };
  }
  // The box's text lines, its buttons' captions (UTF-8) and its caption.
  V BoxLines() {
    // The panel keeps the last box's controls after the box has closed, so tests can read them
    // once Run has returned.
    V out;
    for (TControl& c : form->Box().Panel().Controls())
      if (c.kind == TControl::Label) out.push_back(plat::Cp932ToUtf8(c.caption));
    return out;
  }
  V BoxButtons() {
    V out;
    for (TControl& c : form->Box().Panel().Controls())
      if (c.kind == TControl::Button) out.push_back(plat::Cp932ToUtf8(c.caption));
    return out;
  }
  // Spelt like the display's recorded calls, so a box whose size depends on its text can be
  // compared without fixed numbers.
  std::string BoxMode() const {
    return "window:" + std::to_string(form->Box().Width()) + "x" + std::to_string(form->Box().Height());
  }
  V ModeChanges() const {
    // Keeps the calls that change size or mode, in order, and leaves out others such as flips.
    V out;
    for (const std::string& c : platform.recordingDisplay->calls)
      if (c.rfind("window:", 0) == 0 || c.rfind("fullscreen:", 0) == 0) out.push_back(c);
    return out;
  }
  // Matches a whole drawn string in CP932, the encoding handed to the renderer. The strings pile
  // up over the whole test, so a false result means the text was not drawn at any time in it.
  bool Drawn(const std::string& utf8) const {
    for (const std::string& t : platform.nullText->drawn)
      if (t == plat::Cp932(utf8)) return true;
    return false;
  }
  void Run() { RunApplication(*form); }

  // The order of these members matters: the form and the launcher refer to the platform and the
  // folder, and members are destroyed from the last to the first.
  testing_support::TempDir dir;
  plat::headless::HeadlessPlatform platform;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TLauncher> launcher;
};

// One launcher serves every case, so each must leave it running and back on screen. The box's
// answers, even a Quit event, must not end the program.
TEST_F(LauncherBoxTest, ClearScoresConfirmsInTheWindowAndWritesOnlyOnYes) {
  struct Case {
    const char* what;
    std::function<void(LauncherBoxTest&)> answer;
    bool written;
  };
  // The focus starts on the first button, so Return means yes, while one Tab moves on to no, which
  // Space then presses.
  const Case cases[] = {
      {"Enter on the first button: yes", [](LauncherBoxTest& t) { t.Key(plat::VK_RETURN); }, true},
      {"click on no", [](LauncherBoxTest& t) { t.Click("no", t.form->Box().Panel()); }, false},
      {"click on yes", [](LauncherBoxTest& t) { t.Click("yes", t.form->Box().Panel()); }, true},
      {"Escape", [](LauncherBoxTest& t) { t.Key(plat::VK_ESCAPE); }, false},
      {"the close box", [](LauncherBoxTest& t) {
         // The box takes this Quit as its own "no" and does not pass it on, so Terminated stays
         // false below.
         WindowEvent q;
         q.type = WindowEvent::Quit;
         t.platform.queueWindow->events.push_back(q);
       }, false},
      {"Tab to no, then Space", [](LauncherBoxTest& t) {
         t.Key(plat::VK_TAB);
         t.Key(plat::VK_SPACE);
       }, false},
      {"nobody answers", [](LauncherBoxTest&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have written the file, and the recorded calls must hold just this case's
    // two mode changes.
    std::remove((dir / "other/score.dat").c_str());
    platform.recordingDisplay->calls.clear();
    Click("Button1", launcher->Panel());
    Answer([&] { c.answer(*this); });
    Run();
    EXPECT_FALSE(form->Terminated());
    EXPECT_EQ(dir.Exists("other/score.dat"), c.written);
    if (c.written) {
      EXPECT_EQ(dir.Read("other/score.dat").size(), 3072u);
    }
    EXPECT_TRUE(form->Box().LastInWindow());
    EXPECT_EQ(BoxLines(), V{"ハイスコアをクリアしますか？"});
    EXPECT_EQ(BoxButtons(), (V{"はい", "いいえ"}));
    // The window shows the box, then the launcher again.
    EXPECT_EQ(ModeChanges(), (V{BoxMode(), "window:268x160"}));
    // The width shows that the launcher was painted again after the box, not just that the window
    // got its old size back.
    EXPECT_EQ(platform.recordingDisplay->lastFrameWidth, 268);
    EXPECT_EQ(plat::Cp932ToUtf8(platform.queueWindow->caption), "二代目 Rimoka");
  }
  EXPECT_TRUE(Drawn("ハイスコアをクリアしますか？"));
  EXPECT_TRUE(Drawn("はい"));
  EXPECT_TRUE(Drawn("いいえ"));
}

TEST_F(LauncherBoxTest, TheBoxTakesTheCaptionWhileItIsShown) {
  std::string caption;
  Click("Button1", launcher->Panel());
  Answer([&] {
    // The caption has to be read while the box waits; after Run the launcher's own caption is
    // back.
    caption = plat::Cp932ToUtf8(platform.queueWindow->caption);
    Key('Y');
  });
  Run();
  EXPECT_EQ(caption, "確認");
  EXPECT_TRUE(dir.Exists("other/score.dat"));
}

TEST_F(LauncherBoxTest, KeyDialogRefusalIsShownInTheWindowAndTheDialogStays) {
  std::string caption;
  Click("btKeyCfg", launcher->Panel());
  Click("punch", launcher->KeyPanel());
  Key(plat::VK_F1);
  Answer([&] {
    caption = plat::Cp932ToUtf8(platform.queueWindow->caption);
    // The box consumes the Return alone. X stays in the queue until the dialog is active again and
    // is then bound to punch.
    Key(plat::VK_RETURN);
    Key('X');  // after the box: bound as usual
  });
  Run();
  EXPECT_EQ(BoxLines(), V{"そのキーは登録できません。"});
  EXPECT_EQ(BoxButtons(), V{"OK"});
  // The full-width letters differ from the launcher's own caption, so equality shows that the box
  // set this text and did not leave an older one standing.
  EXPECT_EQ(caption, "二代目 Ｒｉｍｏｋａ");  // no caption of its own
  EXPECT_TRUE(launcher->KeyDialog().Visible());
  // The calls were not cleared, so the list begins with the launcher shown in SetUp, followed by
  // the dialog, the box and the dialog again.
  EXPECT_EQ(ModeChanges(), (V{"window:268x160", "window:240x200", BoxMode(), "window:240x200"}));
  EXPECT_EQ(platform.recordingDisplay->lastFrameWidth, 240);
  EXPECT_EQ(KeyAssign[0], 'X');
  // The dialog reports the key code in hexadecimal: 'X' is 88, or 0x58.
  EXPECT_EQ(plat::Cp932ToUtf8(platform.queueWindow->caption), "押されたキー：58");
}

TEST_F(LauncherBoxTest, HelpIsToldInABoxWhenItsOpenerFailsWithinTheWait) {
  using State = plat::IShell::IOpening::State;
  // A fixed wait lets the cases stand on both sides of its end, at 1499 and 1500 ms.
  form->helpWaitMs = 1500;
  struct Case {
    const char* what;
    bool starts;
    State first;     // when polled at the click
    uint32_t later;  // ms on the clock before it is polled again
    State then;      // when polled after that
    bool told;
  };
  const Case cases[] = {
      {"no opener could be started", false, State::Failed, 0, State::Failed, true},
      {"failed at once", true, State::Failed, 0, State::Failed, true},
      {"opened at once", true, State::Opened, 0, State::Opened, false},
      {"failed just within the wait", true, State::Running, 1499, State::Failed, true},
      {"running at the end of the wait: a browser coming up", true, State::Running, 1500, State::Failed, false},
      {"running, then opened", true, State::Running, 100, State::Opened, false},
  };
  plat::headless::ScriptedShell& shell = *platform.scriptedShell;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int boxes = form->Box().Count();
    shell.openerStarts = c.starts;
    shell.opener = c.first;
    Click("btHelp", launcher->Panel());
    Run();
    EXPECT_EQ(form->OpeningsPending(), c.starts && c.first == State::Running);
    // The opener still reports its first state during the second Run, and its final state is seen
    // in the third. With 1499 ms gone the wait is still open, so the failure brings a box; with
    // 1500 it has ended and the same failure is just reaped.
    platform.fakeClock->now += c.later;
    Run();
    shell.opener = c.then;
    Run();
    EXPECT_FALSE(form->OpeningsPending()) << "every opener is reaped";
    ASSERT_EQ(form->Box().Count() - boxes, c.told ? 1 : 0);
    if (c.told) {
      EXPECT_EQ(BoxLines().at(0), "ヘルプページを開けませんでした。");
    }
  }
  // Each click is recorded, including the one whose opener could not be started.
  EXPECT_EQ(shell.opened.size(), std::size(cases));
  // The page's path is wrapped under the text.
  const std::string page = plat::ResolvePath(ExePath + "help/helpindex.html");
  EXPECT_EQ(shell.opened.back(), page);
  V lines = BoxLines();
  ASSERT_GE(lines.size(), 2u);
  std::string path;
  // The path breaks between characters, so joining the lines with nothing between gives it back. A
  // break at a blank would have dropped the blank.
  for (size_t i = 1; i < lines.size(); ++i) path += lines[i];
  EXPECT_EQ(path, plat::Cp932ToUtf8(page));
  EXPECT_LE(form->Box().Width(), TLauncherMessageBox::kMaxTextWidth + 24);
}

TEST_F(LauncherBoxTest, AHelpFailureAfterTheGameStartIsReportedWithoutABox) {
  platform.scriptedShell->opener = plat::IShell::IOpening::State::Running;
  Click("btHelp", launcher->Panel());
  Run();
  // The help failure must arrive after the start, and no mode is needed for that. The factory
  // gives none, and the test polls the opener itself instead of calling Run.
  form->modeFactory = [](int32_t) -> TGameClass* { return nullptr; };
  form->StartGame();
  platform.scriptedShell->opener = plat::IShell::IOpening::State::Failed;
  const size_t modes = ModeChanges().size();
  testing::internal::CaptureStderr();
  form->PollOpenings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sidebrawl: ヘルプページを開けませんでした。 " +
                plat::Cp932ToUtf8(plat::ResolvePath(ExePath + "help/helpindex.html")) + "\n");
  // A count of zero means the message did not pass through the box at all. A box that merely
  // cannot be seen still counts, as the next test shows.
  EXPECT_EQ(form->Box().Count(), 0);
  EXPECT_EQ(ModeChanges().size(), modes);
  EXPECT_FALSE(form->OpeningsPending());
}

TEST_F(LauncherBoxTest, WhereTheWindowCannotBeSeenBoxesGoToStandardErrorAndTheLogWithTheCloseBoxAnswer) {
  platform.scriptedShell->windowSeen = false;
  platform.scriptedShell->openerStarts = false;
  struct Case {
    const char* what;
    std::function<void(LauncherBoxTest&)> act;
    std::string line;  // UTF-8, after "sidebrawl: " and in the run log
  };
  // The order matters: the second case leaves the key dialog open, so the third clicks the help
  // button on the dialog's panel. Only the question carries a caption and the answer in brackets;
  // a plain message is told as it is.
  const Case cases[] = {
      {"the confirmation: not cleared", [](LauncherBoxTest& t) { t.Click("Button1", t.launcher->Panel()); },
       "確認: ハイスコアをクリアしますか？ [いいえ]"},
      {"the key dialog's refusal", [](LauncherBoxTest& t) {
         t.Click("btKeyCfg", t.launcher->Panel());
         t.Click("punch", t.launcher->KeyPanel());
         t.Key(plat::VK_F1);
         t.Key('X');  // the dialog goes on
       }, "そのキーは登録できません。"},
      {"the help page", [](LauncherBoxTest& t) { t.Click("btHelp", t.launcher->KeyPanel()); },
       "ヘルプページを開けませんでした。 " + plat::Cp932ToUtf8(plat::ResolvePath(ExePath + "help/helpindex.html"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir / "RIMLOG.txt").c_str());
    const size_t modes = ModeChanges().size();
    const int boxes = form->Box().Count();
    c.act(*this);
    testing::internal::CaptureStderr();
    Run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sidebrawl: " + c.line + "\n");
    EXPECT_EQ(plat::SplitLines(plat::Cp932ToUtf8(dir.Read("RIMLOG.txt"))), V{c.line});
    EXPECT_EQ(form->Box().Count() - boxes, 1);
    EXPECT_FALSE(form->Box().LastInWindow());
    // No box was drawn: only the key dialog opened.
    for (size_t i = modes; i < ModeChanges().size(); ++i) EXPECT_EQ(ModeChanges()[i], "window:240x200");
    EXPECT_FALSE(form->Terminated());
  }
  EXPECT_FALSE(dir.Exists("other/score.dat"));
  EXPECT_EQ(KeyAssign[0], 'X');
  EXPECT_FALSE(Drawn("はい"));
  EXPECT_FALSE(Drawn("OK"));
}

TEST_F(LauncherBoxTest, AFatalBitmapErrorNamesTheFileOnceAndTheRunLogKeepsItsLine) {
  dir.Write("graphics/broken.bmp", CutBitmap());
  // Resolved before the loop, which resets the globals on each pass.
  const std::string file = plat::ResolvePath(GraphicsDir + "broken.bmp");
  const std::string message = "BMPのビットイメージの読み込みに失敗しました in TK5GL2D8BitsTableEffectSurface.Load";
  const std::string shown = message + " (" + plat::Cp932ToUtf8(file) + ")";
  for (bool seen : {true, false}) {
    SCOPED_TRACE(seen ? "box in the window" : "a window nobody can see");
    launcher.reset();
    form.reset();  // shut-down of the form before
    ResetGlobals();
    // Deleted after the previous form is gone, because its shut-down writes to the same log.
    std::remove((dir / "RIMLOG.txt").c_str());
    platform.scriptedShell->windowSeen = seen;
    platform.recordingDisplay->calls.clear();
    platform.queueWindow->minimized = false;
    form = std::make_unique<TMainForm>(platform, dir.path(), std::vector<std::string>{});
    form->returnWhenIdle = true;
    form->modeFactory = [&](int32_t) -> TGameClass* { return new FailingMode(GraphicsDir + "broken.bmp"); };
    // Starts as true, so the check below also fails if the hook did not run.
    bool minimizedDuringBox = true;
    Answer([&] {
      minimizedDuringBox = platform.queueWindow->minimized;
      Key(plat::VK_RETURN);
    });
    testing::internal::CaptureStderr();
    form->StartGame();
    Run();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(form->ExitCode(), 1);
    EXPECT_TRUE(platform.queueWindow->minimized);
    // Standard error: the message and the file, once.
    EXPECT_EQ(err, "sidebrawl: " + shown + "\n");
    if (!seen) {
      // Told once, as above: no box, no other display mode.
      EXPECT_EQ(ModeChanges().size(), 1u);
      EXPECT_EQ(form->Box().Count(), 1);
      EXPECT_FALSE(form->Box().LastInWindow());
    } else {
      // Wrapped at blanks, which the breaks drop.
      auto solid = [](std::string t) {
        std::erase(t, ' ');
        return t;
      };
      std::string text;
      for (const std::string& l : BoxLines()) text += l;
      EXPECT_EQ(solid(text), solid(shown));
      EXPECT_EQ(BoxLines()[0].rfind("BMPのビットイメージ", 0), 0u);
      EXPECT_EQ(BoxButtons(), V{"OK"});
      EXPECT_FALSE(minimizedDuringBox) << "the box is drawn before the window is minimised";
      // Out of full screen into the box, which the program ends on.
      V modes = ModeChanges();
      ASSERT_EQ(modes.size(), 2u);
      EXPECT_EQ(modes[0].rfind("fullscreen:", 0), 0u) << modes[0];
      EXPECT_EQ(modes[1], BoxMode());
    }
    // The run log's line: time of day, a colon and the library's message.
    int lines = 0;
    for (const std::string& l : plat::SplitLines(plat::Cp932ToUtf8(dir.Read("RIMLOG.txt")))) {
      if (l.find("BMP") == std::string::npos) continue;
      ++lines;
      ASSERT_GT(l.size(), message.size());
      // The line must end in the message itself, so the file name added for the box and standard
      // error may not appear in it. The length check before keeps the start position from wrapping
      // below zero.
      EXPECT_EQ(l.substr(l.size() - message.size() - 1), ":" + message);
    }
    EXPECT_EQ(lines, 1);
    // The hook and the factory refer to this pass's locals, so the form that holds them goes while
    // those still exist.
    form.reset();
  }
}

}  // namespace
