// Input component: one poll per frame gives the 36-state input set.
// States: 0 up, 1 down, 2 left, 3 right, 4..35 buttons 1..32; state n is bit
// (n mod 8) of byte (n div 8) of a 5-byte set.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr int kInputStateCount = 36;
constexpr int kKeySlots = 3;
enum InputState : int { isUp = 0, isDown = 1, isLeft = 2, isRight = 3, isButton1 = 4 };
constexpr int IsButton(int n) { return isButton1 + n - 1; }  // n = 1..32

using StateSet = std::array<uint8_t, 5>;

inline bool StateOn(const StateSet& s, int n) { return (s[size_t(n) >> 3] >> (n & 7)) & 1; }
inline void SetState(StateSet& s, int n, bool on) {
  uint8_t bit = uint8_t(1u << (n & 7));
  if (on) s[size_t(n) >> 3] |= bit; else s[size_t(n) >> 3] &= uint8_t(~bit);
}

// Key presses seen between two polls, by virtual-key code (0..255). A key
// that went down and came up again before the next poll is down at that poll
// and up at the one after, so a quick tap is never lost.
class PressLatch {
 public:
  void Pressed(int32_t vk) {
    if (vk > 0 && vk < kKeys) pressed_.set(size_t(vk));
  }
  // Down at this poll: down now, or pressed since the previous poll.
  bool Down(int32_t vk, bool downNow) const { return downNow || (vk > 0 && vk < kKeys && pressed_.test(size_t(vk))); }
  void Clear() { pressed_.reset(); }

 private:
  static constexpr int32_t kKeys = 256;
  std::bitset<kKeys> pressed_;
};

class IInput {
 public:
  virtual ~IInput() = default;
  // Reads the devices and builds States(): keyboard and joystick merged; empty
  // while the window is not in the foreground.
  virtual void Update() = 0;
  virtual const StateSet& States() const = 0;
  // Key table: three virtual-key codes per state (0 = none).
  virtual void SetKeyAssign(int state, int slot, int32_t vk) = 0;
  virtual int32_t KeyAssign(int state, int slot) const = 0;
  virtual void SetUseDirectInput(bool on) = 0;
};

// Key table and the form's default bindings, shared by the implementations.
class InputBase : public IInput {
 public:
  InputBase();
  const StateSet& States() const override { return states_; }
  void SetKeyAssign(int state, int slot, int32_t vk) override;
  int32_t KeyAssign(int state, int slot) const override;
  void SetUseDirectInput(bool on) override { useDirectInput_ = on; }
  bool UseDirectInput() const { return useDirectInput_; }
  // A key went down between two polls (virtual-key code). It counts as down
  // at the next poll even when it is up again by then.
  void KeyPressed(int32_t vk) { presses_.Pressed(vk); }

 protected:
  // Sets every state whose key table lists a key for which keyDown(vk) holds
  // or that was pressed since the last poll; the presses are then consumed.
  template <class F>
  void ApplyKeys(F keyDown) {
    // Keys pressed before the first poll (in the launcher) are not the game's.
    if (!polled_) presses_.Clear();
    polled_ = true;
    for (int s = 0; s < kInputStateCount; ++s)
      for (int k = 0; k < kKeySlots; ++k) {
        int32_t vk = assigns_[size_t(s)][size_t(k)];
        if (vk != 0 && presses_.Down(vk, keyDown(vk))) SetState(states_, s, true);
      }
    presses_.Clear();
  }
  // A poll that reads no keys (window inactive) forgets the presses too.
  void DropKeyPresses() {
    presses_.Clear();
    polled_ = true;
  }
  StateSet states_{};
  std::array<std::array<int32_t, kKeySlots>, kInputStateCount> assigns_{};
  bool useDirectInput_ = true;
  PressLatch presses_;
  bool polled_ = false;
};

}  // namespace plat
