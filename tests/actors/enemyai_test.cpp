// The ordinary enemy's AI: think and gait, spawn placement, navigation modes
// and routing, attack decision, reactions, defeat notices and spawning.
#include <gtest/gtest.h>

#include "actors/Boss.h"
#include "actors/EnemyAI.h"
#include "engine/Effects.h"
#include "platform/Cp932.h"
#include "tests/actors/EnemyFixture.h"

namespace {

using enemyfx::EnemyTest;
using enemyfx::StubPlayer;

// A TZako1 that writes its throws and escape dodges into Said instead of carrying them out, so a
// test can compare the AI's choices as one string. The space after each entry keeps repeated calls
// apart. What it doesn't override runs as in TZako1.
class LogZako : public TZako1 {
 public:
  explicit LogZako(TMoverList* w) : TZako1(w) {}
  void Throw(int32_t skill, TPoseSeq, int32_t) override {
    // The recorded throw still begins an action, so code that looks at the fighter after the
    // decision finds it busy, as after a real throw.
    BeginAction();
    Said += "Throw" + std::to_string(skill) + " ";
  }
  void EscapeDodge(int32_t dir) override { Said += "Dodge" + std::to_string(dir) + " "; }
  std::string Said;
};

using EnemyAI = EnemyTest;

TEST_F(EnemyAI, AggressionByCrowd) {
  // Both ends of each band are listed: 2 and 3 give 5, 4 and 6 give 10, 7 and 10 give 15, 11 and
  // 20 give 20. A count below 0 is treated like one above 20 and gives 30.
  const std::pair<int32_t, int32_t> table[] = {{-1, 30}, {0, 0}, {1, 0},   {2, 5},   {3, 5},   {4, 10},
                                               {6, 10},  {7, 15}, {10, 15}, {11, 20}, {20, 20}, {21, 30}};
  for (auto [alive, bonus] : table) EXPECT_EQ(CrowdBonus(alive), bonus) << alive;
  AddPlayer(300, 0, 100);
  LogZako* e = AddEnemy<LogZako>(100, 0, 100);
  e->ThinkBase = 12;
  // Five alive lies in the band that adds 10, so Aggression becomes ThinkBase 12 + 10 = 22.
  w->EnemiesAlive = 5;
  e->LastUpdate = 777;
  e->Think();
  EXPECT_EQ(e->Aggression, 22);
  EXPECT_EQ(e->LastThink, 777);
  e->Target = nullptr;
  e->LastUpdate = 900;
  e->Think();
  EXPECT_EQ(e->LastThink, 777);  // not stamped without a target
}

TEST_F(EnemyAI, PlacedOnAUsedPointOfItsSet) {
  AddPlayer(100, 0, 300);
  w->Map->Block.SpawnPoints[0] = TPos3{0, 0, 0};
  w->Map->Block.SpawnPoints[1] = TPos3{10, 5, 20};
  w->Map->Block.SpawnPoints[3] = TPos3{60, 0, 24};  // farther from the player
  w->Map->Block.BossPoints[2] = TPos3{50, 0, 24};
  LogZako* e = AddEnemy<LogZako>(0, 0, 0);
  e->PlaceAtSpawnPoint();
  // A spawn point is a cell, and the foot, 28 right of Pos and 56 below it in Z, is what lands on
  // it. Cell (60, 24) gives Pos (932, 328), whose foot (960, 384) divides by 16 back to (60, 24).
  EXPECT_EQ(e->Pos, (TPos3{60 * 16 - 28, 0, 24 * 16 - 56}));
  EXPECT_EQ(e->Foot().X / 16, 60);
  EXPECT_EQ(e->Foot().Z / 16, 24);
  // The boss reads BossPoints and ignores SpawnPoints, where cell (60, 24) would be even farther
  // from the player.
  TBoss1* b = AddEnemy<TBoss1>(0, 0, 0);
  b->PlaceAtSpawnPoint();
  EXPECT_EQ(b->Pos, (TPos3{50 * 16 - 28, 0, 24 * 16 - 56}));
}

// Spawn points of a damaged map near the Int32 limits: the farthest point is
// still the one taken (the squared distances exceed 64 bits).
TEST_F(EnemyAI, FarthestSpawnPointAtTheInt32Limits) {
  constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  // The expected positions wrap in 32 bits. For X = 2147483647, times 16 leaves -16, and less 28
  // gives -44; for -2147483648, times 16 leaves 0, which gives -28. The comparison of distances
  // has to be done before any such wrap, or the far point would look near.
  struct Case {
    TPos3 a, b;
    TPos3 expected;  // (p.X * 16 - 28, 0, p.Z * 16 - 56), wrapped
  } cases[] = {
      {{kMax, 0, 1}, {1000, 0, 100}, {-44, 0, -40}},      // the far point first
      {{1000, 0, 100}, {kMax, 0, 1}, {-44, 0, -40}},      // and second
      {{kMax, 0, kMax}, {kMin, 0, kMin}, {-28, 0, -56}},  // 2^35 + 100 beats 2^35 - 116
      {{kMin, 0, 5}, {kMin, 0, 5}, {-28, 0, 24}},         // a tie keeps the earlier
  };
  AddPlayer(100, 0, 300);
  for (const Case& c : cases) {
    w->Map->Block.SpawnPoints.fill(TPos3{0, 0, 0});
    w->Map->Block.SpawnPoints[1] = c.a;
    w->Map->Block.SpawnPoints[4] = c.b;
    LogZako* e = AddEnemy<LogZako>(0, 0, 0);
    e->PlaceAtSpawnPoint();
    EXPECT_EQ(e->Pos, c.expected) << c.a.X << "," << c.b.X;
    e->Dead = true;
  }
}

// No spawn points are set here, so the place is drawn at random and has to be checked against the
// floor. A Pos.X of 80 to 451 puts the foot in the blocked columns (451 + 28 = 479, column 29), so
// a good part of the allowed range must be refused.
TEST_F(EnemyAI, RandomSpawnOnFreeFloorAndBoundedWithout) {
  std::array<uint8_t, kMapCellCount> cells{};
  cells.fill(1);
  for (int32_t r = 0; r < kMapRows; ++r)
    for (int32_t c = 0; c < kMapColumns; ++c)
      if (c < 30) cells[size_t(r * kMapColumns + c)] = 0;  // left part blocked
  SetCells(cells);
  for (int i = 0; i < 20; ++i) {
    LogZako* e = AddEnemy<LogZako>(0, 0, 0);
    e->PlaceAtSpawnPoint();
    EXPECT_GE(e->Pos.X, 80);
    EXPECT_LE(e->Pos.X, 1079);
    EXPECT_GE(e->Pos.Z, 20);
    EXPECT_LE(e->Pos.Z, 419);
    EXPECT_NE(w->Map->IsFloor(e->Foot().X >> 4, e->Foot().Z >> 4), 0);
    e->Dead = true;
  }
  // With no floor anywhere the search can't succeed. It must give up and log an error, since a
  // loop that waits for a free cell would never end.
  cells.fill(0);
  SetCells(cells);
  LogZako* e = AddEnemy<LogZako>(0, 0, 0);
  e->PlaceAtSpawnPoint();
  // The log holds Cp932 text while the literal here is UTF-8, so the log is converted before the
  // search.
  EXPECT_NE(plat::Cp932ToUtf8(env.RunLog()).find("ERR:敵の出現位置が見つかりません"), std::string::npos);
  TPos3 p;
  e->RandomTargetPoint(p);  // no floor at all: ends, logged
  EXPECT_EQ(p, (TPos3{0, 0, 0}));
}

// The feet of a and b are at X 368 and 468, 60 pixels to either side of the player's foot at 428.
// The first Navigate only changes the mode and still aims at the player's foot cell: 428 rounds
// down to 416. The flank point appears on the next call made in nmFlank.
TEST_F(EnemyAI, ChaseTurnsToFlankOnOppositeSides) {
  AddPlayer(400, 0, 200);
  LogZako* a = AddEnemy<LogZako>(340, 0, 200);
  LogZako* b = AddEnemy<LogZako>(440, 0, 200);
  a->ID = 6;
  b->ID = 7;
  for (LogZako* e : {a, b}) {
    e->Spacing = {40, 40, 40, 40, 40};
    e->Navigate();
    EXPECT_EQ(e->NavMode, nmFlank);
    EXPECT_EQ(e->TargetPoint, (TPos3{416, 0, 256}));  // the target's foot cell
  }
  const int32_t footX = 400 + 28;
  for (int i = 0; i < 4; ++i) {
    for (LogZako* e : {a, b}) {
      // Navigate may leave flank mode by itself, so the mode is set again before each call.
      e->NavMode = nmFlank;
      e->Navigate();
    }
    // The smallest offset is 40 + 32 = 72. On the left 428 - 72 = 356 rounds down to 352, which is
    // 76 away; on the right 500 rounds down to 496, only 68 away. Rounding shifts both points
    // left, hence the looser bound on the right.
    EXPECT_LT(a->TargetPoint.X, footX - 70);  // s + 32 >= 72 to the left
    EXPECT_GT(b->TargetPoint.X, footX + 60);
    EXPECT_EQ(a->TargetPoint.X % 16, 0);
  }
}

TEST_F(EnemyAI, FlankFallsBackToChaseWhenFar) {
  AddPlayer(400, 0, 200);
  LogZako* e = AddEnemy<LogZako>(200, 0, 200);
  e->NavMode = nmFlank;
  w->RandomIndex = 0;
  e->Navigate();
  EXPECT_TRUE(e->NavMode == nmChase || e->NavMode == nmCloseIn);
  int chase = 0;
  // At one close-in in 20, about 47 of the 50 rounds should end in chase, so a bound of 40 leaves
  // room for chance. Flank mode is set again each round because the call before has left it.
  for (int i = 0; i < 50; ++i) {
    e->NavMode = nmFlank;
    e->Navigate();
    chase += e->NavMode == nmChase;
  }
  EXPECT_GT(chase, 40);  // only Random(20) = 0 turns it to close-in
}

// A wall at column 40, rows 14..29 between the enemy's cell (30, 12) and the
// player's (50, 20). Its corners are (39, 13) and (41, 13); only (41, 13) is
// both reachable in a straight line and free of the wall towards the player.
class EnemyRoute : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    std::array<uint8_t, kMapCellCount> cells{};
    cells.fill(1);
    // The wall runs on to the last row, so the only way round it is over its upper end, through
    // the rows above 14.
    for (int32_t r = 14; r < kMapRows; ++r) cells[size_t(r * kMapColumns + 40)] = 0;
    SetCells(cells);
    // Subtracting 28 and 56 puts each foot exactly on its cell's origin: the player's at (800,
    // 320), the enemy's at (480, 192).
    player = AddPlayer(50 * 16 - 28, 0, 20 * 16 - 56);
    e = AddEnemy<LogZako>(30 * 16 - 28, 0, 12 * 16 - 56);
  }
  StubPlayer* player = nullptr;
  LogZako* e = nullptr;
};

