// Hits between fighters: knock-back, damage by the skill tables, hit
// reactions and the combo count, knock-out, throws and the special gauge.
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/Fighter.h"
#include "actors/DamageNumbers.h"
#include "engine/Hazards.h"
#include "engine/Effects.h"
#include "engine/PlacementCompiler.h"
#include "tests/actors/FighterFixture.h"

namespace {

class DamageTest : public charafx::CharaTest {
 protected:
  TChara* Add(int32_t x, int32_t y, int32_t z, int32_t team) {
    TChara* c = new TChara(w.get());
    c->SetPosition(TPos3{x, y, z});
    c->Team = team;
    c->AP = 10;
    c->Power = 10;
    w->AddMover(c);
    return c;
  }
  // One hit of striker in the given state on target, as the collision pass
  // makes it.
  static void Hit(TChara* striker, int32_t state, TMover* target) {
    striker->State = state;
    striker->HitTarget(target);
    target->Damaged(striker, 0);
  }
  template <class T>
  int Count() const {
    return int(std::count_if(w->Objects().begin(), w->Objects().end(),
                             [](TMover* m) { return dynamic_cast<T*>(m) != nullptr; }));
  }
  bool Present(const TMover* m) const { return std::find(w->Objects().begin(), w->Objects().end(), m) != w->Objects().end(); }
};

// Round(power x (Power - Defence x f)), f the Single of gauge / max x 0.1 + 0.9.
TEST_F(DamageTest, DamageFollowsSkillPowerDefenceAndGauge) {
  struct Case {
    int32_t skill, power, defence, gauge, damage;
  };
  const Case cases[] = {
      {10, 20, 10, 150, 15},  // full gauge defends fully
      {10, 20, 10, 0, 17},    // 0.9 as a Single lies below 0.9: 16.5000004 rounds up
      {10, 20, 30, 150, 1},   // -15 still does 1
      {8, 20, 0, 150, 22},    // 1.1 x 20
      {0, 21, 11, 150, 10},   // default row, power 1
      {6, 15, 5, -150, 11},   // a negative gauge defends less: 15 - 5 x 0.8
  };
  for (const Case& c : cases) {
    TChara* a = Add(100, 0, 100, tmPlayer);
    TChara* t = Add(110, 0, 100, tmEnemy);
    a->Power = c.power;
    t->Defence = c.defence;
    t->Gauge = c.gauge;
    Hit(a, c.skill, t);
    EXPECT_EQ(300 - t->HP, c.damage) << "skill " << c.skill << " gauge " << c.gauge;
  }
}

TEST_F(DamageTest, NonFighterAttackersUseTheirPowerAndPowerZeroDoesNothing) {
  TChara* t = Add(110, 0, 100, tmEnemy);
  t->Defence = 10;
  t->Gauge = 150;
  TFireBall* ball = new TFireBall(w.get());
  w->AddMover(ball);
  ball->Power = 35;
  t->Damaged(ball, 0);
  EXPECT_EQ(t->HP, 275);
  ball->Power = 0;
  t->Damaged(ball, 0);
  EXPECT_EQ(t->HP, 275);
  t->Damaged(nullptr, 0);
  EXPECT_EQ(t->HP, 275);
  // The damage number rises above the character.
  EXPECT_EQ(Count<TDamager>(), 1);
}

TEST_F(DamageTest, StrikerSetsKnockBackAndTargetTurnsToIt) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(110, 0, 120, tmEnemy);
  a->Facing = 1;
  a->GiveAttr = 0x100;
  t->SpeedZ = 0;
  a->Perm = PermAttack;  // kind 6: the player's spark
  Hit(a, 10, t);
  ASSERT_EQ(Count<THitEffect>(), 1);
  for (TMover* m : w->Objects())
    if (dynamic_cast<THitEffect*>(m) != nullptr) {
      EXPECT_EQ(m->SheetY, 96);
    }
  EXPECT_EQ(t->SpeedX, 400);
  EXPECT_EQ(t->SpeedY, 150);
  EXPECT_EQ(t->HitAttr, 0x100);
  EXPECT_EQ(t->DirX, 1);
  EXPECT_EQ(t->Facing, -1);
  EXPECT_EQ(t->DirZ, 0);

  // From the air the lift is 80 harder; the depth direction pushes away.
  a->SetPosition(TPos3{100, -5, 100});
  Hit(a, 17, t);
  EXPECT_EQ(t->SpeedY, 280);
  EXPECT_EQ(t->SpeedZ, 60);
  EXPECT_EQ(t->DirZ, -1);

  // A held or thrown body strikes with its own speeds / 1.2; a thrown
  // target struck in flight is knocked down.
  a->SpeedX = 300;
  a->SpeedY = 100;
  a->SpeedZ = 50;
  t->State = stThrown;
  a->State = stHeld;
  a->HitTarget(t);
  EXPECT_EQ(t->State, stKnockedDown);
  EXPECT_EQ(t->SpeedX, 250);
  EXPECT_EQ(t->SpeedY, 83);
  EXPECT_EQ(t->SpeedZ, 42);
}

