// The high-score table: default file, ranking and insertion order, damaged files.
#include <gtest/gtest.h>

#include "engine/ScoreFile.h"
#include "engine/globalUni.h"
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

TEST(ScoreFile, DamagedFileGivesTheDefaultsWithoutTouchingIt) {
  testing_support::TempDir d;
  SetFolders(d.path());
  d.Write("score.dat", std::string(100, 'x'));
  TScoreTable t = LoadScoreTable(d / "score.dat");
  EXPECT_EQ(t[0].Score, 100000);
  EXPECT_EQ(d.Read("score.dat"), std::string(100, 'x'));
  EXPECT_NE(d.Read("RIMLOG.txt").find("ERR:"), std::string::npos);
}

}  // namespace
