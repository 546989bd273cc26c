// The fighting character's action protocol, movement and attack actions, the
// end-of-sequence transitions and the return to neutral.
#include <algorithm>

#include "actors/Fighter.h"
#include "platform/Arith.h"

using plat::Abs32;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapNeg;
using plat::WrapSub;

// ---- Protocol ----

void TChara::BeginAction() {
  // Copies the outgoing Perm before InstallWithoutBegin replaces it, because ToNeutral later reads
  // PrevPerm.Kind to choose between running and walking.
  ActionTime = Now();
  Accepted = true;
  PrevPerm = Perm;
  InAttack = false;
}

void TChara::RefuseAction() { Accepted = false; }

// Hands the condition back, so a guard can record the refusal in Accepted and return in one
// expression. A false condition leaves Accepted as it was.
bool TChara::RefuseIf(bool refuse) {
  if (refuse) RefuseAction();
  return refuse;
}

// BeginAction has to come first; after InstallWithoutBegin, PrevPerm would receive the new
// action's record instead of the old one.
void TChara::Install(const TActionState& s) {
  BeginAction();
  InstallWithoutBegin(s);
}

void TChara::InstallWithoutBegin(const TActionState& s) {
  Perm = s.Perm;
  Running = s.Running;
  CanDash = s.CanDash;
  State = s.State;
  SetPoses(s.Poses);
  Act = s.Act;
  // An optional field missing from the record keeps the character's current value. Running and
  // CanDash above are overwritten on every install.
  if (s.SpeedX) SpeedX = *s.SpeedX;
  if (s.SpeedY) SpeedY = *s.SpeedY;
  if (s.SpeedZ) SpeedZ = *s.SpeedZ;
  if (s.MoveFlags) MoveFlags = *s.MoveFlags;
  if (s.Bounce) Bounce = *s.Bounce;
  if (s.FlipOnBounce) FlipOnBounce = *s.FlipOnBounce;
}

void TChara::CancelGuard() { RefuseAction(); }

// ---- Movement ----

void TChara::Stand() {
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  // Sampled once before Install, so the state, poses, flags and the branch below all agree.
  const bool air = InAir();
  Install({.State = air ? stAir : stStand, .Perm = PermStand,
           .Poses = air ? TPoseSeq(AirStandPoses) : TPoseSeq(StandPoses),
           .Act = acStand, .CanDash = true, .MoveFlags = air ? 5 : 0, .Bounce = false, .FlipOnBounce = false});
  // The record names no speeds, so an airborne character keeps its momentum, while one on the
  // ground is stopped here.
  if (air) {
    PollDirection();
  } else {
    SpeedX = SpeedZ = 0;
    DirX = DirZ = 0;
  }
  VX = VY = VZ = 0;
  Thrower = nullptr;
}

void TChara::Idle() {
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  Install({.State = stStand, .Perm = PermStand, .Poses = IdlePoses, .Act = acStand, .CanDash = true,
           .MoveFlags = 0, .Bounce = false, .FlipOnBounce = false});
  VX = VY = VZ = 0;
}

void TChara::StartWalk() {
  // Asking for a walk while already walking counts as refused, which keeps the pose sequence from
  // restarting.
  if (RefuseIf(KO || Perm.MayAct == 0 || Act == acWalk)) return;
  if (InAir()) {
    Stand();
    return;
  }
  Install({.State = stWalk, .Perm = PermWalk, .Poses = WalkPoses, .Act = acWalk, .CanDash = true,
           .SpeedX = WalkSpeed[0], .SpeedZ = WalkSpeed[2], .MoveFlags = 1, .Bounce = false, .FlipOnBounce = false});
}

void TChara::StartRun() {
  if (RefuseIf(KO)) return;
  if (InAir()) {
    Stand();
    return;
  }
  // Neither accepted nor refused.
  if (Perm.MayAct == 0 || Act == acRun) return;
  Install({.State = stRun, .Perm = PermRun, .Poses = RunPoses, .Act = acRun, .Running = true,
           .SpeedX = RunSpeed[0], .SpeedZ = RunSpeed[2], .MoveFlags = 2, .Bounce = false, .FlipOnBounce = false});
}

