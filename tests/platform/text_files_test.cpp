// CP932 handling, the case-insensitive resolver, atomic writes, INI files and
// the string-list splitting rules.
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "tests/support/TempDir.h"

using testing_support::TempDir;

TEST(Cp932, UpperCasingNeverTouchesATrailByte) {
  // ヂ is 83 61: a naive toupper would turn it into ア (83 41).
  std::string s = plat::Cp932("ヂa.bmp");
  ASSERT_EQ(s.substr(0, 2), "\x83\x61");
  EXPECT_EQ(plat::UpperAscii(s), "\x83\x61" "A.BMP");
  EXPECT_TRUE(plat::SameTextAscii("sp05.Bmp", "SP05.BMP"));
}

TEST(Cp932, FileNameSplitSkipsABackslashTrailByte) {
  // ソ is 83 5C: its trail byte is a backslash.
  std::string name = plat::Cp932("ソ.rec");
  EXPECT_EQ(plat::ExtractFileName("save\\" + name), name);
  EXPECT_EQ(plat::ExtractFileName("/a/b\\c.rec"), "c.rec");
  EXPECT_EQ(plat::ExtractFilePath("dir/" + name), "dir/");
}

TEST(Cp932, RoundTripAndBrokenTrailingByte) {
  std::string jp = plat::Cp932("ゲームの終了処理開始...");
  EXPECT_EQ(plat::Cp932ToUtf8(jp), "ゲームの終了処理開始...");
  std::u32string u = plat::Cp932ToUtf32("A\x83");  // lead byte without trail
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(u[0], U'A');
  EXPECT_EQ(u[1], U'\xFFFD');
  EXPECT_EQ(plat::Cp932ToUtf8("\x5C"), "\\");  // not the yen sign
}

TEST(Files, ResolverFindsAnySpellingAndAcceptsBothSeparators) {
  TempDir d;
  d.Write("Graphics/SP05.bmp", "x");
  EXPECT_TRUE(plat::FileExists(d / "graphics\\sp05.BMP"));
  EXPECT_EQ(plat::ResolvePath(d / "GRAPHICS/sp05.bmp"), d / "Graphics/SP05.bmp");
  EXPECT_FALSE(plat::FileExists(d / "graphics"));
  EXPECT_TRUE(plat::DirectoryExists(d / "graphics"));
  // A missing name keeps its spelling, so it can be created.
  EXPECT_EQ(plat::ResolvePath(d / "graphics/New.txt"), d / "Graphics/New.txt");
}

TEST(Files, AtomicWriteReplacesWholeAndKeepsTheOldFileOnFailure) {
  TempDir d;
  plat::WriteFileAtomic(d / "score.dat", std::vector<uint8_t>{1, 2, 3});
  plat::WriteFileAtomic(d / "score.dat", std::vector<uint8_t>{9});
  EXPECT_EQ(d.Read("score.dat"), "\x09");
  EXPECT_THROW(plat::WriteFileAtomic(d / "missing/dir/x", std::vector<uint8_t>{1}), plat::EFOpenError);
  EXPECT_EQ(plat::ListDirectory(d.path()).size(), 1u);  // no temporary left behind
}

TEST(Files, ListingIsSortedIgnoringCaseWithoutDotFiles) {
  TempDir d;
  for (const char* n : {"b.rec", "A.rec", ".hidden", "c.REC"}) d.Write(n, "");
  d.MakeDir("Dir");
  std::vector<std::string> names;
  for (const auto& e : plat::ListDirectory(d.path())) names.push_back(e.name + (e.isDirectory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"A.rec", "b.rec", "c.REC", "Dir/"}));
  EXPECT_THROW(plat::ReadWholeFile(d / "none"), plat::EFOpenError);
}

TEST(StringList, LineEndsOfEveryKind) {
  EXPECT_EQ(plat::SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(plat::SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(plat::SplitLines("").empty());
}

TEST(StringList, CommaTextRules) {
  struct Case { const char* in; std::vector<std::string> want; } cases[] = {
      {"A,BC,D", {"A", "BC", "D"}},
      {"a b", {"a", "b"}},                       // a blank ends an unquoted entry
      {"a,,b", {"a", "", "b"}},                  // two commas: an empty entry
      {"  a , b ,", {"a", "b"}},                 // blanks around entries; final comma adds nothing
      {"\"x, \"\"y\"\"\",z", {"x, \"y\"", "z"}}, // quoted entry with comma and doubled quote
      {"\"open", {"open"}},                      // unterminated quote takes the rest
      {"zako1 item apple", {"zako1", "item", "apple"}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::SplitCommaText(c.in), c.want) << c.in;
  // Bytes above 0x7F are never taken as blanks.
  EXPECT_EQ(plat::SplitCommaText(plat::Cp932("技,術")).size(), 2u);
}

TEST(IniFile, KeepsOtherLinesAndReadsBrokenValuesAsDefaults) {
  TempDir d;
  d.Write("keycfg.ini", "; comment\r\n[System]\r\ndoAlpha=0\r\nmine=keep\r\ngarbage line\r\n[Other]\r\nx=1\r\n");
  plat::IniFile ini(d / "keycfg.ini");
  EXPECT_FALSE(ini.ReadBool("system", "DOALPHA", true));
  EXPECT_EQ(ini.ReadInteger("system", "mine", 7), 7);
  ini.WriteBool("system", "doAlpha", true);
  ini.WriteInteger("KeyAssign", "Punch", 97);
  ini.Save();
  EXPECT_EQ(d.Read("keycfg.ini"),
            "; comment\r\n[System]\r\ndoAlpha=1\r\nmine=keep\r\n[Other]\r\nx=1\r\n\r\n"
            "[KeyAssign]\r\nPunch=97\r\n");
}

// NUL bytes are left out (and counted); the lines after them stay in the file.
TEST(IniFile, NulBytesAreLeftOutAndTheLinesAfterThemKept) {
  TempDir d;
  d.Write("keycfg.ini", std::string("[system]\r\ndo\0Alpha=0\r\n\0\0[KeyAssign]\r\nPunch=65\r\n", 47));
  plat::IniFile ini(d / "keycfg.ini");
  EXPECT_EQ(ini.NulBytes(), 3u);
  EXPECT_FALSE(ini.ReadBool("system", "doAlpha", true));
  EXPECT_EQ(ini.ReadInteger("KeyAssign", "Punch", 97), 65);
  ini.Save();
  EXPECT_EQ(d.Read("keycfg.ini"), "[system]\r\ndoAlpha=0\r\n[KeyAssign]\r\nPunch=65\r\n");
  EXPECT_EQ(plat::IniFile(d / "keycfg.ini").NulBytes(), 0u);
}
