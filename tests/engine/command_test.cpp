/*
 * Checks how key input becomes commands: single steps are matched first, then the built-in table
 * is compared row by row with a readable notation, and finally timed key scripts are run through
 * TKeyManager. A script lists times and held keys; each change of keys gives an event such as "66
 * K/R #9 clear", meaning time, button/direction, recognised id and a cleared history. Recognition
 * compares the newest events with each command's steps, so results depend on what came before, and
 * a clear makes the next press start anew. The last test covers the queue type that holds
 * recognised skills.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/CommandSteps.h"
#include "engine/Commands.h"
#include "engine/KeyManager.h"
#include "tests/engine/KeyTrace.h"

namespace {

using keytrace::Script;
using keytrace::Trace;
using keytrace::TraceCase;

TEST(CommandSteps, Builders) {
  TStepRec s = MakeStep(bcKick, dcDown, 200);
  EXPECT_EQ(s.Button, bcKick);
  EXPECT_EQ(s.Dir, dcDown);
  EXPECT_EQ(s.Time, 200);
  EXPECT_EQ(s.Taps, AnyTaps);
  // The first argument picks one of eight counters and the second is the value wanted there; the
  // others stay at -1, which accepts any count. An index outside 0 to 7 gives AnyTaps.
  EXPECT_EQ(MakeTaps(1, 3), (TTaps{-1, 3, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(MakeTaps(7, 0), (TTaps{-1, -1, -1, -1, -1, -1, -1, 0}));
  EXPECT_EQ(MakeTaps(8, 2), AnyTaps);
  EXPECT_EQ(MakeTaps(-1, 2), AnyTaps);
  EXPECT_EQ(MakeStepTaps(bcPunch, dcAny, 100, MakeTaps(0, 2)).Taps[0], 2);
}

TEST(CommandSteps, MatchStep) {
  // Fields starting with e describe the event and those with p the pattern. Matching is not
  // symmetric: a punch with guard satisfies a punch pattern, but a plain punch does not satisfy a
  // punch-with-guard pattern, and a lone guard counts as no button.
  struct Row {
    uint8_t eb, ed;
    int32_t eTap0;
    uint8_t pb, pd;
    int32_t pTap0;
    bool match;
  } rows[] = {
      // buttons
      {bcPunch, dcNone, 0, bcPunch, dcAny, -1, true},
      {bcKick, dcNone, 0, bcPunch, dcAny, -1, false},
      {bcJump, dcNone, 0, bcAny, dcAny, -1, true},
      {bcNone, dcNone, 0, bcAny, dcAny, -1, true},
      {bcPunchGuard, dcNone, 0, bcPunch, dcAny, -1, true},
      {bcKickGuard, dcNone, 0, bcKick, dcAny, -1, true},
      {bcPunchGuard, dcNone, 0, bcGuard, dcAny, -1, false},
      {bcKickGuard, dcNone, 0, bcPunch, dcAny, -1, false},
      {bcPunch, dcNone, 0, bcPunchGuard, dcAny, -1, false},
      {bcGuard, dcNone, 0, bcNone, dcAny, -1, true},
      {bcNone, dcNone, 0, bcGuard, dcAny, -1, false},
      {bcPunchKick, dcNone, 0, bcPunch, dcAny, -1, false},
      // directions
      {bcNone, dcLeft, 0, bcNone, dcLeft, -1, true},
      {bcNone, dcLeft, 0, bcNone, dcRight, -1, false},
      {bcNone, dcDown, 0, bcNone, dcAnyDown, -1, true},
      {bcNone, dcDownRight, 0, bcNone, dcAnyDown, -1, true},
      {bcNone, dcDownLeft, 0, bcNone, dcAnyDown, -1, true},
      {bcNone, dcLeft, 0, bcNone, dcAnyDown, -1, false},
      {bcNone, dcUp, 0, bcNone, dcAnyUp, -1, true},
      {bcNone, dcUpRight, 0, bcNone, dcAnyUp, -1, true},
      {bcNone, dcUpLeft, 0, bcNone, dcAnyUp, -1, true},
      {bcNone, dcNone, 0, bcNone, dcAnyUp, -1, false},
      {bcNone, dcDown, 0, bcNone, dcAnyUp, -1, false},
      // taps modulo 5
      {bcPunch, dcNone, 2, bcPunch, dcAny, 2, true},
      {bcPunch, dcNone, 7, bcPunch, dcAny, 2, true},
      {bcPunch, dcNone, 3, bcPunch, dcAny, 2, false},
      {bcPunch, dcNone, 5, bcPunch, dcAny, 0, true},
      {bcPunch, dcNone, 0, bcPunch, dcAny, 0, true},
  };
  for (const Row& r : rows) {
    TStepRec e = MakeStep(r.eb, r.ed, 0);
    // The 9s fill counters the pattern leaves at -1, so a match also proves that those are
    // ignored. Only counter 0 decides: 7 taps match 2 because 7 modulo 5 is 2.
    e.Taps = {r.eTap0, 9, 9, 9, 9, 9, 9, 9};
    TStepRec p = MakeStepTaps(r.pb, r.pd, 0, MakeTaps(0, r.pTap0));
    EXPECT_EQ(MatchStep(e, p), r.match) << int(r.eb) << "/" << int(r.ed) << " taps " << r.eTap0 << " vs "
                                        << int(r.pb) << "/" << int(r.pd) << " taps " << r.pTap0;
  }
}

// The command table in its written notation: steps button/direction, oldest
// first; [P n] / [K n]: that button's tap counter modulo 5 is n.
struct WrittenRow {
  int32_t id;
  std::string steps;
  // Milliseconds from the first matched event to the last; the span must be below this value, so a
  // row with 0 cannot be recognised.
  int32_t limit;
  bool clear;
};

std::string Row51() {
  // Three steps here and 13 from the loop make 16; the only demand is that the third oldest has no
  // button.
  std::string s = "*/* */* -/*";
  for (int i = 0; i < 13; ++i) s += " */*";
  return s;
}

