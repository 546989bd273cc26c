// Story play on the generated demo data: set-up, the stage start, enemy
// spawning from the spawn lines, and a recorded play replayed by the replay mode.
#include <gtest/gtest.h>

#include "actors/boss1.h"
#include "actors/zako1.h"
#include "engine/ReplayFile.h"
#include "platform/Files.h"
#include "shell/PlayWorld.h"
#include "shell/replay1Uni.h"
#include "shell/story1Uni.h"
#include "tests/engine/WorldFixture.h"
#include "tools/datagen/DataGen.h"

namespace {

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::GenerateAll(env.dir.path());
    BuildSinTables();
    BuildArcTanTable();
    ModeStack = &stack;
    uint8_t lv[kLevelFileSize];
    ReadFileBlock(lv, kLevelFileSize, OtherDir + "test.lv", 0);
    for (int i = 0; i < kLevelCount; ++i) LevelExpNeed[size_t(i)] = plat::GetI32(lv + i * 28);
    ReadFileBlock(PoseDrawTable.data(), 256 * kPoseDrawRecordSize, OtherDir + "drawpos.drf", 0);
    ReadFileBlock(PoseHitTable.data(), 256 * kPoseHitRecordSize, OtherDir + "drawpos.drf", 256 * kPoseDrawRecordSize);
  }
  void TearDown() override {
    ModeStack = nullptr;
    CurrentGame = nullptr;
  }
  int Count(TMoverList& w, auto pred) {
    int n = 0;
    for (TMover* m : w.Items) n += pred(m) ? 1 : 0;
    return n;
  }
  worldfx::WorldEnv env;
  TIntStack stack;
};

TEST_F(StoryTest, StageStartLoadsTheMapPlacesThePlayerAndRecords) {
  {
    TStory1Mode mode;
    mode.StartStage("test03a.map", 0);
    EXPECT_EQ(mode.Movers->Map->MapName, "test03a.map");
    ASSERT_NE(mode.Player, nullptr);
    EXPECT_EQ(mode.Player->Pos.X, 480);
    EXPECT_EQ(mode.Player->Pos.Z, 400);
    EXPECT_TRUE(mode.Player->Recording);
    EXPECT_GT(mode.Enemies->Count(), 0);
    for (int i = 0; i < 10; ++i) {
      env.Clock().now += 16;
      mode.Run();
    }
  }
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{1}));
  EXPECT_TRUE(plat::FileExists(SaveDir + "RE_000.rec"));
}

TEST_F(StoryTest, SpawningUpToTheLimitWithKeysBossAndHalvedHealth) {
  TStory1Mode mode;
  mode.StartStage("test03a.map", 0);
  TMoverList& w = *mode.Movers;
  w.Map->Block.MaxAlive = 2;
  w.Map->Block.BossLast = true;
  w.EnemiesToAppear = 5;
  w.SpawnLines = {"nothere", "zako1", "", "zako2,item,meat", "zako1", "zako1"};
  mode.FindPlayer();
  mode.SpawnEnemies();
  auto isEnemy = [](TMover* m) { return dynamic_cast<TEnemy*>(m) != nullptr; };
  EXPECT_EQ(Count(w, isEnemy), 2);
  EXPECT_EQ(w.SpawnLines.size(), 2u);  // the missing file and the blank line were consumed on the way
  EXPECT_EQ(w.EnemiesToAppear, 3);     // two appeared; the missing file changed nothing
  // Each spawned enemy has half its data file's maximum HP (at least 10 before
  // halving), as maximum and as current HP; the zako2 line gave its item.
  auto halved = [&](const char* file) {
    const uint32_t fromFile = mode.Enemies->FindByName(file)->Data.MaxHP;
    return int32_t(std::max<uint32_t>(fromFile, 10) / 2);
  };
  std::vector<std::string> items;
  for (TMover* m : w.Items)
    if (auto* e = dynamic_cast<TEnemy*>(m)) {
      items.push_back(e->ItemName);
      EXPECT_EQ(e->MaxHP, halved(e->ItemName == "meat" ? "zako2.edf" : "zako1.edf"));
      EXPECT_EQ(e->HP, e->MaxHP);
      EXPECT_GT(e->HP, 0);
    }
  EXPECT_EQ(items, (std::vector<std::string>{"", "meat"}));
  // The boss comes when one enemy is left to appear.
  w.EnemiesToAppear = 1;
  w.EnemiesAlive = 0;
  mode.SpawnEnemies();
  EXPECT_EQ(Count(w, [](TMover* m) { return dynamic_cast<TBoss1*>(m) != nullptr; }), 1);
}

TEST_F(StoryTest, NoSpawningWithoutAPlayerOrAQuota) {
  TStory1Mode mode;
  mode.StartStage("test03a.map", 0);
  TMoverList& w = *mode.Movers;
  w.Map->Block.MaxAlive = 3;
  w.SpawnLines = {"zako1"};
  w.EnemiesToAppear = 0;
  mode.FindPlayer();
  mode.SpawnEnemies();
  EXPECT_EQ(w.SpawnLines.size(), 1u);
  w.EnemiesToAppear = 1;
  mode.Player = nullptr;
  mode.SpawnEnemies();
  EXPECT_EQ(w.SpawnLines.size(), 1u);
}

TEST_F(StoryTest, RecordedPlayIsReplayedToTheSameState) {
  // Record: walk right and punch for a while.
  TPos3 recordedPos{};
  int32_t recordedHP = 0, recordedRandom = 0;
  {
    TStory1Mode mode;
    mode.StartStage("test03a.map", 0);
    for (int i = 0; i < 120; ++i) {
      plat::StateSet s{};
      if (i % 40 < 25) plat::SetState(s, plat::isRight, true);
      if (i % 9 == 0) plat::SetState(s, plat::IsButton(1), true);
      env.hp.scriptedInput->Queue(s);
      env.Clock().now += 12 + (i % 5) * 7;
      mode.Run();
    }
    // The last recorded frame is not written: remember the state before it.
    recordedPos = mode.Player->Pos;
    recordedHP = mode.Player->HP;
    recordedRandom = mode.Movers->RandomIndex;
    plat::StateSet s{};
    env.hp.scriptedInput->Queue(s);
    env.Clock().now += 16;
    mode.Run();
  }
  stack.Clear();
  ReplayFileName = "RE_000.rec";
  {
    TReplayMode mode(false);
    ASSERT_FALSE(mode.Finished);
    for (int i = 0; i < 400 && !mode.Finished; ++i) {
      env.Clock().now += 50;
      mode.Run();
      if (mode.Player && mode.Player->FrameIndex == int32_t(mode.Player->Frames.size())) break;
    }
    ASSERT_NE(mode.Player, nullptr);
    EXPECT_EQ(mode.Player->Pos, recordedPos);
    EXPECT_EQ(mode.Player->HP, recordedHP);
    EXPECT_EQ(mode.Movers->RandomIndex, recordedRandom);
  }
  ReplayFileName.clear();
  // Playback writes nothing.
  EXPECT_FALSE(plat::FileExists(SaveDir + "RE_001.rec"));
}

}  // namespace
