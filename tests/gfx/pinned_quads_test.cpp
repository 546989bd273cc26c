// Textured quads and rotations at general angles against a transcription of
// the drawing arithmetic kept here: rotated corners, the 16.16 edge walk and
// the texture spans, pixel for pixel, on the 8-bit engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/TableEffectEngine8.h"

namespace {

using Surface = TK5GL2D8BitsTableEffectSurface;
using Engine = TK5GL2D8BitsTableEffectEngine;

constexpr int kW = 64, kH = 64;
// Right and Bottom are exclusive: columns 2 to 59 and rows 3 to 57 may be written. The insets are
// 2, 3, 4 and 6, so a mix-up of two sides changes the picture.
constexpr TRect kClip{2, 3, 60, 58};

// Starts as all zeros, so the surface must also be cleared before each draw that is compared with
// it.
struct Picture {
  std::vector<uint8_t> px = std::vector<uint8_t>(kW * kH, 0);
  uint8_t& At(int x, int y) { return px[size_t(y * kW + x)]; }
};

// Rows are packed without padding, unlike those of the surface, which are addressed through its
// pitch.
struct Texture {
  int w, h;
  std::vector<uint8_t> px;
  uint8_t At(int x, int y) const { return px[size_t(y * w + x)]; }
};

// In the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
int32_t Round(long double v) { return int32_t(std::nearbyintl(v)); }

// Corners of (x, y) rotated by angle about the centre (cx, cy) of a w x h
// source, placed at (X, Y); left and right exchanged when mirrored.
std::array<TPoint, 4> Rotated(int X, int Y, double angle, int cx, int cy, int l, int t, int r, int b, bool mirror) {
  const long double s = std::sin((long double)angle), c = std::cos((long double)angle);
  // Only the x values are exchanged; the caller keeps the texture corners in their usual order,
  // and that is what flips the image. It happens before the turn, so the mirror axis turns with
  // the sprite.
  std::array<TPoint, 4> p = mirror ? std::array<TPoint, 4>{TPoint{r, t}, TPoint{l, t}, TPoint{l, b}, TPoint{r, b}}
                                   : std::array<TPoint, 4>{TPoint{l, t}, TPoint{r, t}, TPoint{r, b}, TPoint{l, b}};
  (void)cx;
  (void)cy;
  // The corners arrive already measured from the centre, so a turn about the origin is enough. As
  // y grows downwards, a positive angle turns clockwise on the screen.
  for (TPoint& q : p) {
    const long double x = q.X, y = q.Y;
    // Rounding comes before the place is added, and ties make that matter: 0.5 placed at 1 gives 0
    // + 1 = 1, while rounding 1.5 would give 2.
    q = TPoint{Round(x * c - y * s) + X, Round(x * s + y * c) + Y};
  }
  return p;
}

// The quad P textured from the source points UV: rows from the smallest to
// the largest corner y within the clip rows; each edge walked in 16.16 from
// its upper end, covering its upper row and not its lower; then per row the
// texel steps divided by the span width, one 65,536th back on falling
// coordinates, the left cut to the clip, colour key 0.
void ReferenceQuad(Picture& d, const std::array<TPoint, 4>& P, const Texture& t, const std::array<TPoint, 4>& UV) {
  int top = P[0].Y, bottom = P[0].Y;
  for (const TPoint& q : P) {
    top = std::min(top, q.Y);
    bottom = std::max(bottom, q.Y);
  }
  top = std::max(top, kClip.Top);
  bottom = std::min(bottom, kClip.Bottom);
  // Leaves early for a flat quad or one wholly above or below the clip; the code after the edge
  // walk reads row bottom - 1 and relies on at least one row.
  if (bottom <= top) return;
  std::vector<int64_t> lx(kH), rx(kH), lu(kH), lv(kH), ru(kH), rv(kH);
  for (int y = top; y < bottom; ++y) {
    // An inverted span that any crossing inside the clip narrows. Crossings at or beyond Right
    // never replace lx, and those at or before Left never replace rx, so a row wholly to one side
    // ends up with nothing to draw.
    lx[y] = kClip.Right;
    rx[y] = kClip.Left;
  }
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    int64_t xa = P[i].X, ya = P[i].Y, xb = P[j].X, yb = P[j].Y;
    int64_t ua = UV[i].X, va = UV[i].Y, ub = UV[j].X, vb = UV[j].Y;
    // A level edge covers no row, and its dy of 0 would be a divisor below.
    if (ya == yb) continue;
    // Walking from the upper end makes an edge give the same crossings whichever way round its
    // corners are listed.
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
      std::swap(ua, ub);
      std::swap(va, vb);
    }
    const int64_t dy = yb - ya;
    // Division drops the fraction towards zero, so the error adds up along the edge: 1 pixel over
    // 3 rows gives a step of 21845, and three steps make 65535, not 65536.
    const int64_t dx = (xb - xa) * 65536 / dy, du = (ub - ua) * 65536 / dy, dv = (vb - va) * 65536 / dy;
    int64_t x = xa * 65536, u = ua * 65536, v = va * 65536;
    int64_t y = ya;
    if (y < kClip.Top) {
      // Multiplying by the hidden rows gives exactly what k single steps would have given,
      // accumulated error included.
      const int64_t k = kClip.Top - ya;
      x += dx * k;
      u += du * k;
      v += dv * k;
      y = kClip.Top;
    }
    for (; y < std::min<int64_t>(yb, kClip.Bottom); ++y) {
      // This division rounds towards zero, so a crossing at -0.5 counts as column 0; a 16-bit
      // right shift would give -1.
      const int64_t xi = x / 65536;
      // Both comparisons are strict, so when two edges cross a row in the same column the edge met
      // first keeps its texture coordinates.
      if (xi < lx[y]) {
        lx[y] = xi;
        lu[y] = u;
        lv[y] = v;
      }
      if (xi > rx[y]) {
        rx[y] = xi;
        ru[y] = u;
        rv[y] = v;
      }
      x += dx;
      u += du;
      v += dv;
    }
  }
  // Decides the direction for rows where the step along the span is 0. There the coordinate
  // changes only from row to row, so its left-end value in the first and last rows is compared.
  const bool uFalls = lu[bottom - 1] < lu[top], vFalls = lv[bottom - 1] < lv[top];
  for (int y = top; y < bottom; ++y) {
    const int64_t w = rx[y] - lx[y];
    if (w < 0) continue;
    int64_t du = ru[y] - lu[y], dv = rv[y] - lv[y];
    if (w != 0) {
      du /= w;
      dv /= w;
    }
    // Source ends are exclusive. Falling from u = 23 starts at 23 * 65536 = 1507328, which would
    // pick texel 23; one less gives 22, the last column.
    int64_t u = lu[y] - ((du < 0 || (du == 0 && uFalls)) ? 1 : 0);
    int64_t v = lv[y] - ((dv < 0 || (dv == 0 && vFalls)) ? 1 : 0);
    int64_t left = lx[y], right = rx[y];
    // The coordinates move on by the columns hidden on the left; otherwise the texture would slide
    // with the clip edge.
    if (left < kClip.Left) {
      u += du * (kClip.Left - left);
      v += dv * (kClip.Left - left);
      left = kClip.Left;
    }
    right = std::min<int64_t>(right, kClip.Right);
    for (int64_t x = left; x < right; ++x, u += du, v += dv) {
      // The shift rounds down, so a coordinate just below 0 becomes -1; the clamp keeps such reads
      // inside the texture.
      const int64_t tu = std::clamp<int64_t>(u >> 16, 0, t.w - 1), tv = std::clamp<int64_t>(v >> 16, 0, t.h - 1);
      const uint8_t p = t.At(int(tu), int(tv));
      if (p != 0) d.At(int(x), y) = p;
    }
  }
}

