// Shapes, image-drawing geometry and the cache-file wrappers shared by every engine.
#include <algorithm>

#include "gfx/BaseEngine.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace k5 {

using plat::Div;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapNeg;
using plat::WrapSub;

namespace {

// One in 16.16 fixed point: the low 16 bits hold the fraction, so 1.5 is 98304.
constexpr int32_t kOne = 65536;

bool HasStore(TK5GL2DSurface* s) { return s != nullptr && s->HasPixelStore(); }

// Cuts a source rectangle to its surface.
void CutToSource(TK5GL2DSurface* src, TK5XYWHRect& r) {
  // X = -3 with W = 10 becomes X = 0 with W = 7. A rectangle wholly outside ends with a width or
  // height of 0 or less, which the callers test for. Target positions are not adjusted here.
  int32_t w = src->GetWidth(), h = src->GetHeight();
  if (r.X < 0) {
    r.W = WrapAdd(r.W, r.X);
    r.X = 0;
  }
  if (int64_t(r.X) + r.W > w) r.W = w - r.X;
  if (r.Y < 0) {
    r.H = WrapAdd(r.H, r.Y);
    r.Y = 0;
  }
  if (int64_t(r.Y) + r.H > h) r.H = h - r.Y;
}

// Cuts a run of n target pixels from d to [lo, hi); says how many were cut
// from the front and from the back.
struct TCut {
  int64_t Front = 0, Back = 0;
};
TCut CutRun(int64_t& d, int64_t& n, int64_t lo, int64_t hi) {
  TCut cut;
  // With d = -5, n = 20 and the range [0, 10), Front = 5 leaves 15 pixels at 0, then Back = 5
  // leaves 10. A run wholly outside ends with n at 0 or below, so the caller must test n.
  if (d < lo) {
    cut.Front = lo - d;
    n -= cut.Front;
    d = lo;
  }
  if (d + n > hi) {
    cut.Back = d + n - hi;
    n = hi - d;
  }
  return cut;
}

// One bit per side: 1 left, 2 right, 4 above, 8 below, and 0 for a point inside. Right and Bottom
// are exclusive. ClipLine relies on two points beyond the same edge sharing a bit.
int32_t OutCode(const TRect& c, int32_t x, int32_t y) {
  int32_t code = 0;
  if (x < c.Left) code = 1;
  else if (x >= c.Right) code = 2;
  if (y < c.Top) code += 4;
  else if (y >= c.Bottom) code += 8;
  return code;
}

// Records x as a span point of row y (lowers the left end, raises the right end).
inline void AddSpanPoint(TK5SpanBuffer left, TK5SpanBuffer right, int32_t y, int32_t x) {
  // y is used as an index unchecked; the callers keep it within the rows they have clipped.
  if (x < left[size_t(y)]) left[size_t(y)] = x;
  if (x > right[size_t(y)]) right[size_t(y)] = x;
}

// Must run before span points are added, as the buffers belong to the surface and still hold the
// last shape. Starting left at the clip's right edge and right at its left edge lets the first
// point inside set the ends, and leaves an untouched row with its ends crossed.
void EmptySpans(TK5GL2DSurface* s, int32_t top, int32_t bottom) {
  TRect c = s->GetClipRect();
  const TK5SpanBuffer l = s->GetSpanLeftX();
  const TK5SpanBuffer r = s->GetSpanRightX();
  for (int32_t y = top; y < bottom; ++y) {
    l[size_t(y)] = c.Right;
    r[size_t(y)] = c.Left;
  }
}

// The vertical range of a quadrilateral limited to the clip rectangle's rows.
bool QuadRows(TK5GL2DSurface* s, const TK5Quad& p, int32_t& top, int32_t& bottom) {
  // bottom is exclusive, as the edge walks stop before an edge's lower end. A quadrilateral with
  // no height, or wholly above or below the clip, gives false.
  top = std::min({p[0].Y, p[1].Y, p[2].Y, p[3].Y});
  bottom = std::max({p[0].Y, p[1].Y, p[2].Y, p[3].Y});
  TRect c = s->GetClipRect();
  if (top < c.Top) top = c.Top;
  if (bottom > c.Bottom) bottom = c.Bottom;
  return bottom > top;
}

// The rectangle (l, t)-(rt, b) about the source's centre, turned by its
// angle and moved to (x, y), in engine corner order; mirrored, its left and
// right corners trade places.
TK5Quad RotatedCorners(TK5GL2DSurface* src, int32_t l, int32_t t, int32_t rt, int32_t b, int32_t x, int32_t y,
                       uint8_t flags) {
  // Rows count downwards, so a positive sine turns clockwise on screen: with sine 1 and cosine 0
  // the corner (10, 0) goes to (0, 10).
  long double sn = SafeSin(src->GetAngle()), cs = SafeCos(src->GetAngle());
  TK5Quad p;
  if (!(flags & dfMirror)) {
    p = {TPoint{l, t}, TPoint{rt, t}, TPoint{rt, b}, TPoint{l, b}};
  } else {
    // The texture corners keep their order in DrawQuad, so swapping the target corners is what
    // flips the picture. It is done before the turn, which mirrors the image in its own frame.
    p = {TPoint{rt, t}, TPoint{l, t}, TPoint{l, b}, TPoint{rt, b}};
  }
  for (TPoint& q : p) {
    long double qx = q.X, qy = q.Y;
    // Rounding comes before the move to (x, y), so a sprite keeps the same outline wherever it is
    // drawn.
    q = TPoint{WrapAdd(SafeRound(qx * cs - qy * sn), x), WrapAdd(SafeRound(qx * sn + qy * cs), y)};
  }
  return p;
}

}  // namespace

