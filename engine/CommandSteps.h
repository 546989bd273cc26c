// Input events and command step patterns: the event record, the step builders
// and the matcher of one event against one pattern.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Button codes of an event.
enum : uint8_t {
  bcPunch = 0,
  bcKick = 1,
  bcGuard = 2,
  bcJump = 3,
  bcThrow = 4,
  bcPunchKick = 20,
  bcPunchGuard = 21,
  bcKickGuard = 22,
  bcNone = 31,
  bcAny = 32,  // patterns only
};

// Direction codes of an event; 12..14 occur in patterns only.
enum : uint8_t {
  dcNone = 0,
  dcUp = 1,
  dcDown = 2,
  dcLeft = 3,
  dcRight = 4,
  dcUpRight = 5,
  dcUpLeft = 6,
  dcDownRight = 7,
  dcDownLeft = 8,
  dcAny = 12,
  dcAnyDown = 13,
  dcAnyUp = 14,
};

using TTaps = std::array<int32_t, 8>;

// An input event, or a command step when read as a pattern: Taps entries are
// -1 (any) or the required tap count modulo 5; Time is the command's limit in
// its last step and unused in the others.
struct TStepRec {
  uint8_t Button = 0;
  uint8_t Dir = 0;
  int32_t Time = 0;
  TTaps Taps{};
};

inline constexpr TTaps AnyTaps = {-1, -1, -1, -1, -1, -1, -1, -1};

TStepRec MakeStep(uint8_t Button, uint8_t Dir, int32_t Time);
TStepRec MakeStepTaps(uint8_t Button, uint8_t Dir, int32_t Time, const TTaps& Taps);
// All -1 except entry Index = Value when 0 <= Index < 8.
TTaps MakeTaps(int32_t Index, int32_t Value);

// True when event E fits pattern P in button, direction and taps.
bool MatchStep(const TStepRec& E, const TStepRec& P);
