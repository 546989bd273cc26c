/*
 * Tests the standing street objects of the engine: their size and sheet settings, the ground strip
 * that stops a walking body, the top a falling body lands on, and what strikes do to the trash box
 * and the vending machine. The fixture builds a world with a fixed 20 ms step; Place puts a
 * structure into it and updates it once, and Body is then driven against it by MoveFor or
 * WalkRight. Pos holds whole pixels, while FixedPos, Footprint, TopY and BottomY hold thousandths
 * of a pixel. Random results are predicted by reading RandomTable from RandomIndex, so those tests
 * depend on the exact order of draws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "engine/Food.h"
#include "engine/PhysicsBody.h"
#include "engine/Scenery.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// A body with an 8 x 4 px footprint at its position and a 32-px vertical
// extent, its foot box the footprint moved by the allowed displacement.
class Body : public TMoverEX {
 public:
  explicit Body(TMoverList* w) : TMoverEX(w) {}
  // In thousandths of a pixel 8000 is 8 px. The top is the smaller number: a body at Y 0 spans
  // -32000 to 0.
  void BeforeMove() override {
    Footprint = MakeRect(FixedPos.X, FixedPos.Z, FixedPos.X + 8000, FixedPos.Z + 4000);
    TopY = FixedPos.Y - 32000;
    BottomY = FixedPos.Y;
  }
  // Clears only the falling flag, so a walking flag set beside it would survive the landing.
  void Landed() override { MoveFlags &= ~mfFall; }
  void SetFootBox(std::array<bool, 3> m) override {
    // m[0] permits the x displacement and m[2] the z displacement. A refused axis adds 0, so the
    // box can still slide along the other one; m[1] plays no part in a ground rectangle.
    const int32_t dx = m[0] ? VX : 0;
    const int32_t dz = m[2] ? VZ : 0;
    FootBox = MakeRect(Footprint.Left + dx, Footprint.Top + dz, Footprint.Right + dx, Footprint.Bottom + dz);
  }
};

class StructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto blank = [](int32_t, int32_t) { return uint8_t(0); };
    env.dir.Write("graphics/OBJECTS.BMP", Bitmap(16, 16, blank));
    env.dir.Write("graphics/trees.bmp", Bitmap(16, 16, blank));
    w = env.MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
    // With FixedDelta set, the step keeps the value given here and does not follow the clock, so
    // every run covers the same distances.
    w->FixedDelta = true;
    w->Delta = 20;
  }
  template <class T>
  T* Place(int32_t x, int32_t y, int32_t z) {
    T* s = new T(w.get());
    s->SetPosition(TPos3{x, y, z});
    w->AddMover(s);
    // This one update fills the footprint and the heights that moving bodies are checked against.
    // The walking and landing tests run no update pass of the world, so without it the structure
    // would have none.
    s->Update();
    return s;
  }
  // Moves b in 20 ms steps from time 0 until ms.
  void MoveFor(Body* b, int32_t ms) {
    for (int32_t t = 0; t < ms; t += 20) {
      w->SetTime(t);
      // Only b is moved, outside the world's update pass, so its step has to be set by hand. For
      // 1000 ms the loop makes 50 steps, at times 0 to 980.
      b->Delta = 20;
      b->Move();
    }
  }
  // Walks a body from (x, 0, z) along +x at 100 px/s for two seconds and
  // returns where it stands.
  int32_t WalkRight(int32_t x, int32_t z) {
    Body* b = new Body(w.get());
    b->SetPosition(TPos3{x, 0, z});
    b->MoveFlags = mfWalk;
    // 100 px/s over 2000 ms is 200 px when nothing is in the way, so a start at 60 ends at 260.
    // Each step covers 2 px, which is why a blocked body may stop slightly short of the obstacle.
    b->SpeedX = 100;
    b->DirX = 1;
    w->AddMover(b);
    MoveFor(b, 2000);
    // The position has to be read before RemoveDead frees b. Removing the body also keeps it out
    // of later walks in the same world.
    const int32_t at = b->Pos.X;
    b->Dead = true;
    w->RemoveDead();
    return at;
  }
  int32_t PlaysOf(const std::string& file) {
    int n = 0;
    // Adds up the plays of the channels whose wave path contains file and passes over channels
    // without a wave. The downcast relies on the sound device being the recording one.
    for (auto& ch : env.hp.recordingSound->channels)
      if (ch.wave != nullptr && static_cast<plat::headless::RecordingWave*>(ch.wave)->path.find(file) !=
                                    std::string::npos)
        n += ch.plays;
    return n;
  }

  WorldEnv env;
  Log log;  // outlives the world: probes log into it when freed
  // Declared last and so destroyed first: the world closes while env, with its folder and
  // recording devices, still exists.
  std::unique_ptr<TMoverList> w;
};

struct Row {
  const char* name;
  std::function<TStructure*(TMoverList*)> make;
  // Expected width, height and depth in pixels, then the top-left corner of the sprite on its
  // sheet.
  int32_t w, h, d, sx, sy;
  // True for the kinds that attacks can hit; the test expects Vulnerable, Solid and the body
  // rectangles all to follow it.
  bool struck;
  const char* image;
};

template <class T>
std::function<TStructure*(TMoverList*)> Maker() {
  // The lambda captures nothing, so one Row can be used with any world. The new object belongs to
  // the caller until it is passed to AddMover.
  return [](TMoverList* l) { return new T(l); };
}

TEST_F(StructureTest, EveryKindHasItsSpriteFootprintAndStrikeSettings) {
  const Row rows[] = {
      {"Jihan", Maker<TJihan>(), 56, 72, 16, 32, 88, true, "OBJECTS.BMP"},
      {"TeleBox", Maker<TTeleBox>(), 56, 72, 16, 160, 88, true, "OBJECTS.BMP"},
      {"GomiBox1", Maker<TGomiBox1>(), 24, 32, 8, 64, 0, true, "OBJECTS.BMP"},
      {"Post", Maker<TPost>(), 32, 48, 16, 32, 0, false, "OBJECTS.BMP"},
      {"Namiki", Maker<TNamiki>(), 32, 48, 8, 160, 0, false, "OBJECTS.BMP"},
      {"Namiki2", Maker<TNamiki2>(), 16, 64, 0, 224, 64, false, "OBJECTS.BMP"},
      {"Leaf1", Maker<TLeaf1>(), 32, 32, 32, 192, 0, false, "OBJECTS.BMP"},
      {"Leaf2", Maker<TLeaf2>(), 48, 32, 32, 32, 224, false, "OBJECTS.BMP"},
      {"Dan1", Maker<TDan1>(), 32, 22, 16, 0, 192, false, "OBJECTS.BMP"},
      {"Dan2", Maker<TDan2>(), 32, 32, 24, 32, 160, false, "OBJECTS.BMP"},
      {"Sign1", Maker<TSign1>(), 32, 48, 8, 64, 160, false, "OBJECTS.BMP"},
      {"Sign2", Maker<TSign2>(), 70, 48, 8, 96, 208, false, "OBJECTS.BMP"},
      {"GuardRale1", Maker<TGuardRale1>(), 48, 32, 8, 0, 256, false, "OBJECTS.BMP"},
      {"GuardRale2", Maker<TGuardRale2>(), 128, 32, 8, 48, 256, false, "OBJECTS.BMP"},
      {"Bench1", Maker<TBench1>(), 96, 32, 24, 96, 176, false, "OBJECTS.BMP"},
      {"Tree1", Maker<TTree1>(), 128, 128, 16, 0, 0, false, "trees.bmp"},
      {"Tree2", Maker<TTree2>(), 128, 128, 16, 128, 0, false, "trees.bmp"},
      {"Tree3", Maker<TTree3>(), 128, 128, 16, 0, 128, false, "trees.bmp"},
      {"Tree4", Maker<TTree4>(), 128, 128, 16, 128, 128, false, "trees.bmp"},
      {"TreeMid1", Maker<TTreeMid1>(), 128, 128, 16, 0, 256, false, "trees.bmp"},
      {"TreeMid2", Maker<TTreeMid2>(), 128, 128, 16, 128, 256, false, "trees.bmp"},
      {"TreeMid3", Maker<TTreeMid3>(), 128, 128, 16, 0, 384, false, "trees.bmp"},
      {"Light1", Maker<TLight1>(), 32, 16, 0, 128, 160, false, "OBJECTS.BMP"},
      {"Light2", Maker<TLight2>(), 32, 16, 0, 128, 160, false, "OBJECTS.BMP"},
      {"Light3", Maker<TLight3>(), 32, 16, 0, 128, 160, false, "OBJECTS.BMP"},
      {"Light4", Maker<TLight4>(), 32, 16, 0, 128, 160, false, "OBJECTS.BMP"},
  };
  // The image check below tells the two sheets apart only if they are different surfaces. Two
  // failed loads would both be null and stop the test here.
  ASSERT_NE(w->GetSurface("OBJECTS.BMP"), w->GetSurface("trees.bmp"));
  // A time other than 0 makes the LastUpdate check show that Update really stored the world's
  // time.
  w->SetTime(500);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TStructure* s = r.make(w.get());
    s->SetPosition(TPos3{100, 0, 200});
    w->AddMover(s);
    s->Update();
    EXPECT_EQ(s->Width, r.w);
    EXPECT_EQ(s->Height, r.h);
    EXPECT_EQ(s->Depth, r.d);
    EXPECT_EQ(s->SrcRect, MakeRect(r.sx, r.sy, r.sx + r.w, r.sy + r.h));
    EXPECT_EQ(s->Image, w->GetSurface(r.image));
    EXPECT_EQ(s->Kind, mkSolid);
    EXPECT_EQ(s->Team, tmStructure);
    EXPECT_EQ(s->HitSound, "se01.wav");
    EXPECT_EQ(s->Vulnerable, r.struck);
    EXPECT_EQ(s->Solid, r.struck);
    // A kind that can be struck has the whole sprite as its body, in sprite coordinates; the
    // others keep empty rectangles and so offer nothing to hit.
    for (const TRect& b : s->BodyRects) EXPECT_EQ(b, r.struck ? MakeRect(0, 0, r.w, r.h) : TRect{});
    EXPECT_EQ(s->LastUpdate, 500);
    // The bottom D - 4 px of the sprite; a tree's only over its 24-px trunk.
    const bool tree = dynamic_cast<TTree*>(s) != nullptr;
    // The trunk is centred in the 128-px sprite: (128 - 24) / 2 = 52, so it runs from 52 to 76.
    const int32_t left = tree ? 100000 + 52000 : 100000;
    const int32_t right = tree ? 100000 + 76000 : 100000 + r.w * 1000;
    // For Jihan, 72 high and 16 deep at z 200, the strip is z 260 to 272, 12 px. With depth 0 the
    // top edge comes out 4 px past the bottom edge, an inverted rectangle that blocks nobody.
    EXPECT_EQ(s->Footprint, MakeRect(left, 200000 + (r.h - r.d + 4) * 1000, right, 200000 + r.h * 1000));
    EXPECT_EQ(s->TopY, -r.h * 1000);
    EXPECT_EQ(s->BottomY, 0);
  }
}

TEST_F(StructureTest, FootprintStopsBodiesOnlyWhereItLies) {
  // Post at (100, 0, 100): the strip x 100..132, z 136..148 blocks.
  Place<TPost>(100, 0, 100);
  struct Case {
    int32_t z;  // body foot z .. z + 4
    bool blocked;
  };
  // The body covers z to z + 4. From 131 it reaches 135 and misses the strip; from 133 it reaches
  // 137 and enters it. At 147 it still shares one pixel row, while at 148 the edges merely touch,
  // which does not block.
  for (const Case& c : {Case{131, false}, Case{133, true}, Case{147, true}, Case{148, false}}) {
    SCOPED_TRACE(c.z);
    const int32_t at = WalkRight(60, c.z);
    if (c.blocked) {
      // The right edge of the body is at + 8. It must not enter the post at 100, but must have
      // come within 5 px of it.
      EXPECT_LE(at + 8, 100);
      EXPECT_GE(at + 8, 95);
    } else {
      EXPECT_EQ(at, 260);
    }
  }
  // A roadside tree without depth and a lamp are walked through.
  Place<TNamiki2>(300, 0, 100);
  Place<TLight1>(400, 0, 100);
  // Both walks cross the object's x range at a z inside its sprite, so the full 200 px prove that
  // depth 0 does not block.
  EXPECT_EQ(WalkRight(260, 160), 460);
  EXPECT_EQ(WalkRight(360, 112), 560);
}

TEST_F(StructureTest, OnlyATreesTrunkBlocks) {
  Place<TTree1>(200, 0, 100);  // trunk x 252..276, z 216..228
  // Foot z 110 to 114 lies inside the sprite but above the trunk strip, so the body covers its
  // full 200 px.
  EXPECT_EQ(WalkRight(100, 110), 300);  // through the crown
  const int32_t at = WalkRight(100, 220);
  EXPECT_LE(at + 8, 252);
  EXPECT_GE(at + 8, 247);
}

TEST_F(StructureTest, BodiesLandOnATopAndStandAtItsFloorHeight) {
  TBench1* bench = Place<TBench1>(100, 0, 100);  // top -32 px, footprint z 112..132
  Body* b = new Body(w.get());
  // The body starts 28 px above the bench top, with its 8 x 4 px foot wholly inside the bench
  // footprint.
  b->SetPosition(TPos3{120, -60, 120});
  b->JumpStartPos = b->FixedPos;
  b->MoveFlags = mfFall;
  b->SpeedY = 0;
  w->AddMover(b);
  MoveFor(b, 1000);
  EXPECT_EQ(b->Platform, bench);
  // The resting height is 8 px below the top edge of the sprite: -32000 + 8000 = -24000.
  EXPECT_EQ(b->FixedPos.Y, -32000 + 8000);
}

TEST_F(StructureTest, TrashBoxTakesEightAttacksAndBreaksIntoEightPieces) {
  // The length is given because the text contains zero bytes, at which a plain literal would end
  // after RIFF.
  env.dir.Write("sound/se01.wav", std::string("RIFF\0\0\0\0WAVE", 12));
  SoundOpt = true;
  TGomiBox1* box = Place<TGomiBox1>(50, 0, 100);
  TPost* post = Place<TPost>(50, 0, 100);
  Probe* fist = AddFighter(*w, "A", &log, true);
  fist->SetPosition(TPos3{50, 0, 100});
  // The frame is strike / 2 in whole numbers: strike 1 leaves frame 0, strikes 2 and 3 show frame
  // 1, and strike 7 shows frame 3.
  const int32_t expectedFrames[7] = {0, 1, 1, 2, 2, 3, 3};
  for (int32_t strike = 1; strike <= 7; ++strike) {
    SCOPED_TRACE(strike);
    // One attack strikes once however many frames it overlaps.
    for (int frame = 0; frame < 3; ++frame) w->FrameStep(true);
    EXPECT_EQ(box->HP, 8 - strike);
    EXPECT_EQ(box->Frame, expectedFrames[strike - 1]);
    w->FrameStep(true);
    // Damage frames lie side by side on the sheet, one box width of 24 px apart: 64, 88, 112 and
    // 136.
    EXPECT_EQ(box->SrcRect.Left, 64 + 24 * expectedFrames[strike - 1]);
    // Forgetting the objects already hit turns the next frames into a new attack; otherwise the
    // fist could not strike the box again.
    fist->ClearHitList();
  }
  EXPECT_EQ(PlaysOf("se01.wav"), 7);
  EXPECT_EQ(post->HP, 10);  // a post is never struck

  // The eighth strike is run pass by pass, so the index is known before the pieces draw from the
  // table and the box can be seen dead before it is removed.
  const int32_t index = w->RandomIndex;
  w->UpdateAll();
  w->CollideAll();
  EXPECT_TRUE(box->Dead);
  w->RemoveDead();
  std::vector<TCrashed*> pieces;
  for (TMover* m : w->Objects())
    if (auto* c = dynamic_cast<TCrashed*>(m)) pieces.push_back(c);
  ASSERT_EQ(pieces.size(), 8u);
  for (TMover* m : w->Objects()) EXPECT_EQ(dynamic_cast<TGomiBox1*>(m), nullptr);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Each piece uses one table entry, in order. The low 8 bits of the code are random and the
    // part above them is the piece number: piece 2 with remainder 10 gets 522. The mask wraps the
    // index at the end of the 4096 entries.
    const int32_t code = w->RandomTable[size_t((index + i) & 4095)] % 256 + 256 * i;
    // A reference piece launched with the same code. It is never added to the list, so the test
    // has to free it itself.
    TCrashed* expected = new TCrashed(w.get());
    expected->Launch(code);
    EXPECT_EQ(pieces[size_t(i)]->SheetX, 144 + 16 * (i % 4));
    EXPECT_EQ(pieces[size_t(i)]->SpeedX, expected->SpeedX);
    EXPECT_EQ(pieces[size_t(i)]->SpeedZ, expected->SpeedZ);
    EXPECT_EQ(pieces[size_t(i)]->Pos, (TPos3{50, 0, 100}));
    TMover::Free(expected);
  }
  EXPECT_EQ(PlaysOf("se01.wav"), 8);
}

TEST_F(StructureTest, VendingMachineGivesADrinkOneStrikeIn160AtMostFive) {
  TJihan* jihan = Place<TJihan>(200, 0, 100);
  Probe* striker = AddProbe(*w, "S", &log);
  striker->Facing = 1;
  int32_t k = 1;  // the first entry of the table is 0
  while (w->RandomTable[size_t(k)] % 160 != 0) ++k;
  ASSERT_GT(k, 0);
  ASSERT_LT(k, 4090);

  // A strike that draws anything but 0 gives nothing.
  w->RandomIndex = (k + 4095) & 4095;
  const int32_t before = w->Count();
  jihan->Damaged(striker, 0);
  EXPECT_EQ(w->Count(), before);
  // The losing strike used one entry and left the index on the winning one.
  EXPECT_EQ(w->RandomIndex, k);

  jihan->Damaged(striker, 0);
  ASSERT_EQ(w->Count(), before + 1);
  auto* drink = dynamic_cast<TDrink*>(w->Objects().back());
  ASSERT_NE(drink, nullptr);
  // A win uses the next two entries: an odd value heals 20 and an even one 10, then the remainder
  // by 32 shifts the drink 0 to 31 px to the right.
  const int32_t heal = w->RandomTable[size_t(k + 1)] % 2 != 0 ? 20 : 10;
  const int32_t dx = w->RandomTable[size_t(k + 2)] % 32;
  EXPECT_EQ(drink->HP, heal);
  EXPECT_EQ(drink->Pos, (TPos3{200 + dx, 150, 164}));
  EXPECT_EQ(drink->SpeedX, 80);
  EXPECT_EQ(drink->SpeedY, 150);
  EXPECT_EQ(drink->SpeedZ, 0);
  EXPECT_EQ(drink->DirX, 1);
  EXPECT_EQ(jihan->DrinksDropped, 1);
  EXPECT_EQ(jihan->HP, 10);

  // After the fifth drink a lucky strike still draws once and gives nothing.
  jihan->DrinksDropped = 5;
  w->RandomIndex = k;
  jihan->Damaged(striker, 0);
  EXPECT_EQ(w->Count(), before + 1);
  EXPECT_EQ(w->RandomIndex, k + 1);
}

TEST_F(StructureTest, LampsPulseFromTheirHeightOrFlicker) {
  // The pulsing lamp's level is read from the sine table, so the table has to be filled before the
  // update.
  BuildSinTables();
  w->SetTime(0);
  w->Delta = 20;
  auto* pulse = new TLight1(w.get());
  pulse->SetPosition(TPos3{40, 300, 100});  // phase 300
  auto* flicker = new TLight2(w.get());
  auto* still = new TLight3(w.get());
  // The casts give the three pointers one type, which a braced list in a range loop needs.
  for (TMover* m : {static_cast<TMover*>(pulse), static_cast<TMover*>(flicker), static_cast<TMover*>(still)})
    w->AddMover(m);
  const int32_t index = w->RandomIndex;
  w->UpdateAll();
  // 20 ms at 128 px/s: 2,560 fixed units.
  EXPECT_EQ(pulse->FixedPos.Y, 302560);
  // 302560 is pixel 302 in whole numbers, and that pixel is the index into the sine table.
  EXPECT_EQ(pulse->GlowLevel, SafeRound(static_cast<long double>(SinTab[302]) * 255.0L));
  // The flicker stays in the upper half of the range, 128 to 255.
  EXPECT_EQ(flicker->GlowLevel, 128 + w->RandomTable[size_t(index)] % 128);
  EXPECT_TRUE(pulse->GlowOn);
  EXPECT_TRUE(flicker->GlowOn);
  EXPECT_FALSE(still->GlowOn);
  EXPECT_EQ(flicker->GlowMode, kGlowFlicker);
  // Of the three lamps only the flickering one draws a random number.
  EXPECT_EQ(w->RandomIndex, index + 1);
  // The phase kept in y does not move the lamp on the screen.
  pulse->Draw();
  EXPECT_EQ(pulse->ScreenY, 100);
}

}  // namespace
