// The 24-bit engine and surface.
#include "gfx/K5GL2D24BitsEngineUnit.h"

namespace k5 {

// The depth is set between base construction and Resize, so BitCount is already 24 when Resize
// runs.
TK5GL2D24BitsSurface::TK5GL2D24BitsSurface(int32_t w, int32_t h) : TK5GL2DBaseSurface(w, h) {
  BitCount = 24;
  Resize(w, h);
}

void TK5GL2D24BitsSurface::Load(TK5Stream&) {}
void TK5GL2D24BitsSurface::Save(TK5Stream&) {}

// The caller owns the engine and sees it only through the base class.
std::unique_ptr<TK5GL2DEngine> MakeEngine24() { return std::make_unique<TK5GL2D24BitsEngine>(); }

bool TK5GL2D24BitsEngine::LoadPaletteFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SavePaletteToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SamePaletteInStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::LoadEffectFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SaveEffectToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::BuildEffectTables() { return false; }

// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, so the result is never
// negative: (255, 128, 0) gives 16711680 + 32768 + 0 = 16744448.
int32_t TK5GL2D24BitsEngine::RGBToColor(uint8_t r, uint8_t g, uint8_t b) { return r * 65536 + g * 256 + b; }
// Undoes RGBToColor exactly. The casts keep the low eight bits of each shift, so bits 24 to 31 are
// ignored and -1 gives (255, 255, 255).
void TK5GL2D24BitsEngine::ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(color >> 16);
  g = uint8_t(color >> 8);
  b = uint8_t(color);
}

std::unique_ptr<TK5GL2DSurface> TK5GL2D24BitsEngine::CreateSurface(int32_t w, int32_t h) {
  return std::make_unique<TK5GL2D24BitsSurface>(w, h);
}

void TK5GL2D24BitsEngine::PutPixel(TK5GL2DSurface*, int32_t, int32_t, int32_t, uint8_t) {}
int32_t TK5GL2D24BitsEngine::GetPixelRaw(TK5GL2DSurface*, int32_t, int32_t) { return 0; }
void TK5GL2D24BitsEngine::LineRaw(TK5GL2DSurface*, int32_t, int32_t, int32_t, int32_t, uint8_t) {}
void TK5GL2D24BitsEngine::FillRectRaw(TK5GL2DSurface*, const TK5XYWHRect&, uint8_t) {}
void TK5GL2D24BitsEngine::FillSpans(TK5GL2DSurface*, int32_t, int32_t, uint8_t) {}
void TK5GL2D24BitsEngine::Blit(TK5GL2DSurface*, int32_t, int32_t, TK5GL2DSurface*, const TK5XYWHRect&, uint8_t) {}
void TK5GL2D24BitsEngine::StretchBlit(TK5GL2DSurface*, const TK5XYWHRect&, TK5GL2DSurface*, const TK5XYWHRect&,
                                      int32_t, int32_t, uint8_t) {}
void TK5GL2D24BitsEngine::TextureSpans(TK5GL2DSurface*, int32_t, int32_t, TK5GL2DSurface*, uint8_t) {}

// The level and flags have no influence here. All three outputs are written on each call, so
// callers need not initialise them.
void TK5GL2D24BitsEngine::GetEffectLevel(double, uint8_t, bool& drawable, bool& effect, int32_t& a) {
  drawable = true;
  effect = false;
  a = 256;
}

}  // namespace k5
