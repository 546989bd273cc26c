// Story play on the generated demo data: set-up, the stage start, enemy
// spawning from the spawn lines, and a recorded play replayed by the replay mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <typeinfo>

#include "actors/Boss.h"
#include "actors/ScoreTally.h"
#include "actors/EnemyAI.h"
#include "engine/MessageWindow.h"
#include "engine/PlayerNotices.h"
#include "engine/RandomTable.h"
#include "engine/ReplayFile.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "shell/PlayWorld.h"
#include "shell/ReplayMode.h"
#include "shell/StoryMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"
#include "tools/datagen/DataGen.h"

namespace {

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::GenerateAll(env.dir.path());
    BuildSinTables();
    BuildArcTanTable();
    uint8_t lv[kLevelFileSize];
    ReadFileBlock(lv, kLevelFileSize, OtherDir + "test.lv", 0);
    for (int i = 0; i < kLevelCount; ++i) LevelExpNeed[size_t(i)] = plat::GetI32(lv + i * 28);
    ReadFileBlock(PoseDrawTable.data(), 256 * kPoseDrawRecordSize, OtherDir + "drawpos.drf", 0);
    ReadFileBlock(PoseHitTable.data(), 256 * kPoseHitRecordSize, OtherDir + "drawpos.drf", 256 * kPoseDrawRecordSize);
  }
  void TearDown() override {
    CurrentGame = nullptr;
  }
  int Count(TMoverList& w, auto pred) {
    int n = 0;
    for (TMover* m : w.Objects()) n += pred(m) ? 1 : 0;
    return n;
  }
  worldfx::WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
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
  for (TMover* m : w.Objects())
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

// A line about a file not saved (a screenshot taken during play) stays out of
// the play's message window, whose lines the stage clear waits on: the play,
// and its replay, go on as without it, and the line waits for the title.
TEST_F(StoryTest, ALineAboutAFileNotSavedWaitsOutsideThePlaysMessageWindow) {
  TakePlayerNotices();
  {
    TStory1Mode mode;
    mode.StartStage("test03a.map", 0);
    TellPlayer(plat::Cp932(kScreenshotNotSavedText));
    for (int i = 0; i < 10; ++i) {
      env.Clock().now += 16;
      mode.Run();
    }
    ASSERT_NE(mode.Movers->MessageBox, nullptr);
    const std::vector<std::string>& lines = mode.Movers->MessageBox->Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), plat::Cp932(kScreenshotNotSavedText)), lines.end());
  }
  EXPECT_EQ(TakePlayerNotices(), std::vector<std::string>{plat::Cp932(kScreenshotNotSavedText)});
}

// The demo passes over replays that cannot be played, trying each file once.
TEST_F(StoryTest, DemoTriesAnotherReplayWhenItsPickCannotBePlayed) {
  {
    TStory1Mode mode;
    mode.StartStage("test03a.map", 0);
    for (int i = 0; i < 40; ++i) {
      env.Clock().now += 16;
      mode.Run();
    }
  }
  const std::string good = env.dir.Read("save/RE_000.rec");
  ASSERT_FALSE(good.empty());
  env.dir.Write("save/RE_001.rec", "junk");
  env.dir.Write("save/RE_002.rec", good.substr(0, good.size() / 2));
  auto tries = [&] {
    const std::string log = env.RunLog();
    int n = 0;
    for (size_t at = log.find("Qel Replay @ "); at != std::string::npos; at = log.find("Qel Replay @ ", at + 1)) ++n;
    return n;
  };
  ReplayFileName.clear();
  // Whichever file the pick starts from, the demo plays the whole one.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    stack.Clear();
    const int before = tries();
    TReplayMode mode(true);
    EXPECT_FALSE(mode.Finished);
    ASSERT_NE(mode.Player, nullptr);
    EXPECT_TRUE(mode.Player->Playing);
    EXPECT_GT(mode.Player->Frames.size(), 0u);
    EXPECT_LE(tries() - before, 3);
    const std::string log = env.RunLog();
    EXPECT_NE(log.find("RE_000.rec", log.rfind("Qel Replay @ ")), std::string::npos);
    CurrentGame = nullptr;
  }
  // With none playable each file is tried once and the demo ends.
  std::remove((env.dir / "save/RE_000.rec").c_str());
  stack.Clear();
  const int before = tries();
  {
    TReplayMode mode(true);
    EXPECT_TRUE(mode.Finished);
    CurrentGame = nullptr;
  }
  EXPECT_EQ(tries() - before, 2);
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{gmQuit, gmTitle}));
}