TEST_F(DamageTest, StrongHitsKnockDownUnlessLight) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(110, 0, 100, tmEnemy);
  a->GiveAttr = 0x100;
  Hit(a, 10, t);
  EXPECT_EQ(t->State, stHurt);
  EXPECT_EQ(t->ComboHits, 0);  // light hits are not counted

  TChara* u = Add(110, 0, 100, tmEnemy);
  a->GiveAttr = 0;
  Hit(a, 10, u);
  EXPECT_EQ(u->State, stKnockedDown);
  EXPECT_EQ(u->Act, acKnockDown);
  EXPECT_EQ(u->MoveFlags, 5);
  EXPECT_TRUE(u->Bounce);
}

TEST_F(DamageTest, CountedHitsMakeDizzyThenKnockDown) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(110, 0, 100, tmEnemy);
  const int32_t expected[] = {stHurt, stHurt, stDizzy, stDizzy, stKnockedDown};
  for (int32_t i = 0; i < 5; ++i) {
    Hit(a, 6, t);
    EXPECT_EQ(t->State, expected[i]) << "hit " << i + 1;
  }
  EXPECT_EQ(t->SpeedX, 200);
  EXPECT_EQ(t->SpeedY, 200);
  EXPECT_EQ(t->ComboHits, 0);

  // Attribute 32 makes dizzy at once.
  TChara* u = Add(110, 0, 100, tmEnemy);
  a->GiveAttr = 32;
  Hit(a, 6, u);
  EXPECT_EQ(u->State, stDizzy);
}

TEST_F(DamageTest, KnockOutTumblesLiesAndIsRemoved) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(110, 0, 100, tmEnemy);
  t->HP = 3;
  a->Power = 50;
  Hit(a, 6, t);
  EXPECT_EQ(t->HP, 0);
  EXPECT_EQ(t->State, stStand);  // no reaction at 0 HP; the update knocks out
  Step(16);
  EXPECT_TRUE(t->KO);
  EXPECT_EQ(t->State, stKnockedDown);
  EXPECT_GE(t->SpeedX, 300);
  t->Stand();
  EXPECT_FALSE(t->Accepted);  // every action is refused from now on
  bool lay = false;
  for (int i = 0; i < 400 && Present(t); ++i) {
    lay = lay || t->State == stLying;
    Step(16);
  }
  EXPECT_TRUE(lay);
  EXPECT_FALSE(Present(t));
}

TEST_F(DamageTest, ThrowNeedsANearHelplessOpponent) {
  struct Case {
    int32_t dx, dy, dz;
    bool dizzy, lying, sameTeam, accepted;
  };
  const Case cases[] = {
      {20, 0, 10, false, false, false, false},  // standing
      {30, 0, 20, true, false, false, false},   // beyond the finder's 24 px in x
      {20, 0, 10, true, false, false, true},
      {-20, 0, -31, true, false, false, true},
      {20, 0, 32, true, false, false, false},
      {10, -41, 0, true, false, false, false},  // 41 px apart in height
      {20, 0, 10, true, true, false, false},    // lying
      {20, 0, 10, true, false, true, false},    // same team
  };
  for (const Case& c : cases) {
    MakeWorld();
    TChara* a = Add(100, 0, 100, tmPlayer);
    TChara* t = Add(100 + c.dx, c.dy, 100 + c.dz, c.sameTeam ? tmPlayer : tmEnemy);
    if (c.dizzy) t->Dizzy();
    if (c.lying) t->FallDown();
    a->Throw(23, AttackPoses10, 1);
    EXPECT_EQ(a->Accepted, c.accepted) << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(t->State == stHeld, c.accepted);
  }
}

TEST_F(DamageTest, ThrowGrabsHoldsAndThrows) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(120, 0, 110, tmEnemy);
  a->AP = 30;
  a->Facing = 1;
  t->Dizzy();
  const int32_t base = a->GaugeBase;
  a->Throw(23, AttackPoses10, 2);
  ASSERT_TRUE(a->Accepted);
  EXPECT_EQ(a->State, 23);
  EXPECT_EQ(a->Act, acThrow);
  EXPECT_EQ(a->Perm.Kind, 23);
  EXPECT_EQ(a->ThrowDamage, 36);  // Round(30 x 1.2)
  EXPECT_EQ(a->GaugeBase, base + 20 * 200);
  EXPECT_EQ(a->KnockX, 120);
  EXPECT_EQ(a->KnockY, 280);
  EXPECT_EQ(t->State, stHeld);
  EXPECT_EQ(t->Thrower, a);
  EXPECT_TRUE(t->FixedPos == a->FixedPos);
  EXPECT_EQ(t->Facing, 1);
  EXPECT_EQ(t->HitAttr, 2);
  EXPECT_TRUE(a->IsThrowPartner(t));
  EXPECT_TRUE(t->IsThrowPartner(a));
  // Partners do not strike each other.
  t->Damaged(a, 0);
  EXPECT_EQ(t->HP, 300);

  // The held sequence ends in the flight with the thrower's knock-back.
  for (int i = 0; i < 200 && t->State == stHeld; ++i) Step(16);
  EXPECT_EQ(t->State, stThrown);
  EXPECT_EQ(t->Act, acThrown);
  EXPECT_EQ(t->Facing, -1);
  EXPECT_EQ(t->MoveFlags, 5);
}

