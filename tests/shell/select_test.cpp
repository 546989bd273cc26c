// The character-selection screen: the chooser's input, the choice, Escape.
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "shell/RotateZoomBackground.h"
#include "shell/SelectObjects.h"
#include "shell/SelectionMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"

namespace {

using worldfx::Bitmap;
using worldfx::WorldEnv;

// Plays the selection screen one frame at a time on scripted input and checks the chooser, its
// preview, the recorded sounds and the mode stack. A test first sets up the stack if it needs one,
// then creates the mode, then sends frames.
class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto blank = [](int32_t, int32_t) { return uint8_t(0); };
    env.dir.Write("graphics/tex5.bmp", Bitmap(256, 128, blank));
    env.dir.Write("graphics/SP05.bmp", Bitmap(16, 16, blank));
    env.dir.Write("sound/don.wav", Wave());
    env.dir.Write("sound/click.wav", Wave());
    SoundOpt = true;
    BuildSinTables();
  }
  // The mode's constructor points CurrentGame at itself, and the mode dies with the fixture, so
  // the pointer is cleared before that.
  void TearDown() override {
    CurrentGame = nullptr;
  }
  // Builds a minimal wave file whose data length is zero. The explicit string lengths matter:
  // without them each literal would end at its first zero byte.
  static std::string Wave() {
    std::string w = "RIFF";
    w += std::string("\x24\x00\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0\1\0\1\0\x22\x56\0\0\x44\xAC\0\0\2\0\x10\0", 20);
    w += "data" + std::string(4, '\0');
    return w;
  }
  // Queues one input state and runs one frame on it. Tests send an empty frame before the first
  // key and between repeated presses, so that each counts as a new press.
  void Frame(std::initializer_list<int> states) {
    plat::StateSet s{};
    for (int st : states) plat::SetState(s, st, true);
    env.hp.scriptedInput->Queue(s);
    mode->Run();
  }
  // Searches by type, so it does not depend on where sorting has put the chooser in the list.
  TPlayerFace* Chooser() {
    for (TMover* m : mode->Movers->Objects())
      if (auto* f = dynamic_cast<TPlayerFace*>(m)) return f;
    return nullptr;
  }
  // Frame(states), counting whether the preview set a new sequence: its
  // animation clock, put half-way through the first pose, starts again.
  int FrameRestarts(std::initializer_list<int> states) {
    Chooser()->Preview->AnimAcc = 500;
    Frame(states);
    return Chooser()->Preview->AnimAcc < 500 ? 1 : 0;
  }
  int Plays(int channel) { return env.hp.recordingSound->channels[channel].plays; }
  WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
  // Declared last and so destroyed first, while the environment and the stack are still there.
  std::unique_ptr<TSelectMode> mode;
};

TEST_F(SelectTest, WorldHoldsTheObjectsInOrderAndTheChooserAddsCardAndPreview) {
  mode = std::make_unique<TSelectMode>();
  EXPECT_EQ(CurrentGame, mode.get());
  const auto items = mode->Movers->Objects();
  ASSERT_EQ(items.size(), 6u);
  // Appended as title, panel, (the chooser's card and preview,) chooser,
  // background; the creation's frame step then sorts by z + height + layer:
  // title 32, panel 130, card 130, preview 100,092, chooser 200, background
  // -99,660, exchanged in place, which gives this order.
  EXPECT_NE(dynamic_cast<TRotZoomer*>(items[0]), nullptr);
  EXPECT_NE(dynamic_cast<TPSelect*>(items[1]), nullptr);
  EXPECT_NE(dynamic_cast<TPlayerPanel*>(items[2]), nullptr);
  EXPECT_NE(dynamic_cast<TPlayerPlay*>(items[3]), nullptr);
  EXPECT_NE(dynamic_cast<TPlayerFace*>(items[4]), nullptr);
  EXPECT_NE(dynamic_cast<THuman*>(items[5]), nullptr);
  EXPECT_NE(Chooser(), nullptr);
  EXPECT_EQ(Chooser()->Panel, items[2]);
  EXPECT_EQ(Chooser()->Preview, items[5]);
}

// The choice goes 0, 1, 2, 3 and then stays, yet the fourth and fifth presses still play the sound
// and restart the preview. Released frames are counted too and must add nothing to the five.
TEST_F(SelectTest, RightFiveTimesEndsAtThreeWithFiveSoundsAndRestarts) {
  mode = std::make_unique<TSelectMode>();
  TPlayerFace* f = Chooser();
  Frame({});
  int restarts = 0;
  for (int i = 0; i < 5; ++i) {
    restarts += FrameRestarts({plat::isRight});
    restarts += FrameRestarts({});
  }
  EXPECT_EQ(f->Choice, 3);
  EXPECT_EQ(restarts, 5);
  EXPECT_EQ(Plays(1), 5);  // don.wav, the first cached wave
  EXPECT_EQ(f->Preview->CharCode, CharGraphic[3]);
  EXPECT_EQ(plat::Cp932ToUtf8(f->Panel->Profile[4]), "何が悪いの？");
}

// The choice is moved to 1 first, away from both ends, so that one step each way cancels out
// whichever is applied first.
TEST_F(SelectTest, LeftAndRightTogetherKeepTheChoiceButRestartThePreview) {
  mode = std::make_unique<TSelectMode>();
  TPlayerFace* f = Chooser();
  Frame({});
  Frame({plat::isRight});
  Frame({});
  const int restarts = FrameRestarts({plat::isLeft, plat::isRight});
  EXPECT_EQ(f->Choice, 1);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(f->Panel->Profile[4], "");
}

TEST_F(SelectTest, PunchAndEnterTogetherConfirmOnce) {
  // Pop takes the 2 and leaves 8, the state in which the screen runs with a stage waiting below
  // it.
  stack.PushMany({8, 2});
  stack.Pop();
  mode = std::make_unique<TSelectMode>();
  TPlayerFace* f = Chooser();
  Frame({});
  Frame({plat::isRight});
  Frame({});
  Frame({plat::IsButton(1), plat::IsButton(7)});
  EXPECT_TRUE(f->Chosen);
  EXPECT_EQ(SelectedChara, 1);
  EXPECT_TRUE(mode->Finished);
  // If input were still read, this press would move the choice to 2.
  Frame({plat::isRight});
  EXPECT_EQ(f->Choice, 1);  // no input after the choice
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{8}));  // the stage follows
}

// The 7 must be gone as well: merely pushing the title would leave 7 and 1.
TEST_F(SelectTest, EscapeGoesBackToTheTitleDiscardingTheStage) {
  stack.PushMany({7});
  mode = std::make_unique<TSelectMode>();
  Frame({});
  Frame({plat::IsButton(8)});
  EXPECT_TRUE(mode->Finished);
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{1}));
}

}  // namespace
