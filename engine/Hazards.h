// Hazards of the map: bombs lying on the floor that go off when a fighter's
// feet come near, and the blasts they release (a lingering flame and a short
// explosion). Hazards strike by the distance between foot points, not by
// boxes.
#pragma once
#include <cstdint>
#include <string>

#include "engine/World.h"

constexpr int32_t kHazardAttr = 512;  // hit attribute of every blast
constexpr int32_t kBlastReach = 48;   // px between foot points within which a blast strikes

// Foot point of an object: (X + Width shr 1, Y, Z + Height), px.
TPos3 FootPoint(const TMover& m);

class TBomb : public TMover {
 public:
  // "OBJECTS.bmp", still; attacking only (not solid, not vulnerable, no map
  // test); HP 10, team 5; one-shot, re-armed after 1000 ms.
  explicit TBomb(TMoverList* list);

  // The object update; then, once more than RearmTime ms passed since the
  // last trigger or re-arm, the hit list is cleared.
  void Update() override;
  // Only a fighter (IsFighter) sets the bomb off: Explode, gone when
  // one-shot, sound.
  void HitTarget(TMover* target) override;
  // A solid target whose foot point lies within (W + H + D) div 3 px.
  bool HitTest(TMover* target) override;
  virtual void Explode() {}

  int32_t LastTrigger = 0;
  int32_t RearmTime = 1000;
  bool OneShot = true;
  std::string SoundName;
};

// Releases an explosion and is gone.
class TBomb1 : public TBomb {
 public:
  explicit TBomb1(TMoverList* list);
  void Explode() override;
};

// Stays; releases a flame each time it fires.
class TBomb2 : public TBomb {
 public:
  explicit TBomb2(TMoverList* list);
  void Explode() override;
};

class TCustomExplosion : public TMover {
 public:
  explicit TCustomExplosion(TMoverList* list);
  // Any target whose foot point lies within 48 px (no solid test).
  bool HitTest(TMover* target) override;
  // The blast's knock-back and the hazard attribute.
  void HitTarget(TMover* target) override;

 protected:
  // A w x h strip of "effects.bmp" from (sheetX, sheetY), its animation, the hit power and the
  // knock-back (none in depth).
  void SetupBlast(int32_t sheetX, int32_t sheetY, int32_t w, int32_t h, int32_t speed, int32_t frames,
                  int32_t power, int32_t knockX, int32_t knockY);
};

// Four passes of its strip, striking once per pass.
class TFlame : public TCustomExplosion {
 public:
  explicit TFlame(TMoverList* list);
  void AnimationEnded() override;

  int32_t Passes = 0;
};

// One pass of 512 ms, striking each target once.
class TExplosion : public TCustomExplosion {
 public:
  explicit TExplosion(TMoverList* list);
  void Draw() override;
  void AnimationEnded() override;
};

// The hazard of a map placement kind: 67, 69, 70 a TBomb1, 68 a TBomb2, other
// kinds nothing. Not added to the world.
TMover* CreateHazard(TMoverList* list, int32_t kind);