TEST_F(EnemyRoute, RoutesOverTheNearestCorner) {
  e->Navigate();
  EXPECT_EQ(e->NavMode, nmRoute);
  EXPECT_EQ(e->RouteObstacle, w->Map->ObstacleAt(40, 20));
  // RouteObstacle counts obstacles from 1, while the corner lists are indexed from 0.
  const TPointList* corners = w->Map->Corners.GetList(e->RouteObstacle - 1);
  ASSERT_NE(corners, nullptr);
  bool isCorner = false;
  // Corners and Waypoint are both in cells. A corner is a flat point, so its Y is the row and is
  // compared with the waypoint's Z.
  for (int32_t i = 0; i < corners->PointCount(); ++i)
    isCorner |= corners->GetPoint(i).X == e->Waypoint.X && corners->GetPoint(i).Y == e->Waypoint.Z;
  EXPECT_TRUE(isCorner);
  EXPECT_EQ(e->Waypoint, (TPos3{41, 0, 13}));
  // On a route the target is the middle of the waypoint cell, in pixels: 41 * 16 + 8 = 664 and 13
  // * 16 + 8 = 216. Chasing aims at the cell's origin instead, without the 8.
  EXPECT_EQ(e->TargetPoint, (TPos3{41 * 16 + 8, 0, 13 * 16 + 8}));

  // Blocked by the map: back to chase.
  e->Blocked();
  EXPECT_EQ(e->NavMode, nmChase);
  // Reaching the waypoint cell: chase the player's foot again.
  e->NavMode = nmRoute;
  // Arrival is simulated by setting TargetTile to the waypoint; the enemy itself has not moved.
  e->TargetTile = e->Waypoint;
  e->Navigate();
  EXPECT_EQ(e->NavMode, nmChase);
  EXPECT_EQ(e->TargetPoint, (TPos3{50 * 16, 0, 20 * 16}));
}

