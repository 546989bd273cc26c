/*
 * Checks shared helper functions against exact expected values. The angle, number and text helpers
 * depend on their arguments, apart from the AlphaOpt switch and the arctangent table, which is
 * built before Direction is called. The file helpers take their folders from globals, so their
 * tests run in a fixture that points these at a temporary folder and resets them afterwards.
 */
#include "engine/funcs.h"

#include <gtest/gtest.h>

#include "engine/globalUni.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/headless/Headless.h"
#include "tests/support/TempDir.h"

namespace {

class FuncsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    SetFolders(dir.path());
  }
  void TearDown() override { ResetGlobals(); }
  testing_support::TempDir dir;
};

}  // namespace

TEST(ArcTan, TableAtItsBoundaries) {
  BuildArcTanTable();
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(ArcTanTab[size_t(i)], 1) << i;
  EXPECT_EQ(ArcTanTab[6], 2);
  EXPECT_EQ(ArcTanTab[512], 76);
  for (int i = 1020; i <= 1024; ++i) EXPECT_EQ(ArcTanTab[size_t(i)], 128) << i;
  for (int i = 1; i <= 1024; ++i) EXPECT_LE(ArcTanTab[size_t(i - 1)], ArcTanTab[size_t(i)]) << i;
}

TEST(ArcTan, DirectionOfVectors) {
  BuildArcTanTable();
  struct Case {
    int16_t dx, dy, angle;
  };
  // A full turn is 1024 and the table covers an eighth of it. (2, 1) reads entry 512, which is 76;
  // (1, 2) mirrors it to 256 - 76 = 180, and the other octants follow alike. As entry 0 is 1, the
  // axes are off by one: (1, 0) gives 1024 - 1 = 1023. The null vector is a case of its own and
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
  // The upper limit first turns 5 into 3, then the lower limit raises it to 4.
  EXPECT_EQ(Clamp(5, 3, 4), 4);  // min wins
}

TEST(Values, DrawFlagsCarryEffectsOnlyWithTranslucency) {
  AlphaOpt = true;
  EXPECT_EQ(MakeDrawFlags(true, false, 2), 32);
  EXPECT_EQ(MakeDrawFlags(true, false, 4), 16);
  EXPECT_EQ(MakeDrawFlags(false, true, 8), 64 + 8 + 1);
  // The 8 comes from the second argument, and 1 joins it when the first is false; effect 3 adds no
  // bit.
  EXPECT_EQ(MakeDrawFlags(true, true, 3), 8);
  AlphaOpt = false;
  EXPECT_EQ(MakeDrawFlags(true, false, 2), 0);
  EXPECT_EQ(MakeDrawFlags(false, true, 0), 9);
}

TEST(Values, VectorHelpers) {
  TPos3 a = MakePos3(3, 4, 0), o = MakeVec3(0, 0, 0);
  EXPECT_EQ(Distance3(a, o), 5);
  EXPECT_EQ(DistanceXZ(MakePos3(1, 100, 1), o), 1);  // sqrt 2 rounds down, y ignored
  EXPECT_EQ(Pos3Length(MakePos3(-3, 0, -4)), 5);
  EXPECT_EQ(ApproxDistXZ(MakePos3(-10, 0, 3), o), 10 + 3 - 1);
  // 2.5 goes to 2 and 3.5 to 4, while Y keeps its 7.
  EXPECT_EQ(Pos3DivXZ(MakePos3(5, 7, 7), 2.0f), MakePos3(2, 7, 4));  // ties to even
  EXPECT_EQ(OffsetPos3(MakePos3(1, 2, 3), 7, -1), MakePos3(4, 2, 2));
  TPos3 p = MakePos3(-7, 8, 9);
  // Integer division cuts toward zero: -7 / 2 is -3, not -4.
  DivPos3(p, 2);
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
  EXPECT_EQ(IntToStrZero(-5, 4), "00-5");
  // In CP932 the wide digit d is the byte 0x82 followed by 0x4F + d, so 9 ends in 0x58.
  EXPECT_EQ(IntToWideDigits(90), "\x82\x58\x82\x4F");
  EXPECT_EQ(IntToWideDigits(0), "\x82\x4F");
  EXPECT_EQ(plat::Cp932ToUtf8(IntToWideDigits(1234567890)), "１２３４５６７８９０");
}

