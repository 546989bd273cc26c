// The player: construction, controls and dispatch, level-up, exits and map
// changes, the time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "actors/DamageNumbers.h"
#include "actors/ScoreTally.h"
#include "engine/Effects.h"
#include "platform/Cp932.h"
#include "tests/actors/PlayerFixture.h"

using namespace playerfx;

namespace {

// Drives a player through a simulated world and checks what it does with keys, queued commands,
// experience, exits and the clock. A test builds the world with MakeWorld, puts the player down
// with Place, then either feeds key states through Frame or calls a player method directly, and
// reads the result from the player, the world, the message lines or the run log. MakeWorld has to
// come first, since the other steps work on the world and player it creates. A button test runs an
// empty frame before its press, because a key already down in the first frame is not taken as
// pressed.
class PlayerTest : public PlayerWorld {
 protected:
  void SetUp() override {
    MakeWorld();
    Place(300, 0, 200);
  }
  // Compares whole lines byte for byte, so the argument must already be in code page 932; callers
  // wrap their Japanese literals in plat::Cp932.
  int32_t Count(const std::string& cp932) const {
    int32_t n = 0;
    for (const std::string& l : Lines()) n += l == cp932 ? 1 : 0;
    return n;
  }
};

TEST_F(PlayerTest, ConstructionSetsUpTheCharacterAndItsDisplays) {
  EXPECT_EQ(p->TimeLeft, 600000);
  EXPECT_EQ(p->PlayerNo, 1);
  EXPECT_EQ(p->Name, plat::Cp932("プレーヤー"));
  EXPECT_EQ(p->MaxHP, 150);
  EXPECT_EQ(p->GaugeRate, 100);
  EXPECT_EQ(p->BodySheet, "SP09.BMP");
  ASSERT_NE(p->Info, nullptr);
  ASSERT_NE(p->NextArrow, nullptr);
  EXPECT_TRUE(p->NextArrow->Visible);
  EXPECT_EQ(p->Info->Player, p);
  // The panel and the arrow come first in the world; the gauge starts full.
  EXPECT_EQ(w->ObjectAt(0), p->Info);
  EXPECT_EQ(w->ObjectAt(1), p->NextArrow);
  Frame(Keys({}));
  EXPECT_EQ(p->Gauge, p->GaugeMax);
}

TEST_F(PlayerTest, ButtonOneBecomesCommand32AndAttackAWithSkill6) {
  Frame(Keys({}));
  Frame(Keys({kPunch}));
  EXPECT_EQ(p->State, 6);
  EXPECT_TRUE(p->InAttack);
  EXPECT_EQ(p->Poses, (std::vector<int32_t>{40, 42, 42, 43}));
}

TEST_F(PlayerTest, HeldIntoTheFirstFrameIsNoPress) {
  Frame(Keys({kPunch}));
  Frame(Keys({kPunch}));
  EXPECT_EQ(p->State, stStand);
}

TEST_F(PlayerTest, DoubleTapRunsUnlessBothSidesHeldOrAnotherKeyReleasedBetween) {
  struct Case {
    const char* name;
    std::vector<plat::StateSet> frames;
    int32_t state;
  };
  // Each frame lasts 30 ms, so the two presses of right are 60 ms apart in the first two rows and
  // 90 ms in the third. That is far quicker than the 400 ms of the slow-tap test, so it is the
  // other key that spoils the run.
  const std::vector<Case> cases = {
      {"double tap", {Keys({}), Keys({kRight}), Keys({}), Keys({kRight})}, stRun},
      {"left held", {Keys({kLeft}), Keys({kLeft, kRight}), Keys({kLeft}), Keys({kLeft, kRight})}, stWalk},
      {"up released between", {Keys({}), Keys({kRight}), Keys({kUp}), Keys({}), Keys({kRight})}, stWalk},
  };
  for (const Case& c : cases) {
    // A new world for each row keeps the taps of one case out of the next.
    MakeWorld();
    Place(300, 0, 200);
    Frame(Keys({}), 200);  // past the first 150 ms, in which a single press runs
    for (const plat::StateSet& s : c.frames) Frame(s, 30);
    EXPECT_EQ(p->State, c.state) << c.name;
  }
}

TEST_F(PlayerTest, SlowSecondTapWalks) {
  Frame(Keys({}), 20);
  // Right goes down here and again two 200 ms frames later, so the presses are 400 ms apart, too
  // far for a double tap.
  Frame(Keys({kRight}), 200);
  Frame(Keys({}), 200);
  Frame(Keys({kRight}), 200);
  EXPECT_EQ(p->State, stWalk);
  EXPECT_EQ(p->DirX, 1);
}

TEST_F(PlayerTest, CancelWindowTakesOnlyListedIds) {
  Frame(Keys({}));
  TSkillBuffer& buf = p->Keys->Skills;
  buf.AddSkill(32, 0);
  buf.AddSkill(33, 0);
  // Finding no listed id leaves the buffer as it was: 32 and 33 are both still queued.
  EXPECT_EQ(p->TakeCancelCommand(), -1);
  EXPECT_EQ(buf.Count(), 2);
  buf.AddSkill(0, 0);
  buf.AddSkill(6, 0);
  // A successful take empties the whole buffer: 0 is returned, and the 6 behind it goes along with
  // the unlisted 32 and 33.
  EXPECT_EQ(p->TakeCancelCommand(), 0);
  EXPECT_EQ(buf.Count(), 0);
}

TEST_F(PlayerTest, CancelDuringAnAttackStartsTheNewActionButNotInRapidSkills) {
  Frame(Keys({}));
  Frame(Keys({kPunch}));
  ASSERT_EQ(p->State, 6);
  // Stamped with the current time, so the command has no age when Control reads it on the next
  // line.
  p->Keys->Skills.AddSkill(0, p->Now());
  p->Control();
  EXPECT_EQ(p->State, 23);
  p->State = 27;  // a rapid skill: the command is taken and lost
  p->Keys->Skills.AddSkill(0, p->Now());
  p->Control();
  EXPECT_EQ(p->State, 27);
  EXPECT_EQ(p->Keys->Skills.Count(), 0);
}

TEST_F(PlayerTest, StaleCommandsAreDropped) {
  Frame(Keys({}));
  w->SetTime(10000);
  // Pins the age limit at its edge: at time 10000 a stamp of 9500 is 500 ms old and dropped, while
  // 9501 is 499 ms old and still returned.
  p->Keys->Skills.AddSkill(32, 9500);
  EXPECT_EQ(p->PopCommand(), kNoCommand);
  p->Keys->Skills.AddSkill(32, 9501);
  EXPECT_EQ(p->PopCommand(), 32);
  EXPECT_EQ(p->PopCommand(), kNoCommand);
}

TEST_F(PlayerTest, DispatchTable) {
  struct Case {
    int32_t id, state;
    size_t poses;
  };
  // Each row gives the command id, the state it must lead to and the number of poses then loaded.
  // An id that starts nothing leaves the player standing with 8 poses.
  const Case cases[] = {{0, 23, 7},  {3, 24, 10}, {6, 27, 11}, {13, 18, 3}, {15, 30, 4},
                        {36, 45, 32}, {37, stBackDodge, 6}, {40, stSideDodge, 6},
                        {204, stStand, 8}, {99, stStand, 8}};  // 204: no one to throw
  for (const Case& c : cases) {
    MakeWorld();
    Place(300, 0, 200);
    Frame(Keys({}));
    p->DoCommand(c.id);
    EXPECT_EQ(p->State, c.state) << c.id;
    EXPECT_EQ(p->Poses.size(), c.poses) << c.id;
  }
}

TEST_F(PlayerTest, NoCommandActsWithAnEmptyGauge) {
  Frame(Keys({}));
  // No frame runs between this and the DoCommand calls, so no update can recompute the gauge and
  // all three ids meet the 0.
  p->Gauge = 0;
  for (int32_t id : {32, 18, 204}) {
    p->DoCommand(id);
    EXPECT_EQ(p->State, stStand) << id;
  }
}

TEST_F(PlayerTest, Id15OnAPlatformIsTheAirborneVersion) {
  Frame(Keys({}));
  worldfx::Probe* block = worldfx::AddProbe(*w, "b", nullptr);
  // A non-null Platform is what separates this from the dispatch table, where the same id 15 gives
  // state 30.
  p->Platform = block;
  p->DoCommand(15);
  EXPECT_EQ(p->State, 31);
}

TEST_F(PlayerTest, JumpUsesThePlayersHeights) {
  Frame(Keys({}));
  p->DoCommand(18);
  EXPECT_EQ(p->State, stAir);
  EXPECT_EQ(p->SpeedY, 350);
  EXPECT_EQ(p->WalkSpeed[1], 250);
  EXPECT_EQ(p->DirX, 0);
}

TEST_F(PlayerTest, LearnedQuarterCirclesYieldTheirCommands) {
  Frame(Keys({}));
  p->Notify(5, 36);
  EXPECT_EQ(Count(plat::Cp932("必殺技「") + SkillNames[36] + plat::Cp932("」を習得した！！")), 1);
  const int down = kDown, right = kRight;
  // Two quarter circles from down to right with a neutral frame between them, the punch joining
  // while right is still held. At 30 ms a frame, the punch comes 210 ms after the first down.
  for (const plat::StateSet& s : {Keys({down}), Keys({down, right}), Keys({right}), Keys({}), Keys({down}),
                                  Keys({down, right}), Keys({right}), Keys({right, kPunch})})
    Frame(s, 30);
  EXPECT_EQ(p->State, 36);
  p->Notify(5, 0);  // teaches nothing, says nothing
  EXPECT_EQ(Count(plat::Cp932("必殺技「") + SkillNames[36] + plat::Cp932("」を習得した！！")), 1);
}

// Gives every level the same cost and gains, so the expected values are simple sums: 100
// experience a level, and 10 more MaxHP, as in 150 + 10 = 160.
class LevelTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    LevelExpNeed.fill(100);
    for (auto& r : LevelStatInc) r = {10, 2, 1};
    for (auto& r : LevelSpeedInc) r = {5, 0, 0};
  }
};

