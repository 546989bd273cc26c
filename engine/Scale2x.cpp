#include "engine/Scale2x.h"

#include <cstddef>

void Scale2x(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* above = src + ptrdiff_t(y) * srcPitch;
    const uint8_t* row = above + srcPitch;
    const uint8_t* below = row + srcPitch;
    uint8_t* out0 = dst + ptrdiff_t(2 * y) * dstPitch;
    uint8_t* out1 = out0 + dstPitch;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t B = above[x + 1];
      const uint8_t D = row[x];
      const uint8_t E = row[x + 1];
      const uint8_t F = row[x + 2];
      const uint8_t H = below[x + 1];
      // E0 := D when D = B, B <> F, D <> H; E1 := F when B = F, B <> D, F <> H;
      // E2 := D when D = H, D <> B, H <> F; E3 := F when H = F, D <> H, B <> F.
      // Each rule needs B <> H and D <> F, tested once.
      uint8_t e0 = E, e1 = E, e2 = E, e3 = E;
      if (B != H && D != F) {
        if (D == B) e0 = D;
        if (B == F) e1 = F;
        if (D == H) e2 = D;
        if (H == F) e3 = F;
      }
      out0[2 * x] = e0;
      out0[2 * x + 1] = e1;
      out1[2 * x] = e2;
      out1[2 * x + 1] = e3;
    }
  }
}
