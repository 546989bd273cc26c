// The fighting character: construction, update, pose animation, drawing and
// the footprint hooks of the physics body.
#include "actors/Fighter.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Globals.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

TChara::TChara(TMoverList* list) : TMoverEX(list) {
  Poses.reserve(kPoseCapacity);
  FaceRow = 0;
  SetSize(kCharaCell, kCharaCell, 8);
  Perm.MayAct = 1;
  Stand();
  // SetMoveDirection does nothing while Perm.MayTurn is 0, so it follows Stand, which installs the
  // permission record. The fighter starts out facing left.
  SetMoveDirection(-1, 0, 0, -1);
  Level = 1;
  KO = false;
  Shadow = true;
  MapCollision = true;
  Solid = true;
  Jumping = false;
  // Rate and maximum are still 0 here: the gauge starts empty now.
  GaugeBase = WrapSub(LastAnimate, WrapMul(GaugeMax, GaugeRate));
  ClearHitList();
  SetHP(300, 300);
  RunSpeed = {240, 300, 120};
  WalkSpeed = {96, 200, 48};
  BounceMin = 150;
  BounceDamping = 2.0f;
  BodySheet = "SP05.BMP";
  SecondSheet = "SP06.BMP";
  FaceSheet = "FACE_S.BMP";
  ShadowImage = list != nullptr ? list->GetSurface("effects.bmp") : nullptr;
  GaugeRate = 200;
  GaugeMax = 150;
  DizzyTime = 400;
}

int32_t TChara::Now() const { return List != nullptr ? List->Time : LastUpdate; }

// Y grows downward, so a fighter above the ground has the smaller value. Pos.Y is in pixels and
// GroundLevel in thousandths, hence the factor.
bool TChara::InAir() const { return WrapMul(Pos.Y, 1000) < GroundLevel(); }

void TChara::Update() {
  // Runs before the object update, so the gauge is worked out from the time of the previous
  // animation step. CheckDeath follows the update and sees the HP it left.
  UpdateGauge();
  TMover::Update();
  CheckDeath();
  // The timer is held at 500 during a dodge and then counts on: 40 ms after the end it reads 540.
  if (Act == acDodge)
    DodgeTimer = 500;
  else
    DodgeTimer = WrapAdd(DodgeTimer, Delta);
}

void TChara::UpdateGauge() {
  // The gauge is not stored up but derived from time: with rate 200, 4100 ms after GaugeBase gives
  // 20 points. A base later than LastAnimate gives a negative gauge.
  Gauge = plat::Div(WrapSub(LastAnimate, GaugeBase), GaugeRate);
  Gauge = std::min(Gauge, GaugeMax);
  // At the maximum the base is dragged along behind the clock, so waiting with a full gauge saves
  // up nothing beyond it. With rate 200 and maximum 150 it stays 30000 ms back.
  if (Gauge == GaugeMax) GaugeBase = WrapSub(LastAnimate, WrapMul(GaugeMax, GaugeRate));
}

void TChara::SetPoses(TPoseSeq poses) {
  if (poses.size() < 2) return;
  // For {10, 11, 12, 8} the poses are 10, 11 and 12 and the speed is 8. The last frame index is 2,
  // and AnimLength is 2 * 1000 / 8 = 250 ms. Speed 0 gives length 0 instead of a division by zero.
  const size_t n = poses.size() - 1;
  const int32_t speed = poses[n];
  Poses.assign(poses.begin(), poses.begin() + std::ptrdiff_t(n));
  SetAnimation(speed, int32_t(n) - 1);
  AnimAcc = 0;
  Frame = 0;
  AnimTime = 0;
  AnimLength = speed != 0 ? SafeRound(static_cast<long double>(int32_t(n) - 1) * 1000.0L /
                                      static_cast<long double>(speed))
                          : 0;
}

void TChara::Animate() {
  AnimTime = WrapAdd(AnimTime, Delta);
  // FrameChanged sees Frame still holding the frame being left; AnimationEnded may install a new
  // sequence, read below.
  int32_t f = StepMilliFrame();
  if (!Poses.empty()) {
    // Only a pushed-back accumulator or a foreign frame count gets here out
    // of range; the first pose stands in.
    const int32_t p = (f >= 0 && size_t(f) < Poses.size()) ? Poses[size_t(f)] : Poses[0];
    // The pose decides the boxes and whether the fighter can hit or be hit, so these change
    // together with the picture. With no poses they keep their values.
    const TPoseHit hit = PoseHitOf(p);
    BodyRects = hit.BodyRects;
    AttackRects = hit.AttackRects;
    Attacking = hit.Attacking;
    Vulnerable = hit.Vulnerable;
    Pose = p;
  }
  // This time stamp also drives the gauge, which therefore stands still while the fighter is not
  // animated.
  if (List != nullptr) LastAnimate = List->Time;
  Frame = f;
  // Power is set back to AP on each animation step, so a different value lasts until the next one
  // at most.
  Power = AP;
}

// A fighter without its sheet is not drawn: the world's image cache says so
// once per sheet name, however many fighters draw from it.
void TChara::ReportMissingSheet(const std::string& name) {
  if (List != nullptr && List->Surfaces != nullptr) List->Surfaces->ReportMissing(name);
}

