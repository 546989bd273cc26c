// The pixel loops of every engine: kind and flag dispatch, lines, fills,
// blits, stretches and texture spans, written once over a pixel format.
//
// A format (one per engine) names its bytes per pixel, reads a pixel's
// value, and hands a drawing call the writer of its effect:
//   static constexpr int32_t kBytes;
//   static int32_t ReadPixel(const uint8_t* p);
//   template <class F> bool WithWriter(double level, uint8_t flags, int32_t key, int32_t color, F f) const;
// WithWriter returns false when the level draws nothing, else calls
// f(std::type_identity<W>{}, params) once. A writer W is the pixel write for
// one effect, with the loops below specialised on it (no flag test per pixel):
//   using Params; using Texel;         the call's constants; a source pixel's value
//   static constexpr bool kPlain;      true when a write is a plain store
//   static Texel Load(const uint8_t* s);
//   static Texel Color(const Params& p);                  the drawing colour
//   static bool IsKey(Texel t, const Params& p);          the colour key
//   static void Put(uint8_t* d, Texel t, const Params& p);
//   static void FillRow(uint8_t* d, int32_t n, const Params& p);   n pixels of Color
//   template <Kind K, bool Mirror> static constexpr bool kFastRow; and FastRow(d, s, w, p)
//     for rows of a blit the format writes its own way.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "gfx/BaseEngine.h"
#include "platform/Arith.h"

