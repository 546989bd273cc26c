// The test's seam to the mode stack: for its life, ModeStack observes the
// given stack (which outlives it); the previous stack is back afterwards.
#pragma once
#include "engine/Globals.h"
#include "engine/IntStack.h"

class ScopedModeStack {
 public:
  explicit ScopedModeStack(TIntStack& stack) : previous_(ModeStack) { ModeStack = &stack; }
  ~ScopedModeStack() { ModeStack = previous_; }
  ScopedModeStack(const ScopedModeStack&) = delete;
  ScopedModeStack& operator=(const ScopedModeStack&) = delete;

 private:
  TIntStack* previous_;
};
