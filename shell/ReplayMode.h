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
  // One step of playback (what Run does): the recorded frames due on the
  // replay clock, each updated and rendered, then afterFrame when given.
  // Returns the number of frames run.
  int32_t Step(const std::function<void()>& afterFrame = {});

  int32_t ReplayClock = 0;
  uint32_t LastTime = 0;
};
