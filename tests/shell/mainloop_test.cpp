// The launcher's game start, the idle-time main loop, mode dispatch, function
// keys, the exception handler and the shut-down sequence, on the headless platform.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/PlayerNotices.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/StringList.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "shell/MainForm.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"
#include "tools/datagen/DataGen.h"

namespace {

using testing_support::TempDir;

// Modes write here from their destructors as well, so a trace has to outlive every mode that
// refers to it.
struct Trace {
  std::vector<std::string> events;
};

// A mode that does no work but records its creation, its stage and its release, so tests can check
// the order of events. The fields below are set after construction and steer its steps.
class FakeMode : public TGameClass {
 public:
  FakeMode(Trace& t, int32_t code) : trace(t), code(code) { trace.events.push_back("create " + std::to_string(code)); }
  ~FakeMode() override {
    trace.events.push_back("free " + std::to_string(code));
    // Pushing from the destructor makes visible whether the next code is popped before or after
    // the release. -1 can itself be pushed, so -2 stands for no push.
    if (pushOnFree >= -1 && ModeStack) ModeStack->Push(pushOnFree);
  }
  void Run() override {
    // Counted before the throw, so a failing step counts as a run. With finishAfter at 2 the first
    // step leaves the mode running and the second finishes it.
    ++runs;
    if (throwInRun) throw plat::Exception("boom");
    if (runs >= finishAfter) Finished = true;
  }
  void StartStage(const std::string& map, uint8_t start) override {
    trace.events.push_back("stage " + map + " " + std::to_string(start));
  }
  Trace& trace;
  int32_t code;
  int runs = 0;
  int finishAfter = 1000000;
  bool throwInRun = false;
  int32_t pushOnFree = -2;  // none
};

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    datagen::GenerateAll(dir.path());
    plat::SetGlobalClock(platform.clock.get());
  }
  void TearDown() override {
    // Freeing the form here also frees its current mode, which still writes to trace. Trace is
    // declared after form, so leaving this to the members' own destruction would end trace first.
    form.reset();
    plat::SetGlobalClock(nullptr);
    ResetGlobals();
  }
  TMainForm& Form(std::vector<std::string> args = {}) {
    // The new form is built before the assignment frees an old one. A test that needs several in
    // turn therefore resets form itself, or the old shut-down would run on the new form's globals.
    form = std::make_unique<TMainForm>(platform, dir.path(), std::move(args));
    form->returnWhenIdle = true;  // a box that nobody answers is closed
    form->modeFactory = [this](int32_t code) -> TGameClass* {
      if (failConstruct == code) {
        // Publishes itself early, then fails, as a mode constructor may.
        FakeMode* m = new FakeMode(trace, code);
        // After the delete the global still points at the freed mode; it must be cleared before
        // anything uses it or frees it again.
        CurrentGame = m;
        delete m;
        throw plat::Exception("construct failed");
      }
      // A null result stands for a mode the build does not have.
      if (!built(code)) return nullptr;
      // A plain pointer for looking at the mode. The form frees the mode, so last may be used only
      // until then.
      last = new FakeMode(trace, code);
      configure(*last);
      return last;
    };
    return *form;
  }
  std::vector<std::string> LogLines() const { return plat::SplitLines(plat::Cp932ToUtf8(dir.Read("RIMLOG.txt"))); }

  TempDir dir;
  plat::headless::HeadlessPlatform platform;
  std::unique_ptr<TMainForm> form;
  Trace trace;
  FakeMode* last = nullptr;
  int32_t failConstruct = 0;
  std::function<bool(int32_t)> built = [](int32_t) { return true; };
  std::function<void(FakeMode&)> configure = [](FakeMode&) {};
};

