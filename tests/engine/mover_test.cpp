/*
 * Tests of the mover base: creation, drawing, box building, animation, striking and the map check.
 * The probes note their callbacks as short tags in a shared log, so a test can compare both what
 * was called and in which order. Positions are kept twice, as pixels in Pos and as thousandths of
 * a pixel in FixedPos, and steps such as VX use the finer unit. Drawing computes the screen
 * position, Update builds the screen boxes from it, and TryHit and BodiesOverlap compare those
 * boxes, so a stage that is skipped has to be set by hand.
 */
#include <gtest/gtest.h>

#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// Probes come in two kinds: those made by Loose must be freed by the test, those added to the
// world go with it.
class MoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = env.MakeWorld();
    world->Map->SetScroll(false);
  }
  // The world goes first, while the log that its probes write to and the sheet that their Image
  // may point to still exist.
  void TearDown() override { world.reset(); }
  // A probe outside the world (freed by the test).
  Probe* Loose(const std::string& tag) { return new Probe(world.get(), tag, &log); }
  // A 32 x 32 sprite sheet of two frames: frame 0's left half 9, right half 10;
  // frame 1 all 11.
  TK5GL2DSurface* Sheet() {
    // Built on first use and owned by the fixture, so the returned pointer must not be freed.
    // Index 0 is transparent and no sheet pixel uses it, so after ClearBack a back buffer pixel
    // other than 0 proves that the sprite was drawn.
    if (!sheet) {
      sheet = world->Engine->CreateSurface(64, 32);
      for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) world->Engine->SetPixel(sheet.get(), x, y, x < 16 ? 9 : x < 32 ? 10 : 11);
      sheet->SetTransparentColor(0);
    }
    return sheet.get();
  }
  uint8_t BackPixel(int32_t x, int32_t y) {
    return uint8_t(world->Engine->GetPixel(world->BackBuffer.get(), x, y) & 0xFF);
  }
  void ClearBack() {
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) world->Engine->SetPixel(world->BackBuffer.get(), x, y, 0);
  }

  // Declared first and so destroyed last, because probes still log while they are freed.
  Log log;
  WorldEnv env;
  std::unique_ptr<TMoverList> world;
  std::unique_ptr<TK5GL2DSurface> sheet;
};

TEST_F(MoverTest, CreationDefaults) {
  world->SetTime(1234);
  world->AddCount = 7;
  Probe* m = Loose("m");
  // The ID is the world's AddCount at creation, and the three time stamps below start at the
  // world's time, not at 0.
  EXPECT_EQ(m->ID, 7);
  EXPECT_EQ(m->List, world.get());
  EXPECT_TRUE(m->Active);
  EXPECT_EQ(m->Born, 1234);
  EXPECT_EQ(m->LastUpdate, 1234);
  EXPECT_EQ(m->LastAnimate, 1234);
  EXPECT_EQ(m->Facing, -1);
  EXPECT_EQ(m->Width, 32);
  EXPECT_EQ(m->Height, 32);
  EXPECT_EQ(m->Depth, 0);
  EXPECT_EQ(m->Kind, mkNormal);
  // -1 marks a free slot.
  EXPECT_EQ(m->HitList, std::vector<int32_t>(16, -1));
  EXPECT_EQ(m->Pos, (TPos3{0, 0, 0}));
  EXPECT_EQ(m->FixedPos, (TPos3{0, 0, 0}));
  EXPECT_FALSE(m->Dead || m->Solid || m->Attacking || m->Vulnerable || m->MapCollision || m->Shadow);
  EXPECT_EQ(m->Image, nullptr);
  EXPECT_EQ(m->Platform, nullptr);
  m->SetPosition(TPos3{3, -4, 5});
  EXPECT_EQ(m->FixedPos, (TPos3{3000, -4000, 5000}));
  TMover::Free(m);
  EXPECT_EQ(Joined(log), "F:m");
  TMover::Free(nullptr);
}

