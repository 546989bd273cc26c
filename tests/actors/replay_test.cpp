// Recording, the replay file and playback: a play re-simulated from its
// recorded input reaches the same states frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/PlayerNotices.h"
#include "engine/RandomTable.h"
#include "engine/ReplayFile.h"
#include "platform/Cp932.h"
#include "tests/actors/PlayerFixture.h"
#include "tests/support/WriteFailures.h"

using namespace playerfx;

namespace {

struct Snapshot {
  TPos3 Fixed;
  int32_t HP, State, Gauge, Random, Time, Delta, Pose;
  bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Snapshot& s) {
  return o << "(" << s.Fixed.X << "," << s.Fixed.Y << "," << s.Fixed.Z << " hp" << s.HP << " st" << s.State << " g"
           << s.Gauge << " r" << s.Random << " t" << s.Time << " d" << s.Delta << " pose" << s.Pose << ")";
}

class ReplayTest : public PlayerWorld {
 protected:
  void SetUp() override {
    env.dir.Write("save/keep.txt", "");
    DrawEnabled = false;
  }
  Snapshot Snap() const {
    return Snapshot{p->FixedPos, p->HP, p->State, p->Gauge, w->RandomIndex, w->Time, w->Delta, p->Pose};
  }
  // A recording world: the map loaded, the player placed, recording started.
  void StartRecording() {
    MakeWorld();
    Place(300, 0, 200);
    p->StartRecording();
  }
  // One live frame: the clock advances by ms (the world measures the step).
  void LiveFrame(const plat::StateSet& s, uint32_t ms) {
    env.hp.scriptedInput->Queue(s);
    env.Clock().now += ms;
    w->FrameStep(true);
  }
  void PlayStep() {
    p->PrepareReplayFrame();
    w->FrameStep(true);
  }
  // Frees the world, which writes the replay.
  void EndWorld() { w.reset(); }
  std::string Save(const std::string& name) const { return SaveDir + name; }
};

TEST_F(ReplayTest, PlaybackReachesTheRecordedStates) {
  SelectedChara = 2;
  StartRecording();
  const std::vector<std::pair<plat::StateSet, uint32_t>> script = {
      {Keys({}), 16},       {Keys({kRight}), 17}, {Keys({kRight}), 0},   {Keys({}), 33},
      {Keys({kRight}), 16}, {Keys({kRight}), 95}, {Keys({kRight, kDown}), 80}, {Keys({kPunch}), 16},
      {Keys({}), 16},       {Keys({kKick}), 20},  {Keys({}), 50},        {Keys({kUp}), 16},
      {Keys({kLeft}), 16},  {Keys({kLeft}), 16},  {Keys({kGuard}), 16},  {Keys({}), 16},
  };
  std::vector<Snapshot> recorded;
  for (int rep = 0; rep < 3; ++rep)
    for (const auto& [s, ms] : script) {
      LiveFrame(s, ms);
      recorded.push_back(Snap());
    }
  const int32_t n = int32_t(recorded.size());
  // The play moved, attacked and drew from the table random.
  EXPECT_NE(recorded.front().Fixed.X, recorded.back().Fixed.X);
  EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [](const Snapshot& s) { return s.State == 6; }));
  EXPECT_NE(recorded[1].Random, recorded.back().Random);
  EXPECT_EQ(int32_t(p->Frames.size()), n);
  EXPECT_EQ(p->Frames[5].Step, 80);  // clamped
  const int32_t score = p->Score = 1234;
  EndWorld();

  ASSERT_TRUE(env.dir.Exists("save/RE_000.rec"));
  const TReplayData data = ReadReplayFile(Save("RE_000.rec"));
  EXPECT_EQ(data.Header.FrameCount, n - 1);
  EXPECT_EQ(data.Header.Version, 103u);
  EXPECT_EQ(data.Header.Character, 2);
  EXPECT_EQ(data.Header.MapName, "stage.map");
  EXPECT_EQ(data.Header.StartPos[0], 300);
  EXPECT_EQ(data.Header.Score, score);

  // Played back with another character (of a faster gauge) selected: the
  // header's is used, and its gauge starts full.
  SelectedChara = 3;
  MakeWorld();
  p->LoadReplay(Save("RE_000.rec"));
  ASSERT_TRUE(p->Playing);
  EXPECT_TRUE(w->FixedDelta);
  for (int32_t k = 0; k < n - 1; ++k) {
    PlayStep();
    ASSERT_EQ(Snap(), recorded[size_t(k)]) << "frame " << k;
  }
  EXPECT_FALSE(game.Finished);
  PlayStep();  // no frames left
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(stack.Pop(), gmTitle);
  EndWorld();
  EXPECT_FALSE(env.dir.Exists("save/RE_001.rec"));  // playback writes nothing
}

