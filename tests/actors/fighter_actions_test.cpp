// The fighting character's action protocol: acceptance and refusal by the
// permission records, the installed states, the ends of sequences and the
// return to neutral.
#include <gtest/gtest.h>

#include <functional>

#include "tests/actors/FighterFixture.h"

using namespace charafx;

namespace {

// Everything an action may install.
struct Snap {
  // Accepted is not among these fields, so two snaps are equal when a request changed nothing but
  // that flag; the tests check it separately. The defaulted comparison covers whatever is declared
  // here, so a field added to Snap takes part in it and has to be filled by Take.
  int32_t State, Act, SpeedX, SpeedY, SpeedZ, DirX, DirZ, Facing, MoveFlags, AnimSpeed, AnimAcc, ActionTime,
      GaugeBase, GiveAttr, JumpStart, HP;
  TActionPerm Perm, PrevPerm;
  bool Running, CanDash, InAttack, Jumping, Bounce, FlipOnBounce;
  std::vector<int32_t> Poses;
  TPos3 JumpStartPos;
  friend bool operator==(const Snap&, const Snap&) = default;
};

// The values go in by position, in the order Snap declares them. Swapping two of the same type
// would still compile and mix up the fields. Poses is copied, so a later change of sequence
// doesn't reach an earlier snap.
Snap Take(const TChara& c) {
  return Snap{c.State,     c.Act,       c.SpeedX,    c.SpeedY,     c.SpeedZ,    c.DirX,      c.DirZ,
              c.Facing,    c.MoveFlags, c.AnimSpeed, c.AnimAcc,    c.ActionTime, c.GaugeBase, c.GiveAttr,
              c.JumpStart, c.HP,        c.Perm,      c.PrevPerm,   c.Running,   c.CanDash,   c.InAttack,
              c.Jumping,   c.Bounce,    c.FlipOnBounce, c.Poses,   c.JumpStartPos};
}

// The last number of a sequence is its speed, not a pose: {3, 4, 5, 10} gives {3, 4, 5}, which is
// the form TChara::Poses has. The sequence must not be empty, or end() - 1 would lie before its
// start.
std::vector<int32_t> PosesOf(TPoseSeq s) { return std::vector<int32_t>(s.begin(), s.end() - 1); }

using ActionFn = std::function<void(TChara&)>;

struct NamedAction {
  const char* name;
  ActionFn run;
};

// The position in this table is also the index into the expectation strings of the refusal test,
// where entry 6 is Crouch and entry 11 is Guard. Adding or moving an entry means changing both
// strings.
const NamedAction kActions[] = {
    {"Stand", [](TChara& c) { c.Stand(); }},
    {"Idle", [](TChara& c) { c.Idle(); }},
    {"StartWalk", [](TChara& c) { c.StartWalk(); }},
    {"StartRun", [](TChara& c) { c.StartRun(); }},
    {"Jump", [](TChara& c) { c.Jump(); }},
    {"TurnDash", [](TChara& c) { c.TurnDash(); }},
    {"Crouch", [](TChara& c) { c.Crouch(); }},
    {"AttackA", [](TChara& c) { c.AttackA(15, AttackPoses8, 1); }},
    {"AttackB", [](TChara& c) { c.AttackB(15, AttackPoses8, 1); }},
    {"AttackC", [](TChara& c) { c.AttackC(); }},
    {"AttackD", [](TChara& c) { c.AttackD(); }},
    {"Guard", [](TChara& c) { c.Guard(); }},
};

class ActionTest : public CharaTest {
 protected:
  // The character stands on the floor (y 0) with Facing and DirX at -1 and 300 HP. Several
  // expectations below count on these values from creation without setting them.
  LogChara* Fresh() {
    LogChara* c = AddChara(100, 0, 100);
    c->Steer = true;
    return c;
  }
};

// Outcome of each action when knocked out and when may act is clear:
// 'R' refused (Accepted false), '-' nothing at all (Accepted kept), 'A' accepted.
TEST_F(ActionTest, KnockedOutOrLockedCharactersRefuseAndChangeNothingElse) {
  // Read by the index of kActions. Crouch and Guard leave even Accepted alone in both modes.
  // StartRun and TurnDash are refused when knocked out, but when locked the first is silent and
  // the second goes through.
  const char* whenKO = "RRRRRR-RRRR-";
  const char* whenLocked = "RRR-RA-RRRR-";
  for (int mode = 0; mode < 2; ++mode) {
    for (size_t i = 0; i < std::size(kActions); ++i) {
      LogChara* c = Fresh();
      w->SetTime(1000);
      if (mode == 0)
        c->KO = true;
      else
        c->Perm = PermLocked;
      const char expect = (mode == 0 ? whenKO : whenLocked)[i];
      // Both starting values are needed: with true alone a kept flag looks like an acceptance,
      // with false alone it looks like a refusal.
      for (bool before : {true, false}) {
        c->Accepted = before;
        const Snap s = Take(*c);
        kActions[i].run(*c);
        const std::string what = std::string(kActions[i].name) + (mode == 0 ? " KO" : " locked");
        if (expect == 'A') {
          EXPECT_TRUE(c->Accepted) << what;
          EXPECT_EQ(c->ActionTime, 1000) << what;
          // An accepted action has already changed the character, so a second pass would start
          // from another state than the first.
          break;
        }
        EXPECT_EQ(c->Accepted, expect == 'R' ? false : before) << what;
        EXPECT_TRUE(Take(*c) == s) << what;
      }
      c->Dead = true;
      w->RemoveDead();
    }
  }
  EXPECT_TRUE(log.empty());
}

// The two repeats end differently: StartWalk during a walk writes false to Accepted, StartRun
// during a run leaves it as it was. A walk can turn into a run without a stop in between.
TEST_F(ActionTest, WalkWhileWalkingIsRefusedAndRunWhileRunningDoesNothing) {
  LogChara* c = Fresh();
  c->StartWalk();
  EXPECT_TRUE(c->Accepted);
  EXPECT_EQ(c->State, stWalk);
  EXPECT_EQ(c->Act, acWalk);
  EXPECT_EQ(c->Perm, PermWalk);
  EXPECT_EQ(c->PrevPerm, PermStand);
  EXPECT_EQ(c->Poses, PosesOf(WalkPoses));
  EXPECT_EQ(c->SpeedX, 96);
  EXPECT_EQ(c->SpeedZ, 48);
  EXPECT_EQ(c->MoveFlags, 1);
  EXPECT_TRUE(c->CanDash);
  EXPECT_FALSE(c->Running);
  // Moves AnimAcc off zero (40 ms at 8 poses a second make 320 units), so a refused walk that
  // restarted the sequence would show.
  Step(40);
  const int32_t acc = c->AnimAcc;
  c->StartWalk();
  EXPECT_FALSE(c->Accepted);
  EXPECT_EQ(c->AnimAcc, acc);

  c->StartRun();
  EXPECT_TRUE(c->Accepted);
  EXPECT_EQ(c->State, stRun);
  EXPECT_EQ(c->Perm, PermRun);
  EXPECT_EQ(c->Poses, PosesOf(RunPoses));
  EXPECT_EQ(c->SpeedX, 240);
  EXPECT_EQ(c->SpeedZ, 120);
  EXPECT_EQ(c->MoveFlags, 2);
  EXPECT_TRUE(c->Running);
  EXPECT_FALSE(c->CanDash);
  Step(40);
  const Snap s = Take(*c);
  for (bool before : {true, false}) {
    c->Accepted = before;
    c->StartRun();
    EXPECT_EQ(c->Accepted, before);
    EXPECT_TRUE(Take(*c) == s);
  }
}

// RunSpeed {240, 300, 120} gives the jump its x and y speeds in full and its z speed by half, 60,
// although the character was walking at 96.
TEST_F(ActionTest, JumpUsesTheRunSpeedsAndIsRefusedWhileFalling) {
  LogChara* c = Fresh();
  c->StartWalk();
  // Written straight to FixedPos, in thousandths of a pixel, while MoveFlags is still the walk's
  // 1. The first jump is accepted at this height, so height alone isn't what refuses the second.
  c->FixedPos.Y = -3000;
  w->SetTime(2000);
  EXPECT_TRUE(c->Jump());
  EXPECT_EQ(c->State, stAir);
  EXPECT_EQ(c->Act, acJump);
  EXPECT_EQ(c->Perm, PermJump);
  EXPECT_EQ(c->Poses, PosesOf(JumpPoses));
  EXPECT_EQ(c->SpeedX, 240);
  EXPECT_EQ(c->SpeedY, 300);
  EXPECT_EQ(c->SpeedZ, 60);
  EXPECT_EQ(c->MoveFlags, 5);
  EXPECT_EQ(c->JumpStart, 2000);
  EXPECT_EQ(c->JumpStartPos.Y, -3000);
  EXPECT_TRUE(c->Jumping);
  EXPECT_TRUE(c->Running);
  EXPECT_FALSE(c->CanDash);
  const Snap s = Take(*c);
  EXPECT_FALSE(c->Jump());
  EXPECT_FALSE(c->Accepted);
  EXPECT_TRUE(Take(*c) == s);
}

// Up is negative y. At 300 pixels a second, 300 ms would lift the character by 90 pixels; the
// expected 45 are what the pull downwards leaves of them.
TEST_F(ActionTest, AJumpFollowsTheArcOfItsLaunchSpeed) {
  LogChara* c = Fresh();
  // Creation leaves DirX at -1; zero makes the jump go straight up.
  c->DirX = 0;
  ASSERT_TRUE(c->Jump());
  for (int i = 0; i < 16; ++i) Step(20);  // the last update ran at game time 300
  EXPECT_EQ(c->FixedPos.Y, -45000);
  EXPECT_EQ(c->Pos.Y, -45);
  // 16 updates of 20 ms at 10 poses a second make 3200 units, which is index 3, inside the long
  // run of 19s.
  EXPECT_EQ(c->Pose, 19);
}

// On the floor Stand clears speed, directions and bounce flags. Above it the same request, like
// one to walk or run, installs the air sequence and leaves SpeedX alone, so the character drifts
// on.
TEST_F(ActionTest, StandOnTheGroundStopsAndInTheAirKeepsFalling) {
  LogChara* c = Fresh();
  c->StartRun();
  c->DirX = 1;
  c->DirZ = -1;
  c->VX = c->VY = c->VZ = 9;
  c->Bounce = c->FlipOnBounce = true;
  c->Stand();
  EXPECT_EQ(c->State, stStand);
  EXPECT_EQ(c->Act, acStand);
  EXPECT_EQ(c->Perm, PermStand);
  EXPECT_EQ(c->Poses, PosesOf(StandPoses));
  EXPECT_EQ(c->SpeedX, 0);
  EXPECT_EQ(c->DirX, 0);
  EXPECT_EQ(c->DirZ, 0);
  EXPECT_EQ(c->MoveFlags, 0);
  EXPECT_EQ(c->VX, 0);
  EXPECT_FALSE(c->Bounce);
  EXPECT_FALSE(c->FlipOnBounce);
  EXPECT_TRUE(c->CanDash);
  EXPECT_TRUE(log.empty());

  for (const ActionFn& request : {ActionFn([](TChara& k) { k.Stand(); }), ActionFn([](TChara& k) { k.StartWalk(); }),
                                  ActionFn([](TChara& k) { k.StartRun(); })}) {
    log.clear();
    LogChara* a = Fresh();
    a->SetPosition(TPos3{100, -40, 100});
    // Creation already sets Act to acStand; with another value here the check below can see that
    // the request installed it.
    a->Act = 99;
    a->HeldX = -1;
    a->SpeedX = 120;
    request(*a);
    EXPECT_TRUE(a->Accepted);
    EXPECT_EQ(a->State, stAir);
    EXPECT_EQ(a->Act, acStand);
    EXPECT_EQ(a->Poses, PosesOf(AirStandPoses));
    EXPECT_EQ(a->MoveFlags, 5);
    EXPECT_EQ(a->SpeedX, 120);
    EXPECT_EQ(a->DirX, -1);
    EXPECT_EQ(Joined(log), "Poll");
  }
}

// In the air with a direction an attack keeps half the current SpeedX. Otherwise it takes the
// skill's entry in SkillRush, a negative one counting as 0.
TEST_F(ActionTest, AttacksRushBySkillOrKeepHalfTheirSpeedInTheAir) {
  struct Case {
    int32_t y, dirX, speedX, skill, rush;
  };
  // Skill 15 has a rush of 80: on the floor it gives 80, in the air 240 / 2 = 120. Skill 29 has
  // -80 and gives 0 on the floor. The fifth case is in the air with DirX 0 and so falls back to
  // the 80. The last is a single pixel up and halves 301 to 150, dropping the remainder.
  const Case cases[] = {{-40, 1, 240, 15, 120}, {0, 1, 240, 15, 80},   {0, 1, 240, 29, 0},
                        {-40, -1, 240, 29, 120}, {-40, 0, 240, 15, 80}, {-1, 1, 301, 10, 150}};
  for (const Case& k : cases) {
    LogChara* c = Fresh();
    c->SetPosition(TPos3{100, k.y, 100});
    c->MoveFlags = k.y != 0 ? 5 : 0;
    c->DirX = k.dirX;
    c->SpeedX = k.speedX;
    c->SpeedZ = 33;
    c->Facing = 1;
    c->Bounce = true;
    // Set together with Bounce to tell the two apart: the attack clears Bounce and leaves this
    // one.
    c->FlipOnBounce = true;
    const int32_t base = c->GaugeBase;
    c->AttackA(k.skill, AttackPoses8, 4);
    EXPECT_TRUE(c->Accepted);
    EXPECT_EQ(c->SpeedX, k.rush) << k.skill << " at " << k.y;
    EXPECT_EQ(c->State, k.skill);
    EXPECT_EQ(c->Act, acAttack);
    EXPECT_EQ(c->Perm, PermAttack);
    EXPECT_EQ(c->Poses, PosesOf(AttackPoses8));
    EXPECT_EQ(c->AnimSpeed, 16);
    EXPECT_EQ(c->GiveAttr, 4);
    EXPECT_EQ(c->SpeedZ, 0);
    // DirX takes the value of Facing, whatever the movement was before: the fourth case came in
    // with -1 and the fifth with 0.
    EXPECT_EQ(c->DirX, 1);
    EXPECT_TRUE(c->InAttack);
    EXPECT_FALSE(c->Bounce);
    EXPECT_TRUE(c->FlipOnBounce);
    EXPECT_FALSE(c->Running);
    EXPECT_FALSE(c->CanDash);
    EXPECT_EQ(c->MoveFlags, k.y != 0 ? 5 : 1);
    EXPECT_EQ(c->JumpStartPos.X, c->FixedPos.X);
    EXPECT_EQ(c->JumpStartPos.Z, c->FixedPos.Z);
    // The gauge counts the time since GaugeBase in points of 200 ms, so a cost is paid by moving
    // the base forward. Skill 15 costs 3 points, or 600 ms.
    EXPECT_EQ(c->GaugeBase, base + SkillCost[size_t(k.skill)] * 200);
    c->Dead = true;
  }
}

// AttackA and AttackB use the skill number as the State and charge its cost. AttackC and AttackD
// have fixed states and sequences, share PermAttack with AttackA and cost nothing.
TEST_F(ActionTest, AttackBCAndDInstallTheirOwnRecords) {
  LogChara* c = Fresh();
  c->AttackB(19, AttackPoses9, 8);
  EXPECT_EQ(c->Perm, PermAttackB);
  EXPECT_EQ(c->Act, acAttackB);
  EXPECT_EQ(c->State, 19);
  EXPECT_EQ(c->GaugeBase, 3000);  // cost 15: the gauge drops by 15 points

  struct Case {
    ActionFn run;
    int32_t state, act;
    TPoseSeq poses;
  };
  const Case cases[] = {{[](TChara& k) { k.AttackC(); }, stAttackC, acAttackC, AttackCPoses},
                        {[](TChara& k) { k.AttackD(); }, stAttackD, acAttackD, AttackDPoses}};
  for (const Case& k : cases) {
    LogChara* d = Fresh();
    d->SetPosition(TPos3{100, -10, 100});
    d->MoveFlags = 5;
    // A mark that would be lost if these attacks wrote an attribute, as AttackA does with its
    // third argument.
    d->GiveAttr = 77;
    d->InAttack = true;
    d->DirX = -1;
    d->SpeedX = 100;
    d->Facing = 1;
    const int32_t base = d->GaugeBase;
    k.run(*d);
    EXPECT_EQ(d->State, k.state);
    EXPECT_EQ(d->Act, k.act);
    EXPECT_EQ(d->Perm, PermAttack);
    EXPECT_EQ(d->Poses, PosesOf(k.poses));
    EXPECT_EQ(d->SpeedX, 50);
    EXPECT_EQ(d->DirX, 1);
    EXPECT_EQ(d->MoveFlags, 5);
    EXPECT_EQ(d->GiveAttr, 77);
    EXPECT_EQ(d->GaugeBase, base);
    EXPECT_FALSE(d->InAttack);  // cleared by the start of the action and left so
  }
}

TEST_F(ActionTest, TurnDashCrouchAndGuard) {
  LogChara* c = Fresh();
  c->Perm = PermLocked;  // the turn dash is refused only when knocked out
  c->MoveFlags = 5;
  c->TurnDash();
  EXPECT_TRUE(c->Accepted);
  EXPECT_EQ(c->State, stTurnDash);
  EXPECT_EQ(c->Act, acAttack);
  EXPECT_EQ(c->Perm, PermAttack);
  EXPECT_EQ(c->Poses, PosesOf(RunPoses));
  // Turned round from the -1 of creation, with DirX following. The speed of 350 is above the 240
  // of a run.
  EXPECT_EQ(c->Facing, 1);
  EXPECT_EQ(c->DirX, 1);
  EXPECT_EQ(c->SpeedX, 350);
  EXPECT_EQ(c->MoveFlags, 5);
  EXPECT_TRUE(c->InAttack);

  LogChara* d = Fresh();
  d->StartRun();
  Snap s = Take(*d);
  d->Crouch();  // silent while running
  EXPECT_TRUE(Take(*d) == s);
  d->Stand();
  // Stand has to come first, because a crouch is ignored during a run. The crouch then installs
  // PermLocked, under which walking, jumping and the four attacks are refused.
  d->Crouch();
  EXPECT_EQ(d->State, stCrouch);
  EXPECT_EQ(d->Act, acCrouch);
  EXPECT_EQ(d->Perm, PermLocked);
  EXPECT_EQ(d->Poses, PosesOf(CrouchPoses));
  EXPECT_EQ(d->MoveFlags, 0);

  s = Take(*d);
  d->Accepted = true;
  // A guard asked for while crouching is silent, so Accepted keeps the true set above. CancelGuard
  // does write false, but changes nothing else in the snap either.
  d->Guard();
  EXPECT_TRUE(d->Accepted);
  EXPECT_TRUE(Take(*d) == s);
  d->CancelGuard();
  EXPECT_FALSE(d->Accepted);
  EXPECT_TRUE(Take(*d) == s);
  EXPECT_EQ(d->GuardTime(), 0);
}

// ---- End of a sequence ----

struct EndCase {
  const char* name;
  // Prepares a fresh character and may set the clock through the list. The log is cleared
  // afterwards, so entries made by the setup don't count.
  std::function<void(LogChara&, TMoverList&)> setup;
  std::function<void(LogChara&, const Log&)> check;
};

// AnimationEnded is called directly, without stepping frames. Act selects the follow-up, and State
// matters in places: the air stand differs from the stand in State. The clock runs on from case to
// case, so a case that depends on the time sets it.
TEST_F(ActionTest, TheEndOfASequenceRequestsTheFollowUpByItsEndCode) {
  const EndCase cases[] = {
      {"stand regains 1 HP",
       [](LogChara& c, TMoverList&) { c.HP = 299; },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.HP, 300); }},
      {"stand HP capped",
       [](LogChara&, TMoverList&) {},
       [](LogChara& c, const Log&) { EXPECT_EQ(c.HP, 300); }},
      {"air stand gains nothing",
       [](LogChara& c, TMoverList&) {
         c.HP = 200;
         c.State = stAir;
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.HP, 200); }},
      {"walk repeats",
       [](LogChara& c, TMoverList&) { c.StartWalk(); },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.State, stWalk);
         EXPECT_EQ(Joined(log), "");
       }},
      {"attack end stands",
       [](LogChara& c, TMoverList& w) {
         c.AttackA(6, AttackPoses8, 0);
         // What a strike would leave behind. The end of the attack empties it, with -1 as the mark
         // of a free place, the same that creation puts into HitList.
         c.HitList[0] = 5;
         c.HitCount = 1;
         c.AttackHit = true;
         w.SetTime(900);
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.State, stStand);
         EXPECT_EQ(c.AttackEndTime, 900);
         EXPECT_EQ(c.HitList[0], -1);
         EXPECT_EQ(c.HitCount, 0);
         EXPECT_FALSE(c.AttackHit);
         EXPECT_TRUE(c.Perm.MayAct);
         EXPECT_FALSE(c.InAttack);
         EXPECT_EQ(Joined(log), "Poll");
       }},
      {"attack end walks while a direction is held, facing it",
       [](LogChara& c, TMoverList&) {
         // Facing and the held direction disagree, so the turn to -1 has to come from the end of
         // the attack.
         c.Facing = 1;
         c.AttackB(7, AttackPoses8, 0);
         c.HeldX = -1;
       },
       [](LogChara& c, const Log&) {
         EXPECT_EQ(c.State, stWalk);
         EXPECT_EQ(c.Facing, -1);
       }},
      {"attack after a run runs on",
       [](LogChara& c, TMoverList&) {
         // The run before the attack is what makes the follow-up a run. The attack itself clears
         // Running, yet its end still tells this case from the walk above.
         c.StartRun();
         c.AttackA(6, AttackPoses8, 0);
         c.HeldZ = 1;
       },
       [](LogChara& c, const Log&) {
         EXPECT_EQ(c.State, stRun);
         EXPECT_EQ(c.Facing, -1);  // no x held: facing kept
       }},
      {"attack after a run stands without a direction",
       [](LogChara& c, TMoverList&) {
         c.StartRun();
         c.AttackA(6, AttackPoses8, 0);
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.State, stStand); }},
      {"negative gauge stuns after the neutral action",
       [](LogChara& c, TMoverList&) {
         c.Act = acHurt;
         // The stun is added to the return to neutral and doesn't replace it: Poll is logged
         // first, StunA second. The recorded StunA leaves State at stStand.
         c.Gauge = -3;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.State, stStand);
         EXPECT_EQ(Joined(log), "Poll StunA");
       }},
      {"knock-down tumble by attribute 1 lies down on the floor",
       [](LogChara& c, TMoverList&) {
         c.Act = acKnockDown;
         c.HitAttr = 1 | 1024;  // the low ten bits pick the sequence
       },
       [](LogChara& c, const Log& log) {
         // On the floor the tumble installs its poses and goes on to FallDown at once. A single
         // pixel above it, as in the next case, FallDown is not requested.
         EXPECT_EQ(c.Poses, PosesOf(KnockDownPoses));
         EXPECT_EQ(Joined(log), "FallDown");
       }},
      {"knock-down tumble by attribute 4 in the air goes on",
       [](LogChara& c, TMoverList&) {
         c.SetPosition(TPos3{100, -1, 100});
         c.Act = acKnockDown;
         c.HitAttr = 4;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.Poses, PosesOf(TumblePoses));
         EXPECT_EQ(Joined(log), "");
       }},
      {"knock-down with another attribute keeps its sequence",
       [](LogChara& c, TMoverList&) {
         // Given beforehand so that an unchanged sequence can be seen. Attribute 8 selects no
         // tumble, but on the floor the character still falls down.
         c.SetPoses(HurtPoses);
         c.Act = acKnockDown;
         c.HitAttr = 8;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.Poses, PosesOf(HurtPoses));
         EXPECT_EQ(Joined(log), "FallDown");
       }},
      {"lying knocked out is removed",
       [](LogChara& c, TMoverList&) {
         c.Act = acLying;
         c.KO = true;
         // A negative gauge would lead to the tired get-up of the next case, but being knocked out
         // takes precedence.
         c.Gauge = -5;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_TRUE(c.Dead);
         EXPECT_EQ(Joined(log), "");
       }},
      {"lying with a negative gauge gets up tired",
       [](LogChara& c, TMoverList&) {
         c.Act = acLying;
         c.Gauge = -1;
         c.Thrower = &c;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_FALSE(c.Dead);
         EXPECT_EQ(c.Thrower, nullptr);
         EXPECT_EQ(Joined(log), "GetUpTired");
       }},
      {"stun ends only with a positive gauge",
       [](LogChara& c, TMoverList&) {
         c.Act = acStun;
         c.State = stStunned;
         c.Gauge = 0;
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.State, stStunned); }},
      {"stun with gauge",
       [](LogChara& c, TMoverList&) {
         c.Act = acStun;
         c.State = stStunned;
         c.Gauge = 1;
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.State, stStand); }},
      {"dizzy not yet",
       [](LogChara& c, TMoverList& w) {
         c.Act = acDizzy;
         c.State = stDizzy;
         // 500 - 100 is exactly the DizzyTime of 400 from creation, and the spell goes on. At 501,
         // in the next case, it is over: the time must be exceeded, not just reached.
         c.DizzyStart = 100;
         w.SetTime(500);
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.State, stDizzy); }},
      {"dizzy over",
       [](LogChara& c, TMoverList& w) {
         c.Act = acDizzy;
         c.State = stDizzy;
         c.DizzyStart = 100;
         w.SetTime(501);
       },
       [](LogChara& c, const Log&) { EXPECT_EQ(c.State, stStand); }},
      {"get-up recovers",
       [](LogChara& c, TMoverList& w) {
         c.Act = acGetUpTired;
         c.ComboHits = 4;
         c.Jumping = true;
         // Getting up leaves this timer alone, while the end of a dodge, in the next case, sets it
         // to 0. Both log Recovered.
         c.DodgeTimer = 7;
         w.SetTime(1234);
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.State, stStand);
         EXPECT_EQ(c.ComboHits, 0);
         EXPECT_EQ(c.RecoverTime, 1234);
         EXPECT_FALSE(c.Jumping);
         EXPECT_EQ(c.DodgeTimer, 7);
         EXPECT_EQ(Joined(log), "Poll Recovered");
       }},
      {"dodge recovers and restarts the dodge timer",
       [](LogChara& c, TMoverList&) {
         c.Act = acDodge;
         c.DodgeTimer = 500;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.DodgeTimer, 0);
         EXPECT_EQ(Joined(log), "Poll Recovered");
       }},
      {"unknown code",
       [](LogChara& c, TMoverList&) {
         c.Act = 99;
         c.State = 77;
       },
       [](LogChara& c, const Log& log) {
         EXPECT_EQ(c.State, 77);
         EXPECT_EQ(Joined(log), "");
       }},
  };
  for (const EndCase& k : cases) {
    LogChara* c = Fresh();
    k.setup(*c, *w);
    c->AnimTime = 321;
    log.clear();
    c->AnimationEnded();
    EXPECT_EQ(c->AnimTime, 0) << k.name;
    SCOPED_TRACE(k.name);
    // Needs a log with at least one entry. That holds because LogChara records AE before the
    // follow-up.
    k.check(*c, std::vector<std::string>(log.begin() + 1, log.end()));  // without "AE"
    c->Dead = true;
    w->RemoveDead();
  }
}

