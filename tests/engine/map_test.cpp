// The map file, the map loader, the cell queries, the exits and the spawn lines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/DataFileList.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/StageMap.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Bmp8.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "tests/support/GameFolderTest.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

using testing_support::TempDir;

// Gives each test a game folder with a map directory and its own TGameClass. CurrentGame points at
// that object, which is how the tests see the map number a load sets.
class MapTest : public testing_support::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    dir.MakeDir("map");
    CurrentGame = &game;
  }

  void WriteMap(const std::string& name, const std::vector<uint8_t>& bytes) { dir.Write("map/" + name, bytes); }
  // Reads the whole log again on each call, so a test can compare line counts before and after a
  // step.
  std::vector<std::string> LogLines() const {
    return plat::SplitLines(dir.Read("RIMLOG.txt"));
  }

  // A small readable map: floor band in rows 10..29, exit 1 at the right edge.
  static TMapBlock SampleBlock() {
    // Rows 0..9 are wall and rows 10..29 floor, with exit 1 on columns 77..79 of the floor, where
    // the goal cell (78, 20) also lies. The tile values mix drawable chips with -1, -5 and 511,
    // which draw nothing but must survive encoding.
    TMapBlock b;
    b.Title = plat::Cp932("テスト地区");
    b.ArrivalPoints[1] = {100, 0, 300};
    b.ExitTargets[1] = "arena";
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapColumns; ++c) {
        TMapFileCell& cell = b.Cell(c, r);
        cell.Tiles = {r < 10 ? 3 : 1, -1, 511, r == 12 ? 7 : -5};
        cell.Attribute = r < 10 ? 0 : 1;
        cell.Exit = (c >= 77 && r >= 10) ? 1 : 0;
      }
    b.KillQuota = 3;
    b.BossLast = true;
    b.MaxAlive = 2;
    b.MusicName = "stage1.wav";
    b.MapNumber = 5;
    b.AreaNumber = 1;
    b.GoalColumn = 78;
    b.GoalRow = 20;
    b.ClearNumber = 1;
    b.SpawnPoints[0] = {40, 0, 20};
    b.BossPoints[0] = {60, 0, 22};
    return b;
  }

  TGameClass game;
};

TEST_F(MapTest, WrittenMapReadsBackByteForByte) {
  const TMapBlock block = SampleBlock();
  const std::vector<TMapObjectRec> placements = {{0, "jihan1", 320, 0, 240}, {17, plat::Cp932("肉"), 500, -8, 300}};
  const std::vector<std::string> spawn = {"zako1", "zako2,item," + plat::Cp932("ジュース"), "boss1"};
  const std::vector<uint8_t> file = EncodeMapFile(block, placements, spawn);
  // After the block come a four-byte count, two records of 52 bytes and the spawn lines, each with
  // a two-byte line ending. The second line has 11 plain bytes and four characters of two bytes,
  // so 11 + 8 + 2 = 21.
  ASSERT_EQ(file.size(), kMapBlockSize + 4 + 2 * 52 + 7 + 21 + 7);
  WriteMap("test.map", file);

  TMAP map;
  map.LoadMap("test.map");
  EXPECT_EQ(map.Block, block);
  EXPECT_EQ(map.MapName, "test.map");
  EXPECT_EQ(game.MapNo, 5);
  // Encoding the decoded block again catches a field the decoder drops, which comparing the file
  // with itself could not.
  std::vector<uint8_t> again(kMapBlockSize);
  EncodeMapBlock(map.Block, again.data());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), file.begin()));

  TDataFileList list;
  list.LoadFromFile(MapDir + "test.map", int32_t(kMapPlacementOffset));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Record(0), placements[0]);
  EXPECT_EQ(list.Record(1), placements[1]);

  plat::ByteReader stream(file);
  // The order matters: LoadFromStream leaves the position just behind the last record, and that is
  // where ReadSpawnLines begins.
  stream.Seek(kMapPlacementOffset);
  list.LoadFromStream(stream);
  EXPECT_EQ(stream.Pos(), kMapBlockSize + 4 + 2 * 52);
  EXPECT_EQ(ReadSpawnLines(stream), spawn);

  EXPECT_EQ(LogLines().back(), plat::Cp932("マップtest.mapを読み込みました"));
  EXPECT_EQ(map.ObstacleCount, 1);  // the wall rows 0..9
}

