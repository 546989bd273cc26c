// The replay checker's library: the seeded script and the world hash it
// compares plays by.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "actors/Fighter.h"
#include "actors/ScoreTally.h"
#include "engine/RandomTable.h"
#include "tests/engine/WorldFixture.h"
#include "tools/replaycheck/ScriptedPlay.h"
#include "tools/replaycheck/WorldHash.h"

namespace {

using replaycheck::ScriptedPlay;
using replaycheck::ScriptFrame;
using replaycheck::Style;
using replaycheck::View;

// Plays one fresh script for `frames` frames and keeps what it hands out. The view changes every
// 200 frames and starts over after 600: frame 450 gives 450 / 200 = 2, the near enemy, and frame
// 600 gives 3 % 3 = 0, nobody. A run of 6000 frames passes through the three views ten times.
std::vector<ScriptFrame> Script(uint32_t seed, Style style, int frames) {
  // Views that steer: nobody about, an enemy far off, an enemy at arm's length.
  const View views[3] = {{true, {100, 0, 300}, false, {}},
                         {true, {100, 0, 300}, true, {420, 0, 330}},
                         {true, {100, 0, 300}, true, {140, 0, 302}}};
  ScriptedPlay s(seed, style, 2000);
  std::vector<ScriptFrame> out;
  for (int i = 0; i < frames; ++i) out.push_back(s.Next(views[(i / 200) % 3]));
  return out;
}

// The sizes are compared first because the loop runs to a's size and indexes b with it.
bool Same(const std::vector<ScriptFrame>& a, const std::vector<ScriptFrame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].input != b[i].input || a[i].step != b[i].step) return false;
  return true;
}

TEST(ScriptedPlay, SeedDecidesTheFramesWhichHoldEveryInputAndStepKind) {
  for (Style style : {Style::Fight, Style::Passive}) {
    const std::vector<ScriptFrame> a = Script(7, style, 6000);
    EXPECT_TRUE(Same(a, Script(7, style, 6000)));
    // One differing frame is enough here, while the check above needs every frame equal.
    EXPECT_FALSE(Same(a, Script(8, style, 6000)));
    // These gather over the whole run: a single frame with step 0, step 80 or a given input on is
    // enough to set its flag.
    bool zero = false, clamp = false;
    std::vector<bool> seen(plat::kInputStateCount, false);
    for (const ScriptFrame& f : a) {
      ASSERT_GE(f.step, 0);
      ASSERT_LE(f.step, 80);
      zero = zero || f.step == 0;
      clamp = clamp || f.step == 80;
      for (int s = 0; s < plat::kInputStateCount; ++s)
        if (plat::StateOn(f.input, s)) seen[size_t(s)] = true;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(clamp);
    // Four directions and punch, kick, guard, jump, and throw when it fights;
    // never Enter or Escape, which would end the play.
    for (int s : {int(plat::isUp), int(plat::isDown), int(plat::isLeft), int(plat::isRight), plat::IsButton(1),
                  plat::IsButton(2), plat::IsButton(3), plat::IsButton(4)})
      EXPECT_TRUE(seen[size_t(s)]) << "state " << s;
    // Checked both ways: button 5 has to turn up in Fight and must not turn up in Passive.
    EXPECT_EQ(seen[size_t(plat::IsButton(5))], style == Style::Fight);
    EXPECT_FALSE(seen[size_t(plat::IsButton(7))]);
    EXPECT_FALSE(seen[size_t(plat::IsButton(8))]);
  }
}

TEST(ScriptedPlay, IdleMakesForTheExitThenNeverTouchesThePadOnceAnEnemyIsSeen) {
  const View nobody{true, {100, 0, 300}, false, {}};
  const View enemy{true, {100, 0, 300}, true, {140, 0, 302}};
  ScriptedPlay s(3, Style::Idle);
  bool right = false;
  // The || stops calling Next once right has been seen, so 600 is the most frames this phase draws
  // from the script, not a fixed number.
  for (int i = 0; i < 600; ++i) right = right || plat::StateOn(s.Next(nobody).input, plat::isRight);
  EXPECT_TRUE(right);
  // The segment planned before the enemy came in view runs out first.
  for (int i = 0; i < 400; ++i) s.Next(enemy);
  bool steps = false;
  // The views alternate, enemy on even frames and nobody on odd ones, so the pad has to stay
  // untouched even when the enemy drops out of view again.
  for (int i = 0; i < 3000; ++i) {
    const ScriptFrame f = s.Next(i % 2 == 0 ? enemy : nobody);
    ASSERT_EQ(f.input, plat::StateSet{}) << "frame " << i;
    steps = steps || f.step != 16;
  }
  EXPECT_TRUE(steps);  // the frame steps still vary
}

class WorldHashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = env.MakeWorld();
    probe = worldfx::AddProbe(*world, "p", nullptr);
    chara = new TChara(world.get());
    world->AddMover(chara);
    overlay = new TRankingView2(world.get());
    world->AddMover(overlay);
  }
  // Declared before world, so it is destroyed after it.
  worldfx::WorldEnv env;
  std::unique_ptr<TMoverList> world;
  TMover* probe = nullptr;
  TChara* chara = nullptr;
  TRankingView2* overlay = nullptr;
};

