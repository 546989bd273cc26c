// Bombs, flames and explosions.
#include "engine/Hazards.h"

#include <algorithm>

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "gfx/Utils.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapSub;

// The point hazards measure distance from. A 16 x 16 object at X 100, Z 50 has its foot point at X
// 108, Z 66.
TPos3 FootPoint(const TMover& m) {
  return TPos3{WrapAdd(m.Pos.X, plat::Shr(m.Width, 1)), m.Pos.Y, WrapAdd(m.Pos.Z, m.Height)};
}

namespace {

// Without a list, the object's own last update time stands in for the world clock.
int32_t NowOf(const TMover& m) { return m.List != nullptr ? m.List->Time : m.LastUpdate; }

// Bottom-aligned, horizontally centred on the bomb.
void PlaceBlast(const TBomb& bomb, TMover& blast, int32_t z) {
  // The blast needs its final size before this runs. A 48 px explosion on a 16 px bomb moves 16 px
  // left, a 24 px flame 4 px left.
  const int32_t x = WrapSub(bomb.Pos.X, WrapSub(blast.Width, bomb.Width) / 2);
  blast.SetPosition(TPos3{x, bomb.Pos.Y, z});
}

}  // namespace

// ---- Bombs ----

TBomb::TBomb(TMoverList* list) : TMover(list) {
  Image = list != nullptr ? list->GetSurface("OBJECTS.bmp") : nullptr;
  SetAnimation(0, 0);
  Power = 0;
  Solid = false;
  Attacking = true;
  Vulnerable = false;
  MapCollision = false;
  HP = 10;
  Team = tmBomb;
  OneShot = true;
  RearmTime = 1000;
}

void TBomb::Update() {
  TMover::Update();
  // Widened to 64 bits so the difference cannot overflow. Its absolute value is compared, so a
  // clock that was set back by more than RearmTime also re-arms the bomb.
  const int64_t since = int64_t(NowOf(*this)) - int64_t(LastTrigger);
  if ((since < 0 ? -since : since) > RearmTime) {
    ClearHitList();
    // Stamped at each re-arm too, so the hit list is cleared repeatedly even if nothing sets the
    // bomb off. With RearmTime 1000 and a stamp of 5000, time 6000 is too early and 6001 clears
    // it.
    LastTrigger = NowOf(*this);
  }
}

bool TBomb::HitTest(TMover* target) {
  if (target == nullptr || !target->Solid || !Attacking) return false;
  const int32_t d = Distance3(FootPoint(*this), FootPoint(*target));
  // The three sizes are summed before dividing. A 16 x 16 x 16 bomb reaches 16 px, and a distance
  // of exactly 16 misses.
  const int32_t r = WrapAdd(WrapAdd(Width, Height), Depth) / 3;
  if (d >= r) return false;
  // HitTarget ignores targets that are not fighters, but any solid target in reach still gets the
  // Damaged call and counts as hit.
  HitTarget(target);
  target->Damaged(this, 0);
  return true;
}

void TBomb::HitTarget(TMover* target) {
  if (target == nullptr || !target->IsFighter()) return;
  Explode();
  if (OneShot) Dead = true;
  if (List != nullptr) List->PlaySound(SoundName, false);
  // Restarts the re-arm wait from the moment of the blast.
  LastTrigger = NowOf(*this);
}

TBomb1::TBomb1(TMoverList* list) : TBomb(list) {
  SheetX = 208;
  SheetY = 48;
  SetSize(16, 16, 16);
  SoundName = "burning.wav";
}

void TBomb1::Explode() {
  if (List == nullptr) return;
  TExplosion* e = new TExplosion(List);
  // Lines up the two foot points: with heights 16 and 48 the explosion's Z is 32 less than the
  // bomb's, and both feet end at the bomb's Z + 16.
  PlaceBlast(*this, *e, WrapSub(WrapAdd(Pos.Z, Height), e->Height));
  List->AddMover(e);
}

TBomb2::TBomb2(TMoverList* list) : TBomb(list) {
  SheetX = 208;
  SheetY = 32;
  SetSize(16, 16, 16);
  SoundName = "burning.wav";
  // Overrides the base default; with OneShot left true, HitTarget would mark the bomb dead after
  // its first flame.
  OneShot = false;
  RearmTime = 1000;
}