// Bytes are placed by hand at fixed offsets, because a round trip would still pass if the encoder
// and the decoder shared the same wrong offset.
TEST_F(MapTest, FieldOffsetsAndShortStringClamping) {
  std::vector<uint8_t> raw(kMapBlockSize, 0);
  raw[48282] = 7;   // map number
  raw[48283] = 9;   // area number
  raw[48362] = 4;   // clear number
  raw[0] = 255;     // title length beyond its 35 bytes
  for (int i = 1; i <= 35; ++i) raw[size_t(i)] = 'A';
  // 'Z' lands in the low byte of the first X. Reading it back as X shows that the overlong title
  // stopped at 35 characters and did not shift the fields behind it.
  raw[36] = 'Z';    // first byte of the arrival points
  // Targets start at 132 and take nine bytes each, a length and eight characters. The loop writes
  // nine letters, the last falling on the length byte of target 2, and the result must still be
  // eight.
  raw[132 + 9] = 200;  // exit target 1: length beyond 8
  for (int i = 0; i < 9; ++i) raw[size_t(132 + 10 + i)] = 'b';
  raw[48216] = 66;  // music name: one past its capacity
  raw[204 + 17] = 1;                 // cell (0, 0) floor
  // A cell takes 20 bytes and a row 80 cells, so cell (1, 1) has index 81. Its four layers fill
  // bytes 0..15, the attribute is byte 17 and the exit byte 18.
  raw[204 + 20 * 81 + 18] = 3;       // cell (1, 1) exit 3
  plat::PutI32(raw.data() + 204 + 20 * 2 + 12, 42);  // cell (2, 0) layer 3
  TMapBlock b;
  DecodeMapBlock(raw.data(), b);
  EXPECT_EQ(b.MapNumber, 7);
  EXPECT_EQ(b.AreaNumber, 9);
  EXPECT_EQ(b.ClearNumber, 4);
  EXPECT_EQ(b.Title, std::string(35, 'A'));
  EXPECT_EQ(b.ArrivalPoints[0].X, 'Z');
  EXPECT_EQ(b.ExitTargets[1], std::string(8, 'b'));
  EXPECT_EQ(b.MusicName.size(), 65u);
  EXPECT_EQ(b.Cell(0, 0).Attribute, 1);
  EXPECT_EQ(b.Cell(1, 1).Exit, 3);
  EXPECT_EQ(b.Cell(2, 0).Tiles[3], 42);
}

// Cell (0, 0) gets tiles found nowhere else, so the fallback to it can be recognised. Without a
// column check, (80, 0) would land on cell (0, 1) and (-1, 5) on cell (79, 4), both inside the
// array.
TEST_F(MapTest, CellQueriesOutsideTheGrid) {
  TMapBlock b = SampleBlock();
  b.Cell(0, 0).Tiles = {9, 8, 7, 6};
  WriteMap("q.map", EncodeMapFile(b, {}, {}));
  TMAP map;
  map.LoadMap("q.map");
  EXPECT_EQ(map.GetFileCell(80, 0), b.Cell(0, 0));
  EXPECT_EQ(map.GetFileCell(-1, 5), b.Cell(0, 0));
  EXPECT_EQ(map.GetFileCell(78, 29), b.Cell(78, 29));
  EXPECT_EQ(map.IsFloor(-1, 20), 0);
  EXPECT_EQ(map.IsFloor(5, 20), 1);
  // FloorAt tells the outside of the grid, -1, from a wall cell inside it, 0. IsFloor answers 0
  // for both.
  EXPECT_EQ(map.FloorAt(5, 30), -1);
  EXPECT_EQ(map.FloorAt(5, 3), 0);
}

// Scroll is kept in thousandths of a pixel. The largest X is the picture's width less the view's,
// 1280 - 320 = 960 pixels, hence 960000. One unit above the limit is cut back, and extreme values
// must not wrap.
TEST_F(MapTest, ScrollIsClamped) {
  TMAP map;
  struct Case {
    int32_t x, y, wantX, wantY;
  } cases[] = {{-5, -1, 0, 0},
               {500000, 100000, 500000, 100000},
               {960001, 288001, 960000, 288000},
               {INT32_MIN, INT32_MAX, 0, 288000}};
  for (const Case& c : cases) {
    map.ScrollX = c.x;
    map.ScrollY = c.y;
    map.SetScroll(false);
    EXPECT_EQ(map.ScrollX, c.wantX);
    EXPECT_EQ(map.ScrollY, c.wantY);
  }
}

