// Replay playback (modes 12 and 15): the story's world set up again, the
// player loading the replay file, and the world advanced by the recorded
// frame steps as fast as a replay clock on real time allows. Code 15 is the
// title's demo, which shows the ranking overlay.
#pragma once
#include <functional>
#include <memory>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/GameMode.h"
#include "engine/World.h"
#include "shell/PlayWorld.h"

class TReplayMode : public TPlayMode {
 public:
  explicit TReplayMode(bool demo);
  ~TReplayMode() override;
  void Run() override;

  int32_t ReplayClock = 0;
  uint32_t LastTime = 0;
  int32_t FramesThisStep = 0;    // recorded frames run by the last step
  // Called after each frame a step runs (its update and render pass).
  std::function<void()> AfterFrame;
};
