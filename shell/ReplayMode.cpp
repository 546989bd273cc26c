#include "shell/ReplayMode.h"

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "gfx/Utils.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Platform.h"
#include "shell/PlayWorld.h"

namespace {
// A replay step never runs more recorded frames than this, so a stalled
// recording (zero steps, no frame consumed) cannot freeze the window.
constexpr int32_t kMaxFramesPerStep = 1000;

// The world's player whatever its health: a knocked-out player (health 0,
// lying, at a time-over, getting back up) still consumes recorded frames.
TTATPlayer* PlayingPlayer(TMoverList& world) {
  for (TMover* m : world.Objects())
    if (auto* p = dynamic_cast<TTATPlayer*>(m); p != nullptr && !p->Dead) return p;
  return nullptr;
}
}  // namespace

TReplayMode::TReplayMode(bool demo) {
  OpenPlay(true);
  Player->AttachShowPad(Player, true);
  if (!ReplayFileName.empty()) Player->LoadReplay(SaveDir + ReplayFileName);
  else Player->PlayRandomReplay();
  // Named after the load: the fighter is the recorded one.
  WriteLog(CharName(Player->CharacterRow) + plat::Cp932("でゲーム開始"));
  if (demo) Player->ShowRanking();
  else Player->HideRanking();
  // The demo's ranking lies over the play, the play's messages under it: the
  // message window, drawn after every object, is not drawn in the demo.
  if (demo) Movers->MessageBoxEnabled = false;
  ReplayClock = 0;
  LastTime = plat::TimeGetTime();
  Movers->LoadPalette("SP05.bmp");
}

TReplayMode::~TReplayMode() { ClosePlay(); }

void TReplayMode::Run() { Step(); }

int32_t TReplayMode::Step(const std::function<void()>& afterFrame) {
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
  int32_t frames = 0;
  while (Movers->Time <= ReplayClock && !Finished && frames < kMaxFramesPerStep) {
    const int32_t timeBefore = Movers->Time;
    FindPlayer();
    // Every frame the recording goes on being consumed gets its recorded
    // step, whatever the player's health.
    TTATPlayer* playing = PlayingPlayer(*Movers);
    const int32_t indexBefore = playing ? playing->FrameIndex : 0;
    if (playing) playing->PrepareReplayFrame();
    SpawnEnemies();
    Movers->FrameStep(false);
    Movers->Render(Movers->Time > ReplayClock);
    ++frames;
    if (afterFrame) afterFrame();
    // A frame that advanced neither the clock nor the recording ends the step.
    playing = PlayingPlayer(*Movers);
    if (Movers->Time == timeBefore && (!playing || playing->FrameIndex == indexBefore)) break;
  }
  return frames;
}
