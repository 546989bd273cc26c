// Short-lived visual objects the characters add to the world: hit sparks,
// dust, fire flashes, the fire ball with its burst, and the level-up banner.
//
// TEffect flies straight, fades out along a quarter cosine over its lifetime
// (the fade and the colour effect show only while the translucency option is
// on), and, when it attacks, never strikes its creator (OwnerID) nor the
// creator's other effects. Images come from "effects.bmp" (the banner from
// "system.bmp") through the world's image cache.
#pragma once
#include <cstdint>
#include <string>

#include "engine/World.h"

constexpr const char* kEffectsImage = "effects.bmp";

// Which fixed coordinates a straight mover moves off 0 to 1 before Pos follows.
struct TZeroNudge {
  bool X = false, Y = false, Z = false;
};

// Straight flight of the effects, the damage numbers and the pop-ups: VX, VZ
// := Delta x speed x direction, PrevPos keeps the old x and z, the fixed
// position moves by them (y is kept), the coordinates of `nudge` that are 0
// become 1, Pos follows in whole px and LastUpdate is the world time.
void MoveStraight(TMover& m, TZeroNudge nudge = {});

class TEffect : public TMover {
 public:
  // 48 x 48, animation (10, 4), layer 300, no map test, neither solid,
  // vulnerable nor attacking, team 4, blended, one loop, HitAttr 1, HP 1.
  explicit TEffect(TMoverList* list);

  // Screen position as the base's; Alpha from the age within the lifetime;
  // the image drawn with BlendKind at level Alpha / 256 (no on-screen test).
  void Draw() override;
  // Straight flight by Delta x speed x direction on x and z; Dead once
  // outside the 1280 x 480 map.
  void Move() override;
  // Dead when DieAtEnd.
  void AnimationEnded() override;
  // Never the creator nor an effect of the same creator; never a dead or
  // spent target.
  bool TryHit(TMover* target) override;

  // ImageName := name; Image := the cached surface of name.
  void SetImage(const std::string& name);
  // (1000 div AnimSpeed) x Loops x FrameCount ms; 0 when AnimSpeed is 0.
  int32_t Lifetime() const;

  std::string ImageName;
  int32_t LoopCount = 0;  // animation ends counted by subclasses
  int32_t Loops = 1;      // lifetime in animation loops
  uint8_t Alpha = 0;      // strength computed by Draw
  bool DieAtEnd = false;
  uint8_t BlendKind = kEffectBlend;  // 2 additive, 4 blend, 8 multiply
};

// Hit spark: 4 frames at 12 a second, additive; gone at the first end.
class THitEffect : public TEffect {
 public:
  explicit THitEffect(TMoverList* list);
  void AnimationEnded() override;
};

// Dust at the feet: 16 x 16, one frame for 256 ms, additive.
class TSmoke : public TEffect {
 public:
  explicit TSmoke(TMoverList* list);
};

// Fire flash: 4 frames at 20 a second over a lifetime of 4 loops; gone at the
// third end.
class TFire : public TEffect {
 public:
  explicit TFire(TMoverList* list);
  void AnimationEnded() override;
};

// Fire ball: 32 x 32 flying at 120 px/s, striking solid targets. Each hit
// leaves a fire flash; the hit that spends the ball also leaves a burst.
// The creator sets position, facing, directions, OwnerID, sheet and speeds.
class TFireBall : public TEffect {
 public:
  explicit TFireBall(TMoverList* list);
  void AnimationEnded() override;
  void Damaged(TMover* attacker, uint8_t flag) override;
  void HitTarget(TMover* target) override;

  int32_t HitsLeft = 1;
};

// Burst of a spent fire ball: 8 frames at 8 a second, harmless, drifting;
// gone at the first end.
class TDiffuseFire : public TFireBall {
 public:
  explicit TDiffuseFire(TMoverList* list);
  void AnimationEnded() override;
};

// Sheet origin of the burst for a ball's sheet origin.
TPoint DiffuseFireSheet(int32_t ballSheetX, int32_t ballSheetY);

// Level-up banner (not an effect): shakes around (96, 60) on the screen,
// ignoring the camera, with an amplitude falling from 128 px at 64 px a
// second; shown for 4 s. Each Move draws two values of the world's table
// random.
class TLevelUp : public TMover {
 public:
  explicit TLevelUp(TMoverList* list);
  void Move() override;
  void Draw() override;
};
