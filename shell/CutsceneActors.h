// Cut-scene actors: fighting characters driven by a list of steps, and the
// manager that brings them on stage; the two scripts of the opening scene.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "actors/Fighter.h"

struct TAnimeStep {
  int32_t Kind = 0;  // how the step ends
  int32_t DX = 0, DY = 0, DZ = 0;
  int32_t Action = 0;
  int32_t Ms = 0;
  int32_t Talk = 0;
};

struct TPendingActor {
  int32_t Due = 0;
  int32_t Look = 0;
  int32_t X = 0, Y = 0, Z = 0;
  const TAnimeStep* Steps = nullptr;  // the caller's table, which outlives the entry
  int32_t Count = 0;
};

class TAnimeChara;

class TAnimeManager : public TMover {
 public:
  explicit TAnimeManager(TMoverList* list);
  void Update() override;
  void Schedule(int32_t delay, int32_t look, const TPos3& pos, std::span<const TAnimeStep> steps);
  void SpawnDue();

  bool NobodyTalking = true;
  bool AllAtBarrier = true;
  std::vector<TPendingActor> Pending;
};

class TAnimeChara : public TChara {
 public:
  explicit TAnimeChara(TMoverList* list);
  void Update() override;
  void AnimationEnded() override;
  void Walk() override;
  void ToNeutral() override;
  void SetPoses(TPoseSeq poses) override;
  void MoverFreed(TMover* gone) override;

  void SetLook(int32_t look);
  void LoadSteps(const TAnimeStep* src, int32_t n, bool removeWhenDone);
  void NextStep();
  void DeleteStep(int32_t i);
  void SetTarget();
  void DoAction(int32_t code);
  void CheckStep();
  TPos3 FootPoint() const;

  bool NotTalking = true;
  TPos3 Target{};
  TAnimeStep Step{};
  int32_t TalkStart = -1;
  int32_t TalkEnd = -1;
  std::vector<TAnimeStep> Steps;
  bool RemoveWhenDone = false;
  TAnimeManager* Manager = nullptr;

 private:
  void StartStep(bool first);
};

extern const std::array<TAnimeStep, 16> OpeningScript1;
extern const std::array<TAnimeStep, 13> OpeningScript2;
