/*
 * Paints a panel of controls into a palette-indexed picture and hands it to the display. Draw
 * drives everything: it makes a surface when there is none of the wanted size, fills the ground,
 * then sends each visible control to the code for its kind. The helpers share surface_ without
 * checking it, so Draw must have created it before they run. The surface remembers the last colour
 * set, so each shape helper sets its own before drawing. Shapes take palette indices and text
 * takes RGB values, both from kColors.
 */
#include "shell/LauncherRenderer.h"

#include "gfx/TableEffectEngine8.h"

namespace {

// Launcher colours: palette indices of its own colour table.
enum : int32_t { cBlack = 0, cWhite = 1, cFace = 2, cShadow = 3, cRed = 4, cGreen = 5, cLight = 6, cFocus = 7, cDim = 8 };
// Entries are written blue, green, red, so {0, 0, 255, 0} is red. Their order must match the enum
// above, whose values index this array.
const plat::RGBQuad kColors[] = {
    {0, 0, 0, 0},       {255, 255, 255, 0}, {200, 208, 212, 0}, {128, 128, 128, 0}, {0, 0, 255, 0},
    {0, 128, 0, 0},     {240, 240, 240, 0}, {160, 64, 0, 0},    {160, 160, 160, 0},
};

plat::ColorRef ToColorRef(int32_t index) {
  const plat::RGBQuad& q = kColors[index];
  return plat::Rgb(q.red, q.green, q.blue);
}

}  // namespace

// surface_ stays null until the first Draw, which is when the picture size is known.
LauncherRenderer::LauncherRenderer(plat::Platform& platform) : platform_(platform), engine_(MakeEngine8()) {}
LauncherRenderer::~LauncherRenderer() = default;

void LauncherRenderer::Fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color) {
  surface_->SetColor(color);
  engine_->RectangleXYWH(surface_.get(), k5::TK5XYWHRect{x, y, w, h}, dfFill);
}

void LauncherRenderer::Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color) {
  surface_->SetColor(color);
  // Without dfFill the same rectangle call draws just the outline.
  engine_->RectangleXYWH(surface_.get(), k5::TK5XYWHRect{x, y, w, h}, 0);
}

// Light on the top and left with shadow on the bottom and right looks raised; swapping the two
// looks sunken. The -1 keeps the far edges inside the control: x = 10 and w = 20 put the right
// edge at 29.
void LauncherRenderer::Bevel(const TControl& c, bool sunken) {
  int32_t tl = sunken ? cShadow : cWhite, br = sunken ? cWhite : cShadow;
  surface_->SetColor(tl);
  engine_->Line(surface_.get(), c.x, c.y, c.x + c.w - 1, c.y, 0);
  engine_->Line(surface_.get(), c.x, c.y, c.x, c.y + c.h - 1, 0);
  surface_->SetColor(br);
  engine_->Line(surface_.get(), c.x, c.y + c.h - 1, c.x + c.w - 1, c.y + c.h - 1, 0);
  engine_->Line(surface_.get(), c.x + c.w - 1, c.y, c.x + c.w - 1, c.y + c.h - 1, 0);
}

// A negative y asks for vertical centring, and a centred caption overrides x. The canvas is reset
// first because it is shared by all captions and keeps earlier settings.
void LauncherRenderer::Text(const TControl& c, int32_t x, int32_t y, plat::ColorRef color, bool bold) {
  TK5Canvas* canvas = surface_->GetCanvas();
  if (!canvas || c.caption.empty()) return;
  canvas->Reset();
  canvas->SetFontSize(9);
  canvas->Font.bold = bold;
  canvas->SetFontColor(color);
  canvas->SetBrushClear(true);
  int32_t tw = canvas->TextWidth(c.caption), th = canvas->TextHeight(c.caption);
  // With c.x = 10, c.w = 100 and a text width of 40, the text starts at 40.
  if (c.centred) x = c.x + (c.w - tw) / 2;
  if (y < 0) y = c.y + (c.h - th) / 2;
  canvas->TextOut(x, y, c.caption);
}

void LauncherRenderer::DrawCheckBox(const TControl& c, bool focused) {
  // The box is 12 pixels square and centred in the height: a 20 pixel high control puts it 4
  // pixels down.
  int32_t bx = c.x + 2, by = c.y + (c.h - 12) / 2;
  Fill(bx, by, 12, 12, c.enabled ? cWhite : cFace);
  Frame(bx, by, 12, 12, cShadow);
  if (c.checked) {
    surface_->SetColor(cBlack);
    // The tick is two strokes, down to (bx + 5, by + 7) and up to the right; the second pass, one
    // pixel lower, thickens it.
    for (int k = 0; k < 2; ++k) {
      engine_->Line(surface_.get(), bx + 3, by + 5 + k, bx + 5, by + 7 + k, 0);
      engine_->Line(surface_.get(), bx + 5, by + 7 + k, bx + 9, by + 3 + k, 0);
    }
  }
  Text(c, c.x + 16, -1, c.enabled ? ToColorRef(cBlack) : ToColorRef(cDim), c.bold);
  // The focus frame surrounds the caption and leaves the box out, starting one pixel left of the
  // text.
  if (focused) Frame(c.x + 15, c.y, c.w - 15, c.h, cFocus);
}

