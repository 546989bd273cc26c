// The 24-bit engine and surface: blue, green, red bytes, effects computed per pixel.
#include <algorithm>
#include <cstring>

#include "gfx/Engine24.h"
#include "gfx/PixelLoops.h"
#include "platform/Arith.h"

namespace k5 {

using plat::Div;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

// ---- surface ----

TK5GL2D24BitsSurface::TK5GL2D24BitsSurface(int32_t w, int32_t h) : TK5GL2DBaseSurface(w, h, 24) {
  // The store is made here, once the base knows its 24 bits; a bad size throws out of the
  // constructor.
  Resize(w, h);
}

void TK5GL2D24BitsSurface::Load(TK5Stream& stream) {
  // The file is 8-bit, so each index is expanded through the file's colour table while its row is
  // stored. The false keeps that table out of the header colours, which a 24-bit surface leaves
  // empty.
  LoadBitmap8(*this, stream, "TK5GL2D24BitsSurface.Load", false,
              [](TK5GL2DBaseSurface& s, int32_t y, const uint8_t* row, const plat::RGBQuad* colors) {
                uint8_t* d = s.GetBits() + s.GetRowOffsets()[size_t(y)];
                for (int32_t x = 0; x < s.GetWidth(); ++x, d += 3) {
                  const plat::RGBQuad& c = colors[row[x]];
                  d[0] = c.blue;
                  d[1] = c.green;
                  d[2] = c.red;
                }
              });
}

void TK5GL2D24BitsSurface::Save(TK5Stream&) {}

// ---- engine ----

std::unique_ptr<TK5GL2DEngine> MakeEngine24() { return std::make_unique<TK5GL2D24BitsEngine>(); }

// Pixels carry their own channels at this depth, so there are no palette or effect tables; these
// calls report false and leave the stream unread.
bool TK5GL2D24BitsEngine::LoadPaletteFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SavePaletteToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SamePaletteInStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::LoadEffectFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SaveEffectToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::BuildEffectTables() { return false; }

// Red 18, green 52, blue 86 give 1193046, which is $123456.
int32_t TK5GL2D24BitsEngine::RGBToColor(uint8_t r, uint8_t g, uint8_t b) { return r * 65536 + g * 256 + b; }

void TK5GL2D24BitsEngine::ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = uint8_t(uint32_t(color) >> 16);
  g = uint8_t(uint32_t(color) >> 8);
  b = uint8_t(color);
}

std::unique_ptr<TK5GL2DSurface> TK5GL2D24BitsEngine::CreateSurface(int32_t w, int32_t h) {
  return std::make_unique<TK5GL2D24BitsSurface>(w, h);
}

void TK5GL2D24BitsEngine::GetEffectLevel(double level, uint8_t flags, bool& drawable, bool& effect, int32_t& a) {
  effect = false;
  a = 256;
  if (flags & dfBlend) {
    // Blend takes precedence over the other effects. Level 0.5 gives 128; level 1.0 gives 256 and
    // leaves effect false, because a full blend is the same as a plain write.
    a = SafeRound((long double)level * 256.0L);
    if (a >= 256) {
      a = 256;
    } else {
      if (a < 0) a = 0;
      effect = true;
    }
  } else if (flags & (dfAdd | dfMultiply)) {
    // Full strength still counts as an effect here, since adding or multiplying at 256 depends on
    // the target.
    a = std::clamp(SafeRound((long double)level * 256.0L), 0, 256);
    effect = true;
  }
  // At strength 0 each of the three formulas returns the target unchanged, so the drawing can be
  // skipped. Without an effect flag the level is ignored and a stays 256.
  drawable = a != 0;
}

namespace {

using pixel::Kind;

enum class Fx { None, Blend, Add, Multiply };

// The write rule for one channel.
template <Fx E>
inline uint8_t Mix(uint32_t t, uint32_t s, uint32_t a) {
  if constexpr (E == Fx::None) {
    (void)t;
    (void)a;
    return uint8_t(s);
  } else if constexpr (E == Fx::Blend) {
    // The weights add up to 256, so the result never exceeds 255. Target 100, source 200 and a =
    // 128 give 150.
    return uint8_t((t * (256 - a) + s * a) >> 8);
  } else if constexpr (E == Fx::Add) {
    // The source is scaled first and the sum stops at 255 instead of wrapping: 200 plus half of
    // 200 gives 255.
    return uint8_t(std::min<uint32_t>(t + ((s * a) >> 8), 255));
  } else {
    // Strength moves the factor from 256 (target kept) towards the source value. Target 200 and
    // source 128 at a = 256 give 100; source 0 gives 0, and source 255 gives 199.
    return uint8_t((t * (256 - (((256 - s) * a) >> 8))) >> 8);
  }
}

struct Params24 {
  uint32_t a = 256;
  uint8_t key[3] = {0, 0, 0};    // blue, green, red of the colour key
  uint8_t color[3] = {0, 0, 0};  // blue, green, red of the drawing colour
};

// The fourth byte is dropped, so a colour of -1 splits into the same three bytes as $FFFFFF.
void SplitBGR(int32_t color, uint8_t out[3]) {
  out[0] = uint8_t(color);
  out[1] = uint8_t(uint32_t(color) >> 8);
  out[2] = uint8_t(uint32_t(color) >> 16);
}

// A pixel's value is its blue, green, red bytes.
template <Fx E>
struct Writer24 {
  using Params = Params24;
  using Texel = const uint8_t*;
  static constexpr bool kPlain = E == Fx::None;

