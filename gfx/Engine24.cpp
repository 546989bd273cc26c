// The 24-bit engine and surface: blue, green, red bytes, effects computed per pixel.
#include <algorithm>
#include <cstring>

#include "gfx/Engine24.h"
#include "platform/Arith.h"

namespace k5 {

using plat::Div;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

// ---- surface ----

TK5GL2D24BitsSurface::TK5GL2D24BitsSurface(int32_t w, int32_t h) : TK5GL2DBaseSurface(w, h) {
  BitCount = 24;
  Resize(w, h);
}

void TK5GL2D24BitsSurface::Load(TK5Stream& stream) {
  LoadBitmap8(*this, stream, "TK5GL2D24BitsSurface.Load", false,
              [](TK5GL2DBaseSurface& s, int32_t y, const uint8_t* row, const plat::RGBQuad* colors) {
                uint8_t* d = s.Bits + s.RowOffsets[size_t(y)];
                for (int32_t x = 0; x < s.Width; ++x, d += 3) {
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

bool TK5GL2D24BitsEngine::LoadPaletteFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SavePaletteToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SamePaletteInStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::LoadEffectFromStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::SaveEffectToStream(TK5Stream&) { return false; }
bool TK5GL2D24BitsEngine::BuildEffectTables() { return false; }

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
    a = SafeRound((long double)level * 256.0L);
    if (a >= 256) {
      a = 256;
    } else {
      if (a < 0) a = 0;
      effect = true;
    }
  } else if (flags & (dfAdd | dfMultiply)) {
    a = std::clamp(SafeRound((long double)level * 256.0L), 0, 256);
    effect = true;
  }
  drawable = a != 0;
}

namespace {

enum class Fx { None, Blend, Add, Multiply };
enum class Kind { Opaque, Fill, Key, OpaqueFill };

// The write rule for one channel.
template <Fx E>
inline uint8_t Mix(uint32_t t, uint32_t s, uint32_t a) {
  if constexpr (E == Fx::None) {
    (void)t;
    (void)a;
    return uint8_t(s);
  } else if constexpr (E == Fx::Blend) {
    return uint8_t((t * (256 - a) + s * a) >> 8);
  } else if constexpr (E == Fx::Add) {
    return uint8_t(std::min<uint32_t>(t + ((s * a) >> 8), 255));
  } else {
    return uint8_t((t * (256 - (((256 - s) * a) >> 8))) >> 8);
  }
}

template <Fx E>
inline void Put(uint8_t* d, const uint8_t* bgr, uint32_t a) {
  d[0] = Mix<E>(d[0], bgr[0], a);
  d[1] = Mix<E>(d[1], bgr[1], a);
  d[2] = Mix<E>(d[2], bgr[2], a);
}

struct Params {
  uint32_t a = 256;
  uint8_t key[3] = {0, 0, 0};    // blue, green, red of the colour key
  uint8_t color[3] = {0, 0, 0};  // blue, green, red of the drawing colour
};

void SplitBGR(int32_t color, uint8_t out[3]) {
  out[0] = uint8_t(color);
  out[1] = uint8_t(uint32_t(color) >> 8);
  out[2] = uint8_t(uint32_t(color) >> 16);
}

Params SourceParams(TK5GL2DSurface* src, uint32_t a) {
  Params p;
  p.a = a;
  SplitBGR(src->GetTransparentColor(), p.key);
  SplitBGR(src->GetColor(), p.color);
  return p;
}

template <Kind K, Fx E>
inline void PutSrc(uint8_t* d, const uint8_t* px, const Params& p) {
  if constexpr (K == Kind::Opaque) {
    Put<E>(d, px, p.a);
  } else if constexpr (K == Kind::OpaqueFill) {
    Put<E>(d, p.color, p.a);
  } else {
    bool keyed = px[0] == p.key[0] && px[1] == p.key[1] && px[2] == p.key[2];
    if (!keyed) Put<E>(d, K == Kind::Fill ? p.color : px, p.a);
  }
}

inline uint8_t* Row(TK5GL2DSurface* s, int32_t y) { return s->GetBits() + s->GetRowOffsets()[size_t(y)]; }

template <Fx E>
void FillRow(uint8_t* d, int32_t n, const uint8_t* bgr, uint32_t a) {
  for (int32_t i = 0; i < n; ++i, d += 3) Put<E>(d, bgr, a);
}

template <Fx E>
void LineLoop(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* bgr, uint32_t a) {
  int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
  int64_t sx = x2 < x1 ? -3 : 3, sy = y2 < y1 ? -1 : 1;
  int64_t pitch = s->GetPitch();
  uint8_t* p = Row(s, y1) + int64_t(x1) * 3;
  int64_t major, minor, majorStep, minorStep, count;
  if (2 * dx > 2 * dy) {
    major = 2 * dx; minor = 2 * dy; majorStep = sx; minorStep = sy * pitch; count = dx + 1;
  } else {
    major = 2 * dy; minor = 2 * dx; majorStep = sy * pitch; minorStep = sx; count = dy + 1;
  }
  int64_t err = -(major / 2);
  for (int64_t i = 0; i < count; ++i) {
    Put<E>(p, bgr, a);
    if (i + 1 == count) break;
    p += majorStep;
    err += minor;
    if (err >= 0) {
      err -= major;
      p += minorStep;
    }
  }
}

template <Kind K, Fx E, bool Mirror>
void BlitRows(uint8_t* dst, int64_t dpitch, const uint8_t* src, int64_t spitch, int32_t w, int32_t h, const Params& p) {
  for (int32_t y = 0; y < h; ++y, dst += dpitch, src += spitch) {
    if constexpr (!Mirror && E == Fx::None && K == Kind::Opaque) {
      std::memcpy(dst, src, size_t(w) * 3);
    } else if constexpr (Mirror) {
      uint8_t* d = dst + int64_t(w - 1) * 3;
      for (int32_t i = 0; i < w; ++i, d -= 3) PutSrc<K, E>(d, src + i * 3, p);
    } else {
      for (int32_t i = 0; i < w; ++i) PutSrc<K, E>(dst + i * 3, src + i * 3, p);
    }
  }
}

template <Kind K, Fx E>
void StretchRows(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src, int32_t sx16, int32_t sy16,
                 int32_t du, int32_t dv, const Params& p, bool clampSamples) {
  const uint8_t* sbits = src->GetBits();
  const TK5IntegerDynArray& rows = src->GetRowOffsets();
  uint32_t sw = uint32_t(src->GetWidth()), sh = uint32_t(src->GetHeight());
  int32_t v = sy16;
  for (int32_t r = 0; r < d.H; ++r) {
    const uint32_t sy = clampSamples ? HeldTexel(v, sh) : uint32_t(v) >> 16;
    const uint8_t* srow = sbits + rows[sy];
    uint8_t* drow = Row(dest, d.Y + r) + int64_t(d.X) * 3;
    int32_t u = sx16;
    for (int32_t i = 0; i < d.W; ++i) {
      const uint32_t sx = clampSamples ? HeldTexel(u, sw) : uint32_t(u) >> 16;
      PutSrc<K, E>(drow + i * 3, srow + sx * 3, p);
      u = WrapAdd(u, du);
    }
    v = WrapAdd(v, dv);
  }
}

template <Kind K, Fx E>
void TextureRows(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src, const Params& p) {
  TK5IntegerDynArray& lx = dest->GetSpanLeftX();
  TK5IntegerDynArray& lu = dest->GetSpanLeftU();
  TK5IntegerDynArray& lv = dest->GetSpanLeftV();
  TK5IntegerDynArray& rx = dest->GetSpanRightX();
  TK5IntegerDynArray& ru = dest->GetSpanRightU();
  TK5IntegerDynArray& rv = dest->GetSpanRightV();
  TRect c = dest->GetClipRect();
  bool uFalls = lu[size_t(yBottom - 1)] < lu[size_t(yTop)];
  bool vFalls = lv[size_t(yBottom - 1)] < lv[size_t(yTop)];
  const uint8_t* sbits = src->GetBits();
  const TK5IntegerDynArray& rows = src->GetRowOffsets();
  int64_t sw = src->GetWidth(), sh = src->GetHeight();
  for (int32_t y = yTop; y < yBottom; ++y) {
    const size_t iy = size_t(y);
    TSpanRow row;
    if (!StartSpanRow(lx.data(), rx.data(), lu.data(), lv.data(), ru.data(), rv.data(), iy, c, uFalls, vFalls, row)) continue;
    int32_t u = row.U, v = row.V;
    const int32_t du = row.DU, dv = row.DV, n = row.N;
    uint8_t* d = Row(dest, y) + int64_t(lx[iy]) * 3;
    if constexpr (K == Kind::OpaqueFill) {
      FillRow<E>(d, n, p.color, p.a);
      continue;
    }
    for (int32_t i = 0; i < n; ++i, d += 3) {
      // Samples beyond the source (degenerate corners) are held at its edge.
      const int64_t tu = HeldTexel(u, uint32_t(sw)), tv = HeldTexel(v, uint32_t(sh));
      PutSrc<K, E>(d, sbits + rows[size_t(tv)] + tu * 3, p);
      u = WrapAdd(u, du);
      v = WrapAdd(v, dv);
    }
  }
}

inline Fx EffectOf(uint8_t flags, bool effect) {
  if (!effect) return Fx::None;
  if (flags & dfBlend) return Fx::Blend;
  if (flags & dfAdd) return Fx::Add;
  return Fx::Multiply;
}

inline Kind BlitKind(uint8_t flags) {
  if (flags & dfOpaque) return Kind::Opaque;
  if (flags & dfFill) return Kind::Fill;
  return Kind::Key;
}

// Calls f with the effect as a compile-time constant.
template <class F>
void WithFx(Fx e, F f) {
  switch (e) {
    case Fx::None: f(std::integral_constant<Fx, Fx::None>{}); break;
    case Fx::Blend: f(std::integral_constant<Fx, Fx::Blend>{}); break;
    case Fx::Add: f(std::integral_constant<Fx, Fx::Add>{}); break;
    case Fx::Multiply: f(std::integral_constant<Fx, Fx::Multiply>{}); break;
  }
}

template <class F>
void WithKind(Kind k, F f) {
  switch (k) {
    case Kind::Opaque: f(std::integral_constant<Kind, Kind::Opaque>{}); break;
    case Kind::Fill: f(std::integral_constant<Kind, Kind::Fill>{}); break;
    case Kind::Key: f(std::integral_constant<Kind, Kind::Key>{}); break;
    case Kind::OpaqueFill: f(std::integral_constant<Kind, Kind::OpaqueFill>{}); break;
  }
}

bool Ready(TK5GL2DSurface* s) { return s != nullptr && s->HasPixelStore(); }

}  // namespace

void TK5GL2D24BitsEngine::PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) {
  if (!Ready(s)) return;
  TRect c = s->GetClipRect();
  if (x < c.Left || x >= c.Right || y < c.Top || y >= c.Bottom) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(s->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  uint8_t bgr[3];
  SplitBGR(color, bgr);
  uint8_t* d = Row(s, y) + int64_t(x) * 3;
  WithFx(EffectOf(flags, effect), [&](auto e) { Put<decltype(e)::value>(d, bgr, uint32_t(a)); });
}

int32_t TK5GL2D24BitsEngine::GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) {
  if (!Ready(s)) return 0;
  if (x < 0 || x >= s->GetWidth() || y < 0 || y >= s->GetHeight()) return 0;
  const uint8_t* p = Row(s, y) + int64_t(x) * 3;
  return p[0] + p[1] * 256 + p[2] * 65536;
}

void TK5GL2D24BitsEngine::LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) {
  if (!Ready(s)) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(s->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  uint8_t bgr[3];
  SplitBGR(s->GetColor(), bgr);
  WithFx(EffectOf(flags, effect),
         [&](auto e) { LineLoop<decltype(e)::value>(s, x1, y1, x2, y2, bgr, uint32_t(a)); });
}

void TK5GL2D24BitsEngine::FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) {
  if (!Ready(s)) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(s->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  uint8_t bgr[3];
  SplitBGR(s->GetColor(), bgr);
  WithFx(EffectOf(flags, effect), [&](auto e) {
    for (int32_t y = r.Y; y < r.Y + r.H; ++y)
      FillRow<decltype(e)::value>(Row(s, y) + int64_t(r.X) * 3, r.W, bgr, uint32_t(a));
  });
}

void TK5GL2D24BitsEngine::FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) {
  if (!Ready(s)) return;
  // Rows outside the span buffers have no spans.
  yTop = std::max(yTop, 0);
  yBottom = std::min(yBottom, s->GetHeight());
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(s->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  uint8_t bgr[3];
  SplitBGR(s->GetColor(), bgr);
  TRect c = s->GetClipRect();
  const TK5IntegerDynArray& lx = s->GetSpanLeftX();
  const TK5IntegerDynArray& rx = s->GetSpanRightX();
  WithFx(EffectOf(flags, effect), [&](auto e) {
    for (int32_t y = yTop; y < yBottom; ++y) {
      int32_t left = std::max(lx[size_t(y)], c.Left), right = std::min(rx[size_t(y)], c.Right);
      if (right > left) FillRow<decltype(e)::value>(Row(s, y) + int64_t(left) * 3, right - left, bgr, uint32_t(a));
    }
  });
}

void TK5GL2D24BitsEngine::Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src,
                               const TK5XYWHRect& r, uint8_t flags) {
  if (!Ready(dest) || !Ready(src)) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(src->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  Params p = SourceParams(src, uint32_t(a));
  uint8_t* d = Row(dest, y) + int64_t(x) * 3;
  const uint8_t* s = Row(src, r.Y) + int64_t(r.X) * 3;
  int64_t dp = dest->GetPitch(), sp = src->GetPitch();
  bool mirror = (flags & dfMirror) != 0;
  WithFx(EffectOf(flags, effect), [&](auto e) {
    WithKind(BlitKind(flags), [&](auto k) {
      constexpr Fx E = decltype(e)::value;
      constexpr Kind K = decltype(k)::value;
      if (mirror) BlitRows<K, E, true>(d, dp, s, sp, r.W, r.H, p);
      else BlitRows<K, E, false>(d, dp, s, sp, r.W, r.H, p);
    });
  });
}

void TK5GL2D24BitsEngine::StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src,
                                      const TK5XYWHRect& s, int32_t du, int32_t dv, uint8_t flags) {
  if (!Ready(dest) || !Ready(src) || d.W <= 0 || d.H <= 0) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(src->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  Params p = SourceParams(src, uint32_t(a));
  auto inside = [](int64_t v, int64_t size) { return v >= 0 && (v >> 16) < size; };
  int64_t uLast = int64_t(s.X) + int64_t(du) * (d.W - 1), vLast = int64_t(s.Y) + int64_t(dv) * (d.H - 1);
  bool clamp = !(inside(s.X, src->GetWidth()) && inside(uLast, src->GetWidth()) && inside(s.Y, src->GetHeight()) &&
                 inside(vLast, src->GetHeight()));
  WithFx(EffectOf(flags, effect), [&](auto e) {
    WithKind(BlitKind(flags), [&](auto k) {
      StretchRows<decltype(k)::value, decltype(e)::value>(dest, d, src, s.X, s.Y, du, dv, p, clamp);
    });
  });
}

void TK5GL2D24BitsEngine::TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                                       uint8_t flags) {
  if (!Ready(dest) || !Ready(src)) return;
  yTop = std::max(yTop, 0);
  yBottom = std::min(yBottom, dest->GetHeight());
  if (yBottom <= yTop) return;
  bool drawable, effect;
  int32_t a;
  GetEffectLevel(src->GetLevel(), flags, drawable, effect, a);
  if (!drawable) return;
  Params p = SourceParams(src, uint32_t(a));
  Kind k = (flags & dfOpaque) ? ((flags & dfFill) ? Kind::OpaqueFill : Kind::Opaque)
                              : ((flags & dfFill) ? Kind::Fill : Kind::Key);
  WithFx(EffectOf(flags, effect), [&](auto e) {
    WithKind(k, [&](auto kk) { TextureRows<decltype(kk)::value, decltype(e)::value>(dest, yTop, yBottom, src, p); });
  });
}

}  // namespace k5