namespace k5::pixel {

// How an image's source pixels are written.
enum class Kind { Opaque, Fill, Key, OpaqueFill };

// Kind of a blit or stretch: dfOpaque first, then dfFill, then the colour key.
inline Kind BlitKind(uint8_t flags) {
  if (flags & dfOpaque) return Kind::Opaque;
  if (flags & dfFill) return Kind::Fill;
  return Kind::Key;
}

// Kind of a texture span: dfOpaque with dfFill is a filled silhouette.
inline Kind TextureKind(uint8_t flags) {
  if (flags & dfOpaque) return (flags & dfFill) ? Kind::OpaqueFill : Kind::Opaque;
  return (flags & dfFill) ? Kind::Fill : Kind::Key;
}

// Calls f with the kind, or the flag, as a compile-time constant.
template <class F>
void WithKind(Kind k, F f) {
  switch (k) {
    case Kind::Opaque: f(std::integral_constant<Kind, Kind::Opaque>{}); break;
    case Kind::Fill: f(std::integral_constant<Kind, Kind::Fill>{}); break;
    case Kind::Key: f(std::integral_constant<Kind, Kind::Key>{}); break;
    case Kind::OpaqueFill: f(std::integral_constant<Kind, Kind::OpaqueFill>{}); break;
  }
}

template <class F>
void WithFlag(bool on, F f) {
  if (on) f(std::true_type{});
  else f(std::false_type{});
}

// Texel index of a 16.16 coordinate, held at the source's edge when it lies
// outside: a negative coordinate gives the first texel, one past the end the last.
inline uint32_t HeldTexel(int32_t c, uint32_t size) {
  const uint32_t t = uint32_t(c) >> 16;
  if (t < size) return t;
  return c < 0 ? 0 : size - 1;
}

// True when a 16.16 coordinate lies inside a source side of size texels.
inline bool InsideSource(int64_t c, int64_t size) { return c >= 0 && (c >> 16) < size; }

// Samples run linearly: the first and the n-th of both axes inside the
// source means all are, and no sample needs holding at the edge.
inline bool SamplesInside(int64_t u, int64_t du, int64_t v, int64_t dv, int64_t nu, int64_t nv, int64_t sw,
                          int64_t sh) {
  return InsideSource(u, sw) && InsideSource(u + du * (nu - 1), sw) && InsideSource(v, sh) &&
         InsideSource(v + dv * (nv - 1), sh);
}

inline bool Ready(TK5GL2DSurface* s) { return s != nullptr && s->HasPixelStore(); }

template <int32_t Bytes>
inline uint8_t* PixelAt(TK5GL2DSurface* s, int32_t x, int32_t y) {
  return s->GetBits() + s->GetRowOffsets()[size_t(y)] + int64_t(x) * Bytes;
}

// One source pixel under kind K.
template <class W, Kind K>
inline void PutSrc(uint8_t* d, typename W::Texel t, const typename W::Params& p) {
  if constexpr (K == Kind::Opaque) {
    W::Put(d, t, p);
  } else if constexpr (K == Kind::OpaqueFill) {
    W::Put(d, W::Color(p), p);
  } else if constexpr (K == Kind::Fill) {
    if (!W::IsKey(t, p)) W::Put(d, W::Color(p), p);
  } else {
    if (!W::IsKey(t, p)) W::Put(d, t, p);
  }
}

// ---- the loops ----

template <class W, int32_t Bytes>
void LineLoop(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const typename W::Params& p) {
  int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
  int64_t sx = x2 < x1 ? -Bytes : Bytes, sy = y2 < y1 ? -1 : 1;
  int64_t pitch = s->GetPitch();
  uint8_t* d = PixelAt<Bytes>(s, x1, y1);
  int64_t major, minor, majorStep, minorStep, count;
  if (2 * dx > 2 * dy) {
    major = 2 * dx; minor = 2 * dy; majorStep = sx; minorStep = sy * pitch; count = dx + 1;
  } else {
    major = 2 * dy; minor = 2 * dx; majorStep = sy * pitch; minorStep = sx; count = dy + 1;
  }
  const typename W::Texel c = W::Color(p);
  int64_t err = -(major / 2);
  for (int64_t i = 0; i < count; ++i) {
    W::Put(d, c, p);
    if (i + 1 == count) break;  // the pointer never steps past the last end point
    d += majorStep;
    err += minor;
    if (err >= 0) {
      err -= major;
      d += minorStep;
    }
  }
}

template <class W, Kind K, bool Mirror, int32_t Bytes>
void BlitRows(uint8_t* dst, int64_t dpitch, const uint8_t* src, int64_t spitch, int32_t w, int32_t h,
              const typename W::Params& p) {
  for (int32_t y = 0; y < h; ++y, dst += dpitch, src += spitch) {
    if constexpr (W::template kFastRow<K, Mirror>) {
      W::template FastRow<K, Mirror>(dst, src, w, p);
    } else if constexpr (!Mirror && W::kPlain && K == Kind::Opaque) {
      std::memcpy(dst, src, size_t(w) * Bytes);
    } else if constexpr (Mirror) {
      uint8_t* d = dst + int64_t(w - 1) * Bytes;
      for (int32_t i = 0; i < w; ++i, d -= Bytes) PutSrc<W, K>(d, W::Load(src + int64_t(i) * Bytes), p);
    } else {
      for (int32_t i = 0; i < w; ++i)
        PutSrc<W, K>(dst + int64_t(i) * Bytes, W::Load(src + int64_t(i) * Bytes), p);
    }
  }
}

// Hold: some sample lies outside the source and is held at its edge.
template <class W, Kind K, bool Hold, int32_t Bytes>
void StretchRows(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src, int32_t sx16, int32_t sy16,
                 int32_t du, int32_t dv, const typename W::Params& p) {
  const uint8_t* sbits = src->GetBits();
  const int32_t* rows = src->GetRowOffsets().data();
  uint8_t* dbits = dest->GetBits();
  const int32_t* drows = dest->GetRowOffsets().data();
  const uint32_t sw = uint32_t(src->GetWidth()), sh = uint32_t(src->GetHeight());
  int32_t v = sy16;
  for (int32_t r = 0; r < d.H; ++r) {
    const uint32_t sy = Hold ? HeldTexel(v, sh) : uint32_t(v) >> 16;
    const uint8_t* srow = sbits + rows[sy];
    uint8_t* drow = dbits + drows[d.Y + r] + int64_t(d.X) * Bytes;
    int32_t u = sx16;
    for (int32_t i = 0; i < d.W; ++i) {
      const uint32_t sx = Hold ? HeldTexel(u, sw) : uint32_t(u) >> 16;
      PutSrc<W, K>(drow + int64_t(i) * Bytes, W::Load(srow + int64_t(sx) * Bytes), p);
      u = plat::WrapAdd(u, du);
    }
    v = plat::WrapAdd(v, dv);
  }
}

// One row of a texture span: the texel steps (divided towards zero by the
// row's width), the first texel (one step back on a falling or
// flat-but-falling coordinate) and the row cut to the clip rectangle; the
// row's left and right ends in lx and rx are updated. False when the row
// draws nothing.
struct TSpanRow {
  int32_t U = 0, V = 0, DU = 0, DV = 0, N = 0;
};
inline bool StartSpanRow(int32_t* lx, int32_t* rx, const int32_t* lu, const int32_t* lv, const int32_t* ru,
                         const int32_t* rv, size_t iy, const TRect& c, bool uFalls, bool vFalls, TSpanRow& s) {
  using plat::WrapAdd;
  using plat::WrapMul;
  using plat::WrapSub;
  const int32_t w = WrapSub(rx[iy], lx[iy]);
  if (w < 0) return false;
  s.DU = WrapSub(ru[iy], lu[iy]);
  s.DV = WrapSub(rv[iy], lv[iy]);
  if (w != 0) {
    s.DU = plat::Div(s.DU, w);
    s.DV = plat::Div(s.DV, w);
  }
  s.U = lu[iy];
  s.V = lv[iy];
  if (s.DU < 0 || (s.DU == 0 && uFalls)) s.U = WrapSub(s.U, 1);
  if (s.DV < 0 || (s.DV == 0 && vFalls)) s.V = WrapSub(s.V, 1);
  if (lx[iy] < c.Left) {
    const int32_t k = WrapSub(c.Left, lx[iy]);
    s.U = WrapAdd(s.U, WrapMul(s.DU, k));
    s.V = WrapAdd(s.V, WrapMul(s.DV, k));
    lx[iy] = c.Left;
  }
  if (rx[iy] > c.Right) rx[iy] = c.Right;
  s.N = rx[iy] - lx[iy];
  return s.N > 0;
}

template <class W, Kind K, int32_t Bytes>
void TextureRows(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                 const typename W::Params& p) {
  // Local pointers: the byte stores below could otherwise alias them.
  int32_t* lx = dest->GetSpanLeftX().data();
  const int32_t* lu = dest->GetSpanLeftU().data();
  const int32_t* lv = dest->GetSpanLeftV().data();
  int32_t* rx = dest->GetSpanRightX().data();
  const int32_t* ru = dest->GetSpanRightU().data();
  const int32_t* rv = dest->GetSpanRightV().data();
  uint8_t* dbits = dest->GetBits();
  const int32_t* drows = dest->GetRowOffsets().data();
  const TRect c = dest->GetClipRect();
  const bool uFalls = lu[size_t(yBottom - 1)] < lu[size_t(yTop)];
  const bool vFalls = lv[size_t(yBottom - 1)] < lv[size_t(yTop)];
  const uint8_t* sbits = src->GetBits();
  const int32_t* rows = src->GetRowOffsets().data();
  const int64_t sw = src->GetWidth(), sh = src->GetHeight();
  for (int32_t y = yTop; y < yBottom; ++y) {
    const size_t iy = size_t(y);
    TSpanRow row;
    if (!StartSpanRow(lx, rx, lu, lv, ru, rv, iy, c, uFalls, vFalls, row)) continue;
    int32_t u = row.U, v = row.V;
    const int32_t du = row.DU, dv = row.DV, n = row.N;
    uint8_t* d = dbits + drows[iy] + int64_t(lx[iy]) * Bytes;
    if constexpr (K == Kind::OpaqueFill) {
      (void)sbits;
      W::FillRow(d, n, p);
    } else if (SamplesInside(u, du, v, dv, n, n, sw, sh)) {
      // In range, u and v stay non-negative and below 2^31: plain adds.
      for (int32_t i = 0; i < n; ++i, d += Bytes) {
        PutSrc<W, K>(d, W::Load(sbits + rows[uint32_t(v) >> 16] + int64_t(uint32_t(u) >> 16) * Bytes), p);
        u += du;
        v += dv;
      }
    } else {
      // Samples beyond the source (degenerate corners) are held at its edge.
      for (int32_t i = 0; i < n; ++i, d += Bytes) {
        const uint32_t tu = HeldTexel(u, uint32_t(sw)), tv = HeldTexel(v, uint32_t(sh));
        PutSrc<W, K>(d, W::Load(sbits + rows[tv] + int64_t(tu) * Bytes), p);
        u = plat::WrapAdd(u, du);
        v = plat::WrapAdd(v, dv);
      }
    }
  }
}

// ---- the engine primitives over a format ----

template <class W>
using WriterOf = typename W::type;

template <class Format>
void PutPixel(const Format& f, TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) {
  if (!Ready(s)) return;
  TRect c = s->GetClipRect();
  if (x < c.Left || x >= c.Right || y < c.Top || y >= c.Bottom) return;
  f.WithWriter(s->GetLevel(), flags, 0, color, [&](auto w, const auto& p) {
    using W = WriterOf<decltype(w)>;
    W::Put(PixelAt<Format::kBytes>(s, x, y), W::Color(p), p);
  });
}

template <class Format>
int32_t GetPixelRaw(const Format&, TK5GL2DSurface* s, int32_t x, int32_t y) {
  if (!Ready(s)) return 0;
  if (x < 0 || x >= s->GetWidth() || y < 0 || y >= s->GetHeight()) return 0;
  return Format::ReadPixel(PixelAt<Format::kBytes>(s, x, y));
}

template <class Format>
void LineRaw(const Format& f, TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) {
  if (!Ready(s)) return;
  f.WithWriter(s->GetLevel(), flags, 0, s->GetColor(), [&](auto w, const auto& p) {
    LineLoop<WriterOf<decltype(w)>, Format::kBytes>(s, x1, y1, x2, y2, p);
  });
}

template <class Format>
void FillRectRaw(const Format& f, TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) {
  if (!Ready(s)) return;
  f.WithWriter(s->GetLevel(), flags, 0, s->GetColor(), [&](auto w, const auto& p) {
    for (int32_t y = r.Y; y < r.Y + r.H; ++y) WriterOf<decltype(w)>::FillRow(PixelAt<Format::kBytes>(s, r.X, y), r.W, p);
  });
}

template <class Format>
void FillSpans(const Format& f, TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) {
  if (!Ready(s)) return;
  // Rows outside the span buffers have no spans.
  yTop = std::max(yTop, 0);
  yBottom = std::min(yBottom, s->GetHeight());
  f.WithWriter(s->GetLevel(), flags, 0, s->GetColor(), [&](auto w, const auto& p) {
    const TRect c = s->GetClipRect();
    const TK5SpanBuffer lx = s->GetSpanLeftX();
    const TK5SpanBuffer rx = s->GetSpanRightX();
    for (int32_t y = yTop; y < yBottom; ++y) {
      int32_t left = std::max(lx[size_t(y)], c.Left), right = std::min(rx[size_t(y)], c.Right);
      if (right > left) WriterOf<decltype(w)>::FillRow(PixelAt<Format::kBytes>(s, left, y), right - left, p);
    }
  });
}

template <class Format>
void Blit(const Format& f, TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r,
          uint8_t flags) {
  if (!Ready(dest) || !Ready(src)) return;
  f.WithWriter(src->GetLevel(), flags, src->GetTransparentColor(), src->GetColor(), [&](auto w, const auto& p) {
    uint8_t* d = PixelAt<Format::kBytes>(dest, x, y);
    const uint8_t* s = PixelAt<Format::kBytes>(src, r.X, r.Y);
    const int64_t dp = dest->GetPitch(), sp = src->GetPitch();
    WithKind(BlitKind(flags), [&](auto k) {
      WithFlag((flags & dfMirror) != 0, [&](auto mirror) {
        BlitRows<WriterOf<decltype(w)>, k(), mirror(), Format::kBytes>(d, dp, s, sp, r.W, r.H, p);
      });
    });
  });
}

// s's X and Y are 16.16 fixed point, its W and H plain.
template <class Format>
void StretchBlit(const Format& f, TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src,
                 const TK5XYWHRect& s, int32_t du, int32_t dv, uint8_t flags) {
  if (!Ready(dest) || !Ready(src) || d.W <= 0 || d.H <= 0) return;
  f.WithWriter(src->GetLevel(), flags, src->GetTransparentColor(), src->GetColor(), [&](auto w, const auto& p) {
    const bool hold = !SamplesInside(s.X, du, s.Y, dv, d.W, d.H, src->GetWidth(), src->GetHeight());
    WithKind(BlitKind(flags), [&](auto k) {
      WithFlag(hold, [&](auto h) {
        StretchRows<WriterOf<decltype(w)>, k(), h(), Format::kBytes>(dest, d, src, s.X, s.Y, du, dv, p);
      });
    });
  });
}

template <class Format>
void TextureSpans(const Format& f, TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                  uint8_t flags) {
  if (!Ready(dest) || !Ready(src)) return;
  yTop = std::max(yTop, 0);
  yBottom = std::min(yBottom, dest->GetHeight());
  if (yBottom <= yTop) return;
  f.WithWriter(src->GetLevel(), flags, src->GetTransparentColor(), src->GetColor(), [&](auto w, const auto& p) {
    WithKind(TextureKind(flags), [&](auto k) {
      TextureRows<WriterOf<decltype(w)>, k(), Format::kBytes>(dest, yTop, yBottom, src, p);
    });
  });
}

}  // namespace k5::pixel
