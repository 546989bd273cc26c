/*
 * Converts map files to and from memory and keeps the current map with a ready-drawn picture of
 * its tiles. A map file is a fixed-size block, a counted list of placement records, and spawn
 * lines as text up to its end. Loading has two stages: Prepare checks and decodes into
 * temporaries, then Commit moves the result in and redraws the picture, from which DrawView shows
 * the window at the scroll position. Names are checked to be bare file names before they are
 * joined to a folder.
 */
#include "engine/StageMap.h"

#include <cstring>
#include <memory>

#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/StringList.h"

// The cells must end exactly where the kill quota begins; a changed cell count or size fails here
// at compile time instead of shifting what follows.
static_assert(mapofs::Cells + kMapCellCount * kMapCellSize == mapofs::KillQuota);
static_assert(mapofs::BossPoints + kMapPointCount * 12 + 4 == kMapBlockSize);

namespace {

void GetPoints(const uint8_t* p, std::array<TMapPos3, 8>& points) {
  // A point takes 12 bytes, with X, Y and Z at offsets 0, 4 and 8, so point 2 starts at byte 24.
  for (size_t i = 0; i < points.size(); ++i) {
    points[i].X = plat::GetI32(p + i * 12);
    points[i].Y = plat::GetI32(p + i * 12 + 4);
    points[i].Z = plat::GetI32(p + i * 12 + 8);
  }
}

void PutPoints(uint8_t* p, const std::array<TMapPos3, 8>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    plat::PutI32(p + i * 12, points[i].X);
    plat::PutI32(p + i * 12 + 4, points[i].Y);
    plat::PutI32(p + i * 12 + 8, points[i].Z);
  }
}

// A name for a log line: control bytes (NUL, line ends) become '?'.
std::string Printable(std::string s) {
  // The cast matters: where char is signed, the bytes of Japanese text from 0x80 up would be
  // negative and would all turn into '?'.
  for (char& ch : s)
    if (static_cast<uint8_t>(ch) < 0x20) ch = '?';
  return s;
}

// A name read from a map file: kept when empty or bare, else logged and
// dropped (the caller then treats it as missing).
bool CheckName(std::string& name, const std::string& fileName, const char* what) {
  // Empty passes because it means that no file is named.
  if (name.empty() || IsBareFileName(name)) return true;
  LogMapError(fileName, plat::Cp932("の") + plat::Cp932(what) + plat::Cp932("「") + Printable(name) +
                            plat::Cp932("」はファイル名として使えません"));
  name.clear();
  return false;
}

// A map file name that is not bare is logged and refused.
void RequireBareMapName(const std::string& fileName) {
  if (IsBareFileName(fileName)) return;
  LogMapError(fileName, plat::Cp932("はファイル名として使えません"));
  throw plat::EInOutError("I/O error: not a map file name: " + fileName);
}

}  // namespace

void LogMapError(const std::string& fileName, const std::string& what) {
  WriteLog(plat::Cp932("ERR:マップ") + Printable(fileName) + what);
}

// Reads kMapBlockSize bytes from p without a length check, so the caller must test the size first,
// as Prepare does.
void DecodeMapBlock(const uint8_t* p, TMapBlock& b) {
  b.Title = plat::GetShortString(p + mapofs::Title, kMapTitleCapacity);
  GetPoints(p + mapofs::ArrivalPoints, b.ArrivalPoints);
  // Each target is a length byte plus its full capacity, hence the stride of capacity + 1.
  for (size_t i = 0; i < b.ExitTargets.size(); ++i)
    b.ExitTargets[i] = plat::GetShortString(p + mapofs::ExitTargets + i * (kMapExitTargetCapacity + 1),
                                            kMapExitTargetCapacity);
  for (size_t i = 0; i < b.Cells.size(); ++i) {
    const uint8_t* c = p + mapofs::Cells + i * kMapCellSize;
    TMapFileCell& cell = b.Cells[i];
    for (size_t k = 0; k < cell.Tiles.size(); ++k) cell.Tiles[k] = plat::GetI32(c + mapofs::CellTiles + k * 4);
    cell.Attribute = c[mapofs::CellAttribute];
    cell.Exit = c[mapofs::CellExit];
  }
  b.KillQuota = plat::GetI32(p + mapofs::KillQuota);
  // Any nonzero byte counts as true, while the encoder writes 1, so decoding and encoding again
  // can change this byte.
  b.BossLast = p[mapofs::BossLast] != 0;
  b.MaxAlive = plat::GetI32(p + mapofs::MaxAlive);
  b.MusicName = plat::GetShortString(p + mapofs::MusicName, kMapMusicCapacity);
  b.MapNumber = p[mapofs::MapNumber];
  b.AreaNumber = p[mapofs::AreaNumber];
  b.GoalColumn = plat::GetI32(p + mapofs::GoalColumn);
  b.GoalRow = plat::GetI32(p + mapofs::GoalRow);
  b.ChipSheetName = plat::GetShortString(p + mapofs::ChipSheetName, kMapChipSheetCapacity);
  b.ClearNumber = p[mapofs::ClearNumber];
  GetPoints(p + mapofs::SpawnPoints, b.SpawnPoints);
  GetPoints(p + mapofs::BossPoints, b.BossPoints);
}

