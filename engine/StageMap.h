// The stage map: the map file's layout (shared by the loader and the data
// generator), the spawn lines, and TMAP, the one map object of a world.
#pragma once
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataFileList.h"
#include "engine/MapNav.h"
#include "engine/Utilities.h"
#include "gfx/EngineInterface.h"
#include "platform/Bytes.h"

// ---- Map file layout (little-endian, no header) ----

constexpr size_t kMapBlockSize = 48560;       // the fixed block
constexpr size_t kMapCellSize = 20;
constexpr size_t kMapPlacementOffset = kMapBlockSize;  // Int32 count, then the records
constexpr int32_t kMapExitCount = 8;
constexpr int32_t kMapPointCount = 8;
constexpr int32_t kMapTileLayers = 4;
constexpr int32_t kMapChipCount = 512;  // chips 0..510 are drawn
constexpr int32_t kMapWidthPixels = kMapColumns * kMapCellPixels;   // 1,280
constexpr int32_t kMapHeightPixels = kMapRows * kMapCellPixels;     // 480
constexpr int32_t kMapViewWidth = 320;
constexpr int32_t kMapViewHeight = 200;

namespace mapofs {
constexpr size_t Title = 0;             // ShortString[35]
constexpr size_t ArrivalPoints = 36;    // 8 x (X, Y, Z) pixels
constexpr size_t ExitTargets = 132;     // 8 x ShortString[8]
constexpr size_t Cells = 204;           // 2,400 x 20 bytes
constexpr size_t KillQuota = 48204;
constexpr size_t BossLast = 48208;
constexpr size_t MaxAlive = 48212;
constexpr size_t MusicName = 48216;     // ShortString[65]
constexpr size_t MapNumber = 48282;
constexpr size_t AreaNumber = 48283;
constexpr size_t GoalColumn = 48284;
constexpr size_t GoalRow = 48288;
constexpr size_t ChipSheetName = 48296; // ShortString[65]
constexpr size_t ClearNumber = 48362;
constexpr size_t SpawnPoints = 48364;   // 8 x (X, Y, Z) cells
constexpr size_t BossPoints = 48460;    // 8 x (X, Y, Z) cells
// Within a cell.
constexpr size_t CellTiles = 0;
constexpr size_t CellAttribute = 17;
constexpr size_t CellExit = 18;
}  // namespace mapofs

constexpr size_t kMapTitleCapacity = 35;
constexpr size_t kMapExitTargetCapacity = 8;
constexpr size_t kMapMusicCapacity = 65;
constexpr size_t kMapChipSheetCapacity = 65;

using TMapPos3 = TPos3;

struct TMapFileCell {
  std::array<int32_t, kMapTileLayers> Tiles{-1, -1, -1, -1};  // 0..510 chip, else none
  uint8_t Attribute = 0;  // 0 blocked, else floor
  uint8_t Exit = 0;       // 0 none, 1..7 exit number
  friend bool operator==(const TMapFileCell&, const TMapFileCell&) = default;
};

// The fixed block, decoded. Reserved and padding bytes are written as 0.
struct TMapBlock {
  std::string Title;                                      // CP932
  std::array<TMapPos3, kMapExitCount> ArrivalPoints{};     // pixels, on the target map
  std::array<std::string, kMapExitCount> ExitTargets;     // map names without ".map"
  std::array<TMapFileCell, kMapCellCount> Cells{};        // index r * 80 + c
  int32_t KillQuota = 0;
  bool BossLast = false;
  int32_t MaxAlive = 0;
  std::string MusicName;
  uint8_t MapNumber = 0;
  uint8_t AreaNumber = 0;
  int32_t GoalColumn = 0;
  int32_t GoalRow = 0;
  std::string ChipSheetName;  // without ".bmp"; empty = the default sheet
  uint8_t ClearNumber = 0;
  std::array<TMapPos3, kMapPointCount> SpawnPoints{};  // cells; (0, 0, 0) = unused
  std::array<TMapPos3, kMapPointCount> BossPoints{};

  TMapFileCell& Cell(int32_t column, int32_t row) { return Cells[size_t(row * kMapColumns + column)]; }
  const TMapFileCell& Cell(int32_t column, int32_t row) const { return Cells[size_t(row * kMapColumns + column)]; }
  friend bool operator==(const TMapBlock&, const TMapBlock&) = default;
};

// p points at kMapBlockSize bytes. ShortString length bytes are clamped to
// their capacity.
void DecodeMapBlock(const uint8_t* p, TMapBlock& block);
void EncodeMapBlock(const TMapBlock& block, uint8_t* p);

// A whole map file: the block, the placement count and records, the spawn
// lines (each ended by CR LF).
std::vector<uint8_t> EncodeMapFile(const TMapBlock& block, const std::vector<TMapObjectRec>& placements,
                                   const std::vector<std::string>& spawnLines);

// ---- Spawn lines ----

// The rest of the stream from its position, as text lines (CR LF, LF or CR).
std::vector<std::string> ReadSpawnLines(plat::ByteReader& stream);

