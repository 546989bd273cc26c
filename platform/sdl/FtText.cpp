/*
 * Draws and measures CP932 text with FreeType, writing one-bit glyphs into an 8-bit picture as a
 * single colour index. The constructor opens a main face and, where possible, a proportional one,
 * and FaceFor chooses between them by face name. Drawing and measuring both turn points into
 * pixels, decode the text to code points and ask GetGlyph for each, which renders a glyph once per
 * face, size and character and then reuses it. Without a main face nothing is drawn and widths are
 * 0.
 */
#include "platform/sdl/FtText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdlib>

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/sdl/SdlPlatform.h"

namespace plat::sdl {

std::vector<std::string> DefaultFontPaths() {
  std::vector<std::string> paths;
  // The environment variable goes first because OpenFirst takes the first usable path; an empty
  // value is skipped.
  if (const char* env = std::getenv("SIDEBRAWL_FONT"); env && *env) paths.emplace_back(env);
  for (const char* p : {
           "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
           "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
           "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
           "/usr/share/fonts/truetype/ipafont/ipag.ttf",
           "/usr/share/fonts/ipa-gothic/ipag.ttf",
           "/usr/share/fonts/OTF/ipag.ttf",
           "/usr/share/fonts/truetype/takao-gothic/TakaoGothic.ttf",
           "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
       })
    paths.emplace_back(p);
  return paths;
}

std::vector<std::string> DefaultProportionalFontPaths() {
  return {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", "/usr/share/fonts/truetype/ipafont/ipagp.ttf",
          "/usr/share/fonts/ipa-pgothic/ipagp.ttf", "/usr/share/fonts/OTF/ipagp.ttf"};
}

int32_t PixelsPerEm(int32_t points) {
  int64_t p = points < 0 ? -int64_t(points) : int64_t(points);
  // Adding 36, half the divisor, rounds to nearest: 11 points give (1056 + 36) / 72 = 15 pixels.
  // The sign was dropped above, so -11 gives 15 too, and 0 is raised to 1 below.
  int64_t px = (p * 96 + 36) / 72;  // MulDiv rounds half away from zero
  if (px < 1) px = 1;
  if (px > 256) px = 256;
  return int32_t(px);
}

namespace {

// The first readable scalable font of paths, or nullptr.
FT_Face OpenFirst(FT_Library library, const std::vector<std::string>& paths, std::string* chosen) {
  for (const std::string& p : paths) {
    if (!FileExists(p)) continue;
    FT_Face f = nullptr;
    if (FT_New_Face(library, p.c_str(), 0, &f) == 0) {
      if (FT_IS_SCALABLE(f)) {
        if (chosen) *chosen = p;
        return f;
      }
      // A face that opened but is not scalable must be released here, since the next path
      // overwrites the only pointer to it.
      FT_Done_Face(f);
    }
  }
  return nullptr;
}

}  // namespace

FtTextRenderer::FtTextRenderer(const std::vector<std::string>& paths,
                               const std::vector<std::string>& proportionalPaths) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    Log("ERR:FreeType could not start; text is not drawn");
    return;
  }
  face_ = OpenFirst(library_, paths, &fontPath_);
  if (!face_) {
    Log("ERR:no Japanese gothic font found (install fonts-ipafont-gothic); text is not drawn");
    return;
  }
  // Opened only once face_ exists, so a null face_ implies a null proportional_ and the other
  // methods need to test face_ alone. Failure here is not logged, as FaceFor falls back to face_.
  proportional_ = OpenFirst(library_, proportionalPaths, nullptr);
}

FT_Face FtTextRenderer::FaceFor(const FontSpec& font) const {
  static const std::string kDefaultFace = Cp932("ＭＳ Ｐゴシック");
  if (proportional_ && (font.face.empty() || font.face == kDefaultFace)) return proportional_;
  return face_;
}

FtTextRenderer::~FtTextRenderer() {
  // The faces go before the library, because FT_Done_FreeType also destroys any faces still open
  // and would leave these pointers dangling.
  if (proportional_) FT_Done_Face(proportional_);
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

FtTextRenderer::Metrics FtTextRenderer::GetMetrics(FT_Face face, int32_t px) {
  Metrics m;
  if (!face) {
    m.ascent = px;
    return m;
  }
  // The typographic ascender and descender span the em in gothic fonts, so
  // the cell is one em high, as with the system's gothic.
  int64_t upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  int64_t asc = face->ascender, desc = -int64_t(face->descender);
  // FreeType marks a missing OS/2 table with version 0xFFFF; the face's general ascender and
  // descender then stay in use.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    asc = os2->sTypoAscender;
    desc = -int64_t(os2->sTypoDescender);
  }
  m.ascent = int32_t((asc * px * 2 + upem) / (2 * upem));
  int32_t height = int32_t(((asc + desc) * px * 2 + upem) / (2 * upem));
  // Descent is the remainder, so both parts add up to the rounded height. With 850 and 150 of 1000
  // units at 10 pixels, ascent is 9, height 10 and descent 1; rounding each part would give 9 + 2
  // = 11.
  m.descent = height - m.ascent;
  return m;
}

