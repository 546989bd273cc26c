// Frame events of the fighter's states and the objects its spawners add:
// sparks, effects, fire balls and the fan, flames, dropped items, damage
// numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "actors/Fighter.h"
#include "actors/DamageNumbers.h"
#include "engine/RandomTable.h"
#include "engine/Effects.h"
#include "engine/Food.h"
#include "engine/Globals.h"
#include "tests/actors/FighterFixture.h"

namespace {

// The length is given because the text contains zero bytes; without it the string would end after
// the fifth character. It is only the start of a wave file, with no sound data.
const std::string kWave = std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
const char* const kSounds[] = {"ska.wav",  "ska2.wav",   "ska3.wav",  "ura0.wav",      "ura1.wav", "throw.wav",
                               "se01.wav", "se05.wav",   "charge.wav", "step_jump.wav"};

class EventsTest : public charafx::CharaTest {
 protected:
  void SetUp() override {
    // The files and the option are in place before the base SetUp runs, so whatever it builds
    // already finds them.
    for (const char* s : kSounds) env.dir.Write(std::string("sound/") + s, kWave);
    SoundOpt = true;
    CharaTest::SetUp();
  }
  TChara* Add(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<TChara>(*w, TPos3{x, y, z});
  }
  // Forgets the plays of earlier worlds (whose waves are freed).
  void ResetSound() {
    for (auto& ch : env.hp.recordingSound->channels) {
      ch.plays = 0;
      // The pointer is cleared along with the count, since a wave of the next world may be
      // allocated at the same address and would then inherit old plays.
      ch.wave = nullptr;
    }
  }
  // Plays on the channel holding this world's wave of name.
  int Plays(const std::string& name) const {
    // One wave can sit on several channels, so their plays are added up. A name without a wave
    // counts as 0.
    const plat::IWave* wave = w->Sounds->GetWave(name);
    int n = 0;
    for (const auto& ch : env.hp.recordingSound->channels)
      if (wave != nullptr && ch.wave == wave) n += ch.plays;
    return n;
  }
  template <class T>
  std::vector<T*> All() const {
    return worldfx::AllOf<T>(*w);
  }
};

// Objects added by one frame change in a state, and the sound it plays.
TEST_F(EventsTest, FrameScriptSpawnsAndSoundsAtTheRightFrames) {
  // One row is one frame change: the state, act and frame to set, then the number of each kind of
  // object expected. A null sound means that sound isn't checked, not that the frame must be
  // silent.
  struct Case {
    int32_t state, act, frame;
    int balls, sparks, fires, smoke;
    const char* sound;
    int plays;
  };
  // Several rows differ in one value only, to show what triggers the event. State 14 shoots on
  // frame 2 but not on 1, and stAir on frame 0 sounds for acJump but not for acLedgeDrop.
  const Case cases[] = {
      {stRun, acRun, 3, 0, 0, 0, 1, nullptr, 0},
      {stRun, acRun, 4, 0, 0, 0, 0, nullptr, 0},
      {stAir, acJump, 0, 0, 0, 0, 0, "ska3.wav", 1},
      {stAir, acLedgeDrop, 0, 0, 0, 0, 0, "ska3.wav", 0},
      {stAir, acJump, 9, 0, 0, 0, 0, "step_jump.wav", 1},
      {8, acAttack, 3, 0, 0, 0, 0, "ska2.wav", 1},
      {14, acAttack, 2, 1, 0, 0, 0, "throw.wav", 1},
      {14, acAttack, 1, 0, 0, 0, 0, "throw.wav", 0},
      {17, acAttack, 5, 0, 1, 0, 0, nullptr, 0},
      {23, acAttack, 2, 0, 1, 0, 0, nullptr, 0},
      {23, acAttack, 3, 1, 0, 0, 0, "ura0.wav", 1},
      {24, acAttack, 11, 0, 0, 0, 0, "ska2.wav", 1},
      {24, acAttack, 12, 0, 0, 0, 0, "ska2.wav", 0},
      {27, acAttack, 25, 0, 0, 0, 0, "ura1.wav", 1},
      {stThrown, acThrown, 3, 0, 0, 0, 0, "se01.wav", 2},
      {36, acAttack, 0, 0, 0, 3, 0, nullptr, 0},
      {36, acAttack, 1, 0, 1, 0, 0, nullptr, 0},
      {36, acAttack, 4, 5, 0, 0, 0, nullptr, 0},
      {37, acAttack, 2, 5, 0, 0, 0, "throw.wav", 1},
      {41, acAttack, 7, 0, 1, 0, 0, "se05.wav", 1},
      {42, acAttack, 3, 1, 0, 0, 0, "ska.wav", 1},
      {42, acAttack, 4, 1, 1, 0, 0, "ska.wav", 1},
      {42, acAttack, 15, 0, 0, 0, 0, "ska.wav", 0},
      {43, acAttack, 4, 0, 1, 0, 0, "charge.wav", 1},
      {43, acAttack, 5, 0, 1, 0, 0, "charge.wav", 0},
      {44, acAttack, 0, 1, 1, 0, 0, "ska.wav", 1},
      {44, acAttack, 1, 0, 0, 0, 0, "ska.wav", 1},
      {44, acAttack, 2, 1, 0, 0, 0, nullptr, 0},
      {45, acAttack, 3, 0, 1, 0, 0, "se05.wav", 1},
      {46, acAttack, 3, 0, 0, 0, 0, "ska2.wav", 1},
      {47, acAttack, 2, 0, 1, 0, 0, nullptr, 0},
      {47, acAttack, 3, 0, 0, 0, 0, nullptr, 0},
      {stBackStep, acAttack, 0, 0, 0, 0, 0, "charge.wav", 1},
      {stStand, acStand, 0, 0, 0, 0, 0, nullptr, 0},
  };
  for (const Case& k : cases) {
    // A new world for each row, so the counts hold only what this frame added. The channels are
    // reset after it, as the waves belong to the world.
    MakeWorld();
    ResetSound();
    TChara* c = Add(100, 0, 100);
    c->State = k.state;
    c->Act = k.act;
    c->Frame = k.frame;
    // Called directly, with no time passing, so the script of exactly one frame runs.
    c->FrameChanged();
    const std::string at = std::to_string(k.state) + "@" + std::to_string(k.frame);
    EXPECT_EQ(int(All<TFireBall>().size()), k.balls) << at;
    EXPECT_EQ(int(All<THitEffect>().size()), k.sparks) << at;
    EXPECT_EQ(int(All<TFire>().size()), k.fires) << at;
    EXPECT_EQ(int(All<TSmoke>().size()), k.smoke) << at;
    if (k.sound != nullptr) {
      EXPECT_EQ(Plays(k.sound), k.plays) << at;
    }
    for (TMover* m : w->Objects()) {
      if (m != c) {
        // Whatever the fighter spawns must carry its ID, because that is how its own effects are
        // told from those of others.
        EXPECT_EQ(m->OwnerID, c->ID) << at;
      }
    }
  }
}

TEST_F(EventsTest, RunRaisesDustTwicePerCycleAndJumpSoundsAfterItsFirstPose) {
  TChara* c = Add(100, 0, 100);
  c->DirX = 1;
  c->StartRun();
  std::set<int32_t> dust;
  for (int32_t t = 0; t < 680; t += 8) {  // 8 poses at 12 a second: one cycle (667 ms)
    Step(8);
    // A puff lives through several steps, so puffs are collected by ID; counting them at each step
    // would count the same one again and again.
    for (TSmoke* s : All<TSmoke>()) dust.insert(s->ID);
  }
  EXPECT_EQ(dust.size(), 2u);

  MakeWorld();
  ResetSound();
  TChara* j = Add(100, 0, 100);
  ASSERT_TRUE(j->Jump());
  EXPECT_EQ(Plays("ska3.wav"), 0);
  Step(16);
  Step(16);
  Step(16);
  Step(16);
  Step(16);
  EXPECT_EQ(Plays("ska3.wav"), 0);  // the first pose lasts 100 ms
  // Five steps make 80 ms, still within the first pose; two more make 112 ms, past its 100 ms, and
  // the sound is played once.
  for (int i = 0; i < 2; ++i) Step(16);
  EXPECT_EQ(Plays("ska3.wav"), 1);
}

TEST_F(EventsTest, MultiHitStatesReopenTheHitList) {
  for (int32_t state : {16, 24, 27, 41, 45, 46}) {
    TChara* c = Add(100, 0, 100);
    c->State = state;
    c->HitList[0] = 7;
    c->HitCount = 1;
    c->AttackHit = true;
    // Frame 13 reopens the list in each of these states. The count, the hit flag and the entries
    // must be reset together, with -1 marking a free entry, or a target already hit could not be
    // hit again by the same attack.
    c->Frame = 13;
    c->FrameChanged();
    EXPECT_EQ(c->HitCount, 0) << state;
    EXPECT_FALSE(c->AttackHit) << state;
    EXPECT_EQ(c->HitList[0], -1) << state;
  }
}

TEST_F(EventsTest, FireBallTakesPowerOfTheSkillAndHalfTheKnockBack) {
  TChara* c = Add(100, 0, 100);
  c->State = 14;  // power 1.8
  c->Power = 25;
  c->Facing = 1;
  c->KnockX = 5;
  c->KnockY = 7;
  c->KnockZ = 3;
  TFireBall* b = c->ShootFireBall(TPos3{10, -4, 20}, kEffectsImage, 192, 112);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Pos == (TPos3{10, -4, 20}));
  // 25 * 1.8 = 45. Knock-back is halved along X and Z, with halves rounded to the even number, so
  // 5 and 3 both give 2; the upward KnockY is passed on whole.
  EXPECT_EQ(b->Power, 45);
  EXPECT_EQ(b->KnockX, 2);  // 2.5 to even
  EXPECT_EQ(b->KnockY, 7);
  EXPECT_EQ(b->KnockZ, 2);  // 1.5 to even
  EXPECT_EQ(b->HitsLeft, 2);
  EXPECT_EQ(b->Facing, 1);
  EXPECT_EQ(b->DirX, 1);
  // The state is the same as for the ball above and only the position and the last argument
  // differ, yet this ball has one hit instead of two.
  EXPECT_EQ(c->ShootFireBall(c->Pos, kEffectsImage, 192, 48)->HitsLeft, 1);
}

