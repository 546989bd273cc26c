/*
 * Tests the engine's free helper functions: drawing wrappers, bordered text, geometry and angle
 * tables, number formatting, file access, logging and volume. LoggingEngine and PlacedText stand
 * in for the real drawing and text output and write down what reaches them, so the tests compare
 * recorded calls instead of pixels. The file tests work in a temporary game folder and often ask
 * for a name in a different case from the one written, because lookups must ignore case. Several
 * helpers read global state, such as DrawEnabled, AlphaOpt, GameDS and the text renderer, which a
 * test has to set before calling them.
 */
#include "engine/Utilities.h"

#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/headless/Headless.h"
#include "tests/support/GameFolderTest.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace {

class FuncsFiles : public testing_support::GameFolderTest {};

// The 8-bit engine with its drawing calls written down.
class LoggingEngine : public TK5GL2D8BitsTableEffectEngine {
 public:
  struct Call {
    std::string op;
    TK5GL2DSurface* target;
    TK5GL2DSurface* source;
    // For a draw, x and y are the destination and a is the source area. For a stretch, a is the
    // destination area and b the source area, while x and y stay 0.
    int32_t x, y;
    TK5XYWHRect a, b;
    uint8_t flags;
  };
  void RectangleXYWH(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) override {
    // The base class is not called, so nothing is painted. Level, colour, centre and angle are not
    // recorded here; the tests read them back from the surfaces.
    calls.push_back({"rect", s, nullptr, 0, 0, r, {}, flags});
  }
  void Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r,
            uint8_t flags) override {
    calls.push_back({"draw", dest, src, x, y, r, {}, flags});
  }
  void StretchDraw(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src, const TK5XYWHRect& r,
                   uint8_t flags) override {
    calls.push_back({"stretch", dest, src, 0, 0, d, r, flags});
  }
  std::vector<Call> calls;
};

class DrawWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    DrawEnabled = true;
    AlphaOpt = true;
  }
  void TearDown() override {
    // Restored here as well, so a test that stops early with drawing off cannot affect the next
    // one.
    DrawEnabled = true;
    ResetGlobals();
  }
  // Members are initialised in order, so the engine has to stand before the two surfaces it
  // creates.
  LoggingEngine engine;
  std::unique_ptr<TK5GL2DSurface> src = engine.CreateSurface(8, 8);
  std::unique_ptr<TK5GL2DSurface> dest = engine.CreateSurface(16, 16);
};

// Text calls with their position and colour.
class PlacedText : public plat::ITextRenderer {
 public:
  void TextOut(plat::Image8&, int32_t x, int32_t y, std::string_view t, const plat::FontSpec&,
               plat::ColorRef c) override {
    calls.push_back({x, y, c, std::string(t)});
  }
  // A fixed 6 px for each byte makes alignment easy to work out: "abcd" is 24 px wide.
  int32_t TextWidth(std::string_view t, const plat::FontSpec&) override { return int32_t(t.size()) * 6; }
  int32_t TextHeight(std::string_view, const plat::FontSpec&) override { return 12; }
  struct Call {
    int32_t x, y;
    plat::ColorRef color;
    std::string text;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
};

}  // namespace

