#include "engine/Effects.h"

#include <gtest/gtest.h>

#include "tests/engine/WorldFixture.h"
#include "tools/datagen/DataGen.h"

using namespace worldfx;

namespace {

const std::string kWave = std::string("RIFF\x24\0\0\0WAVEfmt ", 16);

class EffectUni : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::GenerateAll(env.dir.path());
    env.dir.Write("graphics/effects.bmp", Bitmap(8, 8, [](int32_t x, int32_t) { return uint8_t(x); }));
    env.dir.Write("graphics/system.bmp", Bitmap(8, 8, [](int32_t x, int32_t) { return uint8_t(x); }));
    env.dir.Write("sound/se02.wav", kWave);
    env.dir.Write("sound/levelup.wav", kWave);
    w = MakeDrawLogWorld(env, log);
    sheet = w->GetSurface("effects.bmp");
    ASSERT_NE(sheet, nullptr);
  }
  void TearDown() override {
    w.reset();
    AlphaOpt = SoundOpt = false;
  }

  template <class T>
  T* Add() {
    T* e = new T(w.get());
    w->AddMover(e);
    return e;
  }
  // Frames until e leaves the world (at most limit).
  int32_t FramesToLive(TMover* e, int32_t limit = 1000) { return worldfx::FramesToLive(*w, e, limit); }
  // Names of the waves played, in channel order, with their play counts.
  int32_t Plays(const std::string& upperName) {
    const auto& waves = w->Sounds->Waves();
    for (size_t k = 0; k < waves.size(); ++k)
      if (waves[k].first == upperName) return env.hp.recordingSound->channels[k + 1].plays;
    return 0;
  }

  WorldEnv env;
  Log trace;  // outlives the world, whose objects may write to it
  std::unique_ptr<TMoverList> w;
  DrawLog* log = nullptr;
  TK5GL2DSurface* sheet = nullptr;
};

// Set-up of each class and its life at 16 ms frames: the frame in whose
// update the animation ends for the last time.
TEST_F(EffectUni, FamilySetUpAndLifetimes) {
  struct Row {
    TEffect* e;
    int32_t w, h, speed, frames, sheetX, sheetY, blend, loops, layer, lifetime, frames16;
  };
  TEffect* base = Add<TEffect>();
  base->SetImage("effects.bmp");
  const Row rows[] = {
      {base, 48, 48, 10, 4, 0, 0, 4, 1, 300, 400, -1},           // never ends by itself
      {Add<THitEffect>(), 48, 48, 12, 4, 0, 96, 2, 1, 300, 332, 22},  // 4096 / 192 -> 22
      {Add<TSmoke>(), 16, 16, 4, 1, 0, 16, 2, 1, 300, 250, 16},       // 256 ms
      {Add<TFire>(), 48, 48, 20, 4, 0, 192, 4, 4, 300, 800, 39},      // third end: 3 x 13
      {Add<TFireBall>(), 32, 32, 16, 4, 0, 0, 4, 16, 300, 3968, -1},  // flies until it hits
      {Add<TDiffuseFire>(), 32, 32, 8, 8, 0, 528, 4, 1, 100, 1000, 64},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lifetime);
    EXPECT_EQ(r.e->Width, r.w);
    EXPECT_EQ(r.e->Height, r.h);
    EXPECT_EQ(r.e->AnimSpeed, r.speed);
    EXPECT_EQ(r.e->FrameCount, r.frames);
    EXPECT_EQ(r.e->SheetX, r.sheetX);
    EXPECT_EQ(r.e->SheetY, r.sheetY);
    EXPECT_EQ(r.e->BlendKind, r.blend);
    EXPECT_EQ(r.e->Loops, r.loops);
    EXPECT_EQ(r.e->Layer, r.layer);
    EXPECT_EQ(r.e->Lifetime(), r.lifetime);
    EXPECT_EQ(r.e->Image, sheet);
    EXPECT_EQ(r.e->ImageName, "effects.bmp");
    EXPECT_EQ(r.e->Team, tmEffect);
    EXPECT_FALSE(r.e->MapCollision);
  }
  TEffect* ball = rows[4].e;
  EXPECT_TRUE(ball->Attacking && ball->Vulnerable && ball->Solid);
  EXPECT_EQ(ball->HP, 10);
  EXPECT_EQ(ball->Power, 10);
  EXPECT_EQ(ball->SpeedX, 120);
  EXPECT_EQ(ball->AttackRects[1], MakeRect(0, 8, 32, 24));
  EXPECT_EQ(ball->BodyRects[2], MakeRect(0, 8, 32, 24));
  TEffect* burst = rows[5].e;
  EXPECT_TRUE(burst->Solid && burst->Vulnerable);
  EXPECT_FALSE(burst->Attacking);
  EXPECT_EQ(burst->Power, 0);
  EXPECT_EQ(burst->SpeedX, 0);
  EXPECT_EQ(rows[0].e->HP, 1);
  EXPECT_EQ(rows[0].e->HitAttr, 1);

  // Stand still: no effect leaves the map.
  for (const Row& r : rows) r.e->SetPosition(TPos3{100, 0, 100});
  ball->SpeedX = 0;
  int32_t frame = 0;
  std::vector<int32_t> gone(std::size(rows), -1);
  while (frame < 100) {
    ++frame;
    w->FrameStep(false);
    for (size_t i = 0; i < std::size(rows); ++i) {
      bool present = false;
      for (TMover* m : w->Objects()) present = present || m == rows[i].e;
      if (!present && gone[i] < 0) gone[i] = frame;
    }
  }
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(gone[i], rows[i].frames16) << i;
}

