// The enemy base: data file and collection, applying the data, action codes,
// combos, reach, life bar, defeat bookkeeping and item drop.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "actors/Enemy.h"
#include "engine/Food.h"
#include "engine/Utilities.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/actors/EnemyFixture.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
// Tests compare loaded files with the record the generator holds for the same stem, so demo values
// can change without edits here.
TEnemyData DemoEnemyData(const std::string& stem);
}

namespace {

using enemyfx::EnemyTest;
using enemyfx::StubPlayer;

// Logs the actions whose character side is still a stand-in, and accepts them.
class LogEnemy : public TEnemy {
 public:
  explicit LogEnemy(TMoverList* w) : TEnemy(w) {}
  // Skill, attribute and pose count go into one string, each entry closed by a space, so one
  // comparison checks both the arguments and the order of the calls. BeginAction still runs, as
  // the tests need the action to count as begun.
  void Throw(int32_t skill, TPoseSeq poses, int32_t attr) override {
    BeginAction();
    Said += "Throw" + std::to_string(skill) + "/" + std::to_string(attr) + "/" + std::to_string(poses.size()) + " ";
  }
  void BackStep() override {
    BeginAction();
    Said += "BackStep ";
  }
  void TurnDash() override {
    BeginAction();
    Said += "TurnDash ";
  }
  void StunB() override {
    BeginAction();
    Said += "StunB ";
  }
  std::string Said;
};

using Enemy = EnemyTest;

// Generated files are read back through the collection and compared with their source records. The
// raw offsets are checked apart, since a field moved in both the encoder and the decoder would
// still pass the round trip.
TEST_F(Enemy, DataFileRoundTripThroughTheGenerator) {
  for (const char* d : {"enemy", "text"}) datagen::MakeDir(ExePath + d);
  datagen::GenerateEnemies(ExePath);
  datagen::GenerateTexts(ExePath);
  for (const char* stem : {"zako1", "zako2", "boss1"}) {
    const std::string file = std::string(stem) + ".edf";
    // The record has a fixed length; a file even one byte shorter is refused, as
    // ShortBrokenAndMissingFiles shows.
    EXPECT_EQ(plat::ReadWholeFile(EnemyDir + file).size(), kEnemyDataSize);
    EXPECT_EQ(ReadEnemyName(file), datagen::DemoEnemyData(stem).Name);
  }
  TEnemyCollection c;
  c.LoadAll();
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Items[0]->Name, "boss1.edf");  // sorted
  const TEnemyCollectionItem* boss = c.FindByName("boss1.edf");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->Data, datagen::DemoEnemyData("boss1"));
  // An action code: 32 is the four-fold spin in the attack table below.
  EXPECT_EQ(boss->Data.Specials[0], 32);
  // The same file name has to exist in both directories, while the intro text is looked up in the
  // text directory alone.
  EXPECT_TRUE(plat::FileExists(EnemyDir + boss->Data.DefeatFile));
  EXPECT_TRUE(plat::FileExists(TextDir + boss->Data.DefeatFile));
  EXPECT_TRUE(plat::FileExists(TextDir + boss->Data.IntroFile));

  // Fixed offsets of the record.
  std::vector<uint8_t> raw = EncodeEnemyData(boss->Data);
  EXPECT_EQ(plat::GetU32(raw.data() + 0), 400u);
  EXPECT_EQ(plat::GetI32(raw.data() + 40), 16);
  EXPECT_EQ(plat::GetU16(raw.data() + 1548), 32);
  EXPECT_EQ(raw[1616], 41);
  // A Pascal-style string: the length byte sits at 1261 and the characters follow it.
  EXPECT_EQ(plat::GetShortString(raw.data() + 1261, 255), "boss.wav");
}