TEST_F(ReplayTest, NextFreeNumberAndAnEmptyRecording) {
  env.dir.Write("save/RE_000.rec", "x");
  env.dir.Write("save/RE_002.rec", "x");
  StartRecording();
  EndWorld();
  ASSERT_TRUE(env.dir.Exists("save/RE_001.rec"));
  EXPECT_EQ(ReadReplayFile(Save("RE_001.rec")).Header.FrameCount, 0);
  // Such a file ends its playback at the first frame.
  MakeWorld();
  p->LoadReplay(Save("RE_001.rec"));
  PlayStep();
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(stack.Pop(), gmTitle);
}

TEST_F(ReplayTest, ARecordingStopsGrowingAtTheLongestPlayAFileHolds) {
  StartRecording();
  LiveFrame(Keys({}), 16);
  p->Frames.resize(size_t(kMaxReplayFrames) + 1);
  LiveFrame(Keys({kRight}), 16);
  EXPECT_EQ(p->Frames.size(), size_t(kMaxReplayFrames) + 1);
  EndWorld();
  // Written and read back whole.
  EXPECT_EQ(ReadReplayFile(Save("RE_000.rec")).Frames.size(), size_t(kMaxReplayFrames));
}

TEST_F(ReplayTest, NothingIsWrittenWithoutARecording) {
  MakeWorld();
  LiveFrame(Keys({}), 16);
  EndWorld();
  EXPECT_FALSE(env.dir.Exists("save/RE_000.rec"));
}

TEST_F(ReplayTest, RefusedFilesEndTheModeWithMinusOne) {
  TReplayHeader h;
  h.Version = 102;
  h.MapName = "stage.map";
  WriteReplayFile(Save("RE_000.rec"), h, {});
  h.Version = 103;
  h.Character = 7;
  WriteReplayFile(Save("RE_001.rec"), h, {});
  h.Character = 0;
  h.MapName = "../stage.map";
  WriteReplayFile(Save("RE_002.rec"), h, {});
  h.MapName = "stage.map";
  h.FrameCount = 1;
  TReplayFrame bad;
  bad.Step = -5;
  WriteReplayFile(Save("RE_003.rec"), h, {bad});
  env.dir.Write("save/RE_004.rec", "not a zlib stream at all");
  h.MapName = "gone.map";
  WriteReplayFile(Save("RE_005.rec"), h, {});
  for (const char* name : {"RE_000.rec", "RE_001.rec", "RE_002.rec", "RE_003.rec", "RE_004.rec", "RE_005.rec",
                           "RE_404.rec"}) {
    game.Finished = false;
    MakeWorld();
    p->LoadReplay(Save(name));
    EXPECT_FALSE(p->Playing) << name;
    EXPECT_TRUE(game.Finished) << name;
    EXPECT_EQ(stack.Pop(), gmQuit) << name;
    EndWorld();
  }
  const std::string log = plat::Cp932ToUtf8(env.RunLog());
  EXPECT_NE(log.find("ゲームのバージョンと、リプレイのバージョンが違うため、再生できません(" + Save("RE_000.rec") + ")"),
            std::string::npos);
  EXPECT_EQ(log.find("RE_001.rec)"), std::string::npos);
  EXPECT_NE(log.find("ERR:"), std::string::npos);
  // No refused load wrote a file of its own.
  EXPECT_FALSE(env.dir.Exists("save/RE_006.rec"));
}