const std::vector<WrittenRow>& WrittenTable() {
  // The order has to be that of CommandTable, since the test compares by index, and it also
  // settles ties between equal priorities. One id may fill several rows, one for each way of
  // entering the move.
  static const std::vector<WrittenRow> rows = {
      {18, "PK/*", 100, false},
      {37, "*/R */* */R", 200, false},
      {38, "*/L */* */L", 200, false},
      {40, "*/D */* */D", 200, false},
      {39, "*/U */* */U", 200, false},
      {11, "-/D K/*", 200, false},
      {11, "-/D -/* K/*", 200, false},
      {10, "-/u P/U", 200, false},
      {10, "-/u -/* P/*", 200, false},
      {204, "G/*", 400, false},
      {205, "-/U -/* G/*", 400, false},
      {205, "-/U G/*", 300, false},
      {2, "-/u K/U", 500, false},
      {2, "-/u -/* K/*", 400, true},
      {23, "-/D -/* -/U P/*", 1000, false},
      {23, "-/D -/* -/U -/* P/*", 1000, true},
      {4, "-/L -/N -/L K/*", 3000, true},
      {4, "-/R -/N -/R K/*", 3000, true},
      {5, "-/L -/N -/L P/*", 3000, true},
      {5, "-/R -/N -/R P/*", 3000, true},
      {9, "-/D -/DR -/R K/*", 1000, true},
      {9, "-/D -/DL -/L K/*", 1000, true},
      {9, "-/D -/DR -/R -/* K/*", 1000, true},
      {9, "-/D -/DL -/L -/* K/*", 1000, true},
      {0, "-/D -/DR -/R P/*", 1000, true},
      {0, "-/D -/DL -/L P/*", 1000, true},
      {0, "-/D -/DR -/R -/* P/*", 1000, true},
      {0, "-/D -/DL -/L -/* P/*", 1000, true},
      {15, "-/D P/*", 300, false},
      {15, "-/D -/* P/*", 300, false},
      {12, "-/L -/DL -/D -/DR -/R P/R", 1000, true},
      {12, "-/R -/DR -/D -/DL -/L P/L", 1000, true},
      {32, "P/*", 100, false},
      {16, "P/*[P 2]", 100, false},
      {17, "P/*[P 3]", 100, false},
      {10, "P/*[P 4]", 100, false},
      {33, "K/*", 100, false},
      {20, "K/*[K 2]", 100, false},
      {21, "K/*[K 3]", 100, false},
      {22, "K/*[K 4]", 100, false},
      {17, "P/* -/* K/* -/* P/*", 800, false},
      {9, "P/* -/* K/* -/* P/* -/* K/*", 1000, true},
      {13, "P/* -/* P/* -/* K/*", 800, false},
      {14, "P/* -/* P/* -/* K/* -/* K/*", 1000, false},
      {10, "P/* -/* P/* -/* K/* -/* P/*", 1000, true},
      {25, "K/* -/* K/* -/* P/*", 800, false},
      {26, "K/* -/* K/* -/* P/* -/* P/*", 1000, false},
      {22, "K/* -/* K/* -/* P/* -/* K/*", 1000, true},
      {34, "*/R K/*", 0, false},
      {3, "K/* -/* K/* -/* K/* -/* K/*", 400, true},
      {6, "P/* -/* P/* -/* P/* -/* P/*", 400, true},
      {203, Row51(), 1000, true},
  };
  return rows;
}

