// The map loader, the placement records and the spawn lines never read
// outside their data, whatever the map file holds; a failed load leaves the
// map usable. The map is decoded from memory, as a map change does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataFileList.h"
#include "engine/Globals.h"
#include "engine/StageMap.h"
#include "platform/Bmp8.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

std::string Folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/sb_map_fuzz_XXXXXX";
    std::string d = ::mkdtemp(tmpl);
    // Removed when the run ends.
    static const struct Remove {
      std::string path;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remove{d};
    d += '/';
    SetFolders(d);
    plat::CreateDirectory(MapDir);
    plat::CreateDirectory(GraphicsDir);
    // Chip sheets: the default one and "c", which the fuzzed map may name.
    std::vector<uint8_t> px(256 * 512);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i / 4096);
    std::array<plat::RGBQuad, 256> colors{};
    plat::Image8 img{px.data(), 256, 512, 256, colors.data()};
    plat::WriteFileAtomic(GraphicsDir + "MAP_CHIP01.bmp", plat::EncodeBmp8(img));
    plat::WriteFileAtomic(GraphicsDir + "c.bmp", plat::EncodeBmp8(img));
    // Exit targets the fuzzed map may name: a whole map and a short one.
    TMapBlock t;
    t.AreaNumber = 3;
    plat::WriteFileAtomic(MapDir + "t.map", EncodeMapFile(t, {}, {"zako1"}));
    std::vector<uint8_t> s = EncodeMapFile(t, {}, {});
    s.resize(40000);
    plat::WriteFileAtomic(MapDir + "s.map", s);
    return d;
  }();
  return dir;
}

int32_t Take32(const uint8_t*& p, const uint8_t* end) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && p < end; ++i) v |= uint32_t(*p++) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Folder();
  static std::unique_ptr<TK5GL2DEngine> engine = MakeEngine8();
  static std::unique_ptr<TK5GL2DSurface> target = engine->CreateSurface(320, 240);
  static TMAP drawn(engine.get(), target.get());
  static TMAP plain;
  static auto progress = std::make_unique<TProgressTable>();
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  TMAP& map = (flags & 0x1C) == 0x04 ? drawn : plain;  // drawing is slow: one run in eight
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;

  // The fuzzed bytes go where the loader looks: the head of the block (title,
  // arrivals, exit targets), its tail (parameters and names), one byte per
  // cell, then the placement count, records and spawn text. Cells the input
  // does not reach are floor without tiles, as most cells of a map are.
  static const std::vector<uint8_t> blank = [] {
    std::vector<uint8_t> b(kMapBlockSize, 0);
    for (size_t i = 0; i < size_t(kMapCellCount); ++i) {
      uint8_t* cell = b.data() + mapofs::Cells + i * kMapCellSize;
      for (int k = 0; k < kMapTileLayers; ++k) plat::PutI32(cell + 4 * k, -1);
      cell[mapofs::CellAttribute] = 1;
    }
    return b;
  }();
  static std::vector<uint8_t> file;
  file = blank;
  auto fill = [&](size_t at, size_t n) {
    for (size_t i = 0; i < n && p < end; ++i) file[at + i] = *p++;
  };
  fill(0, mapofs::Cells);
  fill(mapofs::KillQuota, kMapBlockSize - mapofs::KillQuota);
  for (size_t i = 0; i < size_t(kMapCellCount) && p < end; ++i, ++p) {
    uint8_t* cell = file.data() + mapofs::Cells + i * kMapCellSize;
    cell[mapofs::CellAttribute] = *p & 1;
    cell[mapofs::CellExit] = (*p >> 1) & 7;
    plat::PutI32(cell, (*p & 0x80) ? -1 : int32_t(*p) * 5);
  }
  file.insert(file.end(), p, end);
  if (flags & 1) file.resize(size_t(flags >> 1) * kMapBlockSize / 100);

  static unsigned runs = 0;
  if (++runs % 256 == 0) plat::RemoveFile(ExePath + "RIMLOG.txt");  // the log stays small
  const char* name = (flags & 0x18) == 0x18 ? "a/../f.map" : (flags & 2) ? "f.map" : "F.MAP";
  try {
    map.LoadFromMemory(name, file.data(), file.size());
  } catch (const plat::Exception&) {
  }
  map.UpdateExits(*progress);
  map.OpenAllExits();
  for (int i = -1; i <= 8; ++i) map.ExitOpen(i);

  // Queries with coordinates from the data's first bytes.
  const uint8_t* q = data;
  for (int k = 0; k < 4; ++k) {
    int32_t a = Take32(q, end), b = Take32(q, end), c = Take32(q, end), d = Take32(q, end);
    map.GetFileCell(a, b);
    map.IsFloor(a, b);
    map.FloorAt(c, d);
    map.ObstacleAt(a, d);
    map.IsBlockedCell(c, b);
    TLineWalk w;
    map.WalkLine(a, b, c, d, w);
    TPoint e;
    map.TraceLine({a, b}, {c, d}, e);
    map.TraceLinePx(a, b, c, d, e);
    map.LineClearPx(a, b, c, d);
    map.TraceToObstacle(a, b, c, d);
    map.ScrollX = a;
    map.ScrollY = b;
    map.SetScroll(k == 3);
  }
  for (int32_t i = 0; i <= map.ObstacleCount; ++i) {
    TPointList* list = map.Corners.GetList(i);
    if (list != nullptr) list->GetPoint(list->PointCount());
  }

  TDataFileList list;
  plat::ByteReader stream(file);
  if (file.size() >= kMapPlacementOffset) {
    stream.Seek(kMapPlacementOffset);
    list.LoadFromStream(stream);
    for (int32_t i = 0; i < list.Count(); ++i) list.Record(i);
    for (const std::string& line : ReadSpawnLines(stream)) ParseSpawnLine(line);
  }
  return 0;
}
