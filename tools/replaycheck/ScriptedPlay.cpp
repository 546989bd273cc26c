/*
 * Plays the game by itself from a seed, turning what is on screen into timed key states. ViewOf
 * reduces the world to the player and the nearest enemy; Next calls Plan with that view only when
 * the queue of holds is empty, and Plan picks an act by weighted draws. The acts, from Walk to
 * Throw, queue key states with a duration, which Next plays out frame by frame. Choices, durations
 * and frame steps share one generator, so adding, dropping or moving a draw changes everything a
 * seed plays after it.
 */
#include "tools/replaycheck/ScriptedPlay.h"

#include <cstdlib>
#include <initializer_list>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/World.h"

namespace replaycheck {

namespace {

using plat::StateSet;

constexpr int kPunch = plat::IsButton(1);
constexpr int kKick = plat::IsButton(2);
constexpr int kGuard = plat::IsButton(3);
constexpr int kJump = plat::IsButton(4);
constexpr int kThrow = plat::IsButton(5);

// Directions of a command, relative to the heading: F forward, B back.
enum Dir : uint8_t { N, U, D, F, B, DF, DB, UF, UB };
// One step of a command: a direction held with or without a button. The direction is mirrored by
// the facing when played.
struct Move {
  Dir dir;
  int button;  // -1 none
};

}  // namespace

// Without a live, active player the enemy stays unset too, so enemyPos has meaning only when both
// flags are true.
View ViewOf(const TMoverList& world) {
  View v;
  for (const TMover* m : world.Objects()) {
    const auto* p = dynamic_cast<const TTATPlayer*>(m);
    if (p == nullptr) continue;
    if (p->HP > 0 && !p->Dead && p->Active) {
      v.player = true;
      v.playerPos = p->Pos;
    }
    // Stops at the first player in the list even when that one is down; a later one is not looked
    // at.
    break;
  }
  if (!v.player) return v;
  int32_t best = 0;
  for (const TMover* m : world.Objects()) {
    const auto* e = dynamic_cast<const TEnemy*>(m);
    if (e == nullptr || e->Dead || e->HP <= 0) continue;
    // Depth counts double: an enemy at 100 across and 0 deep (100) beats one at 40 across and 40
    // deep (120). On a tie the earlier in the list stays.
    const int32_t d = std::abs(e->Pos.X - v.playerPos.X) + 2 * std::abs(e->Pos.Z - v.playerPos.Z);
    if (!v.enemy || d < best) {
      v.enemy = true;
      v.enemyPos = e->Pos;
      best = d;
    }
  }
  return v;
}

namespace {

constexpr uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

// Each step can be undone, so different inputs give different outputs; the products wrap modulo
// 2^64 by design.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

// The seed is mixed first: seeds n and n + 1 would otherwise start one draw
// apart on the same stream, and two scripts fall into step after a draw that
// only one of them makes.
ScriptedPlay::ScriptedPlay(uint32_t seed, Style style, int32_t exploreMs)
    : state_(Mix(uint64_t(seed) + kGamma)), style_(style), exploreMs_(exploreMs) {}

// splitmix64: the script's own generator.
uint32_t ScriptedPlay::Draw(uint32_t range) {
  // Advances even for range 0, so each call costs exactly one draw.
  state_ += kGamma;
  const uint64_t z = Mix(state_);
  return range == 0 ? 0 : uint32_t((z >> 32) % range);
}

// Mostly a display's 60 to 30 frames a second; sometimes a stall (up to the
// 80 ms clamp), a fast frame, or no time at all.
int32_t ScriptedPlay::NextStep() {
  const uint32_t r = Draw(100);
  if (r < 4) return 0;
  if (r < 9) return 80;
  if (r < 15) return Between(34, 79);
  if (r < 30) return Between(1, 15);
  return Between(16, 33);
}

StateSet ScriptedPlay::With(StateSet s, int state) {
  plat::SetState(s, state, true);
  return s;
}

// Only the signs count: (250, -3) presses right and up, just as (1, -1) does. Zero on an axis
// presses nothing there.
StateSet ScriptedPlay::Toward(int32_t dx, int32_t dz) {
  StateSet s{};
  if (dx > 0) plat::SetState(s, plat::isRight, true);
  if (dx < 0) plat::SetState(s, plat::isLeft, true);
  if (dz > 0) plat::SetState(s, plat::isDown, true);
  if (dz < 0) plat::SetState(s, plat::isUp, true);
  return s;
}

void ScriptedPlay::Walk(int32_t dx, int32_t dz, int32_t ms) { Hold(Toward(dx, dz), ms); }

void ScriptedPlay::Run(int32_t dx, int32_t dz, int32_t ms) {
  // Double tap: direction, neutral, then the same direction held. Depth joins only in the last
  // hold, and dx 0 runs right.
  const int32_t x = dx >= 0 ? 1 : -1;
  Hold(Toward(x, 0), Between(20, 50));
  Hold(StateSet{}, Between(20, 50));
  Hold(Toward(x, dz), ms);
}

void ScriptedPlay::Attack(int32_t facing) {
  const int32_t presses = Between(1, 4);
  const bool forward = Draw(10) < 3;
  for (int32_t i = 0; i < presses; ++i) {
    const StateSet base = forward ? Toward(facing, 0) : StateSet{};
    const int button = Draw(3) < 2 ? kPunch : kKick;
    const int32_t press = Between(20, 70);
    Hold(With(base, button), press);
    // Releases the button but keeps the direction, so that the next round is a new press and not
    // one long hold.
    Hold(base, Between(20, 90));
  }
}

void ScriptedPlay::Command(int32_t facing) {
  // A last direction listed twice adds the button while the direction stays down; N between two
  // equal directions releases the first. With facing -1 the first row plays down, down-left, left,
  // left and punch.
  static const std::initializer_list<Move> kMoves[] = {
      {{D, -1}, {DF, -1}, {F, -1}, {F, kPunch}},
      {{D, -1}, {DF, -1}, {F, -1}, {F, kKick}},
      {{D, -1}, {N, -1}, {U, -1}, {U, kPunch}},
      {{F, -1}, {N, -1}, {F, -1}, {F, kPunch}},
      {{F, -1}, {N, -1}, {F, -1}, {F, kKick}},
      {{D, -1}, {D, kKick}},
      {{D, -1}, {D, kPunch}},
      {{U, -1}, {U, kPunch}},
      {{U, -1}, {U, kKick}},
      {{B, -1}, {DB, -1}, {D, -1}, {DF, -1}, {F, -1}, {F, kPunch}},
      {{D, -1}, {DF, -1}, {F, -1}, {N, -1}, {D, -1}, {DF, -1}, {F, -1}, {F, kKick}},
      {{D, -1}, {DF, -1}, {F, -1}, {N, -1}, {D, -1}, {DF, -1}, {F, -1}, {F, kPunch}},
      {{D, -1}, {DB, -1}, {B, -1}, {UB, -1}, {U, -1}, {U, kKick}},
      {{N, kPunch}, {N, -1}, {N, kKick}, {N, -1}, {N, kPunch}},
  };
  const auto& moves = kMoves[Draw(uint32_t(std::size(kMoves)))];
  for (const Move& m : moves) {
    int32_t dx = 0, dz = 0;
    switch (m.dir) {
      case N: break;
      case U: dz = -1; break;
      case D: dz = 1; break;
      case F: dx = facing; break;
      case B: dx = -facing; break;
      case DF: dx = facing; dz = 1; break;
      case DB: dx = -facing; dz = 1; break;
      case UF: dx = facing; dz = -1; break;
      case UB: dx = -facing; dz = -1; break;
    }
    StateSet s = Toward(dx, dz);
    // Two buttons at once for the punch-and-kick row.
    if (m.button >= 0) s = With(s, m.button);
    Hold(s, Between(20, 55));
  }
  if (Draw(8) == 0) Hold(With(With(StateSet{}, kPunch), kKick), Between(20, 50));
  Hold(StateSet{}, Between(30, 90));
}

void ScriptedPlay::Jump(int32_t dx, int32_t dz) {
  const StateSet dir = Toward(dx, dz);
  Hold(With(dir, kJump), Between(20, 70));
  Hold(dir, Between(150, 350));
  if (Draw(5) < 2) {
    const int button = Draw(2) == 0 ? kPunch : kKick;
    Hold(With(dir, button), Between(20, 60));
  }
  Hold(dir, Between(100, 300));
}

void ScriptedPlay::Guard() {
  const StateSet dir = Draw(4) == 0 ? Toward(0, Draw(2) == 0 ? 1 : -1) : StateSet{};
  Hold(With(dir, kGuard), Between(150, 700));
  Hold(StateSet{}, Between(20, 60));
}

void ScriptedPlay::Throw(int32_t facing) {
  Hold(With(Toward(facing, 0), kThrow), Between(20, 80));
  Hold(StateSet{}, Between(100, 300));
}

void ScriptedPlay::Idle(int32_t ms) { Hold(StateSet{}, ms); }

void ScriptedPlay::Stray() {
  // Drawn in separate statements because C++ leaves the order of evaluating call arguments open;
  // drawn inside the call, a seed could play differently from one compiler to another.
  const int32_t dx = Between(-1, 1);
  const int32_t dz = Between(-1, 1);
  Walk(dx, dz, Between(150, 400));
}

void ScriptedPlay::Plan(const View& view) {
  // Latches: once the Idle style has seen an enemy it presses nothing more, even after that enemy
  // is gone.
  stilled_ = stilled_ || (style_ == Style::Idle && view.enemy);
  if (stilled_) {
    Idle(Between(100, 400));
    return;
  }
  if (!view.player) {
    // Score tally, name entry, or a player down: mostly wait, now and then
    // a punch (which confirms a letter).
    if (Draw(4) == 0) Hold(With(StateSet{}, kPunch), Between(30, 60));
    Idle(Between(100, 400));
    return;
  }
  // Drawn before the enemy test, so it uses up draws in a fight as well.
  const int32_t wander = Draw(5) == 0 ? (Draw(2) == 0 ? 1 : -1) : 0;
  if (!view.enemy) {
    // No enemy about: stroll while exploring, then make for the exit on the right.
    if (elapsed_ < exploreMs_) {
      const int32_t x = Draw(2) == 0 ? 1 : -1;
      const int32_t z = Between(-1, 1);
      facing_ = x;
      const uint32_t r = Draw(100);
      if (r < 45) Walk(x, z, Between(300, 1000));
      else if (r < 60) Run(x, z, Between(300, 800));
      else if (r < 70) Jump(x, z);
      else if (r < 85) Attack(facing_);
      else if (r < 93) Command(facing_);
      else Idle(Between(100, 500));
      return;
    }
    facing_ = 1;
    const uint32_t r = Draw(100);
    if (r < 58) Walk(1, wander, Between(400, 1200));
    else if (r < 78) Run(1, wander, Between(400, 1000));
    else if (r < 86) Jump(1, wander);
    else if (r < 93) Attack(facing_);
    else Command(facing_);
    return;
  }
  const int32_t dx = view.enemyPos.X - view.playerPos.X;
  const int32_t dz = view.enemyPos.Z - view.playerPos.Z;
  const int32_t ax = std::abs(dx), az = std::abs(dz);
  // Straight above or below the enemy the last facing is kept, so facing_ does not become 0.
  if (dx != 0) facing_ = dx > 0 ? 1 : -1;
  const int32_t hz = az < 6 ? 0 : dz;  // depth steering once roughly in line
  const bool near = ax < 70 && az < 14;
  const uint32_t r = Draw(100);
  if (style_ == Style::Passive) {
    // When near, only depth is steered; with the depth gap under 6 as well, this walk is a plain
    // wait.
    if (r < 30) Walk(near ? 0 : dx, hz, Between(200, 600));
    else if (r < 55) Idle(Between(300, 900));
    else if (r < 75) Guard();
    else if (r < 85) Stray();
    else if (r < 90) Jump(dx, 0);
    else if (r < 93) Attack(facing_);
    else Idle(Between(100, 300));
    return;
  }
  if (!near) {
    // Nearly in column, only depth is steered: an enemy 10 to the right and 50 deeper gets down
    // alone. Not being near with ax under 30 means az is at least 14, so hz is not 0 here.
    if (r < 55) Walk(ax < 30 ? 0 : dx, hz, Between(200, 700));
    else if (r < 72) Run(dx, hz, Between(200, 600));
    else if (r < 79) Jump(dx, hz);
    else if (r < 88) Command(facing_);
    else Stray();
    return;
  }
  if (r < 35) Attack(facing_);
  else if (r < 52) Command(facing_);
  else if (r < 60) Throw(facing_);
  else if (r < 68) Guard();
  else if (r < 74) Jump(dx, 0);
  else if (r < 84) Stray();
  else if (r < 92) {
    Walk(facing_, 0, Between(20, 40));
    Attack(facing_);
  } else {
    Idle(Between(100, 300));
  }
}

ScriptFrame ScriptedPlay::Next(const View& view) {
  // Queued holds run out before the view is used again, so an act may aim at where the enemy was.
  // Every path through Plan must queue something, as front() is read next.
  if (plan_.empty()) Plan(view);
  ScriptFrame f;
  f.input = plan_.front().input;
  f.step = NextStep();
  elapsed_ += f.step;
  heldFor_ += f.step;
  // Durations are minimums, and the surplus is dropped: a 50 ms hold with steps of 33 and 33 lasts
  // two frames, and the next hold starts from 0. Even a hold shorter than one step is thus seen
  // for a frame.
  if (heldFor_ >= plan_.front().ms) {
    plan_.pop_front();
    heldFor_ = 0;
  }
  return f;
}

}  // namespace replaycheck