bool TChara::Jump() {
  // PermJump leaves MayAct at 1, so that permission alone does not rule out another jump; the
  // mfFall bit is a separate bar.
  if (RefuseIf(KO || Perm.MayAct == 0 || (MoveFlags & mfFall) != 0)) return Accepted;
  Install({.State = stAir, .Perm = PermJump, .Poses = JumpPoses, .Act = acJump, .Running = true,
           .SpeedX = RunSpeed[0], .SpeedY = RunSpeed[1], .SpeedZ = plat::Shr(RunSpeed[2], 1), .MoveFlags = 5,
           .Bounce = false, .FlipOnBounce = false});
  Jumping = true;
  // Only the height is stored here. StartAttack and StartPlainAttack write the X and Z of the same
  // record.
  JumpStartPos.Y = FixedPos.Y;
  JumpStart = Now();
  return Accepted;
}

// The new heights stay in WalkSpeed and RunSpeed, so later jumps start from them too. Jump sets
// Running, so a high lift straight after it gives SpeedY 550 and a low one 350.
void TChara::LiftJump(bool high) {
  WalkSpeed[1] = high ? 450 : 250;
  RunSpeed[1] = high ? 550 : 350;
  SpeedY = Running ? RunSpeed[1] : WalkSpeed[1];
}

void TChara::TurnDash() {
  // MayAct is not tested, so this can interrupt an action that locks out the others.
  if (RefuseIf(KO)) return;
  Install({.State = stTurnDash, .Perm = PermAttack, .Poses = RunPoses, .Act = acAttack, .SpeedX = 350,
           .SpeedZ = 0, .MoveFlags = KeptFallFlags(), .Bounce = false, .FlipOnBounce = false});
  Facing = WrapNeg(Facing);
  DirX = Facing;
  DirZ = 0;
  InAttack = true;
}

void TChara::Crouch() {
  // Returns without refusing.
  if (KO || Perm.MayAct == 0 || Running || Jumping) return;
  // PermLocked clears MayAct, so actions that test it are refused until the crouch sequence ends
  // and ToNeutral sets it again.
  Install({.State = stCrouch, .Perm = PermLocked, .Poses = CrouchPoses, .Act = acCrouch, .SpeedX = 0,
           .SpeedZ = 0, .MoveFlags = 0});
}

// ---- Attacks ----

int32_t TChara::AttackSpeedX(int32_t rush) const {
  // Carried speed counts only off the ground, and then by half. With DirX 1, SpeedX 300 and rush
  // 80 the result is 150 in the air and 80 on the ground.
  const int32_t a = Pos.Y != 0 ? 1 : 0;
  return std::max(WrapMul(WrapMul(Abs32(DirX), SpeedX), a) / 2, rush);
}

void TChara::StartAttack(int32_t skill, TPoseSeq poses, int32_t attr, const TActionPerm& perm, int32_t act) {
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  // The record is complete before Install runs, so AttackSpeedX still sees the SpeedX and DirX of
  // the previous action.
  Install({.State = skill, .Perm = perm, .Poses = poses, .Act = act, .SpeedX = AttackSpeedX(SkillRushOf(skill)),
           .SpeedZ = 0, .MoveFlags = KeptFallFlags(), .Bounce = false});
  GiveAttr = attr;
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  DirX = Facing;
  // Must follow Install, because BeginAction clears InAttack.
  InAttack = true;
  // Skill 17 costs 20, so GaugeBase grows by 20 * GaugeRate. A Gauge below zero does not block the
  // attack here; ToNeutral answers it with StunA.
  GaugeBase = WrapAdd(GaugeBase, WrapMul(SkillCostOf(skill), GaugeRate));
}

void TChara::AttackA(int32_t skill, TPoseSeq poses, int32_t attr) {
  StartAttack(skill, poses, attr, PermAttack, acAttack);
}

void TChara::AttackB(int32_t skill, TPoseSeq poses, int32_t attr) {
  StartAttack(skill, poses, attr, PermAttackB, acAttackB);
}

// Unlike StartAttack: no GiveAttr, InAttack, gauge or Bounce.
void TChara::StartPlainAttack(int32_t state, TPoseSeq poses, int32_t act) {
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  // With a rush of 0, an attack from the ground starts at speed 0, whatever the skill table holds
  // for this state.
  Install({.State = state, .Perm = PermAttack, .Poses = poses, .Act = act, .SpeedX = AttackSpeedX(0), .SpeedZ = 0,
           .MoveFlags = KeptFallFlags()});
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  DirX = Facing;
}

void TChara::AttackC() { StartPlainAttack(stAttackC, AttackCPoses, acAttackC); }

