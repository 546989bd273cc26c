/*
 * Moves a body one step at a time. The displacement is first worked out into VX, VY and VZ, then
 * the platform test and the map test judge it per axis, and FixedPos takes only what both allow.
 * Fall derives the height from the arc's start and LastUpdate, so Move sets the clock first.
 * Platform carries the object stood on from one step to the next.
 */
#include "engine/PhysicsBody.h"

#include <cstdlib>

#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::Abs32;
using plat::WrapSub;

namespace {

TRect Shifted(const TRect& r, int32_t dx, int32_t dz) {
  return MakeRect(WrapAdd(r.Left, dx), WrapAdd(r.Top, dz), WrapAdd(r.Right, dx), WrapAdd(r.Bottom, dz));
}

}  // namespace

TMoverEX::TMoverEX(TMoverList* list) : TMover(list) {
  MapCollision = true;
  JumpStart = list != nullptr ? list->Time : 0;
}

void TMoverEX::Move() {
  WallBounced = false;
  if (List != nullptr) LastUpdate = List->Time;
  if (FixedPos.Y > 0) FixedPos.Y = 1;
  if (MoveFlags == 0) VX = VY = VZ = 0;
  if ((MoveFlags & mfFall) != 0) Fall();
  // With several walk bits set, this Walk runs again to the same result, since it assigns VX and
  // VZ rather than adding to them.
  if ((MoveFlags & mfWalk) != 0) Walk();
  if ((MoveFlags & mfRun) != 0) Walk();
  if ((MoveFlags & mfWalk8) != 0) Walk();
  if (FixedPos.X == 0) FixedPos.X = 1;
  if (FixedPos.Z == 0) FixedPos.Z = 1;
  BeforeMove();
  std::array<bool, 3> p{};
  std::array<bool, 3> m{};
  TestPlatforms(p);
  CheckMap(m);
  if (m[0] && p[0]) FixedPos.X = WrapAdd(FixedPos.X, VX);
  if (m[1] && p[1]) FixedPos.Y = WrapAdd(FixedPos.Y, VY);
  if (m[2] && p[2]) FixedPos.Z = WrapAdd(FixedPos.Z, VZ);
  Pos = TPos3{FixedPos.X / 1000, FixedPos.Y / 1000, FixedPos.Z / 1000};
}

void TMoverEX::MoverFreed(TMover* gone) {
  // The flag makes TrackPlatform search again even when Platform is null by then.
  if (gone != nullptr && Platform == gone) PlatformGone = true;
  TMover::MoverFreed(gone);
}

void TMoverEX::Walk() {
  VX = WrapMul(WrapMul(Delta, SpeedX), DirX);
  VZ = WrapMul(WrapMul(Delta, SpeedZ), DirZ);
  PrevPos.X = FixedPos.X;
  PrevPos.Z = FixedPos.Z;
  if (FixedPos.X == 0) FixedPos.X = 1;
  if (FixedPos.Z == 0) FixedPos.Z = 1;
}

void TMoverEX::Fall() {
  const long double t = static_cast<long double>(WrapSub(LastUpdate, JumpStart));
  PrevPos.Y = FixedPos.Y;
  // With SpeedY 400 and a start at 0, t = 100 gives 5000 - 40000 = -35000, 35 px up; at t = 800 y
  // is 0 again.
  const int32_t y = SafeRound(0.5L * t * t - static_cast<long double>(SpeedY) * t +
                              static_cast<long double>(JumpStartPos.Y));
  VY = WrapSub(y, PrevPos.Y);
  const int32_t g = GroundLevel();
  if (!(y > g || y > 0)) return;
  // With g = -20000, y = -17000 is 3000 past the floor and snaps to it; y = -15000 is 5000 past
  // and falls on.
  if (WrapSub(y, g) < kLandingSnap) {
    PrevPos.Y = FixedPos.Y = g;
    Pos.Y = g / 1000;
  } else if (y > 0) {
    PrevPos.Y = FixedPos.Y = Pos.Y = 0;
  } else {
    return;
  }
  // FixedPos.Y is already on the floor, and Move would add a leftover VY to it.
  VY = 0;
  Landed();
  if (Bounce && Abs32(SpeedY) > BounceMin) {
    JumpStart = LastUpdate;
    JumpStartPos = FixedPos;
    SpeedY = Abs32(SafeRound(static_cast<long double>(SpeedY) / static_cast<long double>(BounceDamping)));
    Bounced();
  }
}

void TMoverEX::TestPlatforms(std::array<bool, 3>& canMove) {
  canMove = {true, true, true};
  if (!PlatformCollision) return;
  // Each axis is tested with its own shifted footprint, so a body blocked in x can still slide
  // along z.
  const TRect fx = Shifted(Footprint, VX, 0);
  const TRect fz = Shifted(Footprint, 0, VZ);
  const int32_t veTop = WrapAdd(TopY, VY);
  const int32_t veBottom = WrapAdd(BottomY, VY);
  if (List != nullptr) {
    for (size_t i = 0; i < List->Objects().size(); ++i) {
      TMover* o = List->ObjectAt(i);
      if (o == nullptr || o == this || o->Kind != mkSolid) continue;
      // A top more than 8 px above the feet makes the object a wall.
      const bool wall = WrapAdd(o->TopY, kPlatformFloorOffset) < FixedPos.Y;
      for (int axis : {0, 2}) {
        if (!RectsOverlap(axis == 0 ? fx : fz, o->Footprint)) continue;
        if (wall) {
          canMove[size_t(axis)] = false;
        } else if (VY >= 0) {
          Platform = o;
          PlatformGone = false;
        }
      }
    }
  }
  if (!canMove[0] || !canMove[1] || !canMove[2]) {
    Blocked();
    if (Bounce) HitWall();
  }
  // TrackPlatform compares FootBox, so subclasses get to rebuild it first.
  SetFootBox(canMove);
  TrackPlatform(veTop, veBottom);
}

void TMoverEX::TrackPlatform(int32_t veTop, int32_t veBottom) {
  (void)veTop;
  if (Platform == nullptr && !PlatformGone) return;
  if (Platform != nullptr && RectsOverlap(FootBox, Platform->Footprint)) return;
  Platform = nullptr;
  PlatformGone = false;
  TMover* best = nullptr;
  int64_t bestD = 0;
  if (List != nullptr) {
    for (size_t i = 0; i < List->Objects().size(); ++i) {
      TMover* o = List->ObjectAt(i);
      if (o == nullptr || o == this || o->Kind != mkSolid || !RectsOverlap(o->Footprint, FootBox)) continue;
      // Distance to the resting height: a TopY of -30000 rests a body at -22000, so one at -25000
      // is 3000 away and qualifies.
      const int64_t d = std::llabs(int64_t(FixedPos.Y) - (int64_t(o->TopY) + kPlatformFloorOffset));
      if (d > kPlatformFloorOffset) continue;
      if (best == nullptr || d < bestD) {
        best = o;
        bestD = d;
      }
    }
  }
  if (best != nullptr) {
    Platform = best;
    return;
  }
  if (veBottom < kLandingSnap && VY >= 0) LeftPlatform();
}
