#include <gtest/gtest.h>

#include "engine/PhysicsBody.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// A body with a 16 x 8 px footprint at its position and a 32-px vertical
// extent; it logs the physics hooks.
class Body : public TMoverEX {
 public:
  Body(TMoverList* w, Log* log) : TMoverEX(w), Out(log) {}
  void BeforeMove() override {
    Footprint = MakeRect(FixedPos.X, FixedPos.Z, FixedPos.X + 16000, FixedPos.Z + 8000);
    TopY = FixedPos.Y - 32000;
    BottomY = FixedPos.Y + BottomExtra;
  }
  void SetFootBox(std::array<bool, 3> m) override {
    const int32_t dx = m[0] ? VX : 0;
    const int32_t dz = m[2] ? VZ : 0;
    FootBox = MakeRect(Footprint.Left + dx, Footprint.Top + dz, Footprint.Right + dx, Footprint.Bottom + dz);
  }
  void Landed() override { Say("L"); }
  void Bounced() override { Say("Bo" + std::to_string(SpeedY)); }
  void LeftPlatform() override { Say("LP"); }
  void Blocked() override { Say("B"); }
  void HitWall() override { Say("W"); }

  Log* Out;
  int32_t BottomExtra = 0;

 private:
  void Say(const std::string& s) {
    if (Out != nullptr) Out->push_back(s);
  }
};

// A solid block (Kind 2): footprint x0..x1, z0..z1 in px, top at topY px.
class Block : public TMover {
 public:
  Block(TMoverList* w, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t topY) : TMover(w) {
    Kind = mkSolid;
    Footprint = MakeRect(x0 * 1000, z0 * 1000, x1 * 1000, z1 * 1000);
    TopY = topY * 1000;
  }
};

class MoverEXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = env.MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
  }
  Body* AddBody(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<Body>(*w, TPos3{x, y, z}, &log);
  }
  Block* AddBlock(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t topY) {
    Block* b = new Block(w.get(), x0, z0, x1, z1, topY);
    w->AddMover(b);
    return b;
  }
  // One physics step of b at game time t.
  // b falling from the fixed-point position p, its jump started at time 0.
  static void FallFrom(Body* b, const TPos3& p) {
    b->FixedPos = p;
    b->MoveFlags = mfFall;
    b->JumpStart = 0;
    b->JumpStartPos = b->FixedPos;
  }
  void StepAt(Body* b, int32_t t, int32_t delta) {
    w->SetTime(t);
    b->Delta = delta;
    b->Move();
  }

  WorldEnv env;
  std::unique_ptr<TMoverList> w;
  Log log;
};

TEST_F(MoverEXTest, CreationDefaults) {
  w->SetTime(1234);
  Body* b = AddBody(0, 0, 0);
  EXPECT_TRUE(b->MapCollision);
  EXPECT_TRUE(b->PlatformCollision);
  EXPECT_EQ(b->JumpStart, 1234);
  EXPECT_EQ(b->BounceMin, 100);
  EXPECT_EQ(b->BounceDamping, 1.5f);
  EXPECT_EQ(b->MoveFlags, 0);
  EXPECT_EQ(b->JumpStartPos, (TPos3{0, 0, 0}));
}

// y = SafeRound(0.5 t^2 - SpeedY t + y0): every odd t is a tie, rounded to even.
TEST_F(MoverEXTest, ArcIsClosedFormWithTiesToEven) {
  struct Case {
    int32_t t, speedY, y0, y;
  };
  const Case cases[] = {
      {1, 0, -1000000, -1000000}, {3, 0, -1000000, -999996}, {5, 0, -1000000, -999988},
      {7, 0, -1000000, -999976},  {300, 300, 0, -45000},     {100, 300, -5000, -30000},
  };
  for (const Case& c : cases) {
    Body* b = AddBody(10, 0, 10);
    b->MoveFlags = mfFall;
    b->SpeedY = c.speedY;
    b->JumpStart = 0;
    b->JumpStartPos = TPos3{0, c.y0, 0};
    b->FixedPos.Y = c.y0;
    StepAt(b, c.t, 16);
    EXPECT_EQ(b->FixedPos.Y, c.y) << "t " << c.t;
    EXPECT_EQ(b->PrevPos.Y, c.y0);
    EXPECT_EQ(b->VY, c.y - c.y0);
    EXPECT_EQ(b->Pos.Y, c.y / 1000);
    b->Dead = true;
  }
}

