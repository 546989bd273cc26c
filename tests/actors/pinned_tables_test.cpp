// The fighters' constant tables, each value written out here by hand:
// skill rows, pose sequences, character rows, the enemies' 50 combos, the
// player's command dispatch, the frame script's spawns; and the thrown body's
// knock-back at a tie.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "actors/FighterData.h"
#include "actors/Enemy.h"
#include "engine/Effects.h"
#include "tests/actors/FighterFixture.h"
#include "tests/actors/PlayerFixture.h"

namespace {

using Seq = std::vector<int32_t>;

// Helpers to write sequences in words ("x, twice").
Seq Rep(const Seq& s, int n) {
  // The copies are appended in order, so Rep({85, 86}, 2) gives 85, 86, 85, 86. A count of zero
  // gives an empty sequence.
  Seq out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), s.begin(), s.end());
  return out;
}
Seq Cat(std::initializer_list<Seq> parts) {
  Seq out;
  for (const Seq& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Poses, then the speed as the last element.
Seq Poses(const Seq& poses, int32_t speed) {
  // The copy leaves the caller's poses untouched. Poses({19, 19}, 500) gives {19, 19, 500}, the
  // layout the stored tables use, so poses and speed are checked in a single comparison.
  Seq out = poses;
  out.push_back(speed);
  return out;
}
// N is deduced from the array's declared type, so the whole table is copied. An element added or
// dropped therefore fails the comparison just as a changed one does.
template <size_t N>
Seq Of(const int32_t (&a)[N]) {
  return Seq(a, a + N);
}
// Takes the form in which the attack calls pass their poses. Copying them into a vector lets a
// recorded call keep its own values after the call has returned.
Seq Of(TPoseSeq s) { return Seq(s.begin(), s.end()); }

TEST(PinnedTables, SkillRows) {
  struct Row {
    int32_t cost;
    float power;
    int32_t rush, kx, ky, kz;
  };
  // The key is the skill number. The row holds cost, power, rush and then the knock-back in x, y
  // and z, in the order of Row's fields, so a new value must keep that order.
  const std::map<int, Row> listed = {
      {6, {1, 1.0f, 0, 0, 10, 0}},        {7, {1, 1.0f, 0, 0, 10, 0}},
      {8, {2, 1.1f, 0, 0, 90, 0}},        {9, {2, 1.0f, 0, 0, 10, 0}},
      {10, {3, 1.5f, 0, 400, 150, 0}},    {11, {3, 1.0f, 0, 5, 0, 0}},
      {12, {2, 1.0f, 0, 5, 0, 0}},        {13, {2, 1.2f, 0, 200, 200, 0}},
      {14, {40, 1.8f, 0, 5, 0, 0}},       {15, {3, 1.3f, 80, 200, 200, 0}},
      {16, {0, 1.3f, 0, 5, -10, 10}},     {17, {20, 1.4f, 240, 300, 200, 60}},
      {18, {5, 1.0f, 0, 0, 220, 0}},      {19, {15, 1.0f, 0, 0, 500, 0}},
      {23, {20, 1.2f, 0, 120, 280, 0}},   {24, {60, 0.7f, 0, 20, 0, 0}},
      {25, {5, 1.2f, 120, 120, 100, 40}}, {26, {5, 1.2f, 120, 200, 0, 40}},
      {27, {60, 0.8f, 0, 5, 0, 0}},       {29, {15, 1.8f, -80, 300, 200, 0}},
      {30, {4, 1.2f, 40, 5, 0, 0}},       {31, {8, 1.4f, 0, 100, -800, 0}},
      {32, {20, 2.0f, 40, 600, 300, 0}},  {33, {0, 1.4f, 0, 200, 0, 0}},
      {34, {3, 1.2f, 0, 0, 90, 0}},       {35, {15, 1.5f, 0, 0, 500, 0}},
      {36, {100, 2.2f, 20, 700, 300, 0}}, {37, {100, 2.0f, 0, 0, 0, 0}},
      {38, {20, 1.6f, -30, 200, -450, 0}}, {39, {0, 2.0f, 0, 0, 0, 0}},
      {41, {0, 1.5f, 300, 200, 200, 0}},  {42, {0, 0.5f, 0, 2, 0, 0}},
      {43, {0, 0.8f, 0, 200, 200, 0}},    {44, {0, 0.5f, 0, 0, 0, 0}},
      {45, {100, 1.6f, 300, 220, 250, 0}}, {46, {0, 1.0f, 0, 5, 0, 0}},
      {47, {20, 1.1f, 200, 100, 100, 0}}, {65, {0, 1.0f, 0, 160, 0, 0}},
  };
  // The whole range is checked, not just the listed skills. A skill absent from the map, such as
  // 20, must have cost 0, power 1.0 and zeros elsewhere, so a stray value in an unlisted row fails
  // too.
  for (int s = 0; s < 256; ++s) {
    auto it = listed.find(s);
    const Row r = it != listed.end() ? it->second : Row{0, 1.0f, 0, 0, 0, 0};
    EXPECT_EQ(SkillCost[size_t(s)], r.cost) << s;
    EXPECT_EQ(SkillPower[size_t(s)], r.power) << s;  // the nearest single, exactly
    EXPECT_EQ(SkillRush[size_t(s)], r.rush) << s;
    EXPECT_EQ(SkillKnockX[size_t(s)], r.kx) << s;
    EXPECT_EQ(SkillKnockY[size_t(s)], r.ky) << s;
    EXPECT_EQ(SkillKnockZ[size_t(s)], r.kz) << s;
  }
}

// Each pair holds the stored table first and the hand-written values second, with the speed as the
// last number. JumpPoses, for example, is 3 poses plus 21 times pose 19, then speed 10, which
// makes 25 elements.
TEST(PinnedTables, OwnPoseSequences) {
  const std::vector<std::pair<Seq, Seq>> cases = {
      {Of(StandPoses), Poses(Rep({0}, 8), 10)},
      {Of(AirStandPoses), Poses({19, 19}, 500)},
      {Of(IdlePoses), Poses({0, 87, 87, 0, 87, 87, 0, 87, 87}, 10)},
      {Of(WalkPoses), Poses({0, 1, 2, 3, 4, 5, 6, 7}, 8)},
      {Of(RunPoses), Poses({8, 9, 10, 11, 12, 13, 14, 15}, 12)},
      {Of(JumpPoses), Poses(Cat({{16, 17, 18}, Rep({19}, 21)}), 10)},
      {Of(LandPoses), Poses({16, 17, 16}, 20)},
      {Of(CrouchPoses), Poses({16, 17, 72, 72, 16}, 15)},
      {Of(AttackCPoses), Poses({50, 48, 49, 50, 51, 51}, 15)},
      {Of(AttackDPoses), Poses({106, 107, 108, 109, 109, 108, 107, 106}, 15)},
      {Of(HurtPoses), Poses({22, 23, 23, 23, 23}, 11)},
      {Of(KnockDownPoses), Poses({66, 66}, 20)},
      {Of(TumblePoses), Poses({90, 91, 92}, 35)},
      {Of(FallDownPoses), Poses(Rep({67}, 5), 20)},
      {Of(HeldPoses), Poses({23, 66, 66, 66, 66, 66, 66}, 6)},
      {Of(HeldPoses8), Poses({74, 75, 74, 76}, 10)},
      {Of(HeldPoses16), Poses({99, 100, 101, 102, 98}, 12)},
      {Of(ThrownPoses), Poses({83, 83}, 10)},
      {Of(ThrownPoses16), Poses({103, 103, 103}, 8)},
      {Of(StunPoses), Poses({85, 86}, 8)},
      {Of(StunLongPoses), Poses(Rep({85, 86, 86}, 5), 8)},
      {Of(DizzyPoses), Poses({137, 138, 139, 139}, 5)},
      {Of(BackStepPoses), Poses(Rep({20}, 5), 7)},
      {Of(GetUpPoses), Poses({132, 133, 134, 126, 125}, 15)},
      {Of(GetUpTiredPoses), Poses({132, 133, 134, 135, 136, 135, 136, 135, 136, 135, 136, 135, 126, 125, 0}, 15)},
      {Of(BackDodgePoses), Poses({106, 107, 108, 109, 110, 111}, 12)},
      {Of(SideDodgePoses), Poses({141, 142, 143, 144, 145, 146}, 12)},
  };
  // The failure message gives the position in the list above counted from 0, so "sequence 5" is
  // JumpPoses.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "sequence " << i;
}

// The attack sequences, in their stored order.
const std::vector<Seq>& AttackSequences() {
  // Eight poses shared by the first two sequences: two rounds and the speed make 17 elements, four
  // rounds make 33.
  static const Seq punch = {112, 113, 114, 115, 116, 117, 118, 119};
  // Being static, the list is built on the first call and lives on, so the returned reference
  // stays valid.
  static const std::vector<Seq> s = {
      Poses(Rep(punch, 2), 15),
      Poses(Rep(punch, 4), 15),
      Poses({59, 59, 61, 62, 62, 62, 63, 63, 59, 60}, 15),
      Poses({59, 59, 60, 61, 62, 63, 63, 59}, 10),
      Poses({97, 94, 95, 96, 95, 94, 93}, 12),
      Poses({76, 74, 75, 75, 75, 75, 75}, 10),
      Poses({69, 69, 68, 69, 69, 68}, 15),
      Poses({24, 26, 26, 25}, 16),
      Poses({34, 36, 36, 35}, 16),
      Poses({29, 32, 32, 31, 33}, 15),
      Poses({24, 28, 28, 27, 24}, 15),
      Poses({37, 57, 56, 58, 27, 24, 24, 24}, 10),
      Poses({24, 56, 27, 24}, 15),
      Poses({56, 27, 24}, 15),
      Poses({40, 42, 42, 43}, 18),
      Poses({44, 46, 46, 47}, 18),
      Poses({52, 54, 55, 55, 53}, 18),
      Poses({60, 63, 63, 140, 59, 60, 60}, 15),
      Poses({59, 60, 61, 62, 63, 63, 63, 59, 59}, 12),
      Poses({78, 78, 77, 77}, 10),
      Poses(Rep({78, 78, 77}, 5), 15),
      Poses({10, 11, 18, 70, 70, 70, 70, 70}, 10),
      Poses({79, 80, 81, 81, 81}, 12),
      Poses({125, 126, 126, 126, 126}, 10),
      Poses(Cat({{120, 121, 122, 123}, Rep({122, 123}, 4), {121, 121}, Rep({120}, 26)}), 20),
      Poses({24, 37, 38, 39, 38, 39, 37, 37, 37, 37}, 12),
      Poses({27, 27, 27, 27, 24}, 10),
      Poses({61, 65, 65, 65, 65}, 10),
      Poses(Cat({{128, 129, 130}, Rep({131}, 8)}), 20),
      Poses(Cat({{60}, Rep({40, 42, 44, 46}, 4), {40, 40}}), 15),
      Poses({40, 42, 44, 46, 40, 42, 44, 46, 47, 60, 60}, 12),
  };
  return s;
}

TEST(PinnedTables, AttackSequences) {
  // The position here must match the position in AttackSequences(), since the two lists are
  // compared index by index. A new table has to go into both at the same place.
  const std::vector<Seq> actual = {
      Of(AttackPoses1),  Of(AttackPoses2),  Of(AttackPoses3),  Of(AttackPoses4),  Of(AttackPoses5),
      Of(AttackPoses6),  Of(AttackPoses7),  Of(AttackPoses8),  Of(AttackPoses9),  Of(AttackPoses10),
      Of(AttackPoses11), Of(AttackPoses12), Of(AttackPoses13), Of(AttackPoses14), Of(AttackPoses15),
      Of(AttackPoses16), Of(AttackPoses17), Of(AttackPoses18), Of(AttackPoses19), Of(AttackPoses20),
      Of(AttackPoses21), Of(AttackPoses22), Of(AttackPoses23), Of(AttackPoses24), Of(AttackPoses25),
      Of(AttackPoses26), Of(AttackPoses27), Of(AttackPoses28), Of(AttackPoses29), Of(AttackPoses30),
      Of(AttackPoses31),
  };
  // A difference in length stops the test here, before the loop could index past the end of the
  // shorter list.
  ASSERT_EQ(actual.size(), AttackSequences().size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], AttackSequences()[i]) << "AttackPoses" << i + 1;
  // Index 24 is AttackPoses25. Its parts are 4 poses, 4 times 2, then 2 and 26, which add up to
  // 40, and the speed is the 41st element.
  EXPECT_EQ(AttackSequences()[24].size(), 41u);  // 40 poses and the speed
}

TEST(PinnedTables, AllFiftyEnemyCombos) {
  // The flag is or-ed into single elements of a combo and must come back from ComboOf still set.
  // In 296 the first two elements carry it and the last, 32, does not.
  const int32_t W = kComboNoWait;
  const std::map<int32_t, Seq> combos = {
      {256, {3, 5}},
      {257, {4, 6}},
      {258, {3, 5, 7, 9}},
      {259, {4, 6, 8, 10}},
      {260, {3, 5, 16, 17}},
      {261, {4, 6, 24, 25}},
      {262, {3, 5, 21, 9}},
      {263, {4, 6, 14, 15}},
      {264, {3, 5, 16, 17, 98, 26}},
      {265, {3, 5, 16, 17, 98, 15}},
      {266, {4, 6, 24, 25, 98, 26}},
      {267, {4, 6, 24, 25, 98, 9}},
      {268, {3, 5, 16, 17, 98, 26, 98, 26}},
      {269, {3, 5, 7, 9, 23}},
      {270, {4, 6, 24, 25, 98, 91}},
      {271, {3, 5, 11, 9}},
      {272, {3, 5, 13}},
      {273, {4, 6, 14}},
      {274, {21, 21, 7, 9}},
      {275, {3, 5, 21, 18}},
      {276, {3, 5, 21, 13}},
      {277, {98, 26, 98, 91}},
      {278, {98, 26, 98, 26, 98, 26, 98, 26}},
      {279, {98, 26, 98, 9}},
      {280, {21, 21, 21, 21}},
      {281, {3, 5, 7, 16, 17}},
      {282, {6, 5, 7, 16, 16, 98, 26}},
      {283, {3, 4, 5, 6, 11}},
      {284, {3, 4, 5, 6, 11, 11}},
      {285, {3, 5, 13, 90}},
      {286, {3, 5, 13, 91}},
      {287, {3, 5, 14, 90}},
      {288, {3, 5, 14, 91}},
      {289, {3, 5, 16, 17, 98, 26, 98, 26, 98, 91}},
      {290, {3, 5, 11, 24, 25, 98, 26, 9, 98, 26}},
      {291, {98, 26}},
      {292, {98, 9}},
      {293, {98, 27}},
      {294, {98, 15}},
      {295, {98, 4, 6}},
      {296, {34 | W, 30 | W, 32}},
      {297, {31 | W, 29}},
      {298, {3, 5, 19, 19}},
      {299, {4, 6, 8, 20}},
      {300, {3, 5, 7, 19}},
      {301, {4, 6, 20, 20}},
      {302, {3, 5, 7}},
      {303, {4, 6, 8}},
      {304, {30 | W, 32}},
      {305, {30 | W, 33}},
  };
  // The codes run from 256 to 305. A map silently drops a second entry with the same key, so a
  // code typed twice above would show up here as a count below 50.
  ASSERT_EQ(combos.size(), 50u);
  for (const auto& [code, elements] : combos) EXPECT_EQ(ComboOf(code), elements) << code;
}

// A player that records the actions the dispatch asks for.
class RecordingPlayer : public TTATPlayer {
 public:
  using TTATPlayer::TTATPlayer;
  // The defaults, an empty name, -1 and no poses, stand for "nothing was called". Comparing with
  // Call{} is how the dispatch test proves that a command did nothing.
  struct Call {
    std::string action;
    int32_t skill = -1;
    Seq poses{};
    int32_t attr = -1;
    // Compares the four fields, so a row matches only if the action, skill, poses with speed, and
    // attribute all agree.
    bool operator==(const Call&) const = default;
  };
  // The three attack overrides record their arguments and do not call the base class, so no real
  // attack is started while the table is being walked.
  void AttackA(int32_t s, TPoseSeq p, int32_t a) override { Last = {"AttackA", s, Of(p), a}; }
  void AttackB(int32_t s, TPoseSeq p, int32_t a) override { Last = {"AttackB", s, Of(p), a}; }
  void Throw(int32_t s, TPoseSeq p, int32_t a) override { Last = {"Throw", s, Of(p), a}; }
  // A jump has no skill, poses or attribute, so those keep the "not set" values. Returning true
  // reports to the caller that the jump was made.
  bool Jump() override {
    Last = Call{"Jump", -1, {}, -1};
    return true;
  }
  // Holds the latest call alone: a second action within one command would overwrite the first. It
  // has to be reset before each command.
  Call Last;
};

// Lets the test framework print both calls readably when a comparison fails. A jump comes out as
// "Jump -1 [] -1".
std::ostream& operator<<(std::ostream& o, const RecordingPlayer::Call& c) {
  o << c.action << " " << c.skill << " [";
  for (int32_t p : c.poses) o << p << " ";
  return o << "] " << c.attr;
}

// The player's character rows: graphic, health, attack, defence, walk and
// run speeds (x, y, z) and the gauge rate.
TEST(PinnedTables, CharacterRows) {
  struct Row {
    int32_t graphic, hp, attack, defence;
    std::array<int32_t, 3> walk, run;
    int32_t gaugeRate;
  };
  // With more rows than kCharRows this does not compile. With fewer, the rest would be filled with
  // zeros and then fail against the stored tables.
  const Row rows[kCharRows] = {
      {0, 150, 15, 9, {96, 200, 48}, {240, 300, 120}, 100},
      {4, 140, 16, 9, {80, 180, 40}, {220, 280, 110}, 90},
      {9, 170, 20, 9, {64, 150, 32}, {200, 250, 100}, 120},
      {1, 130, 14, 10, {120, 220, 60}, {300, 350, 150}, 80},
      {2, 100, 20, 15, {0, 0, 0}, {0, 0, 0}, 100},
  };
  for (size_t i = 0; i < size_t(kCharRows); ++i) {
    EXPECT_EQ(CharGraphic[i], rows[i].graphic) << i;
    EXPECT_EQ(CharMaxHP[i], rows[i].hp) << i;
    EXPECT_EQ(CharAttack[i], rows[i].attack) << i;
    EXPECT_EQ(CharDefence[i], rows[i].defence) << i;
    EXPECT_EQ(CharWalkSpeed[i], rows[i].walk) << i;
    EXPECT_EQ(CharRunSpeed[i], rows[i].run) << i;
    EXPECT_EQ(CharGaugeRate[i], rows[i].gaugeRate) << i;
  }
}

class PinnedDispatch : public playerfx::PlayerWorld {};

TEST_F(PinnedDispatch, PlayerCommandDispatch) {
  MakeWorld();
  RecordingPlayer* rp = new RecordingPlayer(w.get());
  w->AddMover(rp);
  rp->Start();
  // Y is 0 on the ground and negative above it. Id 15 chooses its attack by this height, so the
  // main table is run from the ground.
  rp->SetPosition(TPos3{300, 0, 200});
  using Call = RecordingPlayer::Call;
  // The sequences are written out again instead of naming the AttackPoses arrays, so a command
  // wired to the wrong array is caught. Ids 1 and 34 differ in nothing but their skill, 14 and 51.
  const std::vector<std::pair<int32_t, Call>> table = {
      {0, {"AttackA", 23, Poses({60, 63, 63, 140, 59, 60, 60}, 15), 1}},
      {1, {"AttackB", 14, Poses({37, 57, 56, 58, 27, 24, 24, 24}, 10), 1}},
      {2, {"AttackB", 15, Poses({24, 56, 27, 24}, 15), 1}},
      {3, {"AttackB", 24, Poses({24, 37, 38, 39, 38, 39, 37, 37, 37, 37}, 12), 257}},
      {4, {"AttackB", 25, Poses({27, 27, 27, 27, 24}, 10), 1}},
      {5, {"AttackA", 26, Poses({61, 65, 65, 65, 65}, 10), 1}},
      {6, {"AttackA", 27, Poses({40, 42, 44, 46, 40, 42, 44, 46, 47, 60, 60}, 12), 257}},
      {9, {"AttackB", 47, Poses({128, 129, 130, 131, 131, 131, 131, 131, 131, 131, 131}, 20), 1}},
      {10, {"AttackA", 10, Poses({60, 63, 63, 140, 59, 60, 60}, 15), 4}},
      {11, {"AttackB", 16, Poses({69, 69, 68, 69, 69, 68}, 15), 1}},
      {12, {"AttackA", 17, Poses({10, 11, 18, 70, 70, 70, 70, 70}, 10), 1}},
      {13, {"AttackB", 18, Poses({56, 27, 24}, 15), 32}},
      {14, {"AttackB", 19, Poses({24, 56, 27, 24}, 15), 1}},
      {15, {"AttackA", 30, Poses({78, 78, 77, 77}, 10), 1}},  // on the ground
      {16, {"AttackA", 12, Poses({44, 46, 46, 47}, 18), 1}},
      {17, {"AttackA", 8, Poses({52, 54, 55, 55, 53}, 18), 32}},
      {18, {"Jump", -1, {}, -1}},
      {20, {"AttackB", 9, Poses({34, 36, 36, 35}, 16), 1}},
      {21, {"AttackB", 11, Poses({24, 28, 28, 27, 24}, 15), 32}},
      {22, {"AttackB", 13, Poses({29, 32, 32, 31, 33}, 15), 1}},
      {23, {"AttackA", 32, Poses({59, 59, 61, 62, 62, 62, 63, 63, 59, 60}, 15), 4}},
      {25, {"AttackA", 34, Poses({52, 54, 55, 55, 53}, 18), 32}},
      {26, {"AttackA", 35, Poses({59, 60, 61, 62, 63, 63, 63, 59, 59}, 12), 4}},
      {27, {"AttackA", 36, Poses({59, 59, 60, 61, 62, 63, 63, 59}, 10), 1}},
      {32, {"AttackA", 6, Poses({40, 42, 42, 43}, 18), 1}},
      {33, {"AttackB", 7, Poses({24, 26, 26, 25}, 16), 1}},
      {34, {"AttackB", 51, Poses({37, 57, 56, 58, 27, 24, 24, 24}, 10), 1}},
      {36, {"AttackA", 45, Poses(Rep({112, 113, 114, 115, 116, 117, 118, 119}, 4), 15), 4}},
      {204, {"Throw", 29, Poses({76, 74, 75, 75, 75, 75, 75}, 10), 8}},
      {205, {"Throw", 38, Poses({97, 94, 95, 96, 95, 94, 93}, 12), 16}},
  };
  for (const auto& [id, want] : table) {
    // Without this reset, a command that did nothing would be judged on the previous row's call.
    // The gauge is refilled because a command given with an empty gauge is ignored.
    rp->Last = Call{};
    rp->Gauge = 100;
    rp->DoCommand(id);
    EXPECT_EQ(rp->Last, want) << "id " << id;
  }
  // Id 15 off the ground.
  rp->SetPosition(TPos3{300, -20, 200});
  rp->Last = {};
  rp->Gauge = 100;
  rp->DoCommand(15);
  // On the ground the same id gives skill 30 with another sequence, so this pins the choice made
  // by height.
  EXPECT_EQ(rp->Last, (Call{"AttackA", 31, Poses({79, 80, 81, 81, 81}, 12), 1}));
  rp->SetPosition(TPos3{300, 0, 200});
  // Ids outside the table and any id with an empty gauge do nothing.
  for (int32_t id : {7, 8, 19, 24, 28, 29, 30, 31, 35, 41, 203, 206, 0xFFFFFF}) {
    rp->Last = Call{};
    rp->Gauge = 100;
    // The state is compared as well because some commands, such as the dodges, act without going
    // through the recorded methods. An untouched Last alone would not show that nothing happened.
    const int32_t state = rp->State;
    rp->DoCommand(id);
    EXPECT_EQ(rp->Last, Call{}) << id;
    EXPECT_EQ(rp->State, state) << id;
  }
  // Id 0 produced an attack in the table above with the gauge at 100, so the gauge is what makes
  // the difference here.
  rp->Gauge = 0;
  rp->DoCommand(0);
  EXPECT_EQ(rp->Last, Call{});
  // The dodges (their own actions): direction, state and sequence.
  struct Dodge {
    // Ids 37 and 38 share state 52 and move along x. Ids 39 and 40 share state 53 and move in
    // depth, so the direction is needed to tell each pair apart.
    int32_t id, state, dirX, dirZ;
  } dodges[] = {{37, 52, 1, 0}, {38, 52, -1, 0}, {39, 53, 0, -1}, {40, 53, 0, 1}};
  for (const Dodge& d : dodges) {
    // Returning to the stand first keeps one dodge from being judged while the player is still in
    // the state of the one before.
    rp->Stand();
    rp->Gauge = 100;
    rp->DoCommand(d.id);
    EXPECT_EQ(rp->State, d.state) << d.id;
    EXPECT_EQ(rp->DirX, d.dirX) << d.id;
    EXPECT_EQ(rp->DirZ, d.dirZ) << d.id;
  }
}

// A held or thrown body striking someone hands on its own speeds divided by
// 1.2, rounded with halves to even: 3, 15, 27 and 300 give 2, 12, 22 and 250.
class PinnedKnockBack : public charafx::CharaTest {};

TEST_F(PinnedKnockBack, ThrownBodyDividesItsSpeedsByOnePointTwoHalvesToEven) {
  // The speed 9 gives 7.5 and must become 8, which shows that a half is not simply cut off. The
  // speed -3 gives -2.5 and becomes -2, and 6 divides exactly into 5.
  struct Case {
    int32_t state, speed, knock;
  } cases[] = {{33, 3, 2}, {33, 15, 12}, {33, 27, 22}, {135, 300, 250}, {135, 9, 8}, {33, -3, -2}, {33, 6, 5}};
  for (const Case& c : cases) {
    // New fighters for each case keep speeds and knock-back from the previous hit out of the
    // result.
    charafx::LogChara* a = AddChara(100, 0, 100);
    charafx::LogChara* b = AddChara(300, 0, 100);
    a->State = c.state;
    a->SpeedX = c.speed;
    // The speeds listed are multiples of three, so this is one more than a multiple of six and
    // never lands on a half: 3 gives 7, and 7 / 1.2 is about 5.83.
    a->SpeedY = c.speed * 2 + 1;  // an odd one: no tie
    a->SpeedZ = c.speed;
    a->HitTarget(b);
    EXPECT_EQ(b->SpeedX, c.knock) << c.speed;
    EXPECT_EQ(b->SpeedZ, c.knock) << c.speed;
    // The striker's own KnockX must hold the same rounded number that the struck fighter receives
    // as its speed.
    EXPECT_EQ(a->KnockX, c.knock) << c.speed;
  }
}

// The frame script's spawns: what each state spawns on which frame change,
// where, from which sheet of "effects.bmp".
class PinnedFrameScript : public charafx::CharaTest {
 protected:
  // Marks what earlier checks left as dead and steps the world once, so that the counts which
  // follow cover just what the new fighter spawns. The fighter stands at (100, 0, 60), the base of
  // the expected positions.
  TChara* Fighter(int32_t state, int32_t frame, int32_t facing) {
    for (TMover* m : w->Objects()) m->Dead = true;
    w->FrameStep(false);
    TChara* c = new TChara(w.get());
    c->SetPosition(TPos3{100, 0, 60});
    c->Facing = facing;
    c->DirX = facing;
    w->AddMover(c);
    // State and frame are set directly, without starting an action. FrameChanged then treats the
    // given frame as the one being left.
    c->State = state;
    c->Frame = frame;
    return c;
  }
  template <class T>
  std::vector<T*> All() const {
    return worldfx::AllOf<T>(*w);
  }
  static void Sheet(const TMover* m, int32_t x, int32_t y, const char* what) {
    EXPECT_EQ(m->SheetX, x) << what;
    EXPECT_EQ(m->SheetY, y) << what;
    // The image name is checked for effects alone. For another kind of mover the cast gives null
    // and just the sheet position is compared.
    if (auto* e = dynamic_cast<const TEffect*>(m)) {
      EXPECT_EQ(e->ImageName, "effects.bmp") << what;
    }
  }
};

TEST_F(PinnedFrameScript, SpawnPositionsAndSheets) {
  // Runs everything for both facings. Offsets that follow the facing are written with f: 28 px in
  // front is x 128 facing right and 72 facing left.
  for (int32_t f : {1, -1}) {
    // Run, leaving poses 3 and 7: dust at (x + 28, y, z + 40).
    Fighter(2, 3, f)->FrameChanged();
    ASSERT_EQ(All<TSmoke>().size(), 1u);
    // The dust's offset is not mirrored: x is 100 + 28 for either facing, and the depth is 60 +
    // 40. Only its DirX follows the fighter.
    EXPECT_EQ(All<TSmoke>()[0]->Pos, (TPos3{128, 0, 100}));
    EXPECT_EQ(All<TSmoke>()[0]->DirX, f);
    Fighter(2, 2, f)->FrameChanged();
    EXPECT_TRUE(All<TSmoke>().empty());

    // State 14 leaving 2: a ball at the fighter from (192, 112) that survives a hit.
    Fighter(14, 2, f)->FrameChanged();
    ASSERT_EQ(All<TFireBall>().size(), 1u);
    EXPECT_EQ(All<TFireBall>()[0]->Pos, (TPos3{100, 0, 60}));
    Sheet(All<TFireBall>()[0], 192, 112, "state 14");
    EXPECT_EQ(All<TFireBall>()[0]->HitsLeft, 2);
    EXPECT_EQ(All<TFireBall>()[0]->Facing, f);

    // State 17 on every change: a hit effect 28 px in front, from (0, 288).
    for (int32_t frame : {0, 5}) {
      Fighter(17, frame, f)->FrameChanged();
      ASSERT_EQ(All<THitEffect>().size(), 1u);
      EXPECT_EQ(All<THitEffect>()[0]->Pos, (TPos3{100 + f * 28, 0, 60}));
      // The hit effect faces the opposite way to the fighter.
      EXPECT_EQ(All<THitEffect>()[0]->Facing, -f);
      Sheet(All<THitEffect>()[0], 0, 288, "state 17");
    }

    // State 23: leaving 2 a hit effect from (0, 240); leaving 3 a ball from (192, 48).
    Fighter(23, 2, f)->FrameChanged();
    ASSERT_EQ(All<THitEffect>().size(), 1u);
    Sheet(All<THitEffect>()[0], 0, 240, "state 23 leaving 2");
    EXPECT_TRUE(All<TFireBall>().empty());
    Fighter(23, 3, f)->FrameChanged();
    ASSERT_EQ(All<TFireBall>().size(), 1u);
    Sheet(All<TFireBall>()[0], 192, 48, "state 23 leaving 3");
    EXPECT_EQ(All<TFireBall>()[0]->HitsLeft, 1);

    // State 36 leaving 0: three flames (blend kind 4) at x, x + 20 and x - 20,
    // each jittered by -8..7 in x and -4..3 in depth, from (0, 192).
    Fighter(36, 0, f)->FrameChanged();
    std::vector<TFire*> flames = All<TFire>();
    ASSERT_EQ(flames.size(), 3u);
    // The order matters, since flames are matched by index: centre, then +20, then -20, the same
    // for both facings. With the jitter, the first may lie from 92 to 107.
    const int32_t xs[] = {100, 120, 80};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_GE(flames[i]->Pos.X, xs[i] - 8) << i;
      EXPECT_LE(flames[i]->Pos.X, xs[i] + 7) << i;
      EXPECT_GE(flames[i]->Pos.Z, 56) << i;
      EXPECT_LE(flames[i]->Pos.Z, 63) << i;
      EXPECT_EQ(flames[i]->BlendKind, 4) << i;
      Sheet(flames[i], 0, 192, "state 36 flames");
    }
    // State 36 leaving 4 and state 37 leaving 2: the fan of five balls.
    struct Fan {
      int32_t state, frame, sheetX, sheetY;
    } fans[] = {{36, 4, 192, 80}, {37, 2, 192, 112}};
    for (const Fan& fan : fans) {
      Fighter(fan.state, fan.frame, f)->FrameChanged();
      std::vector<TFireBall*> balls = All<TFireBall>();
      // Stops the test if the count is off, as the loop below indexes five balls.
      ASSERT_EQ(balls.size(), 5u) << fan.state;
      // The balls are listed from the smallest Y to the largest, with the middle one furthest in
      // front: x is 110 facing right and 90 facing left. SpeedZ is a plain size, with the sign in
      // DirZ, so the outer balls spread at 10, the inner at 5 and the middle one not at all.
      const TPos3 at[] = {{100, -15, 60}, {100 + f * 5, -8, 60}, {100 + f * 10, 0, 60}, {100 + f * 5, 8, 60}, {100, 15, 60}};
      const int32_t dirZ[] = {-1, -1, 0, 1, 1}, speedZ[] = {10, 5, 0, 5, 10};
      for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(balls[i]->Pos, at[i]) << fan.state << " ball " << i;
        EXPECT_EQ(balls[i]->DirZ, dirZ[i]) << i;
        EXPECT_EQ(balls[i]->SpeedZ, speedZ[i]) << i;
        EXPECT_EQ(balls[i]->HitsLeft, 3) << i;
        Sheet(balls[i], fan.sheetX, fan.sheetY, "fan");
      }
    }
    // State 47 leaving an even frame: a hit effect 16 px deeper, from (0, 480).
    Fighter(47, 4, f)->FrameChanged();
    ASSERT_EQ(All<THitEffect>().size(), 1u);
    EXPECT_EQ(All<THitEffect>()[0]->Pos, (TPos3{100 + f * 28, 0, 76}));
    Sheet(All<THitEffect>()[0], 0, 480, "state 47");
    // An odd frame in the same state must spawn nothing, which pins the even-frame condition.
    Fighter(47, 3, f)->FrameChanged();
    EXPECT_TRUE(All<THitEffect>().empty());
  }
}

}  // namespace