TEST_F(EnemyRoute, AThinWallWithoutAUsableCornerLeadsToItsFoot) {
  // Both below the wall's end: (39, 13) has the wall towards the player and
  // (41, 13) is not in a straight line.
  e->SetPosition(TPos3{30 * 16 - 28, 0, 20 * 16 - 56});
  e->Navigate();
  EXPECT_EQ(e->NavMode, nmRoute);
  // The last free cell before the wall on the line to the player.
  TPoint end{};
  w->Map->TraceLine(TPoint{30, 20}, TPoint{50, 20}, end);
  EXPECT_EQ(end.X, 39);
  // The mode is still nmRoute, but the target is the origin of the last free cell, X 39 * 16 =
  // 624, and not a cell's middle as with a corner.
  EXPECT_EQ(e->TargetPoint, (TPos3{end.X * 16, 0, end.Y * 16}));
}

TEST_F(EnemyRoute, ClearLineChases) {
  // Column 38 lies before the wall and row 12 is the enemy's own, so nothing stands between them.
  // Both feet have Z 192, and the way to the player is straight to the right.
  player->SetPosition(TPos3{38 * 16 - 28, 0, 12 * 16 - 56});
  e->Navigate();
  EXPECT_EQ(e->NavMode, nmChase);
  EXPECT_EQ(e->TargetPoint, (TPos3{38 * 16, 0, 12 * 16}));
  EXPECT_EQ(e->DirX, 1);
  EXPECT_EQ(e->Facing, 1);
  e->Navigate();  // the heading comes from the previous target point
  EXPECT_EQ(e->Heading, 0);
}