// ---- Plays through defeat, replayed frame for frame ----

struct ObjectState {
  std::string Class;
  int32_t ID, HP, State, Pose, LastUpdate, LastAnimate, AnimAcc;
  TPos3 Fixed;
  bool operator==(const ObjectState&) const = default;
};

struct FrameState {
  int32_t Time, RandomIndex;
  uint32_t Seed;
  std::vector<ObjectState> Objects;
  bool operator==(const FrameState&) const = default;
};

std::ostream& operator<<(std::ostream& o, const FrameState& f) {
  o << "t" << f.Time << " r" << f.RandomIndex << " seed" << f.Seed;
  for (const ObjectState& m : f.Objects)
    o << "\n  " << m.Class << " #" << m.ID << " hp" << m.HP << " st" << m.State << " pose" << m.Pose << " at "
      << m.Fixed.X << "," << m.Fixed.Y << "," << m.Fixed.Z << " clock" << m.LastUpdate << "/" << m.LastAnimate
      << " anim" << m.AnimAcc;
  return o;
}

FrameState Capture(const TMoverList& w) {
  FrameState f{w.Time, w.RandomIndex, RandSeed, {}};
  for (const TMover* m : w.Objects()) {
    // The ranking overlay scrolls with the live keyboard, not the recording.
    if (dynamic_cast<const TRankingView2*>(m) != nullptr) continue;
    const auto* c = dynamic_cast<const TChara*>(m);
    f.Objects.push_back({typeid(*m).name(), m->ID, m->HP, c ? c->State : -1, c ? c->Pose : -1, m->LastUpdate,
                         m->LastAnimate, m->AnimAcc, m->FixedPos});
  }
  return f;
}

TTATPlayer* AnyPlayer(TMoverList& w) {
  for (TMover* m : w.Objects())
    if (auto* p = dynamic_cast<TTATPlayer*>(m)) return p;
  return nullptr;
}

struct PlayCase {
  const char* Name;
  int32_t Chara;
  int32_t Level;    // recorded at this game level, played back at the default (1)
  int32_t FightMs;  // after this long in the arena the player stops fighting back
};

