/*
 * Drives food, heal numbers and debris through a world built anew for each test. The tests set the
 * clock with SetTime and the step with Delta, then call Move or Update by hand, so positions come
 * out exact: FixedPos counts thousandths of a pixel and grows by pixels per second times
 * milliseconds. Removal goes through RemoveDead, which treats a dead item with HP 0 as eaten,
 * leaving an entry in Used, two messages and a TRecover; one with HP left goes silently.
 */
#include <gtest/gtest.h>

#include "engine/Food.h"
#include "engine/GameMode.h"
#include "engine/PlacementCompiler.h"
#include "engine/Scenery.h"
#include "platform/Cp932.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// A drink that logs SpeedY at every touch-down.
class LoggedDrink : public TDrink {
 public:
  LoggedDrink(TMoverList* w, std::vector<int32_t>* log) : TDrink(w), Out(log) {}
  void Landed() override {
    // Logged before the base call, which replaces SpeedY with the rebound speed or, on settling,
    // with 0.
    Out->push_back(SpeedY);
    TDrink::Landed();
  }
  std::vector<int32_t>* Out;
};

// Heal digits of "system.bmp": digit d's 8 x 10 cell at (8d, 50) in colour
// 100 + d, the label 42 x 10 at (80, 50) in colour 120, the rest the key 0.
uint8_t HealGlyphPixel(int32_t x, int32_t y) {
  if (y < 50 || y >= 60) return 0;
  if (x < 80) return uint8_t(100 + x / 8);
  return x < 122 ? 120 : 0;
}

// CurrentGame points at the member game, so TearDown has to clear it before the fixture goes. The
// world is freed first, while that pointer is still set.
class FoodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/system.bmp", Bitmap(128, 64, HealGlyphPixel));
    env.dir.Write("graphics/grey.bmp", Bitmap(8, 8, [](int32_t, int32_t) { return uint8_t(0); }));
    w = env.MakeWorld();
    w->LoadPalette("grey.bmp");
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
    w->Map->Block.MapNumber = 3;
    CurrentGame = &game;
    game.MapNo = 3;
  }
  void TearDown() override {
    w.reset();
    CurrentGame = nullptr;
  }
  // Points the table at its first entry that gives r from Random(n).
  void NextRandomGives(int32_t n, int32_t r) {
    // The search has no end of its own, so r must be a remainder below n that occurs in the table.
    int32_t k = 0;
    while (w->RandomTable[size_t(k)] % n != r) ++k;
    w->RandomIndex = k;
  }
  // Runs b's physics from time 0 in steps of 10 ms until it stops falling.
  void RunUntilSettled(TFood* b) {
    for (int32_t t = 0; t < 20000 && (b->MoveFlags & mfFall) != 0; t += 10) {
      w->SetTime(t);
      b->Delta = 10;
      b->Move();
    }
  }
  template <class T>
  std::vector<T*> All() {
    return worldfx::AllOf<T>(*w);
  }

  WorldEnv env;
  std::unique_ptr<TMoverList> w;
  TGameClass game;
};

TEST_F(FoodTest, DrinkIsWorthTenOrTwentyByOneDrawAndMeatForty) {
  struct Case {
    int32_t draw, hp, sheetX;
  };
  for (const Case& c : {Case{0, 10, 32}, Case{1, 20, 48}}) {
    SCOPED_TRACE(c.draw);
    NextRandomGives(2, c.draw);
    const int32_t index = w->RandomIndex;
    auto* d = new TDrink(w.get());
    // Exactly one draw decides both worth and picture; a second would shift the random choices
    // that follow.
    EXPECT_EQ(w->RandomIndex, index + 1);
    EXPECT_EQ(d->HP, c.hp);
    EXPECT_EQ(d->HealAmount, c.hp);
    EXPECT_EQ(d->SheetX, c.sheetX);
    EXPECT_EQ(d->SheetY, 48);
    EXPECT_EQ(d->DisplayName, plat::Cp932("ジュース"));
    EXPECT_EQ((TPos3{d->Width, d->Height, d->Depth}), (TPos3{16, 16, 8}));
    EXPECT_EQ(d->SpeedY, 50);
    EXPECT_EQ(d->MoveFlags, mfWalk | mfFall);
    EXPECT_EQ(d->BounceMin, 50);
    EXPECT_FLOAT_EQ(d->BounceDamping, 1.1f);
    TMover::Free(d);
  }
  auto* m = new TMeat(w.get());
  EXPECT_EQ(m->HP, 40);
  EXPECT_EQ(m->HealAmount, 40);
  EXPECT_EQ(m->DisplayName, plat::Cp932("肉"));
  EXPECT_EQ((TPos3{m->SheetX, m->SheetY, m->Width}), (TPos3{96, 64, 32}));
  TMover::Free(m);
}