TEST_F(Enemy, ShortBrokenAndMissingFiles) {
  TEnemyData d;
  d.Name = "abc";
  std::vector<uint8_t> raw = EncodeEnemyData(d);
  // Byte 204 is the length of the name. 255 exceeds the 32-character field, so loading cuts the
  // name to 32 instead of running on into the fields behind it.
  raw[204] = 255;  // name length past its field
  env.dir.Write("enemy/long.edf", std::string(raw.begin(), raw.end()));
  env.dir.Write("enemy/short.edf", std::string(raw.begin(), raw.end() - 1));
  TEnemyCollectionItem item;
  EXPECT_TRUE(item.LoadFromFile("long.edf"));
  EXPECT_EQ(item.Data.Name.size(), 32u);

  // The item still holds long.edf from the load above, so the empty name shows that a failed load
  // also clears what was there before.
  EXPECT_FALSE(item.LoadFromFile("short.edf"));
  EXPECT_TRUE(item.Name.empty());
  // The run log is in code page 932 and has to be converted before a UTF-8 literal can be found in
  // it.
  EXPECT_NE(plat::Cp932ToUtf8(env.RunLog()).find("ERR:敵データshort.edf"), std::string::npos);

  const std::string before = env.RunLog();
  EXPECT_FALSE(item.LoadFromFile("none.edf"));
  // long.edf exists and loads under its plain name, so this refusal comes from the directory part
  // in the name.
  EXPECT_FALSE(item.LoadFromFile("../enemy/long.edf"));
  EXPECT_TRUE(item.Name.empty());
  EXPECT_EQ(env.RunLog().size() > before.size(), true);  // only the bad name is logged
}

// The list holds an empty name, two names differing only in case and one duplicate. Comparing
// pointers instead of names tells the two equal entries apart.
TEST_F(Enemy, FindByNameIsExactAndCaseSensitive) {
  TEnemyCollection c;
  for (const char* n : {"", "ZAKO1.EDF", "zako1.edf", "zako1.edf"}) {
    auto it = std::make_unique<TEnemyCollectionItem>();
    it->Name = n;
    c.Add(std::move(it));
  }
  EXPECT_EQ(c.FindByName("zako1.edf"), c.Items[2].get());  // the first of two
  EXPECT_EQ(c.FindByName("ZAKO1.EDF"), c.Items[1].get());
  EXPECT_EQ(c.FindByName("Zako1.edf"), nullptr);
  EXPECT_EQ(c.FindByName("zako1.EDF"), nullptr);
  // Item 0 has an empty name, as a failed load leaves it, and still must not be found.
  EXPECT_EQ(c.FindByName(""), nullptr);
  EXPECT_EQ(c.FindByName("boss1.edf"), nullptr);
}

