// The fighting character's side of a hit (knock-back, damage, reactions,
// knock-out), throws, wall and floor impacts, landing, dizzy, stun, get-up,
// dodges, the back step, and the button-mash prompt.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "actors/Fighter.h"
#include "engine/Effects.h"
#include "engine/Utilities.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::Abs32;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapNeg;
using plat::WrapSub;

namespace {

// Widened to 64 bits before subtracting, since the distance between two extreme int32_t values
// does not fit in 32.
int64_t AbsDiff(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

// Round(v / d), halves to even.
int32_t DivRound(int32_t v, double d) { return SafeRound(static_cast<long double>(double(v) / d)); }

// Lets the reactions play sounds without testing for a list themselves.
void Play(TMoverList* list, const char* name) {
  if (list != nullptr) list->PlaySound(name, false);
}

}  // namespace

// BeginStun recognises the player by comparing Name with this string, and the TCustomPlayer
// constructor sets Name from the same literal. Change both together, or the mash prompt no longer
// appears.
std::string PlayerCharaName() { return plat::Cp932("プレーヤー"); }

// Only marks the character; nothing is deleted here, so the pointer stays usable for the rest of
// the call.
void TChara::Remove() { Dead = true; }

bool TChara::IsThrowPartner(const TMover* other) const {
  const TChara* c = dynamic_cast<const TChara*>(other);
  // The link is tested from both ends, since only the victim stores a Thrower. The null test on c
  // must come first, or a character without a Thrower would count as the partner of any object
  // that is not a TChara.
  return c != nullptr && (c->Thrower == this || Thrower == c);
}

// ---- Striker's side ----

void TChara::HitTarget(TMover* target) {
  // Thrower and victim overlap during a throw, so without the partner test they would strike each
  // other. Damaged makes the same test from the target's side.
  if (target == nullptr || dynamic_cast<TEffect*>(target) != nullptr || IsThrowPartner(target)) return;
  const int32_t kind = Perm.Kind;
  if (kind == 6 || kind == 7) {
    int32_t sy = 0;
    if (Team == tmPlayer)
      sy = kind == 6 ? 96 : 144;
    else
      sy = kind == 6 ? 384 : 48;
    SpawnHitSpark(target->Pos, kEffectsImage, 2, 0, sy);
  }
  // A held or thrown body strikes others with its own motion instead of a skill's knock: SpeedX
  // 240 becomes KnockX 200.
  if (State == stHeld || State == stThrown) {
    KnockX = DivRound(SpeedX, 1.2);
    KnockY = DivRound(SpeedY, 1.2);
    KnockZ = DivRound(SpeedZ, 1.2);
  } else {
    KnockX = SkillKnockXOf(State);
    // Height is negative Y, so this is a striker above the floor, whose hit lifts 80 more: a skill
    // knock of 100 becomes 180.
    KnockY = Pos.Y <= -1 ? WrapAdd(SkillKnockYOf(State), 80) : SkillKnockYOf(State);
    KnockZ = SkillKnockZOf(State);
  }
  TChara* c = dynamic_cast<TChara*>(target);
  // ApplyDamage skips Hurt for a thrown character. As stKnockedDown the target reacts again, and
  // Hurt then goes straight to KnockDown.
  if (c != nullptr && c->State == stThrown) c->State = stKnockedDown;
  // The knock is written straight into the target's speeds, which Hurt later reads to choose
  // between a flinch and a knock-down.
  target->SpeedX = KnockX;
  target->SpeedY = KnockY;
  target->SpeedZ = KnockZ;
  target->HitAttr = GiveAttr;
}

// ---- Target's side ----

void TChara::Damaged(TMover* attacker, uint8_t flag) {
  (void)flag;
  if (attacker == nullptr || attacker->Power == 0 || IsThrowPartner(attacker)) return;
  // A full gauge defends fully (a zero maximum counts as full).
  const float f = GaugeMax != 0 ? float(double(Gauge) / double(GaugeMax) * 0.1 + 0.9) : 1.0f;
  // Defence counts for 90 to 100 percent as the gauge goes from empty to full. With Power 15 and
  // Defence 9, a full gauge leaves 15 - 9 = 6, while an empty one leaves 15 - 8.1 = 6.9, which
  // rounds to 7.
  const double base = double(attacker->Power) - double(Defence) * double(f);
  const TChara* striker = dynamic_cast<const TChara*>(attacker);
  const double value = striker != nullptr ? double(SkillPowerOf(striker->State)) * base : base;
  const int32_t d = SafeRound(static_cast<long double>(value));
  Play(List, "se01.wav");
  CancelGuard();
  // At least 1 point is dealt, even when Defence exceeds the attack. This runs before Facing
  // changes below, because ShowDamage sends the number off by the old facing.
  ApplyDamage(std::max(1, d), attacker);
  DirX = attacker->Facing;
  if (SpeedZ == 0)
    DirZ = 0;
  else
    DirZ = Pos.Z > attacker->Pos.Z ? -1 : 1;
  Facing = WrapNeg(attacker->Facing);
}

void TChara::ApplyDamage(int32_t amount, TMover* attacker) {
  // A character at zero takes no further damage, shows no number and starts no reaction.
  if (HP <= 0) return;
  ComboTime = Now();
  HP = std::max(0, WrapSub(HP, amount));
  ShowDamage(amount);
  OnDamaged();
  // Damage without an attacker does not restart the fall of a character that is already down.
  if (attacker == nullptr && (State == stKnockedDown || State == stLying)) return;
  // At zero HP no reaction starts here; CheckDeath handles that case. A thrown character keeps its
  // flight, so the wall damage of a throw does not break it off.
  if (HP > 0 && State != stThrown) Hurt();
}

// ---- Reactions ----

void TChara::Hurt() {
  // The tests run from strongest to weakest: already falling, strong knock, dizzying hit, then the
  // plain flinch with its combo count. Each early return skips the flinch's bounce settings at the
  // end.
  if (RefuseIf(KO)) return;
  if (State == stKnockedDown) {
    KnockDown(HitAttr);
    return;
  }
  // Bit 0x100 marks a light hit, which cannot knock down by speed and is not counted in the combo.
  // An attribute of 257 is 256 + 1 and so is light.
  const bool light = (HitAttr & 0x100) != 0;
  if ((Abs32(SpeedX) >= 100 || Abs32(SpeedY) >= 100) && !light) {
    KnockDown(HitAttr);
    return;
  }
  // Compares the whole attribute, so 32 combined with the light bit, 288, does not dizzy.
  if (HitAttr == 32) {
    Dizzy();
    return;
  }
  // The knock speeds stay; a hit in the air without lift gets some.
  Install({.State = stHurt, .Perm = PermLocked, .Poses = HurtPoses, .Act = acHurt, .MoveFlags = InAir() ? 5 : 1});
  if (Pos.Y < -1 && SpeedY == 0) SpeedY = 80;
  JumpStartPos = FixedPos;
  JumpStart = Now();
  if (!light) {
    ComboHits = WrapAdd(ComboHits, 1);
    ComboTime = Now();
  }
  // Counted hits 1 and 2 flinch, 3 and 4 dizzy, and 5 knocks down. The test stands outside the
  // block above, so a light hit arriving while the count is 3 or 4 also dizzies.
  if (ComboHits == 3 || ComboHits == 4) {
    Dizzy();
    return;
  }
  if (ComboHits >= 5 && ComboHits <= 100) {
    // Reaching this point means the hit was too weak to knock down by itself or was light, so
    // fixed speeds supply the flight. KnockDown then sets ComboHits back to 0.
    SpeedX = 200;
    SpeedY = 200;
    SpeedZ = 0;
    KnockDown(HitAttr);
    return;
  }
  OnHurt();
  Bounce = true;
  FlipOnBounce = true;
}

// The argument is unused; the pose comes from the stored HitAttr, so that field must be set before
// the call.
void TChara::KnockDown(int32_t attr) {
  (void)attr;
  if (RefuseIf(KO)) return;
  // The mask keeps the low ten bits, including the light bit: 2 selects the tumble, but 258 (256 +
  // 2) does not.
  const int32_t a = HitAttr & 1023;
  Install({.State = stKnockedDown, .Perm = PermLocked,
           .Poses = (a == 2 || a == 4) ? TPoseSeq(TumblePoses) : TPoseSeq(KnockDownPoses), .Act = acKnockDown,
           .MoveFlags = 5});
  // The flight is timed and measured from here, so a second knock-down in mid-air starts a new arc
  // at the current position.
  JumpStartPos = FixedPos;
  JumpStart = Now();
  OnHurt();
  Bounce = true;
  FlipOnBounce = true;
  KnockDownTime = Now();
  ComboHits = 0;
}

void TChara::FallDown() {
  // KO is not among the refusals, so a knocked-out body can still come to rest. The test for
  // stLying keeps the sound and the animation from starting over.
  if (RefuseIf(State == stHeld || State == stLying)) return;
  Install({.State = stLying, .Perm = PermLocked, .Poses = FallDownPoses, .Act = acLying, .SpeedX = 0, .SpeedY = 0,
           .SpeedZ = 0, .MoveFlags = 0, .Bounce = false, .FlipOnBounce = true});
  VX = VY = VZ = 0;
  Play(List, "se04.wav");
}

void TChara::CheckDeath() {
  // KO serves as a latch: the sequence below runs once per knock-out.
  if (KO || HP > 0) return;
  OnKnockedOut();
  KnockDown(HitAttr);
  Play(List, "down0.wav");
  // Gives the last fall a visible flight: a SpeedX of 80 becomes 300 while 150 stays. This comes
  // after KnockDown, so the raised values are the ones that last.
  if (SpeedX < 100) SpeedX = 300;
  if (SpeedY < 100) SpeedY = 300;
  // Must come last, because KnockDown refuses a character whose KO is already set.
  KO = true;
}

// ---- Throws ----

TChara* TChara::FindThrowTarget() {
  if (List == nullptr) return nullptr;
  TChara* best = nullptr;
  int32_t bestDist = 16777215;
  for (size_t i = 0; i < List->Objects().size(); ++i) {
    TChara* c = dynamic_cast<TChara*>(List->ObjectAt(i));
    if (c == nullptr || c == this || c->Team == Team) continue;
    const int32_t d = Distance3(Pos, c->Pos);
    // The strict comparison keeps the earlier object in the list when two are equally far away.
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
  }
  if (best == nullptr) return nullptr;
  // Only the nearest opponent is tested, so one farther off is not tried even if it would pass. A
  // gap of 23 across and 31 in depth is accepted; 24 or 32 is not.
  if (AbsDiff(best->Pos.X, Pos.X) < 24 && AbsDiff(best->Pos.Z, Pos.Z) < 32) return best;
  return nullptr;
}

void TChara::Throw(int32_t skill, TPoseSeq poses, int32_t attr) {
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  TChara* target = FindThrowTarget();
  if (RefuseIf(target == nullptr)) return;
  const int32_t ts = target->State;
  // Throws work only on a dizzy, knocked-down or stunned target. FindThrowTarget ignores height
  // when it accepts a candidate, so the limit of 40 on Y is first applied here.
  if (RefuseIf(target->KO || AbsDiff(target->Pos.X, Pos.X) > 40 || AbsDiff(target->Pos.Y, Pos.Y) > 40 ||
               IsThrowPartner(target) || (ts != stDizzy && ts != stKnockedDown && ts != stStunned) ||
               ts == stLying || ts == stHeld || ts == stThrown))
    return;
  TActionPerm perm = PermThrow;
  perm.Kind = skill;
  Install({.State = skill, .Perm = perm, .Poses = poses, .Act = acThrow, .SpeedX = SkillRushOf(skill), .SpeedZ = 0,
           .MoveFlags = KeptFallFlags()});
  Vulnerable = false;
  // Fixed now but dealt later, when the victim reaches HitWall. AP 15 with a factor of 2 stores
  // 30, and a victim with Defence 9 then loses 21.
  ThrowDamage = SafeRound(static_cast<long double>(double(AP) * double(SkillPowerOf(skill))));
  GiveAttr = attr;
  DirX = Facing;
  // JumpStartPos counts thousandths of the unit of Pos: X = 120 is stored as 120000.
  JumpStartPos.X = WrapMul(Pos.X, 1000);
  JumpStartPos.Z = WrapMul(Pos.Z, 1000);
  KnockX = SkillKnockXOf(skill);
  KnockY = SkillKnockYOf(skill);
  KnockZ = SkillKnockZOf(skill);
  InAttack = true;
  // GaugeBase is a point in time, and moving it later pays the cost: a cost of 20 at a rate of 100
  // moves it by 2000. The stun mashing in the player's Control moves it the other way.
  GaugeBase = WrapAdd(GaugeBase, WrapMul(SkillCostOf(skill), GaugeRate));
  // Grabbed copies this character's GiveAttr, Facing, speeds and jump start, so they must be set
  // before this call.
  target->Grabbed(attr, this);
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::Grabbed(int32_t attr, TChara* thrower) {
  (void)attr;
  if (thrower == nullptr) return;
  Perm.MayAct = 0;
  HitAttr = thrower->GiveAttr;
  DirX = thrower->Facing;
  Facing = thrower->Facing;
  // This link makes the pair throw partners and tells HitWall whose ThrowDamage to use. HitWall
  // clears it after the impact.
  Thrower = thrower;
  // The victim takes over the thrower's exact position, speeds and jump clock, so both start the
  // throw in the same motion.
  FixedPos = thrower->FixedPos;
  SpeedX = thrower->SpeedX;
  SpeedY = thrower->SpeedY;
  SpeedZ = thrower->SpeedZ;
  JumpStartPos.Y = thrower->JumpStartPos.Y;
  JumpStart = thrower->JumpStart;
  GiveAttr = 1;
  // Comes last because Held picks its poses from HitAttr and its move flags from SpeedY, both set
  // above.
  Held();
}

namespace {

// 8 and 16 are the attributes that the player's two throw commands, 204 and 205, pass to Throw.
TPoseSeq HeldPosesFor(int32_t hitAttr) {
  switch (hitAttr & 1023) {
    case 2:
    case 4:
      return TumblePoses;
    case 8:
      return HeldPoses8;
    case 16:
      return HeldPoses16;
    default:
      return HeldPoses;
  }
}

}  // namespace

void TChara::Held() {
  if (RefuseIf(KO)) return;
  Install({.State = stHeld, .Perm = PermLocked, .Poses = HeldPosesFor(HitAttr), .Act = acHeld,
           .MoveFlags = SpeedY != 0 ? 5 : 1});
  ComboHits = 0;
  // Only X and Z are restarted; the Y start was taken from the thrower in Grabbed and must stay
  // matched to the copied JumpStart.
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  OnHurt();
  Bounce = false;
  FlipOnBounce = false;
}

void TChara::Thrown() {
  // Thrower is left set on purpose here: HitWall needs it to deal the stored damage at the first
  // impact.
  if (RefuseIf(KO)) return;
  Install({.State = stThrown, .Perm = PermLocked,
           .Poses = (HitAttr & 1023) == 16 ? TPoseSeq(ThrownPoses16) : TPoseSeq(ThrownPoses), .Act = acThrown,
           .MoveFlags = 5, .Bounce = true, .FlipOnBounce = true});
  ComboHits = 0;
  JumpStart = Now();
  JumpStartPos = FixedPos;
}

// ---- Wall and floor impacts ----

void TChara::HitWall() {
  // One impact is handled until WallBounced is cleared, so a body touching a wall for several
  // frames does not lose speed each time.
  if (WallBounced) return;
  if (State != stHeld) {
    if (State == stThrown && Thrower != nullptr) {
      TChara* thrower = Thrower;
      Burst();
      Play(List, "se01.wav");
      ApplyDamage(std::max(1, WrapSub(thrower->ThrowDamage, Defence)), thrower);
      // The damage is spent, and the link is cut after ApplyDamage has used the thrower. From then
      // on the two can hit each other and ImpactSound is no longer silent.
      thrower->ThrowDamage = 0;
      Thrower = nullptr;
    } else {
      ImpactSound();
    }
  }
  // With little vertical speed left the body drops instead of bouncing. FallDown zeroes the
  // speeds, so the divisions below then have no effect; a flinching character stays on its feet.
  if (Abs32(SpeedY) <= 150 && State != stHurt) {
    MoveFlags = 0;
    FallDown();
  }
  if (FlipOnBounce && FixedPos.Y != 0) {
    DirX = WrapNeg(DirX);
    DirZ = WrapNeg(DirZ);
    // Negating 0 leaves 0, so a body without a direction is sent against its facing.
    if (DirX == 0) DirX = WrapNeg(Facing);
  }
  // Each impact keeps two thirds of the speed: 300 becomes 200.
  SpeedX = DivRound(SpeedX, 1.5);
  SpeedZ = DivRound(SpeedZ, 1.5);
  ImpactSound();
  WallBounced = true;
}

void TChara::ImpactSound() {
  // A body still linked to its thrower makes no sound here.
  if ((State == stKnockedDown || State == stThrown || State == stLying) && Thrower == nullptr)
    Play(List, "se04.wav");
}

// ---- Landing ----

void TChara::Land() {
  // Refused while MayAct is 0, which is why Landed sets it to 1 before landing a ledge drop.
  if (RefuseIf(KO || Perm.MayAct == 0)) return;
  Play(List, "step_jump.wav");
  Install({.State = stLanding, .Perm = PermLocked, .Poses = LandPoses, .Act = acLand, .SpeedX = 0, .SpeedY = 0,
           .SpeedZ = 0, .MoveFlags = 0, .Bounce = false, .FlipOnBounce = false});
  Jumping = false;
  JumpStartPos.Y = 0;
}

void TChara::Landed() {
  // Three cases: a character that is neither reeling nor attacking stops and lands; one that is
  // but does not bounce lands only from stAir; a bouncing one lands only if it was jumping.
  if (!IsReeling() && !InAttack) {
    MoveFlags = 0;
    SpeedX = SpeedY = SpeedZ = 0;
    Land();
  } else if (!Bounce) {
    if (State == stAir) Land();
  } else if (Jumping) {
    if (State != stThrown) MoveFlags = 1;
    if (Act == acLedgeDrop) Perm.MayAct = 1;
    Land();
  }
}

void TChara::LeftPlatform() {
  if (KO || State == stAir || Pos.Y == 0) return;
  // Allows the Jump below, which is used just to enter the air state. The speeds, permission and
  // Act are then replaced, so this order must be kept.
  Perm.MayAct = 1;
  Jump();
  SpeedY = 50;
  // A quarter of the walking speed: 96 gives 24.
  SpeedX = plat::Shr(WalkSpeed[0], 2);
  SpeedZ = plat::Shr(WalkSpeed[2], 2);
  DirX = Facing;
  Perm = PermFall;
  Act = acLedgeDrop;
}

// ---- Dizzy and stun ----

void TChara::Dizzy() {
  // Refused in mid-jump, so Hurt can leave an airborne character in its flinch even on the third
  // hit.
  if (RefuseIf(KO || Jumping)) return;
  Install({.State = stDizzy, .Perm = PermDizzy, .Poses = DizzyPoses, .Act = acDizzy, .SpeedX = 0, .SpeedZ = 0,
           .MoveFlags = KeptFallFlags(), .Bounce = false, .FlipOnBounce = false});
  DizzyStart = Now();
  OnDizzy();
}

namespace {

void BeginStun(TChara& c, TPoseSeq poses, int32_t act) {
  c.Install({.State = stStunned, .Perm = PermAttack, .Poses = poses, .Act = act, .SpeedX = 0, .SpeedZ = 0,
             .MoveFlags = c.KeptFallFlags(), .Bounce = false, .FlipOnBounce = false});
  // The state is already stStunned here, as it must be: TShowRenda removes itself on the first
  // update that finds another state.
  if (c.Name == PlayerCharaName() && c.List != nullptr) {
    TShowRenda* prompt = new TShowRenda(c.List);
    prompt->SetChara(&c);
    c.List->AddMover(prompt);
  }
  c.OnStun();
}

}  // namespace

void TChara::StunA() {
  if (RefuseIf(KO)) return;
  BeginStun(*this, StunPoses, acStun);
}

void TChara::StunB() {
  if (RefuseIf(KO)) return;
  BeginStun(*this, StunLongPoses, acStunLong);
}

// ---- Getting up and recovery ----

void TChara::GetUpChoice() {
  // A gauge of exactly 0 still gives the normal get-up; only a negative one gives the tired
  // version.
  if (Gauge < 0)
    GetUpTired();
  else
    GetUp();
}

namespace {

void BeginGetUp(TChara& c, TPoseSeq poses, int32_t act, int32_t state) {
  c.Install({.State = state, .Perm = PermAttack, .Poses = poses, .Act = act, .SpeedX = 0, .SpeedZ = 0,
             .MoveFlags = 1, .Bounce = false, .FlipOnBounce = false});
  c.DirX = c.DirZ = 0;
}

}  // namespace

void TChara::GetUp() {
  if (RefuseIf(KO)) return;
  BeginGetUp(*this, GetUpPoses, acGetUp, stGetUp);
}

void TChara::GetUpTired() { BeginGetUp(*this, GetUpTiredPoses, acGetUpTired, stGetUpTired); }

void TChara::Recovered() {
  InAttack = false;
  Jumping = false;
}

void TChara::Recover() {
  if (RefuseIf(KO || IsHeldOrThrown())) return;
  if (HP <= 0) return;
  // In the air there is no get-up: sideways motion stops and Stand takes over, with MayAct raised
  // first because the reaction had locked it.
  if (InAir()) {
    SpeedX = SpeedZ = 0;
    Perm.MayAct = 1;
    Stand();
    OnAirRecover();
  } else {
    GetUpChoice();
  }
}

// ---- Dodges and the back step ----

bool TChara::MayDodge() const {
  if (KO) return false;
  // A new dodge may start in the last 50 of a running one: with AnimLength 300 it is allowed once
  // AnimTime passes 250.
  return State == stLying || (Act == acDodge && WrapSub(AnimLength, 50) < AnimTime) || DodgeTimer < 50;
}

namespace {

TActionState DodgeState(const TChara& c, int32_t state, TPoseSeq poses, int32_t speedX, int32_t speedZ) {
  return {.State = state, .Perm = PermAttack, .Poses = poses, .Act = acDodge, .SpeedX = speedX, .SpeedZ = speedZ,
          .MoveFlags = c.KeptFallFlags(), .Bounce = false, .FlipOnBounce = false};
}

}  // namespace

void TChara::BackDodge(int32_t dir) {
  if (RefuseIf(!MayDodge())) return;
  // No BeginAction: ActionTime, Accepted and PrevPerm keep their values.
  InAttack = false;
  InstallWithoutBegin(DodgeState(*this, stBackDodge, BackDodgePoses, 150, 0));
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  // The character looks back at what it leaves: dir 1 moves right while facing left.
  Facing = WrapNeg(dir);
  DirX = dir;
  DirZ = 0;
}

void TChara::SideDodge(int32_t dirZ) {
  if (RefuseIf(!MayDodge())) return;
  Install(DodgeState(*this, stSideDodge, SideDodgePoses, 0, 100));
  JumpStartPos.X = FixedPos.X;
  JumpStartPos.Z = FixedPos.Z;
  DirZ = dirZ;
  DirX = 0;
}

int32_t TChara::SideProbe() const {
  const TMAP* map = Map();
  if (map == nullptr) return 0;
  const int32_t fx = WrapAdd(Pos.X, plat::Shr(Width, 1));
  const int32_t fz = WrapAdd(Pos.Z, Height);
  TLineWalk right, left;
  map->WalkLine(fx, fz, WrapAdd(fx, 80), WrapAdd(fz, 1), right);
  map->WalkLine(fx, fz, WrapSub(fx, 80), WrapAdd(fz, 1), left);
  const int64_t r = std::llabs(int64_t(right.EndColumn) - int64_t(right.StartColumn));
  const int64_t l = std::llabs(int64_t(left.EndColumn) - int64_t(left.StartColumn));
  // Names the side where the walk crossed fewer columns. If the left walk covers 2 and the right
  // one 5, the result is -1; equal reach or no map gives 0.
  if (l < r) return -1;
  if (l > r) return 1;
  return 0;
}

void TChara::BackStep() {
  if (RefuseIf(KO)) return;
  Install({.State = stBackStep, .Perm = PermAttack, .Poses = BackStepPoses, .Act = acAttack, .SpeedX = -250,
           .SpeedZ = 0, .MoveFlags = KeptFallFlags(), .Bounce = false, .FlipOnBounce = false});
  // SpeedX is negative, so the step goes against DirX. Facing the side with less room therefore
  // sends the character toward the side with more.
  const int32_t side = SideProbe();
  if (side != 0) Facing = side;
  DirX = Facing;
  DirZ = 0;
  InAttack = true;
}

// ---- The mash prompt ----

TShowRenda::TShowRenda(TMoverList* list) : TMover(list) {
  Image = list != nullptr ? list->GetSurface("system.bmp") : nullptr;
  SheetX = 192;
  SheetY = 32;
  SetSize(32, 32, 0);
  SetPosition(TPos3{144, 0, 112});
  SetAnimation(20, 4);
  Layer = 3000;
  Chara = nullptr;
}

void TShowRenda::Update() {
  TMover::Update();
  if (Chara != nullptr && Chara->State != stStunned) Dead = true;
}

void TShowRenda::Draw() {
  // Pos is used directly as the screen position, without the map scroll, so the prompt stays in
  // place while the camera moves.
  ScreenX = Pos.X;
  ScreenY = Pos.Z;
  if (List == nullptr || Image == nullptr) return;
  DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, SrcRect, true, false, 1.0, 0);
}

void TShowRenda::MoverFreed(TMover* gone) {
  // Dropping the pointer keeps Update from reading the state of a freed character. The null test
  // stops a null argument from matching a prompt that has no character.
  if (gone != nullptr && gone == Chara) {
    Chara = nullptr;
    Dead = true;
  }
  TMover::MoverFreed(gone);
}
