/*
 * Builds the whole bitmap file in memory: headers, a 256-entry palette, then rows padded to four
 * bytes.
 */
#include "platform/Bmp8.h"

#include "platform/Bytes.h"

namespace plat {

std::vector<uint8_t> EncodeBmp8(const Image8& img) {
  int32_t w = img.width > 0 ? img.width : 0, h = img.height > 0 ? img.height : 0;
  // Rounds up to a multiple of four: width 5 gives 8, so three zero bytes end each row.
  uint32_t pitch = (uint32_t(w) + 3u) & ~3u;
  uint32_t offBits = 14 + 40 + 256 * 4;
  uint32_t imageSize = pitch * uint32_t(h);
  ByteWriter wr;
  wr.U8('B'); wr.U8('M');
  wr.U32(offBits + imageSize);
  wr.U32(0);
  wr.U32(offBits);
  wr.U32(40);
  wr.I32(w);
  wr.I32(h);
  wr.U16(1);
  wr.U16(8);
  wr.U32(0);
  wr.U32(imageSize);
  wr.I32(3780);
  wr.I32(3780);
  wr.U32(256);
  wr.U32(0);
  for (int i = 0; i < 256; ++i) {
    RGBQuad q = img.colors ? img.colors[i] : RGBQuad{};
    wr.U8(q.blue); wr.U8(q.green); wr.U8(q.red); wr.U8(0);
  }
  // A positive height in the header means the bottom row is stored first.
  for (int32_t y = h - 1; y >= 0; --y) {
    wr.Raw(img.pixels + size_t(y) * size_t(img.pitch), size_t(w));
    wr.Zeros(pitch - uint32_t(w));
  }
  return std::move(wr.Bytes());
}

}  // namespace plat
