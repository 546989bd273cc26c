// The enemy every spawn line produces (TZako1): a think step at the think
// interval that scales aggression with the crowd and chooses its gait; a
// navigation step with four modes (2 chase, 4 flank, 256 close-in, 32 route
// around an obstacle) that sets the point the enemy walks to and its heading;
// an attack decision (repertoire attack, throw, run at a helpless player);
// reactions (rolling away while lying next to the player, jumping over
// projectiles); spawn placement and the report of its defeat.
//
// Every roll draws from the world's table random, except the jitter of the
// flank and close-in points, which comes from the runtime generator.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "actors/Enemy.h"

// Navigation modes.
enum : int32_t { nmChase = 2, nmFlank = 4, nmRoute = 32, nmCloseIn = 256 };

class TZako1 : public TEnemy {
 public:
  // Footprint refreshed, walking, target point at the target, chase mode,
  // ordinary spawn points.
  explicit TZako1(TMoverList* list);

  void OnKnockedOut() override;
  void Think() override;
  void AttackDecision() override;
  void React() override;
  void Navigate() override;

  // Places the enemy on a used point of its point set, or at a random free
  // spot when the set has none.
  void PlaceAtSpawnPoint();

  void ChooseGait(int32_t distance);
  void SteerToward(int32_t dx, int32_t dz);
  bool HasClearLine();
  void Route();
  bool AtWaypoint() const;
  void NotifyCleared(bool flag);

  int32_t RollTime = 0;

 private:
  // The flank (side offset s + 32) and close-in (s div 4, offset s + 16)
  // target points.
  void FlankPoint(bool closeIn);
  // The map and platform tests allow movement at the current position.
  bool PlaceIsFree();
};

// The crowd bonus of the aggression value by the number of enemies alive.
int32_t CrowdBonus(int32_t alive);

class TEnemyCollectionItem;

// The spawner's steps for one spawn line whose data item is known: creates a
// TBoss1 when boss is set, else a TZako1, adds it to the world, applies the
// data, places it, halves its HP and gives it the item. The data is looked up
// by the caller before anything is created, so a line without data changes
// no counter.
TEnemy* SpawnEnemy(TMoverList* world, const TEnemyCollectionItem& item, bool boss, const std::string& itemName);

// The spawner's pass over the world's spawn lines (the caller returns first
// when there is no live player): while lines are left and fewer enemies than
// the map's limit are alive, the first line is taken off; a blank line, a
// stem that is not a bare name or has no data file (or no loaded item) is
// skipped; an enemy whose key ("%3d%s" of the lines left and its name) isUsed
// reports counts as defeated without appearing; otherwise it is spawned, as a
// TBoss1 when it is the last to appear on a map with the boss flag.
void SpawnFromLines(TMoverList* world, const TEnemyCollection& enemies,
                    const std::function<bool(const std::string&)>& isUsed);
