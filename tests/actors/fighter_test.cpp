// The fighting character's constant tables, pose records, construction,
// animation, drawing and footprint.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/actors/FighterFixture.h"

using namespace charafx;

namespace {

// ---- Constant tables ----

TEST(CharaTables, PermissionRecordsCarryTheirBytesAndKinds) {
  struct Case {
    const TActionPerm& perm;
    std::array<uint8_t, 8> bytes;
    int32_t kind;
  };
  // Standing, walking and running have the same eight bytes and differ in Kind alone, while
  // PermJump and PermFall share Kind 3 and differ in their bytes. Neither part identifies a record
  // by itself.
  const Case cases[] = {
      {PermStand, {1, 1, 1, 1, 1, 1, 0, 1}, 0},    {PermWalk, {1, 1, 1, 1, 1, 1, 0, 1}, 1},
      {PermRun, {1, 1, 1, 1, 1, 1, 0, 1}, 2},      {PermLocked, {0, 0, 0, 0, 0, 0, 0, 3}, 4},
      {PermThrow, {0, 0, 0, 0, 0, 1, 1, 3}, 5},    {PermDizzy, {0, 0, 0, 0, 0, 1, 1, 3}, 136},
      {PermAttack, {0, 0, 0, 0, 0, 1, 1, 3}, 6},   {PermGuard, {0, 0, 1, 1, 0, 1, 2, 4}, 129},
      {PermAttackB, {0, 0, 0, 0, 0, 1, 1, 3}, 7},  {PermJump, {1, 1, 0, 1, 1, 1, 0, 0}, 3},
      {PermFall, {1, 0, 0, 0, 1, 1, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    // Eight flag bytes and the four of Kind. They are compared raw, so the order of the members in
    // TActionPerm is tested along with their values.
    uint8_t raw[12];
    std::memcpy(raw, &c.perm, sizeof raw);
    EXPECT_EQ(0, std::memcmp(raw, c.bytes.data(), 8)) << c.kind;
    EXPECT_EQ(c.perm.Kind, c.kind);
  }
  // Ties some names to their places, which the comparison of raw bytes can't do.
  EXPECT_EQ(PermJump.MayAct, 1);
  EXPECT_EQ(PermJump.MayTurn, 1);
  EXPECT_EQ(PermFall.KeysSteer, 0);
  EXPECT_EQ(PermGuard.DirKeys, 1);
}

// A sequence carries its speed, in poses a second, as its last number, so it is one longer than
// its count of poses. A changed sequence needs its row here changed too when its length or speed
// differs.
TEST(CharaTables, PoseSequencesHaveTheirLengthsSpeedsAndValidPoses) {
  struct Case {
    const char* name;
    TPoseSeq seq;
    size_t poses;
    int32_t speed;
  };
  const Case cases[] = {
      {"Stand", StandPoses, 8, 10},          {"AirStand", AirStandPoses, 2, 500},
      {"Idle", IdlePoses, 9, 10},            {"Walk", WalkPoses, 8, 8},
      {"Run", RunPoses, 8, 12},              {"Jump", JumpPoses, 24, 10},
      {"Land", LandPoses, 3, 20},            {"Crouch", CrouchPoses, 5, 15},
      {"AttackC", AttackCPoses, 6, 15},      {"AttackD", AttackDPoses, 8, 15},
      {"Hurt", HurtPoses, 5, 11},            {"KnockDown", KnockDownPoses, 2, 20},
      {"Tumble", TumblePoses, 3, 35},        {"FallDown", FallDownPoses, 5, 20},
      {"Held", HeldPoses, 7, 6},             {"Held8", HeldPoses8, 4, 10},
      {"Held16", HeldPoses16, 5, 12},        {"Thrown", ThrownPoses, 2, 10},
      {"Thrown16", ThrownPoses16, 3, 8},     {"Stun", StunPoses, 2, 8},
      {"StunLong", StunLongPoses, 15, 8},    {"Dizzy", DizzyPoses, 4, 5},
      {"BackStep", BackStepPoses, 5, 7},     {"GetUp", GetUpPoses, 5, 15},
      {"GetUpTired", GetUpTiredPoses, 15, 15}, {"BackDodge", BackDodgePoses, 6, 12},
      {"SideDodge", SideDodgePoses, 6, 12},  {"A1", AttackPoses1, 16, 15},
      {"A2", AttackPoses2, 32, 15},          {"A3", AttackPoses3, 10, 15},
      {"A4", AttackPoses4, 8, 10},           {"A5", AttackPoses5, 7, 12},
      {"A6", AttackPoses6, 7, 10},           {"A7", AttackPoses7, 6, 15},
      {"A8", AttackPoses8, 4, 16},           {"A9", AttackPoses9, 4, 16},
      {"A10", AttackPoses10, 5, 15},         {"A11", AttackPoses11, 5, 15},
      {"A12", AttackPoses12, 8, 10},         {"A13", AttackPoses13, 4, 15},
      {"A14", AttackPoses14, 3, 15},         {"A15", AttackPoses15, 4, 18},
      {"A16", AttackPoses16, 4, 18},         {"A17", AttackPoses17, 5, 18},
      {"A18", AttackPoses18, 7, 15},         {"A19", AttackPoses19, 9, 12},
      {"A20", AttackPoses20, 4, 10},         {"A21", AttackPoses21, 15, 15},
      {"A22", AttackPoses22, 8, 10},         {"A23", AttackPoses23, 5, 12},
      {"A24", AttackPoses24, 5, 10},         {"A25", AttackPoses25, 40, 20},
      {"A26", AttackPoses26, 10, 12},        {"A27", AttackPoses27, 5, 10},
      {"A28", AttackPoses28, 5, 10},         {"A29", AttackPoses29, 11, 20},
      {"A30", AttackPoses30, 19, 15},        {"A31", AttackPoses31, 11, 12},
  };
  for (const Case& c : cases) {
    // Stops the test on a wrong length, because the indexing below depends on it.
    ASSERT_EQ(c.seq.size(), c.poses + 1) << c.name;
    EXPECT_EQ(c.seq.back(), c.speed) << c.name;
    for (size_t i = 0; i < c.poses; ++i) EXPECT_TRUE(c.seq[i] >= 0 && c.seq[i] <= 255) << c.name << " " << i;
  }
  // The repeated runs.
  for (size_t i = 3; i < 24; ++i) EXPECT_EQ(JumpPoses[i], 19);
  // Four passes through the eight poses 112 to 119.
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(AttackPoses2[i], int32_t(112 + i % 8));
  // The first 14 poses are spelled out, the other 26 hold 120.
  const int32_t a25head[] = {120, 121, 122, 123, 122, 123, 122, 123, 122, 123, 122, 123, 121, 121};
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(AttackPoses25[i], a25head[i]) << i;
  for (size_t i = 14; i < 40; ++i) EXPECT_EQ(AttackPoses25[i], 120) << i;
  EXPECT_EQ(AttackPoses30[0], 60);
  // After a single 60 come four rounds of 40, 42, 44, 46, and then 40 twice: 1 + 16 + 2 makes the
  // 19 poses.
  for (size_t i = 1; i < 17; ++i) EXPECT_EQ(AttackPoses30[i], int32_t(40 + 2 * ((i - 1) % 4))) << i;
  EXPECT_EQ(AttackPoses30[17], 40);
  EXPECT_EQ(AttackPoses30[18], 40);
  for (size_t i = 3; i < 11; ++i) EXPECT_EQ(AttackPoses29[i], 131);
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(StunLongPoses[i], i % 3 == 0 ? 85 : 86);
  EXPECT_EQ(AttackPoses18[3], 140);
  EXPECT_EQ(GetUpTiredPoses[14], 0);
  EXPECT_EQ(RapidSkills, (std::array<int32_t, 2>{27, 24}));
}

TEST(CharaTables, SkillRowsAndDefaults) {
  // The element types matter: float decides how damage rounds, as the end of this test shows, and
  // the rush has to be signed for the negative entries of skills 29 and 38.
  static_assert(std::is_same_v<decltype(SkillPower)::value_type, float>);
  static_assert(std::is_same_v<decltype(SkillRush)::value_type, int16_t>);
  struct Row {
    int32_t skill, cost;
    float power;
    int32_t rush, kx, ky, kz;
  };
  // A sample of the table. Skills 0, 20, 40 and 255 are default rows, with power 1 and the rest 0.
  const Row rows[] = {
      {0, 0, 1.0f, 0, 0, 0, 0},          {6, 1, 1.0f, 0, 0, 10, 0},        {8, 2, 1.1f, 0, 0, 90, 0},
      {10, 3, 1.5f, 0, 400, 150, 0},     {14, 40, 1.8f, 0, 5, 0, 0},       {15, 3, 1.3f, 80, 200, 200, 0},
      {16, 0, 1.3f, 0, 5, -10, 10},      {17, 20, 1.4f, 240, 300, 200, 60}, {20, 0, 1.0f, 0, 0, 0, 0},
      {24, 60, 0.7f, 0, 20, 0, 0},       {25, 5, 1.2f, 120, 120, 100, 40}, {29, 15, 1.8f, -80, 300, 200, 0},
      {31, 8, 1.4f, 0, 100, -800, 0},    {33, 0, 1.4f, 0, 200, 0, 0},      {36, 100, 2.2f, 20, 700, 300, 0},
      {38, 20, 1.6f, -30, 200, -450, 0}, {40, 0, 1.0f, 0, 0, 0, 0},        {45, 100, 1.6f, 300, 220, 250, 0},
      {47, 20, 1.1f, 200, 100, 100, 0},  {65, 0, 1.0f, 0, 160, 0, 0},      {255, 0, 1.0f, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    const size_t s = size_t(r.skill);
    EXPECT_EQ(SkillCost[s], r.cost) << r.skill;
    EXPECT_EQ(SkillPower[s], r.power) << r.skill;
    EXPECT_EQ(SkillRush[s], r.rush) << r.skill;
    EXPECT_EQ(SkillKnockX[s], r.kx) << r.skill;
    EXPECT_EQ(SkillKnockY[s], r.ky) << r.skill;
    EXPECT_EQ(SkillKnockZ[s], r.kz) << r.skill;
  }
  // Counts the rows that differ from the default in at least one column. A value entered for a
  // skill that should have none changes the count, even if no row above samples that skill.
  int listed = 0;
  for (size_t s = 0; s < 256; ++s)
    if (SkillCost[s] != 0 || SkillPower[s] != 1.0f || SkillRush[s] != 0 || SkillKnockX[s] != 0 ||
        SkillKnockY[s] != 0 || SkillKnockZ[s] != 0)
      ++listed;
  EXPECT_EQ(listed, 38);
  // Single precision shows in the damage: 15 x 1.3f and 25 x 0.7f.
  EXPECT_EQ(SafeRound(15.0L * static_cast<long double>(SkillPower[15])), 19);
  // In decimals both products are ties, 19.5 and 17.5. 1.3f and 0.7f lie slightly below their
  // decimal values, so the products stay under the half and round down. The long double keeps that
  // small difference: 15 x 1.3f is about 19.4999993, which a float product would turn into 19.5.
  EXPECT_EQ(SafeRound(25.0L * static_cast<long double>(SkillPower[24])), 17);
  // Outside the table: the default row.
  for (int32_t s : {-1, 256}) {
    // These functions check the range. Indexing the arrays directly, as above, has no such guard
    // and needs 0 to 255.
    EXPECT_EQ(SkillCostOf(s), 0);
    EXPECT_EQ(SkillPowerOf(s), 1.0f);
    EXPECT_EQ(SkillRushOf(s), 0);
    EXPECT_EQ(SkillKnockXOf(s), 0);
    EXPECT_EQ(SkillKnockYOf(s), 0);
    EXPECT_EQ(SkillKnockZOf(s), 0);
  }
  EXPECT_EQ(SkillRushOf(29), -80);
  EXPECT_EQ(SkillKnockYOf(31), -800);
}

TEST(CharaTables, PoseRecordsDecodeTheirLayouts) {
  std::array<uint8_t, kPoseDrawRecordSize> d{};
  PutRect(d.data(), 1, 2, 3, 4);
  plat::PutI32(d.data() + 16, -5);
  plat::PutI32(d.data() + 20, 6);
  plat::PutI32(d.data() + 24, 7);
  plat::PutI32(d.data() + 28, -8);
  // The first and last of the eight bytes between the offsets and the face column. If either were
  // read, its 0xEE would surface in a field.
  d[32] = d[39] = 0xEE;  // not consulted
  d[40] = 9;
  d[41] = 1;
  const TPoseDraw pd = DecodePoseDraw(d.data());
  EXPECT_EQ(pd.Body, MakeRect(1, 2, 3, 4));
  EXPECT_EQ(pd.FaceX, -5);
  EXPECT_EQ(pd.FaceY, 6);
  EXPECT_EQ(pd.BodyX, 7);
  EXPECT_EQ(pd.BodyY, -8);
  EXPECT_EQ(pd.FaceColumn, 9);
  EXPECT_EQ(pd.DrawOrder, 1);

  std::array<uint8_t, kPoseHitRecordSize> h{};
  // Five rectangles of 16 bytes, each with its own tens digit, so a wrong order shows: 0 to 2
  // belong to the body, 3 and 4 to the attack, and the two flags follow at offset 80.
  for (int i = 0; i < 5; ++i) PutRect(h.data() + 16 * i, 10 * i, 10 * i + 1, 10 * i + 2, 10 * i + 3);
  h[80] = 1;
  h[81] = 0;
  const TPoseHit ph = DecodePoseHit(h.data());
  EXPECT_EQ(ph.BodyRects[0], MakeRect(0, 1, 2, 3));
  EXPECT_EQ(ph.BodyRects[2], MakeRect(20, 21, 22, 23));
  EXPECT_EQ(ph.AttackRects[0], MakeRect(30, 31, 32, 33));
  EXPECT_EQ(ph.AttackRects[1], MakeRect(40, 41, 42, 43));
  EXPECT_TRUE(ph.Attacking);
  EXPECT_FALSE(ph.Vulnerable);

  // The table is global, so the entry is put back to zeros at the end of the test. 255 is the last
  // index; beyond it the lookup gives a record of zeros instead of reading past the table.
  PoseHitTable[255] = h;
  EXPECT_EQ(PoseHitOf(255).AttackRects[1], MakeRect(40, 41, 42, 43));
  EXPECT_EQ(PoseHitOf(256).BodyRects[0], MakeRect(0, 0, 0, 0));
  EXPECT_EQ(PoseDrawOf(-1).DrawOrder, 0);
  PoseHitTable[255].fill(0);
}

// ---- Construction and update ----

TEST_F(CharaTest, CreationDefaults) {
  // Set before the creation, which takes ActionTime and GaugeBase from the clock. With the base at
  // the current time the gauge starts empty.
  w->SetTime(5000);
  LogChara* c = AddChara(0, 0, 0);
  EXPECT_EQ(c->State, stStand);
  EXPECT_EQ(c->Act, acStand);
  EXPECT_EQ(c->Perm, PermStand);
  EXPECT_TRUE(c->Accepted);
  EXPECT_EQ(c->ActionTime, 5000);
  EXPECT_EQ(c->Poses, std::vector<int32_t>(8, 0));
  EXPECT_GE(c->Poses.capacity(), kPoseCapacity);
  EXPECT_EQ(c->AnimSpeed, 10);
  // The index of the last pose, not the count of 8. AnimLength is the time up to that pose, 7 x
  // 1000 / 10 = 700 ms, while a whole pass takes 800.
  EXPECT_EQ(c->FrameCount, 7);
  EXPECT_EQ(c->AnimLength, 700);
  EXPECT_EQ(c->Facing, -1);
  // Creation leaves the direction at -1, unlike a later Stand on the floor, which sets DirX to 0.
  EXPECT_EQ(c->DirX, -1);
  EXPECT_EQ(c->DirZ, 0);
  EXPECT_EQ(c->MoveFlags, 0);
  EXPECT_EQ(c->Width, 56);
  EXPECT_EQ(c->Height, 56);
  EXPECT_EQ(c->Depth, 8);
  EXPECT_EQ(c->Level, 1);
  EXPECT_TRUE(c->Shadow);
  EXPECT_TRUE(c->MapCollision);
  EXPECT_TRUE(c->Solid);
  EXPECT_FALSE(c->KO);
  EXPECT_FALSE(c->Jumping);
  EXPECT_TRUE(c->CanDash);
  EXPECT_FALSE(c->Running);
  EXPECT_EQ(c->HP, 300);
  EXPECT_EQ(c->MaxHP, 300);
  EXPECT_EQ(c->RunSpeed, (std::array<int32_t, 3>{240, 300, 120}));
  EXPECT_EQ(c->WalkSpeed, (std::array<int32_t, 3>{96, 200, 48}));
  EXPECT_EQ(c->BounceMin, 150);
  EXPECT_EQ(c->BounceDamping, 2.0f);
  EXPECT_EQ(c->BodySheet, "SP05.BMP");
  EXPECT_EQ(c->SecondSheet, "SP06.BMP");
  EXPECT_EQ(c->FaceSheet, "FACE_S.BMP");
  EXPECT_EQ(c->GaugeRate, 200);
  EXPECT_EQ(c->GaugeMax, 150);
  EXPECT_EQ(c->DizzyTime, 400);
  EXPECT_EQ(c->GaugeBase, 5000);
  EXPECT_EQ(c->Gauge, 0);
  EXPECT_EQ(c->Thrower, nullptr);
  for (int32_t id : c->HitList) EXPECT_EQ(id, -1);
  EXPECT_TRUE(log.empty());  // the construction's Stand runs this class's own operations
}

// The gauge is the LastAnimate of the previous update minus GaugeBase, divided by 200. That is why
// the first point appears on the twelfth step, whose update runs at 220 but still sees 200.
TEST_F(CharaTest, TheGaugeFillsOnePointPer200msFromEmptyAndStopsAtItsMaximum) {
  LogChara* c = AddChara(100, 0, 100);
  for (int i = 0; i < 11; ++i) Step(20);  // the last update saw LastAnimate 180
  EXPECT_EQ(c->Gauge, 0);
  Step(20);  // LastAnimate 200
  EXPECT_EQ(c->Gauge, 1);
  while (w->Time < 40000) Step(20);
  EXPECT_EQ(c->Gauge, 150);
  // Time spent full is not banked (the update rebased on the previous frame's time).
  EXPECT_EQ(c->GaugeBase, c->LastAnimate - 20 - 30000);
  // Since the base moved along while the gauge was full, the cost shows at once: the next update
  // sees 30000 + 20 - 3000 = 27020 ms, or 135 points. With the base still at 0 the gauge would go
  // on reading 150.
  c->GaugeBase += 15 * 200;  // an attack costing 15
  Step(20);
  EXPECT_EQ(c->Gauge, 135);
}

// A dodge holds the timer at 500 however little time has passed. Without one it grows by the
// length of the frame, here twice 16.
TEST_F(CharaTest, UpdateKeepsTheDodgeTimerAt500DuringADodgeAndCountsAfterIt) {
  LogChara* c = AddChara(100, 0, 100);
  c->Act = acDodge;
  Step(16);
  EXPECT_EQ(c->DodgeTimer, 500);
  c->Act = 99;
  c->DodgeTimer = 0;
  Step(16);
  Step(16);
  EXPECT_EQ(c->DodgeTimer, 32);
}

// ---- Pose sequences ----

TEST_F(CharaTest, SequenceAdvancesAt1000UnitsPerPoseAndFrameChangedSeesTheFrameLeft) {
  LogChara* c = AddChara(100, 0, 100);
  // Three poses at 10 a second: a step of 40 ms adds 400 units, and a pose takes 1000.
  const int32_t seq[] = {3, 4, 5, 10};
  c->SetPoses(seq);
  c->Act = 99;  // its end does nothing
  EXPECT_EQ(c->FrameCount, 2);
  EXPECT_EQ(c->AnimLength, 200);
  std::string trace;
  for (int32_t t = 40; t <= 360; t += 40) {
    Step(40);
    for (const std::string& e : log) trace += " " + std::to_string(t) + ":" + e;
    log.clear();
    trace += "/" + std::to_string(c->Pose);
  }
  // The units reach 1200 at 120 ms, 2000 at 200 and 3200 at 320, so the changes fall on the third,
  // fifth and eighth steps. The remainder of 200 after the first change is kept; dropping it would
  // delay the second. FC carries the index of the pose left, and at the end it comes before AE.
  EXPECT_EQ(trace, "/3/3 120:FC0/4/4 200:FC1/5/5/5 320:FC2 320:AE/3/3");
  EXPECT_EQ(c->AnimTime, 40);  // restarted by the end of the sequence
}

TEST_F(CharaTest, AnimLengthIsRoundedHalfToEvenAndAStillSequenceNeverLeavesZero) {
  LogChara* c = AddChara(100, 0, 100);
  struct Case {
    std::vector<int32_t> seq;
    int32_t length;
  };
  // The length is (poses - 1) x 1000 / speed. The first case gives 3000 / 5 = 600 and a lone pose
  // gives 0. 3000 / 16 = 187.5 is a tie and goes to the even 188, and 5000 / 12 = 416.67 goes to
  // 417.
  const Case cases[] = {{{1, 2, 3, 4, 5}, 600}, {{1, 5}, 0}, {{1, 2, 3, 4, 16}, 188}, {{1, 2, 3, 4, 5, 6, 12}, 417}};
  for (const Case& k : cases) {
    c->SetPoses(k.seq);
    EXPECT_EQ(c->AnimLength, k.length);
  }
  // A sequence without a pose is ignored; a speed of 0 keeps the pose shown.
  c->SetPoses(std::vector<int32_t>{7});
  // Still the six poses of the last case, because {7} holds a speed and no pose.
  EXPECT_EQ(c->Poses.size(), 6u);
  // A speed of 0 can't be divided by, so the length is 0 as well.
  c->SetPoses(std::vector<int32_t>{7, 8, 0});
  EXPECT_EQ(c->AnimLength, 0);
  Step(16);
  EXPECT_EQ(c->AnimAcc, 1);  // 0 becomes 1
  EXPECT_EQ(c->Pose, 7);
  EXPECT_TRUE(log.empty());
}

TEST_F(CharaTest, AnimateCopiesThePoseHitRecordAndResetsPower) {
  uint8_t* h = PoseHitTable[9].data();
  PutRect(h, 1, 2, 3, 4);
  // Offsets 48 and 64 hold the fourth and fifth rectangles of the record, which are the attack
  // rectangles.
  PutRect(h + 48, 10, 11, 12, 13);
  PutRect(h + 64, 20, 21, 22, 23);
  h[80] = 1;
  h[81] = 1;
  LogChara* c = AddChara(100, 0, 100);
  const int32_t seq[] = {9, 9, 10};
  c->SetPoses(seq);
  c->AP = 20;
  // A value put here lasts until the next update, which sets Power back to AP.
  c->Power = 55;
  Step(16);
  EXPECT_EQ(c->Pose, 9);
  EXPECT_EQ(c->BodyRects[0], MakeRect(1, 2, 3, 4));
  EXPECT_EQ(c->AttackRects[0], MakeRect(10, 11, 12, 13));
  EXPECT_EQ(c->AttackRects[1], MakeRect(20, 21, 22, 23));
  EXPECT_TRUE(c->Attacking);
  EXPECT_TRUE(c->Vulnerable);
  EXPECT_EQ(c->Power, 20);
  // The update ran at time 0; the 16 ms were added to the clock after it.
  EXPECT_EQ(c->LastAnimate, 0);
}

// ---- Footprint ----

TEST_F(CharaTest, FootprintAndFootBoxLieAtTheBottomOfTheCell) {
  LogChara* c = AddChara(0, 0, 0);
  c->FixedPos = TPos3{100000, -5000, 50000};
  c->BeforeMove();
  // In thousandths of a pixel, 16 x 8 pixels centred across the 56 pixel cell and resting on its
  // bottom: x from 100 + 20 to 100 + 36, z from 50 + 48 to 50 + 56. The height takes no part here
  // and goes into TopY and BottomY.
  EXPECT_EQ(c->Footprint, MakeRect(120000, 98000, 136000, 106000));
  EXPECT_EQ(c->TopY, -61000);
  EXPECT_EQ(c->BottomY, -5000);
  c->VX = 500;
  c->VZ = -300;
  // The first flag lets VX in and the third VZ. The box is built from Footprint on each call, so
  // BeforeMove has to come first and two calls don't add up.
  c->SetFootBox({true, true, false});
  // VX moves the left edge by 500 and the right edge by twice that. The z edges stay, since the
  // third flag is false.
  EXPECT_EQ(c->FootBox, MakeRect(120500, 98000, 137000, 106000));
  c->SetFootBox({false, true, true});
  EXPECT_EQ(c->FootBox, MakeRect(120000, 97700, 136000, 105400));
}

// ---- Directions ----

TEST_F(CharaTest, SetMoveDirectionKeeps255AndNeedsThePermissionToTurn) {
  LogChara* c = AddChara(100, 0, 100);
  // The arguments are x, y, z and facing, and 255 keeps the present value. DirX and DirZ therefore
  // stay at the -1 and 0 of creation.
  c->SetMoveDirection(255, 7, 255, 1);
  EXPECT_EQ(c->Facing, 1);
  EXPECT_EQ(c->DirX, -1);
  EXPECT_EQ(c->DirZ, 0);
  c->SetMoveDirection(1, 7, -1, 255);
  EXPECT_EQ(c->DirX, 1);
  EXPECT_EQ(c->DirZ, -1);
  // The 7 passed for y is not taken over.
  EXPECT_EQ(c->DirY, 0);
  EXPECT_TRUE(c->IsMoving());
  // Without the permission to turn the whole request is ignored, the facing included.
  c->Perm = PermLocked;
  c->SetMoveDirection(0, 0, 0, -1);
  EXPECT_EQ(c->DirX, 1);
  EXPECT_EQ(c->Facing, 1);
}

TEST_F(CharaTest, DropDirectionPointsAwayFromTheFirstObject) {
  // With no other object to compare with, the result is 0. This character is freed by hand before
  // the others are created.
  LogChara* lone = new LogChara(w.get(), nullptr);
  EXPECT_EQ(lone->DropDirection(), 0);
  TMover::Free(lone);
  LogChara* first = AddChara(100, 0, 100);
  LogChara* c = AddChara(150, 0, 100);
  // The result is 1 when the first object's x is less than the character's own, here 100 < 150,
  // and -1 otherwise.
  EXPECT_EQ(c->DropDirection(), 1);
  EXPECT_EQ(first->DropDirection(), -1);  // not less than its own x
  c->SetPosition(TPos3{50, 0, 100});
  EXPECT_EQ(c->DropDirection(), -1);
}

// ---- Drawing ----

constexpr uint8_t kBody = 10, kBodyLeft = 11, kFace0 = 20, kFace1 = 21, kShadow = 30;

// The sheets are painted in known colour numbers, so a pixel read back tells which layer is on
// top, with 0 for the cleared background. The tests describe pose 0, because that is the pose a
// standing character shows.
class CharaDrawTest : public CharaTest {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/SP05.BMP", worldfx::Bitmap(64, 32, [](int32_t x, int32_t y) -> uint8_t {
                    // The left column of the body has its own colour, which tells a mirrored
                    // picture from one that was merely moved.
                    if (x >= 8 && x < 28 && y < 16) return x == 8 ? kBodyLeft : kBody;
                    return 0;
                  }));
    env.dir.Write("graphics/FACE_S.BMP", worldfx::Bitmap(96, 52, [](int32_t x, int32_t y) -> uint8_t {
                    // Face cells are 24 x 26 pixels. Column 1 alone is painted, with one colour
                    // for each row, so a wrong column would come out as 0.
                    if (x >= 24 && x < 48) return y < 26 ? kFace0 : kFace1;
                    return 0;
                  }));
    env.dir.Write("graphics/effects.bmp",
                  worldfx::Bitmap(32, 8, [](int32_t x, int32_t y) -> uint8_t { return x + y == 0 ? 0 : kShadow; }));
    MakeWorld();
    // A body of 20 x 16 at (10, 5) and a face from column 1 at (8, 2), with order 1.
    SetPoseDraw(0, MakeRect(8, 0, 28, 16), 8, 2, 10, 5, 1, 1);
  }
  uint8_t At(int32_t x, int32_t y) { return uint8_t(w->Engine->GetPixel(w->BackBuffer.get(), x, y) & 0xFF); }
  void Clear() { w->FillRect(w->BackBuffer.get(), MakeRect(0, 0, 320, 240), 0, dfOpaque); }
};