// Steps of the written notation (limit in the last step).
std::vector<TStepRec> ParseSteps(const std::string& text, int32_t limit) {
  static const std::map<std::string, uint8_t> buttons = {
      {"P", bcPunch}, {"K", bcKick}, {"G", bcGuard}, {"PK", bcPunchKick}, {"-", bcNone}, {"*", bcAny}};
  static const std::map<std::string, uint8_t> dirs = {{"N", dcNone},      {"U", dcUp},         {"D", dcDown},
                                                      {"L", dcLeft},      {"R", dcRight},      {"DR", dcDownRight},
                                                      {"DL", dcDownLeft}, {"*", dcAny},        {"u", dcAnyUp}};
  std::vector<TStepRec> steps;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    TTaps taps = AnyTaps;
    // Extraction splits at blanks, so a tap condition arrives as two tokens and its second half
    // must be read here, before the loop takes it for a step.
    if (size_t open = tok.find('['); open != std::string::npos) {  // "P/*[P" "2]"
      std::string value;
      in >> value;
      // std::stoi stops at the closing bracket, so "2]" gives 2. Punch uses counter 0 and kick
      // counter 1.
      taps = MakeTaps(tok[open + 1] == 'P' ? 0 : 1, std::stoi(value));
      tok = tok.substr(0, open);
    }
    size_t slash = tok.find('/');
    // Using at() makes an unknown symbol throw instead of quietly becoming a zero code.
    steps.push_back(MakeStepTaps(buttons.at(tok.substr(0, slash)), dirs.at(tok.substr(slash + 1)), 0, taps));
  }
  // The limit belongs to the whole command but is kept in its last step, the others having 0. At
  // least one step must have been parsed, as back() needs a non-empty vector.
  steps.back().Time = limit;
  return steps;
}

TEST(CommandTable, FiftyTwoRowsAsWritten) {
  const auto& written = WrittenTable();
  ASSERT_EQ(written.size(), 52u);
  ASSERT_EQ(CommandTable.size(), 52u);
  TKeyManager km(nullptr);
  ASSERT_EQ(km.Commands.size(), 52u);
  for (size_t r = 0; r < 52; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const WrittenRow& w = written[r];
    std::vector<TStepRec> steps = ParseSteps(w.steps, w.limit);
    EXPECT_EQ(CommandTable[r].Id, w.id);
    EXPECT_EQ(CommandTable[r].StepCount, int32_t(steps.size()));
    EXPECT_EQ(CommandTable[r].Limit, w.limit);
    EXPECT_EQ(CommandTable[r].ClearFlag, w.clear);
    const TCommand& c = *km.Commands[r];
    EXPECT_EQ(c.Id, w.id);
    // A command's priority starts out equal to its id.
    EXPECT_EQ(c.Priority, w.id);
    EXPECT_EQ(c.ClearFlag, w.clear);
    EXPECT_EQ(c.Limit(), w.limit);
    ASSERT_EQ(c.Count(), int32_t(steps.size()));
    for (int32_t j = 0; j < c.Count(); ++j) {
      EXPECT_EQ(c.Step(j).Button, steps[size_t(j)].Button) << "step " << j;
      EXPECT_EQ(c.Step(j).Dir, steps[size_t(j)].Dir) << "step " << j;
      EXPECT_EQ(c.Step(j).Time, steps[size_t(j)].Time) << "step " << j;
      EXPECT_EQ(c.Step(j).Taps, steps[size_t(j)].Taps) << "step " << j;
    }
    // Reading one step past either end gives a zeroed step rather than an error.
    EXPECT_EQ(c.Step(c.Count()).Button, 0);
    EXPECT_EQ(c.Step(-1).Time, 0);
  }
}

