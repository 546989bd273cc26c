// The game's own set-up makes bombs that go off: the player's compiler turns
// the hazard placements of its map into bombs, at the stage start and on map
// travel, and the player walking onto one sets it off.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Hazards.h"
#include "tests/actors/PlayerFixture.h"

namespace {

class MapBombs : public playerfx::PlayerWorld {
 protected:
  template <class T>
  std::vector<T*> Live() const {
    std::vector<T*> out;
    for (TMover* m : w->Objects())
      if (T* t = dynamic_cast<T*>(m); t != nullptr && !t->Dead) out.push_back(t);
    return out;
  }
};

TEST_F(MapBombs, PlacedBombsGoOffUnderThePlayer) {
  const std::vector<uint8_t> bytes = EncodeMapFile(
      playerfx::OpenBlock("B"), {{67, "bomb", 300, 0, 200}, {68, "trap", 600, 0, 200}}, {});
  env.dir.Write("map/bomb.map", std::string(bytes.begin(), bytes.end()));
  MakeWorld("bomb.map");
  for (auto& r : PoseHitTable) r[81] = 1;  // every pose vulnerable
  Place(100, 0, 100);
  p->ReloadMapObjects();  // the stage start's compile
  ASSERT_EQ(Live<TBomb1>().size(), 1u);
  ASSERT_EQ(Live<TBomb2>().size(), 1u);
  EXPECT_EQ(Live<TBomb1>()[0]->Name, "bomb");
  EXPECT_EQ(Live<TBomb1>()[0]->Pos, (TPos3{300, 0, 200}));
  Frame({});
  EXPECT_EQ(Live<TBomb1>().size(), 1u);  // out of reach
  EXPECT_TRUE(Live<TExplosion>().empty());

  // The bomb's foot point (308, 0, 216) is the player's (X + 28, Y, Z + 56).
  Place(280, 0, 160);
  Frame({});
  EXPECT_TRUE(Live<TBomb1>().empty());
  EXPECT_EQ(Live<TExplosion>().size(), 1u);
  EXPECT_EQ(Live<TBomb2>().size(), 1u);  // the trap far away stays quiet
  EXPECT_TRUE(Live<TFlame>().empty());

  // Travel into the map again: its compile makes the bomb anew, and it goes
  // off under the player still standing there.
  ASSERT_TRUE(p->GoToMap("bomb", -1));
  Place(280, 0, 160);
  ASSERT_EQ(Live<TBomb1>().size(), 1u);
  Frame({});
  EXPECT_TRUE(Live<TBomb1>().empty());
  EXPECT_GE(Live<TExplosion>().size(), 1u);
}

}  // namespace