TEST_F(LevelTest, OneLevelPerCallWithTheExcessCarried) {
  p->Exp = 250;
  // Notify adds the 40 to the score and also runs the level check. That check takes one level
  // only: 250 - 100 leaves 150, which would pay for another, but it waits for the next call.
  p->Notify(1, 40);
  EXPECT_EQ(p->Score, 40);
  EXPECT_EQ(p->Level, 2);
  EXPECT_EQ(p->Exp, 150);
  EXPECT_EQ(p->MaxHP, 160);
  // Only the maximum rises; current HP stays at 150, so a level-up does not heal.
  EXPECT_EQ(p->HP, 150);
  EXPECT_EQ(p->AP, 17);
  EXPECT_EQ(p->Defence, 10);
  EXPECT_EQ(p->WalkSpeed[0], 101);
  EXPECT_EQ(Count(plat::Cp932("なんか足が速くなった気がした")), 1);
  EXPECT_EQ(Count(plat::Cp932("スタミナがついたみたいだ")), 1);
  p->CheckLevelUp();
  EXPECT_EQ(p->Level, 3);
  EXPECT_EQ(p->Exp, 50);
  // One banner object per level gained; no frame has run, so both are still in the world.
  EXPECT_EQ(worldfx::AllOf<TLevelUp>(*w).size(), 2u);
}