// The thrown character takes its speeds from the thrower's KnockX, KnockY and KnockZ, turns round
// and moves the way it now faces.
TEST_F(ActionTest, TheEndOfAHoldThrowsWithTheThrowersKnockBack) {
  LogChara* thrower = Fresh();
  LogChara* c = Fresh();
  thrower->KnockX = 300;
  thrower->KnockY = 200;
  thrower->KnockZ = 60;
  thrower->Facing = 1;
  c->Thrower = thrower;
  // The recorded Thrown leaves Act as it is, so the same character still counts as held when its
  // sequence is ended a second time below.
  c->Act = acHeld;
  c->Facing = 1;
  log.clear();
  c->AnimationEnded();
  EXPECT_EQ(c->Facing, -1);
  EXPECT_EQ(c->SpeedX, 300);
  EXPECT_EQ(c->SpeedY, 200);
  EXPECT_EQ(c->SpeedZ, 60);
  EXPECT_EQ(c->DirX, -1);
  EXPECT_EQ(Joined(log), "AE Thrown");

  // A thrower freed during the hold is forgotten: the throw goes on without it.
  c->Thrower = thrower;
  c->SpeedX = 5;
  thrower->Dead = true;
  w->RemoveDead();
  EXPECT_EQ(c->Thrower, nullptr);
  log.clear();
  c->AnimationEnded();
  EXPECT_EQ(c->SpeedX, 5);
  // Turned once more, from -1 to 1: the turn doesn't depend on a thrower, the speeds do.
  EXPECT_EQ(c->Facing, 1);
  EXPECT_EQ(Joined(log), "AE Thrown");
}