// ---- shapes ----

void TK5GL2DBaseEngine::Pixel(TK5GL2DSurface* s, int32_t x, int32_t y, uint8_t flags) {
  if (!HasStore(s)) return;
  PutPixel(s, x, y, s->GetColor(), flags);
}

// Cohen-Sutherland clipping: an end outside is moved along the line to a clip edge and classified
// again, until both are inside or both lie beyond one edge. The caller's coordinates are changed
// in place, even when the result is false.
bool TK5GL2DBaseEngine::ClipLine(TK5GL2DSurface* s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  TRect c = s->GetClipRect();
  int32_t c1 = OutCode(c, x1, y1), c2 = OutCode(c, x2, y2);
  // Each pass puts one end on a clip edge; a handful of passes always settles.
  for (int pass = 0; pass < 16; ++pass) {
    if (c1 == 0 && c2 == 0) return true;
    // A shared bit puts both ends beyond the same edge, so nothing between them can be visible.
    if ((c1 & c2) != 0) return false;
    int32_t code = c1 != 0 ? c1 : c2;
    int32_t py = c1 != 0 ? y1 : y2;
    int32_t x = 0, y = 0;
    // A vertical line that gets here can only stick out above or below, since both ends would
    // share a left or right bit. Only y has to move.
    if (x1 == x2) {
      x = x1;
      y = py < c.Top ? c.Top : c.Bottom - 1;
    } else if (code & 1) {
      x = c.Left;
      // With the clip's left edge at 0, the line (-10, 0)-(10, 20) gives y = 20 * 10 / 20 + 0 =
      // 10, so its first end becomes (0, 10).
      y = SafeRound((long double)WrapMul(WrapSub(y2, y1), WrapSub(c.Left, x1)) / (long double)WrapSub(x2, x1) +
                    (long double)y1);
    } else if (code & 2) {
      x = c.Right - 1;
      y = SafeRound((long double)WrapMul(WrapSub(y2, y1), WrapSub(c.Right - 1, x1)) /
                        (long double)WrapSub(x2, x1) +
                    (long double)y1);
    } else if (code & 4) {
      // The divisor y2 - y1 is not zero here: this end is above the clip and the other is not, or
      // the shared bit would have rejected the line. The bottom case below rests on the same
      // argument.
      y = c.Top;
      x = SafeRound((long double)WrapMul(WrapSub(x2, x1), WrapSub(c.Top, y1)) / (long double)WrapSub(y2, y1) +
                    (long double)x1);
    } else {
      y = c.Bottom - 1;
      x = SafeRound((long double)WrapMul(WrapSub(x2, x1), WrapSub(c.Bottom - 1, y1)) /
                        (long double)WrapSub(y2, y1) +
                    (long double)x1);
    }
    // code equals c1 only when the first end was picked: with c1 at 0, code is the nonzero c2.
    if (code == c1) {
      x1 = x;
      y1 = y;
      c1 = OutCode(c, x1, y1);
    } else {
      x2 = x;
      y2 = y;
      c2 = OutCode(c, x2, y2);
    }
  }
  return false;
}

