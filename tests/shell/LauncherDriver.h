// The launcher on a headless form: shown and wired to the form's window
// events, and clicks queued on its controls.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/Headless.h"
#include "shell/Launcher.h"
#include "shell/MainForm.h"
#include "shell/Widgets.h"

// A launcher on the form, shown, that gets the form's window events and paints.
inline std::unique_ptr<TLauncher> ShowLauncher(TMainForm& form, plat::Platform& platform) {
  auto launcher = std::make_unique<TLauncher>(form, platform);
  TLauncher* l = launcher.get();
  form.launcherEvent = [l](const plat::WindowEvent& e) { l->HandleEvent(e); };
  form.launcherPaint = [l] { l->Paint(); };
  l->Show();
  return launcher;
}

// A mouse click queued on the centre of a named control.
inline void QueueClick(plat::headless::QueueWindow& window, const char* name, TPanel& p) {
  TControl* c = p.Find(name);
  ASSERT_NE(c, nullptr) << name;
  plat::WindowEvent d;
  d.type = plat::WindowEvent::MouseDown;
  d.button = 1;
  d.x = c->x + c->w / 2;
  d.y = c->y + c->h / 2;
  window.events.push_back(d);
  d.type = plat::WindowEvent::MouseUp;
  window.events.push_back(d);
}
