// Small scenes drawn through the engine, compared with the pictures in
// tests/gfx/golden/ (PGM, palette indices as grey levels). Set
// SB_REGEN_GOLDEN=1 to write the pictures anew after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "gfx/TableEffectEngine8.h"
#include "platform/Files.h"

namespace {

// With 48 one-byte columns and 36 rows the scene is small enough that shapes placed near its sides
// are cut by the clip, which the tests below use.
constexpr int kW = 48, kH = 36;

std::string GoldenPath(const std::string& name) { return std::string(SB_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".pgm"; }

// Reads by pitch but prints only GetWidth() values per row, so padding bytes at the row ends never
// reach the text.
std::string ToPgm(TK5GL2DSurface& s) {
  std::ostringstream out;
  out << "P2\n" << s.GetWidth() << " " << s.GetHeight() << "\n255\n";
  for (int y = 0; y < s.GetHeight(); ++y) {
    // Without the int cast the stream would print the byte as a character instead of a number.
    for (int x = 0; x < s.GetWidth(); ++x) out << (x ? " " : "") << int(s.GetBits()[y * s.GetPitch() + x]);
    out << "\n";
  }
  return out.str();
}

struct Golden : ::testing::Test {
  // One engine serves the whole suite, so the effect tables are built once; the two surfaces
  // belong to the test object and are new for each test.
  static inline std::unique_ptr<TK5GL2DEngine> engine;
  std::unique_ptr<TK5GL2DSurface> dest, sprite;

  static void SetUpTestSuite() {
    // A 6 x 6 x 6 colour cube and a grey ramp.
    TK5LogPalette& pal = k5::SharedLogPalette();
    for (int i = 0; i < 256; ++i) {
      plat::PaletteEntry e;
      // Index 137 gives 137 / 36 = 3, 137 / 6 % 6 = 4 and 137 % 6 = 5, so the entry is (153, 204,
      // 255). Entries 216 to 255 hold the greys 8 to 242 in steps of 6.
      if (i < 216) e = plat::PaletteEntry{uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51), 4};
      else e = plat::PaletteEntry{uint8_t((i - 216) * 6 + 8), uint8_t((i - 216) * 6 + 8), uint8_t((i - 216) * 6 + 8), 4};
      pal.palPalEntry[size_t(i)] = e;
    }
    engine = MakeEngine8();
    engine->BuildEffectTables();
  }
  // The palette is shared by the whole process, so it is put back for the suites that run later.
  static void TearDownTestSuite() {
    engine.reset();
    k5::InitSharedPalette();
  }

  Golden() {
    dest = engine->CreateSurface(kW, kH);
    // Background: vertical colour bands.
    for (int x = 0; x < kW; ++x) {
      // At x = 47 the red is 235 and the blue 12, so neither cast wraps.
      dest->SetColor(engine->RGBToColor(uint8_t(x * 5), 80, uint8_t(200 - x * 4)));
      engine->Line(dest.get(), x, 0, x, kH - 1, 0);
    }
    // A 12 x 16 sprite on key colour 0: a body with an arrow pointing right.
    sprite = engine->CreateSurface(12, 16);
    sprite->SetColor(engine->RGBToColor(255, 204, 0));
    engine->RectangleXYWH(sprite.get(), TK5XYWHRect{2, 1, 6, 14}, dfFill);
    sprite->SetColor(engine->RGBToColor(255, 0, 0));
    // The last two corners are equal, which turns the quad into a triangle.
    engine->Quad(sprite.get(), TK5Quad{TPoint{6, 4}, TPoint{12, 8}, TPoint{6, 12}, TPoint{6, 12}}, dfFill);
    sprite->SetColor(engine->RGBToColor(0, 0, 255));
    engine->Line(sprite.get(), 2, 1, 7, 14, 0);
    sprite->SetTransparentColor(0);
    sprite->SetColor(engine->RGBToColor(255, 255, 255));
    sprite->SetLevel(1.0);
  }

  // Any value of SB_REGEN_GOLDEN counts, even 0, because only its presence is tested. In that mode
  // the picture is written and nothing is compared, so the test cannot fail on a difference.
  void Check(const std::string& name) {
    std::string got = ToPgm(*dest);
    if (std::getenv("SB_REGEN_GOLDEN") != nullptr) {
      plat::WriteFileAtomic(GoldenPath(name), got.data(), got.size());
      return;
    }
    std::vector<uint8_t> want = plat::ReadWholeFile(GoldenPath(name));
    EXPECT_EQ(got, std::string(want.begin(), want.end())) << name << ": run with SB_REGEN_GOLDEN=1 to refresh";
  }
};

TEST_F(Golden, Shapes) {
  TK5GL2DSurface* d = dest.get();
  d->SetClipRect(TRect{2, 2, kW - 2, kH - 2});
  d->SetColor(engine->RGBToColor(255, 255, 255));
  engine->Line(d, -5, -3, 60, 40, 0);
  engine->Line(d, 40, 0, 3, 30, 0);
  d->SetColor(engine->RGBToColor(0, 255, 0));
  engine->RectangleXYWH(d, TK5XYWHRect{5, 4, 14, 9}, 0);
  engine->RectangleXYWH(d, TK5XYWHRect{30, 20, 30, 30}, dfFill);
  d->SetColor(engine->RGBToColor(255, 0, 255));
  engine->Circle(d, 12, 24, 7, 0);
  engine->Circle(d, 36, 10, 6, dfFill);
  d->SetColor(engine->RGBToColor(0, 0, 0));
  // Fill first, outline second on the same corners: the other order would paint over part of the
  // outline.
  engine->Quad(d, TK5Quad{TPoint{20, 14}, TPoint{28, 18}, TPoint{24, 30}, TPoint{16, 26}}, dfFill);
  d->SetColor(engine->RGBToColor(255, 255, 0));
  engine->Quad(d, TK5Quad{TPoint{20, 14}, TPoint{28, 18}, TPoint{24, 30}, TPoint{16, 26}}, 0);
  Check("shapes");
}

TEST_F(Golden, SpritesKeyedMirroredAndStretched) {
  TK5GL2DSurface* d = dest.get();
  TK5XYWHRect all{0, 0, 12, 16};
  // The sprite starts at x = -3, so its first three columns fall off the left side; the one drawn
  // at x = 40 reaches 52 and loses four on the right.
  engine->Draw(d, -3, 1, sprite.get(), all, 0);
  engine->Draw(d, 10, 1, sprite.get(), all, dfMirror);
  engine->Draw(d, 23, 1, sprite.get(), all, dfFill);
  engine->Draw(d, 40, 1, sprite.get(), all, dfOpaque | dfMirror);
  engine->StretchDraw(d, TK5XYWHRect{-4, 19, 20, 14}, sprite.get(), all, dfMirror);
  // The target spans x 18 to 47 and y 18 to 37, so its last two rows lie below the 36-row surface.
  engine->StretchDraw(d, TK5XYWHRect{18, 18, 30, 20}, sprite.get(), TK5XYWHRect{2, 0, 9, 16}, 0);
  Check("sprites");
}

TEST_F(Golden, BlendedAddedAndMultipliedEffects) {
  TK5GL2DSurface* d = dest.get();
  TK5XYWHRect all{0, 0, 12, 16};
  double levels[3] = {0.25, 0.5, 1.0};
  uint8_t fx[3] = {dfBlend, dfAdd, dfMultiply};
  // Rows of the picture are effects, columns are levels. Sprites are 16 high but only 12 apart, so
  // neighbouring rows overlap by four lines and the drawing order shows in the result.
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) {
      sprite->SetLevel(levels[l]);
      engine->Draw(d, 1 + l * 16, k * 12 - 2, sprite.get(), all, uint8_t(fx[k] | (l == 2 ? dfFill : 0)));
    }
  // Shapes take colour and level from the target surface, whereas the sprite draws above were set
  // up through the source.
  d->SetLevel(0.5);
  d->SetColor(engine->RGBToColor(255, 255, 255));
  engine->RectangleXYWH(d, TK5XYWHRect{0, 28, kW, 6}, dfFill | dfBlend);
  d->SetLevel(0.75);
  d->SetColor(engine->RGBToColor(0, 0, 153));
  engine->Circle(d, 24, 30, 8, dfFill | dfAdd);
  Check("effects");
}