TEST(IntStack, LastPushedComesFirstAndEmptyGivesMinusOne) {
  TIntStack s;
  // Values go on in the order given, so 2 lies on top. An empty stack gives -1, the same value as
  // a pushed -1, and NextMode ends the program on either.
  s.PushMany({7, 2});
  EXPECT_EQ(s.Pop(), 2);
  EXPECT_EQ(s.Pop(), 7);
  EXPECT_EQ(s.Pop(), -1);
  s.Clear();
  EXPECT_EQ(s.Count(), 0u);
}

TEST_F(MainLoopTest, StartGameRunsOnceAndCreatesTheTitle) {
  TMainForm& f = Form();
  f.StartGame();
  f.StartGame();
  EXPECT_EQ(trace.events, (std::vector<std::string>{"create 1"}));
  EXPECT_EQ(CurrentGame, last);
  EXPECT_EQ(GameSpeed, 10);
  // No options file: every box ticked, so double size in full screen.
  EXPECT_EQ(Scale, 2);
  EXPECT_EQ(platform.recordingDisplay->calls[0], "fullscreen:640x480x8");
  EXPECT_EQ(LevelFactor, 1.0f);
  // The tables divide a full turn into 1024 steps: entry 256 is a quarter turn with sine 1, and
  // 768 is three quarters with sine -1, held as -1024 in the integer table.
  EXPECT_EQ(SinTab[256], 1.0f);
  EXPECT_EQ(SinTabInt[768], -1024);
  EXPECT_EQ(CosTabInt[0], 1024);
  std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "初期化開始...");
  EXPECT_EQ(log[4], "初期化完了!");
}

TEST_F(MainLoopTest, ReplayArgumentIsReducedToItsFileNameAndOwnSwitchesAreSkipped) {
  dir.Write("save/RE_004.rec", "x");
  // The switch is passed over and the first remaining argument is taken. It is cut at the last
  // separator of either kind, slash or backslash, and "other" has no effect.
  TMainForm& f = Form({"--start", "some/dir\\RE_004.rec", "other"});
  f.StartGame();
  EXPECT_EQ(ReplayFileName, "RE_004.rec");
  EXPECT_EQ(trace.events, (std::vector<std::string>{"create 12"}));
}

// Each argument is empty, names a directory or names no existing file. The game then starts with
// the title as if no argument had been given.
TEST_F(MainLoopTest, ReplayArgumentThatIsNoFileOfTheSaveFolderIsRefused) {
  dir.MakeDir("save/folder.rec");
  for (const char* arg : {"", ".", "..", "/etc/..", "folder.rec", "missing.rec"}) {
    ResetGlobals();
    trace.events.clear();
    TMainForm& f = Form({arg});
    f.StartGame();
    EXPECT_EQ(ReplayFileName, "") << arg;
    EXPECT_EQ(trace.events, (std::vector<std::string>{"create 1"})) << arg;
    // The title's code has been popped; the -1 beneath it ends the program if the title pushes
    // nothing.
    EXPECT_EQ(ModeStack->Items(), (std::vector<int32_t>{-1})) << arg;
    form.reset();
  }
  int errors = 0;
  for (const std::string& l : LogLines()) errors += l.rfind("ERR:", 0) == 0;
  // The log is kept from one form to the next, so one error line for each of the six arguments
  // adds up here.
  EXPECT_EQ(errors, 6);
}

TEST_F(MainLoopTest, StoryCodesStartTheirStageAfterPublishing) {
  TMainForm& f = Form();
  struct Case { int32_t code; const char* want; } cases[] = {
      {7, "stage test03a.map 0"}, {8, "stage yuzumise.map 1"}, {9, "stage st2.map 2"}};
  for (const Case& c : cases) {
    trace.events.clear();
    ModeStack->Push(c.code);
    f.NextMode();
    ASSERT_EQ(trace.events.size(), 2u);
    // Creation is the first event and the stage the second, so StartStage is called on a finished
    // object.
    EXPECT_EQ(trace.events[1], c.want);
    EXPECT_FALSE(f.Terminated());
    delete CurrentGame;
  }
}

