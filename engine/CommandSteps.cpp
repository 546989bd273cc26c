/*
 * Builds step records and tests one input event against one pattern; button, direction and the
 * eight tap counts must each fit, and the first mismatch ends the test.
 */
#include "engine/CommandSteps.h"

#include "platform/Arith.h"

TStepRec MakeStep(uint8_t Button, uint8_t Dir, int32_t Time) {
  return MakeStepTaps(Button, Dir, Time, AnyTaps);
}

TStepRec MakeStepTaps(uint8_t Button, uint8_t Dir, int32_t Time, const TTaps& Taps) {
  TStepRec r;
  r.Button = Button;
  r.Dir = Dir;
  r.Time = Time;
  r.Taps = Taps;
  return r;
}

TTaps MakeTaps(int32_t Index, int32_t Value) {
  TTaps t = AnyTaps;
  if (Index >= 0 && Index < 8) t[size_t(Index)] = Value;
  return t;
}

namespace {

// The test is one-way: an event bcPunchGuard fits a pattern bcPunch, but an event bcPunch does not
// fit a pattern bcPunchGuard.
bool ButtonFits(uint8_t e, uint8_t p) {
  if (e == p || p == bcAny) return true;
  if (e == bcPunchGuard && p == bcPunch) return true;  // punch with guard counts as punch
  if (e == bcKickGuard && p == bcKick) return true;    // kick with guard counts as kick
  if (e == bcGuard && p == bcNone) return true;        // guard alone counts as no button
  return false;
}

bool DirFits(uint8_t e, uint8_t p) {
  if (e == p || p == dcAny) return true;
  if (p == dcAnyDown) return e == dcDown || e == dcDownRight || e == dcDownLeft;
  if (p == dcAnyUp) return e == dcUp || e == dcUpRight || e == dcUpLeft;
  return false;
}

}  // namespace

bool MatchStep(const TStepRec& E, const TStepRec& P) {
  if (!ButtonFits(E.Button, P.Button)) return false;
  if (!DirFits(E.Dir, P.Dir)) return false;
  // Only the event's count is reduced, so a required value must lie in 0..4: an event count of 7
  // fits a required 2.
  for (size_t i = 0; i < 8; ++i)
    if (P.Taps[i] != -1 && P.Taps[i] != plat::Mod(E.Taps[i], 5)) return false;
  return true;
}
