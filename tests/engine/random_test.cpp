/*
 * Pins down the random numbers and the used list that game logic relies on. SeedRandomTable fills
 * a table through the global RandSeed, and DrawRandomTable then takes entries from it by a
 * caller-held index, while RuntimeRandom steps RandSeed directly. The used list stores keys made
 * of map number and name, cut to 32 bytes, and answers whether an entry still counts at a given
 * time. Its short lookups take the map from CurrentGame, so tests that touch this global must
 * restore it.
 */
#include "engine/RandomTable.h"

#include <gtest/gtest.h>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "tests/support/GlobalsReset.h"

namespace {

TEST(TableRandom, SeedZeroGivesTheKnownTableAndLeavesTheGeneratorAfterIt) {
  TRandomTable table{};
  // Index and RandSeed start with arbitrary values to show that seeding overwrites both.
  int32_t index = 99;
  RandSeed = 12345;
  SeedRandomTable(table, index, 0);
  EXPECT_EQ(index, 0);
  const int32_t first[8] = {0, 1579404, 43337987, 10196233, 13736576, 33805473, 16040256, 8143432};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(table[size_t(i)], first[i]) << i;
  EXPECT_EQ(table[4095], 30174671);
  // Seeding does not restore RandSeed, so later RuntimeRandom calls continue from this value.
  EXPECT_EQ(RandSeed, 0x9979F000u);
  for (int32_t v : table) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, kRandomTableRange);
  }

  // Two tables seeded alike are equal, whatever happened in between.
  RuntimeRandom(7);
  TRandomTable again{};
  int32_t index2 = 5;
  SeedRandomTable(again, index2, 0);
  EXPECT_EQ(again, table);
}

TEST(TableRandom, DrawsConsumeOneEntryEachAndWrapAfter4096) {
  TRandomTable table{};
  int32_t index = 0;
  SeedRandomTable(table, index, 0);
  // Each draw is the entry modulo N: 1579404 gives 4 and 43337987 gives 7.
  const int32_t tens[8] = {0, 4, 7, 3, 6, 3, 6, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DrawRandomTable(table, index, 10), tens[i]) << i;
  EXPECT_EQ(index, 8);

  // N = 0 and N = 1 give 0 and still consume; a negative N gives 0..|N|-1.
  struct Case {
    int32_t n;
    int32_t expected;
  };
  // The cases run in order from index 8, so -10 meets table[10] and INT32_MIN meets table[11].
  // Entries are never negative, so the remainder is not either, and one smaller than |N| comes
  // back whole.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{-10, table[10] % 10}, Case{INT32_MIN, table[11]},
                        Case{-1, 0}}) {
    const int32_t before = index;
    EXPECT_EQ(DrawRandomTable(table, index, c.n), c.expected) << c.n;
    EXPECT_EQ(index, before + 1);
  }

  // The last entry is below N and returned unchanged; the index then wraps to 0, where the entry
  // is 0.
  index = 4095;
  EXPECT_EQ(DrawRandomTable(table, index, 1000000000), 30174671);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(DrawRandomTable(table, index, 10), 0);
}

// Each call first sets the seed to seed * 134775813 + 1 modulo 2^32, then returns the upper 32
// bits of N * seed. From seed 1 the next is 134775814, and 100 times that, shifted right by 32, is
// 3.
TEST(RuntimeRandom, HighWordOfRangeTimesSeed) {
  RandSeed = 0;
  EXPECT_EQ(RuntimeRandom(100), 0);  // seed 1
  EXPECT_EQ(RandSeed, 1u);
  EXPECT_EQ(RuntimeRandom(100), int32_t((uint64_t(100) * 134775814u) >> 32));
  RandSeed = 0xFFFFFFFFu;
  EXPECT_EQ(RuntimeRandom(1000), int32_t((uint64_t(1000) * (0xFFFFFFFFu * 134775813u + 1u)) >> 32));
  EXPECT_EQ(RuntimeRandom(0), 0);
}

// The map number is padded to three places but never shortened, so 1234 takes four. A key can
// itself serve as the name in another key.
TEST(UsedList, KeysAreFormattedAndCutLikeShortStrings) {
  EXPECT_EQ(FormatUsedKey(3, "apple"), "  3apple");
  EXPECT_EQ(FormatUsedKey(1234, "x"), "1234x");
  EXPECT_EQ(FormatUsedKey(-5, "x"), " -5x");
  EXPECT_EQ(FormatUsedKey(7, FormatUsedKey(12, "boss")), "  7 12boss");
  EXPECT_EQ(UsedKeyText(std::string(40, 'a')), std::string(32, 'a'));
}