// The live play's input for the next frame, steered by the live state: run
// right to the exit, then in the arena close in on the nearest enemy with
// punches, kicks, throws, guards, jumps and command motions, then stand and
// take the beating; while down, mash keys.
plat::StateSet Script(int32_t i, TMoverList& w, const PlayCase& play, int32_t& arenaSince) {
  plat::StateSet s{};
  auto on = [&s](int n) { plat::SetState(s, n, true); };
  auto jump = [&on] { on(plat::IsButton(1)), on(plat::IsButton(2)); };  // punch and kick together
  TTATPlayer* p = AnyPlayer(w);
  if (p == nullptr) return s;
  if (p->HP <= 0) {
    if (i % 3 == 0) on(plat::IsButton(1));
    if (i % 4 == 1) on(plat::isRight);
    if (i % 7 == 2) on(plat::IsButton(4));
    return s;
  }
  if (w.Map->MapName == "test03a.map" && w.Time < 40000) {
    // Wander the first map: walks and runs both ways, jumps, strikes and
    // throws at the air, command motions.
    const int32_t phase = (w.Time / 2500) % 4;
    int n = phase == 0 ? plat::isRight : phase == 1 ? plat::isDown : phase == 2 ? plat::isLeft : plat::isUp;
    if (p->Pos.X > 1000) n = plat::isLeft;
    if (p->Pos.X < 200) n = plat::isRight;
    if (i % 40 != 2 && i % 40 != 4 && i % 40 < 30) on(n);
    switch (i % 29) {
      case 5: on(plat::IsButton(1)); break;
      case 9: on(plat::IsButton(2)); break;
      case 13: jump(); break;
      case 17: on(plat::IsButton(5)); break;
      case 20: on(plat::isDown); break;
      case 21: on(plat::isDown); on(plat::isRight); break;
      case 22: on(plat::isRight); on(plat::IsButton(2)); break;
      default: break;
    }
    return s;
  }
  if (w.Map->MapName == "test03a.map") {
    if (i % 50 != 2 && i % 50 != 4) on(plat::isRight);  // double taps start runs
    if (i % 70 == 30) jump();
    if (i % 90 == 60) on(plat::IsButton(1));
    return s;
  }
  if (arenaSince < 0) arenaSince = w.Time;
  const bool fighting = w.Time - arenaSince <= play.FightMs;
  const TChara* target = nullptr;
  int32_t best = 1 << 30;
  for (TMover* m : w.Objects())
    if (auto* e = dynamic_cast<TEnemy*>(m); e && e->HP > 0) {
      const int32_t d = std::abs(e->Pos.X - p->Pos.X) + std::abs(e->Pos.Z - p->Pos.Z);
      if (d < best) best = d, target = e;
    }
  if (target == nullptr) {
    if (i % 30 < 20) on(plat::isLeft);
    return s;
  }
  const int32_t dx = target->Pos.X - p->Pos.X, dz = target->Pos.Z - p->Pos.Z;
  if (!fighting) {
    // Stand by the enemy without striking back.
    if (std::abs(dx) > 24) on(dx > 0 ? plat::isRight : plat::isLeft);
    if (std::abs(dz) > 6) on(dz > 0 ? plat::isDown : plat::isUp);
    return s;
  }
  // A fighter down, stunned or dizzy can be thrown from close by.
  if (target->State == 128 || target->State == 136 || target->State == 137) {
    if (std::abs(dx) > 16) on(dx > 0 ? plat::isRight : plat::isLeft);
    else if (i % 3 == 0) on(plat::IsButton(5));
    return s;
  }
  if (std::abs(dx) > 30 || std::abs(dz) > 10) {
    if (dx > 30) on(plat::isRight);
    if (dx < -30) on(plat::isLeft);
    if (dz > 10) on(plat::isDown);
    if (dz < -10) on(plat::isUp);
    if (i % 45 == 0) jump();
    return s;
  }
  switch (i % 36) {
    case 0: on(plat::IsButton(1)); break;
    case 4: on(plat::IsButton(2)); break;
    case 8: on(plat::IsButton(5)); break;
    case 12: case 13: case 14: on(plat::IsButton(3)); break;
    case 18: on(plat::isDown); break;
    case 19: on(plat::isDown); on(dx > 0 ? plat::isRight : plat::isLeft); break;
    case 20: on(dx > 0 ? plat::isRight : plat::isLeft); break;
    case 21: on(dx > 0 ? plat::isRight : plat::isLeft); on(plat::IsButton(1)); break;
    case 26: jump(); break;
    case 28: on(plat::IsButton(2)); break;
    default: break;
  }
  return s;
}