TEST_F(MainLoopTest, UnlistedCodesAndAnEmptyStackEndTheProgram) {
  // 10 and 11 lie between codes that other tests start, 9 and 12, and 257 follows the valid 256,
  // so the edges of the list are covered.
  for (int32_t code : {10, 11, 50, -1, 0, 257, -7}) {
    TMainForm& f = Form();
    ModeStack->Push(code);
    f.NextMode();
    EXPECT_TRUE(f.Terminated()) << code;
    EXPECT_EQ(CurrentGame, nullptr);
    form.reset();
  }
  TMainForm& f = Form();
  f.NextMode();
  EXPECT_TRUE(f.Terminated());
}

TEST_F(MainLoopTest, AModeNotPartOfTheBuildEndsTheProgram) {
  built = [](int32_t code) { return code != 1; };
  TMainForm& f = Form();
  f.StartGame();
  EXPECT_TRUE(f.Terminated());
}

// The stack holds 2 at the bottom with the start's codes above it. The title's destructor adds 256
// on top, and 256 is what comes next; popping before the release would miss it.
TEST_F(MainLoopTest, FinishedModeIsFreedBeforeTheNextCodeIsPopped) {
  configure = [](FakeMode& m) {
    m.finishAfter = 2;
    if (m.code == 1) m.pushOnFree = 256;
  };
  TMainForm& f = Form();
  ModeStack->Push(2);  // beneath the title's push
  f.StartGame();
  f.AppIdle();
  EXPECT_EQ(trace.events.size(), 1u);
  f.AppIdle();  // the title finishes; its destructor's push lies on top
  EXPECT_EQ(trace.events, (std::vector<std::string>{"create 1", "free 1", "create 256"}));
  EXPECT_EQ(GameSpeed, 10);
}

TEST_F(MainLoopTest, InactiveWindowPausesTheGame) {
  TMainForm& f = Form();
  f.StartGame();
  platform.queueWindow->active = false;
  f.AppIdle();
  f.AppIdle();
  EXPECT_EQ(last->runs, 0);
  platform.queueWindow->active = true;
  f.AppIdle();
  EXPECT_EQ(last->runs, 1);
  // The count of one also shows that the two paused calls did not sleep on this clock.
  EXPECT_EQ(platform.fakeClock->sleeps, 1);  // Sleep(0) after a step that did not finish
}

// The exception from the first step reaches the handler through RunApplication. Nobody answers the
// box, so it closes by itself and the program ends with exit code 1.
TEST_F(MainLoopTest, ExceptionInAStepLogsOneLineShutsDownAndFails) {
  configure = [](FakeMode& m) { m.throwInRun = true; };
  TMainForm& f = Form();
  f.StartGame();
  RunApplication(f);
  EXPECT_EQ(f.ExitCode(), 1);
  EXPECT_TRUE(platform.queueWindow->minimized);
  EXPECT_EQ(f.Box().Count(), 1);
  EXPECT_TRUE(f.Box().LastInWindow());
  // The closing lines of the log, the release of the mode and the options file all come from the
  // form's destruction, so they can be checked only after it.
  form.reset();  // shut-down
  EXPECT_EQ(trace.events.back(), "free 1");
  std::vector<std::string> log = LogLines();
  int boom = 0;
  for (const std::string& l : log)
    if (l.size() > 5 && l.compare(l.size() - 5, 5, ":boom") == 0) ++boom;
  EXPECT_EQ(boom, 1);
  std::vector<std::string> tail(log.end() - 8, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"", "ゲームの終了処理開始...", "テンポラリサーフェースの開放成功",
                                            "ゲームオブジェクトの開放成功", "終了処理完了！！", "ゲームを終了します...",
                                            "------------------------------------------------", ""}));
  EXPECT_TRUE(dir.Exists("keycfg.ini"));
}