// ---- Timelines ----

// Frames of 'delta' ms until the state leaves 'state'; the count of frames.
int32_t FramesUntilLeaving(CharaTest& t, TChara& c, int32_t state, int32_t delta, int32_t limit) {
  (void)t;
  // Counts from 1, so a state left in the first frame gives 1. Reaching the limit gives -1, which
  // matches no expected count, and a sequence that hangs fails the comparison.
  for (int32_t n = 1; n <= limit; ++n) {
    c.List->SetDelta(delta);
    c.List->FrameStep(false);
    if (c.State != state) return n;
  }
  return -1;
}

TEST_F(ActionTest, AHurtSequenceEndsAfterItsFivePosesAndANegativeGaugeStunsAtOnce) {
  for (bool negative : {false, true}) {
    log.clear();
    LogChara* c = Fresh();
    c->Perm = PermLocked;
    c->State = stHurt;
    c->Act = acHurt;
    c->SetPoses(HurtPoses);
    // A base 3000 ms ahead puts the gauge at -15. The 464 ms of the sequence win back little more
    // than 2 points, so it is still negative at the end.
    if (negative) c->GaugeBase = w->Time + 3000;
    // 5 poses at 11 a second: the accumulator passes 5000 after 29 frames of 16 ms.
    EXPECT_EQ(FramesUntilLeaving(*this, *c, stHurt, 16, 100), 29);
    EXPECT_EQ(c->State, stStand);
    EXPECT_EQ(Only(log, "StunA"), negative ? "StunA" : "");
    c->Dead = true;
  }
}