TEST_F(CharaDrawTest, BodyFaceAndShadowAtTheirOffsetsUnmirroredAndMirrored) {
  LogChara* c = AddChara(100, 0, 50);
  Clear();
  c->Draw();
  EXPECT_EQ(c->ScreenX, 100);
  EXPECT_EQ(c->ScreenY, 50);
  EXPECT_EQ(c->SrcRect, MakeRect(0, 0, 56, 56));
  EXPECT_EQ(c->FaceCol, 1);
  // Body 20 x 16 at offset (10, 5), on top of the face (order 1).
  EXPECT_EQ(At(110, 55), kBodyLeft);
  EXPECT_EQ(At(111, 55), kBody);
  // The last pixel of the body, 110 + 19 and 55 + 15. One column further right the face shows from
  // behind it.
  EXPECT_EQ(At(129, 70), kBody);
  EXPECT_EQ(At(130, 55), kFace0);
  // Face 24 x 26 at (8, 2).
  EXPECT_EQ(At(108, 52), kFace0);
  EXPECT_EQ(At(131, 77), kFace0);
  EXPECT_EQ(At(107, 52), 0);
  EXPECT_EQ(At(132, 77), 0);
  EXPECT_EQ(At(108, 78), 0);
  // Shadow 32 x 8 at (ScreenX + 12, ScreenY + Height - 4).
  EXPECT_EQ(At(113, 102), kShadow);
  // The bottom right corner, 112 + 31 and 102 + 7. The top left pixel of the shadow is 0 on its
  // sheet, so the checks start at x 113 and not 112.
  EXPECT_EQ(At(143, 109), kShadow);
  EXPECT_EQ(At(113, 110), 0);
  EXPECT_EQ(At(113, 101), 0);

  Clear();
  // The sheets are painted for facing -1; 1 is the mirrored side.
  c->Facing = 1;
  c->FaceRow = 1;
  c->Draw();
  // Body at 56 - 10 - 20 = 26, its left column now on the right; face at 56 - 8 - 24 = 24.
  EXPECT_EQ(At(145, 55), kBodyLeft);
  // Mirroring goes by the 56 pixel cell, not by the single picture, so the body moves from x 110
  // to 100 + 26 = 126 and its left column ends up at 126 + 19 = 145.
  EXPECT_EQ(At(126, 55), kBody);
  EXPECT_EQ(At(125, 55), kFace1);
  EXPECT_EQ(At(124, 52), kFace1);
  EXPECT_EQ(At(147, 77), kFace1);
  EXPECT_EQ(At(123, 52), 0);
  EXPECT_EQ(At(148, 52), 0);
}

