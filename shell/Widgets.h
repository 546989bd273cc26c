// A small kit of window controls drawn by the game's own renderer: labels,
// check boxes, push buttons, flat toggle buttons and static text, with mouse
// hit tests and keyboard focus.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pixels.h"
#include "platform/Window.h"

struct TControl {
  enum Kind { Label, CheckBox, Button, Toggle, StaticText };
  Kind kind = Label;
  std::string name;
  std::string caption;  // CP932
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool visible = true;
  bool enabled = true;
  bool checked = false;  // check box ticked, toggle down
  bool bold = false;
  bool centred = false;
  plat::ColorRef textColor = plat::Rgb(0, 0, 0);
  plat::ColorRef background = plat::Rgb(212, 208, 200);
  int32_t glyph = -1;  // toggles: which picture to draw
  std::function<void()> onClick;

  bool Focusable() const { return visible && enabled && (kind == CheckBox || kind == Button || kind == Toggle); }
  bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The controls of one client area and their focus and mouse state.
class TPanel {
 public:
  TControl& Add(TControl c) {
    controls_.push_back(std::move(c));
    return controls_.back();
  }
  TControl* Find(const std::string& name);
  std::vector<TControl>& Controls() { return controls_; }
  int Focus() const { return focus_; }
  void SetFocus(int i) { focus_ = i; }
  // Moves the focus to the next (or previous) focusable control.
  void MoveFocus(int dir);
  // Mouse and keys (Tab, arrows, Space, Enter). Returns true when used.
  bool HandleEvent(const plat::WindowEvent& e);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  int Pressed() const { return pressed_; }
  // Activates control i as a click would.
  void Activate(int i);

 private:
  std::vector<TControl> controls_;
  int focus_ = -1;
  int pressed_ = -1;  // control under a held mouse button
  bool enabled_ = true;
};