TEST(UsedList, DuplicateKeysRefreshTheTimeOnly) {
  TUsedList used;
  EXPECT_TRUE(used.AddEntry({FormatUsedKey(2, "apple"), 100, 0}));
  EXPECT_TRUE(used.AddEntry({FormatUsedKey(3, "apple"), 100, 0}));
  EXPECT_FALSE(used.AddEntry({FormatUsedKey(2, "apple"), 5000, 1}));
  ASSERT_EQ(used.Count(), 2);
  EXPECT_EQ(used[0].Time, 5000);
  // The value offered was 1, but the stored 0 stays, so a permanent entry cannot turn into a
  // temporary one.
  EXPECT_EQ(used[0].Value, 0);

  TUsedRecord* r = used.Find(2, "apple");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Key, "  2apple");
  EXPECT_EQ(r->Time, 5000);
  EXPECT_EQ(used.Find(4, "apple"), nullptr);
  used.Clear();
  EXPECT_EQ(used.Count(), 0);
}

TEST(UsedList, TemporaryEntriesExpireAfter180000msAndPermanentOnesNever) {
  TUsedList used;
  const std::string enemy = FormatUsedKey(5, "grunt");  // spawn lines left, enemy name
  used.AddEntry({FormatUsedKey(1, enemy), 1000, 1});
  used.AddEntry({FormatUsedKey(1, "meat"), 1000, 0});
  used.AddEntry({FormatUsedKey(1, "odd"), 1000, 0x100});  // low byte 0: for good

  struct Case {
    const std::string name;
    int32_t now;
    bool used;
  };
  // With time 1000 the entry lasts while now - 1000 is below 180000, so 181000 is the first moment
  // it is free. Plain "grunt" is not found because the stored name includes the "  5" prefix.
  const Case cases[] = {
      {enemy, 1000, true},         {enemy, 180999, true},      {enemy, 181000, false},
      {"meat", 1000 + 10000000, true}, {"odd", 999999999, true}, {"grunt", 1000, false},
  };
  for (const Case& c : cases) EXPECT_EQ(used.IsUsed(1, c.name, c.now), c.used) << c.name << " " << c.now;
  EXPECT_FALSE(used.IsUsed(2, "meat", 1000));
  // The clock difference wraps like the game's 32-bit arithmetic.
  used.AddEntry({FormatUsedKey(1, "late"), INT32_MAX - 10, 1});
  // The difference wraps round to 21 ms, well within the limit.
  EXPECT_TRUE(used.IsUsed(1, "late", INT32_MIN + 10));
}

TEST(UsedList, LongNamesAreFoundThroughTheCutKey) {
  // A stored key keeps 32 bytes; the probe is cut the same way, so a long
  // name counts as used instead of coming back at once.
  TUsedList used;
  const std::string food(40, 'f');
  used.AddEntry({FormatUsedKey(1, food), 0, 0});
  // Three places go to the map number, which leaves 29 for the name; longer names that agree in
  // those 29 share one entry.
  ASSERT_EQ(used[0].Key.size(), 32u);
  EXPECT_TRUE(used.IsUsed(1, food, 0));
  EXPECT_NE(used.Find(1, food), nullptr);
}

TEST(UsedList, FindAndIsUsedTakeTheCurrentModesMap) {
  ResetGlobals();
  TUsedList used;
  used.AddEntry({FormatUsedKey(0, "a"), 0, 0});
  used.AddEntry({FormatUsedKey(9, "a"), 0, 0});
  ASSERT_NE(used.Find("a"), nullptr);
  EXPECT_EQ(used.Find("a")->Key, "  0a");  // no mode: map 0
  TGameClass mode;
  mode.MapNo = 9;
  CurrentGame = &mode;
  ASSERT_NE(used.Find("a"), nullptr);
  EXPECT_EQ(used.Find("a")->Key, "  9a");
  EXPECT_TRUE(used.IsUsed("a", 0));
  // The mode is a local object, so the global must let go of it before the test returns.
  CurrentGame = nullptr;
  ResetGlobals();
}

}  // namespace
