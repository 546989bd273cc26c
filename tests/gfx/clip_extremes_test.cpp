// Clipping of image draws at the ends of the 32-bit range: nothing drawn
// outside the target, nothing read outside the source, in both engines.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"

namespace {

std::vector<uint8_t> Bytes(TK5GL2DSurface& s) {
  return std::vector<uint8_t>(s.GetBits(), s.GetBits() + size_t(s.GetPitch()) * size_t(s.GetHeight()));
}

struct Engines : ::testing::Test {
  std::unique_ptr<TK5GL2D8BitsTableEffectEngine> e8 = std::make_unique<TK5GL2D8BitsTableEffectEngine>();
  std::unique_ptr<TK5GL2D24BitsEngine> e24 = std::make_unique<TK5GL2D24BitsEngine>();
  std::vector<TK5GL2DBaseEngine*> Both() { return {e8.get(), e24.get()}; }
};

// A mirrored draw far left of the target whose source rectangle runs far
// beyond the source's right edge: the cut gives Right < Left, which must not
// become a wide source after the mirrored left cut.
TEST_F(Engines, MirroredDrawOfAnInvertedSourceDrawsNothing) {
  for (TK5GL2DBaseEngine* e : Both()) {
    auto src = e->CreateSurface(256, 64), dest = e->CreateSurface(320, 240);
    std::memset(src->GetBits(), 7, size_t(src->GetPitch()) * 64);
    const std::vector<uint8_t> before = Bytes(*dest);
    const TK5XYWHRect r{2130707160, 0, -2130706376, 56};
    for (uint8_t flags : {uint8_t(dfMirror), uint8_t(dfMirror | dfOpaque), uint8_t(0), uint8_t(dfOpaque)}) {
      e->Draw(dest.get(), -2130706160, 0, src.get(), r, flags);
      e->StretchDraw(dest.get(), TK5XYWHRect{-2130706160, 0, 300, 56}, src.get(), r, flags);
    }
    EXPECT_EQ(Bytes(*dest), before);
  }
}

// Positions and sizes at and near the ends of the range, each combination
// drawn plain and mirrored, copied and stretched: only pixels of a draw whose
// clipped result is inside the target change, and ASan sees no stray read.
TEST_F(Engines, ExtremePositionsAndRectanglesClipInsideBothSurfaces) {
  const int32_t values[] = {INT_MIN, INT_MIN + 1, -2130706160, -65536, -300, -1, 0,
                            1,       5,           319,         65536,  2130707160, INT_MAX - 1, INT_MAX};
  for (TK5GL2DBaseEngine* e : Both()) {
    auto src = e->CreateSurface(16, 8), dest = e->CreateSurface(32, 24);
    std::memset(src->GetBits(), 9, size_t(src->GetPitch()) * 8);
    dest->SetClipRect(TRect{4, 2, 28, 20});
    for (int32_t a : values)
      for (int32_t b : values) {
        std::memset(dest->GetBits(), 0, size_t(dest->GetPitch()) * 24);
        for (uint8_t flags : {uint8_t(dfOpaque), uint8_t(dfOpaque | dfMirror)}) {
          e->Draw(dest.get(), a, 3, src.get(), TK5XYWHRect{b, 0, a, 8}, flags);
          e->Draw(dest.get(), 5, a, src.get(), TK5XYWHRect{0, b, 16, a}, flags);
          e->Draw(dest.get(), a, b, src.get(), TK5XYWHRect{b, a, 16, 8}, flags);
          e->StretchDraw(dest.get(), TK5XYWHRect{a, 3, b, 9}, src.get(), TK5XYWHRect{b, 0, a, 8}, flags);
          e->StretchDraw(dest.get(), TK5XYWHRect{a, b, 7, 9}, src.get(), TK5XYWHRect{0, 0, 16, 8}, flags);
          e->StretchDraw(dest.get(), TK5XYWHRect{5, 4, a, b}, src.get(), TK5XYWHRect{1, 1, 9, 5}, flags);
        }
        // Nothing outside the clip rectangle.
        const int bpp = dest->GetBitCount() / 8;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 32; ++x) {
            if (x >= 4 && x < 28 && y >= 2 && y < 20) continue;
            ASSERT_EQ(dest->GetBits()[y * dest->GetPitch() + x * bpp], 0) << a << " " << b << " at " << x << "," << y;
          }
      }
  }
}

// A stretch whose samples run left past column 0 holds them at column 0, in
// both engines (a negative 16.16 coordinate is below the source, not past it).
TEST_F(Engines, StretchSamplesBeforeTheFirstColumnHoldAtIt) {
  for (TK5GL2DBaseEngine* e : Both()) {
    auto src = e->CreateSurface(4, 1), dest = e->CreateSurface(5, 1);
    const int bpp = src->GetBitCount() / 8;
    for (int x = 0; x < 4; ++x) std::memset(src->GetBits() + x * bpp, 10 + x, size_t(bpp));
    e->StretchBlit(dest.get(), TK5XYWHRect{0, 0, 5, 1}, src.get(), TK5XYWHRect{65536 + 5, 0, 4, 1}, -65536, 0,
                   dfOpaque);
    const int expected[] = {11, 10, 10, 10, 10};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dest->GetBits()[x * bpp], expected[x]) << x;
  }
}

}  // namespace