// One pass is 4 poses at 5 a second: 20 ms add 100 units, and 4000 are reached after 40 frames. A
// spell of 400 ms is over by then. One of 900 ms is not, and the time is looked at again at the
// end of the next pass, so it lasts 80 frames, or 1600 ms.
TEST_F(ActionTest, ADizzySpellLastsWhole800msPasses) {
  for (int32_t dizzyTime : {400, 900}) {
    LogChara* c = Fresh();
    c->Perm = PermDizzy;
    c->State = stDizzy;
    c->Act = acDizzy;
    c->SetPoses(DizzyPoses);
    c->DizzyStart = w->Time;
    c->DizzyTime = dizzyTime;
    EXPECT_EQ(FramesUntilLeaving(*this, *c, stDizzy, 20, 200), dizzyTime == 400 ? 40 : 80) << dizzyTime;
    c->Dead = true;
  }
}

TEST_F(ActionTest, AStandingCharacterRegainsOneHPPerPassOfItsSequence) {
  LogChara* c = Fresh();
  c->HP = 290;
  // 8 poses at 10 a second: a step adds 200 units and the 8000 of a pass are reached on step 40.
  // These 39 steps are one short.
  for (int i = 0; i < 39; ++i) Step(20);
  EXPECT_EQ(c->HP, 290);
  Step(20);
  EXPECT_EQ(c->HP, 291);
  for (int i = 0; i < 40; ++i) Step(20);
  EXPECT_EQ(c->HP, 292);
}