// ChooseGait draws at random, so each gait is counted over many calls and only has to prevail.
// Perm and Act are put back before each draw so that it starts from a fighter free to move. State
// needs no reset before the run draw, since a walk left over from the first draw isn't counted as
// a run.
TEST_F(EnemyAI, GaitByDistance) {
  AddPlayer(800, 0, 200);
  LogZako* e = AddEnemy<LogZako>(100, 0, 200);
  int walks = 0, runs = 0;
  for (int i = 0; i < 100; ++i) {
    e->Perm = PermStand;
    e->Act = acStand;
    e->State = stStand;
    e->ChooseGait(150);
    walks += e->State == stWalk;
    e->Perm = PermStand;
    e->Act = acStand;
    e->ChooseGait(300);
    runs += e->State == stRun;
  }
  EXPECT_GT(walks, 90);
  EXPECT_GT(runs, 90);
  e->TargetPoint = e->Foot();  // there: stand
  e->Perm = PermStand;
  int stands = 0;
  for (int i = 0; i < 50; ++i) {
    e->ChooseGait(0);
    stands += e->State == stStand;
  }
  EXPECT_GT(stands, 40);
  e->InAttack = true;
  // 99 serves as a marker: if ChooseGait set any gait during an attack, the number would be
  // overwritten.
  e->State = 99;
  e->ChooseGait(300);
  EXPECT_EQ(e->State, 99);
}

