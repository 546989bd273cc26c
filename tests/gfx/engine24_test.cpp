/*
 * Checks the 24-bit engine, which computes effects per channel instead of looking them up in
 * tables. Small draws of one or two pixels pin down effect arithmetic, byte order and the colour
 * key. Palette and cache operations are expected to fail and leave nothing on disk. The last test
 * draws random scenes on this engine and the 8-bit one and compares them pixel by pixel, using
 * greys whose value equals the 8-bit index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Files.h"
#include "tests/gfx/BmpWriter.h"
#include "tests/support/TempDir.h"

namespace {

using Engine = TK5GL2D24BitsEngine;
using Surface = TK5GL2D24BitsSurface;

// Gives the address of a pixel's blue byte in the live store. Nothing is checked here, so x and y
// must lie inside the surface.
uint8_t* Px(TK5GL2DSurface& s, int x, int y) { return s.GetBits() + y * s.GetPitch() + x * 3; }

// One source pixel over one target pixel, all three channels the same.
int Apply(double level, uint8_t flags, int src, int dst) {
  Engine e;
  Surface a(1, 1), b(1, 1);
  std::memset(Px(a, 0, 0), src, 3);
  std::memset(Px(b, 0, 0), dst, 3);
  a.SetLevel(level);
  // The level is taken from the source surface. dfOpaque turns the colour key off, so no source
  // value is skipped as transparent.
  e.Draw(&b, 0, 0, &a, TK5XYWHRect{0, 0, 1, 1}, uint8_t(flags | dfOpaque));
  return Px(b, 0, 0)[1];
}

TEST(Engine24, EffectsPerChannel) {
  // Blend wins over add when both are set: 150, where add would give 200. Without an effect flag
  // the level is ignored, so 0.0 still copies. Full multiply by 255 turns 200 into 199 because 255
  // * 200 / 256 = 199.2 loses its fraction. A level of -1.0 draws nothing.
  struct Case { double level; uint8_t flags; int src, dst, want; } cases[] = {
      {0.5, dfBlend, 200, 100, 150},  {1.0, dfBlend, 200, 100, 200},  {7.0, dfBlend, 200, 100, 200},
      {0.5, dfAdd, 100, 200, 250},    {2.0, dfAdd, 100, 200, 255},    {1.0, dfMultiply, 255, 200, 199},
      {1.0, dfMultiply, 0, 200, 0},   {1.0 / 512, dfBlend, 200, 100, 100}, {1.0 / 512, dfAdd, 200, 10, 10},
      {3.0 / 512, dfAdd, 128, 10, 11}, {0.0, 0, 200, 100, 200},        {0.5, dfBlend | dfAdd, 200, 100, 150},
      {-1.0, dfMultiply, 0, 200, 200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Apply(c.level, c.flags, c.src, c.dst), c.want) << c.level << " " << int(c.flags) << " " << c.src;
  bool drawable, effect;
  int32_t a;
  // The level is scaled by 256 and rounded: 3 / 512 gives 1.5 and becomes 2, while 1 / 512 gives
  // 0.5, becomes 0 and is not drawn. A full blend needs no effect, as it equals a plain copy.
  Engine::GetEffectLevel(3.0 / 512, dfBlend, drawable, effect, a);
  EXPECT_TRUE(drawable && effect);
  EXPECT_EQ(a, 2);
  Engine::GetEffectLevel(1.0 / 512, dfMultiply, drawable, effect, a);
  EXPECT_FALSE(drawable);
  Engine::GetEffectLevel(1.0, dfBlend, drawable, effect, a);
  EXPECT_TRUE(drawable);
  EXPECT_FALSE(effect);
}

TEST(Engine24, ColoursAndTheColourKey) {
  Engine e;
  Surface s(2, 1), d(2, 1);
  uint8_t* p = Px(s, 0, 0);
  p[0] = 16, p[1] = 32, p[2] = 48;
  EXPECT_EQ(e.GetPixel(&s, 0, 0), e.RGBToColor(48, 32, 16));
  // Column 2 lies outside a surface 2 pixels wide, and reading there gives 0.
  EXPECT_EQ(e.GetPixel(&s, 2, 0), 0);
  uint8_t r, g, b;
  e.ColorToRGB(0x123456, r, g, b);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  // Key equal in blue and green only: drawn. Pixel 1 equal in all three: skipped.
  s.SetTransparentColor(e.RGBToColor(49, 32, 16));
  std::memcpy(Px(s, 1, 0), "\x10\x20\x31", 3);
  // Six bytes cover both target pixels, so a skipped pixel shows up as 0x070707.
  std::memset(Px(d, 0, 0), 7, 6);
  e.Draw(&d, 0, 0, &s, TK5XYWHRect{0, 0, 2, 1}, 0);
  EXPECT_EQ(e.GetPixel(&d, 0, 0), 0x302010);
  EXPECT_EQ(e.GetPixel(&d, 1, 0), 0x070707);
  // Silhouette and shapes use the surface's colour split into blue, green, red.
  s.SetColor(0x0A0B0C);
  e.Draw(&d, 0, 0, &s, TK5XYWHRect{0, 0, 2, 1}, dfFill);
  EXPECT_EQ(e.GetPixel(&d, 0, 0), 0x0A0B0C);
  d.SetColor(0x010203);
  e.Pixel(&d, 1, 0, 0);
  EXPECT_EQ(std::vector<uint8_t>(Px(d, 1, 0), Px(d, 1, 0) + 3), (std::vector<uint8_t>{3, 2, 1}));
}

TEST(Engine24, PaletteOperationsFailAndSetupWritesNothing) {
  testing_support::TempDir dir;
  bmp_writer::Bmp bmp;
  dir.Write("pal.bmp", bmp.Encode());
  Engine e;
  EXPECT_FALSE(e.Setup(dir / "pal.bmp", dir / "pal.bmp.Palette", dir / "pal.bmp.Effect"));
  EXPECT_FALSE(dir.Exists("pal.bmp.Palette"));
  EXPECT_FALSE(dir.Exists("pal.bmp.Effect"));
  EXPECT_FALSE(e.LoadPaletteFromFile(dir / "pal.bmp"));
  EXPECT_FALSE(e.BuildEffectTables());
  EXPECT_EQ(e.GetLogPalette(), nullptr);
  EXPECT_EQ(e.GetPaletteHandle(), 0u);
  EXPECT_FALSE(e.SaveEffectToFile(dir / "x.Effect"));
  // A failed save may not leave any bytes behind under the target name.
  EXPECT_EQ(plat::FileSize(dir / "x.Effect"), 0);
  EXPECT_FALSE(e.SavePaletteToFile(dir / "x.Palette"));
  EXPECT_EQ(plat::FileSize(dir / "x.Palette"), 0);
}

// Geometry, clipping and flag precedence are shared with the 8-bit engine:
// the same scene drawn with grey pixels on both gives the same picture.
TEST(Engine24, DrawsTheSamePixelsAsTheEightBitEngine) {
  auto e8 = MakeEngine8();
  auto e24 = MakeEngine24();
  std::mt19937 rng(99);
  auto src8 = e8->CreateSurface(17, 13), src24 = e24->CreateSurface(17, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 17; ++x) {
      // The four values 0, 60, 120 and 180 serve as an index in one surface and as a grey in the
      // other. Multiplying an index by 0x010101 gives the matching 24-bit colour.
      uint8_t v = uint8_t(rng() % 4 * 60);
      src8->GetBits()[y * src8->GetPitch() + x] = v;
      std::memset(Px(*src24, x, y), v, 3);
    }
  auto d8 = e8->CreateSurface(40, 30), d24 = e24->CreateSurface(40, 30);
  for (int round = 0; round < 60; ++round) {
    uint8_t flags = uint8_t(rng() % 16);
    // The key is picked from the same four values as the pixels, so transparent pixels do occur.
    int key = int(rng() % 4) * 60, color = int(rng() % 256);
    src8->SetTransparentColor(key);
    src24->SetTransparentColor(key * 0x010101);
    src8->SetColor(color);
    src24->SetColor(color * 0x010101);
    d8->SetColor(color);
    d24->SetColor(color * 0x010101);
    double angle = double(rng() % 628) / 100;
    src8->SetAngle(angle);
    src24->SetAngle(angle);
    TPoint c{int(rng() % 17), int(rng() % 13)};
    src8->SetCenter(c);
    src24->SetCenter(c);
    int x = int(rng() % 50) - 5, y = int(rng() % 40) - 5;
    // Source rectangles may start at -2 and run past the 17 x 13 image, which brings clipping at
    // its edges into play.
    TK5XYWHRect r{int(rng() % 20) - 2, int(rng() % 16) - 2, int(rng() % 19), int(rng() % 15)};
    TK5XYWHRect dr{x, y, int(rng() % 40), int(rng() % 30)};
    TK5Quad q{TPoint{x, y}, TPoint{x + int(rng() % 30), y + int(rng() % 9)}, TPoint{x + 20, y + int(rng() % 25)},
              TPoint{x - int(rng() % 9), y + 15}};
    int x2 = x + int(rng() % 60) - 30;
    // All random numbers are drawn before this loop. Drawing them inside it would give the two
    // engines different scenes.
    for (TK5GL2DEngine* e : {e8.get(), e24.get()}) {
      TK5GL2DSurface* d = e == e8.get() ? d8.get() : d24.get();
      TK5GL2DSurface* s = e == e8.get() ? src8.get() : src24.get();
      // 60 rounds over 7 operations run each one at least 8 times.
      switch (round % 7) {
        case 0: e->Draw(d, x, y, s, r, flags); break;
        case 1: e->StretchDraw(d, dr, s, r, flags); break;
        case 2: e->DrawQuad(d, q, s, r, flags); break;
        case 3: e->Line(d, x, y, x2, y + 17, flags); break;
        case 4: e->Circle(d, x, y, round % 12, flags); break;
        case 5: e->Quad(d, q, flags); break;
        case 6: e->RectangleXYWH(d, dr, flags); break;
      }
    }
    // The targets are not cleared between rounds, so later scenes also draw over earlier ones.
    // Stopping at the first difference names the round that caused it.
    for (int yy = 0; yy < 30; ++yy)
      for (int xx = 0; xx < 40; ++xx)
        ASSERT_EQ(e24->GetPixel(d24.get(), xx, yy), e8->GetPixel(d8.get(), xx, yy) * 0x010101)
            << "round " << round << " at " << xx << "," << yy;
  }
}

}  // namespace