void TK5GL2DBaseEngine::Line(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) {
  if (!HasStore(s)) return;
  if (ClipLine(s, x1, y1, x2, y2)) LineRaw(s, x1, y1, x2, y2, flags);
}

void TK5GL2DBaseEngine::Rectangle(TK5GL2DSurface* s, const TRect& r, uint8_t flags) {
  RectangleXYWH(s, RectToXYWH(r), flags);
}

void TK5GL2DBaseEngine::RectangleXYWH(TK5GL2DSurface* s, const TK5XYWHRect& rect, uint8_t flags) {
  if (!HasStore(s)) return;
  TK5XYWHRect r = rect;
  if (flags & dfFill) {
    TRect c = s->GetClipRect();
    if (r.X < c.Left) {
      // Moving the left edge in takes the same amount off the width, so the right edge stays put:
      // X = -4, W = 10 against a clip at 0 gives X = 0, W = 6.
      r.W = int32_t(int64_t(r.W) - (int64_t(c.Left) - r.X));
      r.X = c.Left;
    }
    if (r.Y < c.Top) {
      r.H = int32_t(int64_t(r.H) - (int64_t(c.Top) - r.Y));
      r.Y = c.Top;
    }
    if (int64_t(r.X) + r.W > c.Right) r.W = int32_t(int64_t(c.Right) - r.X);
    if (int64_t(r.Y) + r.H > c.Bottom) r.H = int32_t(int64_t(c.Bottom) - r.Y);
    if (r.W > 0 && r.H > 0) FillRectRaw(s, r, flags);
    return;
  }
  // The outline works with inclusive ends: X = 5, W = 3 covers columns 5 to 7, so right is 7.
  int32_t right = WrapSub(WrapAdd(r.X, r.W), 1), bottom = WrapSub(WrapAdd(r.Y, r.H), 1);
  Line(s, r.X, r.Y, right, r.Y, flags);
  if (r.H > 1) Line(s, r.X, bottom, right, bottom, flags);
  // The sides leave out the top and bottom rows, already drawn with their corners. A pixel drawn
  // twice would take a drawing effect twice.
  if (r.H > 2) {
    Line(s, r.X, r.Y + 1, r.X, bottom - 1, flags);
    if (r.W > 1) Line(s, right, r.Y + 1, right, bottom - 1, flags);
  }
}

