/*
 * Turns raw input states into direction and button codes, keeps a history of their changes and
 * recognises command sequences in it. Update does this once per step: it works out key edges and
 * tap counts, appends a record when a code changes, and then matches each command against the
 * newest records. SelectCommand picks one winner and passes its Id to Skills. Commands owns the
 * command objects, while Candidates holds plain pointers to them for the length of one matching
 * pass.
 */
#include "engine/KeyManager.h"

#include "platform/Arith.h"
#include "platform/VirtualKeys.h"

namespace {

// Input state of direction keys Left, Up, Right, Down.
constexpr std::array<int, 4> kDirInputState = {plat::isLeft, plat::isUp, plat::isRight, plat::isDown};

// Turns a down/up level into four states. The pressed or released edge lasts for one call, because
// settling clears the opposite flag and the next call finds just the steady state. The time stamps
// change on edges alone, so they keep the start of the current hold or pause.
void KeyStep(bool down, int32_t t, bool& held, bool& wasUp, uint8_t& state, int32_t& pressTime,
             int32_t& releaseTime) {
  // The steady state of the side now in force, or its edge (stamped at t) when the other side was set.
  auto settle = [&](bool& now, uint8_t steady, bool& other, uint8_t edge, int32_t& stamp) {
    now = true;
    state = steady;
    if (other) {
      other = false;
      state = edge;
      stamp = t;
    }
  };
  if (down) {
    settle(held, ksHeld, wasUp, ksPressed, pressTime);
  } else {
    settle(wasUp, ksUp, held, ksReleased, releaseTime);
  }
}

// Button code of the pressed subset of buttons 1..4, bit i = button i + 1,
// when buttons 1 and 2 are not both down.
constexpr std::array<uint8_t, 16> kPressedCode = {
    bcNone,       // none
    bcPunch,      // 1
    bcKick,       // 2
    bcPunchKick,  // 1+2 (not reached: both down)
    bcGuard,      // 3
    bcPunchGuard, // 1+3
    bcKickGuard,  // 2+3
    bcPunchKick,  // 1+2+3 (not reached)
    bcJump,       // 4
    bcPunch,      // 1+4
    bcKick,       // 2+4
    bcPunchKick,  // 1+2+4 (not reached)
    bcGuard,      // 3+4
    bcJump,       // 1+3+4
    bcJump,       // 2+3+4
    bcPunchKick,  // 1+2+3+4 (not reached)
};

}  // namespace

// Negative y is up, matching the Down minus Up difference in Update. Opposite keys held together
// cancel to 0 there and give no direction on that axis.
uint8_t DirCodeOf(int32_t x, int32_t y) {
  if (y < 0) return x > 0 ? dcUpRight : x < 0 ? dcUpLeft : dcUp;
  if (y > 0) return x > 0 ? dcDownRight : x < 0 ? dcDownLeft : dcDown;
  return x > 0 ? dcRight : x < 0 ? dcLeft : dcNone;
}

uint8_t ButtonCodeOf(const std::array<uint8_t, 8>& states) {
  auto down = [&](size_t i) { return states[i] == ksHeld || states[i] == ksPressed; };
  // Tested first and on held keys as well, so pressing 2 while 1 is already held still gives the
  // combined code. The other codes need a press in this very step.
  if (down(0) && down(1)) return bcPunchKick;
  unsigned pressed = 0;
  for (size_t i = 0; i < 8; ++i)
    if (states[i] == ksPressed) pressed |= 1u << i;
  if (pressed & 0xE0u) return bcNone;  // button 6, 7 or 8
  // The throw button counts when it is the single new press; together with any of buttons 1 to 4
  // the result is none.
  if (pressed & 0x10u) return pressed == 0x10u ? bcThrow : bcNone;
  return kPressedCode[pressed & 0x0Fu];
}

TKeyManager::TKeyManager(plat::IInput* input) : Input(input) {
  // Reset leaves Commands alone, so they are loaded once here and survive later resets.
  Reset();
  WriteKeyTable(plat::isLeft, 1, plat::VK_LEFT);
  WriteKeyTable(plat::isUp, 1, plat::VK_UP);
  WriteKeyTable(plat::isRight, 1, plat::VK_RIGHT);
  WriteKeyTable(plat::isDown, 1, plat::VK_DOWN);
  // One local buffer is overwritten for each row, so a command must keep its own steps once
  // AddCommand returns.
  std::array<TStepRec, kMaxTableSteps> steps;
  for (const TCommandRow& row : CommandTable) {
    int32_t n = row.ToSteps(steps);
    AddCommand(std::span<const TStepRec>(steps.data(), size_t(n)), row.Id, row.ClearFlag);
  }
}