void TBomb2::Explode() {
  if (List == nullptr) return;
  TFlame* f = new TFlame(List);
  // The flame's foot lands on the bomb's own Z, 16 px further up the screen than the bomb's foot
  // point.
  PlaceBlast(*this, *f, WrapSub(Pos.Z, f->Height));
  List->AddMover(f);
}

// ---- Blasts ----

TCustomExplosion::TCustomExplosion(TMoverList* list) : TMover(list) {
  Vulnerable = false;
  Attacking = true;
  Solid = false;
  HP = 10;
  Team = tmBomb;
}

bool TCustomExplosion::HitTest(TMover* target) {
  if (target == nullptr) return false;
  const int32_t d = Distance3(FootPoint(*this), FootPoint(*target));
  if (d >= kBlastReach) return false;
  // Knock-back speeds and attribute are written before Damaged is called, so they are already in
  // place when the target reacts.
  HitTarget(target);
  target->Damaged(this, 0);
  return true;
}

void TCustomExplosion::HitTarget(TMover* target) {
  if (target == nullptr) return;
  target->SpeedX = KnockX;
  target->SpeedY = KnockY;
  target->SpeedZ = KnockZ;
  target->HitAttr = kHazardAttr;
}

// Called from the constructors of the concrete blasts, after the base has stored List. It must set
// the size there, because the bomb's Explode reads Height and Width straight after construction.
void TCustomExplosion::SetupBlast(int32_t sheetX, int32_t sheetY, int32_t w, int32_t h, int32_t speed,
                                  int32_t frames, int32_t power, int32_t knockX, int32_t knockY) {
  Image = List != nullptr ? List->GetSurface("effects.bmp") : nullptr;
  SheetX = sheetX;
  SheetY = sheetY;
  SetSize(w, h, 0);
  SetAnimation(speed, frames);
  Power = power;
  GiveAttr = kHazardAttr;
  KnockX = knockX;
  KnockY = knockY;
  KnockZ = 0;
}

TFlame::TFlame(TMoverList* list) : TCustomExplosion(list) {
  SetupBlast(0, 432, 24, 48, 20, 8, 18, 200, 300);
  Passes = 0;
}

// Jumps back to frame 4 of 8 instead of the start, so the opening frames play once. AnimAcc counts
// thousandths of a frame and has to agree with Frame. Emptying the hit list lets the flame strike
// the same target again in the next pass, and the fourth end of the strip marks it dead.
void TFlame::AnimationEnded() {
  ClearHitList();
  AnimAcc = 4000;
  Frame = 4;
  Passes = WrapAdd(Passes, 1);
  if (Passes == 4) Dead = true;
}

TExplosion::TExplosion(TMoverList* list) : TCustomExplosion(list) {
  SetupBlast(32, 0, 48, 48, 12, 6, 35, 100, 300);
  ClearHitList();
}

void TExplosion::AnimationEnded() { Dead = true; }

void TExplosion::Draw() {
  // Refreshes ScreenX and ScreenY, which the visibility test and the drawing below rely on.
  UpdateScreenPosition();
  if (Image == nullptr || List == nullptr) return;
  if (!OnScreen(ScreenX, ScreenY, Width, Height)) return;
  // The fade by frame is always outweighed by the full level.
  const int32_t fade = FrameCount != 0 ? 255 - SafeRound(static_cast<long double>(Frame) * 255.0L /
                                                         static_cast<long double>(FrameCount))
                                       : 255;
  const int32_t level = std::max(fade, 255);
  DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, SrcRect, true, false, double(level) / 256.0, 2);
}

// Callers must be ready for null on unknown kinds. The new object has no map position yet, so it
// needs placing before it is added to a list.
TMover* CreateHazard(TMoverList* list, int32_t kind) {
  switch (kind) {
    case 67:
    case 69:
    case 70:
      return new TBomb1(list);
    case 68:
      return new TBomb2(list);
    default:
      return nullptr;
  }
}