TEST_F(DrawWrappers, PassConvertedRectanglesAndFlags) {
  const TRect r = MakeRect(2, 3, 7, 5);
  // The wrappers take edges while the engine takes a size: 7 - 2 = 5 wide and 5 - 3 = 2 high.
  const TK5XYWHRect xywh = MakeXYWH(2, 3, 5, 2);
  FillRectColor(&engine, dest.get(), r, 42, 1);
  // State left on a surface is checked straight after each call, because the following calls use
  // the same two surfaces.
  EXPECT_EQ(dest->GetColor(), 42);
  FillRectEffect(&engine, dest.get(), r, 9, 0.5, 4, 0);
  EXPECT_DOUBLE_EQ(dest->GetLevel(), 0.5);
  DrawSurface(&engine, src.get(), dest.get(), -4, 6, r, 8);
  DrawSurfaceEx(&engine, src.get(), dest.get(), 1, 2, r, true, true, 0.25, 2);
  EXPECT_DOUBLE_EQ(src->GetLevel(), 0.25);
  DrawSurfaceRotated(&engine, src.get(), dest.get(), 3, 4, r, MakePoint(4, 4), 1.5, 1);
  EXPECT_EQ(src->GetCenter(), MakePoint(4, 4));
  EXPECT_DOUBLE_EQ(src->GetAngle(), 1.5);
  StretchDrawSurface(&engine, src.get(), dest.get(), r, MakeRect(0, 0, 16, 8), 1);

  ASSERT_EQ(engine.calls.size(), 6u);
  const auto& c = engine.calls;
  EXPECT_EQ(c[0].op, "rect");
  EXPECT_EQ(c[0].a, xywh);
  EXPECT_EQ(c[0].flags, 1 | 2);
  // Here 1 comes from drawing without transparency and 16 from blend 4. Both fills carry the extra
  // 2, which no surface draw has.
  EXPECT_EQ(c[1].flags, 1 | 2 | 16);  // MakeDrawFlags(false, false, blend)
  EXPECT_EQ(c[2].op, "draw");
  EXPECT_EQ(c[2].source, src.get());
  EXPECT_EQ(c[2].target, dest.get());
  EXPECT_EQ(c[2].x, -4);
  EXPECT_EQ(c[2].a, xywh);
  EXPECT_EQ(c[2].flags, 8);
  EXPECT_EQ(c[3].flags, 8 | 32);
  // The caller's flag 1 is kept and the rotating wrapper adds 4.
  EXPECT_EQ(c[4].flags, 1 | 4);
  EXPECT_EQ(c[5].op, "stretch");
  // The wrapper takes the source rectangle first, while the engine wants the destination first, so
  // the two have to change places.
  EXPECT_EQ(c[5].a, MakeXYWH(0, 0, 16, 8));
  EXPECT_EQ(c[5].b, xywh);
}

TEST_F(DrawWrappers, DoNothingWhileDrawingIsOffOrWithoutSurfaces) {
  DrawEnabled = false;
  // The starting values differ from those passed below. A wrapper that stored its level or colour
  // before checking DrawEnabled would be caught even though it drew nothing.
  src->SetLevel(0.75);
  dest->SetColor(3);
  const TRect r = MakeRect(0, 0, 4, 4);
  DrawSurfaceEx(&engine, src.get(), dest.get(), 0, 0, r, false, false, 0.1, 4);
  DrawSurfaceRotated(&engine, src.get(), dest.get(), 0, 0, r, MakePoint(1, 1), 2.0, 0);
  FillRectEffect(&engine, dest.get(), r, 5, 0.1, 4, 0);
  FillRectColor(&engine, dest.get(), r, 5, 0);
  DrawSurface(&engine, src.get(), dest.get(), 0, 0, r, 0);
  StretchDrawSurface(&engine, src.get(), dest.get(), r, r, 0);
  EXPECT_DOUBLE_EQ(src->GetLevel(), 0.75);
  EXPECT_EQ(src->GetCenter(), MakePoint(0, 0));
  EXPECT_EQ(dest->GetColor(), 3);
  DrawEnabled = true;
  // Drawing is on again, so only the missing surface or engine can stop these calls.
  DrawSurfaceEx(&engine, nullptr, dest.get(), 0, 0, r, false, false, 0.1, 4);
  DrawSurface(&engine, src.get(), nullptr, 0, 0, r, 0);
  FillRectColor(&engine, nullptr, r, 5, 0);
  DrawSurface(nullptr, src.get(), dest.get(), 0, 0, r, 0);
  EXPECT_TRUE(engine.calls.empty());
}

TEST(Text, BorderedTextAlignment) {
  PlacedText text;
  // The renderer is a global pointer to a local object, so it has to be cleared before the test
  // ends.
  k5::SetTextRenderer(&text);
  auto surface = TK5GL2D8BitsTableEffectEngine().CreateSurface(320, 40);
  TK5Canvas* canvas = surface->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  using C = PlacedText::Call;
  TextOutBordered(canvas, 50, 10, "abcd", 0xFFFFFF, 0x000000, 0);
  EXPECT_TRUE(canvas->BrushClear);
  // Four copies in the border colour go 1 px right, left, down and up, then the text itself goes
  // on top. Drawn earlier, it would be partly covered by its own border.
  EXPECT_EQ(text.calls, (std::vector<C>{{51, 10, 0, "abcd"}, {49, 10, 0, "abcd"}, {50, 11, 0, "abcd"},
                                        {50, 9, 0, "abcd"}, {50, 10, 0xFFFFFF, "abcd"}}));
  struct Case {
    uint8_t align;
    int32_t x;
  };
  // 4 right, 1 centred (wins over 4), 2 at the left edge (wins over both).
  for (Case c : {Case{4, 320 - 24}, Case{5, (320 - 24) / 2}, Case{3, 0}, Case{6, 0}, Case{7, 0}}) {
    text.calls.clear();
    TextOutBordered(canvas, 50, 0, "abcd", 1, 2, c.align);
    ASSERT_EQ(text.calls.size(), 5u);
    // Entry 4 is the text without its border offset. With any alignment the given x of 50 is
    // ignored: right gives 320 - 24 = 296 and centred gives 148.
    EXPECT_EQ(text.calls[4].x, c.x) << int(c.align);
  }
  // There is nothing to compare; the call only has to return without using the null canvas.
  TextOutBordered(nullptr, 0, 0, "x", 0, 0, 0);
  k5::SetTextRenderer(nullptr);
}