void TK5GL2DBaseEngine::Circle(TK5GL2DSurface* s, int32_t cx, int32_t cy, int32_t radius, uint8_t flags) {
  if (!HasStore(s)) return;
  TRect c = s->GetClipRect();
  // The circle covers rows cy - radius to cy + radius, and the 1 makes the end exclusive. The sums
  // are 64-bit so that a large radius cannot wrap.
  int64_t top64 = std::max<int64_t>(int64_t(cy) - radius, c.Top);
  int64_t bottom64 = std::min<int64_t>(int64_t(cy) + radius + 1, c.Bottom);
  // A negative radius also ends here: -1 gives a top of cy + 1 against a bottom of cy.
  if (bottom64 <= top64) return;
  int32_t top = int32_t(top64), bottom = int32_t(bottom64);
  bool fill = (flags & dfFill) != 0;
  const TK5SpanBuffer left = s->GetSpanLeftX();
  const TK5SpanBuffer right = s->GetSpanRightX();
  if (fill) EmptySpans(s, top, bottom);
  int32_t color = s->GetColor();
  auto point = [&](int64_t px, int64_t py) {
    // These rows are the ones EmptySpans prepared; a point outside them must not reach the span
    // buffers.
    if (py < top || py >= bottom) return;
    if (px < INT32_MIN || px > INT32_MAX) return;
    AddSpanPoint(left, right, int32_t(py), int32_t(px));
  };
  auto put = [&](int64_t px, int64_t py) {
    // Narrowing a value beyond 32 bits could wrap a distant pixel back into view, so it is dropped
    // first.
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return;
    PutPixel(s, int32_t(px), int32_t(py), color, flags);
  };
  // Integer circle stepping: the sign of d decides whether x stays or moves in by one as y grows.
  // Radius 3 starts with d = -3 and visits (3, 0), (3, 1) and (2, 2), then stops because x falls
  // below y. The other seven eighths are reflections.
  int64_t x = radius, y = 0, d = 3 - 2 * int64_t(radius);
  while (x >= y) {
    // Reflections that coincide do no harm when filling, since a repeated point leaves the span
    // ends as they are.
    if (fill) {
      point(cx + x, cy + y);
      point(cx + x, cy - y);
      point(cx - x, cy + y);
      point(cx - x, cy - y);
      point(cx + y, cy + x);
      point(cx + y, cy - x);
      point(cx - y, cy + x);
      point(cx - y, cy - x);
    } else {
      put(cx + x, cy + y);
      // The tests skip reflections that coincide: y = 0 and x = 0 lie on an axis, x = y on a
      // diagonal. Each outline pixel is thus put once, and radius 0 gives a single pixel.
      if (y != 0) put(cx + x, cy - y);
      if (x != 0) {
        put(cx - x, cy + y);
        if (y != 0) put(cx - x, cy - y);
      }
      if (y != x) {
        put(cx + y, cy + x);
        if (x != 0) put(cx + y, cy - x);
        if (y != 0) {
          put(cx - y, cy + x);
          if (x != 0) put(cx - y, cy - x);
        }
      }
    }
    if (d < 0) {
      d = d + 4 * y + 6;
    } else {
      d = d + 4 * (y - x) + 10;
      x = x - 1;
    }
    y = y + 1;
  }
  if (fill) FillSpans(s, top, bottom, flags);
}

void TK5GL2DBaseEngine::WalkSpanEdge(TK5GL2DSurface* s, int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
  // A horizontal edge covers no rows and would make the divisor below zero; the edges meeting its
  // ends supply the points.
  if (ya == yb) return;
  // Edges are walked downwards whichever way they were given, so an edge shared by two shapes
  // yields the same pixels for both.
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  TRect c = s->GetClipRect();
  // The edge (0, 0)-(10, 4) has a step of 163840, or 2.5, and marks x = 0, 2, 5 and 7 on rows 0 to
  // 3.
  int32_t step = Div(WrapMul(WrapSub(xb, xa), kOne), WrapSub(yb, ya));
  int32_t x = WrapMul(xa, kOne);
  int32_t y = ya;
  if (y < c.Top) {
    // Jumps over the rows above the clip in one multiplication, landing on the value that adding
    // step row by row would reach.
    x = WrapAdd(x, WrapMul(step, WrapSub(c.Top, ya)));
    y = c.Top;
  }
  // Row yb itself is left out, so shapes stacked on a common edge do not both cover that row.
  int32_t end = std::min(yb, c.Bottom);
  const TK5SpanBuffer left = s->GetSpanLeftX();
  const TK5SpanBuffer right = s->GetSpanRightX();
  for (; y < end; ++y) {
    AddSpanPoint(left, right, y, Div(x, kOne));
    x = WrapAdd(x, step);
  }
}

