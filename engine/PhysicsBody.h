// The physics body (TMoverEX): a game object with gravity, landing, bouncing,
// standing on solid objects and being blocked by them, on top of the map check
// with wall sliding. Base of the fighting character and of the food items.
//
// Units: positions in 1/1000 px (FixedPos), speeds in px/s = fixed units per
// ms; y is the height, 0 the ground, negative upwards. An arc is computed in
// closed form from its start (JumpStart, JumpStartPos, SpeedY) with an
// acceleration of 1 fixed unit per ms^2 downwards.
#pragma once
#include <array>
#include <cstdint>

#include "engine/World.h"

// MoveFlags bits.
enum : int32_t { mfWalk = 1, mfRun = 2, mfFall = 4, mfWalk8 = 8 };

// A standing body's floor lies this far below its platform's TopY.
constexpr int32_t kPlatformFloorOffset = 8000;
// An arc ending less than this below the floor snaps onto it.
constexpr int32_t kLandingSnap = 4000;

class TMoverEX : public TMover {
 public:
  // The object base, then MapCollision := true; JumpStart := the creation
  // time; BounceMin 100, BounceDamping 1.5; platform tests on.
  explicit TMoverEX(TMoverList* list);

  // One physics step: fall and walk by MoveFlags, then the platform and map
  // tests; each axis moves only when both allow it.
  void Move() override;
  // Keeps a body from standing on a freed platform: the next step re-tracks.
  void MoverFreed(TMover* gone) override;

  // ---- Virtual operations added by the physics body ----

  // The gravity arc of this frame (VY) and the landing on the floor.
  virtual void Fall();
  // Horizontal displacement of this frame (VX, VZ).
  virtual void Walk();
  // The platform under the body is gone and the body is near or above the
  // floor level.
  virtual void LeftPlatform() {}
  // An arc ended on the floor (every frame while the fall bit stays set there).
  virtual void Landed() {}
  // A landing started a new, lower arc.
  virtual void Bounced() {}
  // Result of the platform test (x, y, z may move): subclasses rebuild
  // FootBox and Footprint.
  virtual void SetFootBox(std::array<bool, 3> canMove) { (void)canMove; }
  // Before the tests: subclasses update Footprint, TopY and BottomY.
  virtual void BeforeMove() {}

  // ---- Non-virtual operations ----

  // Blocking by and standing on the world's solid objects (Kind 2).
  void TestPlatforms(std::array<bool, 3>& canMove);
  // Keeps or replaces Platform once the foot box has left it; ve is the
  // vertical extent (TopY, BottomY) moved by VY.
  void TrackPlatform(int32_t veTop, int32_t veBottom);

  // ---- Fields ----

  bool WallBounced = false;  // cleared by every Move
  int32_t UserValue = 0;     // meaning left to subclasses
  int32_t Heading = 0;       // direction of travel, 0..1023 (steering subclasses)
  bool PlatformCollision = true;
  int32_t MoveFlags = 0;  // mfWalk, mfRun, mfWalk8: walk; mfFall: fall; 0: no displacement
  int32_t JumpStart = 0;  // game time the current arc began
  TPos3 JumpStartPos{};   // fixed position the current arc began at
  int32_t BounceMin = 100;     // least |SpeedY| that still bounces
  float BounceDamping = 1.5f;  // SpeedY is divided by this per bounce

 private:
  // The platform was freed while the body stood on it.
  bool PlatformGone = false;
};
