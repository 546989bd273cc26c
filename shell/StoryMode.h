// Story play (modes 7, 8, 9): the world with the play palette, the preloaded
// images and sounds, every enemy data file, the recording player; each step
// spawns enemies from the map's spawn lines and runs one frame.
#pragma once
#include <memory>
#include <string>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/GameMode.h"
#include "engine/World.h"
#include "shell/PlayWorld.h"

class TStory1Mode : public TPlayMode {
 public:
  TStory1Mode();
  ~TStory1Mode() override;
  void Run() override;
  void StartStage(const std::string& mapName, uint8_t startPoint) override;
};
