// A seeded script of play: walking, running, attacks, command moves, jumps,
// guards and throws, with varied frame steps. The same seed and the same
// views give the same frames on every build (every draw is its own
// statement); the script draws only from its own generator, never from the
// game's.
#pragma once
#include <cstdint>
#include <deque>

#include "engine/Utilities.h"
#include "platform/Input.h"

class TMoverList;

namespace replaycheck {

// What the script sees of the world when it plans its next action.
struct View {
  bool player = false;  // a live player
  TPos3 playerPos{};    // px
  bool enemy = false;   // a live enemy
  TPos3 enemyPos{};     // the nearest live enemy, px
};
// The first live player of the world and the live enemy nearest to it.
View ViewOf(const TMoverList& world);

enum class Style {
  Fight,    // heads for the exit or the nearest enemy and fights
  Passive,  // walks up to the enemies and mostly idles or guards
  Idle,     // makes for the exit; from the first enemy on, never touches the pad
};

struct ScriptFrame {
  plat::StateSet input{};
  int32_t step = 16;  // ms of the frame, 0..80
};

class ScriptedPlay {
 public:
  // With no enemy about, the script strolls both ways for the first
  // exploreMs of game time (breaking scenery, picking up food), then makes
  // for the exit on the right.
  ScriptedPlay(uint32_t seed, Style style, int32_t exploreMs = 0);

  // The next frame; view steers the plan when a new action starts.
  ScriptFrame Next(const View& view);

 private:
  // One held input: the states, kept for at least ms of frame steps (and at
  // least one frame).
  struct Segment {
    plat::StateSet input{};
    int32_t ms = 0;
  };

  uint32_t Draw(uint32_t range);  // 0..range-1 from the script's generator
  int32_t Between(int32_t lo, int32_t hi) { return lo + int32_t(Draw(uint32_t(hi - lo + 1))); }
  int32_t NextStep();
  void Plan(const View& view);
  void Hold(plat::StateSet s, int32_t ms) { plan_.push_back({s, ms}); }
  // Direction states toward (dx, dz); a zero component sets nothing.
  static plat::StateSet Toward(int32_t dx, int32_t dz);
  static plat::StateSet With(plat::StateSet s, int state);
  void Walk(int32_t dx, int32_t dz, int32_t ms);
  void Run(int32_t dx, int32_t dz, int32_t ms);
  void Attack(int32_t facing);
  void Command(int32_t facing);
  void Jump(int32_t dx, int32_t dz);
  void Guard();
  void Throw(int32_t facing);
  void Idle(int32_t ms);
  void Stray();  // a short walk in a random direction

  uint64_t state_;
  Style style_;
  int32_t exploreMs_;
  int64_t elapsed_ = 0;  // ms of frame steps handed out
  int32_t facing_ = 1;  // +1 right, -1 left: the last horizontal heading
  bool stilled_ = false;  // Idle: an enemy has been seen
  std::deque<Segment> plan_;
  int32_t heldFor_ = 0;  // ms the front segment has been held
};

}  // namespace replaycheck
