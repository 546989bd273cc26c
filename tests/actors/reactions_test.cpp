// Recovery actions: landing, ledge drops, dizzy, stun and its mash prompt,
// get-up, the chainable dodges and the back step.
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/Fighter.h"
#include "tests/actors/FighterFixture.h"

namespace {

class ReactionsTest : public charafx::CharaTest {
 protected:
  TChara* Add(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<TChara>(*w, TPos3{x, y, z});
  }
  std::vector<TShowRenda*> Prompts() const {
    std::vector<TShowRenda*> out;
    for (TMover* m : w->Objects())
      if (TShowRenda* p = dynamic_cast<TShowRenda*>(m)) out.push_back(p);
    return out;
  }
  // Gauge reads g from the next update on.
  static void SetGauge(TChara* c, int32_t g) {
    c->GaugeBase = c->LastAnimate - g * c->GaugeRate;
    c->Gauge = g;
  }
};

TEST_F(ReactionsTest, DodgeChainsOnlyNearTheEndOfOneOrJustAfter) {
  // A side dodge lasts 417 ms (AnimLength); the window is its last 50 ms and
  // the first 50 ms after it.
  struct Case {
    bool running;
    int32_t time;  // ms into the dodge, or since it ended
    bool lying, accepted;
  };
  const Case cases[] = {
      {true, 417 - 60, false, false}, {true, 417 - 40, false, true}, {false, 30, false, true},
      {false, 60, false, false},      {false, 60, true, true},
  };
  for (const Case& c : cases) {
    TChara* ch = Add(100, 0, 100);
    if (c.running) {
      ch->FallDown();
      ch->SideDodge(1);
      ASSERT_TRUE(ch->Accepted);
      EXPECT_EQ(ch->AnimLength, 417);
      ch->AnimTime = c.time;
      ch->DodgeTimer = 500;
    } else {
      ch->DodgeTimer = c.time;
      if (c.lying) ch->FallDown();
    }
    ch->SideDodge(-1);
    EXPECT_EQ(ch->Accepted, c.accepted) << c.running << " " << c.time;
    EXPECT_EQ(ch->State == stSideDodge && ch->DirZ == -1, c.accepted);
  }
}

TEST_F(ReactionsTest, DodgesSlideAwayAndEndInNeutral) {
  TChara* c = Add(100, 0, 100);
  c->Accepted = false;
  c->BackDodge(1);
  EXPECT_EQ(c->State, stBackDodge);
  EXPECT_EQ(c->Act, acDodge);
  EXPECT_EQ(c->Facing, -1);
  EXPECT_EQ(c->DirX, 1);
  EXPECT_EQ(c->SpeedX, 150);
  EXPECT_FALSE(c->Accepted);  // the back dodge runs no BeginAction
  const int32_t x = c->Pos.X;
  c->ComboHits = 2;
  for (int i = 0; i < 100 && c->Act == acDodge; ++i) Step(16);
  EXPECT_GT(c->Pos.X, x);
  EXPECT_NE(c->State, stBackDodge);  // neutral (walking on, DirX left set)
  EXPECT_EQ(c->Perm.MayAct, 1);
  EXPECT_EQ(c->ComboHits, 0);
  EXPECT_LT(c->DodgeTimer, 50);

  c->SideDodge(1);
  ASSERT_TRUE(c->Accepted);
  EXPECT_EQ(c->DirX, 0);
  EXPECT_EQ(c->SpeedZ, 100);
}

TEST_F(ReactionsTest, BackStepFacesTheNarrowSideAndMovesToTheWide) {
  std::array<uint8_t, kMapCellCount> floor{};
  floor.fill(1);
  for (int32_t r = 0; r < 30; ++r)
    for (int32_t col = 0; col <= 6; ++col) floor[size_t(r * 80 + col)] = 0;
  w->Map->Build(floor);
  // Foot point at x 128 (column 8): the wall begins 20 px to the left.
  TChara* c = Add(100, 0, 100);
  c->Facing = 1;
  EXPECT_EQ(c->SideProbe(), -1);
  c->BackStep();
  EXPECT_EQ(c->State, stBackStep);
  EXPECT_EQ(c->Facing, -1);
  EXPECT_EQ(c->SpeedX, -250);
  const int32_t x = c->Pos.X;
  Step(40);
  EXPECT_GT(c->Pos.X, x);

  // Open floor on both sides keeps the facing.
  TChara* d = Add(400, 0, 100);
  d->Facing = 1;
  d->BackStep();
  EXPECT_EQ(d->Facing, 1);
}

TEST_F(ReactionsTest, DizzyLastsWholePassesAndIsRefusedInAJump) {
  TChara* c = Add(100, 0, 100);
  c->Dizzy();
  ASSERT_EQ(c->State, stDizzy);
  int32_t t = 0;
  while (c->State == stDizzy && t < 5000) {
    Step(16);
    t += 16;
  }
  EXPECT_GE(t, 784);  // one 800-ms pass (DizzyTime 400)
  EXPECT_LE(t, 832);

  TChara* j = Add(200, 0, 100);
  ASSERT_TRUE(j->Jump());
  j->Dizzy();
  EXPECT_FALSE(j->Accepted);
  // A counted third hit in the air leaves it hurt.
  j->ComboHits = 2;
  j->HitAttr = 0x0;
  j->SpeedX = j->SpeedY = 0;
  j->Hurt();
  EXPECT_EQ(j->State, stHurt);
}

TEST_F(ReactionsTest, PlayerStunShowsThePromptUntilTheGaugeIsPositive) {
  TChara* e = Add(200, 0, 100);
  e->StunA();
  EXPECT_EQ(e->State, stStunned);
  EXPECT_TRUE(Prompts().empty());

  TChara* p = Add(100, 0, 100);
  p->Name = PlayerCharaName();
  SetGauge(p, -1);
  p->StunA();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Prompts()[0]->Pos == (TPos3{144, 0, 112}));
  EXPECT_EQ(Prompts()[0]->Layer, 3000);
  int32_t t = 0;
  while (p->State == stStunned && t < 5000) {
    Step(16);
    t += 16;
    if (p->State == stStunned) {
      EXPECT_EQ(Prompts().size(), 1u);
    }
  }
  EXPECT_GE(t, 250);  // a pass ends at 250 ms with gauge 0; the next with gauge 2
  EXPECT_LE(t, 520);
  Step(16);
  EXPECT_TRUE(Prompts().empty());

