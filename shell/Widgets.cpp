/*
 * Turns mouse and key events into focus changes and clicks on a panel's controls. A mouse click
 * needs press and release on the same control, while Space and Enter act on the focused one; both
 * paths end in Activate.
 */
#include "shell/Widgets.h"

#include "platform/VirtualKeys.h"

TControl* TPanel::Find(const std::string& name) {
  for (TControl& c : controls_)
    if (c.name == name) return &c;
  return nullptr;
}

void TPanel::MoveFocus(int dir) {
  int n = int(controls_.size());
  if (n == 0) return;
  int i = focus_;
  // At most n tries, so a panel with no focusable control ends the loop with the focus unchanged.
  for (int k = 0; k < n; ++k) {
    i = (i + dir + n) % n;
    if (i < 0) i = 0;
    if (controls_[size_t(i)].Focusable()) {
      focus_ = i;
      return;
    }
  }
}

void TPanel::Activate(int i) {
  if (i < 0 || i >= int(controls_.size())) return;
  TControl& c = controls_[size_t(i)];
  if (!c.Focusable()) return;
  // The box flips before onClick runs, so the handler sees the new state; a Toggle is not flipped
  // here.
  if (c.kind == TControl::CheckBox) c.checked = !c.checked;
  if (c.onClick) c.onClick();
}

bool TPanel::HandleEvent(const plat::WindowEvent& e) {
  if (!enabled_) return false;
  switch (e.type) {
    case plat::WindowEvent::MouseDown:
      if (e.button != 1) return false;
      pressed_ = -1;
      // There is no early exit: where controls overlap, the one later in the list wins.
      for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].Focusable() && controls_[i].Contains(e.x, e.y)) {
          pressed_ = int(i);
          focus_ = int(i);
        }
      return pressed_ >= 0;
    case plat::WindowEvent::MouseUp: {
      if (e.button != 1) return false;
      int p = pressed_;
      pressed_ = -1;
      if (p >= 0 && controls_[size_t(p)].Contains(e.x, e.y)) {
        Activate(p);
        return true;
      }
      return false;
    }
    case plat::WindowEvent::KeyDown:
      switch (e.vk) {
        case plat::VK_TAB: MoveFocus(e.shift ? -1 : 1); return true;
        case plat::VK_RIGHT:
        case plat::VK_DOWN: MoveFocus(1); return true;
        case plat::VK_LEFT:
        case plat::VK_UP: MoveFocus(-1); return true;
        case plat::VK_SPACE:
        case plat::VK_RETURN:
          if (focus_ < 0) MoveFocus(1);
          Activate(focus_);
          return true;
        default: return false;
      }
    default: return false;
  }
}