TEST_F(MainLoopTest, FailedModeConstructorIsNotLeftAsTheCurrentMode) {
  failConstruct = 1;
  TMainForm& f = Form();
  // StartGame is called outside RunApplication here, so the test has to hand the exception to the
  // handler itself.
  try {
    f.StartGame();
    FAIL() << "expected the constructor's exception";
  } catch (const plat::Exception& e) {
    f.AppException(e);
  }
  EXPECT_EQ(CurrentGame, nullptr);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"create 1", "free 1"}));
  form.reset();
  // Both events come from the factory. A third would mean that the shut-down freed the dangling
  // mode again.
  EXPECT_EQ(trace.events.size(), 2u);  // not freed a second time
}

TEST_F(MainLoopTest, MissingOrShortStartupFilesReachTheExceptionHandler) {
  platform.scriptedShell->windowSeen = false;  // no box: the program ends at once
  for (const char* broken : {"other/drawpos.drf", "other/test.lv", "text/skills.txt"}) {
    ResetGlobals();
    // Each pass has its own folder, so one damaged file does not carry over to the next. The form
    // is declared after the folder and is therefore gone before the folder is.
    TempDir d;
    datagen::GenerateAll(d.path());
    // The drawing positions are present but too short, while the other two files are missing; both
    // kinds of damage must raise an error in StartGame.
    if (std::string(broken) == "other/drawpos.drf") d.Write(broken, std::string(32255, '\0'));
    else std::remove((d / broken).c_str());
    TMainForm f(platform, d.path(), {});
    try {
      f.StartGame();
    } catch (const std::exception& e) {
      f.AppException(e);
    }
    EXPECT_TRUE(f.Terminated()) << broken;
    EXPECT_EQ(f.ExitCode(), 1) << broken;
  }
}

TEST_F(MainLoopTest, FunctionKeys) {
  TMainForm& f = Form();
  // Before the start F4 and F11 touch no display.
  f.FormKeyDown(plat::VK_F11, false);
  f.FormKeyDown(plat::VK_F4, false);
  EXPECT_TRUE(platform.recordingDisplay->calls.empty());
  f.StartGame();
  bool full = platform.recordingDisplay->IsFullScreen();
  // With the second argument true, F4 must leave the display mode alone; only the plain key
  // switches it.
  f.FormKeyDown(plat::VK_F4, true);
  EXPECT_EQ(platform.recordingDisplay->IsFullScreen(), full);
  f.FormKeyDown(plat::VK_F4, false);
  EXPECT_NE(platform.recordingDisplay->IsFullScreen(), full);
  bool fullOpt = FullScreenOpt;
  EXPECT_EQ(FullScreenOpt, fullOpt);
  for (int i = 0; i < 3; ++i) f.FormKeyDown(plat::VK_F11, false);
  EXPECT_TRUE(dir.Exists("save/snap0.bmp"));
  EXPECT_TRUE(dir.Exists("save/snap1.bmp"));
  EXPECT_TRUE(dir.Exists("save/snap2.bmp"));
  EXPECT_FALSE(dir.Exists("save/snap3.bmp"));
  bool alpha = AlphaOpt;
  f.FormKeyDown(plat::VK_F1, false);
  EXPECT_NE(AlphaOpt, alpha);
}

// A new run keeps the screenshots of earlier runs: F11 takes the first free
// number, filling a gap first.
TEST_F(MainLoopTest, ScreenshotsTakeTheFirstFreeNumber) {
  dir.MakeDir("save");
  dir.Write("save/snap0.bmp", "earlier 0");
  dir.Write("save/snap2.bmp", "earlier 2");
  TMainForm& f = Form();
  f.StartGame();
  // With 0 and 2 taken, the three presses give 1, 3 and 4.
  for (int i = 0; i < 3; ++i) f.FormKeyDown(plat::VK_F11, false);
  EXPECT_EQ(dir.Read("save/snap0.bmp"), "earlier 0");
  EXPECT_EQ(dir.Read("save/snap2.bmp"), "earlier 2");
  for (const char* made : {"save/snap1.bmp", "save/snap3.bmp", "save/snap4.bmp"})
    EXPECT_EQ(dir.Read(made).substr(0, 2), "BM") << made;
  EXPECT_FALSE(dir.Exists("save/snap5.bmp"));
}