TEST_F(FoodTest, ThrownDrinkBouncesLowerUntilItSettles) {
  std::vector<int32_t> thrown, placed;
  auto* d = new LoggedDrink(w.get(), &thrown);
  d->SetPosition(TPos3{100, 0, 100});
  d->SpeedY = 150;
  w->AddMover(d);
  RunUntilSettled(d);
  // Each rebound is the last speed / 1.1, rounded to nearest: 150 gives 136.4, so 136, and that
  // gives 123.6, so 124. After 53 the next would be 48, below BounceMin 50, and the drink settles.
  EXPECT_EQ(thrown, (std::vector<int32_t>{150, 136, 124, 113, 103, 94, 85, 77, 70, 64, 58, 53}));
  EXPECT_EQ(d->MoveFlags, mfWalk);
  EXPECT_EQ(d->SpeedY, 0);
  EXPECT_EQ(d->FixedPos.Y, 0);

  // Placed food settles at its first touch-down.
  auto* p = new LoggedDrink(w.get(), &placed);
  p->SetPosition(TPos3{200, 0, 100});
  w->AddMover(p);
  RunUntilSettled(p);
  EXPECT_EQ(placed, (std::vector<int32_t>{50}));
}

TEST_F(FoodTest, FoodRebouncesFromBlocksWithItsFootBoxAhead) {
  auto* post = new TPost(w.get());
  post->SetPosition(TPos3{140, 0, 60});  // strip z 96..108
  w->AddMover(post);
  post->Update();
  auto* d = new TDrink(w.get());
  d->SetPosition(TPos3{100, 0, 90});  // footprint z 102..106
  d->MoveFlags = mfWalk;
  d->SpeedX = 80;
  d->DirX = 1;
  w->AddMover(d);
  w->SetTime(0);
  d->Delta = 20;
  d->Move();
  EXPECT_EQ(d->Footprint, MakeRect(100000, 102000, 116000, 106000));
  // One step is 80 * 20 = 1600 thousandths. The rear edge is one step on, from 100000 to 101600,
  // and the leading edge two, from 116000 to 119200, so a block is met before the drink enters it.
  EXPECT_EQ(d->FootBox, MakeRect(101600, 102000, 119200, 106000));
  for (int32_t t = 20; t < 1000 && d->DirX == 1; t += 20) {
    w->SetTime(t);
    d->Move();
  }
  EXPECT_EQ(d->DirX, -1);
  EXPECT_LE(d->Pos.X + 16, 140);
}

