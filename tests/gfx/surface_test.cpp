/*
 * Checks the surface classes of the 8-bit and 24-bit engines: row layout, creation and resizing,
 * clipping, colour tables, file access, error texts and drawing text through a canvas. Most cases
 * build a small surface directly or through an engine, then inspect its raw bytes through GetBits,
 * so expected values depend on the row pitch. The shared palette and the text renderer live
 * outside any surface, so the tests that change them set them up first and put them back at the
 * end. Failures are compared as text, in CP932 bytes, through one helper.
 */
#include <gtest/gtest.h>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace {

// Other exception types pass through and fail the test; the fallback text makes a missing
// exception show up as a plain string mismatch.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const EK5GL2DSurfaceException& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST(Surface, PitchAndPaddingPerWidthAndDepth) {
  // Rows are padded to a multiple of four bytes: width 5 at 3 bytes a pixel is 15 bytes, so
  // padding 1 and pitch 16.
  struct Case { int32_t w, bytes, padding, pitch; } cases[] = {
      {1, 1, 3, 4}, {2, 1, 2, 4}, {3, 1, 1, 4}, {4, 1, 0, 4}, {5, 1, 3, 8},
      {1, 3, 1, 4}, {2, 3, 2, 8}, {3, 3, 3, 12}, {4, 3, 0, 12}, {5, 3, 1, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(TK5GL2DBaseSurface::CalcPadding(c.w, c.bytes), c.padding) << c.w << "x" << c.bytes;
    EXPECT_EQ(TK5GL2DBaseSurface::CalcPitch(c.w, c.bytes), c.pitch) << c.w << "x" << c.bytes;
  }
  TK5GL2D8BitsTableEffectSurface s8(3, 2);
  EXPECT_EQ(s8.GetPitch(), 4);
  EXPECT_EQ(s8.GetRowPadding(), 1);
  EXPECT_EQ(s8.GetRowOffsets(), (TK5IntegerDynArray{0, 4}));
  TK5GL2D24BitsSurface s24(3, 2);
  EXPECT_EQ(s24.GetPitch(), 12);
  EXPECT_EQ(s24.GetRowPadding(), 3);
}

TEST(Surface, CreateZeroByZeroIsEmptyAndRaisesNothing) {
  auto engine = MakeEngine8();
  // Both sides zero is accepted, while a single zero side, as in 5 x 0, raises the size error.
  auto s = engine->CreateSurface(0, 0);
  EXPECT_EQ(s->GetWidth(), 0);
  EXPECT_EQ(s->GetHeight(), 0);
  EXPECT_EQ(s->GetBits(), nullptr);
  EXPECT_FALSE(s->HasPixelStore());
  EXPECT_EQ(s->GetImage8().pixels, nullptr);
  EXPECT_EQ(s->GetLevel(), 0.0);
  EXPECT_EQ(s->GetClipRect(), (TRect{0, 0, 0, 0}));
}

TEST(Surface, ExceptionTextsAreCp932Bytes) {
  // Spelled out byte by byte so that the converter is checked against a fixed value before it
  // builds the other expected texts.
  const std::string size = "\x53\x75\x72\x66\x61\x63\x65\x82\xc9\x95\x73\x90\xb3\x82\xc8\x83\x54\x83\x43\x83\x59\x82"
                           "\xaa\x8e\x77\x92\xe8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd in TK5GL2DBaseSurface.Resize";
  EXPECT_EQ(plat::Cp932("Surfaceに不正なサイズが指定されました in TK5GL2DBaseSurface.Resize"), size);
  auto engine = MakeEngine8();
  EXPECT_EQ(Message([&] { engine->CreateSurface(5, 0); }), size);
  EXPECT_EQ(Message([&] { engine->CreateSurface(-1, 5); }), size);
  // A surface that keeps BitCount 0 (the base class) reports the depth.
  struct Bare : TK5GL2DBaseSurface {
    Bare() : TK5GL2DBaseSurface(0, 0) {}
    void Load(TK5Stream&) override {}
    void Save(TK5Stream&) override {}
  } bare;
  EXPECT_EQ(Message([&] { bare.Resize(4, 4); }),
            plat::Cp932("Surfaceに不正な色数が指定されました in TK5GL2DBaseSurface.Resize"));
  // Sizes beyond the cap fail as a store that cannot be created, with the
  // system's error text after the message.
  std::string big = Message([&] { engine->CreateSurface(16385, 1); });
  std::string head = plat::Cp932("Surfaceの生成でCreateDIBSectionが失敗しました in TK5GL2DBaseSurface.Resize") +
                     "\r\nLastError: ";
  // Only the start is compared, since the system's error text after it can vary; the length check
  // then shows that something follows.
  EXPECT_EQ(big.substr(0, head.size()), head);
  EXPECT_GT(big.size(), head.size());
  // Within the side cap but over 256 MiB of pixels.
  EXPECT_EQ(Message([&] { MakeEngine24()->CreateSurface(10000, 10000); }).substr(0, head.size()), head);
  // Sides whose byte count at 3 bytes a pixel would not fit 64 bits, as a
  // bitmap header can give them.
  auto e24 = MakeEngine24();
  // The second pair is about 3.30e18 pixels, which fits a signed 64-bit count, but at 3 bytes each
  // about 9.89e18, which is past its limit of about 9.22e18.
  for (const TPoint side : {TPoint{INT32_MAX, INT32_MAX}, TPoint{2067111433, 1594949464}})
    EXPECT_EQ(Message([&] { e24->CreateSurface(side.X, side.Y); }).substr(0, head.size()), head)
        << side.X << "x" << side.Y;
}

