// Draws a panel of controls with the 2D library and presents it.
#pragma once
#include <cstdint>
#include <memory>

#include "gfx/EngineInterface.h"
#include "platform/Platform.h"
#include "shell/Widgets.h"

class LauncherRenderer {
 public:
  explicit LauncherRenderer(plat::Platform& platform);
  ~LauncherRenderer();
  // Draws the panel into a width x height picture and presents it.
  void Draw(TPanel& panel, int32_t width, int32_t height);
  // The last picture drawn (for tests); nullptr before the first.
  TK5GL2DSurface* Surface() { return surface_.get(); }
  int frames = 0;

 private:
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color);
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color);
  void Bevel(const TControl& c, bool sunken);
  void Text(const TControl& c, int32_t x, int32_t y, plat::ColorRef color, bool bold);
  void DrawCheckBox(const TControl& c, bool focused);
  void DrawButton(const TControl& c, bool focused, bool pressed);
  void DrawToggle(const TControl& c, bool pressed);
  void DrawGlyph(int32_t glyph, int32_t cx, int32_t cy);

  plat::Platform& platform_;
  std::unique_ptr<TK5GL2DEngine> engine_;
  std::unique_ptr<TK5GL2DSurface> surface_;
};
