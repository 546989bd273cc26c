/*
 * Sets up the default key bindings and guards access to the key table. An index outside the table
 * is ignored when writing and reads as 0, the same value as an empty slot.
 */
#include "platform/Input.h"

#include "platform/VirtualKeys.h"

namespace plat {

InputBase::InputBase() {
  // The form's table before the game start overwrites it.
  assigns_[isUp] = {'K', VK_UP, VK_NUMPAD8};
  assigns_[isDown] = {'J', VK_DOWN, VK_NUMPAD2};
  assigns_[isLeft] = {'H', VK_LEFT, VK_NUMPAD4};
  assigns_[isRight] = {'L', VK_RIGHT, VK_NUMPAD6};
  // IsButton(1) is 4 + 1 - 1 = 4, the first state after the directions.
  assigns_[IsButton(1)] = {VK_SPACE, VK_NUMPAD0, 0};
  assigns_[IsButton(2)] = {VK_RETURN, VK_NUMPAD5, 0};
  assigns_[IsButton(9)] = {VK_F2, 0, 0};
}

void InputBase::SetKeyAssign(int state, int slot, int32_t vk) {
  if (state < 0 || state >= kInputStateCount || slot < 0 || slot >= kKeySlots) return;
  assigns_[size_t(state)][size_t(slot)] = vk;
}

int32_t InputBase::KeyAssign(int state, int slot) const {
  if (state < 0 || state >= kInputStateCount || slot < 0 || slot >= kKeySlots) return 0;
  return assigns_[size_t(state)][size_t(slot)];
}

}  // namespace plat