TEST_F(EnemyAI, ThrowsAHelplessTargetAndRunsAtOneOutOfReach) {
  StubPlayer* p = AddPlayer(140, 0, 100);
  LogZako* e = AddEnemy<LogZako>(100, 0, 100);
  e->ReachAdjust = {0, 24, 0, -48};
  // Against the stunned target the interval is 15999 - 15000 = 999 ms, just under the 1000 ms
  // passed since the last attack ended. An interval equal to the time passed would still hold the
  // attack back.
  e->AttackInterval = 15999;  // the stun lifts the interval by 30 x 500 ms
  e->GrabChance = 50;
  e->LastUpdate = 2000;
  e->AttackEndTime = 1000;
  p->State = stStunned;
  e->AttackDecision();
  // Which of the two throws is used is left to chance, so either is accepted.
  EXPECT_TRUE(e->Said == "Throw29 " || e->Said == "Throw38 ") << e->Said;
  // The player's foot is now 100 pixels away instead of 40, out of reach, so the enemy runs at it.
  // Perm is restored first because the throw before began an action.
  p->SetPosition(TPos3{200, 0, 100});
  e->Perm = PermStand;
  e->AttackDecision();
  EXPECT_EQ(e->State, stRun);
  // Reeling: no decision at all.
  e->State = stHurt;
  e->Said.clear();
  // The stunned player is back where it was thrown before, so only the enemy's own stHurt can be
  // what prevents the throw.
  p->SetPosition(TPos3{140, 0, 100});
  e->AttackDecision();
  EXPECT_EQ(e->Said, "");
}

TEST_F(EnemyAI, SchedulesARepertoireAttack) {
  AddPlayer(140, 0, 100);
  LogZako* e = AddEnemy<LogZako>(100, 0, 100);
  e->ReachAdjust = {0, 24, 0, -48};
  // The values 100 to 131 mark the repertoire's entries, so a pending action in that range must
  // have been taken from it.
  for (int32_t i = 0; i < 32; ++i) e->Repertoire[size_t(i)] = 100 + i;
  e->AttackInterval = 500;
  e->AttackDelay = 150;
  e->GrabChance = 1000000;
  e->LastUpdate = 1000;
  e->AttackEndTime = 500;
  e->AttackDecision();
  EXPECT_EQ(e->PendingAction, -1);  // exactly the interval: not yet
  // The time passed is now 1001 - 500 = 501, one more than the interval. The attack isn't begun at
  // once: it is stored in PendingAction, with AttackDelay copied to ActionDelay as the wait before
  // it.
  e->LastUpdate = 1001;
  e->AttackDecision();
  EXPECT_GE(e->PendingAction, 100);
  EXPECT_LT(e->PendingAction, 132);
  EXPECT_EQ(e->ActionDelay, 150);
}

TEST_F(EnemyAI, Reactions) {
  AddPlayer(120, 0, 100);
  LogZako* e = AddEnemy<LogZako>(100, 0, 100);
  e->State = stLying;
  // An EscapeChance of 0 and one of 1 both mean a dodge on every call, so the three calls here and
  // the one below leave four entries.
  e->EscapeChance = 0;
  for (int i = 0; i < 3; ++i) e->React();
  EXPECT_EQ(e->Said, "Dodge1 Dodge1 Dodge1 ");
  e->EscapeChance = 1;
  e->React();
  EXPECT_EQ(e->Said, "Dodge1 Dodge1 Dodge1 Dodge1 ");

  e->State = stStand;
  e->Perm = PermStand;
  e->DodgeDistance = 48;
  e->JumpDodgeChance = 0;
  TEffect* fx = new TEffect(w.get());
  fx->SetPosition(TPos3{150, 0, 100});
  fx->Power = 5;
  fx->Attacking = true;
  fx->OwnerID = e->ID;
  w->AddMover(fx);
  e->React();
  EXPECT_EQ(e->State, stStand);  // its own effect
  // Only the owner changes between the two calls, so it was the owner check that kept the enemy
  // from jumping over its own effect.
  fx->OwnerID = e->ID + 100;
  e->React();
  EXPECT_EQ(e->State, stAir);
}

TEST_F(EnemyAI, DefeatNoticesInOrder) {
  StubPlayer* p = AddPlayer(300, 0, 100);
  LogZako* e = AddEnemy<LogZako>(100, 0, 100);
  TEnemyData d;
  d.Name = "zako";
  d.SkillTaught = 41;
  d.ScorePoints = 500;
  e->ApplyData(d);
  // Earlier notices are cleared so that the comparison covers the defeat alone. The order is part
  // of the expected string: the skill taught (41), then the score (500), then the closing notice
  // with -1.
  log.clear();
  e->OnKnockedOut();
  EXPECT_EQ(enemyfx::Joined(log), "N5:41 N1:500 N3:-1");
  EXPECT_NE(Messages().find("zakoはたおれた"), std::string::npos);
  EXPECT_EQ(w->EnemiesDefeated, 1);
  (void)p;
}

