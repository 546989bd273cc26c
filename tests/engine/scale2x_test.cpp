// The pixel doubler against the rules written out one pixel at a time: every
// neighbourhood of three colours at every position of a row (so in each lane
// of a wide step and in the narrow tail), and random pictures of many sizes,
// in buffers of exactly their size, with the bytes beside the output untouched.
#include "engine/Scale2x.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A bordered (w + 2) x (h + 2) picture and its 2w x 2h output, each with its
// own pitch; the output buffer's padding is filled with a guard value.
struct Pair {
  int32_t w, h, srcPitch, dstPitch;
  std::vector<uint8_t> src, dst;
  Pair(int32_t w, int32_t h, int32_t srcPad, int32_t dstPad)
      : w(w), h(h), srcPitch(w + 2 + srcPad), dstPitch(2 * w + dstPad),
        src(size_t(srcPitch) * size_t(h + 2), 0), dst(size_t(dstPitch) * size_t(2 * h), 0xEE) {}
  uint8_t& At(int32_t x, int32_t y) { return src[size_t(y) * size_t(srcPitch) + size_t(x)]; }
  void Run() { Scale2x(src.data(), srcPitch, dst.data(), dstPitch, w, h); }
};

// The rules as they are stated, for output block (x, y).
std::vector<uint8_t> Reference(Pair& p) {
  std::vector<uint8_t> out(p.dst.size(), 0xEE);
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      const uint8_t B = p.At(x + 1, y), D = p.At(x, y + 1), E = p.At(x + 1, y + 1), F = p.At(x + 2, y + 1),
                    H = p.At(x + 1, y + 2);
      uint8_t* o0 = &out[size_t(2 * y) * size_t(p.dstPitch) + size_t(2 * x)];
      uint8_t* o1 = o0 + p.dstPitch;
      o0[0] = (D == B && B != F && D != H) ? D : E;
      o0[1] = (B == F && B != D && F != H) ? F : E;
      o1[0] = (D == H && D != B && H != F) ? D : E;
      o1[1] = (H == F && D != H && B != F) ? F : E;
    }
  return out;
}

TEST(Scale2x, EveryNeighbourhoodAtEveryPositionOfARow) {
  // 45 = two steps of 16 and a tail of 13; the rest of the picture is noise,
  // so neighbouring blocks vary as well.
  Pair p(45, 3, 0, 0);
  std::mt19937 rng(3);
  for (int32_t code = 0; code < 243; ++code) {
    for (uint8_t& v : p.src) v = uint8_t(rng() % 3);
    int32_t c = code;
    uint8_t n[5];  // B, D, E, F, H
    for (uint8_t& v : n) {
      v = uint8_t(c % 3);
      c /= 3;
    }
    for (int32_t x = 0; x < p.w; ++x) {
      p.At(x + 1, 1) = n[0];
      p.At(x, 2) = n[1];
      p.At(x + 1, 2) = n[2];
      p.At(x + 2, 2) = n[3];
      p.At(x + 1, 3) = n[4];
      p.Run();
      ASSERT_EQ(p.dst, Reference(p)) << "code " << code << " at x " << x;
    }
  }
}

TEST(Scale2x, RandomPicturesOfManySizesAndPitches) {
  std::mt19937 rng(11);
  struct Size {
    int32_t w, h, srcPad, dstPad;
  };
  const Size sizes[] = {{1, 1, 0, 0},  {2, 3, 1, 5},  {15, 2, 0, 0},  {16, 2, 0, 0},   {17, 4, 3, 2},
                        {31, 5, 0, 1}, {32, 1, 0, 0}, {33, 7, 13, 0}, {100, 9, 2, 28}, {320, 240, 2, 0}};
  for (const Size& s : sizes)
    for (int colours : {2, 3, 256}) {
      Pair p(s.w, s.h, s.srcPad, s.dstPad);
      for (uint8_t& v : p.src) v = uint8_t(rng() % unsigned(colours));
      p.Run();
      ASSERT_EQ(p.dst, Reference(p)) << s.w << "x" << s.h << " of " << colours << " colours";
    }
}

TEST(Scale2x, FlatAndStripedPicturesDoubleEachPixel) {
  // One colour: every output is E.
  Pair flat(40, 4, 0, 0);
  for (uint8_t& v : flat.src) v = 9;
  flat.Run();
  EXPECT_EQ(flat.dst, std::vector<uint8_t>(flat.dst.size(), 9));
  // Vertical stripes: B = E = H, so no rule applies and every block is E.
  Pair stripes(40, 4, 0, 0);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 42; ++x) stripes.At(x, y) = uint8_t(x % 2 ? 4 : 200);
  stripes.Run();
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 80; ++x)
      ASSERT_EQ(stripes.dst[size_t(y) * 80 + size_t(x)], (x / 2 + 1) % 2 ? 4 : 200) << x << "," << y;
}

}  // namespace