class ReplayThroughDefeat : public StoryTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(ReplayThroughDefeat, PlaybackEqualsTheLivePlayFrameForFrame) {
  const PlayCase& play = GetParam();
  // Frame steps of the live play, real ms: zero, clamped and uneven ones.
  constexpr int32_t kSteps[] = {16, 17, 0, 33, 12, 95, 1, 20, 16, 5, 7, 9};
  SelectedChara = play.Chara;
  LevelFactor = GameLevelFactor(play.Level);
  std::vector<FrameState> live;
  int32_t zeroHealthFrames = 0;
  bool visitedArena = false;
  {
    TStory1Mode mode;
    mode.StartStage("test03a.map", 0);
    int32_t arenaSince = -1;
    for (int32_t i = 0; i < 20000 && AnyPlayer(*mode.Movers) != nullptr; ++i) {
      env.hp.scriptedInput->Queue(Script(i, *mode.Movers, play, arenaSince));
      env.Clock().now += kSteps[i % std::size(kSteps)];
      mode.Run();
      live.push_back(Capture(*mode.Movers));
      if (TTATPlayer* p = AnyPlayer(*mode.Movers); p && p->HP <= 0) ++zeroHealthFrames;
      visitedArena = visitedArena || mode.Movers->Map->MapName == "arena1.map";
    }
    ASSERT_EQ(AnyPlayer(*mode.Movers), nullptr) << "the play did not end in defeat";
  }
  // The play changed map, lasted a few thousand frames and went on for a
  // while with the player at health 0 (the knock-out).
  EXPECT_TRUE(visitedArena);
  EXPECT_GT(live.size(), 2000u);
  EXPECT_GT(zeroHealthFrames, 10);
  const TReplayData data = ReadReplayFile(SaveDir + "RE_000.rec");
  ASSERT_EQ(size_t(data.Header.FrameCount), live.size() - 1);  // the frame of the removal is not written
  EXPECT_EQ(data.Header.Level, play.Level + 1);
  EXPECT_EQ(data.Header.Character, play.Chara);

  // Played back at several real-time rates per step, at the default level
  // with another fighter selected.
  for (const int32_t rate : {3, 40, 300}) {
    SCOPED_TRACE(rate);
    SelectedChara = (play.Chara + 1) % 4;
    LevelFactor = GameLevelFactor(1);
    stack.Clear();
    ReplayFileName = "RE_000.rec";
    env.Text().drawn.clear();
    size_t frame = 0, mismatches = 0;
    {
      TReplayMode mode(false);
      ASSERT_FALSE(mode.Finished);
      // The log line names the recorded fighter.
      const std::string log = env.RunLog();
      const size_t at = log.rfind(plat::Cp932("でゲーム開始"));
      ASSERT_NE(at, std::string::npos);
      const size_t line = log.rfind('\n', at) + 1;
      EXPECT_EQ(log.substr(line, at - line), CharName(play.Chara));
      EXPECT_EQ(LevelFactor, GameLevelFactor(play.Level));  // the recorded difficulty is in force
      const auto afterFrame = [&] {
        if (frame < size_t(data.Header.FrameCount) && mismatches == 0) {
          const FrameState now = Capture(*mode.Movers);
          if (!(now == live[frame])) {
            ++mismatches;
            ADD_FAILURE() << "frame " << frame << " of " << data.Header.FrameCount << "\nplayback " << now
                          << "\nlive     " << live[frame];
          }
        }
        ++frame;
      };
      for (int32_t i = 0; i < 400000 && !mode.Finished; ++i) {
        env.Clock().now += uint32_t(rate);
        mode.Step(afterFrame);
      }
      EXPECT_TRUE(mode.Finished);
    }
    // So does the status panel, in every frame shown.
    const auto& drawn = env.Text().drawn;
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), CharName(play.Chara)), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), CharName(SelectedChara)), 0);
    EXPECT_GE(frame, size_t(data.Header.FrameCount));
    EXPECT_EQ(LevelFactor, GameLevelFactor(1));  // the setting is back
  }
  ReplayFileName.clear();
  EXPECT_FALSE(plat::FileExists(SaveDir + "RE_001.rec"));
}

INSTANTIATE_TEST_SUITE_P(Plays, ReplayThroughDefeat,
                         ::testing::Values(PlayCase{"Defeat", 0, 1, 6000}, PlayCase{"Level4", 3, 4, 10000}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