void EncodeMapBlock(const TMapBlock& b, uint8_t* p) {
  // Bytes that no field writes must not depend on what the buffer held before, so that the same
  // map gives the same file.
  std::fill(p, p + kMapBlockSize, uint8_t(0));
  plat::PutShortString(p + mapofs::Title, kMapTitleCapacity, b.Title);
  PutPoints(p + mapofs::ArrivalPoints, b.ArrivalPoints);
  for (size_t i = 0; i < b.ExitTargets.size(); ++i)
    plat::PutShortString(p + mapofs::ExitTargets + i * (kMapExitTargetCapacity + 1), kMapExitTargetCapacity,
                         b.ExitTargets[i]);
  for (size_t i = 0; i < b.Cells.size(); ++i) {
    uint8_t* c = p + mapofs::Cells + i * kMapCellSize;
    const TMapFileCell& cell = b.Cells[i];
    for (size_t k = 0; k < cell.Tiles.size(); ++k) plat::PutI32(c + mapofs::CellTiles + k * 4, cell.Tiles[k]);
    c[mapofs::CellAttribute] = cell.Attribute;
    c[mapofs::CellExit] = cell.Exit;
  }
  plat::PutI32(p + mapofs::KillQuota, b.KillQuota);
  p[mapofs::BossLast] = b.BossLast ? 1 : 0;
  plat::PutI32(p + mapofs::MaxAlive, b.MaxAlive);
  plat::PutShortString(p + mapofs::MusicName, kMapMusicCapacity, b.MusicName);
  p[mapofs::MapNumber] = b.MapNumber;
  p[mapofs::AreaNumber] = b.AreaNumber;
  plat::PutI32(p + mapofs::GoalColumn, b.GoalColumn);
  plat::PutI32(p + mapofs::GoalRow, b.GoalRow);
  plat::PutShortString(p + mapofs::ChipSheetName, kMapChipSheetCapacity, b.ChipSheetName);
  p[mapofs::ClearNumber] = b.ClearNumber;
  PutPoints(p + mapofs::SpawnPoints, b.SpawnPoints);
  PutPoints(p + mapofs::BossPoints, b.BossPoints);
}

std::vector<uint8_t> EncodeMapFile(const TMapBlock& block, const std::vector<TMapObjectRec>& placements,
                                   const std::vector<std::string>& spawnLines) {
  plat::ByteWriter w;
  EncodeMapBlock(block, w.Grow(kMapBlockSize));
  // The count is the only mark of where the records end and the text begins.
  w.I32(static_cast<int32_t>(placements.size()));
  for (const TMapObjectRec& rec : placements) {
    TDataFileRecord raw = EncodeMapObjectRec(rec);
    w.Raw(raw.data(), raw.size());
  }
  std::string text = plat::JoinLinesCrLf(spawnLines);
  w.Raw(text.data(), text.size());
  return std::move(w.Bytes());
}

std::vector<std::string> ReadSpawnLines(plat::ByteReader& stream) {
  // The text has no length of its own: it is all that remains, so the stream must already stand
  // just after the last placement record.
  size_t n = stream.Remaining();
  const uint8_t* p = stream.Take(n);
  return plat::SplitLines(std::string_view(reinterpret_cast<const char*>(p), n));
}

TSpawnLine ParseSpawnLine(std::string_view line) {
  TSpawnLine s;
  s.Fields = plat::SplitCommaText(line);
  if (s.Fields.empty()) return s;
  s.Stem = s.Fields[0];
  // The first field equal to "item", in either letter case, decides, and the field after it is the
  // item's name. "a,10,item,b" gives stem "a" and item "b"; "a,item" has nothing after the word,
  // so no item is set. The search includes the stem itself.
  for (size_t i = 0; i < s.Fields.size(); ++i) {
    if (!plat::SameTextAscii(s.Fields[i], "item")) continue;
    if (i + 1 < s.Fields.size()) {
      s.HasItem = true;
      s.ItemName = s.Fields[i + 1];
    }
    break;
  }
  return s;
}