TEST_F(EnemyAI, SpawnHalvesHPAndCarriesTheItem) {
  AddPlayer(300, 0, 100);
  w->Map->Block.SpawnPoints[0] = TPos3{20, 0, 20};
  w->Map->Block.BossPoints[0] = TPos3{40, 0, 20};
  TEnemyCollectionItem item;
  item.Name = "zako1.edf";
  // An odd value shows the rounding: 81 / 2 gives 40, for HP and MaxHP alike. Further down, a
  // MaxHP of 0 gives 5 HP, so no enemy appears without any.
  item.Data.MaxHP = 81;
  item.Data.Name = "zako";
  w->EnemiesToAppear = 2;
  TEnemy* z = SpawnEnemy(w.get(), item, false, plat::Cp932("肉"));
  ASSERT_NE(dynamic_cast<TZako1*>(z), nullptr);
  EXPECT_EQ(dynamic_cast<TBoss1*>(z), nullptr);
  EXPECT_EQ(z->HP, 40);
  EXPECT_EQ(z->MaxHP, 40);
  EXPECT_EQ(z->ItemName, plat::Cp932("肉"));
  EXPECT_EQ(z->Pos, (TPos3{20 * 16 - 28, 0, 20 * 16 - 56}));
  // The same item serves for both kinds. The flag alone picks the class, and with it the set of
  // points the enemy is placed on.
  TEnemy* b = SpawnEnemy(w.get(), item, true, "");
  ASSERT_NE(dynamic_cast<TBoss1*>(b), nullptr);
  EXPECT_EQ(b->Pos, (TPos3{40 * 16 - 28, 0, 20 * 16 - 56}));
  item.Data.MaxHP = 0;
  EXPECT_EQ(SpawnEnemy(w.get(), item, false, "")->HP, 5);
  // Each of the three calls takes one from EnemiesToAppear without stopping at zero: 2 - 3 = -1.
  // Keeping within the number is up to the caller.
  EXPECT_EQ(w->EnemiesToAppear, -1);
  EXPECT_EQ(w->EnemiesAlive, 3);
}

}  // namespace

namespace datagen {
// Declared outside the unnamed namespace, because inside it this would name a different function,
// local to this file.
TEnemyData DemoEnemyData(const std::string& stem);
}

namespace {

TEST_F(EnemyAI, LyingNextToThePlayerRollsAway) {
  AddPlayer(120, 0, 100);
  // A plain TZako1, since LogZako would only record the dodge. Here the real one runs, and it
  // moves against the facing: DirX 1 with Facing -1.
  TZako1* e = AddEnemy<TZako1>(100, 0, 100);
  e->State = stLying;
  e->EscapeChance = 0;
  e->React();
  EXPECT_EQ(e->State, stBackDodge);
  EXPECT_EQ(e->DirX, 1);
  EXPECT_EQ(e->Facing, -1);
}

TEST_F(EnemyAI, ApproachesAndAttacksOverTime) {
  StubPlayer* p = AddPlayer(400, 0, 200);
  TZako1* e = AddEnemy<TZako1>(100, 0, 200);
  e->ApplyData(datagen::DemoEnemyData("zako1"));
  // Adding 28 turns the player's Pos.X into its foot, so the start distance is 428 - 128 = 300.
  // The enemy must come within 150 before the loop ends, at its first attack or after 400 steps of
  // 16 ms.
  const int32_t start = std::abs(e->Foot().X - (p->Pos.X + 28));
  bool attacked = false;
  for (int i = 0; i < 400 && !attacked; ++i) {
    Step(16);
    attacked = e->InAttack;
  }
  EXPECT_LT(std::abs(e->Foot().X - (p->Pos.X + 28)), start - 150);
  EXPECT_TRUE(attacked);
}

}  // namespace