TEST(Surface, ResizeKeepsOrResetsPixelsAndClip) {
  TK5GL2D8BitsTableEffectSurface s(4, 4);
  // With a pitch of 4, byte 5 is column 1 of the second stored row.
  s.GetBits()[5] = 7;
  s.SetClipRect(TRect{1, 1, 3, 3});
  s.Resize(4, 4);
  EXPECT_EQ(s.GetBits()[5], 7);
  EXPECT_EQ(s.GetClipRect(), (TRect{1, 1, 3, 3}));
  // A real change of size gives zeroed pixels and a clip of the whole surface; the 16 bytes
  // checked below are pitch 8 times 2 rows.
  s.Resize(6, 2);
  EXPECT_EQ(s.GetClipRect(), (TRect{0, 0, 6, 2}));
  EXPECT_EQ(s.GetPitch(), 8);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.GetBits()[i], 0);
  // One span entry per row, so the count follows the new height, not the width.
  EXPECT_EQ(s.GetSpanLeftX().size(), 2u);
  // A failed resize to a size beyond the cap leaves a surface without store
  // that keeps the new size.
  EXPECT_THROW(s.Resize(20000, 2), EK5GL2DSurfaceException);
  EXPECT_FALSE(s.HasPixelStore());
  EXPECT_EQ(s.GetWidth(), 20000);
}

TEST(Surface, SetClipRectClampsOnlyToTheSurface) {
  TK5GL2D8BitsTableEffectSurface s(320, 240);
  s.SetClipRect(TRect{-5, -5, 1000, 1000});
  EXPECT_EQ(s.GetClipRect(), (TRect{0, 0, 320, 240}));
  // An inverted rectangle inside the surface is stored as given, neither swapped nor emptied, so
  // code using the clip must cope with Right < Left.
  s.SetClipRect(TRect{10, 10, 5, 5});
  EXPECT_EQ(s.GetClipRect(), (TRect{10, 10, 5, 5}));
}

TEST(Surface, ColourTableComesFromTheSharedPaletteAtCreation) {
  k5::InitSharedPalette();
  k5::SharedLogPalette().palPalEntry[3] = plat::PaletteEntry{10, 20, 30, 4};
  TK5GL2D8BitsTableEffectSurface s(2, 2);
  // Changed after creation: the surface must still show 10, 20, 30, which proves that it holds its
  // own copy of the colours.
  k5::SharedLogPalette().palPalEntry[3] = plat::PaletteEntry{0, 0, 0, 0};
  plat::Image8 img = s.GetImage8();
  ASSERT_NE(img.colors, nullptr);
  EXPECT_EQ(img.colors[3].red, 10);
  EXPECT_EQ(img.colors[3].green, 20);
  EXPECT_EQ(img.colors[3].blue, 30);
  EXPECT_EQ(img.colors[3].reserved, 4);
  EXPECT_EQ(img.colors[200].red, 200);
  // The image refers to the surface's own pixels, so writing through it changes the surface.
  EXPECT_EQ(img.pixels, s.GetBits());
  EXPECT_EQ(img.pitch, 4);
  EXPECT_EQ(img.width, 2);
  // Undoes the change to entry 3 for whatever uses the shared palette next.
  k5::InitSharedPalette();
}