TEST_F(WorldHashTest, EverySimulatedFieldCountsAndTheRankingOverlayOnlyByTypeAndID) {
  // Every later check compares with this hash, so each change below is undone before the next one;
  // otherwise a difference could come from an earlier change.
  const uint64_t base = replaycheck::HashWorld(*world);
  const std::pair<const char*, int32_t*> fields[] = {
      {"clock", &world->Time},         {"random index", &world->RandomIndex}, {"id", &probe->ID},
      {"fixed x", &probe->FixedPos.X}, {"fixed y", &probe->FixedPos.Y},       {"fixed z", &probe->FixedPos.Z},
      {"hp", &probe->HP},              {"frame", &probe->Frame},              {"state", &chara->State},
      {"pose", &chara->Pose},          {"gauge", &chara->Gauge},              {"overlay id", &overlay->ID},
  };
  for (const auto& [what, field] : fields) {
    *field += 1;
    EXPECT_NE(replaycheck::HashWorld(*world), base) << what;
    *field -= 1;
  }
  probe->Dead = true;
  EXPECT_NE(replaycheck::HashWorld(*world), base) << "dead";
  probe->Dead = false;
  // The seed lives outside the world, so stepping it back also keeps the change from reaching
  // other tests in the process.
  RandSeed += 1;
  EXPECT_NE(replaycheck::HashWorld(*world), base) << "seed";
  RandSeed -= 1;
  // The order: the depth sort puts the fighter before the probe, then back
  // (the layers it sorts by are not hashed).
  const int32_t layers[3] = {probe->Layer, chara->Layer, overlay->Layer};
  // The overlay's huge layer keeps it behind the other two, so only the probe and the fighter
  // trade places: sortBy(0, -1'000'000'000) gives fighter, probe, overlay.
  auto sortBy = [&](int32_t probeLayer, int32_t charaLayer) {
    probe->Layer = probeLayer;
    chara->Layer = charaLayer;
    overlay->Layer = 1'000'000'000;
    world->SortByDepth();
  };
  sortBy(0, -1'000'000'000);
  // Asserted before hashing, so the check below is known to look at a world whose order really
  // changed.
  ASSERT_EQ(world->ObjectAt(0), chara);
  ASSERT_EQ(world->ObjectAt(1), probe);
  EXPECT_NE(replaycheck::HashWorld(*world), base) << "order";
  sortBy(-1'000'000'000, 0);
  ASSERT_EQ(world->ObjectAt(0), probe);
  ASSERT_EQ(world->ObjectAt(1), chara);
  // No sort follows, so the layers return to their old values while the order stays as the second
  // sort left it.
  probe->Layer = layers[0];
  chara->Layer = layers[1];
  overlay->Layer = layers[2];
  // The overlay scrolls with the live keyboard: not part of the play.
  overlay->FixedPos.Z += 5000;
  overlay->Pos.Z += 5;
  overlay->Frame += 1;
  // Equality also shows that the fields, the seed and the order were all put back: a step left
  // undone above would fail here.
  EXPECT_EQ(replaycheck::HashWorld(*world), base);
}

TEST(WorldHashLines, FrameAndDigestLinesAreFixedText) {
  // The frame number is plain decimal; the hash is padded to 16 lower-case hex digits.
  EXPECT_EQ(replaycheck::FrameLine(12, 0xAB), "12 00000000000000ab");
  replaycheck::Digest d;
  d.frames = 3;
  d.clock = 50;
  d.objects = 4;
  d.hash = 0x0123456789ABCDEFULL;
  // Without a player, the score, kills and hp show a dash and the position reads "none".
  EXPECT_EQ(replaycheck::DigestLine(d),
            "digest frames=3 clock=50 score=- kills=- player=none hp=- objects=4 hash=0123456789abcdef");
  d.player = true;
  d.score = 1200;
  d.kills = 2;
  d.playerPos = {691, 0, -145};
  // Zero is a value to print: hp=0 for a player who is present stays distinct from hp=- without
  // one.
  d.playerHP = 0;
  EXPECT_EQ(replaycheck::DigestLine(d),
            "digest frames=3 clock=50 score=1200 kills=2 player=691,0,-145 hp=0 objects=4 hash=0123456789abcdef");
}

}  // namespace