bool IsBareFileName(std::string_view name) {
  // An empty name is refused, so callers that allow one test for it first. Two dots in a row are
  // refused anywhere, even inside "a..b".
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(name[i]);
    // In CP932 the second byte of a character can be 0x5C, the code of '\', as in 0x95 0x5C. Such
    // a pair is skipped whole. A lead byte without a valid trail byte is tested as a single byte,
    // and so is the one after it, so a '/' there is still refused.
    if (plat::IsLeadByte(b) && i + 1 < name.size()) {
      uint8_t t = static_cast<uint8_t>(name[i + 1]);
      if (t >= 0x40 && t <= 0xFC && t != 0x7F) {
        ++i;  // a trail byte, '\' included, is part of the character
        continue;
      }
    }
    if (b == '/' || b == '\\' || b == ':' || b == 0) return false;
  }
  return true;
}

TMAP::TMAP() {
  // The sheet has sixteen chips to a row: chip 35 is column 3, row 2, and so spans (48, 32) to
  // (64, 48).
  for (int32_t t = 0; t < kMapChipCount; ++t)
    ChipRects[size_t(t)] = MakeRect((t % 16) * 16, (t / 16) * 16, (t % 16) * 16 + 16, (t / 16) * 16 + 16);
}

TMAP::TMAP(TK5GL2DEngine* engine, TK5GL2DSurface* target) : TMAP() {
  Engine = engine;
  Target = target;
  // Without an engine there is neither sheet nor picture; map data can still be loaded, and the
  // drawing methods return at once.
  if (Engine != nullptr) {
    ChipSheet = LoadChipSheet(DefaultChipFile);
    MapSurface = Engine->CreateSurface(kMapWidthPixels, kMapHeightPixels);
  }
}

std::unique_ptr<TK5GL2DSurface> TMAP::LoadChipSheet(const std::string& fileName) const {
  // The sheet keeps the surface's default transparent colour (index 0).
  std::unique_ptr<TK5GL2DSurface> sheet = Engine->CreateSurface(0, 0);
  sheet->LoadFromFile(GraphicsDir + fileName);
  return sheet;
}

namespace {

// Two chip sheets whose every chip shows the same pixels and transparent
// colour.
bool SameChips(TK5GL2DSurface& a, TK5GL2DSurface& b) {
  // Whatever cannot be compared byte by byte counts as different, which costs only a full redraw.
  if (a.GetBitCount() != 8 || b.GetBitCount() != 8 || !a.HasPixelStore() || !b.HasPixelStore()) return false;
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetTransparentColor() != b.GetTransparentColor())
    return false;
  // Rows are found through the offset tables and compared over the visible width alone, so the two
  // sheets may be laid out differently in memory.
  const TK5IntegerDynArray& ra = a.GetRowOffsets();
  const TK5IntegerDynArray& rb = b.GetRowOffsets();
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.GetBits() + ra[size_t(y)], b.GetBits() + rb[size_t(y)], size_t(a.GetWidth())) != 0) return false;
  return true;
}

}  // namespace