TEST_F(MapTest, FailedLoadLeavesThePreviousMapWhole) {
  TMapBlock good = SampleBlock();
  WriteMap("good.map", EncodeMapFile(good, {}, {}));
  // One byte less than the block is already too short, even with no placements or spawn lines
  // expected.
  std::vector<uint8_t> shortFile = EncodeMapFile(SampleBlock(), {}, {});
  shortFile.resize(kMapBlockSize - 1);
  WriteMap("short.map", shortFile);
  TMapBlock badChips = SampleBlock();
  // This number differs from the good map's 5, so game.MapNo would show it if the load stored
  // anything before refusing the chip sheet name.
  badChips.MapNumber = 99;
  badChips.ChipSheetName = "../chips";
  WriteMap("badchip.map", EncodeMapFile(badChips, {}, {}));

  TMAP map;
  map.LoadMap("good.map");
  // "../map/good.map" leads to a file that exists and is valid, so its failure must come from the
  // rule on names. After each failure the block, the name, the obstacles and the game's map number
  // must all be the old ones.
  for (const char* name : {"short.map", "missing.map", "../map/good.map", "badchip.map"}) {
    EXPECT_THROW(map.LoadMap(name), plat::EInOutError) << name;
    EXPECT_EQ(map.MapName, "good.map") << name;
    EXPECT_EQ(map.Block, good) << name;
    EXPECT_EQ(map.ObstacleCount, 1) << name;
    EXPECT_EQ(map.ObstacleAt(0, 0), 1) << name;
    EXPECT_EQ(game.MapNo, 5) << name;
  }
}

// A bad exit target or music name is emptied and logged, and the load goes on, unlike a bad chip
// sheet name, which fails it.
TEST_F(MapTest, NamesFromTheMapFileMustBeBare) {
  TMapBlock b = SampleBlock();
  // The explicit length 3 keeps the zero byte inside the last name; from a plain literal the
  // string would end at "n".
  b.ExitTargets = {"", "arena", "../x", "a/b", "c:d", "ok", "a\\b", std::string("n\0m", 3)};
  b.MusicName = "..\\music.wav";
  WriteMap("names.map", EncodeMapFile(b, {}, {}));
  TMAP map;
  map.LoadMap("names.map");
  const std::array<std::string, 8> kept = {"", "arena", "", "", "", "ok", "", ""};
  EXPECT_EQ(map.Block.ExitTargets, kept);
  EXPECT_EQ(map.Block.MusicName, "");
  int errors = 0;
  for (const std::string& line : LogLines()) errors += line.rfind("ERR:", 0) == 0;
  // Five exit targets and the music name are refused, with one line each.
  EXPECT_EQ(errors, 6);

  EXPECT_TRUE(IsBareFileName("stage1.wav"));
  EXPECT_TRUE(IsBareFileName(plat::Cp932("ソ.wav")));  // trail byte 0x5C is no separator
  EXPECT_FALSE(IsBareFileName("\\x.wav"));
  EXPECT_FALSE(IsBareFileName(".."));
  EXPECT_FALSE(IsBareFileName(""));
}