TEST(Values, RectanglesAndPoints) {
  // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap. The
  // third pair shares a single pixel at (9, 9).
  EXPECT_FALSE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10)));
  EXPECT_FALSE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(0, 10, 10, 20)));
  EXPECT_TRUE(RectsOverlap(MakeRect(0, 0, 10, 10), MakeRect(9, 9, 20, 20)));
  EXPECT_EQ(BoundsToRect(3, 4, 5, 6), MakeRect(3, 4, 8, 10));
  EXPECT_EQ(RectWidthAbs(MakeRect(10, 0, 3, 0)), 7);
  EXPECT_EQ(PointDistance(MakePoint(1, 1), MakePoint(4, 5)), 5);
}

TEST(ArcTan, TableAtItsBoundaries) {
  BuildArcTanTable();
  // The table covers slopes from 0 to 1 in steps of 1/1024 and starts at 1, not 0, even for a flat
  // slope.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(ArcTanTab[size_t(i)], 1) << i;
  EXPECT_EQ(ArcTanTab[6], 2);
  // Slope 1/2 is about 26.57 degrees, or 75.6 in units of 1024 to the circle, stored as 76. The
  // last entry, slope 1, is 45 degrees or 128.
  EXPECT_EQ(ArcTanTab[512], 76);
  for (int i = 1020; i <= 1024; ++i) EXPECT_EQ(ArcTanTab[size_t(i)], 128) << i;
  for (int i = 1; i <= 1024; ++i) EXPECT_LE(ArcTanTab[size_t(i - 1)], ArcTanTab[size_t(i)]) << i;
}

