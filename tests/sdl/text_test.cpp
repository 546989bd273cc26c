// FreeType text output into 8-bit pictures: monochrome glyphs in the
// nearest colour of the picture's table, against small golden bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Cp932.h"
#include "platform/sdl/FtText.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

using plat::sdl::FtTextRenderer;

// Draws short strings through the text renderer into a small 8-bit picture in memory and compares
// a character dump of it with a bitmap written out in the source. A Canvas owns the pixels and the
// colour table that its image points at; a test fills table entries first, then draws, then dumps.
// The fixture skips its tests when the renderer has found no font. The last test stands apart: it
// builds a renderer from unusable files and watches the log.
struct Canvas {
  std::vector<uint8_t> px;
  plat::RGBQuad colors[256]{};
  plat::Image8 img;
  // A pitch of 0 means rows without padding. The image points into this object's own storage, so a
  // copied Canvas would still draw into the original.
  Canvas(int w, int h, int pitch = 0) : px(size_t(pitch ? pitch : w) * size_t(h), 0) {
    img = plat::Image8{px.data(), w, h, pitch ? pitch : w, colors};
  }
  // Rows as text: '.' for 0, the index as a digit/letter otherwise.
  std::string Dump() const {
    std::string s;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        // Stepping by the pitch but stopping at the width leaves padding out of the dump; a test
        // that cares about those bytes reads px itself.
        uint8_t v = px[size_t(y) * size_t(img.pitch) + size_t(x)];
        // Index 9 gives '9', 10 gives 'a' and 35 gives 'z'; from 36 on the letters repeat.
        s += v == 0 ? '.' : v < 10 ? char('0' + v) : char('a' + (v - 10) % 26);
      }
      s += '\n';
    }
    return s;
  }
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!text.HasFont()) GTEST_SKIP() << "no Japanese gothic font installed";
  }
  FtTextRenderer text;
  plat::FontSpec font{plat::Cp932("ＭＳ ゴシック"), 9, false};
};

// Columns 0 to 5 hold the half-width letter, 6 to 17 the full-width character, and the 9s are the
// expected table index.
const char* const kGoldenAKou[] = {
    "....................",
    "....................",
    "..99................",
    "..99....99999999....",
    "..99....9......9....",
    ".9..9...9......9....",
    ".9..9...9......9....",
    ".9999...9......9....",
    ".9..9...9......9....",
    "9....9..99999999....",
    "........9......9....",
    "....................",
};

// Each cell looks back to its source: with dx = -3, column 0 shows golden column 3, and cells
// without a source become dots.
std::string Golden(int dx = 0, int dy = 0) {
  std::string s;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      int sx = x - dx, sy = y - dy;
      s += sx >= 0 && sx < 20 && sy >= 0 && sy < 12 ? kGoldenAKou[sy][sx] : '.';
    }
    s += '\n';
  }
  return s;
}

TEST_F(TextTest, GlyphsAreMonochromeInTheNearestColourOfTheTable) {
  Canvas c(20, 12);
  c.colors[3] = plat::RGBQuad{200, 200, 200, 0};
  c.colors[9] = plat::RGBQuad{250, 250, 250, 0};  // nearest to white
  c.colors[10] = plat::RGBQuad{250, 250, 250, 0};  // a tie goes to the lower index
  text.TextOut(c.img, 0, 0, plat::Cp932("A口"), font, plat::Rgb(255, 255, 255));
  EXPECT_EQ(c.Dump(), Golden());
  EXPECT_EQ(text.TextWidth(plat::Cp932("A口"), font), 6 + 12);

  // $00BBGGRR: pure blue finds the entry whose blue is high, not its red.
  Canvas b(20, 12);
  // The quad lists blue first, so entry 1 is pure red and entry 2 pure blue; swapped channels
  // would pick entry 1.
  b.colors[1] = plat::RGBQuad{0, 0, 255, 0};
  b.colors[2] = plat::RGBQuad{255, 0, 0, 0};
  text.TextOut(b.img, 0, 0, plat::Cp932("A口"), font, plat::Rgb(0, 0, 240));
  std::string want = Golden();
  for (char& ch : want)
    if (ch == '9') ch = '2';
  EXPECT_EQ(b.Dump(), want);
}