TEST_F(ReplayTest, TheDifficultyIsRecordedAndPlayedBackThenRestored) {
  // Recorded at level 4 (factor 2.5): byte 108 holds 5.
  LevelFactor = 2.5f;
  StartRecording();
  LiveFrame(Keys({}), 16);
  LiveFrame(Keys({}), 16);
  EndWorld();
  EXPECT_EQ(ReadReplayFile(Save("RE_000.rec")).Header.Level, 5);
  // A factor of no level is written as not recorded.
  LevelFactor = 1.25f;
  StartRecording();
  EndWorld();
  EXPECT_EQ(ReadReplayFile(Save("RE_001.rec")).Header.Level, 0);

  struct Case {
    uint8_t level;
    float during;  // LevelFactor while the replay plays (current setting 1.0)
  } cases[] = {{5, 2.5f}, {1, 0.5f}, {0, 1.0f}};
  for (const Case& c : cases) {
    TReplayHeader h;
    h.Version = 103;
    h.MapName = "stage.map";
    h.FrameCount = 1;
    h.Level = c.level;
    WriteReplayFile(Save("level.rec"), h, {TReplayFrame{}});
    LevelFactor = 1.0f;
    game.Finished = false;
    MakeWorld();
    p->LoadReplay(Save("level.rec"));
    ASSERT_TRUE(p->Playing) << int(c.level);
    EXPECT_EQ(LevelFactor, c.during) << int(c.level);
    EndWorld();
    EXPECT_EQ(LevelFactor, 1.0f) << int(c.level);  // the setting is back once the player is gone
  }
  // A level byte beyond the five levels is refused.
  TReplayHeader h;
  h.Version = 103;
  h.MapName = "stage.map";
  h.Level = 6;
  WriteReplayFile(Save("level.rec"), h, {});
  game.Finished = false;
  MakeWorld();
  p->LoadReplay(Save("level.rec"));
  EXPECT_FALSE(p->Playing);
  EXPECT_EQ(LevelFactor, 1.0f);
}

TEST_F(ReplayTest, EnterDuringPlaybackEndsIt) {
  StartRecording();
  for (int i = 0; i < 5; ++i) LiveFrame(Keys({}), 16);
  EndWorld();
  MakeWorld();
  p->LoadReplay(Save("RE_000.rec"));
  PlayStep();
  env.hp.scriptedInput->Queue(Keys({kEnter}));
  PlayStep();
  EXPECT_TRUE(game.Finished);
}

TEST_F(ReplayTest, RandomDemoPick) {
  MakeWorld();
  p->PlayRandomReplay();  // no replay at all
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(stack.Pop(), gmTitle);
  EndWorld();
  for (int i = 0; i < 4; ++i) {
    StartRecording();
    LiveFrame(Keys({}), 16);
    LiveFrame(Keys({}), 16);
    EndWorld();
  }
  // Each new world re-seeds the runtime generator, yet the picks differ from
  // world to world, and the pick draws from neither of the simulation's generators.
  std::set<std::string> picks;
  for (int i = 0; i < 24; ++i) {
    game.Finished = false;
    MakeWorld();
    const uint32_t seed = RandSeed;
    const int32_t index = w->RandomIndex;
    p->PlayRandomReplay();
    EXPECT_TRUE(p->Playing);
    EXPECT_EQ(RandSeed, seed);
    EXPECT_EQ(w->RandomIndex, index);
    const std::string log = env.RunLog();
    const std::string line = log.substr(log.rfind("Qel Replay @ "));
    picks.insert(line.substr(0, line.find(".rec") + 4));
    EndWorld();
  }
  // Four files, 24 picks: all alike has a chance of 4 in 4^24.
  EXPECT_GT(picks.size(), 1u);
}

// A replay that cannot be written: the teardown goes on, the log names the
// file and the system's cause, no file or temporary is left, and a line for
// the player waits for the next screen that shows it.
TEST_F(ReplayTest, FailedWriteIsLoggedWithItsCauseAndToldToThePlayer) {
  using testing_support::WriteFailure;
  for (const WriteFailure& f : testing_support::WriteFailures()) {
    SCOPED_TRACE(f.name);
    TakePlayerNotices();
    env.dir.Write(kRunLog, "");
    std::vector<std::string> earlier;
    ListFiles(earlier, SaveDir, "rec");
    for (const std::string& name : earlier) std::remove((SaveDir + name).c_str());
    StartRecording();
    for (int i = 0; i < 3; ++i) LiveFrame(Keys({kRight}), 16);
    if (!ArmWriteFailure(f, SaveDir, "RE_000.rec")) {
      std::printf("skipped: %s cannot be made here\n", f.name);
      EndWorld();
      continue;
    }
    EndWorld();
    DisarmWriteFailure(f, SaveDir, "RE_000.rec");
    const std::string log = env.RunLog();
    EXPECT_EQ(testing_support::ErrLinesWith(log, {"RE_000.rec\"", f.cause}), 1u) << log;
    EXPECT_EQ(TakePlayerNotices(), std::vector<std::string>{plat::Cp932(kReplayNotSavedText)});
    std::vector<std::string> left;
    ListFiles(left, SaveDir, "*");
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
  }
  // Written as it should: nothing for the player.
  StartRecording();
  LiveFrame(Keys({}), 16);
  EndWorld();
  EXPECT_TRUE(env.dir.Exists("save/RE_000.rec"));
  EXPECT_FALSE(PlayerNoticesWaiting());
}

}  // namespace