void TK5GL2DBaseEngine::Quad(TK5GL2DSurface* s, const TK5Quad& p, uint8_t flags) {
  if (!HasStore(s)) return;
  if (flags & dfFill) {
    int32_t top, bottom;
    if (!QuadRows(s, p, top, bottom)) return;
    EmptySpans(s, top, bottom);
    // The & 3 joins the last corner to the first. Only the outermost points of a row are kept, so
    // a dent in the shape does not show in the fill.
    for (int i = 0; i < 4; ++i) WalkSpanEdge(s, p[i].X, p[i].Y, p[(i + 1) & 3].X, p[(i + 1) & 3].Y);
    FillSpans(s, top, bottom, flags);
    return;
  }
  for (int i = 0; i < 4; ++i) Line(s, p[i].X, p[i].Y, p[(i + 1) & 3].X, p[(i + 1) & 3].Y, flags);
}

void TK5GL2DBaseEngine::SetPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color) {
  if (!HasStore(s)) return;
  PutPixel(s, x, y, color, 0);
}

int32_t TK5GL2DBaseEngine::GetPixel(TK5GL2DSurface* s, int32_t x, int32_t y) {
  if (!HasStore(s)) return 0;
  return GetPixelRaw(s, x, y);
}

void TK5GL2DBaseEngine::SetColorKeyFromTopLeft(TK5GL2DSurface* s) {
  if (s == nullptr) return;
  // The image must already be in place, since the key is read from its pixels. With no pixel store
  // GetPixel gives 0, and that becomes the key.
  s->SetTransparentColor(GetPixel(s, 0, 0));
}

// ---- image drawing ----

bool TK5GL2DBaseEngine::ClipBlit(TK5GL2DSurface* dest, int32_t& x, int32_t& y, TK5GL2DSurface* src,
                                 TK5XYWHRect& r, uint8_t flags) {
  // x and y stay as they are: a source with X = -3, W = 10 drawn at x = 50 puts source column 0 at
  // 50.
  CutToSource(src, r);
  // Clipping only shrinks the source: an empty cut source draws nothing. The
  // rest is worked in 64 bits, so no position or size of the 32-bit range
  // wraps; what survives lies inside both surfaces.
  if (r.W <= 0 || r.H <= 0) return false;
  const TRect c = dest->GetClipRect();
  int64_t dx = x, dy = y, sx = r.X, sy = r.Y, sw = r.W, sh = r.H;
  // A mirrored row reads its source from the far end.
  const TCut cx = CutRun(dx, sw, c.Left, c.Right);
  // Mirrored, the target's left edge shows the last source columns. Cutting 3 pixels there from a
  // 10-pixel row drops columns 7 to 9, so the start moves only by what was cut on the right.
  sx += (flags & dfMirror) ? cx.Back : cx.Front;
  sy += CutRun(dy, sh, c.Top, c.Bottom).Front;
  if (sw <= 0 || sh <= 0) return false;
  x = int32_t(dx);
  y = int32_t(dy);
  r = TK5XYWHRect{int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh)};
  return true;
}

void TK5GL2DBaseEngine::Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src,
                             const TK5XYWHRect& srcRect, uint8_t flags) {
  if (!HasStore(dest) || !HasStore(src)) return;
  // When rotating, (x, y) is where the source's centre lands, not the top-left corner.
  if (flags & dfRotate) {
    TK5Quad p;
    CalcRotatedQuad(x, y, src, srcRect, flags, p);
    DrawQuad(dest, p, src, srcRect, flags);
    return;
  }
  TK5XYWHRect r = srcRect;
  if (ClipBlit(dest, x, y, src, r, flags)) Blit(dest, x, y, src, r, flags);
}

