// Stage maps: the three stage start maps of the mode table and the arenas
// reached through their exits, written with the game's own map file layout.
#include <string>
#include <vector>

#include "engine/StageMap.h"
#include "platform/Cp932.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

// Chip numbers on the map chip sheet (16 chips a row).
constexpr int32_t kChipAsphalt = 1;
constexpr int32_t kChipKerb = 2;
constexpr int32_t kChipLine = 3;      // road marking, second layer
constexpr int32_t kChipWall = 16;
constexpr int32_t kChipWindow = 17;   // second layer on walls
constexpr int32_t kChipBlock = 18;    // obstacles standing on the street
constexpr int32_t kChipExit = 32;     // striped exit, second layer

struct CellRect {
  int32_t column, row, width, height;
};

struct ExitDesc {
  int32_t number;       // 1..7
  CellRect cells;       // exit cells (floor)
  const char* target;   // map stem, at most 8 characters
  TMapPos3 arrival;     // where the player appears on the target map (pixels)
};

struct MapDesc {
  const char* stem;
  const char* title;  // UTF-8, at most 35 bytes in CP932
  uint8_t mapNumber;
  uint8_t areaNumber;
  uint8_t clearNumber;
  int32_t killQuota;
  bool bossLast;
  int32_t maxAlive;
  const char* music;
  int32_t streetTop;                 // rows streetTop..29 are street, the rows above a building front
  std::vector<CellRect> obstacles;   // blocked boxes on the street
  std::vector<ExitDesc> exits;
  int32_t goalColumn, goalRow;
  std::vector<TMapPos3> spawnPoints;  // cells (X column, Z row)
  std::vector<TMapPos3> bossPoints;
  std::vector<TMapObjectRec> placements;
  std::vector<std::string> spawnLines;  // UTF-8
};

// Stage start maps: quota 0 (their districts open at once); the player's
// start points (480, 0, 400), (320, 0, 300), (240, 0, 320) have their feet
// on cells (31, 28), (21, 22) and (16, 23).
// Arenas: area maps whose last enemy is the boss; the spawn lines match the
// quota, and the boss is made for the last of them.
const std::vector<MapDesc>& Maps() {
  static const std::vector<MapDesc> maps = {
      {"test03a", "駅前通り", 1, 0, 0, 0, false, 0, "stage1.wav", 12,
       {{8, 14, 4, 2}, {40, 16, 3, 3}, {58, 24, 6, 2}},
       {{1, {77, 12, 3, 18}, "arena1", {100, 0, 340}}},
       78, 20, {}, {},
       {{0, "jihan1", 160, 0, 176},
        {3, "gomi1", 600, 0, 184},
        {9, "tree1", 900, 0, 200},
        {46, "light1", 1100, 0, 192},
        {17, "meat1", 700, 0, 400},
        {19, "drink1", 260, 0, 420}},
       {}},
      {"yuzumise", "ゆず商店街", 2, 0, 0, 0, false, 0, "stage1.wav", 10,
       {{28, 13, 2, 5}, {50, 20, 4, 2}, {66, 12, 3, 3}},
       {{1, {77, 10, 3, 20}, "arena2", {100, 0, 340}}},
       78, 18, {}, {},
       {{0, "jihan1", 400, 0, 160},
        {45, "tel1", 700, 0, 160},
        {19, "drink1", 560, 0, 380}},
       {}},
      {"st2", "港の倉庫街", 3, 0, 0, 0, false, 0, "stage1.wav", 14,
       {{6, 16, 2, 2}, {36, 18, 5, 2}, {60, 15, 2, 6}},
       {{1, {77, 14, 3, 16}, "arena3", {100, 0, 340}}},
       78, 22, {}, {},
       {{3, "gomi1", 300, 0, 240},
        {60, "bench1", 820, 0, 260},
        {17, "meat1", 1000, 0, 420}},
       {}},
      {"arena1", "駅前広場", 11, 1, 1, 3, true, 2, "stage1.wav", 10,
       {{30, 14, 3, 2}},
       {},
       40, 20,
       {{20, 0, 16}, {60, 0, 18}, {45, 0, 26}},
       {{64, 0, 20}},
       {{9, "tree1", 200, 0, 170}, {19, "drink1", 640, 0, 420}},
       {"zako1", "zako2,item,ジュース", "boss1"}},
      {"arena2", "商店街の奥", 12, 1, 2, 3, true, 2, "stage1.wav", 10,
       {{44, 20, 2, 2}},
       {},
       40, 20,
       {{20, 0, 14}, {60, 0, 24}, {36, 0, 27}},
       {{66, 0, 18}},
       {{17, "meat1", 520, 0, 400}},
       {"zako1", "zako2,item,肉", "boss1"}},
      {"arena3", "倉庫の奥", 13, 1, 3, 3, true, 2, "stage1.wav", 14,
       {{20, 20, 4, 3}, {54, 16, 3, 3}},
       {},
       40, 22,
       {{12, 0, 18}, {66, 0, 26}, {40, 0, 16}},
       {{70, 0, 20}},
       {{3, "gomi1", 900, 0, 250}},
       {"zako1", "zako2", "boss1"}},
  };
  return maps;
}

