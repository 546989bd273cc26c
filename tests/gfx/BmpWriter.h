// A small writer of Windows bitmap files for the graphics tests: 8-bit
// uncompressed by default, with every header field open to breakage.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bytes.h"
#include "platform/Pixels.h"

namespace bmp_writer {

struct Bmp {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  int32_t offBits = -1;  // -1: right after the colour table
  std::array<plat::RGBQuad, 256> colors{};
  std::vector<uint8_t> pixels;  // top-down, width bytes per row; zeros when empty
  int32_t colorCount = 256;     // colour entries written
  bool headerOnly = false;      // no pixel rows (for absurd sizes)

  std::vector<uint8_t> Encode() const {
    size_t row = (size_t(width > 0 ? width : 0) + 3) & ~size_t(3);
    size_t rows = size_t(height > 0 ? height : -height);
    uint32_t off = offBits >= 0 ? uint32_t(offBits) : uint32_t(54 + colorCount * 4);
    std::vector<uint8_t> out(54 + size_t(colorCount) * 4, 0);
    out[0] = 'B';
    out[1] = 'M';
    plat::PutU32(&out[2], uint32_t(54 + colorCount * 4 + row * rows));
    plat::PutU32(&out[10], off);
    plat::PutU32(&out[14], 40);
    plat::PutI32(&out[18], width);
    plat::PutI32(&out[22], height);
    plat::PutU16(&out[26], 1);
    plat::PutU16(&out[28], bitCount);
    plat::PutU32(&out[30], compression);
    plat::PutU32(&out[46], uint32_t(colorCount));
    for (int32_t i = 0; i < colorCount; ++i) {
      out[54 + i * 4] = colors[size_t(i)].blue;
      out[55 + i * 4] = colors[size_t(i)].green;
      out[56 + i * 4] = colors[size_t(i)].red;
      out[57 + i * 4] = colors[size_t(i)].reserved;
    }
    if (off > out.size()) out.resize(off, 0);
    else out.resize(off);
    // Bottom row first; padding bytes numbered so tests can see them copied.
    for (size_t r = 0; r < rows && !headerOnly; ++r) {
      size_t srcRow = rows - 1 - r;
      for (size_t x = 0; x < row; ++x) {
        uint8_t v = 0xEE;
        if (x < size_t(width)) v = pixels.empty() ? 0 : pixels[srcRow * size_t(width) + x];
        out.push_back(v);
      }
    }
    return out;
  }
};

}  // namespace bmp_writer
