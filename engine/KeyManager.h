// Key manager: turns the per-frame input state set into key states, tap
// counts, a direction code and a button code, records every change in an
// event history and recognises commands from it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/CommandSteps.h"
#include "engine/Commands.h"
#include "platform/Input.h"

// Key states.
enum : uint8_t { ksUp = 0, ksHeld = 1, ksReleased = 2, ksPressed = 3 };

// Direction key indices (input states 2, 0, 3, 1).
enum : int32_t { dkLeft = 0, dkUp = 1, dkRight = 2, dkDown = 3 };

constexpr int32_t kHistorySize = 1024;
constexpr int32_t kTapWindow = 400;  // ms

class TKeyManager {
 public:
  // Registers the command table; input may be null (no key-table writes).
  explicit TKeyManager(plat::IInput* input);
  virtual ~TKeyManager();
  TKeyManager(const TKeyManager&) = delete;
  TKeyManager& operator=(const TKeyManager&) = delete;

  // One frame: s is the input state set, t the caller's game clock.
  void Update(const plat::StateSet& s, int32_t t);
  void Reset();
  void ClearHistory();
  void PushEvent(const TStepRec& e);

  // Queries; an index outside the range answers up (0) or False.
  uint8_t ButtonState(int32_t i) const;  // buttons 0..7
  bool ButtonDown(int32_t i) const;      // held latch of buttons 0..6
  bool DirKeyDown(int32_t i) const;      // direction keys 0..3
  uint8_t DirKeyState(int32_t i) const;
  int32_t DirPressTime(int32_t i) const;
  int32_t DirReleaseTime(int32_t i) const;
  int32_t DirKeyCount() const { return DirCount; }

  void AddCommand(std::span<const TStepRec> steps, int32_t id, bool clearFlag);
  void FreeCommands();
  void MatchCommands();
  void SelectCommand();

  bool IsButtonEvent() const;
  bool ButtonCodeChanged() const;

  int32_t Time = 0;
  int32_t DirCount = 0;
  plat::StateSet States{};
  std::array<uint8_t, 8> ButtonStates{};
  std::array<uint8_t, 4> DirStates{};
  int32_t AxisX = 0, AxisY = 0;
  std::array<bool, 8> ButtonWasUp{}, ButtonHeld{};
  std::array<bool, 4> DirWasUp{}, DirHeld{};
  std::array<int32_t, 4> DirPressTimes{}, DirReleaseTimes{};
  std::array<int32_t, 8> ButtonPressTimes{}, ButtonReleaseTimes{};
  std::array<bool, 4> DirDown{};
  TTaps Taps{};
  bool LeftRightBoth = false, UpDownBoth = false;
  uint8_t PrevDirCode = 0, PrevButtonCode = 0;
  std::vector<std::unique_ptr<TCommand>> Commands;
  std::vector<TCommand*> Candidates;  // not owning
  TSkillBuffer Skills;
  std::array<TStepRec, kHistorySize> History{};
  int32_t HistoryLen = 0;
  uint8_t DirCode = 0, ButtonCode = 0;
  plat::IInput* Input = nullptr;  // not owned

 private:
  void WriteKeyTable(int state, int slot, int32_t vk);
};

// Direction code of the axes x (-1 left, +1 right) and y (-1 up, +1 down).
uint8_t DirCodeOf(int32_t x, int32_t y);
// Button code from the key states of buttons 1..8 (indices 0..7).
uint8_t ButtonCodeOf(const std::array<uint8_t, 8>& states);