TEST_F(FuncsFiles, ReadFileBlockReadsExactlyOrRaises) {
  dir.Write("other/Test.LV", "0123456789");
  char buf[4] = {};
  ReadFileBlock(buf, 4, OtherDir + "test.lv", 3);
  EXPECT_EQ(std::string(buf, 4), "3456");
  ReadFileBlock(buf, 4, OtherDir + "TEST.lv", 6);  // to the last byte
  EXPECT_EQ(std::string(buf, 4), "6789");
  // Offset 7 plus 4 bytes passes the end of the 10 byte file, which raises instead of giving a
  // short read.
  EXPECT_THROW(ReadFileBlock(buf, 4, OtherDir + "test.lv", 7), plat::EInOutError);
  EXPECT_THROW(ReadFileBlock(buf, 1, OtherDir + "missing.lv", 0), plat::EInOutError);
}

TEST_F(FuncsFiles, TextListsComeFromTheirFolder) {
  dir.Write("text/Skills.txt", "a\r\nb\r\n");
  dir.Write("enemy/Defeat.TXT", "boss\r\n");
  // The folder in the argument is dropped; only the file name is looked up, in the text folder and
  // regardless of case.
  EXPECT_EQ(LoadTextList("any\\folder\\skills.txt"), (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(LoadTextList("defeat.txt"), plat::EFOpenError);

  std::vector<std::string> lines{"kept"};
  EXPECT_FALSE(TryLoadTextList(TextDir, "defeat.txt", lines));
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
  // Results are appended behind what the list held and sorted among themselves without regard to
  // case; byte order would put RE_002.REC before b.rec. The extension must match whole, which
  // leaves out rec and x.recx.
  EXPECT_EQ(list, (std::vector<std::string>{"first", "b.rec", "RE_002.REC", "re_010.rec"}));
  std::vector<std::string> none;
  ListFiles(none, ExePath + "nowhere/", "rec");
  EXPECT_TRUE(none.empty());
}

TEST_F(FuncsFiles, EnemyNameIsClampedToFieldAndFile) {
  auto file = [](uint8_t len, const std::string& text, size_t size) {
    std::string d(size, '\0');
    if (size > size_t(kEnemyNameOffset)) d[size_t(kEnemyNameOffset)] = char(len);
    for (size_t i = 0; i < text.size() && kEnemyNameOffset + 1 + i < size; ++i) d[kEnemyNameOffset + 1 + i] = text[i];
    return d;
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop";
  dir.Write("enemy/Zako.dat", file(4, "Zako", 400));
  dir.Write("enemy/long.dat", file(200, letters, 400));
  // Leaves room for the length byte and 5 letters, so the stated length 20 is cut to 5.
  dir.Write("enemy/short.dat", file(20, letters, size_t(kEnemyNameOffset) + 6));
  dir.Write("enemy/empty.dat", file(0, "", 10));
  EXPECT_EQ(ReadEnemyName("zako.DAT"), "Zako");
  EXPECT_EQ(ReadEnemyName("long.dat"), letters.substr(0, 31));
  EXPECT_EQ(ReadEnemyName("short.dat"), letters.substr(0, 5));
  EXPECT_EQ(ReadEnemyName("empty.dat"), "");
  EXPECT_EQ(ReadEnemyName("none.dat"), "aodsfi");
}

TEST_F(FuncsFiles, WriteLogAppendsLinesAndNeverRaises) {
  WriteLog(plat::Cp932("初期化開始..."));
  WriteLog("");
  EXPECT_EQ(dir.Read(kRunLog), plat::Cp932("初期化開始...") + "\r\n\r\n");
  dir.Write("other.log", "old\r\n");
  WriteLog("x", "OTHER.log");  // the existing spelling is appended to
  EXPECT_EQ(dir.Read("other.log"), "old\r\nx\r\n");

  SetFolders(dir.path() + "missing/folder");
  EXPECT_NO_THROW(WriteLog("lost"));
  EXPECT_NO_THROW(WriteLog("lost again"));
}

TEST(Sound, SetAllVolumesReachesEveryChannel) {
  plat::headless::RecordingSound sound;
  GameDS = &sound;
  SetAllVolumes(-508);
  for (const auto& ch : sound.channels) EXPECT_EQ(ch.volume, -508);
  SetAllVolumes(-20000);  // refused by the channels
  EXPECT_EQ(sound.channels[63].volume, -508);
  // Cleared before sound leaves scope; without a device the next call does nothing.
  GameDS = nullptr;
  EXPECT_NO_THROW(SetAllVolumes(0));
}