void TChara::Draw() {
  UpdateScreenPosition();
  SrcRect = MakeRect(0, 0, kCharaCell, kCharaCell);
  const TPoseDraw d = PoseDrawOf(Pose);
  FaceCol = d.FaceColumn;
  const int32_t faceLeft = int32_t(d.FaceColumn) * kFaceWidth;
  const int32_t faceTop = WrapMul(FaceRow, kFaceHeight);
  const TRect faceRect = MakeRect(faceLeft, faceTop, faceLeft + kFaceWidth, WrapAdd(faceTop, kFaceHeight));
  if (List == nullptr) return;
  BodyImage = List->GetSurface(BodySheet);
  FaceImage = List->GetSurface(FaceSheet);
  if (BodyImage == nullptr) ReportMissingSheet(BodySheet);
  if (FaceImage == nullptr) ReportMissingSheet(FaceSheet);
  // Both sheets are needed: with one missing, neither part nor the shadow is drawn. Each missing
  // sheet has been reported by then.
  if (BodyImage == nullptr || FaceImage == nullptr) return;
  int32_t bodyX = d.BodyX;
  int32_t faceX = d.FaceX;
  // The cells are drawn unmirrored for Facing -1. For the other side each part's offset is
  // reflected within the 56 px cell: a face at 10 moves to 56 - 10 - 24 = 22.
  const bool mirror = Facing != -1;
  if (mirror) {
    const int32_t bodyWidth = int32_t(std::llabs(int64_t(d.Body.Right) - int64_t(d.Body.Left)));
    bodyX = WrapSub(WrapSub(kCharaCell, bodyX), bodyWidth);
    faceX = WrapSub(WrapSub(kCharaCell, faceX), kFaceWidth);
  }
  if (!OnScreen(ScreenX, ScreenY, Width, Height)) return;
  TK5GL2DSurface* back = List->BackBuffer.get();
  if (Shadow)
    DrawImage(ShadowImage, back, WrapAdd(ScreenX, 12), WrapSub(WrapSub(WrapAdd(ScreenY, Height), 4), Pos.Y), MakeRect(0, 0, 32, 8),
              true, false, 1.0, 0);
  auto body = [&] {
    DrawImage(BodyImage, back, WrapAdd(ScreenX, bodyX), WrapAdd(ScreenY, d.BodyY), d.Body, true, mirror, 1.0, 0);
  };
  auto face = [&] {
    DrawImage(FaceImage, back, WrapAdd(ScreenX, faceX), WrapAdd(ScreenY, d.FaceY), faceRect, true, mirror, 1.0, 0);
  };
  DrawInPoseOrder(d.DrawOrder, body, face);
}

void TChara::BeforeMove() {
  // Values are thousandths of a pixel. The box is inset 20 px on each side: with X 100000 and the
  // default size it runs from 120000 to 136000. In Z it covers the lowest Depth pixels of the
  // cell.
  const int32_t left = WrapAdd(FixedPos.X, 20000);
  const int32_t top = WrapAdd(FixedPos.Z, WrapMul(WrapSub(Height, Depth), 1000));
  Footprint = MakeRect(left, top, WrapAdd(left, WrapMul(WrapSub(Width, 40), 1000)),
                       WrapAdd(top, WrapMul(Depth, 1000)));
  TopY = WrapSub(FixedPos.Y, WrapMul(Height, 1000));
  BottomY = FixedPos.Y;
}

void TChara::SetFootBox(std::array<bool, 3> canMove) {
  const int32_t mx = canMove[0] ? 1 : 0;
  const int32_t mz = canMove[2] ? 1 : 0;
  // A blocked axis adds no step. With VX 2000 allowed, a footprint of 120000 to 136000 becomes
  // 122000 to 140000; with X blocked it stays as it was.
  const int32_t left = WrapAdd(WrapAdd(FixedPos.X, 20000), WrapMul(mx, VX));
  const int32_t top = WrapAdd(WrapAdd(FixedPos.Z, WrapMul(WrapSub(Height, Depth), 1000)), WrapMul(mz, VZ));
  FootBox = MakeRect(left, top, WrapAdd(WrapAdd(left, WrapMul(WrapSub(Width, 40), 1000)), WrapMul(mx, VX)),
                     WrapAdd(WrapAdd(top, WrapMul(Depth, 1000)), WrapMul(mz, VZ)));
}

void TChara::Bounced() { HitWall(); }

void TChara::MoverFreed(TMover* gone) {
  // Without this, Thrower would point at a freed object. The base class is told as well, so that
  // it can drop its own references.
  if (gone != nullptr && Thrower == gone) Thrower = nullptr;
  TMoverEX::MoverFreed(gone);
}

// The values are stored as given: hp is not limited to maxHP, and no knock-out test runs here.
void TChara::SetHP(int32_t hp, int32_t maxHP) {
  HP = hp;
  MaxHP = maxHP;
}

void TChara::SetMoveDirection(int32_t dx, int32_t dy, int32_t dz, int32_t facing) {
  (void)dy;
  if (Perm.MayTurn == 0) return;
  if (dx != 255) DirX = dx;
  if (dz != 255) DirZ = dz;
  if (facing != 255) Facing = facing;
}

int32_t TChara::DropDirection() const {
  if (List == nullptr || List->Objects().empty() || List->Objects().front() == nullptr) return 0;
  // The result points away from the world's first object. At equal X it is -1.
  return List->Objects().front()->Pos.X < Pos.X ? 1 : -1;
}