// ThinkTime is divided by LevelFactor with a floor of 50: 401 / 0.5 = 802, but 100 / 2.5 = 40
// gives 50. JumpDodge is divided by twice the factor: 30 / 5 = 6. AttackDelay is halved, 301 to
// 150, whatever the factor. MaxHP 0 becomes 10 and values past the signed range are capped. AP is
// Attack + 1, at least 1. A factor of 0 gives the largest int32_t instead of a division by zero.
TEST_F(Enemy, ApplyDataDerivesTheNumbers) {
  struct Case {
    float lf;
    uint32_t maxHP, think, jump, delay;
    int32_t attack;
    int32_t hp, interval, jumpChance, attackDelay, ap;
  };
  const Case cases[] = {
      {1.0f, 0, 20, 0, 301, -5, 10, 50, 0, 150, 1},
      // Attack + 1 in 32 bits: 2147483647 wraps to -2147483648, so AP 1.
      {1.0f, 0xFFFFFFFFu, 400, 20, 500, 0x7FFFFFFF, 0x7FFFFFFF, 400, 10, 250, 1},
      {1.0f, 10, 400, 20, 500, 0x7FFFFFFE, 10, 400, 10, 250, 0x7FFFFFFF},
      {1.0f, 10, 400, 20, 500, -2147483647 - 1, 10, 400, 10, 250, 1},
      {0.5f, 80, 401, 10, 0, 3, 80, 802, 10, 0, 4},
      {2.5f, 80, 625, 25, 0, 3, 80, 250, 5, 0, 4},    // 250 and 5 (halves to even)
      {2.5f, 80, 100, 30, 0, 3, 80, 50, 6, 0, 4},
      {0.0f, 80, 100, 30, 0, 3, 80, 0x7FFFFFFF, 0x7FFFFFFF, 0, 4},
  };
  for (const Case& c : cases) {
    // LevelFactor is a global read by ApplyData, so it has to be set before the call.
    LevelFactor = c.lf;
    TEnemyData d;
    d.MaxHP = c.maxHP;
    d.ThinkTime = c.think;
    d.JumpDodge = c.jump;
    d.AttackDelay = c.delay;
    d.Attack = c.attack;
    LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
    e->ApplyData(d);
    EXPECT_EQ(e->HP, c.hp) << c.maxHP;
    EXPECT_EQ(e->MaxHP, c.hp);
    EXPECT_EQ(e->ThinkInterval, c.interval) << c.lf << " " << c.think;
    // Stays 50 in every row, even for factor 0, where the think interval goes to its maximum.
    EXPECT_EQ(e->AttackInterval, 50);
    EXPECT_EQ(e->JumpDodgeChance, c.jumpChance) << c.lf << " " << c.jump;
    EXPECT_EQ(e->AttackDelay, c.attackDelay);
    EXPECT_EQ(e->AP, c.ap);
  }
}

TEST_F(Enemy, ApplyDataKeyMessagesAndSheets) {
  w->Map->Block.MapNumber = 1;
  // The count of spawn lines shows up in the key: four lines give "  4" after the map number,
  // while DefeatBookkeepingAndDrop sets none and gets "  0".
  w->SpawnLines = {"a", "b", "c", "d"};
  const int32_t toAppear = w->EnemiesToAppear;
  TEnemyData d;
  d.Name = "zako";
  d.FaceRow = 16;
  d.IntroFile = "intro.txt";
  env.dir.Write("text/intro.txt", plat::Cp932("よろしく\r\n"));
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  // The world's counters move when the enemy is added; ApplyData has not run yet.
  EXPECT_EQ(w->EnemiesToAppear, toAppear - 1);
  EXPECT_EQ(w->EnemiesSpawned, 1);
  EXPECT_EQ(w->EnemiesAlive, 1);
  EXPECT_EQ(e->Team, tmEnemy);
  e->ApplyData(d);
  // Map number and spawn count are each padded to three characters, then the name follows without
  // a separator.
  EXPECT_EQ(e->Key, "  1  4zako");
  EXPECT_EQ(e->BodySheet, "SP_B0.BMP");
  // The announcement with the enemy's name comes first, then the lines of the intro file.
  EXPECT_EQ(Messages(), "げっ、zakoがきた！！！|よろしく");
  // 16 is the first row that selects SP_B0.BMP; 15 lies just below the limit.
  d.FaceRow = 15;
  e->ApplyData(d);
  EXPECT_EQ(e->BodySheet, "SP_BN.BMP");
}

// Pose lists (speed last) of the attack codes.
struct AttackRow {
  int32_t code;
  // True when the code runs as acAttackB, false for acAttack.
  bool b;
  int32_t skill, attr;
  std::vector<int32_t> poses;
};

// Joins n copies of v, so the eight spin poses become 16 for code 28 and 32 for code 32. The speed
// must be added afterwards, or it would be repeated as a pose.
std::vector<int32_t> Repeat(std::vector<int32_t> v, int n) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

// Forty poses shared by codes 29 and 33: 4 to start, 8 from the repeated pair, 2 to come back and
// 26 of pose 120 at the end.
std::vector<int32_t> Code29Poses() {
  std::vector<int32_t> p = {120, 121, 122, 123};
  for (int i = 0; i < 4; ++i) p.insert(p.end(), {122, 123});
  p.insert(p.end(), {121, 121});
  for (int i = 0; i < 26; ++i) p.push_back(120);
  return p;
}