// Screen x = (FixedPos.X - scroll) div 1000, truncating; a difference of
// exactly 0 becomes 1 first.
TEST_F(MoverTest, ScreenPositionTruncatesTowardZero) {
  struct Case {
    int32_t cx, screen;
  };
  Probe* m = AddProbe(*world, "m", nullptr);
  world->Map->ScrollX = 5000;
  world->Map->ScrollY = 7000;
  // -999 and -1001 tell truncation from rounding down, which would give -1 and -2 where 0 and -1
  // are expected.
  for (const Case& c : {Case{-1000, -1}, Case{-999, 0}, Case{0, 0}, Case{999, 0}, Case{1000, 1}, Case{-1001, -1},
                        Case{-2000, -2}}) {
    m->FixedPos = TPos3{5000 + c.cx, -3000, 10000 + c.cx};  // y + z - scroll = c.cx
    m->Draw();
    EXPECT_EQ(m->ScreenX, c.screen) << c.cx;
    EXPECT_EQ(m->ScreenY, c.screen) << c.cx;
  }
}

TEST_F(MoverTest, SpritesAreDrawnOnlyWhenOverlappingThePlayView) {
  struct Case {
    int32_t x, y;
    bool drawn;
  };
  Probe* m = AddProbe(*world, "m", nullptr);
  m->Image = Sheet();
  m->SrcRect = MakeRect(0, 0, 32, 32);
  // The view is 320 wide and 192 high. A 32-pixel sprite at -31 still shows one column or row, at
  // -32 none; at y 191 its top row is the last one in view.
  for (const Case& c : {Case{0, 191, true}, Case{0, 192, false}, Case{-31, 0, true}, Case{-32, 0, false},
                        Case{319, 0, true}, Case{320, 0, false}, Case{0, -31, true}, Case{0, -32, false}}) {
    ClearBack();
    m->SetPosition(TPos3{c.x, c.y, 0});
    m->Draw();
    // A sprite partly off the left or top edge is probed at the edge itself: for x = -31 that is
    // column 0, which shows the sprite's last column.
    const int32_t px = std::max(c.x, 0), py = std::min(std::max(c.y, 0), 239);
    EXPECT_EQ(BackPixel(px, py) != 0, c.drawn) << c.x << "," << c.y;
  }
  // DrawEnabled false: the position is still computed, nothing drawn.
  ClearBack();
  // This switch belongs to neither the probe nor the world, so it must be turned on again or later
  // tests would draw nothing.
  DrawEnabled = false;
  m->SetPosition(TPos3{10, 20, 0});
  m->Draw();
  DrawEnabled = true;
  EXPECT_EQ(m->ScreenX, 10);
  EXPECT_EQ(BackPixel(10, 20), 0);
  // Any facing other than -1 draws mirrored.
  ClearBack();
  m->Facing = 1;
  m->Draw();
  // Mirrored, the first screen column shows source column 31 (10) and the last, at 10 + 31, shows
  // source column 0 (9).
  EXPECT_EQ(BackPixel(10, 20), 10);
  EXPECT_EQ(BackPixel(41, 20), 9);
}

TEST_F(MoverTest, UpdateBuildsScreenBoxesMirroredInTheSpriteWidth) {
  Probe* m = Loose("m");
  m->ScreenX = 100;
  m->ScreenY = 50;
  m->BodyRects = {MakeRect(2, 0, 10, 8), MakeRect(0, 0, 32, 32), MakeRect(5, 6, 7, 8)};
  m->AttackRects = {MakeRect(20, 4, 40, 10), MakeRect(-8, 4, 12, 10)};
  m->Update();
  EXPECT_EQ(m->BodyBoxes[0], MakeRect(102, 50, 110, 58));
  EXPECT_EQ(m->BodyBoxes[2], MakeRect(105, 56, 107, 58));
  EXPECT_EQ(m->AttackBox, MakeRect(120, 54, 140, 60));
  m->Facing = 1;
  m->Update();
  // Mirroring swaps the edges within the width of 32: 2..10 becomes 32 - 10 = 22 to 32 - 2 = 30,
  // then ScreenX 100 is added. Heights do not change.
  EXPECT_EQ(m->BodyBoxes[0], MakeRect(122, 50, 130, 58));
  EXPECT_EQ(m->BodyBoxes[1], MakeRect(100, 50, 132, 82));
  EXPECT_EQ(m->BodyBoxes[2], MakeRect(125, 56, 127, 58));
  // Attack rectangles are not mirrored but chosen by facing: -8..12 plus 100 gives 92..112.
  EXPECT_EQ(m->AttackBox, MakeRect(92, 54, 112, 60));  // the second rectangle, as it stands
  TMover::Free(m);
}

