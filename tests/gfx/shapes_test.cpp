/*
 * Draws lines, rectangles, circles, quads and single pixels on a 32 x 24 surface and checks which
 * pixels are hit and how often. The fixture fills the blend tables so that a blended write adds
 * one to its target, which turns the surface into a counter; plain writes leave the colour 7.
 * Tests draw, collect the nonzero pixels as a set, and clear the surface between cases. Other
 * cases pin down clipping, rounding of levels and intersections, and drawing on surfaces without
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "gfx/TableEffectEngine8.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// An 8-bit engine whose blend tables count: T[s, t] = t + 1, so each write
// through an effect adds one to the target pixel.
struct Fixture : ::testing::Test {
  TK5GL2D8BitsTableEffectEngine engine;
  TK5GL2D8BitsTableEffectSurface s{32, 24};
  Fixture() {
    // One table of 65536 entries for each of the 16 levels. The low byte of the index is the
    // target pixel, so the source colour has no influence on the count.
    for (size_t n = 0; n < 16; ++n)
      for (size_t i = 0; i < 65536; ++i) engine.BlendTables()[n * 65536 + i] = uint8_t((i & 255) + 1);
    // The level is set because at level 0 the blended writes would leave no mark.
    s.SetColor(7);
    s.SetLevel(1.0);
  }
  uint8_t At(int x, int y) { return s.GetBits()[y * s.GetPitch() + x]; }
  // Nonzero means drawn, so this works only with a nonzero colour and after a clear.
  Pixels Drawn() {
    Pixels p;
    for (int y = 0; y < s.GetHeight(); ++y)
      for (int x = 0; x < s.GetWidth(); ++x)
        if (At(x, y) != 0) p.insert({x, y});
    return p;
  }
  int MaxCount() {
    int m = 0;
    for (int y = 0; y < s.GetHeight(); ++y)
      for (int x = 0; x < s.GetWidth(); ++x) m = std::max<int>(m, At(x, y));
    return m;
  }
  // Fills the whole store, row padding included.
  void Clear() { std::fill(s.PixelStore().begin(), s.PixelStore().end(), 0); }
};

// Both ends are included, as they are for the engine's lines.
Pixels Row(int y, int x0, int x1) {
  Pixels p;
  for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

using Shapes = Fixture;

// The cases cover lines crossing one or two sides, a line wholly outside, single points inside and
// outside, and slanted lines. In (0, 0) to (3, 1) the heights 1/3 and 2/3 round to 0 and 1, which
// puts two pixels on each row.
TEST_F(Shapes, LinesClipToTheLastRowAndColumnInside) {
  struct Case { int x1, y1, x2, y2; Pixels want; } cases[] = {
      {-10, 5, 400, 5, Row(5, 0, 31)},
      {-10, 1, -2, 9, {}},
      {4, 4, 4, 4, {{4, 4}}},
      {40, 4, 40, 4, {}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {3, -5, 3, 100, [] { Pixels p; for (int y = 0; y < 24; ++y) p.insert({3, y}); return p; }()},
      {-4, -4, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {29, 21, 40, 32, {{29, 21}, {30, 22}, {31, 23}}},
  };
  for (const Case& c : cases) {
    Clear();
    engine.Line(&s, c.x1, c.y1, c.x2, c.y2, 0);
    EXPECT_EQ(Drawn(), c.want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(Shapes, ClipLineRoundsTiesToEven) {
  s.SetClipRect(TRect{0, 0, 10, 10});
  // Crossing x = 0 at y = 0.5 + ... : (-1, 0) to (1, 1) meets the left edge at y = 0.5 -> 0.
  int32_t x1 = -1, y1 = 0, x2 = 1, y2 = 1;
  // ClipLine changes the coordinates passed to it, so all four are set again before each call. The
  // results 2 for 2.5 and 4 for 3.5 rule out both rounding halves up and cutting off the fraction.
  ASSERT_TRUE(engine.ClipLine(&s, x1, y1, x2, y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  // (-1, 2) to (1, 3) meets it at 2.5 -> 2.
  x1 = -1, y1 = 2, x2 = 1, y2 = 3;
  ASSERT_TRUE(engine.ClipLine(&s, x1, y1, x2, y2));
  EXPECT_EQ(y1, 2);
  // (-1, 3) to (1, 4) meets it at 3.5 -> 4.
  x1 = -1, y1 = 3, x2 = 1, y2 = 4;
  ASSERT_TRUE(engine.ClipLine(&s, x1, y1, x2, y2));
  EXPECT_EQ(y1, 4);
}

TEST_F(Shapes, OutlineRectanglesWriteEachPixelOnce) {
  // From 2 x 2 upwards the border has 2 * (w + h) - 4 pixels, so 6 x 4 gives 16. With a side of 1
  // that formula fails and the count is simply w * h.
  struct Case { int w, h; size_t count; } cases[] = {{1, 1, 1}, {2, 2, 4}, {1, 5, 5}, {5, 1, 5}, {2, 5, 10},
                                                    {3, 3, 8}, {6, 4, 16}, {5, 2, 10}};
  for (const Case& c : cases) {
    Clear();
    engine.RectangleXYWH(&s, TK5XYWHRect{2, 3, c.w, c.h}, dfBlend);
    EXPECT_EQ(Drawn().size(), c.count) << c.w << "x" << c.h;
    // A corner shared by two sides would count 2 if both sides wrote it.
    EXPECT_EQ(MaxCount(), 1) << c.w << "x" << c.h;
    // The rectangle starts at (2, 3), so (3, 4) is its first inner pixel, which exists only when
    // both sides exceed 2.
    if (c.w > 2 && c.h > 2) {
      EXPECT_EQ(At(3, 4), 0);
    }
  }
  Clear();
  engine.Rectangle(&s, TRect{2, 2, 4, 4}, 0);  // Right and Bottom exclusive: 2 x 2
  EXPECT_EQ(Drawn(), (Pixels{{2, 2}, {3, 2}, {2, 3}, {3, 3}}));
}

TEST_F(Shapes, FilledRectanglesAreCutToTheClip) {
  s.SetClipRect(TRect{4, 4, 10, 8});
  // Asks for rows 6 to 25 and columns 2 to 21; the clip leaves rows 6 and 7 and columns 4 to 9.
  engine.RectangleXYWH(&s, TK5XYWHRect{2, 6, 20, 20}, dfFill);
  Pixels want;
  for (int y = 6; y < 8; ++y)
    for (int x = 4; x < 10; ++x) want.insert({x, y});
  EXPECT_EQ(Drawn(), want);
  Clear();
  // A zero or negative side means an empty rectangle, not one that extends backwards.
  engine.RectangleXYWH(&s, TK5XYWHRect{5, 5, 0, 3}, dfFill);
  engine.RectangleXYWH(&s, TK5XYWHRect{5, 5, 3, -1}, dfFill);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Shapes, FlagsWithoutMeaningForShapesChangeNothing) {
  // Draws the same scene with extra flags added, starting from a cleared surface, so two results
  // can be compared as sets.
  auto draw = [&](uint8_t extra) {
    Clear();
    engine.Line(&s, 1, 1, 20, 9, extra);
    engine.RectangleXYWH(&s, TK5XYWHRect{3, 3, 9, 7}, extra);
    engine.Circle(&s, 16, 12, 6, uint8_t(extra | dfFill));
    engine.Quad(&s, TK5Quad{TPoint{1, 20}, TPoint{10, 15}, TPoint{12, 23}, TPoint{0, 23}}, extra);
    engine.Pixel(&s, 30, 2, extra);
    return Drawn();
  };
  Pixels plain = draw(0);
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(draw(dfOpaque | dfRotate | dfMirror), plain);
}

TEST_F(Shapes, TooLowALevelDrawsNothingAndDfBlendWinsOverTheOthers) {
  // 1/32 is half of a sixteenth and rounds to 0, so nothing is drawn; 0.04 is 0.64 sixteenths and
  // rounds to 1, the lowest level that draws. A level above 1 counts as full.
  struct Case { double level; bool draws; } cases[] = {{0.0, false}, {0.03, false}, {1.0 / 32, false},
                                                      {0.04, true}, {1.0, true}, {5.0, true}};
  for (const Case& c : cases) {
    Clear();
    s.SetLevel(c.level);
    engine.RectangleXYWH(&s, TK5XYWHRect{0, 0, 4, 4}, dfFill | dfBlend | dfAdd | dfMultiply);
    engine.Circle(&s, 10, 10, 3, dfBlend);
    EXPECT_EQ(!Drawn().empty(), c.draws) << c.level;
    if (c.draws) {
      EXPECT_EQ(At(1, 1), 1);  // the blend table, although add and multiply (zero tables) are set
    }
  }
}

TEST(LevelIndex, RoundsSixteenthsToEven) {
  // The expected index is the rounded number of sixteenths minus one, held between -1 and 15. Both
  // 0.09375 (1.5) and 0.15625 (2.5) round to 2 and so give index 1.
  struct Case { double level; int32_t n; } cases[] = {
      {0.0, -1}, {1.0 / 32, -1}, {0.04, 0}, {0.09375, 1}, {0.15625, 1}, {0.5, 7}, {1.0, 15}, {3.0, 15}, {-1.0, -1}};
  for (const Case& c : cases) EXPECT_EQ(TK5GL2D8BitsTableEffectEngine::LevelIndex(c.level), c.n) << c.level;
  // Neither NaN nor -1e300 can be converted to an int32, so the result has to be settled before
  // any such conversion.
  EXPECT_EQ(TK5GL2D8BitsTableEffectEngine::LevelIndex(std::nan("")), -1);
  EXPECT_EQ(TK5GL2D8BitsTableEffectEngine::LevelIndex(-1e300), -1);
}

TEST_F(Shapes, CirclesOutlinedOnceAndFilledWithoutTheRightEnd) {
  // Filled rows leave out their right end. Radius 0 therefore fills nothing, and radius 1 fills
  // just x = 9 and 10 of its middle row. Radius 2 is checked by its outline alone.
  struct Case { int r; size_t outline, filled; } cases[] = {{-1, 0, 0}, {0, 1, 0}, {1, 4, 2}, {2, 12, 0}};
  for (const Case& c : cases) {
    Clear();
    engine.Circle(&s, 10, 10, c.r, dfBlend);
    EXPECT_EQ(Drawn().size(), c.outline) << c.r;
    if (c.r != 2) {
      Clear();
      engine.Circle(&s, 10, 10, c.r, dfFill);
      EXPECT_EQ(Drawn().size(), c.filled) << c.r;
    }
  }
  // Radius 11 about (15, 11) covers rows 0 to 22 and columns 4 to 26, so these outlines fit on the
  // surface and their eight-way symmetry is tested uncut.
  for (int r = 0; r < 12; ++r) {
    Clear();
    engine.Circle(&s, 15, 11, r, dfBlend);
    EXPECT_LE(MaxCount(), 1) << r;
  }
  // Filled radius 3: rows from the midpoint points, right end excluded.
  Clear();
  engine.Circle(&s, 10, 10, 3, dfFill);
  Pixels want;
  // For dy = 0 the extreme is 3, so the row runs from x = 7 to 12 and leaves out 13.
  int half[7] = {1, 2, 3, 3, 3, 2, 1};  // extreme x per row dy = -3..3
  for (int dy = -3; dy <= 3; ++dy)
    for (int x = 10 - half[dy + 3]; x < 10 + half[dy + 3]; ++x) want.insert({x, 10 + dy});
  EXPECT_EQ(Drawn(), want);
  // Cut to the clip rectangle's rows.
  Clear();
  s.SetClipRect(TRect{0, 9, 32, 11});
  engine.Circle(&s, 10, 10, 3, dfFill);
  for (const auto& p : Drawn()) EXPECT_TRUE(p.second == 9 || p.second == 10);
}

TEST_F(Shapes, QuadsFillTheirUpperRowsAndOutlinesMeetAtCorners) {
  // Corner values 0 and 10 fill rows and columns 0 to 9: the lower and right edges are exclusive.
  engine.Quad(&s, TK5Quad{TPoint{0, 0}, TPoint{10, 0}, TPoint{10, 10}, TPoint{0, 10}}, dfFill);
  Pixels want;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) want.insert({x, y});
  EXPECT_EQ(Drawn(), want);
  Clear();
  engine.Quad(&s, TK5Quad{TPoint{0, 5}, TPoint{10, 5}, TPoint{20, 5}, TPoint{3, 5}}, dfFill);  // flat
  EXPECT_TRUE(Drawn().empty());
  // A bow-tie fills between the outermost crossings of each row.
  engine.Quad(&s, TK5Quad{TPoint{0, 0}, TPoint{8, 8}, TPoint{8, 0}, TPoint{0, 8}}, dfFill);
  // (4, 0) lies in the notch above the crossing point, outside both triangles, yet it is filled
  // because row 0 spans from x = 0 to x = 8.
  EXPECT_EQ(At(4, 0), 7);
  EXPECT_EQ(At(0, 7), 7);
  Clear();
  engine.Quad(&s, TK5Quad{TPoint{2, 2}, TPoint{8, 2}, TPoint{8, 6}, TPoint{2, 6}}, dfBlend);
  // The outline is four lines that include both their ends, so a corner is blended twice and a
  // pixel along a side once.
  EXPECT_EQ(At(2, 2), 2);
  EXPECT_EQ(At(5, 2), 1);
  EXPECT_EQ(At(8, 6), 2);
}

TEST_F(Shapes, EmptyClipDrawsNothing) {
  // Right is less than Left and Bottom less than Top; the calls below must treat such a clip as
  // empty, for outlines as well as fills.
  s.SetClipRect(TRect{10, 10, 5, 5});
  engine.Line(&s, 0, 0, 31, 23, 0);
  engine.RectangleXYWH(&s, TK5XYWHRect{0, 0, 32, 24}, dfFill);
  engine.RectangleXYWH(&s, TK5XYWHRect{0, 0, 32, 24}, 0);
  engine.Circle(&s, 8, 8, 6, dfFill);
  engine.Circle(&s, 8, 8, 6, 0);
  engine.Quad(&s, TK5Quad{TPoint{0, 0}, TPoint{20, 0}, TPoint{20, 20}, TPoint{0, 20}}, dfFill);
  engine.SetPixel(&s, 7, 7, 3);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Shapes, PixelsClipAndReadsIgnoreTheClip) {
  s.SetClipRect(TRect{2, 2, 6, 6});
  // The clip's right and lower limits are exclusive, so (6, 3) and (3, 6) are dropped while (5, 5)
  // is the last pixel kept.
  engine.SetPixel(&s, 2, 2, 9);
  engine.SetPixel(&s, 6, 3, 9);
  engine.SetPixel(&s, 3, 6, 9);
  engine.SetPixel(&s, 5, 5, 9);
  EXPECT_EQ(Drawn(), (Pixels{{2, 2}, {5, 5}}));
  // Written straight into the store because SetPixel would refuse a place outside the clip.
  // Reading it back succeeds, and reads beyond the surface give 0.
  s.GetBits()[0] = 4;
  EXPECT_EQ(engine.GetPixel(&s, 0, 0), 4);
  EXPECT_EQ(engine.GetPixel(&s, -1, 0), 0);
  EXPECT_EQ(engine.GetPixel(&s, 32, 0), 0);
  EXPECT_EQ(engine.GetPixel(&s, 0, 24), 0);
  engine.SetColorKeyFromTopLeft(&s);
  EXPECT_EQ(s.GetTransparentColor(), 4);
}

TEST_F(Shapes, SurfacesWithoutStoreDrawNothing) {
  TK5GL2D8BitsTableEffectSurface empty(0, 0);
  // A surface that lost its store keeps its size and clip rectangle.
  TK5GL2D8BitsTableEffectSurface lost(16, 16);
  // Size and clip still describe 16 x 16 pixels, so clipping does not stop a write here; the
  // drawing calls have to notice the absent store themselves.
  lost.FreeResources();
  ASSERT_EQ(lost.GetClipRect(), (TRect{0, 0, 16, 16}));
  for (TK5GL2DSurface* t : {static_cast<TK5GL2DSurface*>(&empty), static_cast<TK5GL2DSurface*>(&lost)}) {
    t->SetLevel(1.0);
    engine.Pixel(t, 1, 1, 0);
    engine.Line(t, 0, 0, 10, 10, dfBlend);
    engine.RectangleXYWH(t, TK5XYWHRect{0, 0, 8, 8}, dfFill);
    engine.RectangleXYWH(t, TK5XYWHRect{0, 0, 8, 8}, 0);
    engine.Circle(t, 5, 5, 4, dfFill);
    engine.Quad(t, TK5Quad{TPoint{0, 0}, TPoint{9, 0}, TPoint{9, 9}, TPoint{0, 9}}, dfFill);
    engine.SetPixel(t, 2, 2, 1);
    EXPECT_EQ(engine.GetPixel(t, 2, 2), 0);
    engine.SetColorKeyFromTopLeft(t);
    EXPECT_EQ(t->GetTransparentColor(), 0);
  }
}

}  // namespace
