/*
 * Polls the keyboard and the open game devices into the one key set states_. Each Update empties
 * that set and, unless the focus check ends it early, applies the keys first and then each open
 * device. Between updates an SDL event watch hands key-downs to KeyPressed. DeviceAdded and
 * DeviceRemoved maintain devices_, which owns the open SDL handles.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

#include "platform/sdl/KeyMap.h"

namespace plat::sdl {

SdlInput::SdlInput(SdlContext& ctx) : ctx_(ctx) {
  ctx_.input = this;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) DeviceAdded(i);
  SDL_AddEventWatch(WatchEvent, this);
}

SdlInput::~SdlInput() {
  // The watch holds a raw pointer to this object, so it is removed before anything else is taken
  // down.
  SDL_DelEventWatch(WatchEvent, this);
  for (Device& d : devices_) {
    if (d.controller) SDL_GameControllerClose(d.controller);
    else if (d.joystick) SDL_JoystickClose(d.joystick);
  }
  // Another input may have registered itself in the context since; its pointer is left alone.
  if (ctx_.input == this) ctx_.input = nullptr;
}

int SDLCALL SdlInput::WatchEvent(void* self, SDL_Event* ev) {
  if (ev->type == SDL_KEYDOWN && !ev->key.repeat) {
    // The same code as the window's key events give.
    static_cast<SdlInput*>(self)->KeyPressed(VkFromKeysym(ev->key.keysym));
  }
  return 1;
}

void SdlInput::DeviceAdded(int deviceIndex) {
  // A device index is only a position in the current list. The instance id stays with the device
  // while it is connected, so it serves as the identity here and in DeviceRemoved.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;
  for (const Device& d : devices_)
    if (d.id == id) return;  // a controller reports itself as a joystick too
  Device d;
  d.id = id;
  if (SDL_IsGameController(deviceIndex)) d.controller = SDL_GameControllerOpen(deviceIndex);
  if (!d.controller) d.joystick = SDL_JoystickOpen(deviceIndex);
  if (d.controller || d.joystick) devices_.push_back(d);
}

void SdlInput::DeviceRemoved(SDL_JoystickID instance) {
  auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.id == instance; });
  if (it == devices_.end()) return;
  if (it->controller) SDL_GameControllerClose(it->controller);
  else if (it->joystick) SDL_JoystickClose(it->joystick);
  devices_.erase(it);
}

void SdlInput::Update() {
  states_ = {};
  bool active = ctx_.window && ctx_.shown &&
                (ctx_.focused || (SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_INPUT_FOCUS) != 0);
  if (activeOnly_ && !active) {
    DropKeyPresses();
    return;
  }
  // Refreshes the array behind SDL_GetKeyboardState, and lets the watch see newly arrived
  // key-downs before ApplyKeys runs.
  SDL_PumpEvents();
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  ApplyKeys([&](int32_t vk) {
    SDL_Scancode sc[2];
    int n = 0;
    if (vk >= 'A' && vk <= 'Z') {
      // Letters follow the keyboard layout.
      SDL_Scancode s = SDL_GetScancodeFromKey(SDL_Keycode(SDLK_a + (vk - 'A')));
      // For 'A' on a French AZERTY layout this is the scancode of the key marked Q on a US
      // keyboard. A letter the layout lacks leaves n at 0, so the key table decides.
      if (s != SDL_SCANCODE_UNKNOWN) sc[n++] = s;
    }
    if (n == 0) n = ScancodesForVk(vk, sc);
    for (int i = 0; i < n; ++i)
      if (int(sc[i]) < count && keys[sc[i]]) return true;
    return false;
  });
  for (const Device& d : devices_) {
    if (d.controller) {
      ControllerSnapshot c;
      c.leftX = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_LEFTX);
      c.leftY = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_LEFTY);
      c.triggerLeft = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
      c.triggerRight = SDL_GameControllerGetAxis(d.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        c.buttons[size_t(b)] = SDL_GameControllerGetButton(d.controller, SDL_GameControllerButton(b)) != 0;
      MapController(c, states_);
    } else if (d.joystick) {
      JoystickSnapshot j;
      int axes = std::min(SDL_JoystickNumAxes(d.joystick), 2);
      for (int a = 0; a < axes; ++a) j.axes.push_back(SDL_JoystickGetAxis(d.joystick, a));
      if (SDL_JoystickNumHats(d.joystick) > 0) j.hat = SDL_JoystickGetHat(d.joystick, 0);
      int buttons = std::min(SDL_JoystickNumButtons(d.joystick), 32);
      for (int b = 0; b < buttons; ++b) j.buttons.push_back(SDL_JoystickGetButton(d.joystick, b) != 0);
      MapJoystick(j, states_);
    }
  }
}

}  // namespace plat::sdl
