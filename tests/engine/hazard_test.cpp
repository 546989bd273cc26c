// Bombs go off by foot-point distance (only for fighters), re-arm per
// character, and release blasts that strike every object within 48 px.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Hazards.h"
#include "tests/engine/WorldFixture.h"

namespace {

using worldfx::Log;
using worldfx::Probe;

class CountingBomb2 : public TBomb2 {
 public:
  using TBomb2::TBomb2;
  void Explode() override {
    ++Fired;
    TBomb2::Explode();
  }
  int Fired = 0;
};

class HazardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = env.MakeWorld();
    w->FixedDelta = true;
  }

  // A 32 x 32 probe whose foot point is at foot; a fighter when its tag
  // starts with 'f'.
  Probe* AddAt(const std::string& tag, const TPos3& foot) {
    Probe* p = worldfx::AddFighter(*w, tag, &log, false);
    p->Fighter = !tag.empty() && tag[0] == 'f';
    p->SetPosition(TPos3{foot.X - 16, foot.Y, foot.Z - 32});
    return p;
  }
  template <class T>
  T* Add(const TPos3& p) {
    return worldfx::Spawn<T>(*w, p);
  }
  template <class T>
  std::vector<T*> All() const {
    return worldfx::AllOf<T>(*w);
  }
  int Struck(const std::string& tag) const { return int(std::count(log.begin(), log.end(), "Dm:" + tag + "<?")); }
  void Step(int32_t delta) {
    w->SetDelta(delta);
    w->FrameStep(false);
  }

  worldfx::WorldEnv env;
  Log log;  // outlives the world, whose probes log while freed
  std::unique_ptr<TMoverList> w;
};

TEST_F(HazardTest, BombGoesOffWithinSixteenPixelsOfItsFootPoint) {
  struct Case {
    int32_t dx, dz;
    bool fires;
  };
  const Case cases[] = {{15, 0, true}, {16, 0, false}, {15, 4, false}, {0, -15, true}, {-11, 10, true}, {-11, 11, false}};
  for (const Case& c : cases) {
    w = env.MakeWorld();
    log.clear();
    TBomb1* bomb = Add<TBomb1>(TPos3{100, 0, 100});
    const TPos3 foot = FootPoint(*bomb);
    EXPECT_TRUE(foot == (TPos3{108, 0, 116}));
    AddAt("f", TPos3{foot.X + c.dx, 0, foot.Z + c.dz});
    w->CollideAll();
    EXPECT_EQ(bomb->Dead, c.fires) << c.dx << "," << c.dz;
    EXPECT_EQ(All<TExplosion>().size(), c.fires ? 1u : 0u);
    // The bomb's own call, and the explosion's in the same pass (it joins
    // the list being walked).
    EXPECT_EQ(Struck("f"), c.fires ? 2 : 0);
  }
}

TEST_F(HazardTest, OnlyFightersSetABombOff) {
  TBomb1* bomb = Add<TBomb1>(TPos3{100, 0, 100});
  Probe* box = AddAt("box", FootPoint(*bomb));
  w->CollideAll();
  EXPECT_FALSE(bomb->Dead);
  EXPECT_TRUE(All<TExplosion>().empty());
  // The hit is registered and the bomb's (harmless) Damaged call made.
  EXPECT_EQ(Struck("box"), 1);
  EXPECT_EQ(bomb->HitList[0], box->ID);
}

TEST_F(HazardTest, BlastsArePlacedOnTheBomb) {
  TBomb1* b1 = Add<TBomb1>(TPos3{100, 0, 100});
  b1->Explode();
  TBomb2* b2 = Add<TBomb2>(TPos3{200, 0, 100});
  b2->Explode();
  ASSERT_EQ(All<TExplosion>().size(), 1u);
  ASSERT_EQ(All<TFlame>().size(), 1u);
  EXPECT_TRUE(All<TExplosion>()[0]->Pos == (TPos3{84, 0, 68}));  // centred, bottoms level
  EXPECT_TRUE(All<TFlame>()[0]->Pos == (TPos3{196, 0, 52}));     // standing on the bomb's top
  EXPECT_EQ(All<TFlame>()[0]->Power, 18);
  EXPECT_EQ(All<TExplosion>()[0]->Power, 35);

  struct Kind {
    int32_t kind;
    bool one, two;
  };
  for (const Kind& k : {Kind{67, true, false}, Kind{68, false, true}, Kind{69, true, false},
                        Kind{70, true, false}, Kind{66, false, false}}) {
    TMover* m = CreateHazard(w.get(), k.kind);
    EXPECT_EQ(dynamic_cast<TBomb1*>(m) != nullptr, k.one) << k.kind;
    EXPECT_EQ(dynamic_cast<TBomb2*>(m) != nullptr, k.two) << k.kind;
    TMover::Free(m);
  }
}

TEST_F(HazardTest, StandingBombFiresOncePerCharacterUntilRearmed) {
  CountingBomb2* bomb = Add<CountingBomb2>(TPos3{100, 0, 100});
  const TPos3 foot = FootPoint(*bomb);
  AddAt("fa", foot);
  Probe* b = AddAt("fb", TPos3{foot.X + 200, 0, foot.Z});
  Step(100);  // t 100: a sets it off
  EXPECT_EQ(bomb->Fired, 1);
  b->SetPosition(TPos3{foot.X - 16 + 5, 0, foot.Z - 32});
  Step(100);  // t 200: b steps on; a is on the hit list
  EXPECT_EQ(bomb->Fired, 2);
  while (w->Time < 1300) {
    Step(100);
    if (w->Time < 1300) {
      EXPECT_EQ(bomb->Fired, 2) << w->Time;
    }
  }
  // More than 1000 ms after b's trigger: re-armed, both fire again.
  EXPECT_EQ(bomb->Fired, 4);
  EXPECT_FALSE(bomb->Dead);
}

TEST_F(HazardTest, ExplosionStrikesEachObjectWithin48PixelsOnce) {
  TExplosion* e = Add<TExplosion>(TPos3{100, 0, 100});
  const TPos3 foot = FootPoint(*e);
  AddAt("near", TPos3{foot.X + 47, 0, foot.Z});
  AddAt("far", TPos3{foot.X, 0, foot.Z - 48});
  Probe* n = nullptr;
  for (Probe* p : All<Probe>())
    if (p->Tag == "near") n = p;
  int32_t life = 0;
  while (!All<TExplosion>().empty() && life < 2000) {
    Step(16);
    life += 16;
  }
  EXPECT_EQ(Struck("near"), 1);
  EXPECT_EQ(Struck("far"), 0);
  EXPECT_EQ(n->SpeedX, 100);
  EXPECT_EQ(n->SpeedY, 300);
  EXPECT_EQ(n->HitAttr, kHazardAttr);
  EXPECT_GE(life, 496);
  EXPECT_LE(life, 528);
}

TEST_F(HazardTest, FlameStrikesOncePerPassForFourPasses) {
  Add<TFlame>(TPos3{100, 0, 100});
  AddAt("in", TPos3{112, 0, 148});
  int32_t life = 0;
  while (!All<TFlame>().empty() && life < 3000) {
    Step(16);
    life += 16;
  }
  EXPECT_EQ(Struck("in"), 4);
  EXPECT_GE(life, 1000);
  EXPECT_LE(life, 1100);
}

}  // namespace