TEST_F(MoverTest, AnimationAdvancesWrapsAndReportsInOrder) {
  Probe* m = Loose("m");
  m->SheetX = 4;
  m->SheetY = 6;
  m->SetAnimation(10, 4);
  std::vector<int32_t> frames;
  for (int i = 0; i < 6; ++i) {
    world->SetTime(100 * (i + 1));
    m->Delta = 80;
    m->Animate();
    frames.push_back(m->Frame);
  }
  // Each step adds 80 * 10 = 800, and 1000 make a frame. The fifth step reaches exactly 4000 and
  // still shows frame 3; only the sixth, at 4800, passes the end, returns to frame 0 and clears
  // AnimAcc.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 3, 0}));
  EXPECT_EQ(Joined(log), "FC:m0 FC:m1 FC:m2 FC:m3 AE:m");
  EXPECT_EQ(m->AnimAcc, 0);
  EXPECT_EQ(m->LastAnimate, 600);
  EXPECT_EQ(m->SrcRect, MakeRect(4, 6, 36, 38));

  // The source rectangle walks along the row of the sheet.
  m->Delta = 310;  // 3100 -> frame 3
  m->Animate();
  EXPECT_EQ(m->SrcRect, MakeRect(4 + 96, 6, 4 + 128, 38));

  // No speed: the rectangle of the current frame, nothing else.
  log.clear();
  m->SetAnimation(0, 4);
  EXPECT_EQ(m->Frame, 3);
  world->SetTime(5000);
  m->Animate();
  // Frame 3 starts at 4 + 3 * 32 = 100. LastAnimate keeps 600 although the time is now 5000.
  EXPECT_EQ(m->SrcRect, MakeRect(100, 6, 132, 38));
  EXPECT_EQ(m->LastAnimate, 600);
  EXPECT_TRUE(log.empty());

  // No frames: the animation ends on every advancing frame.
  m->SetAnimation(10, 0);
  m->Frame = 0;
  m->Delta = 16;
  // Each call adds only 160, less than one frame's 1000, yet with a count of 0 that is already
  // past the end. No frame change is reported.
  m->Animate();
  m->Animate();
  EXPECT_EQ(Joined(log), "AE:m AE:m");
  TMover::Free(m);
}

TEST_F(MoverTest, UpdateRunsAfterHitThenMoveAndAnimate) {
  Probe* m = Loose("m");
  world->SetTime(250);
  m->HitPending = true;
  m->SetAnimation(1024, 2);
  m->Delta = 1;
  // One ms at speed 1024 is just over one frame, so two updates run through the two frames. The
  // first also clears HitPending, which is why AH is missing from the second.
  m->Update();
  EXPECT_FALSE(m->HitPending);
  EXPECT_EQ(Joined(log), "U:m AH:m FC:m0");
  EXPECT_EQ(m->LastUpdate, 250);
  m->Update();
  EXPECT_EQ(Joined(log), "U:m AH:m FC:m0 U:m FC:m1 AE:m");
  TMover::Free(m);
}

TEST_F(MoverTest, HitListStrikesEachTargetOncePerAttack) {
  Probe* a = AddFighter(*world, "a", &log, true);
  Probe* b = AddFighter(*world, "b", &log, false);
  // TryHit needs the screen boxes, and these exist only after an Update.
  a->Update();
  b->Update();
  EXPECT_TRUE(a->TryHit(b));
  EXPECT_FALSE(a->TryHit(b));  // the boxes still overlap
  EXPECT_EQ(a->HitCount, 1);
  EXPECT_EQ(a->HitList[0], b->ID);
  EXPECT_TRUE(a->AttackHit);
  EXPECT_TRUE(a->HitPending);
  // Starts a new attack: HitCount returns to 0, while TotalHits goes on counting across attacks.
  a->ClearHitList();
  EXPECT_TRUE(a->TryHit(b));
  EXPECT_EQ(a->TotalHits, 2);
  EXPECT_EQ(Only(log, "H:"), "H:a>b H:a>b");
  EXPECT_EQ(Only(log, "Dm:"), "Dm:b<a Dm:b<a");

  // The list filters only once the attack has hit.
  a->ClearHitList();
  // The ID is entered by hand with no hit made since the clearing, so it must not shield b.
  a->HitList[0] = b->ID;
  EXPECT_TRUE(a->TryHit(b));
  EXPECT_FALSE(a->TryHit(nullptr));

  // No hit: not solid, not attacking, or boxes apart.
  log.clear();
  a->ClearHitList();
  b->Solid = false;
  EXPECT_FALSE(a->TryHit(b));
  b->Solid = true;
  a->Attacking = false;
  EXPECT_FALSE(a->TryHit(b));
  a->Attacking = true;
  // Right and bottom edges are exclusive, so a box that begins where the attack box ends shares no
  // pixel with it. All three boxes are replaced so that none can still be struck.
  b->BodyBoxes = {MakeRect(32, 0, 40, 8), MakeRect(0, 32, 8, 40), MakeRect(0, 0, 0, 0)};  // touching only
  EXPECT_FALSE(a->TryHit(b));
  EXPECT_EQ(Only(log, "H:"), "");
  EXPECT_EQ(a->HitCount, 0);
}