TEST_F(Enemy, AttackCodesInstallTheirStates) {
  const std::vector<int32_t> spin = {112, 113, 114, 115, 116, 117, 118, 119};
  const std::vector<AttackRow> rows = {
      {3, false, 6, 1, {40, 42, 42, 43, 18}},
      {4, true, 7, 1, {24, 26, 26, 25, 16}},
      {5, false, 12, 1, {44, 46, 46, 47, 18}},
      {6, true, 9, 1, {34, 36, 36, 35, 16}},
      {7, false, 8, 1, {52, 54, 55, 55, 53, 18}},
      {8, true, 11, 1, {29, 32, 32, 31, 33, 15}},
      {9, false, 10, 4, {60, 63, 63, 140, 59, 60, 60, 15}},
      {10, true, 13, 1, {24, 28, 28, 27, 24, 15}},
      {11, false, 27, 0x101, {40, 42, 44, 46, 40, 42, 44, 46, 47, 60, 60, 12}},
      {12, true, 24, 0x101, {24, 37, 38, 39, 38, 39, 37, 37, 37, 37, 12}},
      {13, false, 26, 1, {61, 65, 65, 65, 65, 10}},
      {14, true, 25, 1, {27, 27, 27, 27, 24, 10}},
      {15, true, 15, 4, {24, 56, 27, 24, 15}},
      {16, true, 18, 1, {56, 27, 24, 15}},
      {17, true, 19, 1, {56, 27, 24, 15}},
      {18, false, 17, 1, {10, 11, 18, 70, 70, 70, 70, 70, 10}},
      {19, false, 23, 1, {60, 63, 63, 140, 59, 60, 60, 15}},
      {20, true, 14, 1, {37, 57, 56, 58, 27, 24, 24, 24, 10}},
      {21, false, 30, 1, {78, 78, 77, 77, 10}},
      {22, true, 16, 0x101, {69, 69, 68, 69, 69, 68, 15}},
      {23, false, 36, 1, {59, 59, 60, 61, 62, 63, 63, 59, 10}},
      {24, false, 34, 1, {52, 54, 55, 55, 53, 18}},
      {25, false, 35, 4, {59, 60, 61, 62, 63, 63, 63, 59, 59, 12}},
      {26, false, 31, 1, {79, 80, 81, 81, 81, 12}},
      {27, false, 32, 4, {59, 59, 61, 62, 62, 62, 63, 63, 59, 60, 15}},
      {28, false, 41, 4, Repeat(spin, 2)},
      {29, true, 42, 0x100, Code29Poses()},
      {30, false, 43, 1, {125, 126, 126, 126, 126, 10}},
      {32, false, 45, 4, Repeat(spin, 4)},
      {33, true, 44, 0x100, Code29Poses()},
  };
  AddPlayer(300, 0, 100);
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  // Each row is copied, so adding the speed below leaves the table as it is.
  for (AttackRow r : rows) {
    if (r.code == 28 || r.code == 32) r.poses.push_back(15);
    if (r.code == 29 || r.code == 33) r.poses.push_back(20);
    // Clears the permission left by the previous attack, which could otherwise refuse this one.
    e->Perm = PermStand;
    // The player stands to the right, so starting out facing left makes the turn visible.
    e->Facing = -1;
    ASSERT_TRUE(e->DoAction(r.code)) << r.code;
    std::vector<int32_t> got = e->Poses;
    got.push_back(e->AnimSpeed);
    EXPECT_EQ(got, r.poses) << r.code;
    EXPECT_EQ(e->State, r.skill) << r.code;
    EXPECT_EQ(e->GiveAttr, r.attr) << r.code;
    EXPECT_EQ(e->Act, r.b ? acAttackB : acAttack) << r.code;
    EXPECT_EQ(e->Facing, 1) << r.code;  // turned to the target on the right
  }
  // The other codes.
  e->Perm = PermStand;
  e->DoAction(90);
  e->DoAction(91);
  e->DoAction(31);
  e->DoAction(34);
  e->DoAction(97);
  // An entry reads skill/attribute/pose count: code 90 is skill 29 with attribute 8 and eight
  // poses.
  EXPECT_EQ(e->Said, "Throw29/8/8 Throw38/16/8 BackStep TurnDash StunB ");
  // The logged actions above went through BeginAction, so the permission is reset before the real
  // walk is asked for.
  e->Perm = PermStand;
  e->DoAction(1);
  EXPECT_EQ(e->State, stWalk);
  e->DoAction(2);
  EXPECT_EQ(e->State, stRun);
  e->DoAction(0);
  EXPECT_EQ(e->State, stStand);
  e->DoAction(98);
  EXPECT_EQ(e->State, stAir);
  EXPECT_EQ(e->SpeedY, 350);
  // Unused and out-of-range codes change nothing and return Accepted as it is.
  for (int32_t code : {-1, 35, 89, 92, 96, 100, 255, 306, 100000}) {
    const int32_t state = e->State;
    // Accepted is preset to true for even codes and false for odd ones, so a code that wrote to it
    // either way would be noticed.
    e->Accepted = code % 2 == 0;
    EXPECT_EQ(e->DoAction(code), code % 2 == 0) << code;
    EXPECT_EQ(e->State, state) << code;
  }
}

