// The player character: the one fighter steered from the input. Three
// classes stack on the fighting character: TCustomPlayer (controls, command
// dispatch, stats, map travel, time limit), TNormalPlayer (live input, area
// and stage clear, special moves) and TTATPlayer (replay recording and
// playback). Only TTATPlayer is instantiated, one per playing world.
//
// Teardown runs in BeforeFree (the world frees objects with TMover::Free), so
// the replay is written and OnDeath reaches the most-derived class.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/Fighter.h"
#include "engine/KeyManager.h"
#include "engine/ReplayFile.h"
#include "engine/StageMap.h"
#include "engine/PlacementCompiler.h"

class TInfoClass;
class TNext;
class TShowPad;
class TClearTimer;
class TRankingView2;

// Character setup tables, by SelectedChara.
constexpr int32_t kCharRows = 5;
extern const std::array<int32_t, kCharRows> CharMaxHP;
extern const std::array<int32_t, kCharRows> CharAttack;
extern const std::array<int32_t, kCharRows> CharDefence;
extern const std::array<std::array<int32_t, 3>, kCharRows> CharWalkSpeed;
extern const std::array<std::array<int32_t, 3>, kCharRows> CharRunSpeed;
extern const std::array<int32_t, kCharRows> CharGaugeRate;

// Command ids taken during an attack (the cancel window).
inline constexpr std::array<int32_t, 6> CancelCommands = {6, 3, 0, 1, 27, 18};
constexpr int32_t kNoCommand = 0xFFFFFF;
constexpr int32_t kCommandMaxAge = 500;  // ms a recognised command stays usable
constexpr int32_t kDoubleTapWindow = 150;
constexpr int32_t kStageTime = 600000;

// The live parts of the save record.
struct TSaveRecord {
  TProgressTable Progress{};            // [MapNumber][AreaNumber]
  std::array<uint8_t, 256> Clears{};    // area number by clear number
  std::string SavedMap;                 // ShortString[32]
  std::array<int32_t, 2> ResumePoint{};  // x, z px
};

class TCustomPlayer : public TChara {
 public:
  explicit TCustomPlayer(TMoverList* list);

  void Update() override;
  void Draw() override;
  void SetPosition(const TPos3& p) override;
  void Notify(int32_t kind, int32_t value) override;
  bool Jump() override;
  void PollDirection() override;
  // Unbinds the panel; OnDeath, player count and log line when HP < 1.
  void BeforeFree() override;
  void MoverFreed(TMover* gone) override;
  // What the enemies ask of the player.
  bool IsPlayer() const override { return true; }
  // Kills += 1.
  void CountKill() override;
  // Creates the score tally with (Score, TimeBonus, BonusPoints).
  void BeginScoreTally() override;

  // ---- Operations added by the player ----
  virtual void OnDeath() {}
  virtual void Control();
  virtual void ReadInput() {}
  virtual void CheckExit();
  // False when the map could not be loaded (logged; nothing changed).
  virtual bool GoToMap(const std::string& name, int32_t exitIndex);
  virtual void FrameHook() {}
  virtual void PrepareReplayFrame() {}
  virtual void Start() {}

  void ProcessInput();
  int32_t TakeCancelCommand();
  int32_t PopCommand();
  void DoCommand(int32_t id);
  void RegisterSpecials();
  void SetupCharacter(int32_t row);
  void SetSheets();
  void CollectPickups();
  void UpdateCamera();
  bool IsFreeState() const { return State >= 0 && State <= 3; }
  bool AnyEnemyHigh() const;

  // Direction handling.
  void SteerPressed();
  void DirectionPressed(int32_t d);
  void DirectionReleased();
  void WalkOrStand();

  // Progression and stage flow.
  void CheckLevelUp();
  // The placements and spawn lines of the map file whose bytes are given.
  void LoadMapObjects(const std::string& path, const std::vector<uint8_t>& bytes);
  void ClearMapObjects();
  void ReloadMapObjects();
  void ShowArrival();
  void ShowNextArrow();
  void ShowLevelUp();
  void SetTimeLimit(int32_t ms);
  void TimeOver();
  int32_t TimeBonus() const;
  int32_t BonusPoints() const { return 0; }

  // Fades the palette to black over ms and ends the current mode.
  void EndMode(int32_t fadeMs);
  int32_t CurrentMapNo() const;
  bool ModeStageCleared() const;

  bool TimeOverFlag = false;
  int32_t TimeLeft = kStageTime;
  int32_t TimeLimit = 0;
  int32_t PlayTime = 0;
  int32_t StageTime = 0;
  int32_t Score = 0;
  std::unique_ptr<TKeyManager> Keys;
  std::unique_ptr<TObjectCompiler> Compiler;
  TRect FaceRect{};
  int32_t PlayerNo = 0;
  int32_t CharacterRow = 0;  // the character row set up last (the panel's name)
  int32_t Kills = 0;
  std::array<bool, 256> Learned{};
  TInfoClass* Info = nullptr;     // owned by the world
  TNext* NextArrow = nullptr;     // owned by the world
  TClearTimer* ClearTimer = nullptr;       // owned by the world
  TRankingView2* RankingOverlay = nullptr;  // owned by the world
  std::array<int32_t, 3> EntryPos{};
  TSaveRecord SaveRecord;

 private:
  // Exit cell whose target failed to load, so that it is logged once per entry.
  int32_t FailedExitCell = -1;
};

class TNormalPlayer : public TCustomPlayer {
 public:
  explicit TNormalPlayer(TMoverList* list);

  void Notify(int32_t kind, int32_t value) override;
  void ReadInput() override;
  bool GoToMap(const std::string& name, int32_t exitIndex) override;
  void FrameHook() override { CheckExit(); }
  void Start() override;

  void LearnSkill(int32_t n);
  void CheckAreaClear();
  void CompleteArea();
  bool IsAreaComplete();
  void StageClear();
};

class TTATPlayer : public TNormalPlayer {
 public:
  explicit TTATPlayer(TMoverList* list);

  void BeforeFree() override;
  void MoverFreed(TMover* gone) override;
  void OnDeath() override;
  void Control() override;
  void ReadInput() override;
  void FrameHook() override {
    TNormalPlayer::FrameHook();
    CheckLevelUp();
  }
  void PrepareReplayFrame() override;
  void Start() override;

  void StartRecording();
  void RecordFrame();
  void PlayFrame();
  // Sets up playback, or ends the mode (1000 ms fade, -1 pushed).
  void LoadReplay(const std::string& path);
  // Sets up playback; false (the reason logged, nothing ended) when the file
  // cannot be played.
  bool TryLoadReplay(const std::string& path);
  // A random replay of the save folder, passing over those that cannot be
  // played; the mode ends as LoadReplay's when none can, or when none is there.
  void PlayRandomReplay();
  void WriteReplay();
  void ClearFrames() { Frames.clear(); }
  void AttachShowPad(TCustomPlayer* player, bool shown);
  void ShowRanking();
  void HideRanking();

  int32_t FrameIndex = 0;
  std::vector<TReplayFrame> Frames;
  TReplayHeader Header;
  bool Recording = false;
  bool Playing = false;
  TShowPad* ShowPad = nullptr;  // owned by the world

 private:
  void FailLoad();
  // The difficulty in force before a playback applied the recorded one.
  bool LevelApplied = false;
  float SavedLevelFactor = 1.0f;
};