// 80 ms frames: the fire flash is freed at its third end, after 9 frames
// (720 ms) of a lifetime of 800 ms, still partly visible.
TEST_F(EffectUni, FireFlashEndsAtTheThirdLoopStillVisible) {
  w->SetDelta(80);
  TFire* fire = Add<TFire>();
  fire->SetPosition(TPos3{100, 0, 100});
  for (int i = 0; i < 8; ++i) w->FrameStep(false);
  EXPECT_EQ(fire->LoopCount, 2);
  w->Render(false);
  EXPECT_GT(fire->Alpha, 0);
  EXPECT_EQ(FramesToLive(fire), 1);
}

// Straight flight on x and z; y untouched except that a fixed 0 becomes 1
// (as x does); the previous position kept; the 1280 x 480 map bounds.
TEST_F(EffectUni, FlightAndMapBounds) {
  TEffect* e = Add<TEffect>();
  e->SetPosition(TPos3{10, -5, 20});
  e->SpeedX = 100;
  e->DirX = -1;
  e->SpeedZ = 50;
  e->DirZ = 1;
  w->SetTime(1000);
  e->Delta = 16;
  e->Move();
  EXPECT_EQ(e->VX, -1600);
  EXPECT_EQ(e->VZ, 800);
  EXPECT_EQ(e->PrevPos.X, 10000);
  EXPECT_EQ(e->PrevPos.Z, 20000);
  EXPECT_EQ(e->FixedPos.X, 8400);
  EXPECT_EQ(e->FixedPos.Y, -5000);
  EXPECT_EQ(e->FixedPos.Z, 20800);
  EXPECT_EQ(e->Pos.X, 8);
  EXPECT_EQ(e->Pos.Y, -5);
  EXPECT_EQ(e->Pos.Z, 20);
  EXPECT_EQ(e->LastUpdate, 1000);

  e->SetPosition(TPos3{0, 0, 3});
  e->SpeedX = e->SpeedZ = 0;
  e->Move();
  EXPECT_EQ(e->FixedPos.X, 1);
  EXPECT_EQ(e->FixedPos.Y, 1);
  EXPECT_EQ(e->Pos.Y, 0);

  struct Case {
    int32_t x, z;
    bool dead;
  };
  const Case cases[] = {{-48, 0, false}, {-49, 0, true},   {1280, 0, false}, {1281, 0, true},
                        {0, -48, false}, {0, -49, true},   {0, 480, false},  {0, 481, true}};
  for (const Case& c : cases) {
    e->Dead = false;
    e->SetPosition(TPos3{c.x, 0, c.z});
    e->Move();
    EXPECT_EQ(e->Dead, c.dead) << c.x << "," << c.z;
  }
}