// An element keeps its action code in the low 16 bits and its flags above them. Each element must
// name a real action and never another combo, so a combo cannot nest. The total of 214 catches an
// element lost or added anywhere in the table.
TEST_F(Enemy, ComboTableShape) {
  int32_t total = 0;
  for (int32_t c = kFirstComboCode; c <= kLastComboCode; ++c) {
    EXPECT_FALSE(ComboOf(c).empty()) << c;
    for (int32_t el : ComboOf(c)) {
      EXPECT_NE(ActionOf(el & 0xFFFF).Kind, TActionKind::None) << c;
      EXPECT_NE(ActionOf(el & 0xFFFF).Kind, TActionKind::Combo) << c;
    }
    total += int32_t(ComboOf(c).size());
  }
  EXPECT_EQ(total, 214);
  EXPECT_EQ(ComboOf(278), std::vector<int32_t>({98, 26, 98, 26, 98, 26, 98, 26}));
  EXPECT_EQ(ComboOf(296), std::vector<int32_t>({34 | kComboNoWait, 30 | kComboNoWait, 32}));
  EXPECT_TRUE(ComboOf(255).empty());
  EXPECT_TRUE(ComboOf(306).empty());
}

// The enemy at (100, 0, 100) reaches |dx| < 56 and |dz| < 32 of the player.
class EnemyCombo : public EnemyTest {
 protected:
  // The player starts 300 px away, out of reach, so a follow-up has to wait until a test moves the
  // player closer. LastUpdate is the clock against which that wait is measured.
  void SetUp() override {
    EnemyTest::SetUp();
    player = AddPlayer(400, 0, 100);
    e = AddEnemy<LogEnemy>(100, 0, 100);
    e->ReachAdjust = {0, 24, 0, -48};
    e->LastUpdate = 5000;
  }
  // The running attack has ended.
  void EndAttack() {
    e->InAttack = false;
    e->Perm = PermStand;
  }
  StubPlayer* player = nullptr;
  LogEnemy* e = nullptr;
};

