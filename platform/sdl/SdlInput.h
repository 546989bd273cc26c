// Input on SDL2: the keyboard state through the key table, and every
// connected game controller (plain joysticks as a fallback), hot-plugged.
// Key presses between polls are latched (a quick tap is never lost).
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/Input.h"
#include "platform/sdl/SdlContext.h"

namespace plat::sdl {

class SdlInput : public InputBase {
 public:
  explicit SdlInput(SdlContext& ctx);
  ~SdlInput() override;
  void Update() override;
  // The set is empty while the window is not focused (on by default).
  void SetActiveOnly(bool on) { activeOnly_ = on; }
  // Device hot-plug, from the window's events (device index / instance id).
  void DeviceAdded(int deviceIndex);
  void DeviceRemoved(SDL_JoystickID instance);
  int DeviceCount() const { return int(devices_.size()); }

 private:
  struct Device {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the plain joystick when no controller mapping
    SDL_JoystickID id = -1;
  };
  // Sees every key-down as SDL queues it, so that a key pressed and
  // released between two polls still counts at the next one.
  static int SDLCALL WatchEvent(void* self, SDL_Event* ev);

  SdlContext& ctx_;
  bool activeOnly_ = true;
  std::vector<Device> devices_;
};

}  // namespace plat::sdl
