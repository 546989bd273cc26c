// Feeds a script of input state sets with times into a key manager and prints
// the events it records and the commands it recognises, e.g.
//   {{0, ""}, {16, "D"}, {33, "D R"}, {50, "R"}, {66, "R K"}}
//   -> "16 -/D, 33 -/DR, 50 -/R, 66 K/R #9 clear"
// Keys of a frame (space-separated): L U R D for the direction keys, P K G J T
// for buttons 1-5, B6, E (7, Enter), X (8, Escape), or Bn for button n.
#pragma once
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/KeyManager.h"

namespace keytrace {

struct Frame {
  int32_t time;
  std::string keys;
};
using Script = std::vector<Frame>;

// A named script and the trace it should give.
struct TraceCase {
  const char* name;
  Script script;
  const char* expected;
};

inline plat::StateSet StatesOf(const std::string& keys) {
  plat::StateSet s{};
  std::istringstream in(keys);
  std::string k;
  while (in >> k) {
    int state;
    if (k == "U") state = plat::isUp;
    else if (k == "D") state = plat::isDown;
    else if (k == "L") state = plat::isLeft;
    else if (k == "R") state = plat::isRight;
    else if (k == "P") state = plat::IsButton(1);
    else if (k == "K") state = plat::IsButton(2);
    else if (k == "G") state = plat::IsButton(3);
    else if (k == "J") state = plat::IsButton(4);
    else if (k == "T") state = plat::IsButton(5);
    else if (k == "E") state = plat::IsButton(7);
    else if (k == "X") state = plat::IsButton(8);
    else if (k.size() > 1 && k[0] == 'B') state = plat::IsButton(std::stoi(k.substr(1)));
    else throw std::invalid_argument("unknown key " + k);
    plat::SetState(s, state, true);
  }
  return s;
}

inline std::string ButtonName(uint8_t b) {
  switch (b) {
    case bcPunch: return "P";
    case bcKick: return "K";
    case bcGuard: return "G";
    case bcJump: return "J";
    case bcThrow: return "T";
    case bcPunchKick: return "PK";
    case bcPunchGuard: return "PG";
    case bcKickGuard: return "KG";
    case bcNone: return "-";
    case bcAny: return "*";
    default: return std::to_string(b);
  }
}

inline std::string DirName(uint8_t d) {
  static const char* const names[] = {"N", "U", "D", "L", "R", "UR", "UL", "DR", "DL"};
  if (d < 9) return names[d];
  if (d == dcAny) return "*";
  if (d == dcAnyDown) return "d";
  if (d == dcAnyUp) return "u";
  return std::to_string(d);
}

inline std::string StepName(const TStepRec& e) { return ButtonName(e.Button) + "/" + DirName(e.Dir); }

// Runs one frame; appends "time event [#id [clear]]" to out when an event is made.
inline void Step(TKeyManager& km, const Frame& f, std::vector<std::string>& out) {
  const int32_t slot = km.HistoryLen;
  const int32_t skills = km.Skills.Count();
  km.History[size_t(slot)].Button = 0xFF;  // marks the slot the next event fills
  km.Update(StatesOf(f.keys), f.time);
  const TStepRec& e = km.History[size_t(slot)];
  if (e.Button == 0xFF) return;
  std::string line = std::to_string(f.time) + " " + StepName(e);
  if (km.Skills.Count() > skills) {
    line += " #" + std::to_string(km.Skills.Items(km.Skills.Count() - 1).Id);
    if (km.HistoryLen == 0) line += " clear";
  }
  out.push_back(line);
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : ", ") + l;
  return s;
}

inline std::vector<std::string> TraceLines(TKeyManager& km, const Script& script) {
  std::vector<std::string> out;
  for (const Frame& f : script) Step(km, f, out);
  return out;
}

inline std::string Trace(TKeyManager& km, const Script& script) { return Join(TraceLines(km, script)); }

// A fresh key manager without an input component.
inline std::string Trace(const Script& script) {
  TKeyManager km(nullptr);
  return Trace(km, script);
}

// Frames with `keys` at time t0, t0 + dt, ... (n frames).
inline Script Repeat(int32_t t0, int32_t dt, int n, const std::vector<std::string>& cycle) {
  Script s;
  for (int i = 0; i < n; ++i) s.push_back({t0 + i * dt, cycle[size_t(i) % cycle.size()]});
  return s;
}

inline Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace keytrace