TEST(ArcTan, DirectionOfVectors) {
  BuildArcTanTable();
  struct Case {
    int16_t dx, dy, angle;
  };
  // Angles run from +x towards +y, 1024 to the circle. Since the flattest table entry is 1, the
  // axes come out one unit off: (1, 0) gives 1024 - 1 and (0, 1) gives 256 + 1. Other octants
  // mirror the table: (1, 2) is 256 - 76 = 180 and (-2, 1) is 512 - 76 = 436. The zero vector
  // gives 0.
  const Case cases[] = {{0, 0, 0},     {1, 0, 1023},  {0, 1, 257},     {-1, 0, 513},   {0, -1, 767},
                        {5, 5, 128},   {-5, 5, 384},  {-5, -5, 640},   {5, -5, 896},   {2, 1, 76},
                        {1, 2, 180},   {-2, 1, 436},  {-1, -2, 692},   {2, -1, 948},   {32767, -32767, 896},
                        {-32767, 1, 511}};
  for (const Case& c : cases) EXPECT_EQ(Direction(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST(Values, ClampTakesMaxThenMin) {
  EXPECT_EQ(Clamp(5, 10, 0), 5);
  EXPECT_EQ(Clamp(15, 10, 0), 10);
  EXPECT_EQ(Clamp(-3, 10, 0), 0);
  // The limits are crossed: 5 is first lowered to 3 and then raised to 4.
  EXPECT_EQ(Clamp(5, 3, 4), 4);  // min wins
}

TEST(Values, DrawFlagsCarryEffectsOnlyWithTranslucency) {
  AlphaOpt = true;
  EXPECT_EQ(MakeDrawFlags(true, false, 2), 32);
  EXPECT_EQ(MakeDrawFlags(true, false, 4), 16);
  // Bit 1 means no transparency and 8 comes from the second argument. Blend 2 adds 32, blend 4
  // adds 16 and blend 8 adds 64; another value such as 3 adds nothing.
  EXPECT_EQ(MakeDrawFlags(false, true, 8), 64 + 8 + 1);
  EXPECT_EQ(MakeDrawFlags(true, true, 3), 8);
  AlphaOpt = false;
  // With AlphaOpt off the blend bits disappear, while 1 and 8 are still set.
  EXPECT_EQ(MakeDrawFlags(true, false, 2), 0);
  EXPECT_EQ(MakeDrawFlags(false, true, 0), 9);
}

TEST(Values, VectorHelpers) {
  TPos3 a = MakePos3(3, 4, 0), o = MakeVec3(0, 0, 0);
  EXPECT_EQ(Distance3(a, o), 5);
  EXPECT_EQ(DistanceXZ(MakePos3(1, 100, 1), o), 1);  // sqrt 2 rounds down, y ignored
  EXPECT_EQ(Pos3Length(MakePos3(-3, 0, -4)), 5);
  // An estimate without a square root: it gives 12 where the true distance is about 10.4.
  EXPECT_EQ(ApproxDistXZ(MakePos3(-10, 0, 3), o), 10 + 3 - 1);
  // 2.5 becomes 2 and 3.5 becomes 4, while y is left alone.
  EXPECT_EQ(Pos3DivXZ(MakePos3(5, 7, 7), 2.0f), MakePos3(2, 7, 4));  // ties to even
  EXPECT_EQ(OffsetPos3(MakePos3(1, 2, 3), 7, -1), MakePos3(4, 2, 2));
  TPos3 p = MakePos3(-7, 8, 9);
  DivPos3(p, 2);
  // Integer division cuts towards zero, so -7 / 2 is -3 and not -4. A divisor of 0 leaves the
  // vector as it was.
  EXPECT_EQ(p, MakePos3(-3, 4, 4));
  DivPos3(p, 0);
  EXPECT_EQ(p, MakePos3(-3, 4, 4));
  ScalePos3(p, -2);
  EXPECT_EQ(p, MakePos3(6, -8, -8));
}

TEST(Text, ZeroPaddedAndWideDigits) {
  EXPECT_EQ(IntToStrZero(7, 3), "007");
  EXPECT_EQ(IntToStrZero(1234, 3), "1234");
  EXPECT_EQ(IntToStrZero(5, 0), "5");
  // The zeros go in front of the finished text, sign included, so a negative number has its minus
  // in the middle.
  EXPECT_EQ(IntToStrZero(-5, 4), "00-5");
  // In code page 932 a full-width digit is the byte 82 followed by 4F plus the digit, so 9 ends in
  // 58.
  EXPECT_EQ(IntToWideDigits(90), "\x82\x58\x82\x4F");
  EXPECT_EQ(IntToWideDigits(0), "\x82\x4F");
  EXPECT_EQ(plat::Cp932ToUtf8(IntToWideDigits(1234567890)), "１２３４５６７８９０");
}

TEST_F(FuncsFiles, ReadFileBlockReadsExactlyOrRaises) {
  dir.Write("other/Test.LV", "0123456789");
  char buf[4] = {};
  // The arguments are buffer, byte count, path and offset.
  ReadFileBlock(buf, 4, OtherDir + "test.lv", 3);
  EXPECT_EQ(std::string(buf, 4), "3456");
  ReadFileBlock(buf, 4, OtherDir + "TEST.lv", 6);  // to the last byte
  EXPECT_EQ(std::string(buf, 4), "6789");
  // Offset 7 plus 4 bytes ends one past the 10-byte file. A short read raises instead of returning
  // a partly filled buffer.
  EXPECT_THROW(ReadFileBlock(buf, 4, OtherDir + "test.lv", 7), plat::EInOutError);
  EXPECT_THROW(ReadFileBlock(buf, 1, OtherDir + "missing.lv", 0), plat::EInOutError);
}

TEST_F(FuncsFiles, TextListsComeFromTheirFolder) {
  dir.Write("text/Skills.txt", "a\r\nb\r\n");
  dir.Write("enemy/Defeat.TXT", "boss\r\n");
  // Only the last part of the path counts; the folders before it are dropped and the text folder
  // is searched. That is why the enemy list is not found on the next line.
  EXPECT_EQ(LoadTextList("any\\folder\\skills.txt"), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(LoadTextList("defeat.txt"), plat::EFOpenError);

  std::vector<std::string> lines{"kept"};
  EXPECT_FALSE(TryLoadTextList(TextDir, "defeat.txt", lines));
  // A failed load leaves the caller's list alone, while a successful one replaces its contents.
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  EXPECT_TRUE(TryLoadTextList(EnemyDir, "DEFEAT.txt", lines));
  EXPECT_EQ(lines, std::vector<std::string>{"boss"});
}

TEST_F(FuncsFiles, ListFilesSortedWithoutFoldersOrDotFiles) {
  for (const char* n : {"save/re_010.rec", "save/RE_002.REC", "save/b.rec", "save/.hidden.rec", "save/a.txt",
                        "save/rec", "save/x.recx"})
    dir.Write(n, "x");
  dir.MakeDir("save/dir.rec");
  std::vector<std::string> list{"first"};
  ListFiles(list, SaveDir, "rec");
  // Names are added after the existing entry and sorted without regard to case; by byte value
  // RE_002 would come before b.rec. An extension that only begins with rec does not match, nor
  // does a file called just rec.
  EXPECT_EQ(list, (std::vector<std::string>{"first", "b.rec", "RE_002.REC", "re_010.rec"}));
  std::vector<std::string> none;
  ListFiles(none, ExePath + "nowhere/", "rec");
  EXPECT_TRUE(none.empty());
}

TEST_F(FuncsFiles, EnemyNameIsClampedToFieldAndFile) {
  // Builds a zero-filled file with a length byte at kEnemyNameOffset and the text behind it, cut
  // off where the file ends. The length is given separately so that it can disagree with the text.
  auto file = [](uint8_t len, const std::string& text, size_t size) {
    std::string d(size, '\0');
    if (size > size_t(kEnemyNameOffset)) d[size_t(kEnemyNameOffset)] = char(len);
    for (size_t i = 0; i < text.size() && kEnemyNameOffset + 1 + i < size; ++i) d[kEnemyNameOffset + 1 + i] = text[i];
    return d;
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop";
  dir.Write("enemy/Zako.dat", file(4, "Zako", 400));
  dir.Write("enemy/long.dat", file(200, letters, 400));
  dir.Write("enemy/short.dat", file(20, letters, size_t(kEnemyNameOffset) + 6));
  dir.Write("enemy/empty.dat", file(0, "", 10));
  EXPECT_EQ(ReadEnemyName("zako.DAT"), "Zako");
  // A claimed length of 200 is cut to the 31 characters of the field.
  EXPECT_EQ(ReadEnemyName("long.dat"), letters.substr(0, 31));
  // The file has six bytes from the offset on: the length and five letters. The claimed 20 is
  // therefore cut to 5.
  EXPECT_EQ(ReadEnemyName("short.dat"), letters.substr(0, 5));
  EXPECT_EQ(ReadEnemyName("empty.dat"), "");
  // A missing file gives this fixed text and no exception.
  EXPECT_EQ(ReadEnemyName("none.dat"), "aodsfi");
}

TEST_F(FuncsFiles, WriteLogAppendsLinesAndNeverRaises) {
  WriteLog(plat::Cp932("初期化開始..."));
  WriteLog("");
  // Each entry ends with CR LF, so the empty message leaves an empty line.
  EXPECT_EQ(dir.Read(kRunLog), plat::Cp932("初期化開始...") + "\r\n\r\n");
  dir.Write("other.log", "old\r\n");
  WriteLog("x", "OTHER.log");  // the existing spelling is appended to
  EXPECT_EQ(dir.Read("other.log"), "old\r\nx\r\n");

  // The log cannot be created in a folder that does not exist; the failure has to stay inside
  // WriteLog, the second time as well.
  SetFolders(dir.path() + "missing/folder");
  EXPECT_NO_THROW(WriteLog("lost"));
  EXPECT_NO_THROW(WriteLog("lost again"));
}

TEST(Sound, SetAllVolumesReachesEveryChannel) {
  plat::headless::RecordingSound sound;
  // GameDS points at a local object and has to be null again before the test returns; the last
  // check uses that null to show that volume changes without a device are harmless.
  GameDS = &sound;
  SetAllVolumes(-508);
  for (const auto& ch : sound.channels) EXPECT_EQ(ch.volume, -508);
  SetAllVolumes(-20000);  // refused by the channels
  // The refused value leaves the earlier volume in place.
  EXPECT_EQ(sound.channels[63].volume, -508);
  GameDS = nullptr;
  EXPECT_NO_THROW(SetAllVolumes(0));
}
