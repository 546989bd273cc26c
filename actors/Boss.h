// The stage boss (TBoss1): a TZako1 that spawns on the map's boss points,
// plays its own music, recovers from dizziness twice as fast, uses its special
// move more readily the more health it has lost, shows a defeat text, and
// clears the stage when it is beaten on a map with a non-zero area number.
#pragma once
#include <cstdint>

#include "actors/EnemyAI.h"

class TBoss1 : public TZako1 {
 public:
  // Special pause 10 s, odds 10, dizzy time 200 ms, boss points.
  explicit TBoss1(TMoverList* list);

  // The stage clear of a beaten boss: StageCleared and the score tally, when
  // the boss was knocked out on a map whose area number is not 0 and the
  // world's removal pass frees it (not when a world is torn down).
  void BeforeFree() override;
  void OnKnockedOut() override;
  void StunA() override {}
  void Recovered() override;
  void AttackDecision() override;
  void AfterDataLoaded() override;

  // Round((1 - HP / Max(MaxHP, 1)) * 4): 0 at full health, 4 at none.
  int32_t HealthLost() const;

  int32_t LastSpecial = 0;
  int32_t SpecialPause = 10;  // s
  int32_t SpecialOdds = 10;
};