// Draws the tiles of Block into the map picture. A given list holds the tiles the picture already
// shows, and cells that match it are skipped; that is right only if they were drawn with the same
// chips. Null draws every cell.
void TMAP::RenderTiles(const std::vector<std::array<int32_t, kMapTileLayers>>* unchanged) {
  if (Engine == nullptr || MapSurface == nullptr || ChipSheet == nullptr) return;
  PictureDrawn = true;
  auto skip = [&](int32_t c, int32_t r) {
    return unchanged != nullptr && (*unchanged)[size_t(r * kMapColumns + c)] == Block.Cell(c, r).Tiles;
  };
  TK5GL2DSurface* sheet = ChipSheet.get();
  TK5GL2DSurface* picture = MapSurface.get();
  // Not cleared first: a cell without tiles shows what the picture held.
  // Each chip is the engine's colour-keyed draw (flags 0) of a 16 x 16 cell;
  // when every chip lies inside both 8-bit pictures and the picture is not
  // clipped, the rows are copied here directly, with the same result.
  const TRect clip = picture->GetClipRect();
  // The highest chip drawn is 510, at column 14, row 31, so its pixels end at y 512. A sheet of
  // 256 x 512 therefore covers every chip, and the copy loop needs no bounds checks of its own.
  const bool direct = sheet->HasPixelStore() && picture->HasPixelStore() && sheet->GetBitCount() == 8 &&
                      picture->GetBitCount() == 8 && sheet->GetWidth() >= 256 && sheet->GetHeight() >= 512 &&
                      picture->GetWidth() >= kMapWidthPixels && picture->GetHeight() >= kMapHeightPixels &&
                      clip.Left <= 0 && clip.Top <= 0 && clip.Right >= kMapWidthPixels &&
                      clip.Bottom >= kMapHeightPixels;
  if (!direct) {
    // The tiles of a cell are drawn in array order, so later layers cover earlier ones. Numbers
    // outside 0 to 510 draw nothing.
    for (int32_t r = 0; r < kMapRows; ++r)
      for (int32_t c = 0; c < kMapColumns; ++c)
        for (int32_t t : Block.Cell(c, r).Tiles)
          if (t >= 0 && t <= 510 && !skip(c, r))
            Engine->Draw(picture, c * kMapCellPixels, r * kMapCellPixels, sheet, RectToXYWH(ChipRects[size_t(t)]), 0);
    return;
  }
  // One chip row is sixteen bytes: compared with the key and merged at once.
  typedef uint8_t Row16 __attribute__((vector_size(16)));
  // The vector holds exactly one chip row only while a cell is 16 pixels wide.
  static_assert(kMapCellPixels == 16);
  const uint8_t key = uint8_t(sheet->GetTransparentColor());
  Row16 keys;
  // The key fills all sixteen bytes, so one comparison tests a whole row.
  for (int i = 0; i < 16; ++i) keys[i] = key;
  const uint8_t* sheetBits = sheet->GetBits();
  uint8_t* pictureBits = picture->GetBits();
  const TK5IntegerDynArray& sheetRows = sheet->GetRowOffsets();
  const TK5IntegerDynArray& pictureRows = picture->GetRowOffsets();
  for (int32_t r = 0; r < kMapRows; ++r)
    for (int32_t c = 0; c < kMapColumns; ++c) {
      if (skip(c, r)) continue;
      for (int32_t t : Block.Cell(c, r).Tiles) {
        if (t < 0 || t > 510) continue;
        const int32_t sx = (t % 16) * 16, sy = (t / 16) * 16;
        for (int32_t y = 0; y < kMapCellPixels; ++y) {
          const uint8_t* from = sheetBits + sheetRows[size_t(sy + y)] + sx;
          uint8_t* to = pictureBits + pictureRows[size_t(r * kMapCellPixels + y)] + c * kMapCellPixels;
          Row16 a, b;
          // Copied with memcpy because a row can start at any address, while access through a
          // vector pointer would assume 16-byte alignment.
          std::memcpy(&a, from, 16);
          std::memcpy(&b, to, 16);
          const Row16 keep = reinterpret_cast<Row16>(a == keys);  // 0xFF where the sheet shows the key
          // Chooses byte by byte: with key 0, sheet bytes 0 and 7 over picture bytes 3 and 3 give
          // masks 0xFF and 0x00, and so the result 3 and 7.
          const Row16 out = (a & ~keep) | (b & keep);
          std::memcpy(to, &out, 16);
        }
      }
    }
}

void TMAP::DrawView() {
  if (Engine == nullptr || MapSurface == nullptr || Target == nullptr) return;
  // The scroll is kept in thousandths of a pixel: 48500 shows the picture from pixel 48.
  Engine->Draw(Target, 0, 0, MapSurface.get(), MakeXYWH(ScrollX / 1000, ScrollY / 1000, kMapViewWidth, kMapViewHeight),
               dfOpaque);
}

void TMAP::LoadMap(const std::string& fileName) {
  RequireBareMapName(fileName);
  std::vector<uint8_t> raw;
  // A failed read comes out as the same exception type that Prepare throws for a bad name or size.
  try {
    raw = plat::ReadWholeFile(MapDir + fileName);
  } catch (const plat::Exception& e) {
    throw plat::EInOutError("I/O error: " + e.Message());
  }
  LoadFromMemory(fileName, raw.data(), raw.size());
}

void TMAP::LoadFromMemory(const std::string& fileName, const uint8_t* data, size_t size) {
  Commit(Prepare(fileName, data, size));
}

