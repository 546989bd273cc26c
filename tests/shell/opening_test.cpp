// Cut-scene actors and the opening scene on a headless world.
#include <gtest/gtest.h>

#include "engine/MessageWindow.h"
#include "shell/CutsceneActors.h"
#include "shell/OpeningMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"

namespace {

using worldfx::Bitmap;
using worldfx::WorldEnv;

// Plays cut-scene actors through their step lists and runs the opening mode, on a world whose
// clock and input the tests control. SetUp makes a world with the animation manager as its first
// mover; Actor adds a character with its steps, and Frames moves clock and world on together. A
// finished step leaves the front of an actor's list, so the tests read progress from the size of
// Steps.
class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/SP05.bmp", Bitmap(16, 16, [](int32_t, int32_t) { return uint8_t(0); }));
    BuildSinTables();
    BuildArcTanTable();
    world = env.MakeWorld();
    manager = new TAnimeManager(world.get());
    world->AddMover(manager);
  }
  void TearDown() override {
    world.reset();
    CurrentGame = nullptr;
  }
  TAnimeChara* Actor(const std::vector<TAnimeStep>& steps, TPos3 at = {100, 0, 100}) {
    auto* c = new TAnimeChara(world.get());
    // The position must be set before the steps are loaded, because loading starts the first step
    // and a walk takes its target from where the actor stands.
    c->SetPosition(at);
    c->Manager = manager;
    c->LoadSteps(steps.data(), int32_t(steps.size()), true);
    world->AddMover(c);
    return c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before the step, 16 per frame; scheduled actors would not appear if it
      // stood still.
      env.Clock().now += 16;
      world->FrameStep(true);
    }
  }
  WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
  std::unique_ptr<TMoverList> world;
  TAnimeManager* manager = nullptr;
};

// Both actors are due at time 0, yet SpawnDue adds neither while the clock still shows the moment
// of scheduling. The count of 1 is the manager itself.
TEST_F(OpeningTest, ScheduledActorsAppearOnlyAfterTheClockMoves) {
  manager->Schedule(0, 11, TPos3{200, 0, 120}, OpeningScript1);
  manager->Schedule(0, 10, TPos3{-60, 0, 130}, OpeningScript2);
  EXPECT_EQ(world->Count(), 1);
  manager->SpawnDue();
  EXPECT_EQ(world->Count(), 1);  // not in the frame of scheduling
  Frames(2);
  EXPECT_EQ(world->Count(), 3);
  EXPECT_TRUE(manager->Pending.empty());
}

TEST_F(OpeningTest, BarrierStepsAdvanceTogether) {
  TAnimeChara* a = Actor({{7, -1, 0, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0, 0}});
  // The long first step keeps this actor away from its barrier until the test calls NextStep by
  // hand.
  TAnimeChara* b = Actor({{2, -1, 0, 0, 0, 100000, 0}, {7, -1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}});
  Frames(3);
  EXPECT_EQ(a->Steps.size(), 2u);  // waits: b is not at the barrier
  b->NextStep();  // b reaches its barrier step
  Frames(3);
  EXPECT_EQ(a->Steps.size(), 1u);
  EXPECT_EQ(b->Steps.size(), 1u);
}

TEST_F(OpeningTest, ArrivalWithinFifteenPixels) {
  TAnimeChara* c = Actor({{3, 50, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 0, 0}});
  TPos3 start = c->FootPoint();
  EXPECT_EQ(c->Target.X, start.X + 50);
  EXPECT_EQ(c->Facing, 1);
  int guard = 0;
  while (c->Steps.size() == 2 && guard++ < 500) Frames(1);
  // The limit keeps an actor that never arrives from hanging the test: the counter then ends above
  // 500 and this check fails.
  ASSERT_LT(guard, 500);
  // The target is 50 away and arrival counts from 15 before it, so at least 50 - 15 = 35 has been
  // walked.
  EXPECT_GE(c->FootPoint().X - start.X, 35);
}

TEST_F(OpeningTest, TalkStepEndsAfterAsManyFinishedLinesAsTheFileAdded) {
  env.dir.Write("text/talk3.txt", "one\r\ntwo\r\nthree\r\n");
  world->MessageBox->AddLines({"a", "b"});
  TAnimeChara* c = Actor({{0, 1, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 200, 0, 3}, {0, 1, 0, 0, 0, 0, 0}});
  int32_t done = world->MessageBox->LinesDone;
  c->NextStep();
  EXPECT_FALSE(c->NotTalking);
  EXPECT_EQ(c->TalkStart, done);
  // The end is counted from the lines finished so far plus the three of talk3.txt; the two lines
  // queued earlier are not added.
  EXPECT_EQ(c->TalkEnd, done + 3);
}

TEST_F(OpeningTest, MissingTalkEndsItsStepAndUnknownActionsStartNothing) {
  TAnimeChara* c = Actor({{0, 1, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 50, 0, 9}, {0, 1, 0, 0, 0, 0, 0}});
  int32_t state = c->State;
  c->NextStep();
  EXPECT_EQ(c->State, state);  // action 50 starts nothing
  Frames(1);
  // There is no talk9.txt, so the talk step ends within one frame: three steps, two after
  // NextStep, one now.
  EXPECT_EQ(c->Steps.size(), 1u);
}

TEST_F(OpeningTest, ActionCodesStartTheirAttacksAndOthersNothing) {
  TAnimeChara* c = Actor({{0, -1, 0, 0, 0, 0, 0}});
  struct Case { int32_t code, skill; } attacks[] = {{3, 6}, {11, 27}, {22, 16}, {27, 32}};
  for (const Case& a : attacks) {
    c->Perm.MayAct = 1;
    c->Stand();
    // Granted again after Stand, whatever Stand does to it, so that a refused action is not
    // mistaken for an unknown code.
    c->Perm.MayAct = 1;
    c->DoAction(a.code);
    EXPECT_EQ(c->State, a.skill) << a.code;
  }
  c->Perm.MayAct = 1;
  c->Stand();
  int32_t state = c->State;
  for (int32_t code : {28, 50, 256, 305}) {
    c->DoAction(code);
    EXPECT_EQ(c->State, state) << code;
  }
}

TEST_F(OpeningTest, LastStepRemovesTheActor) {
  TAnimeChara* c = Actor({{2, -1, 0, 0, 0, 10, 0}});
  (void)c;
  Frames(5);
  EXPECT_EQ(world->Count(), 1);  // only the manager
}

// One input state is queued for each Run: idle, button 1 held, idle, then button 7, which finishes
// the mode. The inner block destroys the mode before the stack is checked.
TEST_F(OpeningTest, OpeningModeFastForwardsWhileAButtonIsHeldAndPushesFifty) {
  world.reset();
  {
    TOpeningMode mode;
    EXPECT_EQ(CurrentGame, &mode);
    plat::StateSet punch{};
    plat::SetState(punch, plat::IsButton(1), true);
    env.hp.scriptedInput->Queue(plat::StateSet{});
    mode.Run();
    env.hp.scriptedInput->Queue(punch);
    mode.Run();
    EXPECT_EQ(GameSpeed, 50);
    env.hp.scriptedInput->Queue(plat::StateSet{});
    mode.Run();
    EXPECT_EQ(GameSpeed, 10);
    plat::StateSet enter{};
    plat::SetState(enter, plat::IsButton(7), true);
    env.hp.scriptedInput->Queue(enter);
    mode.Run();
    EXPECT_TRUE(mode.Finished);
  }
  EXPECT_EQ(GameSpeed, 10);
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{50}));
}

}  // namespace