// A screenshot that cannot be written: the log names the file and the
// system's cause, the player is told, and the next F11 takes the same number.
TEST_F(MainLoopTest, FailedScreenshotIsLoggedWithItsCauseAndToldToThePlayer) {
  using testing_support::WriteFailure;
  TMainForm& f = Form();
  f.StartGame();
  for (const WriteFailure& w : testing_support::WriteFailures()) {
    SCOPED_TRACE(w.name);
    std::remove((dir / "save/snap0.bmp").c_str());
    // Notices and log are emptied for each kind of failure, so the single error line and the
    // single notice expected below belong to this one.
    TakePlayerNotices();
    dir.Write("RIMLOG.txt", "");
    // Some failures cannot be produced on every system; those are reported and passed over instead
    // of failing the test.
    if (!ArmWriteFailure(w, dir / "save/", "snap0.bmp")) {
      std::printf("skipped: %s cannot be made here\n", w.name);
      continue;
    }
    f.FormKeyDown(plat::VK_F11, false);
    // The obstacle is removed before the checks, so the second F11 can succeed and show that
    // number 0 was not used up.
    DisarmWriteFailure(w, dir / "save/", "snap0.bmp");
    EXPECT_FALSE(f.Terminated());
    const std::string log = dir.Read("RIMLOG.txt");
    EXPECT_EQ(testing_support::ErrLinesWith(log, {"snap0.bmp\"", w.cause}), 1u) << log;
    EXPECT_EQ(TakePlayerNotices(), std::vector<std::string>{plat::Cp932(kScreenshotNotSavedText)});
    EXPECT_FALSE(dir.Exists("save/snap0.bmp"));
    f.FormKeyDown(plat::VK_F11, false);
    EXPECT_EQ(dir.Read("save/snap0.bmp").substr(0, 2), "BM");
    EXPECT_FALSE(PlayerNoticesWaiting());
  }
}

// The form's creation removes what a run that died mid-write left behind.
TEST_F(MainLoopTest, CreationRemovesStaleTemporaries) {
  // The name carries the test's own process number, so the file is removed although a process with
  // that number is running.
  dir.Write("keycfg.ini.tmp" + std::to_string(::getpid()), "[system]\r\ndoAlpha=0\r\n");
  Form();
  EXPECT_FALSE(dir.Exists("keycfg.ini.tmp" + std::to_string(::getpid())));
}

// Line ends vanish without acting as separators: "A,B" and "C,D" become "A,BC,D", which gives the
// name BC. A comma at the end of the line keeps B and C apart, and a blank separates names as a
// comma does.
TEST_F(MainLoopTest, SkillNamesJoinLinesWithNothingBetween) {
  struct Case { const char* file; std::vector<std::string> want; } cases[] = {
      {"A,B\r\nC,D\r\n", {"A", "BC", "D"}},
      {"A,B,\r\nC,D\r\n", {"A", "B", "C", "D"}},
      {"A B\r\n", {"A", "B"}},
  };
  TMainForm& f = Form();
  for (const Case& c : cases) {
    dir.Write("text/skills.txt", c.file);
    f.LoadSkillNames();
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(SkillNames[i], c.want[i]) << c.file;
    // The entry after the last name must be empty even after a longer list: the second case puts C
    // at index 2, and the third, with two names, has to clear it.
    EXPECT_EQ(SkillNames[c.want.size()], "");
  }
}

TEST_F(MainLoopTest, NewModeStartsAtNormalSpeed) {
  // Set to another value first, so the 10 below can only come from the mode's constructor.
  GameSpeed = 60;
  FakeMode m(trace, 99);
  EXPECT_EQ(GameSpeed, 10);
  EXPECT_EQ(m.MapNo, 0);
  EXPECT_FALSE(m.StageCleared);
  EXPECT_FALSE(m.Finished);
}

}  // namespace