TEST(CommandRecognition, ScriptedMoves) {
  // In the first case the four steps of row 20 span 16 to 66, which is 50 ms and below 1000, so #9
  // wins over the single-step kick; its clear empties the history and the kick at 100 is a plain
  // #33. In the second case the same steps span 16 to 1016, exactly 1000, so only #33 remains. Row
  // numbers in the names count from 0.
  const TraceCase cases[] = {
      {"quarter circle and kick: row 20 beats row 36 and clears",
       {{0, ""}, {16, "D"}, {33, "D R"}, {50, "R"}, {66, "R K"}, {83, "R"}, {100, "R K"}},
       "16 -/D, 33 -/DR, 50 -/R, 66 K/R #9 clear, 83 -/R, 100 K/R #33"},
      {"quarter circle too slow", {{0, ""}, {16, "D"}, {500, "D R"}, {900, "R"}, {1016, "R K"}},
       "16 -/D, 500 -/DR, 900 -/R, 1016 K/R #33"},
      {"punch taps: 32, 16, 17, 10, then 32 at the fifth",
       {{0, ""}, {100, "P"}, {150, ""}, {300, "P"}, {350, ""}, {500, "P"}, {550, ""}, {700, "P"}, {750, ""},
        {900, "P"}},
       "100 P/N #32, 150 -/N, 300 P/N #16, 350 -/N, 500 P/N #17, 550 -/N, 700 P/N #10, 750 -/N, 900 P/N #32"},
      {"four fast punches: row 50 wins and clears the taps",
       {{0, ""}, {100, "P"}, {150, ""}, {200, "P"}, {250, ""}, {300, "P"}, {350, ""}, {400, "P"}, {450, ""},
        {500, "P"}},
       "100 P/N #32, 150 -/N, 200 P/N #16, 250 -/N, 300 P/N #17, 350 -/N, 400 P/N #6 clear, 450 -/N, 500 P/N #32"},
      {"kick taps", {{0, ""}, {100, "K"}, {150, ""}, {300, "K"}, {350, ""}, {500, "K"}, {550, ""}, {700, "K"}},
       "100 K/N #33, 150 -/N, 300 K/N #20, 350 -/N, 500 K/N #21, 550 -/N, 700 K/N #22"},
      {"row 48 has limit 0 and is never recognised", {{0, "R"}, {0, "R K"}}, "0 -/R, 0 K/R #33"},
      {"guard alone is a no-button step", {{0, ""}, {16, "D G"}, {33, "D K"}}, "16 G/D #204, 33 K/D #11"},
      {"guard step before guard throw", {{0, ""}, {16, "U"}, {33, "U G"}}, "16 -/U, 33 G/U #205"},
      {"punch with guard is a punch step", {{0, "D"}, {16, "D P G"}}, "0 -/D, 16 PG/D #15"},
      {"kick with guard is a kick step", {{0, "D"}, {16, "D K G"}}, "0 -/D, 16 KG/D #11"},
      {"span equal to the limit is rejected", {{0, "D"}, {200, "D K"}}, "0 -/D, 200 K/D #33"},
      {"span just below the limit", {{0, "D"}, {199, "D K"}}, "0 -/D, 199 K/D #11"},
      {"upward step: up-right, then punch up", {{0, "U R"}, {100, "U P"}}, "0 -/UR, 100 P/U #10"},
      {"three events beat two", {{0, "U R"}, {50, "U"}, {100, "U P"}}, "0 -/UR, 50 -/U, 100 P/U #10"},
      {"double tap right", {{0, ""}, {100, "R"}, {150, ""}, {200, "R"}}, "100 -/R, 150 -/N, 200 -/R #37"},
      {"dash step then kick: row 4 clears",
       {{0, ""}, {100, "L"}, {150, ""}, {400, "L"}, {450, "L K"}},
       "100 -/L, 150 -/N, 400 -/L, 450 K/L #4 clear"},
      {"punch and kick together", {{0, ""}, {100, "P K"}}, "100 PK/N #18"},
  };
  for (const TraceCase& c : cases) EXPECT_EQ(Trace(c.script), c.expected) << c.name;
}

