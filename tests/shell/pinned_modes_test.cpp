// Pinned behaviour of the shell's pieces: the rotate-zoom background at a
// quarter turn, the replay mode's frame loop (speed factors, one presented
// frame, catching up), and the cut-scene step kinds 1, 5, 6 and 8.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/MessageWindow.h"
#include "engine/ReplayFile.h"
#include "engine/Globals.h"
#include "platform/Bytes.h"
#include "shell/CutsceneActors.h"
#include "shell/RotateZoomBackground.h"
#include "shell/ReplayMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"
#include "tools/datagen/DataGen.h"

namespace {

uint8_t TexturePixel(int32_t x, int32_t y) { return uint8_t((x * 5 + y * 131) & 255); }

TEST(PinnedRotZoom, QuarterTurnRunsEachScreenRowDownATextureColumn) {
  worldfx::WorldEnv env;
  env.dir.Write("graphics/tex5.bmp", worldfx::Bitmap(256, 128, TexturePixel));
  BuildSinTables();
  auto w = env.MakeWorld();
  TRotZoomer* z = new TRotZoomer(w.get());
  w->AddMover(z);
  TK5GL2DSurface* back = w->BackBuffer.get();
  struct Case {
    int32_t angle, zoom, u, v;
  } cases[] = {{256, 64, 5000, 300}, {256 + 1024, 64, 17, 9000}, {256, 128, 77, 3}};
  for (const Case& c : cases) {
    for (int y = 0; y < 240; ++y) std::fill_n(back->GetBits() + y * back->GetPitch(), 320, uint8_t(0xEE));
    z->Angle = c.angle;
    z->Zoom = c.zoom;
    z->U = c.u;
    z->V = c.v;
    z->Draw();
    // Screen row 131 + r, column x: texture row U + k (x + 1 - 160) and
    // column V + k r, k = Zoom / 64, both wrapped (128 rows, 256 columns).
    const int32_t k = c.zoom / 64, u = c.u & 0x3FFF, v = c.v & 0x1FFF;
    for (int32_t r = -99; r <= 100; ++r)
      for (int32_t x = 0; x < 320; ++x) {
        const int32_t row = ((u + k * (x + 1 - 160)) % 128 + 128) % 128;
        const int32_t col = ((v + k * r) % 256 + 256) % 256;
        ASSERT_EQ(back->GetBits()[(131 + r) * back->GetPitch() + x], TexturePixel(col, row))
            << c.angle << "/" << c.zoom << " at " << x << "," << 131 + r;
      }
    for (int y : {0, 31, 232, 239})
      for (int x = 0; x < 320; x += 7) ASSERT_EQ(back->GetBits()[y * back->GetPitch() + x], 0xEE) << y;
  }
}

class PinnedReplayMode : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::GenerateAll(env.dir.path());
    BuildSinTables();
    BuildArcTanTable();
    ReadFileBlock(PoseDrawTable.data(), 256 * kPoseDrawRecordSize, OtherDir + "drawpos.drf", 0);
    ReadFileBlock(PoseHitTable.data(), 256 * kPoseHitRecordSize, OtherDir + "drawpos.drf", 256 * kPoseDrawRecordSize);
    // A recording of 2,000 idle frames of 20 ms each.
    TReplayHeader h;
    h.Version = uint32_t(ReplayVersion);
    h.FrameCount = 2000;
    h.MapName = "test03a.map";
    h.StartPos[0] = 480;
    h.StartPos[2] = 400;
    std::vector<TReplayFrame> frames(2000);
    for (TReplayFrame& f : frames) f.Step = 20;
    WriteReplayFile(SaveDir + "RE_000.rec", h, frames);
    ReplayFileName = "RE_000.rec";
  }
  void TearDown() override {
    ReplayFileName.clear();
    CurrentGame = nullptr;
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
  }
  // Buttons held on the live input from now on.
  void Hold(std::initializer_list<int> buttons) {
    plat::StateSet s{};
    for (int b : buttons) plat::SetState(s, plat::IsButton(b), true);
    env.hp.scriptedInput->idle = s;
  }
  worldfx::WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
};

TEST_F(PinnedReplayMode, SpeedFactorsOnePresentedFrameAndCatchingUp) {
  TReplayMode mode(false);
  ASSERT_FALSE(mode.Finished);
  ASSERT_NE(mode.Movers, nullptr);
  int presented = env.Display().frames;
  int32_t clock = 0;
  // One step: real ms x speed onto the replay clock; recorded frames run
  // while the world's time is at most the replay clock; only the last of
  // them is presented.
  auto step = [&](uint32_t ms, double speed) {
    env.Clock().now += ms;
    const int32_t timeBefore = mode.Movers->Time;
    const int32_t frames = mode.Step();
    clock += int32_t(std::nearbyint(ms * speed));
    EXPECT_EQ(mode.ReplayClock, clock) << ms << " ms at " << speed;
    int32_t expectFrames = 0;
    for (int32_t t = timeBefore; t <= clock; t += 20) ++expectFrames;
    EXPECT_EQ(frames, expectFrames) << ms << " ms at " << speed;
    EXPECT_EQ(mode.Movers->Time, timeBefore + 20 * expectFrames);
    EXPECT_EQ(env.Display().frames - presented, expectFrames > 0 ? 1 : 0) << ms << " ms at " << speed;
    presented = env.Display().frames;
  };
  step(100, 1.0);  // 0..100: six frames
  step(0, 1.0);    // nothing due: no frame, nothing presented
  step(10, 1.0);   // still short of the next frame at 120
  step(200, 1.0);  // a slow step: ten frames caught up, one presented
  // The speed is read from the buttons held in the frames before the step.
  Hold({1});
  step(100, 1.0);
  step(100, 1.5);
  Hold({1, 2});
  step(100, 1.5);
  step(100, 2.0);
  Hold({1, 2, 3});
  step(100, 2.0);
  step(100, 2.5);
  step(40, 2.5);
  Hold({2});
  step(100, 2.5);
  step(100, 1.5);
  Hold({});
  step(100, 1.5);
  step(100, 1.0);
  EXPECT_FALSE(mode.Finished);
}