// An exit opens when the progress table holds true at the current map's number and the target
// map's area number, here [3][6]. Targets 1 and 4 name the same map and open together.
TEST_F(MapTest, ExitsFollowTargetFilesAndProgress) {
  TMapBlock start = SampleBlock();
  start.MapNumber = 3;
  start.ExitTargets = {"", "arena", "nofile", "short", "arena", "tiny", "", ""};
  WriteMap("start.map", EncodeMapFile(start, {}, {}));
  TMapBlock arena = SampleBlock();
  arena.AreaNumber = 6;
  WriteMap("arena.map", EncodeMapFile(arena, {}, {}));
  std::vector<uint8_t> shortFile = EncodeMapFile(arena, {}, {});
  // The area number is byte 48283, so a file of 48284 bytes just holds it and one of 48283 bytes
  // just misses it.
  shortFile.resize(48284);  // holds the area byte, not the whole block
  WriteMap("short.map", shortFile);
  shortFile.resize(48283);  // ends just before it
  WriteMap("tiny.map", shortFile);

  TMAP map;
  map.LoadMap("start.map");
  EXPECT_EQ(game.MapNo, 3);
  const size_t logged = LogLines().size();
  auto progress = std::make_unique<TProgressTable>();
  map.UpdateExits(*progress);
  // All targets stay closed while the table is all false, including those whose files can be read.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(map.ExitOpen(i)) << i;
  (*progress)[3][6] = true;
  map.UpdateExits(*progress);
  // The area byte is all the test reads: a target holding it opens, one
  // without it stays closed, and nothing is logged on the way.
  EXPECT_EQ(map.ExitOpenFlags, (std::array<bool, 8>{false, true, false, true, true, false, false, false}));
  EXPECT_EQ(LogLines().size(), logged);

  // Opening all exits sets all eight flags, whatever their targets.
  map.ExitOpenFlags.fill(false);
  map.OpenAllExits();
  EXPECT_EQ(map.ExitOpenFlags, (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
  // Indexes outside 0..7 answer closed even when all eight flags are set.
  EXPECT_FALSE(map.ExitOpen(-1));
  EXPECT_FALSE(map.ExitOpen(8));
  EXPECT_EQ(LogLines().size(), logged);

  map.LoadMap("arena.map");  // the flags survive a load
  EXPECT_TRUE(map.ExitOpen(1));
}

// Loading from memory obeys the same rules as loading a file: the name must be bare, the block
// complete, and a failure leaves the map as it was.
TEST_F(MapTest, LoadFromMemoryMatchesTheFileAndFailsWhole) {
  TMapBlock a = SampleBlock();
  a.Title = "A";
  a.MapNumber = 4;
  const std::vector<uint8_t> bytes = EncodeMapFile(a, {}, {"zako1"});
  TMAP map;
  map.LoadFromMemory("a.map", bytes.data(), bytes.size());
  EXPECT_EQ(map.MapName, "a.map");
  EXPECT_EQ(map.Block, a);
  EXPECT_EQ(game.MapNo, 4);
  // Short, or a name that is no bare file name: raises, the map stays.
  EXPECT_THROW(map.LoadFromMemory("b.map", bytes.data(), kMapBlockSize - 1), plat::EInOutError);
  EXPECT_THROW(map.LoadFromMemory("../b.map", bytes.data(), bytes.size()), plat::EInOutError);
  EXPECT_THROW(map.LoadFromMemory("b.map", nullptr, 0), plat::EInOutError);
  EXPECT_EQ(map.MapName, "a.map");
  EXPECT_EQ(map.Block, a);
  // Prepare builds without touching the map; Commit installs.
  TMapBlock b = a;
  b.Title = "B";
  b.MapNumber = 5;
  const std::vector<uint8_t> other = EncodeMapFile(b, {}, {});
  // Prepare does the work that can fail and hands back a Loaded. The map's block and the game's
  // number change only in Commit, which takes the Loaded by move and also writes the log line.
  TMAP::Loaded loaded = map.Prepare("b.map", other.data(), other.size());
  EXPECT_EQ(map.Block.Title, "A");
  EXPECT_EQ(game.MapNo, 4);
  map.Commit(std::move(loaded));
  EXPECT_EQ(map.Block.Title, "B");
  EXPECT_EQ(game.MapNo, 5);
  EXPECT_EQ(LogLines().back(), plat::Cp932("マップb.mapを読み込みました"));
}

// The count in the file is limited by the bytes that follow it. Two records and the 14 bytes of
// spawn lines leave 118 bytes, and 118 / 52 gives 2, so a count of 3 is cut to 2. A negative count
// becomes 0, and 0x7FFFFFFF times 52 would not fit in 32 bits.
TEST_F(MapTest, PlacementCountIsClampedToTheFile) {
  const std::vector<std::string> spawn = {"zako1", "zako2"};
  struct Case {
    int32_t count;
    int32_t want;
    bool logged;
  } cases[] = {{2, 2, false}, {0, 0, false}, {3, 2, true}, {0x7FFFFFFF, 2, true}, {-4, 0, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file =
        EncodeMapFile(SampleBlock(), {{1, "a", 1, 2, 3}, {2, "b", 4, 5, 6}}, c.count == 0 ? std::vector<std::string>{} : spawn);
    // For count 0 the file ends right after the count, so the stream has no bytes left that could
    // be read as spawn lines.
    if (c.count == 0) file.resize(kMapBlockSize + 4);
    plat::PutI32(file.data() + kMapPlacementOffset, c.count);
    WriteMap("p.map", file);
    size_t before = LogLines().size();
    TDataFileList list;
    list.LoadFromFile(MapDir + "p.map", int32_t(kMapPlacementOffset));
    EXPECT_EQ(list.Count(), c.want) << c.count;
    // The difference is taken before the stream is loaded, so it covers LoadFromFile alone: one
    // error line if the count was corrected, none otherwise.
    EXPECT_EQ(LogLines().size() - before, c.logged ? 1u : 0u) << c.count;
    if (c.logged) {
      EXPECT_EQ(LogLines().back().rfind("ERR:", 0), 0u);
    }

    plat::ByteReader stream(file);
    stream.Seek(kMapPlacementOffset);
    list.LoadFromStream(stream);
    std::vector<std::string> lines = ReadSpawnLines(stream);
    if (c.count == 0) {
      EXPECT_TRUE(lines.empty());
    } else if (c.count == 2) {
      EXPECT_EQ(lines, spawn);
    }
  }
  TDataFileList list;
  // A missing file gives an empty list here, where LoadMap would throw.
  list.LoadFromFile(MapDir + "none.map", int32_t(kMapPlacementOffset));
  EXPECT_EQ(list.Count(), 0);
}

// The generated stage maps hang together: start feet on floor, a walk on
// floor reaches an exit, exits lead to maps that load, arrivals and spawn
// points stand on floor, spawn lines match the quota.
TEST_F(MapTest, GeneratedStageMapsHangTogether) {
  datagen::GenerateMaps(dir.path());
  const TPoint startFeet[3] = {{31, 28}, {21, 22}, {16, 23}};
  std::set<int> mapNumbers;
  int arenas = 0;
  for (const char* stem : {"test03a", "yuzumise", "st2"}) {
    SCOPED_TRACE(stem);
    TMAP map;
    map.LoadMap(std::string(stem) + ".map");
    EXPECT_EQ(map.Block.KillQuota, 0);
    // One set collects the numbers of stages and arenas, so a number used twice anywhere fails the
    // insertion.
    EXPECT_TRUE(mapNumbers.insert(map.Block.MapNumber).second);
    for (TPoint f : startFeet) EXPECT_NE(map.IsFloor(f.X, f.Y), 0) << f.X << "," << f.Y;

    // Floor cells reachable from the first start point, 4-connected.
    std::vector<bool> seen(kMapCellCount);
    // A fill with an explicit stack. A cell may be pushed several times, but is handled only once
    // because of the seen flags.
    std::vector<TPoint> todo = {startFeet[0]};
    std::set<int> exitsReached;
    while (!todo.empty()) {
      TPoint p = todo.back();
      todo.pop_back();
      // The floor test must come first: neighbours of edge cells can lie outside the grid, and a
      // point that is no floor never reaches the index into seen.
      if (map.IsFloor(p.X, p.Y) == 0 || seen[size_t(p.Y * 80 + p.X)]) continue;
      seen[size_t(p.Y * 80 + p.X)] = true;
      if (int e = map.GetFileCell(p.X, p.Y).Exit) exitsReached.insert(e);
      for (TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}})
        todo.push_back({p.X + d.X, p.Y + d.Y});
    }
    ASSERT_FALSE(exitsReached.empty());
    const TMapBlock start = map.Block;
    // The goal cell must carry the lowest exit number that can be reached, as the set is sorted.
    EXPECT_EQ(map.GetFileCell(start.GoalColumn, start.GoalRow).Exit, *exitsReached.begin());
    for (int e : exitsReached) {
      const std::string target = start.ExitTargets[size_t(e)];
      ASSERT_FALSE(target.empty());
      TMAP arena;
      arena.LoadMap(target + ".map");
      const TMapBlock& a = arena.Block;
      ++arenas;
      EXPECT_TRUE(mapNumbers.insert(a.MapNumber).second);
      EXPECT_NE(a.AreaNumber, 0);
      EXPECT_TRUE(a.BossLast);
      // The player (56 x 56, ID 0) lands at (x, y, z - 48); its foot cell.
      const TMapPos3 at = start.ArrivalPoints[size_t(e)];
      // Arrival points are in pixels and cells are 16 wide. An arrival at x 100, z 300 gives
      // column 128 / 16 = 8 and row 308 / 16 = 19.
      const int fc = (at.X + 28) / 16, fr = (at.Z - 48 + 56) / 16;
      EXPECT_NE(arena.IsFloor(fc, fr), 0);
      // The arrival cell must not be an exit itself, or the player would already stand on one when
      // entering.
      EXPECT_EQ(arena.GetFileCell(fc, fr).Exit, 0);
      int points = 0;
      for (const auto* set : {&a.SpawnPoints, &a.BossPoints})
        for (const TMapPos3& p : *set) {
          // A point of all zeros marks an unused slot. Unlike arrival points, the others hold cell
          // coordinates, so they go to IsFloor without a division.
          if (p == TMapPos3{}) continue;
          ++points;
          EXPECT_NE(arena.IsFloor(p.X, p.Z), 0) << p.X << "," << p.Z;
        }
      EXPECT_GE(points, 2);

      std::vector<uint8_t> file = plat::ReadWholeFile(MapDir + target + ".map");
      plat::ByteReader stream(file);
      stream.Seek(kMapPlacementOffset);
      TDataFileList list;
      list.LoadFromStream(stream);
      std::vector<std::string> lines = ReadSpawnLines(stream);
      // The quota must equal the number of spawn lines, and no line may be blank, since a blank
      // one would count towards the total without naming anybody.
      EXPECT_EQ(int(lines.size()), a.KillQuota);
      for (const std::string& l : lines) EXPECT_FALSE(ParseSpawnLine(l).Blank());
    }
  }
  EXPECT_GE(arenas, 3);
  // The log covers all the loads above, so a refused name or a corrected placement count in a
  // generated map would show up here.
  for (const std::string& line : LogLines()) EXPECT_NE(line.rfind("ERR", 0), 0u) << line;

  // A second run writes the same bytes.
  TempDir again;
  datagen::GenerateMaps(again.path());
  for (const char* stem : {"test03a", "yuzumise", "st2", "arena1", "arena2", "arena3"})
    EXPECT_EQ(again.Read(std::string("map/") + stem + ".map"), dir.Read(std::string("map/") + stem + ".map"));
}

// A chip sheet whose chip t is filled with colour base + t mod 200; chip 6
// has a transparent (index 0) left half.
std::vector<uint8_t> ChipSheetBmp(int base) {
  std::vector<uint8_t> px(256 * 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 256; ++x) {
      // The sheet has 16 chips in a row and 32 rows, 512 in all. Pixel (20, 18) belongs to chip 1
      // * 16 + 1 = 17.
      int t = (y / 16) * 16 + x / 16;
      // Base 1 gives the values 1..200 and base 40 gives 40..239, so they fit a byte and never
      // collide with the transparent 0.
      px[size_t(y * 256 + x)] = (t == 6 && x % 16 < 8) ? 0 : uint8_t(base + t % 200);
    }
  std::array<plat::RGBQuad, 256> colors{};
  plat::Image8 img{px.data(), 256, 512, 256, colors.data()};
  return plat::EncodeBmp8(img);
}

// Adds an engine, a 320 x 240 target and two chip sheets with different bases, so that a pixel
// tells which sheet it was drawn from. The default sheet has to exist before a TMAP is created
// with an engine.
class MapDrawTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    dir.MakeDir("graphics");
    dir.Write("graphics/MAP_CHIP01.bmp", ChipSheetBmp(1));
    dir.Write("graphics/other.bmp", ChipSheetBmp(40));
    engine = MakeEngine8();
    target = engine->CreateSurface(320, 240);
  }
  uint8_t MapPixel(const TMAP& m, int x, int y) { return engine->GetPixel(m.MapSurface.get(), x, y) & 0xFF; }
  uint8_t TargetPixel(int x, int y) { return engine->GetPixel(target.get(), x, y) & 0xFF; }

  std::unique_ptr<TK5GL2DEngine> engine;
  // Declared after the engine, so it is destroyed before the engine that created it.
  std::unique_ptr<TK5GL2DSurface> target;
};