TEST_F(DamageTest, ThrownBodyTakesThrowDamageAtItsFirstImpactOnly) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(120, 0, 110, tmEnemy);
  a->AP = 30;
  t->Defence = 6;
  t->Dizzy();
  a->Throw(23, AttackPoses10, 1);
  t->Thrown();
  t->SpeedY = 400;
  t->HitWall();
  EXPECT_EQ(t->HP, 300 - 30);
  EXPECT_EQ(a->ThrowDamage, 0);
  EXPECT_EQ(t->Thrower, nullptr);
  t->WallBounced = false;
  t->HitWall();
  EXPECT_EQ(t->HP, 270);
  // Within one physics step nothing happens twice.
  const int32_t sx = t->SpeedX;
  t->HitWall();
  EXPECT_EQ(t->SpeedX, sx);
}

TEST_F(DamageTest, WallImpactDampsAndSlowImpactLaysDown) {
  TChara* t = Add(120, -20, 110, tmEnemy);
  t->HitAttr = 0;
  t->SpeedX = 400;
  t->SpeedY = 400;
  t->SpeedZ = 3;
  t->KnockDown(0);
  t->DirX = 1;
  t->HitWall();
  EXPECT_EQ(t->State, stKnockedDown);
  EXPECT_EQ(t->SpeedX, 267);
  EXPECT_EQ(t->SpeedZ, 2);
  EXPECT_EQ(t->DirX, -1);  // in the air the bounce turns it about
  t->WallBounced = false;
  t->SpeedY = 150;
  t->HitWall();
  EXPECT_EQ(t->State, stLying);
  EXPECT_EQ(t->MoveFlags, 0);
}

TEST_F(DamageTest, ThrowerFreedDuringTheHoldIsForgotten) {
  TChara* a = Add(100, 0, 100, tmPlayer);
  TChara* t = Add(120, 0, 110, tmEnemy);
  t->Dizzy();
  a->Throw(23, AttackPoses10, 1);
  ASSERT_EQ(t->Thrower, a);
  a->Dead = true;
  Step(16);
  EXPECT_EQ(t->Thrower, nullptr);
  for (int i = 0; i < 200 && t->State == stHeld; ++i) Step(16);
  EXPECT_EQ(t->State, stThrown);
}

TEST_F(DamageTest, GaugeFillsPaysAndStunsWhenNegative) {
  TChara* c = Add(100, 0, 100, tmPlayer);
  Step(16);
  EXPECT_EQ(c->Gauge, 0);  // starts empty
  // One point per 200 ms of animation.
  c->GaugeBase = c->LastAnimate - 1199;
  Step(16);
  EXPECT_EQ(c->Gauge, 5);
  // Full gauge: the base follows so time spent full is not banked.
  int32_t last = c->LastAnimate;
  c->GaugeBase = last - 400 * 200;
  Step(16);
  EXPECT_EQ(c->Gauge, 150);
  EXPECT_EQ(c->GaugeBase, last - 150 * 200);

  // Gauge 10, an attack costing 40: -30 on the next frame, stunned at its end.
  c->GaugeBase = c->LastAnimate - 10 * 200;
  c->AttackA(14, AttackPoses15, 0);
  ASSERT_TRUE(c->Accepted);
  Step(16);
  EXPECT_EQ(c->Gauge, -30);
  for (int i = 0; i < 100 && c->State == 14; ++i) Step(16);
  EXPECT_EQ(c->State, stStunned);
}

TEST_F(DamageTest, BombsMadeFromPlacementsBlastFighters) {
  for (auto& r : PoseHitTable) r[81] = 1;  // every pose vulnerable
  TMover* m = CreateMapObject(w.get(), 67);
  ASSERT_NE(dynamic_cast<TBomb1*>(m), nullptr);
  m->SetPosition(TPos3{100, 0, 100});
  w->AddMover(m);
  TMover* flameTrap = CreateMapObject(w.get(), 68);
  EXPECT_NE(dynamic_cast<TBomb2*>(flameTrap), nullptr);
  TMover::Free(flameTrap);
  // Foot points 4 px apart: the bomb's (108, 0, 116), the fighter's (X + 28, 0, Z + 56).
  TChara* c = Add(84, 0, 60, tmEnemy);
  c->Defence = 10;
  Step(16);
  EXPECT_TRUE(std::find(w->Objects().begin(), w->Objects().end(), m) == w->Objects().end());
  EXPECT_EQ(c->HP, 300 - 26);  // Round(35 - 10 x 0.9) with the gauge empty, once
  EXPECT_EQ(c->State, stKnockedDown);
  EXPECT_EQ(c->HitAttr, 512);
  for (int i = 0; i < 40; ++i) Step(16);
  EXPECT_EQ(c->HP, 274);
}

}  // namespace
