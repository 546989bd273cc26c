// What each accepted action installs and what it leaves as it was: the speeds,
// MoveFlags, Bounce and FlipOnBounce of a character on the ground, started
// from both settings of the bounce flags.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/actors/FighterFixture.h"

using namespace charafx;

namespace {

// No row names 77 as a speed to install, so a kept speed cannot pass for an installed one.
constexpr int32_t kStart = 77;  // every speed before the action (below a knock-down)
// Stands for the starting speed; so extreme a value cannot clash with a real speed in the table.
constexpr int32_t kKept = std::numeric_limits<int32_t>::min();
// Leaves the speed unchecked; only AttackA and AttackB use it, for SpeedX.
constexpr int32_t kAny = std::numeric_limits<int32_t>::max();

struct Row {
  const char* name;
  std::function<void(TChara&)> run;
  int32_t state, act;
  char bounce, flip;  // 't' set, 'f' cleared, 'k' kept
  int32_t speedX, speedY, speedZ, moveFlags;
  // BackDodge is the only row that passes false; the others take the default.
  bool begins = true;  // runs BeginAction
};

// LogChara overrides FallDown, StunA and Thrown with a log line: the rows call
// the fighter's own versions.
const Row kRows[] = {
    {"Stand", [](TChara& c) { c.Stand(); }, 0, 0, 'f', 'f', 0, kKept, 0, 0},
    {"Idle", [](TChara& c) { c.Idle(); }, 0, 0, 'f', 'f', kKept, kKept, kKept, 0},
    {"StartWalk", [](TChara& c) { c.StartWalk(); }, 1, 1, 'f', 'f', 96, kKept, 48, 1},
    {"StartRun", [](TChara& c) { c.StartRun(); }, 2, 2, 'f', 'f', 240, kKept, 120, 2},
    {"Jump", [](TChara& c) { c.Jump(); }, 3, 3, 'f', 'f', 240, 300, 60, 5},
    {"TurnDash", [](TChara& c) { c.TurnDash(); }, 6, 6, 'f', 'f', 350, kKept, 0, 1},
    {"Crouch", [](TChara& c) { c.Crouch(); }, 132, 13, 'k', 'k', 0, kKept, 0, 0},
    {"AttackA", [](TChara& c) { c.AttackA(15, AttackPoses8, 1); }, 15, 6, 'f', 'k', kAny, kKept, 0, 1},
    {"AttackB", [](TChara& c) { c.AttackB(15, AttackPoses8, 1); }, 15, 7, 'f', 'k', kAny, kKept, 0, 1},
    {"AttackC", [](TChara& c) { c.AttackC(); }, 39, 22, 'k', 'k', 0, kKept, 0, 1},
    {"AttackD", [](TChara& c) { c.AttackD(); }, 40, 23, 'k', 'k', 0, kKept, 0, 1},
    {"Hurt", [](TChara& c) { c.Hurt(); }, 130, 11, 't', 't', kKept, kKept, kKept, 1},
    {"KnockDown", [](TChara& c) { c.KnockDown(0); }, 128, 12, 't', 't', kKept, kKept, kKept, 5},
    {"FallDown", [](TChara& c) { c.TChara::FallDown(); }, 131, 17, 'f', 't', 0, 0, 0, 0},
    {"Held", [](TChara& c) { c.Held(); }, 135, 18, 'f', 'f', kKept, kKept, kKept, 5},
    {"Thrown", [](TChara& c) { c.TChara::Thrown(); }, 33, 19, 't', 't', kKept, kKept, kKept, 5},
    {"Land", [](TChara& c) { c.Land(); }, 134, 16, 'f', 'f', 0, 0, 0, 0},
    {"Dizzy", [](TChara& c) { c.Dizzy(); }, 137, 24, 'f', 'f', 0, kKept, 0, 1},
    {"StunA", [](TChara& c) { c.TChara::StunA(); }, 136, 21, 'f', 'f', 0, kKept, 0, 1},
    {"StunB", [](TChara& c) { c.StunB(); }, 136, 25, 'f', 'f', 0, kKept, 0, 1},
    {"GetUp", [](TChara& c) { c.GetUp(); }, 49, 26, 'f', 'f', 0, kKept, 0, 1},
    {"GetUpTired", [](TChara& c) { c.TChara::GetUpTired(); }, 50, 27, 'f', 'f', 0, kKept, 0, 1},
    {"BackStep", [](TChara& c) { c.BackStep(); }, 48, 6, 'f', 'f', -250, kKept, 0, 1},
    {"BackDodge", [](TChara& c) { c.BackDodge(1); }, 52, 28, 'f', 'f', 150, kKept, 0, 1, false},
    {"SideDodge", [](TChara& c) { c.SideDodge(1); }, 53, 28, 'f', 'f', 0, kKept, 100, 1},
};

// The argument before is the flag's own starting value: Crouch, marked 'k', expects true after a
// start from true and false after a start from false.
bool Expected(char how, bool before) { return how == 'k' ? before : how == 't'; }

// Jump gives 300 for SpeedY and is compared with 300; StartWalk has kKept there and is compared
// with 77.
void ExpectSpeed(int32_t got, int32_t want, const std::string& what) {
  if (want == kAny) return;
  EXPECT_EQ(got, want == kKept ? kStart : want) << what;
}

class ActionStateTest : public CharaTest {};

// Runs every row twice, each time on a new character in the same world, so no character state left
// by one action reaches the next run. A failed EXPECT does not stop the test, so one wrong row
// does not hide the rest, and the text in what tells the runs apart.
TEST_F(ActionStateTest, EachActionInstallsItsWholeStateAndKeepsTheRest) {
  for (const Row& r : kRows) {
    for (bool bounce : {false, true}) {
      LogChara* c = AddChara(100, 0, 100);
      // Differs from the ActionTime of 5 set below, which shows whether the action stamped the
      // world's time.
      w->SetTime(1000);
      c->Perm = PermStand;
      // Perm and PrevPerm start apart: an action that begins moves PermStand into PrevPerm, and
      // one that does not leaves PermFall there.
      c->PrevPerm = PermFall;
      c->ActionTime = 5;
      c->Accepted = false;
      c->Act = acStand;
      c->SpeedX = c->SpeedY = c->SpeedZ = kStart;
      c->MoveFlags = 1;
      c->Bounce = bounce;
      // The two flags start opposite, so over the two runs each starts once set and once cleared.
      c->FlipOnBounce = !bounce;
      r.run(*c);
      const std::string what = std::string(r.name) + (bounce ? " from Bounce" : " from FlipOnBounce");
      EXPECT_EQ(c->State, r.state) << what;
      EXPECT_EQ(c->Act, r.act) << what;
      EXPECT_EQ(c->Bounce, Expected(r.bounce, bounce)) << what;
      EXPECT_EQ(c->FlipOnBounce, Expected(r.flip, !bounce)) << what;
      ExpectSpeed(c->SpeedX, r.speedX, what);
      ExpectSpeed(c->SpeedY, r.speedY, what);
      ExpectSpeed(c->SpeedZ, r.speedZ, what);
      EXPECT_EQ(c->MoveFlags, r.moveFlags) << what;
      // The back dodge keeps the protocol fields of the action before it.
      EXPECT_EQ(c->Accepted, r.begins) << what;
      EXPECT_EQ(c->ActionTime, r.begins ? 1000 : 5) << what;
      EXPECT_TRUE(c->PrevPerm == (r.begins ? PermStand : PermFall)) << what;
      // RemoveDead takes the character out of the world before the next one is added at the same
      // spot; c must not be used after it.
      c->Dead = true;
      w->RemoveDead();
    }
  }
}

}  // namespace