TEST_F(MoverEXTest, LaunchAt300PeaksAt45PxAndLandsAfter600ms) {
  Body* b = AddBody(10, 0, 10);
  b->MoveFlags = mfFall;
  b->SpeedY = 300;
  int32_t apex = 0;
  int32_t landedAt = -1;
  for (int32_t t = 0; t <= 640; t += 20) {
    StepAt(b, t, 20);
    apex = std::min(apex, b->FixedPos.Y);
    if (landedAt < 0 && !log.empty()) landedAt = t;
  }
  EXPECT_EQ(apex, -45000);
  EXPECT_EQ(landedAt, 620);  // y = 0 at exactly 600 ms is not below the ground
  EXPECT_EQ(b->FixedPos.Y, 0);
  EXPECT_EQ(b->VY, 0);
  // Without Bounce the fall bit stays set: Landed comes every frame.
  EXPECT_EQ(Joined(log), "L L");
}

TEST_F(MoverEXTest, StillArcLandsAsSoonAsTimePasses) {
  Body* b = AddBody(10, 0, 10);
  b->MoveFlags = mfFall;
  StepAt(b, 0, 0);
  EXPECT_TRUE(log.empty());
  StepAt(b, 16, 16);
  StepAt(b, 32, 16);
  EXPECT_EQ(Joined(log), "L L");
  EXPECT_EQ(b->FixedPos.Y, 0);
}

TEST_F(MoverEXTest, BouncesLoseSpeedByTheDampingUntilBelowTheMinimum) {
  struct Case {
    int32_t speed;
    float damping;
    const char* bounces;
  };
  const Case cases[] = {{300, 1.5f, "Bo200 Bo133 Bo89"}, {101, 2.0f, "Bo50"}, {100, 1.5f, ""}};
  for (const Case& c : cases) {
    log.clear();
    Body* b = AddBody(10, 0, 10);
    b->MoveFlags = mfFall;
    b->Bounce = true;
    b->SpeedY = c.speed;
    b->BounceDamping = c.damping;
    for (int32_t t = 0; t <= 3000; t += 10) StepAt(b, t, 10);
    EXPECT_EQ(Only(log, "Bo"), c.bounces) << c.speed;
    EXPECT_EQ(b->FixedPos.Y, 0);
    b->Dead = true;
  }
}

TEST_F(MoverEXTest, BelowGroundIsLiftedToOneAndNoFlagsMeansNoDisplacement) {
  Body* b = AddBody(10, 0, 10);
  b->FixedPos.Y = 500;
  b->VX = b->VY = b->VZ = 7;
  StepAt(b, 16, 16);
  EXPECT_EQ(b->FixedPos.Y, 1);
  EXPECT_EQ(b->VX, 0);
  EXPECT_EQ(b->VY, 0);
  EXPECT_EQ(b->VZ, 0);
}

TEST_F(MoverEXTest, WalkMovesByDeltaTimesSpeedAndZeroBecomesOne) {
  Body* b = AddBody(0, 0, 0);
  b->MoveFlags = mfWalk;
  b->SpeedX = 96;
  b->SpeedZ = 48;
  b->DirX = -1;
  b->DirZ = 1;
  b->FixedPos = TPos3{50000, 0, 0};
  StepAt(b, 16, 16);
  EXPECT_EQ(b->VX, -1536);
  EXPECT_EQ(b->VZ, 768);
  EXPECT_EQ(b->PrevPos.X, 50000);
  EXPECT_EQ(b->PrevPos.Z, 0);  // taken before the 0 becomes 1
  EXPECT_EQ(b->FixedPos, (TPos3{48464, 0, 769}));
  EXPECT_EQ(b->Pos, (TPos3{48, 0, 0}));
}

