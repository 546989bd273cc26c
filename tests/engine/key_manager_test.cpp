/*
 * Drives a TKeyManager with scripted key sets and checks the button codes, direction codes, tap
 * counters, event history and recognised commands it derives from them. StatesOf turns key letters
 * into a state set, Update takes that set with a time in milliseconds, and Trace renders the
 * resulting events as text to compare. An Update is judged against the one before it, so many
 * scripts open with an empty frame and times rise from frame to frame. The global operator new is
 * replaced as well, so that the last test can count allocations made during Update.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>

#include "engine/KeyManager.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "tests/engine/KeyTrace.h"

// Counts allocations while gCounting is set. The replacement pair is
// malloc/free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// The replaced operator new serves the whole program, test framework included, so a test raises
// this flag just around the calls it measures.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocs{0};
}  // namespace

// A request for zero bytes asks malloc for one, because malloc(0) may return null and that would
// be taken for exhausted memory and throw. The default array form forwards here, so new[] is
// counted too.
void* operator new(std::size_t n) {
  if (gCounting) ++gAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both forms must release with free, since the memory they receive now comes from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using keytrace::Script;
using keytrace::StatesOf;
using keytrace::Trace;
using keytrace::TraceCase;

// An expected entry reads time, button code, slash, direction code, then # and a number if a
// command was recognised. Frames that change neither code leave no entry: in the first case the
// press at 16 gives "P/N #32", the code falls back at 33 while P is still down, and 50 adds
// nothing.
TEST(KeyManager, EventTraces) {
  const TraceCase cases[] = {
      {"press, return to 31, then nothing", {{0, ""}, {16, "P"}, {33, "P"}, {50, "P"}}, "16 P/N #32, 33 -/N"},
      {"punch held, kick pressed: 0 then 20, release gives 31",
       {{0, ""}, {16, "P"}, {33, "P K"}, {50, "P K"}, {66, "P K"}, {83, "P"}},
       "16 P/N #32, 33 PK/N #18, 83 -/N"},
      {"release after the return to 31 makes no event", {{0, ""}, {16, "P"}, {33, "P"}, {50, ""}}, "16 P/N #32, 33 -/N"},
      {"release right after the press returns to 31", {{0, ""}, {16, "P"}, {33, ""}}, "16 P/N #32, 33 -/N"},
      {"fresh manager: a button down at the first update reads held",
       {{0, "P"}, {16, "P"}, {33, ""}, {50, "P"}}, "50 P/N #32"},
      {"fresh manager: a direction down at the first update is pressed", {{0, "L"}}, "0 -/L"},
      {"left and right cancel", {{0, "L"}, {16, "L R"}, {33, "L R U"}, {50, "R U"}, {66, "R U D"}},
       "0 -/L, 16 -/N, 33 -/U, 50 -/UR, 66 -/R"},
      {"down-left and down-right", {{0, "D L"}, {16, "D R"}}, "0 -/DL, 16 -/DR"},
      {"jump and throw codes", {{0, ""}, {16, "J"}, {33, ""}, {50, "T"}, {66, ""}}, "16 J/N, 33 -/N, 50 T/N, 66 -/N"},
      {"throw with another button is no button", {{0, ""}, {16, "T P"}, {33, ""}}, ""},
      {"buttons 6, 7 and 8 make no event", {{0, ""}, {16, "B6"}, {33, "E"}, {50, "X"}, {66, "P B6"}}, ""},
      {"direction change with a press", {{0, ""}, {16, "D P"}, {33, "D"}}, "16 P/D #32, 33 -/D"},
      {"guard with punch and kick", {{0, ""}, {16, "P G"}, {33, ""}, {50, "K G"}, {66, ""}},
       "16 PG/N #32, 33 -/N, 50 KG/N #33, 66 -/N"},
      {"a new press while punch and kick are held stays 20", {{0, ""}, {16, "P K"}, {33, "P K G"}}, "16 PK/N #18"},
  };
  for (const TraceCase& c : cases) EXPECT_EQ(Trace(c.script), c.expected) << c.name;
}

// A pair with guard needs both buttons pressed in the same update: P held and G newly pressed
// gives 2, not 21. Punch with kick differs, as a held partner counts and even two held buttons
// give 20. Jump loses to a single P, K or G but beats P G and K G.
TEST(KeyManager, ButtonCodes) {
  // pressed in this update, held from before, code
  struct Row {
    const char* pressed;
    const char* held;
    uint8_t code;
  } rows[] = {
      {"P", "", 0},      {"P J", "", 0},     {"K", "", 1},       {"K J", "", 1},      {"G", "", 2},
      {"G J", "", 2},    {"J", "", 3},       {"P G J", "", 3},   {"K G J", "", 3},    {"T", "", 4},
      {"P G", "", 21},   {"K G", "", 22},    {"", "", 31},       {"P B6", "", 31},    {"K E", "", 31},
      {"G X", "", 31},   {"T P", "", 31},    {"T J", "", 31},    {"P K", "", 20},     {"K", "P", 20},
      {"", "P K", 20},   {"X", "P K", 20},   {"G", "P", 2},      {"", "P", 31},
  };
  for (const Row& r : rows) {
    std::array<uint8_t, 8> states{};
    plat::StateSet pressed = StatesOf(r.pressed), held = StatesOf(r.held);
    // States are indexed from 0 while IsButton numbers buttons from 1. Pressed is written after
    // held, so it would win for a button listed in both columns.
    for (int i = 0; i < 8; ++i) {
      if (plat::StateOn(held, plat::IsButton(i + 1))) states[size_t(i)] = ksHeld;
      if (plat::StateOn(pressed, plat::IsButton(i + 1))) states[size_t(i)] = ksPressed;
    }
    EXPECT_EQ(ButtonCodeOf(states), r.code) << "pressed " << r.pressed << " held " << r.held;
  }
}

// The limit itself still counts. Pressed at 10, the counter stands at 410 (400 ms) and clears at
// 411. After a release at 20 it survives 420, and the press at 421 still raises it to 2, because
// no frame with the button up came later than 400 ms. The same holds for the press at 1300.
TEST(KeyManager, TapCountersAndTheWindow) {
  struct Row {
    const char* name;
    std::vector<std::pair<keytrace::Frame, int32_t>> steps;  // frame, punch tap counter after it
  } rows[] = {
      {"held longer than 400 ms resets while down",
       {{{0, ""}, 0}, {{10, "P"}, 1}, {{410, "P"}, 1}, {{411, "P"}, 0}, {{500, ""}, 0}, {{600, "P"}, 1}}},
      {"the window is tested on the frames the button is up",
       {{{0, ""}, 0}, {{10, "P"}, 1}, {{20, ""}, 1}, {{420, ""}, 1}, {{421, "P"}, 2}, {{430, ""}, 2},
        {{830, ""}, 2}, {{831, ""}, 0}, {{832, "P"}, 1}, {{840, ""}, 1}, {{1300, "P"}, 2}}},
  };
  for (const Row& r : rows) {
    TKeyManager km(nullptr);
    for (const auto& [f, taps] : r.steps) {
      km.Update(StatesOf(f.keys), f.time);
      EXPECT_EQ(km.Taps[0], taps) << r.name << " at " << f.time;
    }
  }
}

TEST(KeyManager, KeyStatesAndDirections) {
  TKeyManager km(nullptr);
  km.Update(StatesOf("L R"), 0);
  EXPECT_EQ(km.AxisX, 0);
  EXPECT_EQ(km.AxisY, 0);
  EXPECT_TRUE(km.LeftRightBoth);
  EXPECT_FALSE(km.UpDownBoth);
  EXPECT_EQ(km.DirKeyCount(), 2);
  EXPECT_EQ(km.DirCode, dcNone);
  EXPECT_EQ(km.DirKeyState(dkLeft), ksPressed);
  EXPECT_EQ(km.DirPressTime(dkRight), 0);

  // Left and right cancel on their own axis only, so adding down still gives a direction although
  // three keys are held.
  km.Update(StatesOf("L R D"), 20);
  EXPECT_EQ(km.DirCode, dcDown);
  EXPECT_EQ(km.DirKeyCount(), 3);
  EXPECT_EQ(km.DirKeyState(dkLeft), ksHeld);
  EXPECT_EQ(km.DirKeyState(dkDown), ksPressed);
  EXPECT_EQ(km.DirPressTime(dkDown), 20);

  km.Update(StatesOf("U D"), 40);
  EXPECT_TRUE(km.UpDownBoth);
  EXPECT_FALSE(km.LeftRightBoth);
  EXPECT_EQ(km.DirCode, dcNone);
  EXPECT_EQ(km.DirKeyState(dkLeft), ksReleased);
  EXPECT_EQ(km.DirReleaseTime(dkLeft), 40);
  EXPECT_TRUE(km.DirKeyDown(dkUp));
  EXPECT_FALSE(km.DirKeyDown(dkRight));

  // ButtonDown answers for buttons 1..7 only; ButtonState for all eight.
  km.Update(StatesOf("X E"), 60);
  EXPECT_FALSE(km.ButtonDown(7));
  EXPECT_EQ(km.ButtonState(7), ksPressed);
  EXPECT_TRUE(km.ButtonDown(6));
  km.Update(StatesOf("X"), 100);
  EXPECT_FALSE(km.ButtonDown(7));
  EXPECT_EQ(km.ButtonState(7), ksHeld);
  EXPECT_EQ(km.ButtonState(6), ksReleased);
  EXPECT_EQ(km.ButtonReleaseTimes[6], 100);
  EXPECT_EQ(km.States, StatesOf("X"));
  EXPECT_EQ(km.Time, 100);
}

// All keys are down for two updates, so every real index holds a key that is down and an answer of
// ksUp can only come from the range check.
TEST(KeyManager, QueriesOutOfRangeAnswerUp) {
  TKeyManager km(nullptr);
  km.Update(StatesOf("L U R D P K G J T B6 E X"), 0);
  km.Update(StatesOf("L U R D P K G J T B6 E X"), 10);
  for (int32_t i : {-1, 8, 100, INT_MIN, INT_MAX}) {
    EXPECT_EQ(km.ButtonState(i), ksUp) << i;
    EXPECT_FALSE(km.ButtonDown(i)) << i;
  }
  for (int32_t i : {-1, 4, 1000, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(km.DirKeyDown(i)) << i;
    EXPECT_EQ(km.DirKeyState(i), ksUp) << i;
    EXPECT_EQ(km.DirPressTime(i), 0) << i;
    EXPECT_EQ(km.DirReleaseTime(i), 0) << i;
  }
  // Both the index below the list and the one just past its end yield an entry with Id -1.
  EXPECT_EQ(km.Skills.Items(-1).Id, -1);
  EXPECT_EQ(km.Skills.Items(km.Skills.Count()).Id, -1);
}

// The constructor writes slot 1 of the four directions, while Reset writes all three slots of
// buttons 7 and 8. The slots are zeroed in between, so what is read afterwards must have been put
// there by Reset.
TEST(KeyManager, KeyTableWrites) {
  plat::headless::ScriptedInput in;
  TKeyManager km(&in);
  EXPECT_EQ(in.KeyAssign(plat::isLeft, 1), plat::VK_LEFT);
  EXPECT_EQ(in.KeyAssign(plat::isUp, 1), plat::VK_UP);
  EXPECT_EQ(in.KeyAssign(plat::isRight, 1), plat::VK_RIGHT);
  EXPECT_EQ(in.KeyAssign(plat::isDown, 1), plat::VK_DOWN);
  EXPECT_EQ(in.KeyAssign(plat::isLeft, 0), 'H');  // other slots untouched
  const int enter = plat::IsButton(7), escape = plat::IsButton(8);
  for (int slot = 0; slot < 3; ++slot) {
    in.SetKeyAssign(enter, slot, 0);
    in.SetKeyAssign(escape, slot, 0);
  }
  in.SetKeyAssign(plat::isLeft, 1, 0);
  km.Reset();
  EXPECT_EQ(in.KeyAssign(enter, 0), plat::VK_RETURN);
  EXPECT_EQ(in.KeyAssign(enter, 1), plat::VK_RETURN);
  EXPECT_EQ(in.KeyAssign(enter, 2), plat::VK_SPACE);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(in.KeyAssign(escape, slot), plat::VK_ESCAPE);
  EXPECT_EQ(in.KeyAssign(plat::isLeft, 1), 0);  // the arrows are written at creation only

  // Fed from the input component's polls.
  in.Queue(StatesOf(""));
  // Each in.Update() takes the next queued set. The empty one comes first and makes no event, so
  // the history holds just the press of down.
  in.Queue(StatesOf("D"));
  in.Update();
  km.Update(in.States(), 0);
  in.Update();
  km.Update(in.States(), 16);
  EXPECT_EQ(km.DirCode, dcDown);
  EXPECT_EQ(km.HistoryLen, 1);
}

TEST(KeyManager, WithoutInputComponent) {
  TKeyManager km(nullptr);
  EXPECT_EQ(km.Commands.size(), 52u);
  km.Reset();
  EXPECT_EQ(Trace(km, {{0, ""}, {16, "K"}}), "16 K/N #33");
}

// Trace with a manager continues from its present state. Punch is still latched as held after
// Reset, so the update at 50 gives no punch, while left counts as newly pressed and makes an event
// again.
TEST(KeyManager, ResetKeepsButtonLatchesAndRearmsDirections) {
  TKeyManager km(nullptr);
  EXPECT_EQ(Trace(km, {{0, ""}, {16, "P L"}, {33, "P L"}}), "16 P/L #32, 33 -/L");
  km.Reset();
  EXPECT_EQ(km.Time, 0);
  EXPECT_EQ(km.HistoryLen, 0);
  EXPECT_EQ(km.Skills.Count(), 0);
  EXPECT_EQ(km.Taps[0], 0);
  EXPECT_EQ(km.ButtonCode, bcNone);
  EXPECT_EQ(km.DirCode, dcNone);
  EXPECT_EQ(km.ButtonPressTimes[0], 16);
  EXPECT_EQ(Trace(km, {{50, "P L"}}), "50 -/L");
  EXPECT_EQ(km.ButtonState(0), ksHeld);
  EXPECT_EQ(km.DirKeyState(dkLeft), ksPressed);
}

// Idle events that recognise nothing: a direction key pressed and released
// every 500 ms (n frames after an empty one at 0).
Script Idle(int n, const char* key) { return Script{{0, ""}} + keytrace::Repeat(500, 500, n, {key, ""}); }

TEST(KeyManager, HistoryWrapsAt1024) {
  {
    // The 1024th event wraps the history: its recognition is skipped (it
    // would be row 18, -/L -/N -/L P/*); the next one sees slot 0 only.
    Script s = Idle(1023, "L") + Script{{512000, "L P"}, {512500, "L"}, {512950, "L"}, {513000, "L P"}};
    TKeyManager km(nullptr);
    std::vector<std::string> lines = keytrace::TraceLines(km, s);
    // 1023 idle events plus three: the frame at 512950 changes no code and leaves no line. It does
    // show punch up 450 ms after its release, which clears the tap counter before the press at
    // 513000.
    ASSERT_EQ(lines.size(), 1026u);
    for (size_t i = 0; i < 1023; ++i) ASSERT_EQ(lines[i].find('#'), std::string::npos) << lines[i];
    EXPECT_EQ(lines[1023], "512000 P/L");
    EXPECT_EQ(lines[1024], "512500 -/L");
    EXPECT_EQ(lines[1025], "513000 P/L #32");
    EXPECT_EQ(km.HistoryLen, 2);
  }
  {
    // A quarter circle whose first three events end the history before the wrap.
    Script tail = {{511000, "D"}, {511050, "D R"}, {511100, "R"}, {511150, "R K"}};
    // With 1021 idle events, D, D R and R become events 1022 to 1024, so the kick is the first
    // event after the wrap and matches as a plain kick, #33. The same tail on a fresh manager
    // gives #9.
    TKeyManager km(nullptr);
    std::vector<std::string> lines = keytrace::TraceLines(km, Idle(1021, "L") + tail);
    ASSERT_EQ(lines.size(), 1025u);
    EXPECT_EQ(lines[1024], "511150 K/R #33");
    EXPECT_EQ(Trace(tail), "511000 -/D, 511050 -/DR, 511100 -/R, 511150 K/R #9 clear");
  }
}

TEST(KeyManager, AllocatesOnlyTheRecognisedEntries) {
  {
    // One recognition out of two candidates (rows 20 and 36).
    TKeyManager km(nullptr);
    // The sets are built before counting starts, so that only Update's own allocations are
    // measured.
    std::vector<plat::StateSet> sets;
    for (const char* k : {"", "D", "D R", "R", "R K"}) sets.push_back(StatesOf(k));
    gAllocs = 0;
    gCounting = true;
    for (size_t i = 0; i < sets.size(); ++i) km.Update(sets[i], int32_t(i) * 16);
    gCounting = false;
    ASSERT_EQ(km.Skills.Count(), 1);
    EXPECT_LE(gAllocs.load(), 1);
  }
  TKeyManager km(nullptr);
  // A minute of play at 60 frames per second over a cycle of moves.
  const char* cycle[] = {"",  "D", "D R", "R", "R K", "R",   "",  "P", "",    "P", "", "P",
                         "",  "P", "",    "L", "",    "L",   "K", "",  "P K", "P", "U", "U P",
                         "U", "G", "",    "K", "K G", "",    "T", "",  "J",   "",  "X", ""};
  // The cycle has 36 sets, so 3600 frames play it 100 times. The bound allows one allocation per
  // recognised command, and any growth of the list must fit within it.
  std::vector<plat::StateSet> sets;
  for (const char* k : cycle) sets.push_back(StatesOf(k));
  const int frames = 3600;
  gAllocs = 0;
  gCounting = true;
  for (int i = 0; i < frames; ++i) km.Update(sets[size_t(i) % sets.size()], i * 16);
  gCounting = false;
  const long recognised = km.Skills.Count();
  EXPECT_GT(recognised, 100);
  EXPECT_LE(gAllocs.load(), recognised);

  // No recognised command, no allocation.
  km.Skills.FreeSkills();
  gAllocs = 0;
  gCounting = true;
  // Times start above the last one used, 57584, and the run makes over 3000 events, so the history
  // wraps on the way without allocating. StatesOf runs inside the counted stretch and must not
  // allocate either.
  for (int i = 0; i < frames; ++i) km.Update(StatesOf(i % 2 ? "L" : ""), 100000 + i * 500);
  gCounting = false;
  EXPECT_EQ(km.Skills.Count(), 0);
  EXPECT_EQ(gAllocs.load(), 0);
}

}  // namespace