TEST_F(EventsTest, FanSpreadsFiveBallsAheadOfTheShooter) {
  TChara* c = Add(100, 0, 100);
  c->Facing = -1;
  c->State = 37;
  c->Power = 10;
  c->ShootFireFan(TPos3{100, 0, 100}, kEffectsImage, 192, 112);
  const auto balls = All<TFireBall>();
  ASSERT_EQ(balls.size(), 5u);
  // The shooter faces left, so ahead means a smaller X. The middle ball starts farthest ahead and
  // flies straight; the outer ones trade forward speed for depth, so that SpeedX + SpeedZ is 160
  // for each: 150 + 10, 155 + 5, 160 + 0.
  const int32_t xs[] = {100, 95, 90, 95, 100};
  const int32_t ys[] = {-15, -8, 0, 8, 15};
  const int32_t sx[] = {150, 155, 160, 155, 150};
  const int32_t dz[] = {-1, -1, 0, 1, 1};
  const int32_t sz[] = {10, 5, 0, 5, 10};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(balls[i]->Pos.X, xs[i]) << i;
    EXPECT_EQ(balls[i]->Pos.Y, ys[i]) << i;
    EXPECT_EQ(balls[i]->SpeedX, sx[i]) << i;
    EXPECT_EQ(balls[i]->DirZ, dz[i]) << i;
    EXPECT_EQ(balls[i]->SpeedZ, sz[i]) << i;
    // The fan gives its balls three hits, though the same image arguments give a single ball two.
    EXPECT_EQ(balls[i]->HitsLeft, 3) << i;
    EXPECT_EQ(balls[i]->Power, 20) << i;
  }
}