// A block whose top is more than 8 px above the feet is a wall on the blocked
// axis only; a body at most 8 px below the top may step onto it.
TEST_F(MoverEXTest, SolidBlocksStopTheBlockedAxisOrCarryTheBody) {
  AddBlock(100, 0, 200, 300, -32);  // floor of its top at y = -24 px
  struct Case {
    int32_t y;
    bool wall;
  };
  for (const Case& c : {Case{0, true}, Case{-23999, true}, Case{-24000, false}, Case{-40000, false}}) {
    log.clear();
    Body* b = AddBody(0, 0, 100);
    b->FixedPos = TPos3{83000, c.y, 100000};  // footprint right edge 100,600 after this step
    b->MoveFlags = mfWalk;
    b->SpeedX = b->SpeedZ = 100;
    b->DirX = b->DirZ = 1;
    StepAt(b, 16, 16);
    if (c.wall) {
      EXPECT_EQ(b->FixedPos.X, 83000) << c.y;
      EXPECT_EQ(b->FixedPos.Z, 101600) << c.y;
      EXPECT_EQ(Joined(log), "B") << c.y;
      EXPECT_EQ(b->Platform, nullptr);
    } else {
      EXPECT_EQ(b->FixedPos.X, 84600) << c.y;
      EXPECT_EQ(b->Platform, w->ObjectAt(0)) << c.y;
      EXPECT_EQ(Joined(log), "") << c.y;
    }
    b->Dead = true;
    w->RemoveDead();
  }
}

TEST_F(MoverEXTest, WallWithBounceAlsoCallsHitWallAndRisingBodiesTakeNoPlatform) {
  AddBlock(100, 0, 200, 300, -32);
  Body* b = AddBody(0, 0, 100);
  b->FixedPos = TPos3{83000, 0, 100000};
  b->MoveFlags = mfWalk;
  b->SpeedX = 100;
  b->DirX = 1;
  b->Bounce = true;
  StepAt(b, 16, 16);
  EXPECT_EQ(Joined(log), "B W");

  Body* up = AddBody(0, 0, 100);
  up->FixedPos = TPos3{83000, -30000, 100000};
  up->MoveFlags = mfWalk | mfFall;
  up->SpeedX = 100;
  up->DirX = 1;
  up->SpeedY = 300;
  up->JumpStart = 0;
  up->JumpStartPos = up->FixedPos;
  StepAt(up, 16, 16);
  EXPECT_LT(up->VY, 0);
  EXPECT_EQ(up->Platform, nullptr);
}

TEST_F(MoverEXTest, TheLastQualifyingBlockBecomesThePlatformAndArcsLandOnItsFloor) {
  Block* first = AddBlock(100, 0, 200, 300, -32);
  Block* second = AddBlock(100, 0, 200, 300, -40);
  Body* b = AddBody(0, 0, 100);
  FallFrom(b, TPos3{110000, -50000, 100000});
  StepAt(b, 16, 16);
  EXPECT_EQ(b->Platform, second);
  EXPECT_EQ(b->GroundLevel(), -32000);
  // Falling further: within 4 px below the floor snaps onto it.
  StepAt(b, 140, 124);  // y = -50000 + 9800 = -40200: above the floor
  EXPECT_TRUE(log.empty());
  StepAt(b, 200, 60);  // y = -30000: 2 px below the floor of -32000
  EXPECT_EQ(b->FixedPos.Y, -32000);
  EXPECT_EQ(b->Pos.Y, -32);
  EXPECT_EQ(Joined(log), "L");
  (void)first;
}

TEST_F(MoverEXTest, AFastFallPassesAPlatformFloorByMoreThan4Px) {
  AddBlock(100, 0, 200, 300, -32);  // floor at -24000
  Body* b = AddBody(0, 0, 100);
  FallFrom(b, TPos3{110000, -50000, 100000});
  StepAt(b, 0, 0);
  ASSERT_NE(b->Platform, nullptr);
  StepAt(b, 250, 80);  // y = -18750: 5,250 below the floor, still above the ground
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(b->FixedPos.Y, -18750);
}

