#include "shell/replay1Uni.h"

#include "engine/funcs.h"
#include "engine/globalUni.h"
#include "gfx/K5Utils.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Platform.h"
#include "shell/PlayWorld.h"

namespace {
// A replay step never runs more recorded frames than this, so a stalled
// recording (zero steps, no frame consumed) cannot freeze the window.
constexpr int32_t kMaxFramesPerStep = 1000;
}  // namespace

TReplayMode::TReplayMode(bool demo) {
  CurrentGame = this;
  Movers = MakePlayWorld();
  LoadPlayLists(*Movers, true);
  Enemies = LoadEnemies();
  Movers->StopMusic();
  MapNo = 0;
  Player = AddPlayer(*Movers);
  Movers->AddMover(new TEnemyManager(Movers.get()));
  Player->AttachShowPad(Player, true);
  WriteLog(CharName(SelectedChara) + plat::Cp932("でゲーム開始"));
  if (!ReplayFileName.empty()) Player->LoadReplay(SaveDir + ReplayFileName);
  else Player->PlayRandomReplay();
  if (demo) Player->ShowRanking();
  else Player->HideRanking();
  ReplayClock = 0;
  LastTime = plat::TimeGetTime();
  Movers->LoadPalette("SP05.bmp");
}

TReplayMode::~TReplayMode() {
  if (ModeStack) ModeStack->Push(gmTitle);
  Enemies.reset();
  Movers.reset();
  WriteLog(plat::Cp932("ゲーム終了"));
}

void TReplayMode::FindPlayer() { Player = FindLivePlayer(*Movers); }

void TReplayMode::SpawnEnemies() { ::SpawnEnemies(*Movers, Player, *Enemies); }

void TReplayMode::Run() {
  double speed = 1.0;
  if (Movers->Keys)
    for (int32_t b = 0; b < 3; ++b)
      if (Movers->Keys->ButtonDown(b)) speed += 0.5;
  uint32_t now = plat::TimeGetTime();
  // A pause of the inactive window is not caught up afterwards.
  int32_t elapsed = static_cast<int32_t>(now - LastTime);
  if (elapsed < 0) elapsed = 0;
  if (elapsed > 1000) elapsed = 1000;
  ReplayClock = plat::WrapAdd(ReplayClock, SafeRound(static_cast<long double>(elapsed) * speed));
  LastTime = now;
  FramesThisStep = 0;
  while (Movers->Time <= ReplayClock && !Finished && FramesThisStep < kMaxFramesPerStep) {
    const int32_t timeBefore = Movers->Time;
    const int32_t indexBefore = Player ? Player->FrameIndex : 0;
    FindPlayer();
    if (Player) Player->PrepareReplayFrame();
    SpawnEnemies();
    Movers->FrameStep(false);
    Movers->Render(Movers->Time > ReplayClock);
    ++FramesThisStep;
    // A frame that advanced neither the clock nor the recording ends the step.
    if (Movers->Time == timeBefore && (!Player || Player->FrameIndex == indexBefore)) break;
  }
}