TEST_F(ActionTest, ARunEndedByAnAttackRunsOnWhileADirectionIsHeld) {
  LogChara* c = Fresh();
  c->HeldX = 1;
  c->DirX = 1;
  c->StartRun();
  // The attack must start its sequence from zero. If the 240 units of this step were kept, it
  // would end after 12 frames and not 13.
  Step(20);
  c->AttackA(6, AttackPoses8, 0);  // 4 poses at 16 a second: 250 ms
  ASSERT_TRUE(c->Accepted);
  EXPECT_EQ(FramesUntilLeaving(*this, *c, 6, 20, 100), 13);
  EXPECT_EQ(c->State, stRun);
  EXPECT_EQ(c->Facing, 1);
  // The update ran before the clock moved on by the 20 ms of the frame.
  EXPECT_EQ(c->AttackEndTime, w->Time - 20);
}

TEST_F(ActionTest, Predicates) {
  struct Case {
    int32_t state;
    const char* flags;  // stunned, dizzy or down, knocked down, lying, reeling, held or thrown
  };
  // Knocked down and lying exclude each other, though both count as reeling, as do held and
  // thrown. 27 is a skill number used as a state and sets no flag.
  const Case cases[] = {{stStunned, "100000"}, {stDizzy, "010000"}, {stKnockedDown, "011010"},
                        {stLying, "000110"},   {stHurt, "000010"},  {stHeld, "000011"},
                        {stThrown, "000011"},  {stStand, "000000"}, {27, "000000"}};
  LogChara* c = Fresh();
  for (const Case& k : cases) {
    c->State = k.state;
    const bool got[] = {c->IsStunned(), c->IsDizzyOrDown(), c->IsKnockedDown(),
                        c->IsLying(),   c->IsReeling(),     c->IsHeldOrThrown()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], k.flags[i] == '1') << k.state << " flag " << i;
  }
  c->State = stLying;
  EXPECT_TRUE(c->IsDownAlive());
  c->HP = 0;
  EXPECT_FALSE(c->IsDownAlive());
  for (int32_t s : {27, 24}) {
    c->State = s;
    EXPECT_TRUE(c->IsRapidSkill());
  }
  c->State = 25;
  EXPECT_FALSE(c->IsRapidSkill());
  // Dodging and getting up go by Act: State is still 25 here.
  c->Act = acDodge;
  EXPECT_TRUE(c->IsDodging());
  c->Act = acGetUp;
  EXPECT_TRUE(c->IsGettingUp());
  c->KnockDownTime = 100;
  w->SetTime(350);
  EXPECT_EQ(c->TimeSinceKnockDown(), 250);
}

}  // namespace