TEST_F(LevelTest, CapAt50AndZeroRecordsShowOnlyTheBanner) {
  p->Level = 50;
  p->Exp = 100000;
  // At level 50 the check neither raises the level nor spends experience, so the 100000 is still
  // there for the second half of the test.
  p->CheckLevelUp();
  EXPECT_EQ(p->Level, 50);
  EXPECT_EQ(p->Exp, 100000);
  p->Level = 1;
  LevelStatInc[0] = {0, 0, 0};
  LevelSpeedInc[0] = {0, 0, 0};
  const size_t before = Lines().size();
  p->CheckLevelUp();
  // Three lines appear even with every increment at zero, so any message about a stat or speed
  // gain would push the count past this.
  EXPECT_EQ(Lines().size(), before + 3);
}

// Writes two maps before the world loads the first. Exit number 1 in the cell is the index into
// both ExitTargets and ArrivalPoints, and the arrival point belongs to the map being left, not to
// the one entered. Targets are named without the .map extension.
class ExitTest : public PlayerWorld {
 protected:
  void SetUp() override {
    LevelExpNeed.fill(1000);  // no level-up gets in the way of the arrival lines
    TMapBlock a = OpenBlock("A");
    a.Cell(10, 10).Exit = 1;
    a.ExitTargets[1] = "b";
    a.ArrivalPoints[1] = TPos3{100, 0, 200};
    WriteMap("a.map", a);
    TMapBlock b = OpenBlock(plat::Cp932("裏通り"));
    b.MapNumber = 0;
    b.MusicName = "";
    WriteMap("b.map", b);
    MakeWorld("a.map");
    // The foot tile ((x + 28) >> 4, (z + 56) >> 4) is the exit cell (10, 10).
    Place(132, 0, 104);
    Frame(Keys({}));
  }
};

TEST_F(ExitTest, ClosedExitIsWalkedOver) {
  // CompleteArea has not been called and the arrow is hidden, so standing on the exit cell does
  // nothing.
  p->NextArrow->Visible = false;
  Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "a.map");
}

