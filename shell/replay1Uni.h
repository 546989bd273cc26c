// Replay playback (modes 12 and 15): the story's world set up again, the
// player loading the replay file, and the world advanced by the recorded
// frame steps as fast as a replay clock on real time allows. Code 15 is the
// title's demo, which shows the ranking overlay.
#pragma once
#include <functional>
#include <memory>

#include "actors/enemyUni.h"
#include "actors/playerUni.h"
#include "engine/gameClass.h"
#include "engine/objectMan.h"

class TReplayMode : public TGameClass {
 public:
  explicit TReplayMode(bool demo);
  ~TReplayMode() override;
  void Run() override;
  void FindPlayer();
  void SpawnEnemies();

  int32_t ReplayClock = 0;
  uint32_t LastTime = 0;
  std::unique_ptr<TEnemyCollection> Enemies;
  std::unique_ptr<TMoverList> Movers;
  TTATPlayer* Player = nullptr;  // owned by the world
  int32_t FramesThisStep = 0;    // recorded frames run by the last step
  // Called after each frame a step runs (its update and render pass).
  std::function<void()> AfterFrame;
};
