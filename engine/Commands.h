// Commands recognised from the event history, the queue of recognised
// commands, and the constant command table every key manager starts with.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/CommandSteps.h"

// A sequence of step patterns, oldest first; the last step's Time is the
// time limit of the whole sequence.
class TCommand {
 public:
  TCommand() = default;
  virtual ~TCommand() { FreeSteps(); }

  // Copies the steps in order and sets Id, ClearFlag and Priority := Id.
  void SetSteps(std::span<const TStepRec> steps, int32_t id, bool clearFlag);
  void FreeSteps() { Steps.clear(); }
  int32_t Count() const { return int32_t(Steps.size()); }
  // Step i; an index outside 0..Count()-1 gives an all-zero step.
  const TStepRec& Step(int32_t i) const;
  // The last step's Time; 0 for a command without steps.
  int32_t Limit() const { return Steps.empty() ? 0 : Steps.back().Time; }

  std::vector<TStepRec> Steps;
  int32_t Id = 0;
  bool ClearFlag = false;
  int32_t Priority = 0;
};

struct TSkillEntry {
  int32_t Id = 0;
  int32_t Time = 0;
};

// First-in-first-out queue of recognised commands, oldest at index 0.
class TSkillBuffer {
 public:
  virtual ~TSkillBuffer() = default;
  virtual void AddSkill(int32_t id, int32_t time) { Entries.push_back(TSkillEntry{id, time}); }
  void FreeSkills() { Entries.clear(); }
  void DeleteFirst() {
    if (!Entries.empty()) Entries.pop_front();
  }
  int32_t Count() const { return int32_t(Entries.size()); }
  // Entry i; an index outside 0..Count()-1 gives {-1, 0}.
  TSkillEntry Items(int32_t i) const {
    if (i < 0 || i >= Count()) return TSkillEntry{-1, 0};
    return Entries[size_t(i)];
  }

  std::deque<TSkillEntry> Entries;
};

// One step of the constant table: button and direction patterns and at most
// one tap requirement (TapButton -1: all taps any).
struct TStepPattern {
  uint8_t Button = 0;
  uint8_t Dir = 0;
  int8_t TapButton = -1;
  int8_t TapValue = -1;
};

constexpr int kMaxTableSteps = 16;

struct TCommandRow {
  int32_t Id = 0;
  int32_t Limit = 0;
  bool ClearFlag = false;
  int32_t StepCount = 0;
  std::array<TStepPattern, kMaxTableSteps> Steps{};

  constexpr TCommandRow() = default;
  constexpr TCommandRow(int32_t id, int32_t limit, bool clear, std::initializer_list<TStepPattern> steps)
      : Id(id), Limit(limit), ClearFlag(clear), StepCount(int32_t(steps.size())) {
    size_t i = 0;
    for (const TStepPattern& s : steps) Steps[i++] = s;
  }
  // The row as command steps (Time 0 except the last, which holds Limit).
  // Returns the number of steps written to out.
  int32_t ToSteps(std::array<TStepRec, kMaxTableSteps>& out) const;
};

constexpr int kCommandTableRows = 52;
// The commands of every key manager, in registration order.
extern const std::array<TCommandRow, kCommandTableRows> CommandTable;