TKeyManager::~TKeyManager() {
  Candidates.clear();
  ClearHistory();
  FreeCommands();
}

void TKeyManager::WriteKeyTable(int state, int slot, int32_t vk) {
  if (Input != nullptr) Input->SetKeyAssign(state, slot, vk);
}

// Clears timing, history, recognised skills and codes, and puts back the fixed Enter, Space and
// Escape keys. Since DirCode returns to none, a direction held through the reset counts as a
// change at the next Update and is recorded again.
void TKeyManager::Reset() {
  Time = 0;
  ClearHistory();
  Skills.FreeSkills();
  Candidates.clear();
  for (size_t i = 0; i < 4; ++i) {
    DirHeld[i] = false;
    DirWasUp[i] = true;
  }
  Taps.fill(0);
  const int enter = plat::IsButton(7), escape = plat::IsButton(8);
  WriteKeyTable(enter, 0, plat::VK_RETURN);
  WriteKeyTable(enter, 1, plat::VK_RETURN);
  WriteKeyTable(enter, 2, plat::VK_SPACE);
  for (int slot = 0; slot < plat::kKeySlots; ++slot) WriteKeyTable(escape, slot, plat::VK_ESCAPE);
  ButtonCode = bcNone;
  PrevButtonCode = bcNone;
  DirCode = dcNone;
  PrevDirCode = dcNone;
}

void TKeyManager::ClearHistory() {
  // Old records stay in the array; they are out of reach because matching reads just below
  // HistoryLen.
  HistoryLen = 0;
  Taps.fill(0);
}

void TKeyManager::PushEvent(const TStepRec& e) {
  History[size_t(HistoryLen)] = e;
  // The mask wraps the length to 0 when the array is full and is correct only while kHistorySize
  // is a power of two. After a wrap the history counts as empty, so MatchCommands returns at once.
  HistoryLen = (HistoryLen + 1) & (kHistorySize - 1);
}

// A return to no button counts as an event; any other code needs a fresh press. Buttons 1 and 2
// held through a Reset therefore give a combined code but no event.
bool TKeyManager::IsButtonEvent() const {
  if (ButtonCode == bcNone) return true;
  for (uint8_t s : ButtonStates)
    if (s == ksPressed) return true;
  return false;
}

bool TKeyManager::ButtonCodeChanged() const { return ButtonCode != PrevButtonCode && IsButtonEvent(); }

void TKeyManager::Update(const plat::StateSet& s, int32_t t) {
  Time = t;
  States = s;
  // Saved before the new code is computed, because the comparison near the end decides whether a
  // record is written.
  PrevDirCode = DirCode;
  DirCount = 0;
  for (size_t i = 0; i < 4; ++i) {
    DirDown[i] = plat::StateOn(s, kDirInputState[i]);
    if (DirDown[i]) ++DirCount;
  }
  const int32_t x = int32_t(DirDown[dkRight]) - int32_t(DirDown[dkLeft]);
  const int32_t y = int32_t(DirDown[dkDown]) - int32_t(DirDown[dkUp]);
  DirCode = DirCodeOf(x, y);
  AxisX = x;
  AxisY = y;
  LeftRightBoth = DirDown[dkLeft] && DirDown[dkRight];
  UpDownBoth = DirDown[dkUp] && DirDown[dkDown];
  for (size_t i = 0; i < 4; ++i)
    KeyStep(DirDown[i], t, DirHeld[i], DirWasUp[i], DirStates[i], DirPressTimes[i], DirReleaseTimes[i]);

  PrevButtonCode = ButtonCode;
  ButtonCode = bcNone;
  std::array<bool, 8> down{};
  for (size_t i = 0; i < 8; ++i) {
    down[i] = plat::StateOn(s, plat::IsButton(int(i) + 1));
    KeyStep(down[i], t, ButtonHeld[i], ButtonWasUp[i], ButtonStates[i], ButtonPressTimes[i],
            ButtonReleaseTimes[i]);
  }
  // A tap run ends once the button has been up, or held down, for longer than kTapWindow. The
  // resets come before the increment, so a new press counts from the cleaned value: two quick taps
  // give 2, and a tap after a long pause gives 1.
  for (size_t i = 0; i < 8; ++i) {
    if (!down[i] && plat::WrapSub(t, ButtonReleaseTimes[i]) > kTapWindow) Taps[i] = 0;
    if (down[i] && plat::WrapSub(t, ButtonPressTimes[i]) > kTapWindow) Taps[i] = 0;
    if (ButtonStates[i] == ksPressed) Taps[i] = plat::WrapAdd(Taps[i], 1);
  }
  ButtonCode = ButtonCodeOf(ButtonStates);

  // Steady input adds nothing and skips matching. A button press normally makes two records, one
  // for the press and one for the next step, when the held button's code falls back to none.
  if (DirCode == PrevDirCode && !ButtonCodeChanged()) return;
  TStepRec e;
  e.Button = ButtonCode;
  e.Dir = DirCode;
  e.Time = t;
  e.Taps = Taps;
  PushEvent(e);
  MatchCommands();
}

