// The replay browser (mode 256): lists the save folder's replays with the
// details of the selected one over the rotating background; the choice goes
// on through ReplayFileName and the code pushed when the list is freed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ReplayFile.h"
#include "engine/GameMode.h"
#include "engine/World.h"

class TReplayInfoList : public TMover {
 public:
  explicit TReplayInfoList(TMoverList* list);
  void Update() override;
  void Draw() override;
  // Reads the header of SaveDir + name and checks the whole file once: a
  // damaged file is marked unreadable or not playable.
  void LoadHeader(const std::string& name);
  // The seven lines shown for the selected file (CP932); the empty second
  // line says so when the file cannot be played.
  std::vector<std::string> DetailLines() const;

  // The browser's line for a file it will not play (UTF-8).
  static constexpr const char* kUnplayable = "このリプレイは再生できません。";

  std::vector<std::string> Files;
  int32_t Index = 0;
  TReplayHeader Header;
  bool HeaderReadable = false;
  bool Playable = false;  // the whole file reads as a replay

 protected:
  ~TReplayInfoList() override;
};

class TReplayViewMode : public TGameClass {
 public:
  TReplayViewMode();
  ~TReplayViewMode() override;
  void Run() override;
  std::unique_ptr<TMoverList> Movers;
};
