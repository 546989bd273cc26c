// Text output on 8-bit pictures with FreeType: a Japanese gothic outline font
// (IPAGothic by default; IPAPGothic for the default face) rendered monochrome,
// in the target's nearest colour.
// Sizes are points at 96 dpi (MulDiv(size, 96, 72) pixels per em); y is the
// top of the character cell.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/TextOut.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace plat::sdl {

// Known places of the default font, most wanted first ($SIDEBRAWL_FONT first
// when set).
std::vector<std::string> DefaultFontPaths();
// Known places of the proportional gothic (IPAPGothic) that stands for the
// system's default canvas font, "ＭＳ Ｐゴシック".
std::vector<std::string> DefaultProportionalFontPaths();
// Pixels per em of a point size at 96 dpi (MulDiv rounding).
int32_t PixelsPerEm(int32_t points);

class FtTextRenderer : public ITextRenderer {
 public:
  // Opens the first readable font of `paths`. Without one, a single "ERR:"
  // line is logged and nothing is drawn. The first readable font of
  // `proportionalPaths` draws the texts of the default face (an empty face
  // name, or "ＭＳ Ｐゴシック"); without one they use the first font too.
  explicit FtTextRenderer(const std::vector<std::string>& paths = DefaultFontPaths(),
                          const std::vector<std::string>& proportionalPaths = DefaultProportionalFontPaths());
  ~FtTextRenderer() override;
  FtTextRenderer(const FtTextRenderer&) = delete;
  FtTextRenderer& operator=(const FtTextRenderer&) = delete;

  void TextOut(Image8& target, int32_t x, int32_t y, std::string_view cp932, const FontSpec& font,
               ColorRef color) override;
  int32_t TextWidth(std::string_view cp932, const FontSpec& font) override;
  int32_t TextHeight(std::string_view cp932, const FontSpec& font) override;

  bool HasFont() const { return face_ != nullptr; }
  const std::string& FontPath() const { return fontPath_; }

 private:
  struct Glyph {
    int32_t left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> bits;  // one byte per pixel, 0 or 1
  };
  struct Metrics {
    int32_t ascent = 0, descent = 0;
  };
  FT_Face FaceFor(const FontSpec& font) const;
  const Glyph& GetGlyph(FT_Face face, char32_t c, int32_t px);
  Metrics GetMetrics(FT_Face face, int32_t px);

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  FT_Face proportional_ = nullptr;
  std::string fontPath_;
  int32_t currentPx_ = 0, currentProportionalPx_ = 0;
  std::map<uint64_t, Glyph> glyphs_;
};

}  // namespace plat::sdl