void LauncherRenderer::DrawButton(const TControl& c, bool focused, bool pressed) {
  Fill(c.x, c.y, c.w, c.h, cFace);
  Frame(c.x, c.y, c.w, c.h, cBlack);
  // The bevel is drawn on a copy shrunk by one pixel on each side, so it does not cover the black
  // outline: a width of 80 becomes 78.
  TControl inner = c;
  inner.x += 1;
  inner.y += 1;
  inner.w -= 2;
  inner.h -= 2;
  Bevel(inner, pressed);
  plat::ColorRef color = c.enabled ? c.textColor : ToColorRef(cDim);
  // Text centres within the control it is given, so moving this copy by one pixel shifts the
  // caption of a pressed button even when x is recomputed.
  TControl t = c;
  if (pressed) {
    t.x += 1;
    t.y += 1;
  }
  Text(t, t.x + 4, -1, color, c.bold);
  if (focused) Frame(c.x + 3, c.y + 3, c.w - 6, c.h - 6, cFocus);
}

// Glyphs 0 to 3 are arrows and 4 to 6 are letters. The value indexes both tables directly, so it
// must stay within 0 to 6.
void LauncherRenderer::DrawGlyph(int32_t glyph, int32_t cx, int32_t cy) {
  surface_->SetColor(cBlack);
  if (glyph <= 3) {
    // Arrow: a filled triangle and a shaft, pointing up, left, right or down.
    static const int32_t dirs[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    int32_t dx = dirs[glyph][0], dy = dirs[glyph][1];
    int32_t px = -dy, py = dx;  // perpendicular
    // The first and last corners are equal, which makes the quad a triangle. For up, (dx, dy) is
    // (0, -1) and (px, py) is (1, 0): the tip is 10 above the centre and the base runs from cx - 8
    // to cx + 8.
    k5::TK5Quad head = {TPoint{cx + dx * 10, cy + dy * 10}, TPoint{cx + px * 8, cy + py * 8},
                        TPoint{cx - px * 8, cy - py * 8}, TPoint{cx + dx * 10, cy + dy * 10}};
    engine_->Quad(surface_.get(), head, dfFill);
    // The shaft runs 9 pixels from the centre away from the tip and is 6 wide.
    k5::TK5Quad shaft = {TPoint{cx + px * 3, cy + py * 3}, TPoint{cx + px * 3 - dx * 9, cy + py * 3 - dy * 9},
                         TPoint{cx - px * 3 - dx * 9, cy - py * 3 - dy * 9}, TPoint{cx - px * 3, cy - py * 3}};
    engine_->Quad(surface_.get(), shaft, dfFill);
    return;
  }
  // Punch, kick, guard: a round button with its letter.
  static const int32_t colors[3] = {cRed, cFocus, cGreen};
  surface_->SetColor(colors[glyph - 4]);
  engine_->Circle(surface_.get(), cx, cy, 11, dfFill);
  surface_->SetColor(cBlack);
  engine_->Circle(surface_.get(), cx, cy, 11, 0);
  // A temporary 24 by 16 control around the centre lets Text do the centring of the letter.
  TControl letter;
  letter.caption.assign(1, glyph == 4 ? 'P' : glyph == 5 ? 'K' : 'G');
  letter.x = cx - 12;
  letter.y = cy - 8;
  letter.w = 24;
  letter.h = 16;
  letter.centred = true;
  Text(letter, letter.x, -1, ToColorRef(cWhite), true);
}

void LauncherRenderer::DrawToggle(const TControl& c, bool pressed) {
  // A held toggle looks the same as a checked one, and its glyph moves one pixel right and down.
  bool down = c.checked || pressed;
  Fill(c.x, c.y, c.w, c.h, down ? cLight : cFace);
  if (down) Bevel(c, true);
  DrawGlyph(c.glyph, c.x + c.w / 2 + (down ? 1 : 0), c.y + c.h / 2 + (down ? 1 : 0));
}

void LauncherRenderer::Draw(TPanel& panel, int32_t width, int32_t height) {
  if (!surface_ || surface_->GetWidth() != width || surface_->GetHeight() != height) {
    // The launcher's own colours, taken into the new surface's colour table;
    // the shared palette is put back for the game.
    TK5LogPalette saved = k5::SharedLogPalette();
    TK5LogPalette& pal = k5::SharedLogPalette();
    // Only these leading palette entries are replaced. PaletteEntry takes red first, unlike the
    // rows of kColors.
    for (size_t i = 0; i < sizeof kColors / sizeof kColors[0]; ++i)
      pal.palPalEntry[i] = plat::PaletteEntry{kColors[i].red, kColors[i].green, kColors[i].blue, 0};
    surface_ = engine_->CreateSurface(width, height);
    k5::SharedLogPalette() = saved;
  }
  Fill(0, 0, width, height, cFace);
  int focus = panel.Focus(), pressed = panel.Pressed();
  for (size_t i = 0; i < panel.Controls().size(); ++i) {
    const TControl& c = panel.Controls()[i];
    if (!c.visible) continue;
    // A disabled panel shows no focus frame, whatever index Focus returns.
    bool focused = panel.Enabled() && int(i) == focus;
    switch (c.kind) {
      case TControl::Label:
        // Other background colours are not painted, so such a label shows the panel's face colour.
        if (c.background == plat::Rgb(255, 255, 255)) Fill(c.x, c.y, c.w, c.h, cWhite);
        Text(c, c.x, -1, c.textColor, c.bold);
        break;
      case TControl::StaticText:
        Fill(c.x, c.y, c.w, c.h, cWhite);
        Bevel(c, true);
        Text(c, c.x + 2, -1, ToColorRef(cBlack), false);
        break;
      case TControl::CheckBox: DrawCheckBox(c, focused); break;
      case TControl::Button: DrawButton(c, focused, int(i) == pressed); break;
      case TControl::Toggle: DrawToggle(c, int(i) == pressed); break;
    }
  }
  // The picture is complete and counted even when there is no display to present it.
  ++frames;
  if (platform_.display) {
    platform_.display->BltFrame(plat::DisplaySurface::BackBuffer, surface_->GetImage8());
    platform_.display->Flip();
  }
}
