// Draws a panel of controls with the 2D library and presents it.
#pragma once
#include <cstdint>

#include "platform/Platform.h"
#include "shell/Widgets.h"

class LauncherRenderer {
 public:
  explicit LauncherRenderer(plat::Platform& platform);
  ~LauncherRenderer();
  void Draw(TPanel& panel, int32_t width, int32_t height);
  int frames = 0;

 private:
  plat::Platform& platform_;
};