TEST_F(Golden, RotatedSprites) {
  TK5GL2DSurface* d = dest.get();
  TK5XYWHRect all{0, 0, 12, 16};
  // Centre, angle and level stay on the sprite between draws, so the later draws reuse this
  // centre, and the level 0.5 set below still holds for the last quad.
  sprite->SetCenter(TPoint{6, 8});
  sprite->SetAngle(0.3);
  engine->Draw(d, 9, 10, sprite.get(), all, dfRotate);
  sprite->SetAngle(-1.0);
  engine->Draw(d, 26, 9, sprite.get(), all, dfRotate | dfMirror);
  sprite->SetAngle(2.2);
  sprite->SetLevel(0.5);
  engine->StretchDraw(d, TK5XYWHRect{40, 22, 18, 24}, sprite.get(), all, dfRotate | dfBlend);
  // Texture corner i belongs to target corner i. The upper target corners take v = 16 and the
  // lower ones v = 0, so the sprite appears upside down.
  engine->DrawQuadUV(d, TK5Quad{TPoint{2, 22}, TPoint{20, 25}, TPoint{24, 35}, TPoint{0, 33}}, sprite.get(),
                     TK5Quad{TPoint{0, 16}, TPoint{12, 16}, TPoint{12, 0}, TPoint{0, 0}}, 0);
  Check("rotated");
}

}  // namespace