namespace {

TEST_F(EnemyAI, SpawnFromLinesLooksUpFirstAndEndsWithTheBoss) {
  AddPlayer(300, 0, 100);
  for (const char* stem : {"zako1", "boss1"}) {
    const std::vector<uint8_t> raw = EncodeEnemyData(datagen::DemoEnemyData(stem));
    env.dir.Write(std::string("enemy/") + stem + ".edf", std::string(raw.begin(), raw.end()));
  }
  env.dir.Write("enemy/nodata.edf", "short");  // exists, but no item loads from it
  TEnemyCollection c;
  c.LoadAll();
  w->Map->Block.MapNumber = 11;
  w->Map->Block.BossLast = true;
  w->Map->Block.MaxAlive = 2;
  w->EnemiesToAppear = 3;
  // The empty line, the one without a file and the one with a path are dropped before isUsed is
  // asked. Dropped lines don't lower EnemiesToAppear; only the two zako1 lines do, from 3 to 1.
  // The boss line stays because MaxAlive is reached.
  w->SpawnLines = {"", "nodata", "missing", "../enemy/zako1", plat::Cp932("zako1,item,ジュース"), "zako1", "boss1"};
  std::vector<std::string> asked;
  auto isUsed = [&](const std::string& key) {
    asked.push_back(plat::Cp932ToUtf8(key));
    return false;
  };
  SpawnFromLines(w.get(), c, isUsed);
  EXPECT_EQ(w->EnemiesAlive, 2);  // the limit
  EXPECT_EQ(w->EnemiesToAppear, 1);
  ASSERT_EQ(w->SpawnLines.size(), 1u);
  std::vector<TEnemy*> spawned;
  for (TMover* m : w->Objects())
    if (auto* e = dynamic_cast<TEnemy*>(m)) spawned.push_back(e);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0]->ItemName, plat::Cp932("ジュース"));
  EXPECT_EQ(spawned[0]->Key, " 11  2" + datagen::DemoEnemyData("zako1").Name);
  EXPECT_EQ(spawned[0]->HP, 40);
  EXPECT_EQ(asked.size(), 3u);  // "nodata" is asked too, then skipped without data
  // The key passed to isUsed lacks the map number. The enemy's own Key has it in front, padded to
  // three places: " 11".
  EXPECT_EQ(asked[1], "  2チンピラ");

  // One defeated: the boss appears next, as the last enemy.
  spawned[0]->Dead = true;
  // Marking the enemy dead doesn't lower the count here, so it is set by hand to make room for one
  // more under the limit of 2.
  w->EnemiesAlive = 1;
  SpawnFromLines(w.get(), c, isUsed);
  EXPECT_TRUE(w->SpawnLines.empty());
  EXPECT_NE(dynamic_cast<TBoss1*>(w->Objects().back()), nullptr);
  EXPECT_EQ(w->EnemiesToAppear, 0);

  // A recently defeated line counts without appearing.
  w->SpawnLines = {"zako1"};
  w->EnemiesToAppear = 1;
  w->EnemiesAlive = 0;
  const int32_t defeated = w->EnemiesDefeated;
  SpawnFromLines(w.get(), c, [](const std::string&) { return true; });
  EXPECT_EQ(w->EnemiesDefeated, defeated + 1);
  EXPECT_EQ(w->EnemiesToAppear, 0);
}

// The data file is found without case, but its data is looked up by the exact
// name it was loaded under: a line spelt otherwise is skipped.
TEST_F(EnemyAI, SpawnLinesNameTheDataExactly) {
  AddPlayer(300, 0, 100);
  const std::vector<uint8_t> raw = EncodeEnemyData(datagen::DemoEnemyData("zako1"));
  env.dir.Write("enemy/zako1.edf", std::string(raw.begin(), raw.end()));
  TEnemyCollection c;
  c.LoadAll();
  ASSERT_EQ(c.Count(), 1);
  w->Map->Block.MaxAlive = 5;
  w->EnemiesToAppear = 3;
  w->SpawnLines = {"ZAKO1", "Zako1", "zako1"};
  // The callback may be null; then no line is taken as recently defeated.
  SpawnFromLines(w.get(), c, nullptr);
  EXPECT_TRUE(w->SpawnLines.empty());
  EXPECT_EQ(w->EnemiesAlive, 1);  // only "zako1"
  // The two skipped lines are removed from the list but take nothing from the number still to
  // appear: 3 - 1 = 2.
  EXPECT_EQ(w->EnemiesToAppear, 2);
}

}  // namespace