TEST_F(MoverTest, AnAttackStrikesMoreThanSixteenTargetsOnceEach) {
  Probe* a = AddFighter(*world, "a", &log, true);
  a->Update();
  std::vector<Probe*> targets;
  for (int i = 0; i < 20; ++i) {
    Probe* t = AddFighter(*world, "t", &log, false);
    t->Update();
    targets.push_back(t);
  }
  for (Probe* t : targets) EXPECT_TRUE(a->TryHit(t));
  // The list starts with 16 slots and has to grow. If later IDs were dropped, the last four
  // targets would be struck a second time here.
  for (Probe* t : targets) EXPECT_FALSE(a->TryHit(t));
  EXPECT_EQ(a->HitCount, 20);
  a->ClearHitList();
  // Clearing also shrinks the list back to its first size.
  EXPECT_EQ(a->HitList, std::vector<int32_t>(16, -1));
  EXPECT_TRUE(a->TryHit(targets[19]));
}

TEST_F(MoverTest, BodiesOverlapAndGroundLevel) {
  Probe* a = AddFighter(*world, "a", nullptr, false);
  Probe* b = AddFighter(*world, "b", nullptr, false);
  a->BodyBoxes = {MakeRect(0, 0, 1, 1), MakeRect(0, 0, 0, 0), MakeRect(10, 10, 20, 20)};
  // Every box of one is tried against every box of the other. Only 10..20 and 19..30 meet, in the
  // single pixel at 19; the empty boxes at the origin do not count, although a's first box lies
  // there.
  b->BodyBoxes = {MakeRect(100, 0, 101, 1), MakeRect(19, 19, 30, 30), MakeRect(0, 0, 0, 0)};
  EXPECT_TRUE(a->BodiesOverlap(b));
  b->BodyBoxes[1] = MakeRect(20, 20, 30, 30);
  EXPECT_FALSE(a->BodiesOverlap(b));
  EXPECT_FALSE(a->BodiesOverlap(nullptr));

  EXPECT_EQ(a->GroundLevel(), 0);
  b->TopY = -20000;
  a->Platform = b;
  // Standing on a platform, the level is its TopY plus 8000, that is 8 pixels further down: -20000
  // + 8000.
  EXPECT_EQ(a->GroundLevel(), -12000);
}

// A map whose only floor is the corridor of row 5 (z 80..95), columns 0..39.
class MapCheckTest : public MoverTest {
 protected:
  // Cells start at 0, which is blocked, and 1 is floor. The base SetUp has to run first because it
  // makes the world whose map is built here. The floor ends at x = 40 * 16 = 640.
  void SetUp() override {
    MoverTest::SetUp();
    std::array<uint8_t, kMapCellCount> cells{};
    for (int32_t c = 0; c < 40; ++c) cells[size_t(5 * kMapColumns + c)] = 1;
    world->Map->Build(cells);
  }
};