TEST_F(MapDrawTest, TilesAreDrawnLayerByLayerOverThePreviousPicture) {
  TMapBlock a = SampleBlock();
  // All cells are cleared first, so that only the three set below put anything in the picture.
  for (TMapFileCell& cell : a.Cells) cell.Tiles = {-1, -1, -1, -1};
  a.Cell(0, 0).Tiles = {5, 6, -1, 511};  // chip 6 shows chip 5 through its left half
  a.Cell(1, 0).Tiles = {7, -1, -1, -1};
  a.Cell(79, 29).Tiles = {510, -1, -1, -1};
  WriteMap("a.map", EncodeMapFile(a, {}, {}));
  TMapBlock b = a;
  // Chips 0..510 are drawn. The index 511 is left out although ChipRects has an entry for it, and
  // so are negative and larger values.
  b.Cell(1, 0).Tiles = {-1, 511, 1000, INT32_MIN};  // draws nothing
  b.ChipSheetName = "other";
  WriteMap("b.map", EncodeMapFile(b, {}, {}));

  TMAP map(engine.get(), target.get());
  EXPECT_EQ(map.ChipRects[17], MakeRect(16, 16, 32, 32));
  EXPECT_EQ(map.ChipRects[511], MakeRect(240, 496, 256, 512));
  EXPECT_EQ(map.MapSurface->GetWidth(), 1280);
  EXPECT_EQ(map.MapSurface->GetHeight(), 480);
  map.LoadMap("a.map");
  // Pixel (3, 3) lies in the clear left half of chip 6, so chip 5 shows with 1 + 5. Pixel (12, 3)
  // lies in the right half and shows chip 6.
  EXPECT_EQ(MapPixel(map, 3, 3), 1 + 5);
  EXPECT_EQ(MapPixel(map, 12, 3), 1 + 6);
  EXPECT_EQ(MapPixel(map, 20, 3), 1 + 7);
  EXPECT_EQ(MapPixel(map, 1279, 479), 1 + 510 % 200);
  EXPECT_EQ(MapPixel(map, 40, 3), 0);  // never drawn

  map.LoadMap("b.map");
  EXPECT_EQ(MapPixel(map, 3, 3), 40 + 5);  // the named sheet, "other.bmp"
  EXPECT_EQ(MapPixel(map, 20, 3), 1 + 7);  // kept from the previous map

  // A chip sheet that cannot be read fails the load; the old one stays.
  TMapBlock c = a;
  c.ChipSheetName = "missing";
  c.MapNumber = 77;
  WriteMap("c.map", EncodeMapFile(c, {}, {}));
  // Keeps the address, so the check below proves that the very same surface is still in use after
  // the failed load.
  TK5GL2DSurface* sheet = map.ChipSheet.get();
  EXPECT_ANY_THROW(map.LoadMap("c.map"));
  EXPECT_EQ(map.ChipSheet.get(), sheet);
  EXPECT_EQ(map.MapName, "b.map");
  EXPECT_EQ(map.Block, b);
}