TEST_F(FoodTest, EatenPlacedFoodTellsHealsOnceAndStaysAway) {
  const std::vector<uint8_t> bytes = EncodeMapFile(TMapBlock{}, {{19, "can1", 40, 0, 100}}, {});
  env.dir.Write("map/m3.map", std::string(bytes.begin(), bytes.end()));
  TObjectCompiler compiler(w.get());
  NextRandomGives(2, 0);
  compiler.CompileFile(MapDir + "m3.map");
  ASSERT_EQ(All<TDrink>().size(), 1u);
  TDrink* can = All<TDrink>()[0];
  ASSERT_EQ(can->HP, 10);
  const size_t linesBefore = w->MessageBox->Lines().size();

  // The player's pick-up: Dead, HP 0.
  w->SetTime(4321);
  can->Dead = true;
  // HP 0 marks the can as eaten. The amount to report survives in HealAmount, which the
  // constructor set to the same 10.
  can->HP = 0;
  w->RemoveDead();

  ASSERT_EQ(w->Used->Count(), 1);
  // The key is the map number padded with blanks to three places, followed by the item's name.
  EXPECT_EQ((*w->Used)[0].Key, "  3can1");
  EXPECT_EQ((*w->Used)[0].Value, 0);
  EXPECT_EQ((*w->Used)[0].Time, 4321);
  const auto& lines = w->MessageBox->Lines();
  ASSERT_EQ(lines.size(), linesBefore + 2);
  EXPECT_EQ(lines[linesBefore], plat::Cp932("ジュースを手に入れた！"));
  EXPECT_EQ(lines[linesBefore + 1], plat::Cp932("体力が１０回復！"));
  EXPECT_EQ(w->MessageBox->LineColors().GetColor(int32_t(linesBefore)), 0xFFFFFF);
  EXPECT_EQ(w->MessageBox->LineColors().GetColor(int32_t(linesBefore) + 1), w->Pal->GetColor(68));
  EXPECT_EQ(w->Pal->GetColor(68), 0x444444);
  const auto numbers = All<TRecover>();
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->Amount, 10);
  EXPECT_EQ(numbers[0]->Pos, (TPos3{40, -20, 100}));

  // Not placed again on map 3 while the world lives; a second eating of the
  // same key only refreshes the entry.
  compiler.CompileFile(MapDir + "m3.map");
  EXPECT_TRUE(All<TDrink>().empty());
  // Placement looks the can up under game.MapNo, so map 4 finds no entry and it is placed again.
  // The item still registers under 3, so the one entry gets a new time.
  game.MapNo = 4;
  compiler.CompileFile(MapDir + "m3.map");
  ASSERT_EQ(All<TDrink>().size(), 1u);
  w->SetTime(5000);
  All<TDrink>()[0]->Dead = true;
  All<TDrink>()[0]->HP = 0;
  w->RemoveDead();
  EXPECT_EQ(w->Used->Count(), 1);
  EXPECT_EQ((*w->Used)[0].Time, 5000);
}

// Eaten on an exit cell: the exit loads the next map in the same frame, before
// the removal pass frees the item; it is registered under the map it lay on.
TEST_F(FoodTest, FoodEatenOnAnExitIsRegisteredUnderItsOwnMap) {
  auto* can = new TDrink(w.get());
  can->Name = "can1";
  w->AddMover(can);
  can->Dead = true;  // the pick-up
  can->HP = 0;
  // Both map numbers change after the pick-up, so the key can be right only if the item took its
  // number earlier, while map 3 was loaded.
  w->Map->Block.MapNumber = 7;  // the exit's map load
  game.MapNo = 7;
  w->RemoveDead();
  ASSERT_EQ(w->Used->Count(), 1);
  EXPECT_EQ((*w->Used)[0].Key, "  3can1");
}

TEST_F(FoodTest, FoodClearedWithItsMapLeavesNoTrace) {
  auto* meat = new TMeat(w.get());
  meat->Name = "m";
  w->AddMover(meat);
  const size_t lines = w->MessageBox->Lines().size();
  // With HP still 40 the removal pass takes the meat for cleared, not eaten.
  meat->Dead = true;  // HP untouched
  w->RemoveDead();
  EXPECT_EQ(w->Count(), 0);
  EXPECT_EQ(w->Used->Count(), 0);
  EXPECT_EQ(w->MessageBox->Lines().size(), lines);
}

