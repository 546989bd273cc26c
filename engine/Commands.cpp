/*
 * Turns compact table rows into full step records and stores step lists in commands. A row is
 * expanded by ToSteps, whose result can be handed to SetSteps as a span of the returned length.
 * The time limit travels in the Time of the last step, where TCommand::Limit reads it back.
 */
#include "engine/Commands.h"

// The old steps are cleared before the copy, so the span must not view this command's own Steps.
// Priority is reset to id on each call; a different priority has to be set afterwards.
void TCommand::SetSteps(std::span<const TStepRec> steps, int32_t id, bool clearFlag) {
  FreeSteps();
  Steps.assign(steps.begin(), steps.end());
  Id = id;
  ClearFlag = clearFlag;
  Priority = id;
}

// The static fallback lets the method return a reference for a bad index too. It is no wildcard:
// button 0 is bcPunch, and its zero taps are required counts, not "any". A reference to a real
// step lasts only until Steps changes.
const TStepRec& TCommand::Step(int32_t i) const {
  static const TStepRec none{};
  return i >= 0 && i < Count() ? Steps[size_t(i)] : none;
}

int32_t TCommandRow::ToSteps(std::array<TStepRec, kMaxTableSteps>& out) const {
  for (int32_t i = 0; i < StepCount; ++i) {
    const TStepPattern& p = Steps[size_t(i)];
    // Row 16 with four steps and Limit 3000 gets the times 0, 0, 0, 3000.
    int32_t time = i == StepCount - 1 ? Limit : 0;
    // TapButton -1 lies outside 0..7, so MakeTaps leaves all entries at -1. Row 33 asks for entry
    // 0 = 2 and leaves the other seven open.
    out[size_t(i)] = MakeStepTaps(p.Button, p.Dir, time, MakeTaps(p.TapButton, p.TapValue));
  }
  // Entries of out from StepCount on keep their former content, so a caller must stop at the
  // returned count.
  return StepCount;
}

namespace {

constexpr TStepPattern S(uint8_t button, uint8_t dir) { return TStepPattern{button, dir, -1, -1}; }
constexpr TStepPattern ST(uint8_t button, uint8_t dir, int8_t tapButton, int8_t tapValue) {
  return TStepPattern{button, dir, tapButton, tapValue};
}

// Case matters in these names: U is dcUp alone while u takes the upward diagonals too, and A is
// any direction while Any is any button. A step with o also accepts an event with guard alone, by
// the rule in ButtonFits.
constexpr uint8_t P = bcPunch, K = bcKick, G = bcGuard, PK = bcPunchKick, o = bcNone, Any = bcAny;
constexpr uint8_t N = dcNone, U = dcUp, D = dcDown, L = dcLeft, R = dcRight, DR = dcDownRight,
                  DL = dcDownLeft, A = dcAny, u = dcAnyUp;
constexpr bool yes = true, no = false;

}  // namespace