// The picture is what the engine's colour-keyed draws of every layer of every
// cell give, over the previous map's picture: maps of scattered chips
// (half-transparent, last drawable, none) drawn one after the other, again
// with the same chips (cells left as they were need no drawing), and with a
// small chip sheet, whose chips at its edge the engine clips.
TEST_F(MapDrawTest, PictureEqualsTheEnginesKeyedDraws) {
  // The sheet has room for four chips across and two and a half down. Chip 33 starts at (16, 32),
  // so only its upper 8 rows exist, and chip 6 at x 96 lies wholly outside. Every fifth pixel is
  // transparent.
  std::vector<uint8_t> px(64 * 40);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 5 == 0) ? 0 : uint8_t(1 + i % 250);
  std::array<plat::RGBQuad, 256> colors{};
  dir.Write("graphics/small.bmp", plat::EncodeBmp8(plat::Image8{px.data(), 64, 40, 64, colors.data()}));
  const int32_t tiles[] = {0, 6, 6, 17, 255, 300, 510, 511, -1, 1000, 6, 33};
  auto scattered = [&](int seed, const char* sheet) {
    TMapBlock b = SampleBlock();
    b.ChipSheetName = sheet;
    for (size_t i = 0; i < b.Cells.size(); ++i)
      for (size_t k = 0; k < 4; ++k) b.Cells[i].Tiles[k] = tiles[(i * 7 + k * 5 + size_t(seed)) % 12];
    // The steps 7 and 5 share no factor with 12, so neighbouring cells and layers take different
    // entries. Cell 1, layer 2, seed 0 gives (7 + 10) % 12 = 5, which is chip 300.
    return b;
  };
  TMAP map(engine.get(), target.get());
  // Created once and never cleared between loads, like the map's own picture, so that what earlier
  // maps left showing through is expected too.
  std::unique_ptr<TK5GL2DSurface> expected = engine->CreateSurface(1280, 480);
  int n = 0;
  const std::pair<const char*, int> loads[] = {{"", 0}, {"", 0}, {"", 5}, {"small", 5}, {"small", 5}, {"", 7}};
  for (const auto& [sheetName, seed] : loads) {
    SCOPED_TRACE(n);
    TMapBlock b = scattered(seed, sheetName);
    if (n == 2) {  // half the cells as before, the others with only their first layer as before
      const TMapBlock before = scattered(0, "");
      for (size_t i = 0; i < b.Cells.size(); ++i) {
        if (i < b.Cells.size() / 2) b.Cells[i].Tiles = before.Cells[i].Tiles;
        else b.Cells[i].Tiles[0] = before.Cells[i].Tiles[0];
      }
    }
    const std::string name = "s" + std::to_string(n++) + ".map";  // a new file each time
    WriteMap(name, EncodeMapFile(b, {}, {}));
    map.LoadMap(name);
    // Draws every cell in full, layer 0 first, with the sheet the map has just loaded. Any drawing
    // the map skips must therefore make no difference to the picture.
    for (int32_t r = 0; r < kMapRows; ++r)
      for (int32_t c = 0; c < kMapColumns; ++c)
        for (int32_t t : b.Cell(c, r).Tiles)
          if (t >= 0 && t <= 510)
            engine->Draw(expected.get(), c * 16, r * 16, map.ChipSheet.get(), RectToXYWH(map.ChipRects[size_t(t)]), 0);
    const plat::Image8 got = map.MapSurface->GetImage8(), want = expected->GetImage8();
    // Differences are counted and checked once, since a check per pixel could print up to 614400
    // failures. Rows are stepped by each surface's own pitch, which need not equal its width.
    int differ = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 1280; ++x)
        differ += got.pixels[size_t(y) * size_t(got.pitch) + size_t(x)] != want.pixels[size_t(y) * size_t(want.pitch) + size_t(x)];
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(MapDrawTest, ViewAtTheLargestScroll) {
  TMapBlock a = SampleBlock();
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapColumns; ++c) a.Cell(c, r).Tiles = {(r * 80 + c) % 200, -1, -1, -1};
  WriteMap("a.map", EncodeMapFile(a, {}, {}));
  TMAP map(engine.get(), target.get());
  map.LoadMap("a.map");
  // Chips of the default sheet reach at most 200, so 250 marks target pixels the view did not
  // write.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) engine->SetPixel(target.get(), x, y, 250);

  map.ScrollX = 5000000;
  map.ScrollY = 5000000;
  map.SetScroll(true);
  EXPECT_EQ(map.ScrollX, 960000);
  EXPECT_EQ(map.ScrollY, 288000);
  // At the limit, target pixel (x, y) shows picture pixel (960 + x, 288 + y). The picture has 480
  // rows, so row 191 is the last that can be filled.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {319, 0}, {17, 100}, {0, 191}, {319, 191}})
    EXPECT_EQ(TargetPixel(x, y), MapPixel(map, 960 + x, 288 + y)) << x << "," << y;
  // The window's last 8 rows lie past the picture; rows 200..239 are never touched.
  for (int y : {192, 199, 200, 239}) EXPECT_EQ(TargetPixel(5, y), 250) << y;

  // 16000 thousandths are 16 pixels, one chip. With Y at 0 the window lies wholly inside the
  // picture, so row 199 is drawn as well.
  map.ScrollX = 16000;  // DrawView uses the scroll as it stands
  map.ScrollY = 0;
  map.DrawView();
  EXPECT_EQ(TargetPixel(0, 0), MapPixel(map, 16, 0));
  EXPECT_EQ(TargetPixel(0, 199), MapPixel(map, 16, 199));
}