// Holds the same texels twice, in the engine's surface and in the plain texture, so both drawings
// start from equal data.
struct PinnedQuads : ::testing::Test {
  Engine engine;
  Surface src{23, 17}, dest{kW, kH};
  Texture tex{23, 17, {}};
  PinnedQuads() {
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) {
        // Values run from 1 to 250 and are never the key 0, so every covered pixel becomes
        // nonzero. Texels side by side differ by 7 and stacked ones by 13, modulo 250, so a shift
        // by one texel shows.
        const uint8_t v = uint8_t(1 + (x * 7 + y * 13) % 250);
        src.GetBits()[y * src.GetPitch() + x] = v;
        tex.px.push_back(v);
      }
    src.SetTransparentColor(0);
    dest.SetClipRect(kClip);
  }
  Picture Drawn() {
    Picture p;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.At(x, y) = dest.GetBits()[y * dest.GetPitch() + x];
    return p;
  }
  void Clear() {
    for (int y = 0; y < kH; ++y) std::fill_n(dest.GetBits() + y * dest.GetPitch(), kW, 0);
  }
};

// Runs 7 * 3 * 2 * 2 * 2 = 168 draws, at one place well inside the clip and one near its lower
// left corner.
TEST_F(PinnedQuads, RotatedDrawsAtGeneralAngles) {
  const double angles[] = {0.3, 1.0, 2.2, -0.7, 3.9, 5.5, 0.785398};
  const TPoint centres[] = {{11, 8}, {0, 0}, {5, 12}};
  const TK5XYWHRect rects[] = {{0, 0, 23, 17}, {3, 2, 15, 11}};
  const TPoint places[] = {{32, 30}, {6, 52}};
  int drawn = 0;
  for (double a : angles)
    for (TPoint c : centres)
      for (const TK5XYWHRect& r : rects)
        for (TPoint at : places)
          for (bool mirror : {false, true}) {
            Clear();
            src.SetAngle(a);
            src.SetCenter(c);
            engine.Draw(&dest, at.X, at.Y, &src, r, uint8_t(dfRotate | (mirror ? dfMirror : 0)));
            Picture want;
            // The centre counts from the corner of the source rectangle, not of the whole texture.
            // For centre (11, 8) and the full 23 x 17 source the corners run from (-11, -8) to
            // (12, 9).
            const auto P = Rotated(at.X, at.Y, a, c.X, c.Y, -c.X, -c.Y, r.W - c.X, r.H - c.Y, mirror);
            const std::array<TPoint, 4> uv{TPoint{r.X, r.Y}, TPoint{r.X + r.W, r.Y}, TPoint{r.X + r.W, r.Y + r.H},
                                           TPoint{r.X, r.Y + r.H}};
            ReferenceQuad(want, P, tex, uv);
            ASSERT_EQ(Drawn().px, want.px) << a << " centre " << c.X << "," << c.Y << " rect " << r.X << " at "
                                           << at.X << "," << at.Y << (mirror ? " mirrored" : "");
            drawn += int(std::count_if(want.px.begin(), want.px.end(), [](uint8_t v) { return v != 0; }));
          }
  // Two blank pictures would compare equal, so the total of drawn pixels shows that the loop
  // really covered something.
  EXPECT_GT(drawn, 10000);
}