// Both limits are strict on both sides. The last pair shows that height counts too: dz 30 alone
// would be in reach, but not together with dy -30.
TEST_F(EnemyCombo, ReachEdges) {
  struct Case {
    int32_t dx, dy, dz;
    bool reach;
  };
  for (const Case& c : {Case{55, 0, 0, true}, Case{56, 0, 0, false}, Case{-55, 0, 0, true}, Case{-56, 0, 0, false},
                        Case{0, 0, 31, true}, Case{0, 0, 32, false}, Case{0, 0, -31, true}, Case{0, 0, -32, false},
                        Case{0, -29, 29, true}, Case{0, -30, 30, false}}) {
    player->SetPosition(TPos3{100 + c.dx, c.dy, 100 + c.dz});
    EXPECT_EQ(e->InReach(), c.reach) << c.dx << " " << c.dy << " " << c.dz;
  }
}

// Code 256 starts with action 3 (state 6) and continues with action 5. Out of reach the second
// action stays pending; at dx 40 it runs, since 6000 - 5000 = 1000 ms is still within the wait.
TEST_F(EnemyCombo, WaitsForReachThenContinues) {
  ASSERT_TRUE(e->DoAction(256));
  EXPECT_EQ(e->State, 6);
  e->ComboStep();  // still attacking: nothing
  EXPECT_EQ(e->Combo.Count(), 2);
  EndAttack();
  e->ComboStep();
  e->ComboStep();
  EXPECT_EQ(e->ComboWaiting, 2);
  EXPECT_EQ(e->ComboWaitStart, 5000);
  player->SetPosition(TPos3{140, 0, 100});
  e->LastUpdate = 6000;
  e->ComboStep();
  EXPECT_EQ(e->State, 12);  // code 5
  EXPECT_EQ(e->ComboWaiting, 0);
  EndAttack();
  e->ComboStep();
  EXPECT_FALSE(e->HasCombo());
}

TEST_F(EnemyCombo, LongWaitDropsTheCombo) {
  ASSERT_TRUE(e->DoAction(258));
  EndAttack();
  e->ComboStep();
  player->SetPosition(TPos3{140, 0, 100});
  // 1001 ms after the wait began, one more than the wait allows. The player is in reach by now, so
  // time alone ends the combo and state 6 is still that of the first attack.
  e->LastUpdate = 6001;
  e->ComboStep();
  EXPECT_FALSE(e->HasCombo());
  EXPECT_EQ(e->State, 6);
}

TEST_F(EnemyCombo, NoWaitFlagAndRefusal) {
  ASSERT_TRUE(e->DoAction(297));
  EXPECT_EQ(e->Said, "BackStep ");
  // The flag belongs to the element that just ran and spares the one after it the wait. Action 29
  // carries no flag, so running it clears ComboFlags.
  EXPECT_EQ(e->ComboFlags, kComboNoWait);
  EndAttack();
  e->ComboStep();  // far away, but the back step does not wait
  EXPECT_EQ(e->State, 42);
  EXPECT_EQ(e->ComboFlags, 0);

  e->ClearCombo();
  // A knocked-out enemy refuses the first element, so DoAction returns false and no half-started
  // combo may remain.
  e->KO = true;
  EXPECT_FALSE(e->DoAction(256));
  EXPECT_FALSE(e->HasCombo());

  // A refused later element drops the rest.
  e->KO = false;
  e->Perm = PermStand;
  ASSERT_TRUE(e->DoAction(302));
  EndAttack();
  // Within reach, so that the refusal ends the combo and not the wait.
  player->SetPosition(TPos3{140, 0, 100});
  e->KO = true;
  e->ComboStep();
  EXPECT_FALSE(e->HasCombo());
  EXPECT_EQ(e->ComboFlags, 0);
}

// Without a target the reach test draws a random target point (two table
// draws on an all-floor map); it is made before the no-wait flag is looked at.
TEST_F(EnemyCombo, TheReachTestDrawsBeforeTheNoWaitFlagWithoutATarget) {
  ASSERT_TRUE(e->DoAction(297));  // 31+, 29
  EndAttack();
  e->Target = nullptr;
  // RandomIndex advances with each table draw. If the flag were looked at first, the reach test
  // would be skipped and the index would move by 2 instead of 4, shifting every later random
  // result.
  const int32_t index = w->RandomIndex;
  e->ComboStep();
  EXPECT_EQ(e->State, 42);  // code 29 ran: the flag spares the wait
  // Reach test: Random(80), Random(30); code 29 facing its target point: the
  // same two again.
  EXPECT_EQ(w->RandomIndex, index + 4);
}

