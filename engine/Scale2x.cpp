#include "engine/Scale2x.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rules, with B above, D left, E the centre, F right and H below:
//   E0 := D when D = B, B <> F, D <> H;  E1 := F when B = F, B <> D, F <> H;
//   E2 := D when D = H, D <> B, H <> F;  E3 := F when H = F, D <> H, B <> F.
// Given the equality each rule asks for, its two inequalities say B <> H and
// D <> F, so every rule reduces to "B <> H and D <> F, and its equality".
// Written without branches: the outputs depend on the picture, and a branch
// per pixel mispredicts on every edge.

namespace {

inline void Block(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out0, uint8_t* out1,
                  int32_t x) {
  const uint8_t B = above[x + 1], D = row[x], E = row[x + 1], F = row[x + 2], H = below[x + 1];
  const bool open = (B != H) & (D != F);
  out0[2 * x] = (open & (D == B)) ? D : E;
  out0[2 * x + 1] = (open & (B == F)) ? F : E;
  out1[2 * x] = (open & (D == H)) ? D : E;
  out1[2 * x + 1] = (open & (H == F)) ? F : E;
}

}  // namespace

void Scale2x(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* above = src + ptrdiff_t(y) * srcPitch;
    const uint8_t* row = above + srcPitch;
    const uint8_t* below = row + srcPitch;
    uint8_t* out0 = dst + ptrdiff_t(2 * y) * dstPitch;
    uint8_t* out1 = out0 + dstPitch;
    int32_t x = 0;
#if defined(__SSE2__)
    // 16 source pixels a step; each output is E with the bits of D (or F)
    // that differ from it put in where its rule holds.
    for (; x + 16 <= width; x += 16) {
      const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + 1));
      const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i E = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
      const __m128i F = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 2));
      const __m128i H = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x + 1));
      const __m128i shut = _mm_or_si128(_mm_cmpeq_epi8(B, H), _mm_cmpeq_epi8(D, F));
      const __m128i de = _mm_xor_si128(D, E), fe = _mm_xor_si128(F, E);
      const __m128i e0 = _mm_xor_si128(E, _mm_andnot_si128(shut, _mm_and_si128(_mm_cmpeq_epi8(D, B), de)));
      const __m128i e1 = _mm_xor_si128(E, _mm_andnot_si128(shut, _mm_and_si128(_mm_cmpeq_epi8(B, F), fe)));
      const __m128i e2 = _mm_xor_si128(E, _mm_andnot_si128(shut, _mm_and_si128(_mm_cmpeq_epi8(D, H), de)));
      const __m128i e3 = _mm_xor_si128(E, _mm_andnot_si128(shut, _mm_and_si128(_mm_cmpeq_epi8(H, F), fe)));
      __m128i* o0 = reinterpret_cast<__m128i*>(out0 + 2 * x);
      __m128i* o1 = reinterpret_cast<__m128i*>(out1 + 2 * x);
      _mm_storeu_si128(o0, _mm_unpacklo_epi8(e0, e1));
      _mm_storeu_si128(o0 + 1, _mm_unpackhi_epi8(e0, e1));
      _mm_storeu_si128(o1, _mm_unpacklo_epi8(e2, e3));
      _mm_storeu_si128(o1 + 1, _mm_unpackhi_epi8(e2, e3));
    }
#endif
    for (; x < width; ++x) Block(above, row, below, out0, out1, x);
  }
}