// The fade along a quarter cosine of the lifetime, and the draw call: at
// the screen position of the object drawing, no on-screen test, mirrored
// unless facing -1, the effect only with the translucency option.
TEST_F(EffectUni, FadeAndDrawCall) {
  TFire* e = Add<TFire>();  // lifetime 800 ms
  e->SetPosition(TPos3{500, -10, 100});
  w->Map->ScrollX = 40000;
  w->Map->ScrollY = 20000;
  e->SrcRect = MakeRect(48, 192, 96, 240);
  struct Case {
    int32_t age;
    uint8_t alpha;
  };
  const Case cases[] = {{0, 255}, {100, 250}, {400, 180}, {799, 1}, {800, 0}, {5000, 0}};
  for (const Case& c : cases) {
    e->LastUpdate = e->Born + c.age;
    e->Draw();
    EXPECT_EQ(e->Alpha, c.alpha) << c.age;
  }
  EXPECT_EQ(e->ScreenX, 460);  // off the view: drawn all the same
  EXPECT_EQ(e->ScreenY, 70);

  log->calls.clear();
  e->LastUpdate = e->Born + 400;
  e->Facing = 1;
  e->BlendKind = kEffectAdd;
  e->Draw();
  AlphaOpt = false;
  e->Facing = -1;
  e->Draw();
  const auto calls = log->From(sheet);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].dest, w->BackBuffer.get());
  EXPECT_EQ(calls[0].x, 460);
  EXPECT_EQ(calls[0].y, 70);
  EXPECT_EQ(calls[0].r, MakeXYWH(48, 192, 48, 48));
  EXPECT_EQ(calls[0].flags, dfMirror | dfAdd);
  EXPECT_DOUBLE_EQ(calls[0].level, 180 / 256.0);
  EXPECT_EQ(calls[1].flags, 0);  // plain, colour-keyed

  // Without animation speed there is no lifetime: strength 0.
  AlphaOpt = true;
  e->SetAnimation(0, 4);
  e->Draw();
  EXPECT_EQ(e->Alpha, 0);
  EXPECT_DOUBLE_EQ(log->calls.back().level, 0.0);

  // A missing image draws nothing.
  TEffect* blank = Add<TEffect>();
  blank->SetImage("none.bmp");
  EXPECT_EQ(blank->Image, nullptr);
  const size_t before = log->calls.size();
  blank->Draw();
  EXPECT_EQ(log->calls.size(), before);
}

// A ball never strikes its creator nor the creator's other effects, and
// strikes any other target once.
TEST_F(EffectUni, FireBallSparesItsCreatorAndStrikesEachTargetOnce) {
  Probe* shooter = AddFighter(*w, "s", &trace, false);
  Probe* enemy = AddFighter(*w, "e", &trace, false);
  TFireBall* ball = Add<TFireBall>();
  ball->OwnerID = shooter->ID;
  ball->HitsLeft = 5;
  TFireBall* sibling = Add<TFireBall>();
  sibling->OwnerID = shooter->ID;
  TFireBall* foreign = Add<TFireBall>();
  foreign->OwnerID = enemy->ID;
  for (TMover* m : w->Objects()) {
    m->SetPosition(TPos3{0, 0, 0});
    m->BodyBoxes = {MakeRect(0, 0, 32, 32), MakeRect(0, 0, 32, 32), MakeRect(0, 0, 32, 32)};
  }
  ball->AttackBox = MakeRect(0, 0, 32, 32);

  EXPECT_FALSE(ball->TryHit(shooter));
  EXPECT_FALSE(ball->TryHit(sibling));
  EXPECT_FALSE(ball->TryHit(nullptr));
  EXPECT_TRUE(ball->TryHit(foreign));
  EXPECT_TRUE(ball->TryHit(enemy));
  EXPECT_FALSE(ball->TryHit(enemy));
  EXPECT_EQ(Only(trace, "Dm:"), "Dm:e<?");
  enemy->HP = 0;
  foreign->Dead = true;
  ball->ClearHitList();
  EXPECT_FALSE(ball->TryHit(enemy));
  EXPECT_FALSE(ball->TryHit(foreign));
  EXPECT_EQ(ball->HitsLeft, 3);
}

