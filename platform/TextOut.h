// Text output into an 8-bit picture (the stand-in for a device context's text
// calls). Texts are CP932; the colour becomes the nearest entry of the
// picture's colour table; no anti-aliasing; y is the top of the cell.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Pixels.h"

namespace plat {

struct FontSpec {
  std::string face;      // CP932 face name; unknown faces use the default gothic
  int32_t size = 9;      // points at 96 dpi
  bool bold = false;
};

class ITextRenderer {
 public:
  virtual ~ITextRenderer() = default;
  virtual void TextOut(Image8& target, int32_t x, int32_t y, std::string_view cp932,
                       const FontSpec& font, ColorRef color) = 0;
  virtual int32_t TextWidth(std::string_view cp932, const FontSpec& font) = 0;
  virtual int32_t TextHeight(std::string_view cp932, const FontSpec& font) = 0;
};

// Index of the colour-table entry nearest to color (lowest index on ties).
uint8_t NearestColorIndex(const RGBQuad* colors, ColorRef color);

}  // namespace plat