const FtTextRenderer::Glyph& FtTextRenderer::GetGlyph(FT_Face face, char32_t c, int32_t px) {
  const bool proportional = face == proportional_;
  // Bit 63 tells the face, the bits from 32 up the size and the low 32 the character. Sizes from
  // PixelsPerEm are at most 256, so the fields do not overlap.
  uint64_t key = (uint64_t(proportional) << 63) | (uint64_t(px) << 32) | uint64_t(c);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  // The pixel size is a setting of the FreeType face, so each face has its own record of it, and
  // it is set again only when a new glyph needs another size.
  int32_t& current = proportional ? currentProportionalPx_ : currentPx_;
  if (current != px) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    current = px;
  }
  // If loading fails, the glyph without pixels is still stored below, so the same character is not
  // tried again.
  if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot s = face->glyph;
    const FT_Bitmap& b = s->bitmap;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    // The advance is in 1/64 pixel; adding 32 rounds it, so 416 (6.5 pixels) becomes 7.
    g.advance = int32_t((s->advance.x + 32) >> 6);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO && b.buffer) {
      g.width = int32_t(b.width);
      g.rows = int32_t(b.rows);
      g.bits.resize(size_t(g.width) * size_t(g.rows));
      for (int32_t y = 0; y < g.rows; ++y) {
        const uint8_t* row = b.buffer + ptrdiff_t(y) * b.pitch;
        // Unpacks one bit per pixel, leftmost in the high bit, to one byte each: x = 10 reads byte
        // 1 shifted right by 5.
        for (int32_t x = 0; x < g.width; ++x)
          g.bits[size_t(y) * size_t(g.width) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      }
    }
  }
  return glyphs_.emplace(key, std::move(g)).first->second;
}

void FtTextRenderer::TextOut(Image8& t, int32_t x, int32_t y, std::string_view cp932, const FontSpec& font,
                             ColorRef color) {
  if (!face_ || !t.pixels || !t.colors || t.width <= 0 || t.height <= 0 || t.pitch < t.width) return;
  int32_t px = PixelsPerEm(font.size);
  FT_Face face = FaceFor(font);
  uint8_t index = NearestColorIndex(t.colors, color);
  int32_t baseline = y + GetMetrics(face, px).ascent;
  int64_t pen = x;
  // Bold is the system's simulation: every glyph struck twice, one pixel apart.
  int passes = font.bold ? 2 : 1;
  for (char32_t c : Cp932ToUtf32(cp932)) {
    const Glyph& g = GetGlyph(face, c, px);
    for (int pass = 0; pass < passes; ++pass) {
      // The glyph's top is measured upwards from the baseline while picture rows grow downwards,
      // hence the subtraction. Positions are 64-bit and clipped per row and pixel, so text may
      // start or end outside the picture.
      int64_t ox = pen + g.left + pass, oy = int64_t(baseline) - g.top;
      for (int32_t gy = 0; gy < g.rows; ++gy) {
        int64_t ty = oy + gy;
        if (ty < 0 || ty >= t.height) continue;
        uint8_t* row = t.pixels + ty * t.pitch;
        const uint8_t* bits = g.bits.data() + size_t(gy) * size_t(g.width);
        for (int32_t gx = 0; gx < g.width; ++gx) {
          int64_t tx = ox + gx;
          if (bits[gx] && tx >= 0 && tx < t.width) row[tx] = index;
        }
      }
    }
    // The extra pixel makes room for the second strike; TextWidth adds the same amount and must
    // stay in step.
    pen += g.advance + (font.bold ? 1 : 0);
    // Stops long texts once the pen is 65536 pixels beyond the right edge.
    if (pen > int64_t(t.width) + 0x10000) break;
  }
}

int32_t FtTextRenderer::TextWidth(std::string_view cp932, const FontSpec& font) {
  if (!face_) return 0;
  int32_t px = PixelsPerEm(font.size);
  int64_t w = 0;
  FT_Face face = FaceFor(font);
  for (char32_t c : Cp932ToUtf32(cp932)) w += GetGlyph(face, c, px).advance + (font.bold ? 1 : 0);
  return int32_t(w > 0x7FFFFFFF ? 0x7FFFFFFF : w);
}

int32_t FtTextRenderer::TextHeight(std::string_view, const FontSpec& font) {
  int32_t px = PixelsPerEm(font.size);
  // Without a font the height is still the em size, although the width is 0.
  if (!face_) return px;
  Metrics m = GetMetrics(FaceFor(font), px);
  return m.ascent + m.descent;
}

}  // namespace plat::sdl