TEST_F(MapCheckTest, WallsBlockTheAxisThatLeavesTheFloorAndTheOtherSlides) {
  struct Case {
    const char* what;
    TPos3 at;  // pixels; the foot point is (x + 16, z + 32)
    int32_t vx, vz;
    std::array<bool, 3> can;
    bool blocked;
  };
  // can[0] answers for the x step and can[2] for the z step. In the second case the foot (116, 82)
  // would move to (121, 96): column 7 is floor, but z 96 is already row 6, so only z is refused.
  const Case cases[] = {
      {"free", {100, 0, 50}, 5000, 5000, {true, true, true}, false},
      {"diagonal into the side wall", {100, 0, 50}, 5000, 14000, {true, true, false}, true},
      {"into the corridor's end", {600, 0, 50}, 30000, 0, {false, true, true}, true},
      {"into the corner", {600, 0, 50}, 30000, 14000, {false, true, false}, true},
      {"left of the map", {-10, 0, 50}, -10000, 0, {false, true, true}, true},
  };
  Probe* m = AddProbe(*world, "m", &log);
  m->MapCollision = true;
  m->Bounce = true;
  for (const Case& c : cases) {
    log.clear();
    m->SetPosition(c.at);
    m->VX = c.vx;
    m->VZ = c.vz;
    // Starts all false, so each true that is expected must have been written by CheckMap.
    std::array<bool, 3> can{};
    m->CheckMap(can);
    EXPECT_EQ(can, c.can) << c.what;
    // With Bounce set, W follows B, once per call even when both axes are refused.
    EXPECT_EQ(Joined(log), c.blocked ? "B:m W:m" : "") << c.what;
  }
  // The foot tile of the next position; a negative coordinate gives a tile
  // far outside the map.
  m->SetPosition(TPos3{100, 0, 50});
  m->VX = 5000;
  m->VZ = 0;
  std::array<bool, 3> can{};
  m->CheckMap(can);
  EXPECT_EQ(m->FootTile.X, (105 + 16) / 16);
  EXPECT_EQ(m->FootTile.Z, (50 + 32) / 16);
  m->SetPosition(TPos3{-20, 0, 50});
  m->VX = 0;
  m->CheckMap(can);
  // The foot is at x = -4, which as an unsigned 32-bit number is 0xFFFFFFFC; shifted right by 4 it
  // gives this tile.
  EXPECT_EQ(m->FootTile.X, 0x0FFFFFFF);  // (-20 + 16) shr 4, unsigned

  // Without bounce only Blocked; without map collision nothing at all.
  log.clear();
  m->Bounce = false;
  m->SetPosition(TPos3{600, 0, 50});
  m->VX = 30000;
  m->CheckMap(can);
  EXPECT_EQ(Joined(log), "B:m");
  m->MapCollision = false;
  m->SetPosition(TPos3{-500, 0, -500});
  m->CheckMap(can);
  EXPECT_EQ(can, (std::array<bool, 3>{true, true, true}));
  // The log was not cleared, so this single entry is still the one from the call before.
  EXPECT_EQ(Joined(log), "B:m");
}

// Open floor in rows 4..6 of columns 0..39 but for the wall cell (10, 5).
TEST_F(MoverTest, PastAWallsCornerOnlyTheAxisOfTheLargerStepSlides) {
  std::array<uint8_t, kMapCellCount> cells{};
  for (int32_t r = 4; r <= 6; ++r)
    for (int32_t c = 0; c < 40; ++c) cells[size_t(r * kMapColumns + c)] = 1;
  // The wall covers x 160..175 and z 80..95.
  cells[size_t(5 * kMapColumns + 10)] = 0;
  world->Map->Build(cells);
  Probe* m = AddProbe(*world, "m", &log);
  m->MapCollision = true;
  struct Case {
    const char* what;
    int32_t vx, vz;
    std::array<bool, 3> can;
  };
  // The foot (176.5, 96.5) is in (11, 6), below and right of the wall; each
  // step alone stays on the floor, both together end in the wall.
  const Case cases[] = {
      {"mostly left", -2000, -1000, {true, true, false}},
      {"mostly up", -1000, -2000, {false, true, true}},
      {"as much of each", -1000, -1000, {true, true, false}},
  };
  for (const Case& c : cases) {
    log.clear();
    m->SetPosition(TPos3{160, 0, 64});
    // Sets the half pixels that SetPosition, which takes whole ones, cannot give.
    m->FixedPos = TPos3{160500, 0, 64500};
    m->VX = c.vx;
    m->VZ = c.vz;
    std::array<bool, 3> can{};
    m->CheckMap(can);
    // Moving by (-2, -1) from (176.5, 96.5), x alone ends in cell (10, 6) and z alone in (11, 5),
    // both floor, but together they end in the wall at (10, 5). The larger step is kept and the
    // smaller refused; on a tie x is kept.
    EXPECT_EQ(can, c.can) << c.what;
    EXPECT_EQ(Joined(log), "B:m") << c.what;
  }
}

}  // namespace
