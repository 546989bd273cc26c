// Input on SDL2: the keyboard state through the key table, and every
// connected game controller (plain joysticks as a fallback), hot-plugged.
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
  SdlContext& ctx_;
  bool activeOnly_ = true;
  std::vector<Device> devices_;
};

}  // namespace plat::sdl
