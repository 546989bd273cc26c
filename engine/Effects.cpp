/*
 * Moves, fades and ends the short-lived visuals of a world. Constructors run base first, so a
 * subclass changes only what differs from its parent. Move advances the position and stamps
 * LastUpdate, and Draw measures that stamp against Born to get the fade. Objects here are only
 * marked Dead, by leaving the map, an animation end, a spent hit or the banner's age. A fire
 * ball's hit adds further movers to the same List; without a List there are no images, sounds or
 * new movers.
 */
#include "engine/Effects.h"

#include <algorithm>

#include "engine/Globals.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

// The map the effects live in, in px.
constexpr int32_t kMapWidth = 1280;
constexpr int32_t kMapHeight = 480;

}  // namespace

void MoveStraight(TMover& m, TZeroNudge nudge) {
  // Speed is px per second and Delta ms, so the product is already in thousandths of a px: 120 x
  // 16 ms x 1 = 1920, or 1.92 px. Keeping that fraction in FixedPos lets slow movers advance over
  // several steps.
  m.VX = WrapMul(WrapMul(m.Delta, m.SpeedX), m.DirX);
  m.VZ = WrapMul(WrapMul(m.Delta, m.SpeedZ), m.DirZ);
  m.PrevPos.X = m.FixedPos.X;
  m.PrevPos.Z = m.FixedPos.Z;
  m.FixedPos.X = WrapAdd(m.FixedPos.X, m.VX);
  m.FixedPos.Z = WrapAdd(m.FixedPos.Z, m.VZ);
  // The nudge is a thousandth of a px, so Pos still comes out as 0.
  if (nudge.X && m.FixedPos.X == 0) m.FixedPos.X = 1;
  if (nudge.Y && m.FixedPos.Y == 0) m.FixedPos.Y = 1;
  if (nudge.Z && m.FixedPos.Z == 0) m.FixedPos.Z = 1;
  m.Pos.X = m.FixedPos.X / 1000;
  m.Pos.Z = m.FixedPos.Z / 1000;
  if (m.List != nullptr) m.LastUpdate = m.List->Time;
}

// ======================================================================
// TEffect
// ======================================================================

TEffect::TEffect(TMoverList* list) : TMover(list) {
  SetSize(48, 48, 0);
  SetAnimation(10, 4);
  Layer = 300;
  MapCollision = false;
  Solid = false;
  Vulnerable = false;
  Attacking = false;
  Team = tmEffect;
  BlendKind = kEffectBlend;
  Loops = 1;
  HitAttr = 1;
  HP = 1;
}

void TEffect::SetImage(const std::string& name) {
  ImageName = name;
  Image = List != nullptr ? List->GetSurface(name) : nullptr;
}

// For TFire this is 1000 div 20 = 50, x 4 loops x 4 frames = 800 ms.
int32_t TEffect::Lifetime() const {
  if (AnimSpeed == 0) return 0;
  return WrapMul(WrapMul(plat::Div(1000, AnimSpeed), Loops), FrameCount);
}

void TEffect::Move() {
  MoveStraight(*this, {.X = true, .Y = true});
  // The left and top tests add the size, so an effect lives until it is wholly outside: 48 px
  // wide, it stays at x = -48 and dies at -49. Height above the ground is not tested.
  if (WrapAdd(Pos.X, Width) < 0 || Pos.X > kMapWidth || WrapAdd(Pos.Z, Height) < 0 || Pos.Z > kMapHeight)
    Dead = true;
}

void TEffect::Draw() {
  UpdateScreenPosition();

  const int32_t life = Lifetime();
  if (life == 0) {
    Alpha = 0;
  } else {
    // Capping the age at the lifetime stops the cosine at its zero. With a life of 800 ms, Alpha
    // is 255 at age 0, 180 at 400 and 0 from 800 on.
    const int32_t e = std::min(WrapSub(LastUpdate, Born), life);
    const long double c = SafeCos(kPi * static_cast<long double>(e) / (2.0L * static_cast<long double>(life)));
    Alpha = uint8_t(std::max(SafeRound(255.0L * c), 0));
  }
  if (List == nullptr) return;
  DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, SrcRect, true, Facing != -1, Alpha / 256.0,
            BlendKind);
}

void TEffect::AnimationEnded() {
  if (DieAtEnd) Dead = true;
}

bool TEffect::TryHit(TMover* target) {
  if (target == nullptr || target->Dead || target->HP <= 0) return false;
  if (target->ID == OwnerID) return false;
  // Effects sharing a creator pass through each other, while those of different creators can still
  // collide.
  if (dynamic_cast<TEffect*>(target) != nullptr && target->OwnerID == OwnerID) return false;
  return TMover::TryHit(target);
}

// ======================================================================
// The family
// ======================================================================

THitEffect::THitEffect(TMoverList* list) : TEffect(list) {
  SetSize(48, 48, 0);
  SetAnimation(12, 4);
  SheetX = 0;
  SheetY = 96;
  BlendKind = kEffectAdd;
  SetImage(kEffectsImage);
}

void THitEffect::AnimationEnded() { Dead = true; }

TSmoke::TSmoke(TMoverList* list) : TEffect(list) {
  SetSize(16, 16, 0);
  SetAnimation(4, 1);
  SheetX = 0;
  SheetY = 16;
  BlendKind = kEffectAdd;
  DieAtEnd = true;
  SetImage(kEffectsImage);
}

TFire::TFire(TMoverList* list) : TEffect(list) {
  SetAnimation(20, 4);
  SheetX = 0;
  SheetY = 192;
  Loops = 4;
  SetImage(kEffectsImage);
}

