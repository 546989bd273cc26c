/*
 * Loads bitmap files built in memory into surfaces and checks the pixels, colours, size and error
 * text that result. Sample supplies numbered pixels, the tests alter the Bmp or its encoded bytes,
 * and LoadError turns the outcome into a string that is empty on success. Expected messages go
 * through Cp932 because they are compared byte for byte in that code page. The last test loads
 * into a 24-bit surface, where the colour table is applied during the load.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Cp932.h"
#include "tests/gfx/BmpWriter.h"
#include "tests/support/TempDir.h"

namespace {

using bmp_writer::Bmp;

// Pixels count up from 1, top row first, so a value tells which position it came from; past 255
// they wrap. Entry i has blue i, green i + 1 and red i + 2, which sets entry 5 (green 6) apart
// from a grey one.
Bmp Sample(int32_t w, int32_t h) {
  Bmp b;
  b.width = w;
  b.height = h;
  for (int32_t i = 0; i < w * h; ++i) b.pixels.push_back(uint8_t(i + 1));
  for (size_t i = 0; i < 256; ++i) b.colors[i] = plat::RGBQuad{uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 0};
  return b;
}

// Only the surface exception becomes text; another exception type escapes and fails the test.
std::string LoadError(TK5GL2DSurface& s, const std::vector<uint8_t>& bytes) {
  TK5MemoryStream m(bytes);
  try {
    s.Load(m);
  } catch (const EK5GL2DSurfaceException& e) {
    return e.Message();
  }
  return "";
}

TEST(BitmapLoad, RowsArePaddedAndStoredTopDown) {
  TK5GL2D8BitsTableEffectSurface s(0, 0);
  Bmp b = Sample(3, 2);
  ASSERT_EQ(LoadError(s, b.Encode()), "");
  EXPECT_EQ(s.GetWidth(), 3);
  EXPECT_EQ(s.GetHeight(), 2);
  EXPECT_EQ(s.GetPitch(), 4);
  const uint8_t* p = s.GetBits();
  // The file's first row is the image's bottom row; the padding byte comes along.
  EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{1, 2, 3, 0xEE, 4, 5, 6, 0xEE}));
  // The file's colours go to the surface's header for a later store; this store keeps its own.
  EXPECT_EQ(s.HeaderColors()[5].green, 6);
  EXPECT_EQ(s.GetColorTable()[5].green, 5);
  EXPECT_EQ(s.GetClipRect(), (TRect{0, 0, 3, 2}));
}

// A 5 x 3 image has a pitch of 8, so the 24 bytes compared are the whole store. Spoiling a pixel
// and the clip rectangle in between proves that the second load resets both although the size is
// unchanged.
TEST(BitmapLoad, LoadingAgainGivesAFreshStoreWithTheSamePixels) {
  TK5GL2D8BitsTableEffectSurface s(0, 0);
  std::vector<uint8_t> bytes = Sample(5, 3).Encode();
  ASSERT_EQ(LoadError(s, bytes), "");
  std::vector<uint8_t> first(s.GetBits(), s.GetBits() + 24);
  s.GetBits()[0] = 99;
  s.SetClipRect(TRect{1, 1, 2, 2});
  ASSERT_EQ(LoadError(s, bytes), "");
  EXPECT_EQ(std::vector<uint8_t>(s.GetBits(), s.GetBits() + 24), first);
  EXPECT_EQ(s.GetClipRect(), (TRect{0, 0, 5, 3}));
  // The store made at the unchanged size took the colours of the first load.
  EXPECT_EQ(s.GetColorTable()[5].green, 6);
}

TEST(BitmapLoad, ShortColourTablesStillReadRowsFromTheOffset) {
  Bmp b = Sample(4, 2);
  b.colorCount = 16;
  // 16 colours, rows at offset 118; the file is long enough for 256 entries after the header.
  std::vector<uint8_t> file = b.Encode();
  // The palette read wants all 1024 bytes and so runs over the pixel rows, which start at 14 + 40
  // + 16 * 4 = 118. The rows come out right only if the loader goes back to the header's offset.
  file.resize(54 + 1024, 0);
  TK5GL2D8BitsTableEffectSurface s(0, 0);
  ASSERT_EQ(LoadError(s, file), "");
  EXPECT_EQ(std::vector<uint8_t>(s.GetBits(), s.GetBits() + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BitmapLoad, EveryBrokenFileRaisesItsMessage) {
  const std::string in = " in TK5GL2D8BitsTableEffectSurface.Load";
  Bmp good = Sample(4, 3);
  std::vector<uint8_t> ok = good.Encode();
  auto with = [&](std::function<void(Bmp&)> f) {
    Bmp b = good;
    f(b);
    return b.Encode();
  };
  // n must not exceed the file's size. The cuts below end inside the 14-byte file header, the
  // 40-byte info header, the 1024-byte palette and the last row.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(ok.begin(), ok.begin() + long(n)); };
  const std::string sizeMsg = plat::Cp932("Surfaceに不正なサイズが指定されました in TK5GL2DBaseSurface.Resize");
  const std::string dibMsg = plat::Cp932("Surfaceの生成でCreateDIBSectionが失敗しました in TK5GL2DBaseSurface.Resize");
  // The RLE4 case is wrong in both compression and depth and expects the compression message,
  // which fixes the order of the two checks. An offset of 0xFFFFFFF0 would be -16 as a signed
  // 32-bit number, yet it has to fail like one past the end.
  struct Case { const char* what; std::vector<uint8_t> bytes; std::string message; } cases[] = {
      {"10 bytes", cut(10), plat::Cp932("FileHeaderの読み込みに失敗しました") + in},
      {"30 bytes", cut(30), plat::Cp932("BMPインフォヘッダの読み込みに失敗しました") + in},
      {"RLE8", with([](Bmp& b) { b.compression = 1; }), plat::Cp932("圧縮形式BITMAPの読み込みはサポートされていません") + in},
      {"RLE4", with([](Bmp& b) { b.compression = 2; b.bitCount = 4; }),
       plat::Cp932("圧縮形式BITMAPの読み込みはサポートされていません") + in},
      {"24-bit", with([](Bmp& b) { b.bitCount = 24; }), plat::Cp932("8Bitカラー以外の読み込みはサポートしていません") + in},
      {"short palette", cut(54 + 1000), plat::Cp932("BITMAPのパレットの読み込みに失敗しました") + in},
      {"top-down", with([](Bmp& b) { b.height = -3; }), sizeMsg},
      {"zero width", with([](Bmp& b) { b.width = 0; }), sizeMsg},
      {"short rows", cut(ok.size() - 1), plat::Cp932("BMPのビットイメージの読み込みに失敗しました") + in},
      {"offset past the end", [&] { auto v = ok; plat::PutU32(&v[10], uint32_t(v.size() + 10)); return v; }(),
       plat::Cp932("BMPのビットイメージの読み込みに失敗しました") + in},
      {"offset near 4 GiB", [&] { auto v = ok; plat::PutU32(&v[10], 0xFFFFFFF0u); return v; }(),
       plat::Cp932("BMPのビットイメージの読み込みに失敗しました") + in},
  };
  for (const Case& c : cases) {
    TK5GL2D8BitsTableEffectSurface s(0, 0);
    EXPECT_EQ(LoadError(s, c.bytes), c.message) << c.what;
  }
  // Absurd sizes from the header are refused before anything is allocated.
  for (auto wh : {std::pair{16385, 1}, std::pair{1, 16385}, std::pair{INT32_MAX, INT32_MAX}}) {
    Bmp b = good;
    b.width = wh.first;
    b.height = wh.second;
    // No rows are built for these sizes. The head is padded to 54 + 1024 bytes, enough for the
    // headers and a full palette, so that the size is what fails.
    b.pixels.clear();
    b.headerOnly = true;
    std::vector<uint8_t> head = b.Encode();
    head.resize(54 + 1024);
    TK5GL2D8BitsTableEffectSurface s(0, 0);
    EXPECT_EQ(LoadError(s, head).substr(0, dibMsg.size()), dibMsg) << wh.first << "x" << wh.second;
    EXPECT_FALSE(s.HasPixelStore());
  }
}

TEST(BitmapLoad, FailuresLeaveASurfaceThatDrawsNothing) {
  auto engine = MakeEngine8();
  auto s = engine->CreateSurface(8, 8);
  EXPECT_NE(LoadError(*s, std::vector<uint8_t>(10, 0)), "");
  EXPECT_EQ(s->GetWidth(), 8);  // keeps its size, loses its store
  EXPECT_FALSE(s->HasPixelStore());
  auto dest = engine->CreateSurface(8, 8);
  // Neither draw may touch the absent pixel store, whether its surface is the source or the
  // target.
  engine->Draw(dest.get(), 0, 0, s.get(), TK5XYWHRect{0, 0, 8, 8}, dfOpaque);
  engine->Draw(s.get(), 0, 0, dest.get(), TK5XYWHRect{0, 0, 8, 8}, dfOpaque);
  // A failure while reading rows keeps the rows read so far.
  Bmp b = Sample(4, 3);
  std::vector<uint8_t> bytes = b.Encode();
  bytes.resize(bytes.size() - 2);  // the last file row (the image's top row) is incomplete
  auto t = engine->CreateSurface(0, 0);
  EXPECT_NE(LoadError(*t, bytes), "");
  ASSERT_TRUE(t->HasPixelStore());
  // File rows run bottom up: 9 to 12, then 5 to 8, then the cut 1 to 4. The top row therefore
  // stays 0 while the two below it hold their pixels.
  EXPECT_EQ(t->GetBits()[0], 0);
  EXPECT_EQ(t->GetBits()[4], 5);
  EXPECT_EQ(t->GetBits()[8], 9);
  // Loading a 0 x 0 bitmap into a 0 x 0 surface leaves it empty without error.
  Bmp empty;
  empty.width = 0;
  empty.height = 0;
  auto u = engine->CreateSurface(0, 0);
  EXPECT_EQ(LoadError(*u, empty.Encode()), "");
  EXPECT_FALSE(u->HasPixelStore());
}

TEST(BitmapLoad, FromAFileByItsNameInAnyCase) {
  testing_support::TempDir dir;
  dir.Write("Sprite.Bmp", Sample(2, 2).Encode());
  TK5GL2D8BitsTableEffectSurface s(0, 0);
  // The name on disk is Sprite.Bmp, so the lookup has to ignore case even on a case-sensitive file
  // system.
  s.LoadFromFile(dir / "SPRITE.BMP");
  EXPECT_EQ(s.GetWidth(), 2);
  EXPECT_EQ(s.GetBits()[0], 1);
}

TEST(BitmapLoad, TwentyFourBitSurfaceConvertsThroughTheColourTable) {
  Bmp b;
  b.width = 2;
  b.height = 1;
  b.pixels = {0, 1};
  b.colors[0] = plat::RGBQuad{10, 20, 30, 0};
  b.colors[1] = plat::RGBQuad{1, 2, 3, 0};
  TK5GL2D24BitsSurface s(0, 0);
  ASSERT_EQ(LoadError(s, b.Encode()), "");
  // Two pixels of 3 bytes make 6, padded to a pitch of 8. Each index is replaced by its entry's
  // blue, green and red.
  ASSERT_EQ(s.GetPitch(), 8);
  EXPECT_EQ(std::vector<uint8_t>(s.GetBits(), s.GetBits() + 8), (std::vector<uint8_t>{10, 20, 30, 1, 2, 3, 0, 0}));
  EXPECT_EQ(s.GetColorTable(), nullptr);
  EXPECT_EQ(s.GetImage8().pixels, nullptr);
  TK5GL2D24BitsSurface t(0, 0);
  b.bitCount = 24;
  EXPECT_EQ(LoadError(t, b.Encode()), plat::Cp932("8Bitカラー以外の読み込みはサポートしていません") +
                                           " in TK5GL2D24BitsSurface.Load");
  EXPECT_EQ(LoadError(t, std::vector<uint8_t>(3, 0)),
            plat::Cp932("FileHeaderの読み込みに失敗しました") + " in TK5GL2D24BitsSurface.Load");
}

}  // namespace