TEST_F(EnemyCombo, HooksClearTheCombo) {
  for (int i = 0; i < 4; ++i) {
    e->Perm = PermStand;
    ASSERT_TRUE(e->DoAction(258));
    // A different time per round: the final stamp of 7002 belongs to round 2, so OnDizzy set it
    // and Recovered in round 3 left it alone.
    e->LastUpdate = 7000 + i;
    switch (i) {
      case 0: e->OnDamaged(); break;
      case 1: e->OnStun(); break;
      case 2: e->OnDizzy(); break;
      default: e->Recovered(); break;
    }
    EXPECT_FALSE(e->HasCombo()) << i;
  }
  EXPECT_EQ(e->DizzyStamp, 7002);
}

// A pending action starts in a think, and only once its delay has run out. The huge ThinkInterval
// keeps thinks away except where LastThink is moved far back.
TEST_F(EnemyCombo, PendingActionRunsAfterItsDelay) {
  e->LastThink = 5000;
  e->ThinkInterval = 1000000;
  e->PendingAction = 3;
  e->ActionDelay = 150;
  Step(100);
  EXPECT_EQ(e->PendingAction, 3);
  EXPECT_EQ(e->ActionDelay, 50);
  e->LastThink = -1000000;  // think now; the delay is still running
  // A think is due, but 50 - 40 leaves 10 ms, so the action stays pending.
  Step(40);
  EXPECT_EQ(e->PendingAction, 3);
  Step(40);
  // 10 - 40 stops at 0 and does not go negative.
  EXPECT_EQ(e->ActionDelay, 0);
  e->LastThink = -1000000;
  Step(10);
  // -1 means nothing is pending; action 3 has been started and shows as state 6.
  EXPECT_EQ(e->PendingAction, -1);
  EXPECT_EQ(e->State, 6);
}

// The bar is 50 px wide and a layer stands for 100 HP. 230 HP is two full layers and 30 over: 30 /
// 100 x 50 = 15 px, so pixels 0 to 14 have the upper layer's colour and 15 to 49 the one beneath.
// Pixel 50 is already outside.
TEST_F(Enemy, LifeBar) {
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  TK5GL2DSurface* back = w->BackBuffer.get();
  auto px = [&](int32_t x, int32_t y) { return w->Engine->GetPixel(back, x, y); };
  e->SetHP(230, 400);
  e->Draw();
  const int32_t x = e->ScreenX + 3, y = e->ScreenY;
  EXPECT_EQ(px(x, y), 107);
  EXPECT_EQ(px(x + 14, y), 107);
  EXPECT_EQ(px(x + 15, y), 147);
  EXPECT_EQ(px(x + 49, y), 147);
  EXPECT_EQ(px(x + 50, y), 51);
  EXPECT_EQ(px(x + 50, y + 1), 51);
  EXPECT_EQ(px(x, y + 1), 51);
  // Past the colour table: the last layer; a negative HP: layer 1, no part.
  e->SetHP(1150, 2000);
  e->Draw();
  EXPECT_EQ(px(x + 30, y), 46);
  EXPECT_EQ(px(x, y), 0);
  e->SetHP(-150, 400);
  e->Draw();
  EXPECT_EQ(px(x, y), 53);
}