// Leaving the platform: another block under the foot box takes over (the
// nearest floor within 8 px, the first on ties); with none, LeftPlatform
// when the moved bottom is less than 4 px below the ground level.
TEST_F(MoverEXTest, WalkingOffAPlatformReTracksOrLeavesIt) {
  struct Case {
    int32_t bottomExtra;
    const char* log;
  };
  for (const Case& c : {Case{0, "LP"}, Case{27999, "LP"}, Case{28000, ""}}) {
    w = env.MakeWorld();
    log.clear();
    Block* plat = AddBlock(100, 0, 200, 300, -32);
    Body* b = AddBody(0, 0, 100);
    b->FixedPos = TPos3{199000, -24000, 100000};
    b->MoveFlags = mfWalk;
    b->MapCollision = false;
    b->SpeedX = 1000;
    b->DirX = 1;
    b->Platform = plat;
    b->BottomExtra = c.bottomExtra;  // bottom -24000 + extra: 3999 and 4000 px-thousandths
    StepAt(b, 16, 16);
    EXPECT_EQ(b->Platform, nullptr);
    EXPECT_EQ(Joined(log), c.log) << c.bottomExtra;
  }

  // Moving diagonally, the foot box reaches blocks that neither the x nor the
  // z probe touches.
  w = env.MakeWorld();
  log.clear();
  Block* plat = AddBlock(100, 0, 200, 300, -32);
  AddBlock(215, 110, 300, 300, -20);               // floor -12000: d = 12000, too far
  Block* near1 = AddBlock(215, 110, 300, 300, -36);  // floor -28000: d = 4000
  AddBlock(215, 110, 300, 300, -28);               // floor -20000: d = 4000, later
  Body* b = AddBody(0, 0, 100);
  b->FixedPos = TPos3{199000, -24000, 100000};
  b->MoveFlags = mfWalk;
  b->MapCollision = false;
  b->SpeedX = b->SpeedZ = 1000;
  b->DirX = b->DirZ = 1;
  b->Platform = plat;
  StepAt(b, 16, 16);
  EXPECT_EQ(b->Platform, near1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(b->FixedPos, (TPos3{215000, -24000, 116000}));
}

TEST_F(MoverEXTest, AFreedPlatformIsLeftAtTheNextStep) {
  Block* plat = AddBlock(100, 0, 200, 300, -32);
  Body* b = AddBody(0, 0, 100);
  b->FixedPos = TPos3{150000, -24000, 100000};
  b->MoveFlags = mfWalk;
  b->Platform = plat;
  StepAt(b, 16, 16);
  EXPECT_EQ(b->Platform, plat);
  EXPECT_TRUE(log.empty());
  plat->Dead = true;
  w->RemoveDead();
  EXPECT_EQ(b->Platform, nullptr);
  EXPECT_EQ(b->GroundLevel(), 0);
  StepAt(b, 32, 16);
  EXPECT_EQ(Joined(log), "LP");
  StepAt(b, 48, 16);
  EXPECT_EQ(Joined(log), "LP");  // once
}

TEST_F(MoverEXTest, EachAxisMovesOnlyWhenMapAndBlocksAllowIt) {
  // Map: column 10 (x 160..175) is a wall over the whole height.
  std::array<uint8_t, kMapCellCount> floor{};
  floor.fill(1);
  for (int32_t r = 0; r < kMapRows; ++r) floor[size_t(r * kMapColumns + 10)] = 0;
  w->Map->Build(floor);
  Body* b = AddBody(0, 0, 0);
  b->Width = 32;
  b->Height = 32;
  b->FixedPos = TPos3{143500, 0, 50000};  // foot x 159 px; the step would reach 160
  b->MoveFlags = mfWalk;
  b->SpeedX = b->SpeedZ = 100;
  b->DirX = b->DirZ = 1;
  StepAt(b, 16, 16);
  EXPECT_EQ(b->FixedPos.X, 143500);
  EXPECT_EQ(b->FixedPos.Z, 51600);
  EXPECT_EQ(Joined(log), "B");
}

}  // namespace