// The third end comes after about 600 of the 800 ms lifetime, so the flash disappears before its
// fade is complete.
void TFire::AnimationEnded() {
  LoopCount = WrapAdd(LoopCount, 1);
  if (LoopCount >= 3) Dead = true;
}

TFireBall::TFireBall(TMoverList* list) : TEffect(list) {
  SetSize(32, 32, 0);
  SetAnimation(16, 4);
  SpeedX = 120;
  Attacking = true;
  Vulnerable = true;
  Solid = true;
  const TRect box = MakeRect(0, 8, 32, 24);
  AttackRects = {box, box};
  BodyRects = {box, box, box};
  HP = 10;
  Power = 10;
  Loops = 16;
  HitsLeft = 1;
  SetImage(kEffectsImage);
}

// Ends count only with DieAtEnd, which the constructor leaves false; a ball then lasts until it is
// spent or leaves the map.
void TFireBall::AnimationEnded() {
  if (!DieAtEnd) return;
  LoopCount = WrapAdd(LoopCount, 1);
  if (LoopCount >= Loops) Dead = true;
}

void TFireBall::Damaged(TMover* attacker, uint8_t flag) {
  (void)attacker;
  (void)flag;
}

TPoint DiffuseFireSheet(int32_t ballSheetX, int32_t ballSheetY) {
  if (ballSheetX == 192) {
    if (ballSheetY == 80) return MakePoint(0, 560);
    if (ballSheetY == 112) return MakePoint(0, 592);
  }
  return MakePoint(0, 528);
}

// A target that is null or not solid costs no hit. With HitsLeft 3, three hits leave three
// flashes, and the third also leaves the burst.
void TFireBall::HitTarget(TMover* target) {
  if (target == nullptr || !target->Solid || List == nullptr) return;
  HitsLeft = WrapSub(HitsLeft, 1);
  List->PlaySound("se02.wav", false);
  Dead = HitsLeft <= 0;

  TFire* fire = new TFire(List);
  fire->SetPosition(Pos);
  fire->Facing = Facing;
  fire->DirX = DirX;
  fire->OwnerID = OwnerID;
  List->AddMover(fire);

  if (!Dead) return;
  TDiffuseFire* burst = new TDiffuseFire(List);
  burst->SetPosition(Pos);
  // The burst keeps a quarter of the ball's speed, 120 giving 30 px a second.
  burst->SpeedX = SpeedX / 4;
  burst->SpeedZ = SpeedZ / 4;
  burst->Facing = Facing;
  burst->DirX = DirX;
  burst->OwnerID = OwnerID;
  burst->SetImage(kEffectsImage);
  const TPoint sheet = DiffuseFireSheet(SheetX, SheetY);
  burst->SheetX = sheet.X;
  burst->SheetY = sheet.Y;
  List->AddMover(burst);
  // Only targets that are not effects have their motion overwritten; a struck effect keeps its own
  // speeds.
  if (dynamic_cast<TEffect*>(target) == nullptr) {
    target->SpeedX = 20;
    target->SpeedY = 0;
    target->SpeedZ = 0;
    target->HitAttr = 1;
  }
}

// The fire ball's constructor has already run, so its attack, power and speed must be reset here.
// Its boxes, HP and Solid flag remain.
TDiffuseFire::TDiffuseFire(TMoverList* list) : TFireBall(list) {
  SetSize(32, 32, 0);
  SetAnimation(8, 8);
  SheetX = 0;
  SheetY = 528;
  Layer = 100;
  SpeedX = SpeedY = SpeedZ = 0;
  DirX = DirY = DirZ = 0;
  Attacking = false;
  Power = 0;
  Loops = 1;
}

void TDiffuseFire::AnimationEnded() { Dead = true; }

// ======================================================================
// TLevelUp
// ======================================================================

TLevelUp::TLevelUp(TMoverList* list) : TMover(list) {
  Image = list != nullptr ? list->GetSurface("system.bmp") : nullptr;
  Layer = 80000;
  SetPosition(TPos3{320, 128, 60});
  SpeedX = 320;
  SpeedY = -64;
  DirX = -1;
  if (list != nullptr) list->PlaySound("levelup.wav", false);
}

// FixedPos.Y serves as the shake amplitude, not a height: from 128 px it falls 64 px a second,
// reaching its floor after about 2 s. The screen position is taken before the new shake is
// computed, so it trails by one Move.
void TLevelUp::Move() {
  // The banner ignores the camera.
  ScreenX = (FixedPos.X == 0 ? 1 : FixedPos.X) / 1000;
  ScreenY = (FixedPos.Z == 0 ? 1 : FixedPos.Z) / 1000;
  FixedPos.Y = std::max(WrapAdd(FixedPos.Y, WrapMul(Delta, SpeedY)), 1);
  const int32_t a = FixedPos.Y / 1000;
  if (List == nullptr) return;
  // With a = 100, x becomes rx + 46 and z becomes rz + 35. Both draws come from the world's shared
  // random, so changing their number or order shifts the values later callers get.
  const int32_t rx = List->Random(a);
  Pos.X = rx - a / 2 + 96;
  const int32_t rz = List->Random(a / 2);
  Pos.Z = rz + 60 - a / 4;
  FixedPos.X = WrapMul(Pos.X, 1000);
  FixedPos.Z = WrapMul(Pos.Z, 1000);
}

void TLevelUp::Draw() {
  if (List == nullptr) return;
  LastUpdate = List->Time;
  // A banner stopped with the play (the score tally has begun) is not shown
  // over the tally; it still ends on time.
  if (WrapSub(List->Time, Born) > 4000)
    Dead = true;
  else if (Active)
    DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, MakeRect(192, 0, 320, 32), true, false, 1.0, 0);
}
