// The high-score table: default file, ranking and insertion order, damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/ScoreFile.h"
#include "engine/Globals.h"
#include "tests/support/TempDir.h"

namespace {

std::array<uint8_t, 8> Name(uint8_t c) {
  std::array<uint8_t, 8> n;
  n.fill(c);
  return n;
}

TEST(ScoreFile, MissingFileIsCreatedWithTheDefaultTable) {
  testing_support::TempDir d;
  TScoreTable t = LoadScoreTable(d / "score.dat");
  std::string bytes = d.Read("score.dat");
  ASSERT_EQ(bytes.size(), 3072u);
  EXPECT_EQ(t[0].Score, 100000);
  EXPECT_EQ(t[5].Score, 20000);
  EXPECT_EQ(t[6].Score, 0);
  EXPECT_EQ(t[255].Name, Name(42));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), EncodeScoreTable(DefaultScoreTable()));
}

TEST(ScoreFile, RankAndInsertion) {
  TScoreTable t = DefaultScoreTable();
  struct Case { int32_t score; int32_t rank; } ranks[] = {
      {200000, 1}, {100000, 2}, {60001, 3}, {20000, 7}, {1, 7}, {0, 256}, {-5, 256}};
  for (const Case& c : ranks) EXPECT_EQ(FindRank(t, c.score), c.rank) << c.score;
  EXPECT_EQ(InsertScore(t, Name(1), 70000), 3);
  EXPECT_EQ(t[2].Score, 70000);
  EXPECT_EQ(t[2].Name, Name(1));
  EXPECT_EQ(t[3].Score, 60000);
  // An equal score goes below the existing one.
  EXPECT_EQ(InsertScore(t, Name(2), 70000), 4);
  EXPECT_EQ(t[2].Name, Name(1));
  EXPECT_EQ(t[3].Name, Name(2));
  TScoreTable before = t;
  EXPECT_EQ(InsertScore(t, Name(3), 0), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[size_t(i)].Score, before[size_t(i)].Score);
}

// Entry 0 of a raw table: name glyphs 1..8 and score 123456 ($0001E240); the
// other entries zero.
std::string RawTableWithFirstEntry() {
  std::string raw(3072, '\0');
  const char e0[12] = {1, 2, 3, 4, 5, 6, 7, 8, '\x40', '\xE2', '\x01', '\x00'};
  raw.replace(0, 12, e0, 12);
  return raw;
}

TEST(ScoreFile, ALongerFileIsReadForItsFirst3072Bytes) {
  testing_support::TempDir d;
  SetFolders(d.path());
  d.Write("score.dat", RawTableWithFirstEntry() + "tail!");
  TScoreTable t = LoadScoreTable(d / "score.dat");
  EXPECT_EQ(t[0].Score, 123456);
  EXPECT_EQ(t[0].Name, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(t[1].Score, 0);
  EXPECT_EQ(d.Read("RIMLOG.txt").find("ERR:"), std::string::npos);
  // Saving writes the 3,072 bytes of a table; nothing is kept aside.
  SaveScoreTable(d / "score.dat", t);
  EXPECT_EQ(d.Read("score.dat"), RawTableWithFirstEntry());
  EXPECT_FALSE(d.Exists("score.dat.bad"));

  // A damaged file far larger than memory (sparse, 4 TiB): still only its
  // table is read.
  ASSERT_EQ(::truncate((d / "score.dat").c_str(), off_t(1) << 42), 0);
  t = LoadScoreTable(d / "score.dat");
  EXPECT_EQ(t[0].Score, 123456);
  EXPECT_EQ(t[1].Score, 0);
  EXPECT_EQ(d.Read("RIMLOG.txt").find("ERR:"), std::string::npos);
}

TEST(ScoreFile, AShortFileGivesTheDefaultsAndIsKeptAsideBeforeTheNextWrite) {
  testing_support::TempDir d;
  SetFolders(d.path());
  const std::string cut = RawTableWithFirstEntry().substr(0, 100);
  d.Write("score.dat", cut);
  TScoreTable t = LoadScoreTable(d / "score.dat");
  EXPECT_EQ(t[0].Score, 100000);
  EXPECT_EQ(t[5].Score, 20000);
  EXPECT_EQ(d.Read("score.dat"), cut);  // reading leaves it alone
  const std::string log = d.Read("RIMLOG.txt");
  ASSERT_NE(log.find("ERR:"), std::string::npos);
  EXPECT_EQ(log.find("ERR:", log.find("ERR:") + 1), std::string::npos);  // one line

  SaveScoreTable(d / "score.dat", t);
  EXPECT_EQ(d.Read("score.dat.bad"), cut);
  EXPECT_EQ(d.Read("score.dat").size(), 3072u);
  EXPECT_NE(d.Read("RIMLOG.txt").find("kept as score.dat.bad"), std::string::npos);

  // A second damaged file does not replace the first one kept.
  d.Write("score.dat", "xy");
  SaveScoreTable(d / "score.dat", DefaultScoreTable());
  EXPECT_EQ(d.Read("score.dat.bad"), cut);
  EXPECT_EQ(d.Read("score.dat.bad1"), "xy");
  // A whole table and an empty file are replaced without a copy.
  SaveScoreTable(d / "score.dat", DefaultScoreTable());
  d.Write("score.dat", "");
  SaveScoreTable(d / "score.dat", DefaultScoreTable());
  EXPECT_FALSE(d.Exists("score.dat.bad2"));
}

}  // namespace