// Each hit plays "se02.wav" and leaves a fire flash; the hit that spends
// the ball leaves the burst, whose sheet follows the ball's, and sets a
// target that is not an effect moving.
TEST_F(EffectUni, FireBallHits) {
  struct Case {
    int32_t sheetX, sheetY, burstY;
  };
  const Case cases[] = {{192, 48, 528}, {192, 80, 560}, {192, 112, 592}, {192, 144, 528}, {0, 80, 528}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheetY);
    w->Clear();
    Probe* target = AddFighter(*w, "t", nullptr, false);
    TFireBall* ball = Add<TFireBall>();
    ball->SetPosition(TPos3{50, -8, 70});
    ball->SheetX = c.sheetX;
    ball->SheetY = c.sheetY;
    ball->SpeedX = 121;
    ball->SpeedZ = -10;
    ball->Facing = 1;
    ball->DirX = 1;
    ball->OwnerID = 77;
    ball->HitsLeft = 2;
    const int32_t plays = Plays("SE02.WAV");

    ball->HitTarget(target);
    EXPECT_FALSE(ball->Dead);
    EXPECT_EQ(Plays("SE02.WAV"), plays + 1);
    ASSERT_EQ(w->Count(), 3);
    TFire* fire = dynamic_cast<TFire*>(w->ObjectAt(2));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->Pos.X, 50);
    EXPECT_EQ(fire->Pos.Y, -8);
    EXPECT_EQ(fire->Pos.Z, 70);
    EXPECT_EQ(fire->Facing, 1);
    EXPECT_EQ(fire->DirX, 1);
    EXPECT_EQ(fire->OwnerID, 77);
    EXPECT_EQ(target->SpeedX, 0);  // not spent yet: the target is left alone

    ball->HitTarget(target);
    EXPECT_TRUE(ball->Dead);
    ASSERT_EQ(w->Count(), 5);
    EXPECT_NE(dynamic_cast<TFire*>(w->ObjectAt(3)), nullptr);
    TDiffuseFire* burst = dynamic_cast<TDiffuseFire*>(w->ObjectAt(4));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->FixedPos.X, 50000);
    EXPECT_EQ(burst->FixedPos.Z, 70000);
    EXPECT_EQ(burst->SpeedX, 30);
    EXPECT_EQ(burst->SpeedZ, -2);
    EXPECT_EQ(burst->Facing, 1);
    EXPECT_EQ(burst->DirX, 1);
    EXPECT_EQ(burst->OwnerID, 77);
    EXPECT_EQ(burst->SheetX, 0);
    EXPECT_EQ(burst->SheetY, c.burstY);
    EXPECT_EQ(burst->Image, sheet);
    EXPECT_EQ(target->SpeedX, 20);
    EXPECT_EQ(target->HitAttr, 1);
  }

  // A spent ball leaves an effect it struck as it was; a target that is
  // not solid gets nothing.
  w->Clear();
  TFireBall* ball = Add<TFireBall>();
  TFireBall* other = Add<TFireBall>();
  other->SpeedX = 55;
  other->HitAttr = 7;
  ball->HitTarget(other);
  EXPECT_TRUE(ball->Dead);
  EXPECT_EQ(other->SpeedX, 55);
  EXPECT_EQ(other->HitAttr, 7);
  TFireBall* fresh = Add<TFireBall>();
  other->Solid = false;
  const int32_t count = w->Count();
  fresh->HitTarget(other);
  EXPECT_EQ(w->Count(), count);
  EXPECT_EQ(fresh->HitsLeft, 1);
}