// Ids may repeat, since several inputs can lead to one command: rows 20 to 23 and 41 all carry id
// 9, with 21 mirroring 20 and 22 adding a free step before the kick. Row 51 uses all 16 places of
// a row, so a longer one needs a larger kMaxTableSteps. A new row also needs kCommandTableRows
// raised.
constexpr std::array<TCommandRow, kCommandTableRows> CommandTable = {{
    /*  0 */ {18, 100, no, {S(PK, A)}},
    /*  1 */ {37, 200, no, {S(Any, R), S(Any, A), S(Any, R)}},
    /*  2 */ {38, 200, no, {S(Any, L), S(Any, A), S(Any, L)}},
    /*  3 */ {40, 200, no, {S(Any, D), S(Any, A), S(Any, D)}},
    /*  4 */ {39, 200, no, {S(Any, U), S(Any, A), S(Any, U)}},
    /*  5 */ {11, 200, no, {S(o, D), S(K, A)}},
    /*  6 */ {11, 200, no, {S(o, D), S(o, A), S(K, A)}},
    /*  7 */ {10, 200, no, {S(o, u), S(P, U)}},
    /*  8 */ {10, 200, no, {S(o, u), S(o, A), S(P, A)}},
    /*  9 */ {204, 400, no, {S(G, A)}},
    /* 10 */ {205, 400, no, {S(o, U), S(o, A), S(G, A)}},
    /* 11 */ {205, 300, no, {S(o, U), S(G, A)}},
    /* 12 */ {2, 500, no, {S(o, u), S(K, U)}},
    /* 13 */ {2, 400, yes, {S(o, u), S(o, A), S(K, A)}},
    /* 14 */ {23, 1000, no, {S(o, D), S(o, A), S(o, U), S(P, A)}},
    /* 15 */ {23, 1000, yes, {S(o, D), S(o, A), S(o, U), S(o, A), S(P, A)}},
    /* 16 */ {4, 3000, yes, {S(o, L), S(o, N), S(o, L), S(K, A)}},
    /* 17 */ {4, 3000, yes, {S(o, R), S(o, N), S(o, R), S(K, A)}},
    /* 18 */ {5, 3000, yes, {S(o, L), S(o, N), S(o, L), S(P, A)}},
    /* 19 */ {5, 3000, yes, {S(o, R), S(o, N), S(o, R), S(P, A)}},
    /* 20 */ {9, 1000, yes, {S(o, D), S(o, DR), S(o, R), S(K, A)}},
    /* 21 */ {9, 1000, yes, {S(o, D), S(o, DL), S(o, L), S(K, A)}},
    /* 22 */ {9, 1000, yes, {S(o, D), S(o, DR), S(o, R), S(o, A), S(K, A)}},
    /* 23 */ {9, 1000, yes, {S(o, D), S(o, DL), S(o, L), S(o, A), S(K, A)}},
    /* 24 */ {0, 1000, yes, {S(o, D), S(o, DR), S(o, R), S(P, A)}},
    /* 25 */ {0, 1000, yes, {S(o, D), S(o, DL), S(o, L), S(P, A)}},
    /* 26 */ {0, 1000, yes, {S(o, D), S(o, DR), S(o, R), S(o, A), S(P, A)}},
    /* 27 */ {0, 1000, yes, {S(o, D), S(o, DL), S(o, L), S(o, A), S(P, A)}},
    /* 28 */ {15, 300, no, {S(o, D), S(P, A)}},
    /* 29 */ {15, 300, no, {S(o, D), S(o, A), S(P, A)}},
    /* 30 */ {12, 1000, yes, {S(o, L), S(o, DL), S(o, D), S(o, DR), S(o, R), S(P, R)}},
    /* 31 */ {12, 1000, yes, {S(o, R), S(o, DR), S(o, D), S(o, DL), S(o, L), S(P, L)}},
    /* 32 */ {32, 100, no, {S(P, A)}},
    /* 33 */ {16, 100, no, {ST(P, A, 0, 2)}},
    /* 34 */ {17, 100, no, {ST(P, A, 0, 3)}},
    /* 35 */ {10, 100, no, {ST(P, A, 0, 4)}},
    /* 36 */ {33, 100, no, {S(K, A)}},
    /* 37 */ {20, 100, no, {ST(K, A, 1, 2)}},
    /* 38 */ {21, 100, no, {ST(K, A, 1, 3)}},
    /* 39 */ {22, 100, no, {ST(K, A, 1, 4)}},
    /* 40 */ {17, 800, no, {S(P, A), S(o, A), S(K, A), S(o, A), S(P, A)}},
    /* 41 */ {9, 1000, yes, {S(P, A), S(o, A), S(K, A), S(o, A), S(P, A), S(o, A), S(K, A)}},
    /* 42 */ {13, 800, no, {S(P, A), S(o, A), S(P, A), S(o, A), S(K, A)}},
    /* 43 */ {14, 1000, no, {S(P, A), S(o, A), S(P, A), S(o, A), S(K, A), S(o, A), S(K, A)}},
    /* 44 */ {10, 1000, yes, {S(P, A), S(o, A), S(P, A), S(o, A), S(K, A), S(o, A), S(P, A)}},
    /* 45 */ {25, 800, no, {S(K, A), S(o, A), S(K, A), S(o, A), S(P, A)}},
    /* 46 */ {26, 1000, no, {S(K, A), S(o, A), S(K, A), S(o, A), S(P, A), S(o, A), S(P, A)}},
    /* 47 */ {22, 1000, yes, {S(K, A), S(o, A), S(K, A), S(o, A), S(P, A), S(o, A), S(K, A)}},
    /* 48 */ {34, 0, no, {S(Any, R), S(K, A)}},
    /* 49 */ {3, 400, yes, {S(K, A), S(o, A), S(K, A), S(o, A), S(K, A), S(o, A), S(K, A)}},
    /* 50 */ {6, 400, yes, {S(P, A), S(o, A), S(P, A), S(o, A), S(P, A), S(o, A), S(P, A)}},
    /* 51 */ {203, 1000, yes,
              {S(Any, A), S(Any, A), S(o, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A),
               S(Any, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A), S(Any, A)}},
}};