class PinnedCutScene : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSinTables();
    w = env.MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
    w->FixedDelta = true;
    CurrentGame = &game;
  }
  void TearDown() override {
    w.reset();
    CurrentGame = nullptr;
  }
  class Actor : public TAnimeChara {
   public:
    using TAnimeChara::TAnimeChara;
    void AnimationEnded() override {
      const size_t before = Steps.size();
      TAnimeChara::AnimationEnded();
      Ends.push_back({before, Steps.size()});
    }
    std::vector<std::pair<size_t, size_t>> Ends;  // steps left before and after each end
  };
  Actor* Add(std::vector<TAnimeStep> steps) {
    script = std::move(steps);
    Actor* a = new Actor(w.get());
    a->SetPosition(TPos3{100, 0, 100});
    w->AddMover(a);
    a->LoadSteps(script.data(), int32_t(script.size()), false);
    return a;
  }
  void Frame() {
    w->SetDelta(20);
    w->FrameStep(false);
  }
  worldfx::WorldEnv env;
  TGameClass game;
  std::unique_ptr<TMoverList> w;
  std::vector<TAnimeStep> script;
};

// Kind 1 ends with the pose sequence: the step moves on inside the end of
// the sequence, and only then; kind 0 outlives the same end.
TEST_F(PinnedCutScene, KindOneEndsWithThePoseSequence) {
  Actor* a = Add({TAnimeStep{1, 10, 0, 0, 3, 0, 0}, TAnimeStep{0, 0, 0, 0, 0, 0, 0}});
  for (int i = 0; i < 100 && a->Ends.empty(); ++i) {
    ASSERT_EQ(a->Steps.size(), 2u) << "frame " << i;
    Frame();
  }
  ASSERT_EQ(a->Ends.size(), 1u);
  EXPECT_EQ(a->Ends[0], (std::pair<size_t, size_t>{2, 1}));
  EXPECT_EQ(a->Step.Kind, 0);

  Actor* b = Add({TAnimeStep{0, 10, 0, 0, 3, 0, 0}, TAnimeStep{0, 0, 0, 0, 0, 0, 0}});
  for (int i = 0; i < 100 && b->Ends.empty(); ++i) Frame();
  ASSERT_EQ(b->Ends.size(), 1u);
  EXPECT_EQ(b->Ends[0], (std::pair<size_t, size_t>{2, 2}));
}

// Kind 5 ends when the message window's line list is empty.
TEST_F(PinnedCutScene, KindFiveEndsWhenTheMessageWindowIsEmpty) {
  w->MessageBox->AddLines({"a line", "another"});
  Actor* a = Add({TAnimeStep{5, 1, 0, 0, 0, 0, 0}, TAnimeStep{0, 0, 0, 0, 0, 0, 0}});
  a->CheckStep();
  EXPECT_EQ(a->Steps.size(), 2u);
  w->MessageBox->Reset();
  a->CheckStep();
  EXPECT_EQ(a->Steps.size(), 1u);
}

// Kind 6 ends when the manager says nobody is talking.
TEST_F(PinnedCutScene, KindSixEndsWhenNobodyTalks) {
  TAnimeManager* m = new TAnimeManager(w.get());
  w->AddMover(m);
  Actor* a = Add({TAnimeStep{6, 1, 0, 0, 0, 0, 0}, TAnimeStep{0, 0, 0, 0, 0, 0, 0}});
  a->Manager = m;
  m->NobodyTalking = false;
  a->CheckStep();
  EXPECT_EQ(a->Steps.size(), 2u);
  m->NobodyTalking = true;
  a->CheckStep();
  EXPECT_EQ(a->Steps.size(), 1u);
}

// Kind 8 ends at once: the mode is finished and the next step starts.
TEST_F(PinnedCutScene, KindEightFinishesTheModeAtOnce) {
  Actor* a = Add({TAnimeStep{8, 1, 0, 0, 0, 300, 0}, TAnimeStep{0, 0, 0, 0, 0, 0, 0}});
  EXPECT_FALSE(game.Finished);
  a->CheckStep();
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(a->Steps.size(), 1u);
  EXPECT_EQ(a->Step.Kind, 0);
}

}  // namespace