bool Inside(const CellRect& r, int32_t c, int32_t row) {
  return c >= r.column && c < r.column + r.width && row >= r.row && row < r.row + r.height;
}

TMapBlock BuildBlock(const MapDesc& d) {
  TMapBlock b;
  b.Title = plat::Cp932(d.title);
  for (int32_t r = 0; r < kMapRows; ++r) {
    for (int32_t c = 0; c < kMapColumns; ++c) {
      TMapFileCell& cell = b.Cell(c, r);
      if (r < d.streetTop) {
        cell.Tiles = {kChipWall, (r % 3 == 1 && c % 4 != 0) ? kChipWindow : -1, -1, -1};
        cell.Attribute = 0;
      } else {
        cell.Tiles = {r == d.streetTop ? kChipKerb : kChipAsphalt, (r == 21 && c % 6 < 3) ? kChipLine : -1, -1, -1};
        cell.Attribute = 1;
      }
      for (const CellRect& o : d.obstacles)
        if (Inside(o, c, r)) {
          cell.Tiles[2] = kChipBlock;
          cell.Attribute = 0;
        }
      for (const ExitDesc& e : d.exits)
        if (Inside(e.cells, c, r)) {
          cell.Tiles[1] = kChipExit;
          cell.Exit = uint8_t(e.number);
        }
    }
  }
  for (const ExitDesc& e : d.exits) {
    b.ExitTargets[size_t(e.number)] = e.target;
    b.ArrivalPoints[size_t(e.number)] = e.arrival;
  }
  b.KillQuota = d.killQuota;
  b.BossLast = d.bossLast;
  b.MaxAlive = d.maxAlive;
  b.MusicName = d.music;
  b.MapNumber = d.mapNumber;
  b.AreaNumber = d.areaNumber;
  b.GoalColumn = d.goalColumn;
  b.GoalRow = d.goalRow;
  b.ClearNumber = d.clearNumber;
  for (size_t i = 0; i < d.spawnPoints.size() && i < b.SpawnPoints.size(); ++i) b.SpawnPoints[i] = d.spawnPoints[i];
  for (size_t i = 0; i < d.bossPoints.size() && i < b.BossPoints.size(); ++i) b.BossPoints[i] = d.bossPoints[i];
  return b;
}

}  // namespace

void GenerateMaps(const std::string& root) {
  MakeDir(root + "map");
  for (const MapDesc& d : Maps()) {
    std::vector<std::string> lines;
    for (const std::string& l : d.spawnLines) lines.push_back(plat::Cp932(l));
    std::vector<TMapObjectRec> placements = d.placements;
    for (TMapObjectRec& p : placements) p.Name = plat::Cp932(p.Name);
    WriteIfChanged(root + "map/" + d.stem + ".map", EncodeMapFile(BuildBlock(d), placements, lines));
  }
}

}  // namespace datagen