TEST_F(ExitTest, OpenExitChangesMapAtTheArrivalPoint) {
  p->CompleteArea();
  Frame(Keys({}));
  ASSERT_EQ(w->Map->MapName, "b.map");
  // Arrivals are shifted by 16 px per player ID on both axes, and Z is moved back a further 48: ID
  // 0 lands at (100, 152), ID 1 at (116, 168).
  EXPECT_EQ(p->Pos.X, 100 + 16 * p->ID);
  EXPECT_EQ(p->Pos.Z, 200 + 16 * p->ID - 48);
  EXPECT_EQ(p->SaveRecord.SavedMap, "a.map");
  EXPECT_EQ(p->EntryPos[0], 100 + 16 * p->ID);
  // A quota of 0 completes the district at once.
  EXPECT_TRUE(p->NextArrow->Visible);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], plat::Cp932("裏通り") + plat::Cp932("にやってきた"));
  EXPECT_EQ(lines.back(), plat::Cp932("次へ進め！！"));
}

TEST_F(ExitTest, AreaMapKeepsExitsShutWhileEnemiesLive) {
  TMapBlock a = OpenBlock("A");
  a.AreaNumber = 3;
  a.Cell(10, 10).Exit = 1;
  a.ExitTargets[1] = "b";
  WriteMap("a.map", a);
  // The world already holds the old a.map, so the rewritten file takes effect only when loaded
  // again.
  w->Map->LoadMap("a.map");
  p->CompleteArea();
  w->EnemiesAlive = 1;
  Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "a.map");
  // The player has not moved off the cell, so the exit is tested again in later frames and opens
  // once the last enemy is gone.
  w->EnemiesAlive = 0;
  Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "b.map");
}

TEST_F(ExitTest, ExitWhoseTargetVanishedIsLoggedOncePerEntry) {
  p->CompleteArea();
  std::filesystem::remove(env.dir / "map/b.map");
  for (int i = 0; i < 4; ++i) Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "a.map");
  const std::string log = env.RunLog();
  const std::string line = plat::Cp932("ERR:マップb.mapが読み込めません");
  // Equal first and last positions mean at most one match, but they are also equal when there is
  // none, hence the second check.
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_NE(log.find(line), std::string::npos);
}

// A foot tile far outside the map (a damaged replay's start point) is no
// exit and does not overflow the cell number.
TEST_F(ExitTest, FootTileFarOutsideTheMapIsNoExit) {
  p->CompleteArea();
  // The foot tile is (300 + 28) >> 4 = 20 and (-61496 + 56) >> 4 = -3840: a column inside the map,
  // but a row far above it.
  Place(300, 0, -61496);
  Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "a.map");
}

TEST_F(ExitTest, MissingMapIsLoggedAndNothingChanges) {
  const TPos3 before = p->Pos;
  p->GoToMap("nowhere", 1);
  EXPECT_EQ(w->Map->MapName, "a.map");
  EXPECT_EQ(p->Pos, before);
  EXPECT_NE(env.RunLog().find(plat::Cp932("ERR:マップnowhere.mapが読み込めません")), std::string::npos);
}

// A target that cannot be loaded, for each way it can fail: nothing moves,
// the palette is not faded and the volumes stay, and the failure is logged
// once for the entry onto the exit cell.
TEST_F(ExitTest, FailedChangeLeavesPlayerPaletteAndVolumesAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"missing", [&] { std::filesystem::remove(env.dir / "map/b.map"); }},
      {"short", [&] {
         std::vector<uint8_t> bytes = EncodeMapFile(OpenBlock("B"), {}, {});
         // One byte less than a full map block, so the file exists but cannot be read whole.
         bytes.resize(kMapBlockSize - 1);
         env.dir.Write("map/b.map", std::string(bytes.begin(), bytes.end()));
       }},
      {"no chip sheet", [&] {
         // Here the map file itself is complete; the failure comes later, from the chip sheet it
         // names.
         TMapBlock b = OpenBlock("B");
         b.ChipSheetName = "nochip";
         WriteMap("b.map", b);
       }},
  };
  const std::string line = plat::Cp932("ERR:マップb.mapが読み込めません");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWorld("a.map");
    Place(132, 0, 104);
    p->CompleteArea();
    // Each case sets up b.map itself, since the file left by the previous case is still on disk.
    c.make();
    FullScreenOpt = true;  // the fade runs only in full screen
    env.Clock().step = 7;
    SetAllVolumes(-123);
    // Brings the display palette up to date before it is copied, so a later difference can only
    // come from the frames below.
    w->Pal->Apply();
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(env.Display().palette),
                                      reinterpret_cast<const uint8_t*>(env.Display().palette) + sizeof env.Display().palette);
    // The log runs on across the cases, so only what is added after this point is searched.
    const std::string logBefore = env.RunLog();
    const TPos3 pos = p->Pos;
    for (int i = 0; i < 3; ++i) Frame(Keys({}));
    // Both settings outlast this pass of the loop, so they are put back before the next world is
    // built.
    FullScreenOpt = false;
    env.Clock().step = 0;
    EXPECT_EQ(w->Map->MapName, "a.map");
    EXPECT_EQ(p->Pos, pos);
    EXPECT_EQ(p->EntryPos[0], 132);
    const std::vector<uint8_t> after(reinterpret_cast<const uint8_t*>(env.Display().palette),
                                     reinterpret_cast<const uint8_t*>(env.Display().palette) + sizeof env.Display().palette);
    EXPECT_EQ(after, before);
    for (const auto& ch : env.hp.recordingSound->channels) EXPECT_EQ(ch.volume, -123);
    const std::string log = env.RunLog().substr(logBefore.size());
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line));
    // No second error of any kind may accompany the one for the map.
    EXPECT_EQ(log.find("ERR:"), log.rfind("ERR:"));
  }
}