TEST_F(FoodTest, HealNumberRisesShowsItsDigitsAndFadesInTheThirdSecond) {
  w->SetTime(0);
  auto* n = new TRecover(w.get());
  n->SetPosition(TPos3{40, -20, 100});
  n->Amount = 10;
  w->AddMover(n);
  n->Update();
  DrawEnabled = true;
  n->Draw();
  const plat::Image8 img = w->BackBuffer->GetImage8();
  auto px = [&](int32_t x, int32_t y) { return img.pixels[size_t(y) * size_t(img.pitch) + size_t(x)]; };
  // Three 8 px digit cells start at x 40 and the 42 px label follows at 64, so 105 is its last
  // column. The top row is Z + Y = 100 - 20 = 80, and 89 is the last of the 10 glyph rows.
  EXPECT_EQ(px(40, 80), 0);   // the blank of " 10"
  EXPECT_EQ(px(48, 80), 101);  // "1"
  EXPECT_EQ(px(56, 89), 100);  // "0"
  EXPECT_EQ(px(64, 80), 120);  // the label
  EXPECT_EQ(px(105, 80), 120);
  EXPECT_EQ(px(106, 80), 0);

  struct Case {
    int32_t age;
    double level;
  };
  for (const Case& c : {Case{0, 1.0}, Case{2000, 1.0}, Case{2500, 0.70710678}, Case{3000, 0.0}}) {
    // The number was made at time 0, so LastUpdate equals its age. At 2500, halfway through the
    // fade, the level is the square root of a half, not 0.5.
    n->LastUpdate = c.age;
    EXPECT_NEAR(n->FadeLevel(), c.level, 1e-6) << c.age;
  }
  // 10 px/s up the screen; gone once older than 3 s.
  n->LastUpdate = 0;
  for (int32_t t = 20; t <= 1000; t += 20) {
    w->SetTime(t);
    n->Delta = 20;
    n->Move();
  }
  EXPECT_EQ(n->FixedPos.Z, 100000 - 10000);
  EXPECT_EQ(n->FixedPos.X, 40000);
  EXPECT_EQ(n->FixedPos.Y, -20000);
  w->SetTime(3000);
  n->Move();
  EXPECT_FALSE(n->Dead);
  w->SetTime(3001);
  n->Move();
  EXPECT_TRUE(n->Dead);
}

TEST_F(FoodTest, DebrisFliesByItsCodeAndLivesSixHundredMs) {
  struct Case {
    int32_t code, sheetX, speedX, speedZ;
  };
  // The low ten bits of the code are the angle, 1024 to a turn; X speed is 100 times its sine, Z
  // speed 100 times its cosine, rounded. 1024 + 128 is an eighth of a turn: 70.7, so 71 on both
  // axes. The picture moves 16 px per quarter: 2047 lies in the last one, so 144 + 3 * 16 = 192.
  for (const Case& c : {Case{0, 144, 0, 100}, Case{256, 160, 100, 0}, Case{512, 176, 0, -100},
                        Case{768, 192, -100, 0}, Case{1024 + 128, 144, 71, 71}, Case{2047, 192, -1, 100}}) {
    SCOPED_TRACE(c.code);
    w->SetTime(0);
    auto* piece = new TCrashed(w.get());
    piece->SetPosition(TPos3{50, 0, 50});
    piece->Launch(c.code);
    w->AddMover(piece);
    EXPECT_EQ(piece->SheetX, c.sheetX);
    EXPECT_EQ(piece->SheetY, 48);
    EXPECT_EQ(piece->SpeedX, c.speedX);
    EXPECT_EQ(piece->SpeedZ, c.speedZ);
    piece->Delta = 100;
    piece->Update();
    EXPECT_EQ(piece->FixedPos.X, 50000 + 100 * c.speedX);
    EXPECT_EQ(piece->FixedPos.Z, 50000 + 100 * c.speedZ);
    EXPECT_EQ(piece->SrcRect, MakeRect(c.sheetX, 48, c.sheetX + 16, 64));
    w->SetTime(600);
    piece->Move();
    EXPECT_FALSE(piece->Dead);
    w->SetTime(601);
    piece->Move();
    EXPECT_TRUE(piece->Dead);
    w->RemoveDead();
  }
}

}  // namespace
