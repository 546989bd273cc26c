#include "shell/LauncherRenderer.h"

LauncherRenderer::LauncherRenderer(plat::Platform& platform) : platform_(platform) {}
LauncherRenderer::~LauncherRenderer() = default;

void LauncherRenderer::Draw(TPanel& panel, int32_t width, int32_t height) {
  (void)panel;
  (void)width;
  (void)height;
  (void)platform_;
  ++frames;
}
