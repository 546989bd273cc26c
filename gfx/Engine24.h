// True-colour siblings of the 8-bit engine and surface: pixels are blue,
// green, red bytes, colours $RRGGBB, effects computed per pixel.
#pragma once
#include <cstdint>

#include "gfx/BaseEngine.h"

namespace k5 {

class TK5GL2D24BitsSurface : public TK5GL2DBaseSurface {
 public:
  TK5GL2D24BitsSurface(int32_t w, int32_t h);
  void Load(TK5Stream& stream) override;
  void Save(TK5Stream& stream) override;
};

class TK5GL2D24BitsEngine : public TK5GL2DBaseEngine {
 public:
  TK5GL2D24BitsEngine() = default;

  bool LoadPaletteFromStream(TK5Stream& stream) override;
  bool SavePaletteToStream(TK5Stream& stream) override;
  bool SamePaletteInStream(TK5Stream& stream) override;
  bool LoadEffectFromStream(TK5Stream& stream) override;
  bool SaveEffectToStream(TK5Stream& stream) override;
  bool BuildEffectTables() override;
  TK5LogPalette* GetLogPalette() override { return nullptr; }
  TK5PaletteHandle GetPaletteHandle() override { return 0; }
  int32_t RGBToColor(uint8_t r, uint8_t g, uint8_t b) override;
  void ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) override;
  std::unique_ptr<TK5GL2DSurface> CreateSurface(int32_t w, int32_t h) override;

  void PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) override;
  int32_t GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) override;
  void LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) override;
  void FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) override;
  void FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) override;
  void Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
            uint8_t flags) override;
  void StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                   const TK5XYWHRect& srcRect, int32_t du, int32_t dv, uint8_t flags) override;
  void TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                    uint8_t flags) override;

  // Effect strength a (0..256) of a level for the flags; drawable false when
  // nothing may be drawn, effect false for a plain write.
  static void GetEffectLevel(double level, uint8_t flags, bool& drawable, bool& effect, int32_t& a);
};

}  // namespace k5

using k5::TK5GL2D24BitsEngine;
using k5::TK5GL2D24BitsSurface;
