// Keyboard and game-controller mapping onto Windows virtual-key codes and the
// 36-state input set. Pure tables and functions, no device access.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Input.h"

namespace plat::sdl {

struct KeyMapping {
  int32_t vk;
  SDL_Scancode scancode;
};

// Every mapped key, by position on a US keyboard (the numeric pad ignores
// NumLock). Shift, Ctrl and Alt appear twice (left and right), Enter twice
// (main and numeric pad).
std::span<const KeyMapping> KeyTable();
// Virtual-key code of a physical key; 0 when unmapped.
int32_t VkFromScancode(SDL_Scancode sc);
// Virtual-key code of a key event: letters by the keyboard layout (the key's
// symbol), every other key by its position (VkFromScancode); 0 when unmapped.
// The window's key events and the input's key-press latch both use it, so a
// key has one code in both.
int32_t VkFromKeysym(const SDL_Keysym& key);
// The physical keys that stand for vk (at most 2); returns the count.
int ScancodesForVk(int32_t vk, SDL_Scancode out[2]);

// Axis range and dead zone of the directions: a raw axis is scaled to
// -kAxisRange..kAxisRange and counts past kDeadZone.
constexpr int kAxisRange = 1000;
constexpr int kDeadZone = 50;
int32_t ScaleAxis(int32_t raw);  // raw -32768..32767

// A game controller's state (SDL's standard layout).
struct ControllerSnapshot {
  int16_t leftX = 0, leftY = 0, triggerLeft = 0, triggerRight = 0;
  std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
};
// Input button (1..32) of a controller button; 0 when it has none.
int ControllerButtonNumber(SDL_GameControllerButton b);
// Sets the states the controller holds (directions from the left stick and
// the d-pad, buttons by ControllerButtonNumber, triggers as buttons 5 and 6).
void MapController(const ControllerSnapshot& c, StateSet& states);

// A plain joystick: axes 0 and 1 and hat 0 are the directions, button i is
// input button i + 1.
struct JoystickSnapshot {
  std::vector<int16_t> axes;
  uint8_t hat = SDL_HAT_CENTERED;
  std::vector<bool> buttons;
};
void MapJoystick(const JoystickSnapshot& j, StateSet& states);

}  // namespace plat::sdl