bool TK5GL2DBaseEngine::ClipStretch(TK5GL2DSurface* dest, TK5XYWHRect& d, TK5GL2DSurface* src, TK5XYWHRect& s,
                                    int32_t& du, int32_t& dv, uint8_t flags) {
  if (d.W <= 0 || d.H <= 0) return false;
  CutToSource(src, s);
  // An empty cut source has nothing to sample.
  if (s.W <= 0 || s.H <= 0) return false;
  const TRect c = dest->GetClipRect();
  // The scale is kept in single precision.
  const float sx = float((long double)s.W / (long double)d.W);
  const float sy = float((long double)s.H / (long double)d.H);
  // Target positions and sizes in 64 bits: none of the 32-bit range wraps.
  // The 16.16 source start stays 32-bit (the cut source lies in its surface).
  int64_t dx = d.X, dy = d.Y, dw = d.W, dh = d.H;
  int32_t su = WrapMul(s.X, kOne), sv = WrapMul(s.Y, kOne);
  if (!(flags & dfMirror)) {
    // Skipping target columns must advance the source in proportion: 4 columns at a scale of 0.5
    // add 131072 to su, two source pixels.
    if (dx < c.Left) {
      const int64_t k = c.Left - dx;
      dw -= k;
      su = WrapAdd(su, SafeTrunc((long double)k * (long double)sx * 65536.0L));
      dx = c.Left;
    }
  } else {
    // Starts just inside the right end of the source: X = 0, W = 10 gives 655359, whose whole part
    // is column 9. Without the 1 the first sample would be column 10, outside the rectangle.
    su = WrapSub(WrapAdd(su, WrapMul(s.W, kOne)), 1);
    if (dx < c.Left) {
      const int64_t k = c.Left - dx;
      su = WrapSub(su, SafeTrunc((long double)k * (long double)sx * 65536.0L));
      dw -= k;
      dx = c.Left;
    }
  }
  // Cutting the right end leaves su alone, even when mirrored, because sampling starts at the
  // target's left edge.
  if (dx + dw > c.Right) dw = c.Right - dx;
  if (dy < c.Top) {
    const int64_t k = c.Top - dy;
    dh -= k;
    sv = WrapAdd(sv, SafeTrunc((long double)k * (long double)sy * 65536.0L));
    dy = c.Top;
  }
  if (dy + dh > c.Bottom) dh = c.Bottom - dy;
  // Source advance per target pixel in 16.16: 10 source pixels over 20 target pixels give 32768.
  // The sign is turned for a mirrored row, which is read backwards.
  du = SafeTrunc((long double)sx * 65536.0L);
  if (flags & dfMirror) du = plat::WrapNeg(du);
  dv = SafeTrunc((long double)sy * 65536.0L);
  if (dw <= 0 || dh <= 0) return false;
  d = TK5XYWHRect{int32_t(dx), int32_t(dy), int32_t(dw), int32_t(dh)};
  // From here s.X and s.Y are 16.16 sample positions, while s.W and s.H remain the cut size in
  // whole pixels.
  s.X = su;
  s.Y = sv;
  return true;
}

void TK5GL2DBaseEngine::StretchDraw(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                                    const TK5XYWHRect& srcRect, uint8_t flags) {
  if (!HasStore(dest) || !HasStore(src)) return;
  const TK5XYWHRect& d = destRect;
  const TK5XYWHRect& s = srcRect;
  if (d.W == s.W && d.H == s.H) {
    Draw(dest, d.X, d.Y, src, s, flags);
    return;
  }
  if (flags & dfRotate) {
    // The corners are scaled by DW / SW and DH / SH: an empty source has none.
    if (s.W <= 0 || s.H <= 0) return;
    TPoint ctr = src->GetCenter();
    // Scales the corner offsets about the centre: a source 10 wide with its centre at 5, drawn 20
    // wide, runs from -10 to 10. The products are 64-bit because they can exceed 32 bits before
    // the division.
    int64_t left = (-int64_t(ctr.X)) * d.W / s.W;
    int64_t right = (int64_t(s.W) - ctr.X) * d.W / s.W;
    int64_t top = (-int64_t(ctr.Y)) * d.H / s.H;
    int64_t bottom = (int64_t(s.H) - ctr.Y) * d.H / s.H;
    int32_t l = int32_t(left), rt = int32_t(right), t = int32_t(top), b = int32_t(bottom);
    DrawQuad(dest, RotatedCorners(src, l, t, rt, b, d.X, d.Y, flags), src, s, flags);
    return;
  }
  // ClipStretch rewrites both rectangles, so it works on copies.
  TK5XYWHRect dr = d, sr = s;
  int32_t du = 0, dv = 0;
  if (ClipStretch(dest, dr, src, sr, du, dv, flags)) StretchBlit(dest, dr, src, sr, du, dv, flags);
}