TEST_F(Enemy, DefeatBookkeepingAndDrop) {
  StubPlayer* p = AddPlayer(300, 0, 100);
  p->Exp = 5;
  w->Map->Block.MapNumber = 1;
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  TEnemyData d;
  d.Name = "zako";
  d.Exp = 10;
  e->ApplyData(d);
  // One name containing both words, juice and meat, drops both items.
  e->ItemName = plat::Cp932("ジュースと肉");
  // The time of defeat is stamped into the used list, so it has to be set before OnKnockedOut.
  w->Time = 1234;
  e->OnKnockedOut();
  e->DropItem();
  EXPECT_EQ(p->Exp, 15);
  EXPECT_EQ(p->Kills, 1);
  EXPECT_EQ(w->EnemiesAlive, 0);
  EXPECT_EQ(w->EnemiesDefeated, 1);
  ASSERT_EQ(w->Used->Count(), 1);
  EXPECT_EQ((*w->Used)[0].Key, "  1  0zako");
  EXPECT_EQ((*w->Used)[0].Value, 1);
  // The entry holds for 180000 ms, three minutes, and lapses exactly at the end. The map number is
  // passed apart from the rest of the key, which the list stores joined.
  EXPECT_TRUE(w->Used->IsUsed(1, "  0zako", 1234 + 179999));
  EXPECT_FALSE(w->Used->IsUsed(1, "  0zako", 1234 + 180000));
  int drinks = 0, meats = 0;
  for (TMover* m : w->Objects()) {
    drinks += dynamic_cast<TDrink*>(m) != nullptr;
    meats += dynamic_cast<TMeat*>(m) != nullptr;
  }
  EXPECT_EQ(drinks, 1);
  EXPECT_EQ(meats, 1);
}

TEST_F(Enemy, TargetIsTheFirstLivePlayerAndIsDroppedWhenFreed) {
  StubPlayer* p = AddPlayer(300, 0, 100);
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  EXPECT_EQ(e->Target, p);
  // A player at 0 HP does not count as a target even while still in the world.
  p->HP = 0;
  EXPECT_FALSE(e->FindPlayer());
  p->HP = 10;
  EXPECT_TRUE(e->FindPlayer());
  // The step frees the player, so Target must be cleared or it would point to freed memory.
  p->Dead = true;
  Step(16);
  EXPECT_EQ(e->Target, nullptr);
  TPos3 t;
  e->TargetFoot(t);  // a random floor point without a target
  // Random points lie on a 16 px grid.
  EXPECT_EQ(t.X % 16, 0);
  EXPECT_EQ(t.Y, 0);
}

// A full turn is 1024 heading units: 0 points along +X, 256 along +Z and 512 along -X. The length
// is SpeedX x Delta = 100 x 20 = 2000, so heading 128, an eighth of a turn, gives 2000 x 0.7071 =
// 1414 on each axis.
TEST_F(Enemy, SteeringWalkFollowsTheHeading) {
  LogEnemy* e = AddEnemy<LogEnemy>(100, 0, 100);
  e->Perm = PermStand;
  e->StartWalk();
  e->TargetPoint = TPos3{500, 0, 500};
  e->Delta = 20;
  e->SpeedX = 100;
  struct Case {
    int32_t heading, vx, vz;
  };
  for (const Case& c : {Case{0, 2000, 0}, Case{256, 0, 2000}, Case{128, 1414, 1414}, Case{512, -2000, 0}}) {
    e->Heading = c.heading;
    e->Walk();
    EXPECT_EQ(e->VX, c.vx) << c.heading;
    EXPECT_EQ(e->VZ, c.vz) << c.heading;
  }
  // Arrival is judged at the foot point; once there, the walk stops whatever the heading.
  e->TargetPoint = e->Foot();
  e->Walk();
  EXPECT_EQ(e->VX, 0);
  // TargetPoint is still the enemy's own foot, where steering would stand still; the speed of 2000
  // therefore comes from DirX.
  e->State = stHurt;  // not steering: the plain walk
  e->DirX = 1;
  e->DirZ = 0;
  e->Walk();
  EXPECT_EQ(e->VX, 2000);
}

}  // namespace