// The accessors from here on answer out-of-range indexes with up, false or 0 instead of reading
// past the arrays.
uint8_t TKeyManager::ButtonState(int32_t i) const {
  return i >= 0 && i < 8 ? ButtonStates[size_t(i)] : uint8_t(ksUp);
}

bool TKeyManager::ButtonDown(int32_t i) const { return i >= 0 && i < 7 ? ButtonHeld[size_t(i)] : false; }

bool TKeyManager::DirKeyDown(int32_t i) const { return i >= 0 && i < 4 ? DirDown[size_t(i)] : false; }

uint8_t TKeyManager::DirKeyState(int32_t i) const { return i >= 0 && i < 4 ? DirStates[size_t(i)] : uint8_t(ksUp); }

int32_t TKeyManager::DirPressTime(int32_t i) const { return i >= 0 && i < 4 ? DirPressTimes[size_t(i)] : 0; }

int32_t TKeyManager::DirReleaseTime(int32_t i) const {
  return i >= 0 && i < 4 ? DirReleaseTimes[size_t(i)] : 0;
}

void TKeyManager::AddCommand(std::span<const TStepRec> steps, int32_t id, bool clearFlag) {
  auto c = std::make_unique<TCommand>();
  c->SetSteps(steps, id, clearFlag);
  Commands.push_back(std::move(c));
  // One slot per command is enough, as MatchCommands adds a command at most once and SelectCommand
  // empties the list afterwards.
  Candidates.reserve(Commands.size());  // the recogniser never allocates
}

void TKeyManager::FreeCommands() {
  // Emptied first, since these pointers would dangle once Commands releases its objects.
  Candidates.clear();
  Commands.clear();
}

void TKeyManager::MatchCommands() {
  if (Commands.empty() || HistoryLen == 0) return;
  const TStepRec& newest = History[size_t(HistoryLen - 1)];
  for (const std::unique_ptr<TCommand>& c : Commands) {
    const int32_t n = c->Count();
    if (n == 0 || HistoryLen - n < 0) continue;
    bool matched = true;
    // Compares the last n records with the command's steps, newest first. With 10 records and 3
    // steps, records 9, 8 and 7 meet steps 2, 1 and 0, so the newest input must complete the
    // command.
    for (int32_t j = n - 1; j >= 0; --j) {
      if (!MatchStep(History[size_t(HistoryLen - n + j)], c->Step(j))) {
        matched = false;
        break;
      }
    }
    if (!matched) continue;
    // Time from the first matched record to the newest; it must be strictly below the command's
    // limit.
    const int32_t span = plat::WrapSub(newest.Time, History[size_t(HistoryLen - n)].Time);
    if (span < c->Limit()) Candidates.push_back(c.get());
  }
  SelectCommand();
}

void TKeyManager::SelectCommand() {
  TCommand* best = nullptr;
  for (TCommand* c : Candidates) {
    // More steps win, then the lower Priority value. On a full tie the command added earlier
    // stays, because both comparisons are strict.
    if (best == nullptr || c->Count() > best->Count() ||
        (c->Count() == best->Count() && c->Priority < best->Priority))
      best = c;
  }
  if (best != nullptr) {
    Skills.AddSkill(best->Id, Time);
    // Clearing stops the same inputs from feeding another command and also zeroes the tap counts.
    // Without ClearFlag the records remain and can still form part of a longer command.
    if (best->ClearFlag || HistoryLen > 255) ClearHistory();
  }
  Candidates.clear();
}