void TK5GL2DBaseEngine::CalcRotatedQuad(int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r,
                                        uint8_t flags, TK5Quad& p) {
  TPoint c = src->GetCenter();
  // The centre is measured from the rectangle's own corner: r.X and r.Y play no part in the shape,
  // only in what is sampled.
  int32_t l = WrapNeg(c.X), t = WrapNeg(c.Y), rt = WrapSub(r.W, c.X), b = WrapSub(r.H, c.Y);
  p = RotatedCorners(src, l, t, rt, b, x, y, flags);
}

void TK5GL2DBaseEngine::WalkTextureEdge(TK5GL2DSurface* dest, int32_t xa, int32_t ya, int32_t xb, int32_t yb,
                                        int32_t ua, int32_t va, int32_t ub, int32_t vb) {
  if (ya == yb) return;
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    // The texture coordinates must trade places with their ends, or the image would run backwards
    // along this edge.
    std::swap(ua, ub);
    std::swap(va, vb);
  }
  int32_t dy = WrapSub(yb, ya);
  int32_t dx = Div(WrapMul(WrapSub(xb, xa), kOne), dy);
  int32_t du = Div(WrapMul(WrapSub(ub, ua), kOne), dy);
  int32_t dvv = Div(WrapMul(WrapSub(vb, va), kOne), dy);
  int32_t x = WrapMul(xa, kOne), u = WrapMul(ua, kOne), v = WrapMul(va, kOne);
  TRect c = dest->GetClipRect();
  int32_t y = ya;
  if (y < c.Top) {
    // One row count moves x, u and v together, which keeps the texture in step with the edge when
    // its top is clipped.
    int32_t k = WrapSub(c.Top, ya);
    x = WrapAdd(x, WrapMul(dx, k));
    u = WrapAdd(u, WrapMul(du, k));
    v = WrapAdd(v, WrapMul(dvv, k));
    y = c.Top;
  }
  int32_t end = std::min(yb, c.Bottom);
  const TK5SpanBuffer lx = dest->GetSpanLeftX();
  const TK5SpanBuffer lu = dest->GetSpanLeftU();
  const TK5SpanBuffer lv = dest->GetSpanLeftV();
  const TK5SpanBuffer rx = dest->GetSpanRightX();
  const TK5SpanBuffer ru = dest->GetSpanRightU();
  const TK5SpanBuffer rv = dest->GetSpanRightV();
  for (; y < end; ++y) {
    size_t i = size_t(y);
    int32_t xi = Div(x, kOne);
    // Both tests are strict, so where edges meet on one pixel the first edge walked keeps its u
    // and v. They are separate tests because the first point of a row may have to set both ends. x
    // is stored in whole pixels, u and v in 16.16.
    if (xi < lx[i]) {
      lx[i] = xi;
      lu[i] = u;
      lv[i] = v;
    }
    if (xi > rx[i]) {
      rx[i] = xi;
      ru[i] = u;
      rv[i] = v;
    }
    x = WrapAdd(x, dx);
    u = WrapAdd(u, du);
    v = WrapAdd(v, dvv);
  }
}

void TK5GL2DBaseEngine::TextureQuad(TK5GL2DSurface* dest, const TK5Quad& p, TK5GL2DSurface* src,
                                    const TK5Quad& uv, uint8_t flags) {
  int32_t top, bottom;
  if (!QuadRows(dest, p, top, bottom)) return;
  EmptySpans(dest, top, bottom);
  // Corner i of p carries corner i of uv, so both lists must go round in the same order. The spans
  // must be emptied before this loop and drawn after it, once both ends of each row are known.
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) & 3;
    WalkTextureEdge(dest, p[i].X, p[i].Y, p[j].X, p[j].Y, uv[i].X, uv[i].Y, uv[j].X, uv[j].Y);
  }
  TextureSpans(dest, top, bottom, src, flags);
}