TEST_F(TextTest, TextIsClippedToThePictureWhateverThePosition) {
  // The text is cut at the top left, then at the bottom right. At (15, 11) only its blank top row
  // falls inside, and the last two positions lie wholly outside.
  for (auto [dx, dy] : {std::pair{-3, -4}, {9, 5}, {15, 11}, {-30, 0}, {0, 40}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    Canvas c(20, 12, 24);  // padding bytes past the width stay untouched
    for (size_t i = 0; i < c.px.size(); ++i)
      if (i % 24 >= 20) c.px[i] = 7;
    c.colors[9] = plat::RGBQuad{255, 255, 255, 0};
    text.TextOut(c.img, dx, dy, plat::Cp932("A口"), font, plat::Rgb(255, 255, 255));
    EXPECT_EQ(c.Dump(), Golden(dx, dy));
    for (size_t i = 0; i < c.px.size(); ++i) {
      if (i % 24 >= 20) {
        ASSERT_EQ(c.px[i], 7);
      }
    }
  }
  // No colour table or no pixels: nothing to draw on.
  plat::Image8 none{};
  // There is nothing to compare here; the call only has to return.
  text.TextOut(none, 0, 0, "A", font, 0);
}

TEST_F(TextTest, SizesAtNinetySixDpiAndCp932Input) {
  struct Case {
    int32_t size, height, half, full;
  };
  // A point is 96/72 pixels: size 8 gives 10.67, rounded to 11, and size 10 gives 13.33, rounded
  // to 13. Half of 11 and of 13 rounds up, to 6 and 7.
  for (const Case& c : {Case{8, 11, 6, 11}, Case{9, 12, 6, 12}, Case{10, 13, 7, 13}}) {
    SCOPED_TRACE(c.size);
    plat::FontSpec f = font;
    f.size = c.size;
    EXPECT_EQ(text.TextHeight("A", f), c.height);
    EXPECT_EQ(text.TextWidth("A", f), c.half);
    EXPECT_EQ(text.TextWidth(plat::Cp932("あ"), f), c.full);
    // Half-width katakana are single bytes and half an em wide.
    EXPECT_EQ(text.TextWidth(plat::Cp932("ﾃｽﾄ"), f), 3 * c.half);
  }
  EXPECT_EQ(plat::sdl::PixelsPerEm(9), 12);
  EXPECT_EQ(text.TextWidth("", font), 0);
  // A broken trailing lead byte is drawn as one replacement, not read past.
  std::string broken = "A\x82";
  EXPECT_GT(text.TextWidth(broken, font), 6);
  Canvas c(20, 12);
  c.colors[1] = plat::RGBQuad{255, 255, 255, 0};
  text.TextOut(c.img, 0, 0, broken, font, plat::Rgb(255, 255, 255));
  // Unknown faces use the same gothic.
  plat::FontSpec other = font;
  other.face = "Arial";
  EXPECT_EQ(text.TextWidth("AB", other), text.TextWidth("AB", font));
}

TEST_F(TextTest, BoldStrikesTwiceOnePixelApart) {
  Canvas c(8, 13);
  c.colors[9] = plat::RGBQuad{255, 255, 255, 0};
  plat::FontSpec f = font;
  f.size = 10;
  f.bold = true;
  text.TextOut(c.img, 0, 0, "l", f, plat::Rgb(255, 255, 255));
  EXPECT_EQ(c.Dump(), "........\n...99...\n...99...\n...99...\n...99...\n...99...\n...99...\n...99...\n"
                      "...99...\n...999..\n........\n........\n........\n");
  // One 2 is the larger size, 7 pixels a letter instead of 6; the other is the extra pixel each
  // bold letter takes. So 12 becomes 16.
  EXPECT_EQ(text.TextWidth("ll", f), text.TextWidth("ll", font) + 2 + 2);
}

TEST(TextMissingFont, LogsOneErrorLineAndDrawsNothing) {
  std::vector<std::string> lines;
  plat::sdl::SetLogHook([&](const std::string& l) { lines.push_back(l); });
  {
    // The first path does not exist and the second is no font, so both candidates fail.
    FtTextRenderer text({"/nonexistent/font.ttf", SB_SOURCE_DIR "/CMakeLists.txt"});
    EXPECT_FALSE(text.HasFont());
    Canvas c(20, 12);
    c.colors[1] = plat::RGBQuad{255, 255, 255, 0};
    plat::FontSpec f;
    text.TextOut(c.img, 0, 0, "Hello", f, plat::Rgb(255, 255, 255));
    // Drawn twice, so that an error logged per call would show as a second line.
    text.TextOut(c.img, 0, 0, "Hello", f, plat::Rgb(255, 255, 255));
    EXPECT_EQ(c.Dump(), Canvas(20, 12).Dump());
    EXPECT_EQ(text.TextWidth("Hello", f), 0);
  }
  // The hook refers to the local list and must be gone before the list is.
  plat::sdl::SetLogHook(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERR:", 0), 0u) << lines[0];
}

}  // namespace
