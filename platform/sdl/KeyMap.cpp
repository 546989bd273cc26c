/*
 * Translates between Windows virtual-key codes and SDL scancodes, and turns controller and
 * joystick snapshots into input states. Both key lookups scan one constant table, so a pair added
 * there works in both directions. The snapshot mappers scale the raw axes, compare them with the
 * dead zone, then add the d-pad or hat and the buttons. They switch states on and clear none, so
 * the caller must pass a set that starts out cleared, and several sources can add to the same set.
 */
#include "platform/sdl/KeyMap.h"

#include "platform/VirtualKeys.h"

namespace plat::sdl {
namespace {

// Windows codes beyond platform/VirtualKeys.h that the keyboard can send.
enum : int32_t {
  kVkCapital = 20, kVkLWin = 91, kVkRWin = 92, kVkApps = 93, kVkNumLock = 144, kVkScroll = 145,
  kVkOem1 = 186, kVkOemPlus = 187, kVkOemComma = 188, kVkOemMinus = 189, kVkOemPeriod = 190,
  kVkOem2 = 191, kVkOem3 = 192, kVkOem4 = 219, kVkOem5 = 220, kVkOem6 = 221, kVkOem7 = 222,
  kVkSnapshot = 44
};

// A scancode occurs once here, so its lookup has one answer. A virtual key may occur twice, and
// ScancodesForVk reports its keys in table order, so the left Shift comes before the right one.
constexpr KeyMapping kTable[] = {
    {'A', SDL_SCANCODE_A}, {'B', SDL_SCANCODE_B}, {'C', SDL_SCANCODE_C}, {'D', SDL_SCANCODE_D},
    {'E', SDL_SCANCODE_E}, {'F', SDL_SCANCODE_F}, {'G', SDL_SCANCODE_G}, {'H', SDL_SCANCODE_H},
    {'I', SDL_SCANCODE_I}, {'J', SDL_SCANCODE_J}, {'K', SDL_SCANCODE_K}, {'L', SDL_SCANCODE_L},
    {'M', SDL_SCANCODE_M}, {'N', SDL_SCANCODE_N}, {'O', SDL_SCANCODE_O}, {'P', SDL_SCANCODE_P},
    {'Q', SDL_SCANCODE_Q}, {'R', SDL_SCANCODE_R}, {'S', SDL_SCANCODE_S}, {'T', SDL_SCANCODE_T},
    {'U', SDL_SCANCODE_U}, {'V', SDL_SCANCODE_V}, {'W', SDL_SCANCODE_W}, {'X', SDL_SCANCODE_X},
    {'Y', SDL_SCANCODE_Y}, {'Z', SDL_SCANCODE_Z},
    {'0', SDL_SCANCODE_0}, {'1', SDL_SCANCODE_1}, {'2', SDL_SCANCODE_2}, {'3', SDL_SCANCODE_3},
    {'4', SDL_SCANCODE_4}, {'5', SDL_SCANCODE_5}, {'6', SDL_SCANCODE_6}, {'7', SDL_SCANCODE_7},
    {'8', SDL_SCANCODE_8}, {'9', SDL_SCANCODE_9},
    {VK_NUMPAD0, SDL_SCANCODE_KP_0}, {VK_NUMPAD1, SDL_SCANCODE_KP_1}, {VK_NUMPAD2, SDL_SCANCODE_KP_2},
    {VK_NUMPAD3, SDL_SCANCODE_KP_3}, {VK_NUMPAD4, SDL_SCANCODE_KP_4}, {VK_NUMPAD5, SDL_SCANCODE_KP_5},
    {VK_NUMPAD6, SDL_SCANCODE_KP_6}, {VK_NUMPAD7, SDL_SCANCODE_KP_7}, {VK_NUMPAD8, SDL_SCANCODE_KP_8},
    {VK_NUMPAD9, SDL_SCANCODE_KP_9}, {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
    {VK_ADD, SDL_SCANCODE_KP_PLUS}, {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD}, {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
    {VK_F1, SDL_SCANCODE_F1}, {VK_F2, SDL_SCANCODE_F2}, {VK_F3, SDL_SCANCODE_F3},
    {VK_F4, SDL_SCANCODE_F4}, {VK_F5, SDL_SCANCODE_F5}, {VK_F6, SDL_SCANCODE_F6},
    {VK_F7, SDL_SCANCODE_F7}, {VK_F8, SDL_SCANCODE_F8}, {VK_F9, SDL_SCANCODE_F9},
    {VK_F10, SDL_SCANCODE_F10}, {VK_F11, SDL_SCANCODE_F11}, {VK_F12, SDL_SCANCODE_F12},
    {VK_LEFT, SDL_SCANCODE_LEFT}, {VK_UP, SDL_SCANCODE_UP}, {VK_RIGHT, SDL_SCANCODE_RIGHT},
    {VK_DOWN, SDL_SCANCODE_DOWN},
    {VK_RETURN, SDL_SCANCODE_RETURN}, {VK_RETURN, SDL_SCANCODE_KP_ENTER},
    {VK_SPACE, SDL_SCANCODE_SPACE}, {VK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {VK_SHIFT, SDL_SCANCODE_LSHIFT}, {VK_SHIFT, SDL_SCANCODE_RSHIFT},
    {VK_CONTROL, SDL_SCANCODE_LCTRL}, {VK_CONTROL, SDL_SCANCODE_RCTRL},
    {VK_MENU, SDL_SCANCODE_LALT}, {VK_MENU, SDL_SCANCODE_RALT},
    {VK_BACK, SDL_SCANCODE_BACKSPACE}, {VK_TAB, SDL_SCANCODE_TAB}, {VK_PAUSE, SDL_SCANCODE_PAUSE},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP}, {VK_NEXT, SDL_SCANCODE_PAGEDOWN}, {VK_END, SDL_SCANCODE_END},
    {VK_HOME, SDL_SCANCODE_HOME}, {VK_INSERT, SDL_SCANCODE_INSERT}, {VK_DELETE, SDL_SCANCODE_DELETE},
    {kVkSnapshot, SDL_SCANCODE_PRINTSCREEN}, {kVkCapital, SDL_SCANCODE_CAPSLOCK},
    {kVkNumLock, SDL_SCANCODE_NUMLOCKCLEAR}, {kVkScroll, SDL_SCANCODE_SCROLLLOCK},
    {kVkLWin, SDL_SCANCODE_LGUI}, {kVkRWin, SDL_SCANCODE_RGUI}, {kVkApps, SDL_SCANCODE_APPLICATION},
    {kVkOem1, SDL_SCANCODE_SEMICOLON}, {kVkOemPlus, SDL_SCANCODE_EQUALS},
    {kVkOemComma, SDL_SCANCODE_COMMA}, {kVkOemMinus, SDL_SCANCODE_MINUS},
    {kVkOemPeriod, SDL_SCANCODE_PERIOD}, {kVkOem2, SDL_SCANCODE_SLASH},
    {kVkOem3, SDL_SCANCODE_GRAVE}, {kVkOem4, SDL_SCANCODE_LEFTBRACKET},
    {kVkOem5, SDL_SCANCODE_BACKSLASH}, {kVkOem6, SDL_SCANCODE_RIGHTBRACKET},
    {kVkOem7, SDL_SCANCODE_APOSTROPHE},
};

// Expects scaled axes. The comparisons are strict, so 50 is still neutral and 51 counts. Negative
// y is up, as SDL reports it.
void SetDirections(int32_t x, int32_t y, StateSet& s) {
  if (x < -kDeadZone) SetState(s, isLeft, true);
  if (x > kDeadZone) SetState(s, isRight, true);
  if (y < -kDeadZone) SetState(s, isUp, true);
  if (y > kDeadZone) SetState(s, isDown, true);
}

}  // namespace

std::span<const KeyMapping> KeyTable() { return kTable; }

// A linear scan is enough for a table this small. 0 is free to mean "unmapped" because no entry
// uses it as a key code.
int32_t VkFromScancode(SDL_Scancode sc) {
  for (const KeyMapping& m : kTable)
    if (m.scancode == sc) return m.vk;
  return 0;
}

// On a French keyboard the key at the US Q position has the symbol a and so gives 'A', while
// VkFromScancode alone would give 'Q'. The subtraction relies on SDLK_a to SDLK_z being
// consecutive.
int32_t VkFromKeysym(const SDL_Keysym& key) {
  // Letters follow the keyboard layout, as the system's key codes do.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return int32_t('A' + (key.sym - SDLK_a));
  // Digits and punctuation stay tied to their position, so a layout that needs Shift for digits
  // still sends '1' from that key.
  return VkFromScancode(key.scancode);
}

// Entries of out past the returned count are left unwritten. VK_RETURN gives the main Enter, then
// the numeric pad's, and returns 2; 'A' fills one entry, and an unmapped code fills none.
int ScancodesForVk(int32_t vk, SDL_Scancode out[2]) {
  int n = 0;
  for (const KeyMapping& m : kTable)
    if (m.vk == vk && n < 2) out[n++] = m.scancode;
  return n;
}

// The division truncates toward zero: raw 1671 gives 50, still inside the dead zone, and 1672
// gives 51, the first value that counts. Raw -32768 comes out as -1000.
int32_t ScaleAxis(int32_t raw) {
  int32_t v = raw * kAxisRange / 32767;
  return v < -kAxisRange ? -kAxisRange : v;
}

// The d-pad buttons fall to the default 0, because MapController treats them as directions
// instead.
int ControllerButtonNumber(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return 1;              // punch
    case SDL_CONTROLLER_BUTTON_B: return 2;              // kick
    case SDL_CONTROLLER_BUTTON_X: return 3;              // guard
    case SDL_CONTROLLER_BUTTON_Y: return 4;              // jump
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 5;   // throw
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 6;
    case SDL_CONTROLLER_BUTTON_START: return 7;          // confirm
    case SDL_CONTROLLER_BUTTON_BACK: return 8;           // cancel
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_GUIDE: return 11;
    default: return 0;
  }
}

// Stick and d-pad are merged, so opposite directions can both be set when the two disagree.
void MapController(const ControllerSnapshot& c, StateSet& s) {
  SetDirections(ScaleAxis(c.leftX), ScaleAxis(c.leftY), s);
  if (c.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP]) SetState(s, isUp, true);
  if (c.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN]) SetState(s, isDown, true);
  if (c.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]) SetState(s, isLeft, true);
  if (c.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) SetState(s, isRight, true);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    int n = ControllerButtonNumber(SDL_GameControllerButton(b));
    if (n > 0 && c.buttons[size_t(b)]) SetState(s, IsButton(n), true);
  }
  // Triggers run 0..32767: past half way they act as the shoulder buttons.
  if (c.triggerLeft > 16384) SetState(s, IsButton(5), true);
  // The comparison is strict, so 16384 itself does not count. A shoulder button and the trigger on
  // its side share one state, which is set while either is held.
  if (c.triggerRight > 16384) SetState(s, IsButton(6), true);
}

void MapJoystick(const JoystickSnapshot& j, StateSet& s) {
  // A device with fewer than two axes reads as centred on the missing ones.
  int32_t x = j.axes.size() > 0 ? ScaleAxis(j.axes[0]) : 0;
  int32_t y = j.axes.size() > 1 ? ScaleAxis(j.axes[1]) : 0;
  SetDirections(x, y, s);
  // A hat diagonal has two bits set, so the four tests are independent.
  if (j.hat & SDL_HAT_UP) SetState(s, isUp, true);
  if (j.hat & SDL_HAT_DOWN) SetState(s, isDown, true);
  if (j.hat & SDL_HAT_LEFT) SetState(s, isLeft, true);
  if (j.hat & SDL_HAT_RIGHT) SetState(s, isRight, true);
  // Index 31 becomes button 32, the last one the input set has; further buttons are ignored.
  for (size_t i = 0; i < j.buttons.size() && i < 32; ++i)
    if (j.buttons[i]) SetState(s, IsButton(int(i) + 1), true);
}

}  // namespace plat::sdl