// (115, 60) lies inside both the body and the face, so its colour tells which is on top. Order 0
// puts the face there and 1 the body, while 2 leaves out both and keeps the shadow.
TEST_F(CharaDrawTest, DrawOrderPicksTheLayerOnTopOrNeither) {
  LogChara* c = AddChara(100, 0, 50);
  SetPoseDraw(0, MakeRect(8, 0, 28, 16), 8, 2, 10, 5, 1, 0);
  Clear();
  c->Draw();
  EXPECT_EQ(At(115, 60), kFace0);
  SetPoseDraw(0, MakeRect(8, 0, 28, 16), 8, 2, 10, 5, 1, 2);
  Clear();
  c->Draw();
  EXPECT_EQ(At(115, 60), 0);
  EXPECT_EQ(At(108, 52), 0);
  EXPECT_EQ(At(113, 102), kShadow);
}

// ScreenY is 50 - 40 = 10 and the body follows it. The row of the shadow leaves the height out: 50
// + 56 - 4 = 102, the same as on the floor.
TEST_F(CharaDrawTest, TheShadowStaysOnTheFloorRowInTheAir) {
  LogChara* c = AddChara(100, -40, 50);
  Clear();
  c->Draw();
  EXPECT_EQ(c->ScreenY, 10);
  EXPECT_EQ(At(113, 102), kShadow);
  EXPECT_EQ(At(113, 101), 0);
  EXPECT_EQ(At(110, 15), kBodyLeft);
}

// A single missing sheet suppresses the whole picture, including the body and shadow whose own
// sheets are present.
TEST_F(CharaDrawTest, MissingSheetsOrAnOffScreenCellDrawNothing) {
  LogChara* c = AddChara(100, 0, 50);
  SetPoseDraw(0, MakeRect(8, 0, 28, 16), 8, 2, 10, 5, 3, 1);
  c->FaceSheet = "NOFACE.BMP";
  Clear();
  c->Draw();
  EXPECT_EQ(c->FaceCol, 3);  // taken before the images
  EXPECT_EQ(c->ScreenX, 100);
  EXPECT_EQ(At(113, 102), 0);
  EXPECT_EQ(At(110, 55), 0);

  c->FaceSheet = "FACE_S.BMP";
  c->SetPosition(TPos3{100, 0, 192});  // the cell starts on the clip's bottom edge
  Clear();
  c->Draw();
  EXPECT_EQ(c->ScreenY, 192);
  // Covers the width of the cell and a few rows above it, down to the end of the 240 pixel high
  // buffer.
  for (int32_t y = 186; y < 240; ++y)
    for (int32_t x = 100; x < 160; ++x) ASSERT_EQ(At(x, y), 0) << x << "," << y;
}

}  // namespace
