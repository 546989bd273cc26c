// The player's pick-up passes over attack-up drinks, pop-ups and money.
#include <gtest/gtest.h>

#include "engine/Food.h"
#include "tests/actors/PlayerFixture.h"

namespace {

using playerfx::PlayerWorld;

class PickupTest : public PlayerWorld {
 protected:
  void SetUp() override { MakeWorld(); }
  // An object whose screen body box covers the whole view.
  template <class T>
  T* Near() {
    T* m = new T(w.get());
    m->BodyBoxes[0] = MakeRect(-1000, -1000, 2000, 2000);
    w->AddMover(m);
    return m;
  }
};

TEST_F(PickupTest, AttackUpMoneyAndPopUpsAreTakenOnce) {
  Frame({});  // the player's boxes are set by its first update
  auto* drink = Near<TMamusi>();
  drink->Power = 7;
  auto* coin = Near<TCoin>();
  coin->Money = 30;
  auto* pop = Near<TShowAPUp>();
  pop->HP = 5;
  const int32_t ap = p->AP, money = p->Money;
  p->CollectPickups();
  EXPECT_EQ(p->AP, ap + 7);
  EXPECT_EQ(p->Money, money + 30);
  EXPECT_TRUE(drink->Dead && coin->Dead && pop->Dead);
  EXPECT_EQ(drink->Owner, p);
  EXPECT_EQ(pop->HP, 0);
  p->CollectPickups();  // dead ones are not taken again
  EXPECT_EQ(p->AP, ap + 7);
  EXPECT_EQ(p->Money, money + 30);
}

TEST_F(PickupTest, ADefeatedPlayerTakesNothing) {
  Frame({});
  auto* coin = Near<TMoney>();
  coin->Money = 30;
  const int32_t money = p->Money;
  p->HP = 0;
  p->CollectPickups();
  EXPECT_EQ(p->Money, money);
  EXPECT_FALSE(coin->Dead);
}

}  // namespace