TEST_F(PinnedQuads, RotatedStretchScalesTheCornersFirst) {
  struct Case {
    double angle;
    TK5XYWHRect d, s;
    TPoint centre;
  } cases[] = {
      {0.6, {30, 30, 35, 20}, {0, 0, 23, 17}, {11, 8}},
      {2.0, {28, 26, 12, 30}, {2, 1, 20, 15}, {7, 3}},
      {-1.2, {20, 40, 50, 9}, {0, 0, 23, 17}, {0, 17}},
  };
  for (const Case& k : cases)
    for (bool mirror : {false, true}) {
      Clear();
      src.SetAngle(k.angle);
      src.SetCenter(k.centre);
      engine.StretchDraw(&dest, k.d, &src, k.s, uint8_t(dfRotate | (mirror ? dfMirror : 0)));
      // Corners scaled by DW / SW and DH / SH (integer, towards zero), then turned.
      const int l = (-k.centre.X) * k.d.W / k.s.W, r = (k.s.W - k.centre.X) * k.d.W / k.s.W;
      // In the first case t = -160 / 17 = -9 and b = 180 / 17 = 10, so the drawn height is 19
      // although 20 was asked for. Scaling the height as a whole would not match.
      const int t = (-k.centre.Y) * k.d.H / k.s.H, b = (k.s.H - k.centre.Y) * k.d.H / k.s.H;
      const auto P = Rotated(k.d.X, k.d.Y, k.angle, 0, 0, l, t, r, b, mirror);
      const std::array<TPoint, 4> uv{TPoint{k.s.X, k.s.Y}, TPoint{k.s.X + k.s.W, k.s.Y},
                                     TPoint{k.s.X + k.s.W, k.s.Y + k.s.H}, TPoint{k.s.X, k.s.Y + k.s.H}};
      Picture want;
      ReferenceQuad(want, P, tex, uv);
      EXPECT_EQ(Drawn().px, want.px) << k.angle << (mirror ? " mirrored" : "");
    }
}

TEST_F(PinnedQuads, GeneralQuadsAndFreeTextureCorners) {
  const std::array<TPoint, 4> quads[] = {
      {TPoint{10, 5}, TPoint{50, 12}, TPoint{44, 50}, TPoint{4, 40}},
      {TPoint{30, 0}, TPoint{63, 30}, TPoint{30, 63}, TPoint{0, 30}},   // crosses every clip edge
      {TPoint{12, 20}, TPoint{40, 20}, TPoint{12, 20}, TPoint{20, 45}},  // a triangle
      {TPoint{50, 50}, TPoint{10, 45}, TPoint{15, 8}, TPoint{55, 14}},   // turned over
  };
  const std::array<TPoint, 4> uvs[] = {
      {TPoint{0, 0}, TPoint{23, 0}, TPoint{23, 17}, TPoint{0, 17}},
      {TPoint{20, 2}, TPoint{3, 5}, TPoint{6, 15}, TPoint{18, 12}},
      {TPoint{23, 17}, TPoint{0, 17}, TPoint{0, 0}, TPoint{23, 0}},
  };
  for (const auto& q : quads) {
    Clear();
    engine.DrawQuad(&dest, q, &src, TK5XYWHRect{2, 3, 17, 11}, 0);
    Picture want;
    // The rectangle at (2, 3), 17 x 11, becomes the corners (2, 3) to (19, 14), listed clockwise
    // from the upper left like the texture corners of a plain draw.
    ReferenceQuad(want, q, tex, {TPoint{2, 3}, TPoint{19, 3}, TPoint{19, 14}, TPoint{2, 14}});
    EXPECT_EQ(Drawn().px, want.px) << q[0].X << "," << q[0].Y;
    for (const auto& uv : uvs) {
      Clear();
      // The third set turns the texture by half a circle and starts on the exclusive ends 23 and
      // 17, so it depends on the step back for falling coordinates.
      engine.DrawQuadUV(&dest, q, &src, uv, 0);
      Picture want2;
      ReferenceQuad(want2, q, tex, uv);
      EXPECT_EQ(Drawn().px, want2.px) << q[0].X << "," << q[0].Y << " uv " << uv[0].X;
    }
  }
}

}  // namespace