TEST(CommandRecognition, SixteenEventsGiveRow51) {
  // Direction changes 60 ms apart that form no shorter command.
  Script s = keytrace::Repeat(0, 60, 16, {"L", "U", "R", "D"});
  TKeyManager km(nullptr);
  std::vector<std::string> lines = keytrace::TraceLines(km, s);
  ASSERT_EQ(lines.size(), 16u);
  // Up to here there are fewer events than the row has steps, so nothing may be recognised.
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(lines[i].find('#'), std::string::npos) << lines[i];
  EXPECT_EQ(lines[15], "900 -/D #203 clear");
  // 1000 ms or more for the 16 events: nothing.
  EXPECT_EQ(Trace(keytrace::Repeat(0, 67, 16, {"L", "U", "R", "D"})).find('#'), std::string::npos);
}

// n events that recognise nothing (a key pressed and released every 500 ms),
// then a punch press with the last frame's keys.
Script IdleThenPunch(int n) {
  Script s = Script{{0, ""}} + keytrace::Repeat(500, 500, n, {"U", ""});
  // The held keys are carried over, so an odd n ends with up held and gives P/U, while an even n
  // gives P/N. The 500 ms gap keeps the preceding up from completing a two-step command.
  s.push_back({s.back().time + 500, s.back().keys + " P"});
  return s;
}

TEST(CommandRecognition, HistoryClearedPast255Events) {
  // The punch is event idle + 1. At 254 and 255 events the history stays; at 256 it is cleared
  // although the row for #32 has no clear flag. The case of 300 shows that unrecognised events let
  // the history grow past 255, and that the clearing comes with the next recognised command.
  struct Row {
    int idle;
    const char* last;
    int32_t historyLen;
  } rows[] = {
      {253, "P/U #32", 254}, {254, "P/N #32", 255}, {255, "P/U #32 clear", 0}, {300, "P/N #32 clear", 0}};
  for (const Row& r : rows) {
    TKeyManager km(nullptr);
    std::vector<std::string> lines = keytrace::TraceLines(km, IdleThenPunch(r.idle));
    ASSERT_EQ(lines.size(), size_t(r.idle) + 1);
    std::string last = lines.back().substr(lines.back().find(' ') + 1);
    EXPECT_EQ(last, r.last) << r.idle;
    EXPECT_EQ(km.HistoryLen, r.historyLen) << r.idle;
    // Clearing resets the tap counters too; otherwise the punch just made would still be counted
    // here.
    if (r.historyLen == 0) {
      EXPECT_EQ(km.Taps[0], 0);
    }
  }
}