// Through the world: the ball flies, strikes the enemy in the collision
// pass, and the flash and the burst join that pass.
TEST_F(EffectUni, FireBallThroughTheWorld) {
  Probe* enemy = AddFighter(*w, "e", &trace, false);
  enemy->SetPosition(TPos3{40, 0, 100});
  TFireBall* ball = Add<TFireBall>();
  ball->SetPosition(TPos3{100, 0, 100});
  ball->DirX = -1;
  ball->OwnerID = 99;
  w->Render(false);  // the screen boxes of a frame come from the draw before it
  int32_t frames = 0;
  while (Only(trace, "Dm:").empty() && frames < 100) {
    w->FrameStep(true);
    ++frames;
  }
  EXPECT_EQ(frames, 16);  // drawn at x 71.2 after 15 moves of 1.92 px: boxes overlap
  EXPECT_EQ(Only(trace, "Dm:"), "Dm:e<?");
  for (TMover* m : w->Objects()) EXPECT_NE(m, static_cast<TMover*>(ball));
  int32_t fires = 0, bursts = 0;
  for (TMover* m : w->Objects()) {
    if (dynamic_cast<TDiffuseFire*>(m) != nullptr)
      ++bursts;
    else if (dynamic_cast<TFire*>(m) != nullptr)
      ++fires;
  }
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(bursts, 1);
}

// The banner: plays its sound, shakes around (96, 60) with two table
// randoms a frame, ignoring the camera, and is gone after 4 s.
TEST_F(EffectUni, LevelUpBanner) {
  w->SetTime(500);
  TLevelUp* b = Add<TLevelUp>();
  EXPECT_EQ(Plays("LEVELUP.WAV"), 1);
  EXPECT_EQ(b->Layer, 80000);
  EXPECT_EQ(b->FixedPos.Y, 128000);
  EXPECT_EQ(b->Image, w->GetSurface("system.bmp"));
  w->Map->ScrollX = 50000;

  TRandomTable table{};
  int32_t index = 0;
  SeedRandomTable(table, index, 0);
  int32_t fixedY = 128000, prevX = 320, prevZ = 60;
  bool rested = false;
  for (int32_t n = 1; n <= 251; ++n) {
    SCOPED_TRACE(n);
    log->calls.clear();
    w->FrameStep(true);
    fixedY = std::max(fixedY - 16 * 64, 1);
    const int32_t a = fixedY / 1000;
    const int32_t rx = DrawRandomTable(table, index, a);
    const int32_t rz = DrawRandomTable(table, index, a / 2);
    ASSERT_EQ(w->RandomIndex, index);
    ASSERT_EQ(b->ScreenX, prevX);
    ASSERT_EQ(b->ScreenY, prevZ);
    const auto calls = log->From(b->Image);
    if (n <= 250) {  // Time - Born <= 4000
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].x, prevX);
      EXPECT_EQ(calls[0].y, prevZ);
      EXPECT_EQ(calls[0].r, MakeXYWH(192, 0, 128, 32));
      EXPECT_EQ(calls[0].flags, 0);
      EXPECT_EQ(calls[0].level, 1.0);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_TRUE(b->Dead);
    }
    prevX = rx - a / 2 + 96;
    prevZ = rz + 60 - a / 4;
    ASSERT_EQ(b->Pos.X, prevX);
    ASSERT_EQ(b->Pos.Z, prevZ);
    rested = rested || (a == 0 && prevX == 96 && prevZ == 60);
  }
  EXPECT_TRUE(rested);
  w->FrameStep(true);
  EXPECT_EQ(w->Count(), 0);
  EXPECT_EQ(w->RandomIndex, index);
}

}  // namespace