namespace {

// A block of wall like the demo arena's, columns 20..23 and rows 20..22, on
// open floor; the stand-in player never moves (a player who does not touch
// the pad).
class EnemyBesideAWall : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    std::array<uint8_t, kMapCellCount> cells{};
    cells.fill(1);
    for (int32_t r = 20; r <= 22; ++r)
      for (int32_t c = 20; c <= 23; ++c) cells[size_t(r * kMapColumns + c)] = 0;
    SetCells(cells);
  }
  TZako1* AddThug(int32_t x, int32_t z) {
    TZako1* e = AddEnemy<TZako1>(x, 0, z);
    e->ApplyData(datagen::DemoEnemyData("zako1"));
    return e;
  }
  bool FootOnFloor(const TEnemy& e) const {
    const TPos3 f = e.Foot();
    return w->Map->IsFloor(PixelToCell(f.X), PixelToCell(f.Z)) != 0;
  }
};

TEST_F(EnemyBesideAWall, PastTheWallsCornerItSlidesAlongAndNeverStepsInside) {
  AddPlayer(100, 0, 292);  // foot (128, 348)
  TZako1* e = AddThug(356, 312);
  // Foot (384.5, 368): just below and right of the wall's corner cell (23, 22),
  // heading for the player up and to the left, so that the first step crosses
  // into column 23 and row 22 at once.
  e->FixedPos.X = 356500;
  e->Navigate();
  e->Navigate();
  ASSERT_TRUE(FootOnFloor(*e));
  bool past = false;
  for (int i = 0; i < 1000 && !past; ++i) {
    Step(16);
    ASSERT_TRUE(FootOnFloor(*e)) << "frame " << i << ", foot " << e->Foot().X << "," << e->Foot().Z;
    past = e->Foot().X < 20 * 16;
  }
  EXPECT_TRUE(past);  // it walked on under the wall
}

TEST_F(EnemyBesideAWall, AFlankPointBehindTheWallItStandsByMakesItCloseIn) {
  // The player's foot (304, 350) is in cell (19, 21), the enemy's (310, 322)
  // in (19, 20), both beside the wall. An odd object id flanks on the right:
  // behind the wall, whose line is cut back to a cell the enemy has reached.
  StubPlayer* p = AddPlayer(276, 0, 294);
  TZako1* e = AddThug(282, 266);
  e->ID = 7;
  for (int i = 0; i < 20; ++i) {
    e->NavMode = i % 2 == 0 ? nmFlank : nmCloseIn;
    e->Navigate();
    EXPECT_EQ(e->TargetPoint, (TPos3{304, 0, 350})) << i;  // the player's foot
  }
  // In play: it closes in and attacks within a few seconds.
  e->NavMode = nmFlank;
  bool attacked = false;
  for (int i = 0; i < 600 && !attacked; ++i) {
    Step(16);
    attacked = e->InAttack;
  }
  EXPECT_TRUE(attacked);
  (void)p;
}

TEST_F(EnemyAI, AThugStruckDownByAnotherCreditsThePlayer) {
  // The collision pass pairs every object with every other and a defeat is
  // reported to the enemy's target, whoever struck the blow.
  StubPlayer* p = AddPlayer(400, 0, 100);
  TZako1* a = AddEnemy<TZako1>(100, 0, 100);
  TZako1* b = AddEnemy<TZako1>(130, 0, 100);
  a->ApplyData(datagen::DemoEnemyData("zako1"));
  b->ApplyData(datagen::DemoEnemyData("zako2"));
  b->SetHP(1, 1);
  a->State = 6;  // punching
  a->Power = a->AP;
  log.clear();
  b->Damaged(a, 0);
  Step(16);
  EXPECT_TRUE(b->KO);
  EXPECT_EQ(enemyfx::Joined(log), "N5:0 N1:700 N3:-1");
  EXPECT_EQ(p->Kills, 1);
  EXPECT_EQ(p->TotalHits, 0);  // no hit is counted on the player's side
}

}  // namespace