TEST_F(ExitTest, ChangeIntoTheSameMapFileRunsTheAreaTest) {
  // An exit of a that leads back to a: the district is complete, so the
  // change ends with the NEXT arrow and its line.
  TMapBlock a = OpenBlock("A");
  a.Cell(10, 10).Exit = 1;
  a.ExitTargets[1] = "a";
  a.ArrivalPoints[1] = TPos3{300, 0, 300};
  WriteMap("a.map", a);
  MakeWorld("a.map");
  Place(132, 0, 104);
  p->CompleteArea();
  // Hidden again after CompleteArea, so the arrow seen below must have been switched on by the map
  // change.
  p->NextArrow->Visible = false;
  Frame(Keys({}));
  EXPECT_EQ(w->Map->MapName, "a.map");
  EXPECT_EQ(p->Pos.X, 300 + 16 * p->ID);
  EXPECT_TRUE(p->NextArrow->Visible);
  EXPECT_EQ(Lines().back(), plat::Cp932("次へ進め！！"));
  // The exits reopened by the area test: all eight.
  EXPECT_EQ(w->Map->ExitOpenFlags, (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
}

TEST_F(PlayerTest, TimeLimitRunsOutIntoTheBanner) {
  p->SetTimeLimit(30);
  Frame(Keys({}));
  Frame(Keys({}));
  EXPECT_FALSE(p->TimeOverFlag);
  Frame(Keys({}));
  EXPECT_TRUE(p->TimeOverFlag);
  EXPECT_EQ(p->HP, 0);
  EXPECT_EQ(worldfx::AllOf<TTimeOver>(*w).size(), 1u);
}

TEST_F(PlayerTest, TimeBonusOnlyAfterAClear) {
  p->TimeLeft = 123421;
  EXPECT_EQ(p->TimeBonus(), 0);
  game.StageCleared = true;
  // The bonus is the time left rounded down to a full hundred: 123421 gives 123400.
  EXPECT_EQ(p->TimeBonus(), 123400);
}

TEST_F(PlayerTest, KnockedOutPlayerStartsTheTallyWhenFreed) {
  Frame(Keys({}));
  p->HP = 0;
  p->Dead = true;
  // This frame frees the player, so the checks after it read only the world and the log, not p.
  Frame(Keys({}));
  int tallies = 0;
  for (TMover* m : w->Objects()) tallies += dynamic_cast<TPointManager*>(m) != nullptr ? 1 : 0;
  EXPECT_EQ(tallies, 1);
  EXPECT_EQ(w->PlayerCount, 0);
  EXPECT_NE(env.RunLog().find(plat::Cp932("プレーヤーがやられた")), std::string::npos);
}

TEST_F(PlayerTest, ButtonAfterAClearTriggersTheClearTimer) {
  Frame(Keys({}));
  game.StageCleared = true;
  Frame(Keys({kKick}));
  EXPECT_EQ(p->ClearTimer, nullptr);  // freed in the same frame
  EXPECT_TRUE(game.Finished);
  // The cleared stage leaves its follow-up mode on the stack, and Pop takes it off again.
  EXPECT_EQ(stack.Pop(), gmClearBase);
}

TEST_F(PlayerTest, EscapeEndsTheMode) {
  Frame(Keys({}));
  Frame(Keys({kEsc}));
  EXPECT_TRUE(game.Finished);
}

}  // namespace