TEST_F(EventsTest, JetBallsDriftByTheTableRandom) {
  TChara* c = Add(100, 0, 100);
  c->Facing = 1;
  c->State = 42;
  c->Frame = 0;
  // Works on copies of the table and index, so the draws can be foretold without using up the
  // world's own. The order must match that of FrameChanged: direction, speed, then the puff's X
  // and Z. Any draw added or moved there shifts the rest.
  TRandomTable table = w->RandomTable;
  int32_t index = w->RandomIndex;
  const int32_t dir = DrawRandomTable(table, index, 2) * 2 - 1;
  const int32_t speed = DrawRandomTable(table, index, 30);
  const int32_t rx = DrawRandomTable(table, index, 16);
  const int32_t rz = DrawRandomTable(table, index, 8);
  c->FrameChanged();
  const auto balls = All<TFireBall>();
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_EQ(balls[0]->Pos.X, 124);
  EXPECT_EQ(balls[0]->SpeedX, 200);
  EXPECT_EQ(balls[0]->DirZ, dir);
  // Balls drifting towards -1 get 20 more: a draw of 10 gives a speed of 30 that way but 10 the
  // other way.
  EXPECT_EQ(balls[0]->SpeedZ, dir == -1 ? speed + 20 : speed);
  EXPECT_TRUE(balls[0]->DieAtEnd);
  EXPECT_TRUE(balls[0]->AttackRects[0] == MakeRect(4, 10, 28, 18));
  const auto puffs = All<THitEffect>();
  ASSERT_EQ(puffs.size(), 1u);
  // Subtracting half of each range centres the jitter on the fighter: a draw of 0 from 16 shifts X
  // by -8, a draw of 15 by 7.
  EXPECT_TRUE(puffs[0]->Pos == (TPos3{100 + rx - 8, 0, 100 + rz - 4}));
  EXPECT_EQ(puffs[0]->Layer, -50);
  EXPECT_EQ(puffs[0]->SpeedZ, 80);
  EXPECT_EQ(puffs[0]->DirZ, -1);
}