void TK5GL2DBaseEngine::DrawQuad(TK5GL2DSurface* dest, const TK5Quad& p, TK5GL2DSurface* src,
                                 const TK5XYWHRect& srcRect, uint8_t flags) {
  if (!HasStore(dest) || !HasStore(src)) return;
  TK5XYWHRect r = srcRect;
  CutToSource(src, r);
  if (r.W <= 0 || r.H <= 0) return;
  // x1 and y1 are exclusive far edges. The target corners are not adjusted for a cut source, so
  // what is left of it spreads over the whole quadrilateral.
  int32_t x1 = r.X + r.W, y1 = r.Y + r.H;
  TK5Quad uv = {TPoint{r.X, r.Y}, TPoint{x1, r.Y}, TPoint{x1, y1}, TPoint{r.X, y1}};
  TextureQuad(dest, p, src, uv, flags);
}

void TK5GL2DBaseEngine::DrawQuadUV(TK5GL2DSurface* dest, const TK5Quad& p, TK5GL2DSurface* src,
                                   const TK5Quad& srcPoints, uint8_t flags) {
  if (!HasStore(dest) || !HasStore(src)) return;
  TK5Quad uv = srcPoints;
  int32_t w = src->GetWidth(), h = src->GetHeight();
  for (TPoint& q : uv) {
    // w and h themselves are allowed, as the far edges are exclusive. Each corner is clamped by
    // itself, so an outlying one changes the mapping instead of cutting the target shape.
    q.X = std::clamp(q.X, 0, w);
    q.Y = std::clamp(q.Y, 0, h);
  }
  TextureQuad(dest, p, src, uv, flags);
}

// ---- palette and effect cache files ----

bool TK5GL2DBaseEngine::LoadPaletteFromFile(const std::string& fileName) {
  if (!plat::FileExists(fileName)) return false;
  TK5FileStream stream(fileName);
  return LoadPaletteFromStream(stream);
}

bool TK5GL2DBaseEngine::SamePaletteInFile(const std::string& fileName) {
  if (!plat::FileExists(fileName)) return false;
  TK5FileStream stream(fileName);
  return SamePaletteInStream(stream);
}

bool TK5GL2DBaseEngine::LoadEffectFromFile(const std::string& fileName) {
  if (!plat::FileExists(fileName)) return false;
  TK5FileStream stream(fileName);
  return LoadEffectFromStream(stream);
}

bool TK5GL2DBaseEngine::SavePaletteToFile(const std::string& fileName) {
  // The contents are built in memory first, so the file is not touched until the stream has been
  // filled.
  TK5MemoryStream stream;
  bool ok = SavePaletteToStream(stream);
  plat::WriteFileAtomic(fileName, stream.Bytes());
  return ok;
}

bool TK5GL2DBaseEngine::SaveEffectToFile(const std::string& fileName) {
  TK5MemoryStream stream;
  bool ok = SaveEffectToStream(stream);
  plat::WriteFileAtomic(fileName, stream.Bytes());
  return ok;
}

bool TK5GL2DBaseEngine::Setup(const std::string& source, const std::string& paletteCache,
                              const std::string& effectCache) {
  // Returns true only when the effect tables came from the cache. False covers both an unreadable
  // source, which leaves the caches alone, and tables that had to be built.
  if (!LoadPaletteFromFile(source)) return false;
  // The order matters: the effect cache is read only after the palette cache has matched the
  // palette just loaded.
  if (SamePaletteInFile(paletteCache) && LoadEffectFromFile(effectCache)) return true;
  BuildEffectTables();
  // The palette cache vouches for the effect cache: it is written last, and
  // removed when the effect cache could not be written.
  std::string file = effectCache;
  try {
    if (SaveEffectToFile(effectCache)) {
      // file follows the write in progress, so the log line names the cache that failed.
      file = paletteCache;
      if (SavePaletteToFile(paletteCache)) return false;
    }
  } catch (const plat::Exception& e) {
    LogLine(plat::Cp932("ERR:キャッシュファイル") + file + plat::Cp932("を書き込めません ") + e.Message());
  }
  // Reached when a save returned false or threw. With the palette cache gone, the next Setup
  // cannot match it and builds the tables again instead of loading a stale effect cache.
  plat::RemoveFile(paletteCache);
  return false;
}

}  // namespace k5
