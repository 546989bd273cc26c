// Plain pixel types shared by the display, text output and the 2D library.
#pragma once
#include <cstdint>

namespace plat {

// Colour-table entry of an 8-bit picture (Windows RGBQUAD order).
struct RGBQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

// Display palette entry (Windows PALETTEENTRY order).
struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// A view of an 8-bit picture: top-down rows, `pitch` bytes apart, and the
// 256-entry colour table that converts its indices.
struct Image8 {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  const RGBQuad* colors = nullptr;  // 256 entries
};

// A colour as the game writes it: $00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}

}  // namespace plat