TEST_F(EventsTest, SparkJitterAddsTheHeightToTheDepth) {
  TChara* c = Add(100, 0, 100);
  c->DirX = 1;
  TRandomTable table = w->RandomTable;
  int32_t index = w->RandomIndex;
  const int32_t rx = DrawRandomTable(table, index, 16);
  const int32_t rz = DrawRandomTable(table, index, 8);
  TMover* s = c->SpawnHitSpark(TPos3{50, -10, 60}, kEffectsImage, 4, 0, 144);
  ASSERT_NE(s, nullptr);
  // The height stays in Y and is added to Z as well: 60 - 10 = 50 before the jitter. X is drawn
  // before Z.
  EXPECT_TRUE(s->Pos == (TPos3{50 + rx - 8, -10, 60 - 10 + rz - 4}));
  EXPECT_EQ(s->SheetY, 144);
  EXPECT_EQ(static_cast<THitEffect*>(s)->BlendKind, 4);
  EXPECT_EQ(s->DirX, 1);
  EXPECT_EQ(s->Facing, -1);
}

TEST_F(EventsTest, DroppedItemsHopAwayAndDamageNumbersRise) {
  // Stands to the left of the fighter that drops the items, and they hop to the right, away from
  // it.
  TChara* first = Add(50, 0, 100);  // the world's first object, to the left
  (void)first;
  TChara* c = Add(200, 0, 120);
  c->DropMeat();
  c->DropDrink();
  const auto meat = All<TMeat>();
  const auto drink = All<TDrink>();
  ASSERT_EQ(meat.size(), 1u);
  ASSERT_EQ(drink.size(), 1u);
  for (TFood* f : {static_cast<TFood*>(meat[0]), static_cast<TFood*>(drink[0])}) {
    EXPECT_EQ(f->DirX, 1);
    EXPECT_EQ(f->SpeedY, 350);
    EXPECT_EQ(f->SpeedX, 64);
    // The items land 8 to 39 pixels to the right of the fighter's X of 200, spread over 32 values,
    // while the depth is fixed at 120 + 40.
    EXPECT_GE(f->Pos.X, 208);
    EXPECT_LE(f->Pos.X, 239);
    EXPECT_EQ(f->Pos.Z, 160);
  }

  c->Facing = 1;
  c->ShowDamage(17);
  const auto nums = All<TDamager>();
  ASSERT_EQ(nums.size(), 1u);
  // The number appears 36 to the right of Pos.X and drifts against the facing, hence DirX -1 for a
  // fighter that faces right.
  EXPECT_TRUE(nums[0]->Pos == (TPos3{236, 0, 120}));
  EXPECT_EQ(nums[0]->Amount, 17);
  EXPECT_EQ(nums[0]->DirX, -1);
}

}  // namespace
