// The game's one window: events (keys as virtual-key codes, mouse, focus,
// close), caption, cursor and window state.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

struct WindowEvent {
  enum Type { None, Quit, KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, FocusGained, FocusLost };
  Type type = None;
  int32_t vk = 0;  // virtual-key code for key events
  bool alt = false, shift = false, ctrl = false;
  int32_t x = 0, y = 0;  // client coordinates in logical pixels for mouse events
  int32_t button = 0;    // 1 left, 2 middle, 3 right
};

class IWindow {
 public:
  virtual ~IWindow() = default;
  // Next pending event; false when none.
  virtual bool PollEvent(WindowEvent& e) = 0;
  // Blocks until an event arrives or timeoutMs passes.
  virtual void WaitEvent(uint32_t timeoutMs) = 0;
  virtual bool IsActive() const = 0;
  virtual void SetCaption(const std::string& cp932) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void Minimize() = 0;
  virtual void SetStayOnTop(bool on) = 0;
};

}  // namespace plat