TEST(Surface, SaveToFileWritesAnEmptyFileAndLoadFromFileNeedsTheFile) {
  testing_support::TempDir dir;
  TK5GL2D8BitsTableEffectSurface s(2, 2);
  s.SaveToFile(dir / "out.bmp");
  EXPECT_TRUE(dir.Exists("out.bmp"));
  EXPECT_EQ(plat::FileSize(dir / "out.bmp"), 0);
  EXPECT_THROW(s.LoadFromFile(dir / "missing.bmp"), plat::EFOpenError);
}

TEST(Surface, LastErrorMessageForm) {
  // Sets a known error, so that the exception and the expected text are built from the same one.
  errno = ENOENT;
  EK5Exception e = EK5Exception::CreateLastError("abc");
  EXPECT_EQ(e.Message(), "abc\r\nLastError: " + k5::LastErrorText());
  EXPECT_EQ(RectToXYWH(TRect{2, 3, 10, 5}), (TK5XYWHRect{2, 3, 8, 2}));
}

// A renderer that records calls and marks the cell it draws.
struct FakeText : plat::ITextRenderer {
  int calls = 0;
  plat::ColorRef lastColor = 0;
  std::string lastFace;
  void TextOut(plat::Image8& t, int32_t x, int32_t y, std::string_view s, const plat::FontSpec& f,
               plat::ColorRef c) override {
    ++calls;
    lastColor = c;
    lastFace = f.face;
    // Marks a single pixel with the byte count of the string, so a test can tell where the text
    // landed and which string it was.
    if (x >= 0 && y >= 0 && x < t.width && y < t.height) t.pixels[y * t.pitch + x] = uint8_t(s.size());
  }
  // Two pixels per byte and the font size as height: "ab" at size 3 measures 4 x 3.
  int32_t TextWidth(std::string_view s, const plat::FontSpec&) override { return int32_t(s.size()) * 2; }
  int32_t TextHeight(std::string_view, const plat::FontSpec& f) override { return f.size; }
};

TEST(Surface, CanvasNeedsARendererAndAPixelStore) {
  k5::InitSharedPalette();
  TK5GL2D8BitsTableEffectSurface s(8, 8), empty(0, 0);
  k5::SetTextRenderer(nullptr);
  EXPECT_EQ(s.GetCanvas(), nullptr);
  FakeText text;
  k5::SetTextRenderer(&text);
  EXPECT_EQ(empty.GetCanvas(), nullptr);
  TK5Canvas* c = s.GetCanvas();
  ASSERT_NE(c, nullptr);
  c->SetFontSize(3);
  c->SetBrushColor(plat::Rgb(9, 9, 9));  // nearest grey-ramp entry 9
  c->SetFontColor(plat::Rgb(1, 2, 3));
  c->TextOut(1, 1, "ab");
  EXPECT_EQ(text.calls, 1);
  EXPECT_EQ(text.lastColor, plat::Rgb(1, 2, 3));
  // The value 2 surviving here shows that the background is filled before the text is drawn; the
  // other order would leave 9.
  EXPECT_EQ(s.GetBits()[1 * 8 + 1], 2);  // the text
  EXPECT_EQ(s.GetBits()[1 * 8 + 4], 9);  // the solid brush behind it, 4 x 3 pixels
  EXPECT_EQ(s.GetBits()[3 * 8 + 4], 9);
  // Row 4 and column 5 lie just past the filled box, which covers columns 1 to 4 and rows 1 to 3.
  EXPECT_EQ(s.GetBits()[4 * 8 + 4], 0);
  EXPECT_EQ(s.GetBits()[1 * 8 + 5], 0);
  c->SetBrushClear(true);
  c->TextOut(6, 6, "abc");
  // A solid brush would have filled this pixel, as the text box starts at column 6 and is 6 wide.
  EXPECT_EQ(s.GetBits()[6 * 8 + 7], 0);
  EXPECT_EQ(c->TextWidth("abc"), 6);
  EXPECT_EQ(c->TextHeight("abc"), 3);
  c->Reset();
  // The fake returns the font size as height, so 9 is the size that Reset restores.
  EXPECT_EQ(c->TextHeight("abc"), 9);
  // The renderer is a local object registered by address, so it must be unregistered before it
  // goes out of scope.
  k5::SetTextRenderer(nullptr);
}

}  // namespace