// The sheet is removed after SetUp has written it, so the constructor itself has to fail.
TEST_F(MapDrawTest, CreateNeedsTheDefaultChipSheet) {
  plat::RemoveFile(GraphicsDir + "MAP_CHIP01.bmp");
  EXPECT_ANY_THROW(TMAP(engine.get(), target.get()));
}

// Blanks and commas both separate, quotes keep them inside a field, and a doubled quote stands for
// one. The word item matches in any case and needs a name after it; the first such pair wins. A
// leading comma makes an empty stem, yet the line is not blank.
TEST(SpawnLine, SplitsAsCommaText) {
  const std::string juice = plat::Cp932("ジュース");
  struct Case {
    std::string line;
    std::string stem;
    bool hasItem;
    std::string item;
  } cases[] = {
      {"zako1,item," + juice, "zako1", true, juice},
      {"zako1 item " + juice, "zako1", true, juice},
      {"zako1, ITEM ,\t" + juice, "zako1", true, juice},
      {"zako1", "zako1", false, ""},
      {"zako1,item", "zako1", false, ""},
      {"zako1,x,item,a,item,b", "zako1", true, "a"},
      {"\"zako 1\",item,\"a,\"\"b\"\"\"", "zako 1", true, "a,\"b\""},
      {",zako1,item,a", "", true, "a"},
  };
  for (const Case& c : cases) {
    TSpawnLine s = ParseSpawnLine(c.line);
    EXPECT_FALSE(s.Blank()) << c.line;
    EXPECT_EQ(s.Stem, c.stem) << c.line;
    EXPECT_EQ(s.HasItem, c.hasItem) << c.line;
    EXPECT_EQ(s.ItemName, c.item) << c.line;
  }
  for (const char* blank : {"", "   ", "\t"}) EXPECT_TRUE(ParseSpawnLine(blank).Blank()) << blank;
}

// CRLF, LF and CR each end one line, also when mixed. The empty line in the middle is kept as an
// entry, an ending after the last line adds none, and a last line without an ending is still read.
TEST(SpawnLine, LineEndings) {
  for (const char* text : {"a\r\n\r\nb,item,c\r\n", "a\n\nb,item,c\n", "a\r\rb,item,c\r", "a\r\n\nb,item,c"}) {
    std::string s(text);
    plat::ByteReader stream(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::vector<std::string> lines = ReadSpawnLines(stream);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_EQ(lines[0], "a");
    EXPECT_TRUE(ParseSpawnLine(lines[1]).Blank());
    EXPECT_EQ(ParseSpawnLine(lines[2]).ItemName, "c");
    EXPECT_EQ(stream.Remaining(), 0u);
  }
}

}  // namespace
