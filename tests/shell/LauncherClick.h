// A mouse click queued on the centre of a named launcher control.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "shell/Widgets.h"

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
