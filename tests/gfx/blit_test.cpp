/*
 * Tests the image drawing of the 8-bit table-effect engine: plain, mirrored, stretched, rotated
 * and free-quad draws. The fixture loads the engine with made-up effect tables, so a wrong table,
 * level or index shows up as a wrong pixel value. Most tests fill small surfaces with random or
 * numbered pixels, draw, and compare the result with a slow per-pixel loop, an equivalent engine
 * call, or values worked out by hand. Where two results are compared, both targets must start from
 * the same pixels and clip rectangle, since effects read what is already there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/TableEffectEngine8.h"

namespace {

using Surface = TK5GL2D8BitsTableEffectSurface;
using Engine = TK5GL2D8BitsTableEffectEngine;

std::vector<uint8_t> Snapshot(Surface& s) {
  std::vector<uint8_t> out;
  // Steps by pitch but copies only the visible width, so padding bytes at a row's end never make
  // two equal pictures differ.
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) out.push_back(s.GetBits()[y * s.GetPitch() + x]);
  return out;
}

// Returns a reference, so tests read and set pixels through it; x and y must lie inside the
// surface.
uint8_t& At(Surface& s, int x, int y) { return s.GetBits()[y * s.GetPitch() + x]; }

// Pixels get 0 to values - 1, so values must be 1 to 256. A small number makes hits on the
// transparent colour frequent.
void Randomise(Surface& s, std::mt19937& rng, int values) {
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) At(s, x, y) = uint8_t(rng() % values);
}

// Every pixel its own value: 1 + its index in rows of the surface's width.
void Number(Surface& s) {
  // Values stay distinct and nonzero only up to 255 pixels; a 10 x 10 surface gets 1 to 100.
  // Several tests rely on 0 meaning "not painted".
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) At(s, x, y) = uint8_t(1 + y * s.GetWidth() + x);
}

// Fills the engine's tables with distinct, easily told apart contents.
void FakeTables(Engine& e) {
  for (size_t n = 0; n < 16; ++n)
    for (size_t i = 0; i < 65536; ++i) {
      // Layout of one table: the source pixel is the high byte of the index, the target pixel the
      // low byte, and n picks one of 16 levels.
      size_t s = i >> 8, t = i & 255;
      // Different weights expose swapped operands: at n = 0, source 2 over target 1 gives 11, the
      // reverse gives 13. Sums wrap at 256.
      e.BlendTables()[n * 65536 + i] = uint8_t(s * 3 + t * 5 + n);
      e.AddTables()[n * 65536 + i] = uint8_t(s + t + 100 + n);
      e.MultiplyTables()[n * 65536 + i] = uint8_t(s * t + n);
    }
}

// Slow reference of an unrotated Draw: every flag tested per pixel, every
// pixel clipped on its own.
void ReferenceDraw(Engine& e, Surface& dest, int x, int y, Surface& src, TK5XYWHRect r, uint8_t flags) {
  // Cutting the source leaves x and y alone: X = -3, W = 10 becomes X = 0, W = 7, still drawn from
  // x. A width or height that ends up zero or negative simply skips the loops below.
  if (r.X < 0) { r.W += r.X; r.X = 0; }
  if (r.X + r.W > src.GetWidth()) r.W = src.GetWidth() - r.X;
  if (r.Y < 0) { r.H += r.Y; r.Y = 0; }
  if (r.Y + r.H > src.GetHeight()) r.H = src.GetHeight() - r.Y;
  bool drawable;
  // A null table means the value is written as it is; drawable turns false when the effect at this
  // level leaves the target unchanged.
  const uint8_t* T = e.GetEffectTable(src.GetLevel(), flags, drawable);
  if (!drawable) return;
  TRect c = dest.GetClipRect();
  for (int j = 0; j < r.H; ++j)
    for (int i = 0; i < r.W; ++i) {
      // Mirroring uses the width after the cut, so source column 0 lands at x + r.W - 1.
      int tx = (flags & dfMirror) ? x + r.W - 1 - i : x + i, ty = y + j;
      if (tx < c.Left || tx >= c.Right || ty < c.Top || ty >= c.Bottom) continue;
      uint8_t p = At(src, r.X + i, r.Y + j);
      uint8_t v;
      // Opaque is tested first, so it beats both the transparent colour and fill: with opaque and
      // fill together the pixel is copied.
      if (flags & dfOpaque) v = p;
      else if (p == uint8_t(src.GetTransparentColor())) continue;
      else if (flags & dfFill) v = uint8_t(src.GetColor());
      else v = p;
      uint8_t& d = At(dest, tx, ty);
      d = T ? T[v * 256 + d] : v;
    }
}

// GoogleTest builds a new fixture for each test, so each starts with fresh fake tables and the
// same random seed, whichever tests ran before it.
struct Blits : ::testing::Test {
  Engine engine;
  std::mt19937 rng{12345};
  Blits() { FakeTables(engine); }
  // A source of three colours at random.
  void Source(Surface& src, int transparent, int color, double level) {
    Randomise(src, rng, 3);
    src.SetTransparentColor(transparent);
    src.SetColor(color);
    src.SetLevel(level);
  }
  // Two targets of the same pixels at random.
  void Twins(Surface& a, Surface& b) {
    Randomise(a, rng, 256);
    // Copies the whole pixel store, padding included, so both surfaces must have the same size.
    std::memcpy(b.GetBits(), a.GetBits(), a.PixelStore().size());
  }
};

TEST_F(Blits, AllBlitLoopsMatchTheReference) {
  const uint8_t kinds[] = {0, dfOpaque, dfFill, dfOpaque | dfFill};
  const uint8_t effects[] = {0, dfBlend, dfAdd, dfMultiply};
  for (int round = 0; round < 200; ++round) {
    Surface src(int(rng() % 40) + 1, int(rng() % 20) + 1), a(37, 23), b(37, 23);
    Randomise(src, rng, 4);
    Twins(a, b);
    src.SetTransparentColor(int(rng() % 4));
    src.SetColor(int(rng() % 256));
    // Levels run from 0 to 19/16, covering both "nothing to draw" and values above 1.
    src.SetLevel(double(rng() % 20) / 16.0);
    if (round % 3 == 0) {
      // The right edge can reach 39 on a 37-wide target. ReferenceDraw reads the rectangle back
      // with GetClipRect, so it depends on the surface keeping it within bounds.
      TRect clip{int(rng() % 10), int(rng() % 10), 20 + int(rng() % 20), 12 + int(rng() % 12)};
      a.SetClipRect(clip);
      b.SetClipRect(clip);
    }
    // The 32 combinations repeat every 32 rounds; round 21 is opaque, blend and mirrored. Clipping
    // comes every third round, and as 3 and 32 share no factor, each combination also meets a clip
    // rectangle.
    uint8_t flags = uint8_t(kinds[round % 4] | effects[(round / 4) % 4] | ((round / 16) % 2 ? dfMirror : 0));
    // The ranges let the rectangle start before the source, run past it, miss it or be empty, and
    // let the target position hang over every edge.
    TK5XYWHRect r{int(rng() % 50) - 5, int(rng() % 26) - 3, int(rng() % 50), int(rng() % 26)};
    int x = int(rng() % 60) - 15, y = int(rng() % 36) - 8;
    engine.Draw(&a, x, y, &src, r, flags);
    ReferenceDraw(engine, b, x, y, src, r, flags);
    ASSERT_EQ(Snapshot(a), Snapshot(b)) << "round " << round << " flags " << int(flags);
  }
}

TEST_F(Blits, CutSourcesStartAtTheTargetPosition) {
  Surface src(10, 10), dest(10, 1);
  for (int x = 0; x < 10; ++x) At(src, x, 0) = uint8_t(x + 1);
  engine.Draw(&dest, -3, 0, &src, TK5XYWHRect{0, 0, 10, 1}, dfOpaque);
  EXPECT_EQ(Snapshot(dest), (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 10, 0, 0, 0}));
  dest.Resize(10, 2);
  // Column i lands at -3 + 9 - i, so target column 0 shows source column 6, value 7.
  engine.Draw(&dest, -3, 0, &src, TK5XYWHRect{0, 0, 10, 1}, dfOpaque | dfMirror);
  EXPECT_EQ(Snapshot(dest), (std::vector<uint8_t>{7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The first two pixels held 7 and 6, so the zeros expected there below also need Resize to clear
  // the surface.
  dest.Resize(10, 3);
  engine.Draw(&dest, 2, 0, &src, TK5XYWHRect{-3, 0, 10, 1}, dfOpaque);  // source columns 0..6 at 2..8
  std::vector<uint8_t> all = Snapshot(dest);
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 10),
            (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 5, 6, 7, 0}));
  // A mirrored 5-pixel-wide blit puts column 0 at X + 4.
  Surface five(5, 1), out(8, 1);
  for (int x = 0; x < 5; ++x) At(five, x, 0) = uint8_t(x + 1);
  engine.Draw(&out, 1, 0, &five, TK5XYWHRect{0, 0, 5, 1}, dfOpaque | dfMirror);
  EXPECT_EQ(Snapshot(out), (std::vector<uint8_t>{0, 5, 4, 3, 2, 1, 0, 0}));
}

TEST_F(Blits, LevelIsTheSourcesAndOnlyReadForEffects) {
  Surface src(2, 2), dest(2, 2);
  At(src, 0, 0) = 9;
  src.SetTransparentColor(1);
  src.SetLevel(0.0);
  // Level 0 must skip the draw altogether: looking up fake table 0 would have written 9 * 3 = 27.
  engine.Draw(&dest, 0, 0, &src, TK5XYWHRect{0, 0, 2, 2}, dfBlend);
  EXPECT_EQ(At(dest, 0, 0), 0);
  engine.Draw(&dest, 0, 0, &src, TK5XYWHRect{0, 0, 2, 2}, 0);
  EXPECT_EQ(At(dest, 0, 0), 9);
  dest.SetLevel(1.0);  // the target's level does not count for images
  engine.Draw(&dest, 0, 0, &src, TK5XYWHRect{0, 0, 2, 2}, dfAdd);
  EXPECT_EQ(At(dest, 0, 0), 9);
  src.SetLevel(1.0);
  // With both effects set, blend wins: table 15 gives 27 + 45 + 15 = 87, where add would give 133.
  engine.Draw(&dest, 0, 0, &src, TK5XYWHRect{0, 0, 2, 2}, dfBlend | dfAdd);
  EXPECT_EQ(At(dest, 0, 0), uint8_t(9 * 3 + 9 * 5 + 15));
}

TEST_F(Blits, StretchStepsUseTheSinglePrecisionScale) {
  Surface src(288, 4), dest(320, 240);
  // Steps are 16.16 fixed point, cut rather than rounded: 3 to 7 is 28086.86 and gives 28086. 288
  // to 17 is 1110256.94, but the ratio held as a float comes to exactly 1110257.
  struct Case { int sw, dw; int32_t du; } cases[] = {{288, 17, 1110257}, {10, 20, 32768}, {10, 5, 131072},
                                                    {3, 7, 28086}};
  for (const Case& c : cases) {
    TK5XYWHRect d{0, 0, c.dw, 4}, s{0, 0, c.sw, 4};
    int32_t du = 0, dv = 0;
    ASSERT_TRUE(engine.ClipStretch(&dest, d, &src, s, du, dv, 0));
    EXPECT_EQ(du, c.du) << c.sw << " -> " << c.dw;
    EXPECT_EQ(dv, 65536);
  }
  // Scaling up doubles every pixel, scaling down samples from the first.
  Surface ten(10, 10), big(20, 20), small(5, 5);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) At(ten, x, y) = uint8_t(y * 10 + x);
  engine.StretchDraw(&big, TK5XYWHRect{0, 0, 20, 20}, &ten, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
  engine.StretchDraw(&small, TK5XYWHRect{0, 0, 5, 5}, &ten, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(big, x, y), At(ten, x / 2, y / 2));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(At(small, x, y), At(ten, x * 2, y * 2));
}

TEST_F(Blits, MirroredStretchClippedOnTheLeft) {
  Surface ten(10, 1), dest(16, 2);
  for (int x = 0; x < 10; ++x) At(ten, x, 0) = uint8_t(x + 1);
  // Unclipped, target pixel i shows source column 9 - i / 2. The four pixels cut off on the left
  // use up columns 9 and 8, so the row starts with column 7, value 8.
  engine.StretchDraw(&dest, TK5XYWHRect{-4, 0, 20, 2}, &ten, TK5XYWHRect{0, 0, 10, 1}, dfOpaque | dfMirror);
  std::vector<uint8_t> row(dest.GetBits(), dest.GetBits() + 16);
  EXPECT_EQ(row, (std::vector<uint8_t>{8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}));
  // Clipped at the top: the rows skipped advance V.
  Surface tall(1, 10), col(1, 8);
  for (int y = 0; y < 10; ++y) At(tall, 0, y) = uint8_t(y + 1);
  // Six skipped rows at half a source row each start V at 3, value 4.
  engine.StretchDraw(&col, TK5XYWHRect{0, -6, 1, 20}, &tall, TK5XYWHRect{0, 0, 1, 10}, dfOpaque);
  EXPECT_EQ(Snapshot(col), (std::vector<uint8_t>{4, 4, 5, 5, 6, 6, 7, 7}));
}

TEST_F(Blits, StretchScalesFromTheCutSource) {
  Surface ten(10, 10), dest(40, 20), same(20, 20);
  Number(ten);
  // The cut leaves 10 source columns for all 40 target columns, a step of 1/4; the uncut width of
  // 20 would give 1/2.
  engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 40, 20}, &ten, TK5XYWHRect{-10, 0, 20, 10}, dfOpaque);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(dest, x, y), At(ten, x / 4, y / 2)) << x << "," << y;
  // Sizes are compared before the cut: 20 x 20 to 20 x 20 counts as a plain draw, so the remaining
  // 10 x 10 pixels appear unscaled at (3, 2).
  engine.StretchDraw(&same, TK5XYWHRect{3, 2, 20, 20}, &ten, TK5XYWHRect{-10, 0, 20, 20}, dfOpaque);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      bool in = x >= 3 && x < 13 && y >= 2 && y < 12;
      ASSERT_EQ(At(same, x, y), in ? At(ten, x - 3, y - 2) : 0) << x << "," << y;
    }
}

TEST_F(Blits, StretchKindsMatchTheReference) {
  Surface src(13, 9);
  Source(src, 1, 77, 0.5);
  for (uint8_t flags : {0, 1, 2, 3, 16, 17, 18, 32, 64, 8, 9, 24}) {
    Surface a(30, 20), b(30, 20);
    Twins(a, b);
    TK5XYWHRect d{-3, -2, 29, 17}, s{1, 1, 12, 8};
    engine.StretchDraw(&a, d, &src, s, flags);
    // Must follow StretchDraw: ClipStretch rewrites d to the visible part and s.X and s.Y to 16.16
    // start positions, which the loops below step through.
    int32_t du, dv;
    ASSERT_TRUE(engine.ClipStretch(&b, d, &src, s, du, dv, flags));
    bool drawable;
    const uint8_t* T = engine.GetEffectTable(0.5, flags, drawable);
    int32_t v = s.Y;
    for (int j = 0; j < d.H; ++j, v += dv) {
      int32_t u = s.X;
      for (int i = 0; i < d.W; ++i, u += du) {
        // The loop never tests dfMirror; any mirroring has to come from the start and step
        // ClipStretch returned for these flags.
        uint8_t p = At(src, int(uint32_t(u) >> 16), int(uint32_t(v) >> 16));
        uint8_t val;
        if (flags & dfOpaque) val = p;
        else if (p == 1) continue;
        else val = (flags & dfFill) ? 77 : p;
        uint8_t& t = At(b, d.X + i, d.Y + j);
        t = T ? T[val * 256 + t] : val;
      }
    }
    EXPECT_EQ(Snapshot(a), Snapshot(b)) << int(flags);
  }
}

TEST_F(Blits, UnrotatedQuadsDrawWhatBlitsDraw) {
  Surface src(11, 7);
  Source(src, 2, 50, 1.0);
  for (uint8_t flags : {0, 1, 2, 16, 17, 18, 32, 64, 8, 9, 10, 24}) {
    Surface a(24, 16), b(24, 16);
    Twins(a, b);
    TK5XYWHRect r{2, 1, 8, 5};
    int X = -2, Y = 3;
    TK5Quad p{TPoint{X, Y}, TPoint{X + r.W, Y}, TPoint{X + r.W, Y + r.H}, TPoint{X, Y + r.H}};
    // Corners go top left, top right, bottom right, bottom left, so swapping within each pair
    // exchanges left and right.
    if (flags & dfMirror) p = TK5Quad{p[1], p[0], p[3], p[2]};
    engine.DrawQuad(&a, p, &src, r, flags);
    engine.Draw(&b, X, Y, &src, r, flags);
    EXPECT_EQ(Snapshot(a), Snapshot(b)) << int(flags);
  }
  // Opaque + fill: the blit copies, the quad is one colour.
  Surface a(24, 16), b(24, 16);
  TK5Quad p{TPoint{0, 0}, TPoint{8, 0}, TPoint{8, 5}, TPoint{0, 5}};
  engine.DrawQuad(&a, p, &src, TK5XYWHRect{0, 0, 8, 5}, dfOpaque | dfFill);
  engine.Draw(&b, 0, 0, &src, TK5XYWHRect{0, 0, 8, 5}, dfOpaque | dfFill);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(a, x, y), 50);
      EXPECT_EQ(At(b, x, y), At(src, x, y));
    }
}

TEST_F(Blits, FlippedTextureCoordinatesSampleTheLastTexelInside) {
  Surface src(6, 4), dest(6, 4);
  Number(src);
  TK5Quad p{TPoint{0, 0}, TPoint{6, 0}, TPoint{6, 4}, TPoint{0, 4}};
  // V runs from 4 down to 0, yet target row 0 must take row 3, as row 4 lies outside the source.
  engine.DrawQuadUV(&dest, p, &src, TK5Quad{TPoint{0, 4}, TPoint{6, 4}, TPoint{6, 0}, TPoint{0, 0}}, dfOpaque);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(dest, x, y), At(src, x, 3 - y)) << x << "," << y;
  engine.DrawQuadUV(&dest, p, &src, TK5Quad{TPoint{6, 0}, TPoint{0, 0}, TPoint{0, 4}, TPoint{6, 4}}, dfOpaque);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(At(dest, x, y), At(src, 5 - x, y)) << x << "," << y;
}

TEST_F(Blits, TextureCoordinatesOnTheFarEdgeStayInsideTheSource) {
  Surface src(8, 8), dest(8, 8);
  Number(src);
  TK5Quad p{TPoint{0, 0}, TPoint{8, 0}, TPoint{8, 8}, TPoint{0, 8}};
  // Every texel column at the exclusive right edge (and beyond, limited to it).
  engine.DrawQuadUV(&dest, p, &src, TK5Quad{TPoint{8, 0}, TPoint{99, 0}, TPoint{8, 8}, TPoint{8, 8}}, dfOpaque);
  // V still runs from 0 to 8 down the quad, so rows advance normally while U stays held at column
  // 7.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(dest, x, y), At(src, 7, y)) << x << "," << y;
}

TEST_F(Blits, RotationTurnsClockwiseAboutTheCentre) {
  Surface src(10, 10), plain(30, 30), turned(30, 30);
  Number(src);
  // No centre has been set yet, and at angle 0 the rotated draw must match the plain one pixel for
  // pixel.
  src.SetAngle(0.0);
  engine.Draw(&turned, 12, 11, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque | dfRotate);
  engine.Draw(&plain, 12, 11, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
  EXPECT_EQ(Snapshot(turned), Snapshot(plain));
  // Same-size stretch is a draw, rotation included.
  Surface viaStretch(30, 30);
  src.SetAngle(M_PI / 2);
  // The centre is the source point that lands on the draw position: with (5, 5) at (15, 15), the
  // picture spans 10 to 19 both ways.
  src.SetCenter(TPoint{5, 5});
  engine.StretchDraw(&viaStretch, TK5XYWHRect{15, 15, 10, 10}, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque | dfRotate);
  Surface q(30, 30);
  engine.Draw(&q, 15, 15, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque | dfRotate);
  EXPECT_EQ(Snapshot(viaStretch), Snapshot(q));
  // A quarter turn covers (X - 5 .. X + 4, Y - 5 .. Y + 4); the top row of the
  // source becomes the right column.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      bool in = x >= 10 && x <= 19 && y >= 10 && y <= 19;
      ASSERT_EQ(At(q, x, y) != 0, in) << x << "," << y;
    }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(At(q, 19, 10 + i), At(src, i, 0)) << i;
    EXPECT_EQ(At(q, 10, 10 + i), At(src, i, 9)) << i;
  }
  TK5Quad corners;
  // Corners keep the source's order and are exclusive on the far side. The top left, 5 left of and
  // 5 above the centre, turns to 5 right and 5 above: (20, 10).
  engine.CalcRotatedQuad(15, 15, &src, TK5XYWHRect{0, 0, 10, 10}, 0, corners);
  EXPECT_EQ(corners, (TK5Quad{TPoint{20, 10}, TPoint{20, 20}, TPoint{10, 20}, TPoint{10, 10}}));
  engine.CalcRotatedQuad(15, 15, &src, TK5XYWHRect{0, 0, 10, 10}, dfMirror, corners);
  EXPECT_EQ(corners, (TK5Quad{TPoint{20, 20}, TPoint{20, 10}, TPoint{10, 10}, TPoint{10, 20}}));
}

TEST_F(Blits, RotatedStretchScalesTheCorners) {
  Surface src(10, 10), dest(40, 40);
  Number(src);
  src.SetAngle(0.0);
  src.SetCenter(TPoint{5, 5});
  // The centre scales with the picture: (5, 5) becomes (10, 5) at double width, so the target
  // covers columns 10 to 29 and rows 15 to 24.
  engine.StretchDraw(&dest, TK5XYWHRect{20, 20, 20, 10}, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque | dfRotate);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool in = x >= 10 && x < 30 && y >= 15 && y < 25;
      ASSERT_EQ(At(dest, x, y) != 0, in) << x << "," << y;
    }
  EXPECT_EQ(At(dest, 10, 15), At(src, 0, 0));
  EXPECT_EQ(At(dest, 29, 24), At(src, 9, 9));
}

TEST_F(Blits, EmptySourcesAndTargetsDrawNothing) {
  Surface src(10, 10), dest(20, 20);
  Randomise(src, rng, 200);
  src.SetLevel(1.0);
  src.SetAngle(0.3);
  TK5GL2D8BitsTableEffectSurface empty(0, 0), lost(10, 10);
  lost.FreeResources();
  std::vector<uint8_t> before = Snapshot(dest);
  TK5Quad p{TPoint{0, 0}, TPoint{9, 0}, TPoint{9, 9}, TPoint{0, 9}};
  // In order: past the right edge, past the bottom, no width, no height, wholly left of the
  // source, and negative width.
  const TK5XYWHRect cut[] = {{10, 0, 5, 5}, {0, 10, 5, 5}, {0, 0, 0, 5}, {0, 0, 5, 0}, {-5, 0, 5, 5}, {3, 3, -2, 4}};
  for (const TK5XYWHRect& r : cut) {
    engine.Draw(&dest, 2, 2, &src, r, dfOpaque);
    engine.Draw(&dest, 2, 2, &src, r, dfOpaque | dfRotate);
    engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 17, 13}, &src, r, dfOpaque);
    engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 17, 13}, &src, r, dfOpaque | dfRotate);
    engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 17, 13}, &src, r, dfOpaque | dfMirror);
    engine.DrawQuad(&dest, p, &src, r, dfOpaque);
  }
  engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 0, 13}, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
  // A zero-sized surface and one with its resources freed each serve as source and then as target;
  // neither use may crash or touch dest.
  for (TK5GL2DSurface* s : {static_cast<TK5GL2DSurface*>(&empty), static_cast<TK5GL2DSurface*>(&lost)}) {
    engine.Draw(&dest, 0, 0, s, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
    engine.Draw(&dest, 0, 0, s, TK5XYWHRect{0, 0, 10, 10}, dfOpaque | dfRotate);
    engine.StretchDraw(&dest, TK5XYWHRect{0, 0, 17, 13}, s, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
    engine.DrawQuadUV(&dest, p, s, p, dfOpaque);
    engine.Draw(s, 0, 0, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
    engine.StretchDraw(s, TK5XYWHRect{0, 0, 17, 13}, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
    engine.DrawQuad(s, p, &src, TK5XYWHRect{0, 0, 10, 10}, dfOpaque);
  }
  EXPECT_EQ(Snapshot(dest), before);
}

}  // namespace
