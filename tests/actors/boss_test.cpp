// The stage boss: health lost, the special move's window, pause and odds, the
// special on recovery, the defeat text and the stage clear.
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/Boss.h"
#include "actors/ScoreTally.h"
#include "engine/MessageWindow.h"
#include "engine/GameMode.h"
#include "platform/Cp932.h"
#include "tests/actors/EnemyFixture.h"
#include "tests/actors/PlayerFixture.h"

namespace {

using enemyfx::EnemyTest;
using enemyfx::StubPlayer;

class Boss : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    CurrentGame = &game;
    player = AddPlayer(600, 0, 100);  // out of reach and of throws
    b = AddEnemy<TBoss1>(100, 0, 100);
    b->Specials[0] = 3;
    b->AttackInterval = 1000000;
    b->GrabChance = 1000000;
  }
  void TearDown() override { CurrentGame = nullptr; }
  // Special moves used in n decisions, each time with the last one long ago.
  int Specials(int n, int32_t now, int32_t sinceLast) {
    int used = 0;
    for (int i = 0; i < n; ++i) {
      b->LastUpdate = now;
      b->LastSpecial = now - sinceLast;
      b->Perm = PermStand;
      b->AttackDecision();
      used += b->LastSpecial == now;
    }
    return used;
  }
  TGameClass game;
  StubPlayer* player = nullptr;
  TBoss1* b = nullptr;
};

TEST_F(Boss, Construction) {
  EXPECT_EQ(b->DizzyTime, 200);
  EXPECT_EQ(b->PointSet, 2);
  EXPECT_EQ(b->SpecialPause, 10);
  EXPECT_EQ(b->SpecialOdds, 10);
}

TEST_F(Boss, HealthLost) {
  const std::array<std::array<int32_t, 3>, 7> cases = {{
      {100, 100, 0}, {0, 100, 4}, {25, 100, 3}, {50, 100, 2}, {375, 1000, 2}, {-10, 100, 4}, {5, 0, -16},
  }};
  for (const auto& c : cases) {
    b->SetHP(c[0], c[1]);
    EXPECT_EQ(b->HealthLost(), c[2]) << c[0] << "/" << c[1];
  }
}

TEST_F(Boss, SpecialMoveWindowPauseAndOdds) {
  const int32_t now = 100000;
  b->RecoverTime = now - 3999;
  b->DizzyStamp = -1000000;
  b->SetHP(100, 100);
  EXPECT_EQ(Specials(200, now, 1000000), 0);  // full health

  b->SetHP(25, 100);  // lost 3: pause 7 s, odds 1 in 7, window 4 s
  const int used = Specials(700, now, 7001);
  EXPECT_GT(used, 60);
  EXPECT_LT(used, 150);
  EXPECT_EQ(b->State, 6);  // code 3 ran
  EXPECT_EQ(Specials(200, now, 7000), 0);
  b->RecoverTime = now - 4000;
  EXPECT_EQ(Specials(200, now, 7001), 0);
  b->DizzyStamp = now - 100;  // the dizzy stamp opens the window too
  EXPECT_GT(Specials(200, now, 7001), 0);

  b->Specials[0] = 0;
  EXPECT_EQ(Specials(200, now, 7001), 0);
}

TEST_F(Boss, SpecialOnRecovery) {
  b->Aggression = 9;
  b->SetHP(50, 100);
  for (int i = 0; i < 5; ++i) {
    b->LastUpdate = 1000 + i;
    b->Perm = PermStand;
    b->Recovered();
    EXPECT_EQ(b->LastSpecial, 1000 + i);
  }
  b->Specials[0] = 0;
  b->LastUpdate = 2000;
  b->Recovered();
  EXPECT_EQ(b->LastSpecial, 1004);
  b->Specials[0] = 3;
  b->HP = 0;
  b->Recovered();
  EXPECT_EQ(b->LastSpecial, 1004);
}

TEST_F(Boss, DefeatTextAndStageClear) {
  env.dir.Write("enemy/end.txt", plat::Cp932("まいった\r\nおぼえてろ\r\n"));
  w->Map->Block.AreaNumber = 1;
  b->DefeatFile = "end.txt";
  b->DisplayName = "boss";
  b->HP = 0;
  Step(16);  // knocked out
  EXPECT_TRUE(b->KO);
  EXPECT_EQ(Messages(), "まいった|おぼえてろ");
  EXPECT_EQ(enemyfx::Joined(log), "N5:0 N1:0 N3:-1");
  w->Map->Block.AreaNumber = 0;  // the area is judged at the knock-out
  Step(16);
  EXPECT_FALSE(game.StageCleared);
  b->Dead = true;
  Step(16);
  EXPECT_TRUE(game.StageCleared);
  EXPECT_EQ(player->Tallies, 1);
}

TEST_F(Boss, OrdinaryDefeatAndTeardown) {
  b->DefeatFile = "../text/none.txt";
  b->HP = 0;
  Step(16);  // area 0: an ordinary defeat
  EXPECT_NE(plat::Cp932ToUtf8(env.RunLog()).find("ERR:"), std::string::npos);
  b->Dead = true;
  Step(16);
  EXPECT_FALSE(game.StageCleared);

  // A beaten boss still in the world when it is torn down starts nothing.
  w->Map->Block.AreaNumber = 2;
  TBoss1* c = AddEnemy<TBoss1>(100, 0, 100);
  c->HP = 0;
  Step(16);
  EXPECT_TRUE(c->KO);
  w.reset();
  EXPECT_FALSE(game.StageCleared);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Tally"), 0);
}

}  // namespace


namespace {

class BossAndPlayer : public playerfx::PlayerWorld {};

TEST_F(BossAndPlayer, BeatenBossClearsTheStageForTheRealPlayer) {
  TMapBlock block = playerfx::OpenBlock("A");
  block.MapNumber = 5;
  block.AreaNumber = 1;
  block.KillQuota = 1;
  WriteMap("area.map", block);
  MakeWorld("area.map");
  Place(300, 0, 200);
  TBoss1* b = new TBoss1(w.get());
  b->SetPosition(TPos3{100, 0, 200});
  w->AddMover(b);
  ASSERT_EQ(b->Target, p);
  b->Exp = 30;
  b->HP = 0;
  Frame({});
  EXPECT_TRUE(b->KO);
  EXPECT_EQ(p->Kills, 1);
  EXPECT_GE(p->Exp, 30);
  EXPECT_FALSE(game.StageCleared);
  b->Dead = true;
  Frame({});
  EXPECT_TRUE(game.StageCleared);
  int tallies = 0;
  for (TMover* m : w->Objects()) tallies += dynamic_cast<TPointManager*>(m) != nullptr;
  EXPECT_EQ(tallies, 1);
}

}  // namespace