  // A texel is a pointer, not a copy: it is valid only as long as the source row, or the Params in
  // the case of Color.
  static Texel Load(const uint8_t* s) { return s; }
  static Texel Color(const Params& p) { return p.color; }
  static bool IsKey(Texel t, const Params& p) { return t[0] == p.key[0] && t[1] == p.key[1] && t[2] == p.key[2]; }
  static void Put(uint8_t* d, Texel bgr, const Params& p) {
    d[0] = Mix<E>(d[0], bgr[0], p.a);
    d[1] = Mix<E>(d[1], bgr[1], p.a);
    d[2] = Mix<E>(d[2], bgr[2], p.a);
  }
  // n counts pixels, not bytes. The fill goes through Put, so effects apply to filled areas too.
  static void FillRow(uint8_t* d, int32_t n, const Params& p) {
    for (int32_t i = 0; i < n; ++i, d += 3) Put(d, p.color, p);
  }

  // False for every kind and mirroring; the empty FastRow only completes the writer's set of
  // members and draws nothing.
  template <Kind K, bool Mirror>
  static constexpr bool kFastRow = false;
  template <Kind K, bool Mirror>
  static void FastRow(uint8_t*, const uint8_t*, int32_t, const Params&) {}
};

// Tests effect before the flags, because a blend at full level has dfBlend set but must write
// plainly. The flag order matches GetEffectLevel, and Multiply is the only case left at the end.
inline Fx EffectOf(uint8_t flags, bool effect) {
  if (!effect) return Fx::None;
  if (flags & dfBlend) return Fx::Blend;
  if (flags & dfAdd) return Fx::Add;
  return Fx::Multiply;
}

// Blue, green, red bytes; effects computed per pixel at the level's strength.
struct Format24 {
  static constexpr int32_t kBytes = 3;

  // Blue is lowest in memory, so the result has the same $RRGGBB form as RGBToColor, with the top
  // byte 0.
  static int32_t ReadPixel(const uint8_t* p) { return p[0] + p[1] * 256 + p[2] * 65536; }

  template <class F>
  bool WithWriter(double level, uint8_t flags, int32_t key, int32_t color, F f) const {
    bool drawable, effect;
    int32_t a;
    TK5GL2D24BitsEngine::GetEffectLevel(level, flags, drawable, effect, a);
    // f is not called at all when the strength is 0, and the false tells the caller that nothing
    // was drawn.
    if (!drawable) return false;
    Params24 p;
    p.a = uint32_t(a);
    SplitBGR(key, p.key);
    SplitBGR(color, p.color);
    // The effect is chosen once per operation. f receives the writer as a type tag, so its loops
    // are compiled separately for each effect and need no test per pixel.
    switch (EffectOf(flags, effect)) {
      case Fx::None: f(std::type_identity<Writer24<Fx::None>>{}, p); break;
      case Fx::Blend: f(std::type_identity<Writer24<Fx::Blend>>{}, p); break;
      case Fx::Add: f(std::type_identity<Writer24<Fx::Add>>{}, p); break;
      case Fx::Multiply: f(std::type_identity<Writer24<Fx::Multiply>>{}, p); break;
    }
    return true;
  }
};

}  // namespace

void TK5GL2D24BitsEngine::PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) {
  // This and the primitives below only bind the shared pixel templates to Format24, which holds no
  // state; a change to channel order or effects belongs there, not here.
  pixel::PutPixel(Format24{}, s, x, y, color, flags);
}

int32_t TK5GL2D24BitsEngine::GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) {
  return pixel::GetPixelRaw(Format24{}, s, x, y);
}

void TK5GL2D24BitsEngine::LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) {
  pixel::LineRaw(Format24{}, s, x1, y1, x2, y2, flags);
}

void TK5GL2D24BitsEngine::FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) {
  pixel::FillRectRaw(Format24{}, s, r, flags);
}

void TK5GL2D24BitsEngine::FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) {
  pixel::FillSpans(Format24{}, s, yTop, yBottom, flags);
}

void TK5GL2D24BitsEngine::Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src,
                               const TK5XYWHRect& r, uint8_t flags) {
  pixel::Blit(Format24{}, dest, x, y, src, r, flags);
}

void TK5GL2D24BitsEngine::StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src,
                                      const TK5XYWHRect& s, int32_t du, int32_t dv, uint8_t flags) {
  pixel::StretchBlit(Format24{}, dest, d, src, s, du, dv, flags);
}

void TK5GL2D24BitsEngine::TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                                       uint8_t flags) {
  // No edges or source coordinates are passed, only rows: they come from the span buffers of dest,
  // which must be filled for those rows beforehand.
  pixel::TextureSpans(Format24{}, dest, yTop, yBottom, src, flags);
}

}  // namespace k5