TMAP::Loaded TMAP::Prepare(const std::string& fileName, const uint8_t* data, size_t size) const {
  // Checked here as well because LoadFromMemory can be called without LoadMap.
  RequireBareMapName(fileName);
  if (data == nullptr || size < kMapBlockSize)
    throw plat::EInOutError("I/O error: read beyond end of file " + MapDir + fileName);
  // Everything is built into temporaries: an exception leaves the map whole.
  Loaded out;
  out.FileName = fileName;
  out.Block = std::make_unique<TMapBlock>();
  TMapBlock& block = *out.Block;
  DecodeMapBlock(data, block);
  // The results are ignored on purpose: a refused exit or music name has been cleared, and the map
  // loads without it. A refused chip sheet name further down ends the load instead.
  for (std::string& target : block.ExitTargets) CheckName(target, fileName, "出口");
  CheckName(block.MusicName, fileName, "曲");
  std::string chipName = block.ChipSheetName;
  if (!CheckName(chipName, fileName, "マップチップ"))
    throw plat::EInOutError("I/O error: not a chip sheet file name in " + fileName);
  // A name from the map gets ".bmp" added, while the default is already a complete file name.
  // Without an engine the sheet stays null, and Commit then keeps the one it has.
  if (Engine != nullptr)
    out.ChipSheet = LoadChipSheet(chipName.empty() ? std::string(DefaultChipFile) : chipName + ".bmp");
  out.Nav = std::make_unique<TMapNav>();
  std::array<uint8_t, kMapCellCount> attributes;
  // The navigation data is built from the attribute bytes alone, so they are gathered into one
  // flat array in cell order.
  for (size_t i = 0; i < attributes.size(); ++i) attributes[i] = block.Cells[i].Attribute;
  out.Nav->Build(attributes);
  return out;
}

void TMAP::Commit(Loaded&& loaded) {
  if (loaded.Block == nullptr || loaded.Nav == nullptr) return;
  // The cells drawn last time with the same chips need no new drawing.
  std::vector<std::array<int32_t, kMapTileLayers>> previous;
  const bool reuse = PictureDrawn && ChipSheet != nullptr &&
                     (loaded.ChipSheet == nullptr || SameChips(*ChipSheet, *loaded.ChipSheet));
  if (reuse) {
    // The old tiles must be copied out before Block is replaced below, or there would be nothing
    // left to compare with.
    previous.resize(Block.Cells.size());
    for (size_t i = 0; i < previous.size(); ++i) previous[i] = Block.Cells[i].Tiles;
  }
  Block = std::move(*loaded.Block);
  // Assigns only the TMapNav part of this object; the other members keep their values.
  static_cast<TMapNav&>(*this) = std::move(*loaded.Nav);
  if (loaded.ChipSheet != nullptr) ChipSheet = std::move(loaded.ChipSheet);
  MapName = loaded.FileName;
  // UpdateExits later uses this number to pick the row of the progress table.
  if (CurrentGame != nullptr) CurrentGame->MapNo = Block.MapNumber;
  // Has to follow the replacement of both Block and the chip sheet, since it draws from them.
  RenderTiles(reuse ? &previous : nullptr);
  WriteLog(plat::Cp932("マップ") + MapName + plat::Cp932("を読み込みました"));
}

void TMAP::SetScroll(bool redraw) {
  // Callers may leave the scroll out of range and let this bring it back: -500 becomes 0, and
  // anything above the maximum becomes the maximum.
  ScrollX = std::min(std::max(ScrollX, 0), MaxScrollX);
  ScrollY = std::min(std::max(ScrollY, 0), MaxScrollY);
  if (redraw) DrawView();
}

TMapFileCell TMAP::GetFileCell(int32_t column, int32_t row) const {
  // A position outside the map answers with the first cell, not an empty one, so a caller that
  // must tell the two apart has to test the range itself.
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return Block.Cells[0];
  return Block.Cell(column, row);
}

// Lasts until the next UpdateExits, which sets every flag afresh.
void TMAP::OpenAllExits() { ExitOpenFlags.fill(true); }

void TMAP::UpdateExits(const TProgressTable& progress) {
  const uint8_t mapNo = CurrentGame != nullptr ? static_cast<uint8_t>(CurrentGame->MapNo) : 0;
  for (int32_t i = 0; i < kMapExitCount; ++i) {
    // Closed unless everything below succeeds: an empty or unusable name, or a target file that
    // cannot be read, leaves the exit shut.
    ExitOpenFlags[size_t(i)] = false;
    const std::string& target = Block.ExitTargets[size_t(i)];
    if (target.empty() || !IsBareFileName(target)) continue;
    uint8_t area = 0;
    // One byte at a fixed offset is enough, so the target map is not loaded. The exit is then open
    // if the progress table has the entry for this map and the target's area set.
    if (plat::ReadFileAt(MapDir + target + ".map", mapofs::AreaNumber, &area, 1) != 1) continue;
    ExitOpenFlags[size_t(i)] = progress[mapNo][area];
  }
}