void TChara::AttackD() { StartPlainAttack(stAttackD, AttackDPoses, acAttackD); }

// ---- End of a sequence and the return to neutral ----

void TChara::AnimationEnded() {
  AnimTime = 0;
  switch (Act) {
    case acStand:
      // StandPoses has 8 poses at 10 per second, so standing restores one point about every 800
      // ms, up to MaxHP. Standing in the air has State stAir and restores nothing.
      if (State == stStand) HP = std::min(MaxHP, WrapAdd(HP, 1));
      break;
    case acWalk:
    case acRun:
    case acJump:
    case acThrown:
      break;
    case acLand:
    case acLedgeDrop:
      SpawnDust();
      ToNeutral();
      break;
    case acThrow:
    case acAttack:
    case acAttackB:
    case acCrouch:
    case acAttackC:
    case acAttackD:
      ClearHitList();
      AttackEndTime = Now();
      ToNeutral();
      break;
    case acHurt:
    case acStunLong:
      ToNeutral();
      break;
    case acKnockDown: {
      // Only the low ten bits choose the poses: 1025 gives 1 and selects KnockDownPoses. Values
      // other than 1, 2 and 4 keep the current sequence.
      const int32_t attr = HitAttr & 1023;
      if (attr == 1)
        SetPoses(KnockDownPoses);
      else if (attr == 2 || attr == 4)
        SetPoses(TumblePoses);
      // Pos.Y is scaled by 1000 to match GroundLevel. Until it reaches that level the character
      // stays in this action, and the test repeats at the next sequence end.
      if (GroundLevel() <= WrapMul(Pos.Y, 1000)) FallDown();
      break;
    }
    case acLying:
      if (KO) {
        Remove();
        break;
      }
      Thrower = nullptr;
      GetUpChoice();
      break;
    case acHeld:
      Facing = WrapNeg(Facing);
      // The throw's speeds and direction must be in place before Thrown runs. Without a Thrower
      // the current values are used.
      if (Thrower != nullptr) {
        SpeedX = Thrower->KnockX;
        SpeedY = Thrower->KnockY;
        SpeedZ = Thrower->KnockZ;
        DirX = WrapNeg(Thrower->Facing);
      }
      if (List != nullptr) List->PlaySound("ska2.wav", false);
      Thrown();
      break;
    case acStun:
      // Leaving at zero or below is not allowed; with a negative Gauge, ToNeutral would stun again
      // at once.
      if (Gauge > 0) ToNeutral();
      break;
    case acDizzy:
      // Tested only at a sequence end, so the dizziness lasts whole cycles: with 800 ms cycles and
      // a DizzyTime of 2000 it ends at 2400.
      if (WrapSub(Now(), DizzyStart) > DizzyTime) ToNeutral();
      break;
    case acGetUp:
    case acGetUpTired:
      ToNeutral();
      ComboHits = 0;
      RecoverTime = Now();
      Recovered();
      break;
    case acDodge:
      ToNeutral();
      ComboHits = 0;
      DodgeTimer = 0;
      RecoverTime = Now();
      Recovered();
      break;
    default:
      break;
  }
}

void TChara::ToNeutral() {
  // Attack permissions have MayAct 0, so without this the Stand, StartWalk or StartRun below would
  // be refused.
  Perm.MayAct = 1;
  CanDash = true;
  // Refreshes the direction before Facing and IsMoving depend on it.
  PollDirection();
  InAttack = false;
  if (DirX != 0) Facing = DirX;
  // Kind 2 is PermRun, so an attack begun from a run goes back to running. Only one action is
  // remembered.
  if (PrevPerm.Kind == 2) {
    if (IsMoving())
      StartRun();
    else
      Stand();
  } else {
    if (IsMoving())
      StartWalk();
    else
      Stand();
  }
  // Comes last so that the stun replaces the neutral action just installed.
  if (Gauge < 0) StunA();
}

// ---- Predicates ----

bool TChara::IsReeling() const {
  return State == stThrown || State == stKnockedDown || State == stHurt || State == stLying || State == stHeld;
}

bool TChara::IsRapidSkill() const {
  return std::find(RapidSkills.begin(), RapidSkills.end(), State) != RapidSkills.end();
}

// Wrapping subtraction keeps the elapsed time right when the clock overflows.
int32_t TChara::TimeSinceKnockDown() const { return WrapSub(Now(), KnockDownTime); }