// One spawn line split as comma text (commas or blanks separate fields,
// double quotes protect them). The enemy stem is field 0; the field after
// the first "item" (any case) names the item carried.
struct TSpawnLine {
  std::vector<std::string> Fields;
  std::string Stem;      // field 0; empty for a blank line
  std::string ItemName;  // empty when no item is named
  bool HasItem = false;
  // A line without fields: it is consumed without effect.
  bool Blank() const { return Fields.empty(); }
};
TSpawnLine ParseSpawnLine(std::string_view line);

// A name used inside a data folder as it stands: not empty, no folder
// separator ('/' or a '\' that is not a trail byte), no "..", no ':' and no NUL.
bool IsBareFileName(std::string_view name);

// Logs "ERR:マップ" + fileName + what (what in CP932); control bytes of the
// name are shown as '?'.
void LogMapError(const std::string& fileName, const std::string& what);

// ---- The map object ----

// Visited flags of the player's progress record, [MapNumber][AreaNumber].
using TProgressTable = std::array<std::array<bool, 256>, 256>;

class TMAP : public TMapNav {
 public:
  // Stores both, loads the default chip sheet from the graphics folder
  // (raises when it cannot be read) and creates the 1,280 x 480 map picture.
  TMAP(TK5GL2DEngine* engine, TK5GL2DSurface* target);
  // A map without engine: files, queries and exits only, nothing is drawn.
  TMAP();
  TMAP(const TMAP&) = delete;
  TMAP& operator=(const TMAP&) = delete;

  // Everything a load builds, ready to be committed (see Prepare).
  struct Loaded {
    std::string FileName;
    std::unique_ptr<TMapBlock> Block;
    std::unique_ptr<TMapNav> Nav;
    std::unique_ptr<TK5GL2DSurface> ChipSheet;
  };

  // Loads MapDir + fileName (with ".map"). Raises plat::EInOutError when the
  // file is missing, shorter than the block or not a bare name; a failed load
  // leaves the previous map as it was.
  void LoadMap(const std::string& fileName);
  // The same from the file's bytes, already read (fileName names it).
  void LoadFromMemory(const std::string& fileName, const uint8_t* data, size_t size);
  // The two halves of a load: Prepare decodes the bytes and builds the block,
  // the navigation data and the chip sheet without touching the map (it
  // raises as LoadMap does); Commit installs them, sets MapNo, renders the
  // tiles and logs the load, and never raises.
  Loaded Prepare(const std::string& fileName, const uint8_t* data, size_t size) const;
  void Commit(Loaded&& loaded);
  // Clamps the scroll to 0..MaxScroll; with redraw copies the view.
  void SetScroll(bool redraw);
  // Copies the 320 x 200 window of the map picture at the scroll position
  // opaquely to (0, 0) of Target.
  void DrawView();

  // A copy of the cell; the copy of cell (0, 0) outside the grid.
  TMapFileCell GetFileCell(int32_t column, int32_t row) const;

  // Exit-open flags (index = exit number).
  // Exit i is open when its target map file exists and holds the area byte,
  // and progress[MapNo][that map's AreaNumber] is set. Only that byte of
  // each target is read; a missing or short target leaves its exit closed.
  void UpdateExits(const TProgressTable& progress);
  // Sets all eight flags. An exit whose target cannot be loaded is found out
  // when it is taken.
  void OpenAllExits();
  // False outside 0..7.
  bool ExitOpen(int32_t index) const {
    return index >= 0 && index < kMapExitCount && ExitOpenFlags[size_t(index)];
  }

  TK5GL2DEngine* Engine = nullptr;  // not owned
  // Chip t at ((t mod 16) * 16, (t div 16) * 16), 16 x 16: the sheet is 16 x 32 chips.
  std::array<TRect, kMapChipCount> ChipRects{};
  std::array<bool, kMapExitCount> ExitOpenFlags{};
  std::unique_ptr<TK5GL2DSurface> ChipSheet;
  std::unique_ptr<TK5GL2DSurface> MapSurface;
  std::string MapName;  // the file name last loaded, as passed
  TMapBlock Block;
  int32_t MaxScrollX = (kMapWidthPixels - kMapViewWidth) * 1000;  // 960,000
  int32_t MaxScrollY = (kMapHeightPixels - 192) * 1000;           // 288,000
  int32_t ScrollX = 0;  // camera, 1/1000 pixel
  int32_t ScrollY = 0;
  TK5GL2DSurface* Target = nullptr;  // the world's back buffer, not owned

 private:
  std::unique_ptr<TK5GL2DSurface> LoadChipSheet(const std::string& fileName) const;
  // Draws the tiles of every cell, or of the cells whose tiles differ from
  // those of unchanged (when given): drawing a cell's layers again over
  // their own result changes nothing.
  void RenderTiles(const std::vector<std::array<int32_t, kMapTileLayers>>* unchanged = nullptr);
  // The picture holds the tiles of Block drawn with ChipSheet.
  bool PictureDrawn = false;
};
