// The fighting character's action protocol, movement and attack actions, the
// end-of-sequence transitions and the return to neutral.
#include <algorithm>

#include "actors/Fighter.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapNeg;
using plat::WrapSub;

namespace {

int32_t Abs32(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

}  // namespace

// ---- Protocol ----

void TChara::BeginAction() {
  ActionTime = Now();
  Accepted = true;
  PrevPerm = Perm;
  InAttack = false;
}

void TChara::RefuseAction() { Accepted = false; }

void TChara::CancelGuard() { RefuseAction(); }

void TChara::KeepFallBit() { MoveFlags = (MoveFlags & mfFall) != 0 ? 5 : 1; }

// ---- Movement ----

void TChara::Stand() {
  if (KO || Perm.MayAct == 0) {
    RefuseAction();
    return;
  }
  BeginAction();
  Perm = PermStand;
  Running = false;
  CanDash = true;
  State = stStand;
  Act = acStand;
  if (!InAir()) {
    SetPoses(StandPoses);
    SpeedX = SpeedZ = 0;
    DirX = DirZ = 0;
    MoveFlags = 0;
  } else {
    PollDirection();
    State = stAir;
    SetPoses(AirStandPoses);
    MoveFlags = 5;
  }
  VX = VY = VZ = 0;
  Thrower = nullptr;
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::Idle() {
  if (KO || Perm.MayAct == 0) {
    RefuseAction();
    return;
  }
  BeginAction();
  Perm = PermStand;
  Running = false;
  CanDash = true;
  State = stStand;
  SetPoses(IdlePoses);
  Act = acStand;
  VX = VY = VZ = 0;
  MoveFlags = 0;
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::StartWalk() {
  if (KO || Perm.MayAct == 0 || Act == acWalk) {
    RefuseAction();
    return;
  }
  if (InAir()) {
    Stand();
    return;
  }
  BeginAction();
  Perm = PermWalk;
  Running = false;
  CanDash = true;
  State = stWalk;
  SetPoses(WalkPoses);
  Act = acWalk;
  SpeedX = WalkSpeed[0];
  SpeedZ = WalkSpeed[2];
  MoveFlags = 1;
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::StartRun() {
  if (KO) {
    RefuseAction();
    return;
  }
  if (InAir()) {
    Stand();
    return;
  }
  // Neither accepted nor refused.
  if (Perm.MayAct == 0 || Act == acRun) return;
  BeginAction();
  Perm = PermRun;
  Running = true;
  CanDash = false;
  State = stRun;
  SetPoses(RunPoses);
  Act = acRun;
  SpeedX = RunSpeed[0];
  SpeedZ = RunSpeed[2];
  MoveFlags = 2;
  Bounce = false;
  FlipOnBounce = false;
}

bool TChara::Jump() {
  if (KO || Perm.MayAct == 0 || (MoveFlags & mfFall) != 0) {
    RefuseAction();
    return Accepted;
  }
  BeginAction();
  Perm = PermJump;
  Jumping = true;
  Running = true;
  CanDash = false;
  State = stAir;
  SetPoses(JumpPoses);
  Act = acJump;
  SpeedY = RunSpeed[1];
  SpeedX = RunSpeed[0];
  SpeedZ = plat::Shr(RunSpeed[2], 1);
  JumpStartPos.Y = FixedPos.Y;
  JumpStart = Now();
  MoveFlags = 5;
  Bounce = false;
  FlipOnBounce = false;
  return Accepted;
}

void TChara::TurnDash() {
  if (KO) {
    RefuseAction();
    return;
  }
  BeginAction();
  Perm = PermAttack;
  Running = false;
  CanDash = false;
  State = stTurnDash;
  SetPoses(RunPoses);
  Act = acAttack;
  Facing = WrapNeg(Facing);
  DirX = Facing;
  DirZ = 0;
  SpeedX = 350;
  SpeedZ = 0;
  InAttack = true;
  KeepFallBit();
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::Crouch() {
  // Returns without refusing.
  if (KO || Perm.MayAct == 0 || Running || Jumping) return;
  BeginAction();
  Perm = PermLocked;
  Running = false;
  CanDash = false;
  State = stCrouch;
  SetPoses(CrouchPoses);
  Act = acCrouch;
  MoveFlags = 0;
  SpeedX = SpeedZ = 0;
}

// ---- Attacks ----

void TChara::StartAttack(int32_t skill, TPoseSeq poses, int32_t attr, const TActionPerm& perm, int32_t act) {
  if (KO || Perm.MayAct == 0) {
    RefuseAction();
    return;
  }
  BeginAction();
  Perm = perm;
  Running = false;
  CanDash = false;
  State = skill;
  SetPoses(poses);
  Act = act;
  GiveAttr = attr;
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  KeepFallBit();
  // In the air half the forward speed is kept when it beats the rush.
  const int32_t a = Pos.Y != 0 ? 1 : 0;
  SpeedX = std::max(WrapMul(WrapMul(Abs32(DirX), SpeedX), a) / 2, SkillRushOf(skill));
  SpeedZ = 0;
  DirX = Facing;
  InAttack = true;
  GaugeBase = WrapAdd(GaugeBase, WrapMul(SkillCostOf(skill), GaugeRate));
  Bounce = false;
}

void TChara::AttackA(int32_t skill, TPoseSeq poses, int32_t attr) {
  StartAttack(skill, poses, attr, PermAttack, acAttack);
}

void TChara::AttackB(int32_t skill, TPoseSeq poses, int32_t attr) {
  StartAttack(skill, poses, attr, PermAttackB, acAttackB);
}

void TChara::StartPlainAttack(int32_t state, TPoseSeq poses, int32_t act) {
  if (KO || Perm.MayAct == 0) {
    RefuseAction();
    return;
  }
  BeginAction();
  Perm = PermAttack;
  Running = false;
  CanDash = false;
  State = state;
  SetPoses(poses);
  Act = act;
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  const int32_t a = Pos.Y != 0 ? 1 : 0;
  SpeedX = std::max(WrapMul(WrapMul(Abs32(DirX), SpeedX), a) / 2, 0);
  SpeedZ = 0;
  DirX = Facing;
  KeepFallBit();
}

void TChara::AttackC() { StartPlainAttack(stAttackC, AttackCPoses, acAttackC); }

void TChara::AttackD() { StartPlainAttack(stAttackD, AttackDPoses, acAttackD); }

// ---- End of a sequence and the return to neutral ----

void TChara::AnimationEnded() {
  AnimTime = 0;
  switch (Act) {
    case acStand:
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
      const int32_t attr = HitAttr & 1023;
      if (attr == 1)
        SetPoses(KnockDownPoses);
      else if (attr == 2 || attr == 4)
        SetPoses(TumblePoses);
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
      if (Gauge > 0) ToNeutral();
      break;
    case acDizzy:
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
  Perm.MayAct = 1;
  CanDash = true;
  PollDirection();
  InAttack = false;
  if (DirX != 0) Facing = DirX;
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
  if (Gauge < 0) StunA();
}

// ---- Predicates ----

bool TChara::IsReeling() const {
  return State == stThrown || State == stKnockedDown || State == stHurt || State == stLying || State == stHeld;
}

bool TChara::IsRapidSkill() const {
  return std::find(RapidSkills.begin(), RapidSkills.end(), State) != RapidSkills.end();
}

int32_t TChara::TimeSinceKnockDown() const { return WrapSub(Now(), KnockDownTime); }