TEST(CommandRecognition, SelectionOrder) {
  const std::vector<TStepRec> punch = {MakeStep(bcPunch, dcAny, 100)};
  const std::vector<TStepRec> noneThenPunch = {MakeStep(bcNone, dcAny, 0), MakeStep(bcPunch, dcAny, 100)};
  struct Cmd {
    const std::vector<TStepRec>* steps;
    int32_t id;
    int32_t priority;  // -1: as set (= id)
  };
  struct Row {
    const char* name;
    std::vector<Cmd> cmds;
    int32_t winner;
  } rows[] = {
      {"smaller priority wins", {{&punch, 50, -1}, {&punch, 40, -1}, {&punch, 45, -1}}, 40},
      {"equal priority: table order", {{&punch, 50, 7}, {&punch, 40, 7}}, 50},
      {"more steps beat a smaller priority", {{&punch, 1, -1}, {&noneThenPunch, 99, -1}}, 99},
      {"more steps win whatever the order", {{&noneThenPunch, 99, -1}, {&punch, 1, -1}}, 99},
  };
  for (const Row& r : rows) {
    TKeyManager km(nullptr);
    // The built-in rows are removed so that only the commands of this case compete.
    km.FreeCommands();
    for (const Cmd& c : r.cmds) {
      km.AddCommand(*c.steps, c.id, false);
      // Set after AddCommand, which has already made the priority equal to the id.
      if (c.priority >= 0) km.Commands.back()->Priority = c.priority;
    }
    // At the punch, the one-step command matches the last event and the two-step one matches the
    // events at 10 and 20. Step count is compared first, then the smaller priority, then the
    // position in the table: 99 beats 1 by its extra step, and 40 beats 45 and 50.
    EXPECT_EQ(Trace(km, {{0, "L"}, {10, ""}, {20, "P"}}), "0 -/L, 10 -/N, 20 P/N #" + std::to_string(r.winner))
        << r.name;
    EXPECT_TRUE(km.Candidates.empty());
  }
}

TEST(CommandRecognition, LearnedCommandsGoAfterTheTable) {
  TKeyManager km(nullptr);
  // A learned special: two quarter circles and kick, clear flag set.
  std::vector<TStepRec> steps;
  // The dcAny in the middle takes up the event for releasing the keys between the two quarter
  // circles; without that step the sequence would not line up with the history.
  for (uint8_t d : {dcDown, dcDownRight, dcRight, dcAny, dcDown, dcDownRight, dcRight})
    steps.push_back(MakeStep(bcNone, d, 0));
  steps.push_back(MakeStep(bcKick, dcAny, 1500));
  km.AddCommand(steps, 36, true);
  ASSERT_EQ(km.Commands.size(), 53u);
  EXPECT_EQ(km.Commands.back()->Id, 36);
  EXPECT_EQ(km.Commands.back()->Priority, 36);
  // The eight steps span 50 to 400, which is 350 ms and below 1500. The last four events also
  // satisfy the table's quarter circle and kick, #9, but the learned command has more steps and
  // wins.
  EXPECT_EQ(Trace(km, {{0, ""},
                       {50, "D"},
                       {100, "D R"},
                       {150, "R"},
                       {200, ""},
                       {250, "D"},
                       {300, "D R"},
                       {350, "R"},
                       {400, "R K"}}),
            "50 -/D, 100 -/DR, 150 -/R, 200 -/N, 250 -/D, 300 -/DR, 350 -/R, 400 K/R #36 clear");
}

TEST(CommandRecognition, EmptyTableOrHistoryQueuesNothing) {
  TKeyManager km(nullptr);
  km.FreeCommands();
  // Events are still produced with an empty table; they just carry no id.
  EXPECT_EQ(Trace(km, {{0, ""}, {20, "P"}, {40, ""}, {60, "G"}}), "20 P/N, 40 -/N, 60 G/N");
  EXPECT_EQ(km.Skills.Count(), 0);
  EXPECT_TRUE(km.Candidates.empty());

  TKeyManager fresh(nullptr);
  fresh.MatchCommands();  // empty history
  EXPECT_EQ(fresh.Skills.Count(), 0);
  EXPECT_TRUE(fresh.Candidates.empty());
}

TEST(SkillBuffer, FirstInFirstOut) {
  TSkillBuffer b;
  b.DeleteFirst();  // empty: nothing happens
  b.AddSkill(9, 100);
  b.AddSkill(32, 150);
  b.AddSkill(16, 170);
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Items(0).Id, 9);
  EXPECT_EQ(b.Items(0).Time, 100);
  b.DeleteFirst();
  EXPECT_EQ(b.Items(0).Id, 32);
  EXPECT_EQ(b.Items(1).Id, 16);
  // Two entries remain, so index 2 lies past the end and gives an entry with id -1.
  EXPECT_EQ(b.Items(2).Id, -1);
  b.FreeSkills();
  EXPECT_EQ(b.Count(), 0);
}

}  // namespace