  // The long stun ends after its one pass whatever the gauge.
  SetGauge(p, -100);
  p->StunB();
  EXPECT_EQ(p->Act, acStunLong);
  t = 0;
  while (p->Act == acStunLong && t < 5000) {
    Step(16);
    t += 16;
  }
  EXPECT_GE(t, 1860);
  EXPECT_LE(t, 1900);
}

TEST_F(ReactionsTest, PromptOfAFreedCharacterGoes) {
  TChara* p = Add(100, 0, 100);
  p->Name = PlayerCharaName();
  p->StunA();
  ASSERT_EQ(Prompts().size(), 1u);
  p->Dead = true;
  Step(16);
  Step(16);
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(ReactionsTest, LyingEndsInAGetUpChosenByTheGauge) {
  struct Case {
    int32_t gauge, state, poses;
  };
  for (const Case& k : {Case{5, stGetUp, 5}, Case{-20, stGetUpTired, 15}}) {
    TChara* c = Add(100, 0, 100);
    SetGauge(c, k.gauge);
    c->ComboHits = 2;
    c->FallDown();
    ASSERT_EQ(c->State, stLying);
    for (int i = 0; i < 100 && c->State == stLying; ++i) Step(16);
    EXPECT_EQ(c->State, k.state);
    EXPECT_EQ(int32_t(c->Poses.size()), k.poses);
    for (int i = 0; i < 200 && c->State == k.state; ++i) Step(16);
    EXPECT_EQ(c->ComboHits, 0);
    EXPECT_NE(c->State, stLying);
  }
}

TEST_F(ReactionsTest, JumpLandsAndLedgeDropHops) {
  TChara* c = Add(100, 0, 100);
  ASSERT_TRUE(c->Jump());
  bool landed = false;
  for (int i = 0; i < 200 && !landed; ++i) {
    Step(16);
    landed = c->State == stLanding;
  }
  EXPECT_TRUE(landed);
  EXPECT_FALSE(c->Jumping);
  EXPECT_EQ(c->SpeedX, 0);
  for (int i = 0; i < 50 && c->State == stLanding; ++i) Step(16);
  EXPECT_NE(c->State, stLanding);
  EXPECT_EQ(c->Perm.MayAct, 1);

  TChara* d = Add(200, -20, 100);
  d->LeftPlatform();
  EXPECT_EQ(d->Act, acLedgeDrop);
  EXPECT_EQ(d->SpeedY, 50);
  EXPECT_EQ(d->SpeedX, 24);  // a quarter of the walking speed
  EXPECT_EQ(d->SpeedZ, 12);
  EXPECT_TRUE(d->Perm == PermFall);
  // On the floor nothing happens.
  TChara* g = Add(300, 0, 100);
  g->LeftPlatform();
  EXPECT_EQ(g->Act, acStand);
}

}  // namespace
