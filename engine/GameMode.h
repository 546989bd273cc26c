// Base class of every game mode. The one live mode is CurrentGame; what follows
// a mode is decided by codes on ModeStack.
#pragma once
#include <cstdint>
#include <string>

// Mode codes.
enum : int32_t {
  gmQuit = -1,
  gmTitle = 1,
  gmSelect = 2,
  gmStage1 = 7,
  gmStage2 = 8,
  gmStage3 = 9,
  gmReplay = 12,
  gmDemo = 15,
  gmClearBase = 31,
  gmOpening = 49,
  gmOpeningEnd = 50,
  gmLoading = 255,
  gmReplayViewer = 256,
};

class TGameClass {
 public:
  // Sets MapNo 0, StageCleared false and GameSpeed 10.
  TGameClass();
  virtual ~TGameClass();
  TGameClass(const TGameClass&) = delete;
  TGameClass& operator=(const TGameClass&) = delete;

  // One step of the mode.
  virtual void Run() {}
  // Starts a stage; only the story mode overrides it.
  virtual void StartStage(const std::string& mapName, uint8_t startPoint) {
    (void)mapName;
    (void)startPoint;
  }

  bool Finished = false;
  int32_t MapNo = 0;
  bool StageCleared = false;
};
