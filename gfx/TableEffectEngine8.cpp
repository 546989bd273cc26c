// The 8-bit table-effect engine: pixel primitives, palette, colour cube and
// effect tables with their cache files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "gfx/TableEffectEngine8.h"
#include "gfx/PixelLoops.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

namespace k5 {

using plat::Div;
using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

// ---- program-wide palette ----

namespace {

// The one palette of the process and its handle. Handle 0 means that no palette load has been
// tried since the last Reset.
struct SharedPalette {
  TK5LogPalette pal;
  TK5PaletteHandle handle = 0;
  TK5PaletteHandle nextHandle = 1;
  SharedPalette() { Reset(); }
  // Restores a grey ramp, index i becoming (i, i, i). nextHandle is left alone, so a handle given
  // out before a reset is not soon given out again.
  void Reset() {
    pal.palVersion = 0x0300;
    pal.palNumEntries = 256;
    for (int i = 0; i < 256; ++i) pal.palPalEntry[size_t(i)] = plat::PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    handle = 0;
  }
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
SharedPalette& Shared() {
  static SharedPalette p;
  return p;
}

// Both marks are written as 12 bytes but compared over the first 11, so the last letter does not
// count. They already differ at index 9, 'P' against 'E'.
constexpr char kPaletteMagic[12] = {'K', '5', 'G', 'R', '8', ' ', '1', 'P', ' ', 'P', 'a', 'l'};
constexpr char kEffectMagic[12] = {'K', '5', 'G', 'R', '8', ' ', '1', 'P', ' ', 'E', 'f', 'e'};
// Two bytes of version, two of entry count, then 256 entries of four bytes: 1028 in all.
constexpr size_t kLogPaletteBytes = 4 + 256 * 4;

// Reads a palette cache or the colour table of an 8-bit bitmap into pal.
bool ReadPaletteFromStream(TK5Stream& stream, TK5LogPalette& pal) {
  // These 12 bytes decide the format. Nothing seeks back, so the bitmap branch goes on from byte
  // 12.
  uint8_t head[12];
  if (stream.Read(head, 12) != 12) return false;
  if (std::memcmp(head, kPaletteMagic, 11) == 0) {
    uint8_t buf[kLogPaletteBytes];
    size_t n = stream.Read(buf, sizeof buf);
    // What arrived overwrites pal, as a partial record read would.
    if (n >= 2) pal.palVersion = uint16_t(buf[0] | (buf[1] << 8));
    // The count is capped at 256 but does not limit the loop below, which takes as many entries as
    // arrived.
    if (n >= 4) pal.palNumEntries = std::min<uint16_t>(uint16_t(buf[2] | (buf[3] << 8)), 256);
    // Only whole entries are taken: with n = 10, entry 0 ends at byte 8 and is stored, while entry
    // 1 would end at 12 and is left as it was.
    for (size_t i = 0; i < 256 && 4 + i * 4 + 4 <= n; ++i) {
      const uint8_t* e = buf + 4 + i * 4;
      pal.palPalEntry[i] = plat::PaletteEntry{e[0], e[1], e[2], e[3]};
    }
    // False here can still mean that pal was partly changed.
    return n == sizeof buf;
  }
  // The last two bytes of the 14-byte bitmap file header; the 40-byte info header follows, with
  // its bit count at offset 14.
  uint8_t rest[2];
  if (stream.Read(rest, 2) != 2) return false;
  uint8_t info[40];
  if (stream.Read(info, 40) != 40) return false;
  if ((info[14] | (info[15] << 8)) != 8) return false;
  uint8_t colors[1024];
  if (stream.Read(colors, 1024) != 1024) return false;
  // A bitmap stores blue first, so the channels are swapped round, and each entry gets flags 4
  // whatever its fourth byte was. On this path pal changes only once the full table has arrived.
  for (size_t i = 0; i < 256; ++i)
    pal.palPalEntry[i] = plat::PaletteEntry{colors[i * 4 + 2], colors[i * 4 + 1], colors[i * 4], 4};
  return true;
}

}  // namespace

// The live palette, not a copy: a write through this reference affects all users at once and does
// not change the handle.
TK5LogPalette& SharedLogPalette() { return Shared().pal; }
TK5PaletteHandle SharedPaletteHandle() { return Shared().handle; }
void InitSharedPalette() { Shared().Reset(); }

// ---- surface ----

TK5GL2D8BitsTableEffectSurface::TK5GL2D8BitsTableEffectSurface(int32_t w, int32_t h) : TK5GL2DBaseSurface(w, h, 8) {
  // The surface takes its own copy of the shared colours as they stand now, with blue first as
  // RGBQuad wants. They are in place before Resize runs.
  std::vector<plat::RGBQuad>& colors = HeaderColors();
  colors.resize(256);
  const TK5LogPalette& pal = SharedLogPalette();
  for (size_t i = 0; i < 256; ++i) {
    const plat::PaletteEntry& e = pal.palPalEntry[i];
    colors[i] = plat::RGBQuad{e.blue, e.green, e.red, e.flags};
  }
  Resize(w, h);
}

namespace {

// The text is converted to code page 932 before it is thrown; where is appended unconverted, so it
// should stay plain ASCII.
[[noreturn]] void LoadError(const char* utf8Text, const char* where) {
  throw EK5GL2DSurfaceException(plat::Cp932(utf8Text) + " in " + where);
}

}  // namespace

// Reads the 8-bit uncompressed bitmap at the start of the stream. Shared
// with the 24-bit surface, which converts each row through the colour table.
void LoadBitmap8(TK5GL2DBaseSurface& s, TK5Stream& stream, const char* where, bool copyColors,
                 StoreRowFn storeRow) {
  // The old pixels go before anything is checked, so a load that throws does not leave the
  // previous image behind.
  s.FreeResources();
  uint8_t fileHeader[14];
  if (stream.Read(fileHeader, 14) != 14) LoadError("FileHeaderの読み込みに失敗しました", where);
  uint8_t info[40];
  if (stream.Read(info, 40) != 40) LoadError("BMPインフォヘッダの読み込みに失敗しました", where);
  // Header numbers are little-endian. Each byte is widened to unsigned first, so that shifting the
  // top byte by 24 cannot overflow a signed int.
  uint32_t compression = uint32_t(info[16]) | (uint32_t(info[17]) << 8) | (uint32_t(info[18]) << 16) |
                         (uint32_t(info[19]) << 24);
  if (compression != 0) LoadError("圧縮形式BITMAPの読み込みはサポートされていません", where);
  if ((info[14] | (info[15] << 8)) != 8) LoadError("8Bitカラー以外の読み込みはサポートしていません", where);
  std::array<plat::RGBQuad, 256> colors;
  uint8_t table[1024];
  // The table is read as 256 full entries; the colour count in the info header is not consulted.
  if (stream.Read(table, 1024) != 1024) LoadError("BITMAPのパレットの読み込みに失敗しました", where);
  for (size_t i = 0; i < 256; ++i) colors[i] = plat::RGBQuad{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], table[i * 4 + 3]};
  int32_t w = int32_t(uint32_t(info[4]) | (uint32_t(info[5]) << 8) | (uint32_t(info[6]) << 16) | (uint32_t(info[7]) << 24));
  int32_t h = int32_t(uint32_t(info[8]) | (uint32_t(info[9]) << 8) | (uint32_t(info[10]) << 16) | (uint32_t(info[11]) << 24));
  uint32_t offBits = uint32_t(fileHeader[10]) | (uint32_t(fileHeader[11]) << 8) | (uint32_t(fileHeader[12]) << 16) |
                     (uint32_t(fileHeader[13]) << 24);
  // Same size: Resize would keep the store that was just released, so make it again.
  if (w == s.GetWidth() && h == s.GetHeight() && w > 0 && h > 0) {
    s.CreatePixelStore(w, h);
  } else {
    s.Resize(w, h);
  }
  // The 8-bit surface asks for the file's colours in its own header. A caller that passes false
  // gets them only through storeRow.
  if (copyColors) {
    std::vector<plat::RGBQuad>& header = s.HeaderColors();
    for (size_t i = 0; i < header.size() && i < 256; ++i) header[i] = colors[i];
  }
  if (!s.HasPixelStore()) return;
  // The length of a row in the file, at one byte a pixel, whatever the depth of the surface being
  // filled.
  size_t rowBytes = size_t(TK5GL2DBaseSurface::CalcPitch(s.GetWidth(), 1));
  std::vector<uint8_t> row(rowBytes);
  // offBits is used as an absolute position, which is why the bitmap has to begin at position 0 of
  // the stream.
  stream.Seek(offBits);
  // Bitmap rows run from the bottom up: with a height of 3, the first row read goes to y = 2 and
  // the last to y = 0. A short read throws with the lower rows already stored.
  for (int32_t y = s.GetHeight() - 1; y >= 0; --y) {
    if (stream.Read(row.data(), rowBytes) != rowBytes) LoadError("BMPのビットイメージの読み込みに失敗しました", where);
    storeRow(s, y, row.data(), colors.data());
  }
}

void TK5GL2D8BitsTableEffectSurface::Load(TK5Stream& stream) {
  LoadBitmap8(*this, stream, "TK5GL2D8BitsTableEffectSurface.Load", true,
              [](TK5GL2DBaseSurface& s, int32_t y, const uint8_t* row, const plat::RGBQuad*) {
                // Copies a whole pitch, padding included, so the pitch must not exceed the
                // CalcPitch(width, 1) bytes held in row.
                std::memcpy(s.GetBits() + s.GetRowOffsets()[size_t(y)], row, size_t(s.GetPitch()));
              });
}

void TK5GL2D8BitsTableEffectSurface::Save(TK5Stream&) {}

// ---- engine: tables and palette ----

TK5GL2D8BitsTableEffectEngine::TK5GL2D8BitsTableEffectEngine()
    : colorCube_(std::make_unique<TColorCube>()),
      blendTables_(std::make_unique<TEffectTables>()),
      addTables_(std::make_unique<TEffectTables>()),
      multiplyTables_(std::make_unique<TEffectTables>()) {}

// This order is also the layout of the effect cache, shared by its load and save. Changing it
// makes existing caches load into the wrong tables.
std::array<std::span<uint8_t>, 4> TK5GL2D8BitsTableEffectEngine::Blocks() {
  return {std::span<uint8_t>(*colorCube_), std::span<uint8_t>(*blendTables_), std::span<uint8_t>(*addTables_),
          std::span<uint8_t>(*multiplyTables_)};
}

std::unique_ptr<TK5GL2DEngine> MakeEngine8() { return std::make_unique<TK5GL2D8BitsTableEffectEngine>(); }

std::unique_ptr<TK5GL2DSurface> TK5GL2D8BitsTableEffectEngine::CreateSurface(int32_t w, int32_t h) {
  return std::make_unique<TK5GL2D8BitsTableEffectSurface>(w, h);
}

// A new handle is issued even when the read fails, as the palette may have changed in part. The
// cube and effect tables are not touched: they match the new colours only after BuildEffectTables
// or LoadEffectFromStream.
bool TK5GL2D8BitsTableEffectEngine::LoadPaletteFromStream(TK5Stream& stream) {
  bool ok = ReadPaletteFromStream(stream, Shared().pal);
  Shared().handle = Shared().nextHandle++;
  return ok;
}

// Writes the record byte by byte in the little-endian layout that ReadPaletteFromStream expects,
// so the file does not depend on struct padding.
bool TK5GL2D8BitsTableEffectEngine::SavePaletteToStream(TK5Stream& stream) {
  uint8_t buf[kLogPaletteBytes];
  const TK5LogPalette& pal = Shared().pal;
  buf[0] = uint8_t(pal.palVersion);
  buf[1] = uint8_t(pal.palVersion >> 8);
  buf[2] = uint8_t(pal.palNumEntries);
  buf[3] = uint8_t(pal.palNumEntries >> 8);
  for (size_t i = 0; i < 256; ++i) {
    const plat::PaletteEntry& e = pal.palPalEntry[i];
    buf[4 + i * 4] = e.red;
    buf[5 + i * 4] = e.green;
    buf[6 + i * 4] = e.blue;
    buf[7 + i * 4] = e.flags;
  }
  if (stream.Write(kPaletteMagic, 12) != 12) return false;
  return stream.Write(buf, sizeof buf) == sizeof buf;
}

// Reads into a local palette, so the shared one is not disturbed. Flags count too: the colour
// table of a bitmap, read with flags 4, never equals the grey ramp of a reset, whose flags are 0.
bool TK5GL2D8BitsTableEffectEngine::SamePaletteInStream(TK5Stream& stream) {
  TK5LogPalette local;
  if (!ReadPaletteFromStream(stream, local)) return false;
  const TK5LogPalette& pal = Shared().pal;
  for (size_t i = 0; i < 256; ++i) {
    const plat::PaletteEntry& a = local.palPalEntry[i];
    const plat::PaletteEntry& b = pal.palPalEntry[i];
    if (a.red != b.red || a.green != b.green || a.blue != b.blue || a.flags != b.flags) return false;
  }
  return true;
}

// The blocks are read straight into the live tables, so a short file leaves some new and some old
// data; after false the tables need a rebuild. The cache does not name its palette, so the caller
// must know that the two belong together.
bool TK5GL2D8BitsTableEffectEngine::LoadEffectFromStream(TK5Stream& stream) {
  uint8_t head[12];
  if (stream.Read(head, 12) != 12) return false;
  if (std::memcmp(head, kEffectMagic, 11) != 0) return false;
  for (std::span<uint8_t> block : Blocks()) {
    if (stream.Read(block.data(), block.size()) != block.size()) return false;
  }
  return true;
}

bool TK5GL2D8BitsTableEffectEngine::SaveEffectToStream(TK5Stream& stream) {
  if (stream.Write(kEffectMagic, 12) != 12) return false;
  for (std::span<uint8_t> block : Blocks()) {
    if (stream.Write(block.data(), block.size()) != block.size()) return false;
  }
  return true;
}

TK5LogPalette* TK5GL2D8BitsTableEffectEngine::GetLogPalette() { return &Shared().pal; }
TK5PaletteHandle TK5GL2D8BitsTableEffectEngine::GetPaletteHandle() { return Shared().handle; }

// Keeps the top five bits of each channel and looks up the nearest palette index: (255, 128, 8)
// becomes 31, 16, 1 and cell 31744 + 512 + 1 = 32257. The cube must have been built or loaded
// first.
int32_t TK5GL2D8BitsTableEffectEngine::RGBToColor(uint8_t r, uint8_t g, uint8_t b) {
  return (*colorCube_)[size_t((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3))];
}

void TK5GL2D8BitsTableEffectEngine::ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) {
  // The mask keeps any colour value inside the palette; -1 reads entry 255.
  const plat::PaletteEntry& e = Shared().pal.palPalEntry[size_t(color & 255)];
  r = e.red;
  g = e.green;
  b = e.blue;
}

// ---- effect-table build ----

namespace {

// Nearest palette index by squared distance, lowest index on ties: the
// search runs over the entries that can be nearest somewhere in the query's
// 8 x 8 x 8 cell, in index order, which gives the result of a search over
// all 256 entries.
class NearestSearch {
 public:
  // Channels are copied out, so later palette changes are not seen. A start of -1 marks a cell
  // whose candidate list has not been made yet.
  explicit NearestSearch(const TK5LogPalette& pal) {
    for (size_t i = 0; i < 256; ++i) {
      r_[i] = pal.palPalEntry[i].red;
      g_[i] = pal.palPalEntry[i].green;
      b_[i] = pal.palPalEntry[i].blue;
    }
    start_.assign(kCells, -1);
    count_.assign(kCells, 0);
  }

  // Each channel must lie in 0 to 255. (200, 100, 50) falls in cell (25 * 32 + 12) * 32 + 6 =
  // 25990, whose list is made on the first query and reused afterwards.
  uint8_t Find(int32_t R, int32_t G, int32_t B) {
    size_t cell = size_t(((R >> kShift) * kSide + (G >> kShift)) * kSide + (B >> kShift));
    if (start_[cell] < 0) MakeCell(cell);
    // Taken only after MakeCell, because growing cand_ can move its storage.
    const uint8_t* c = cand_.data() + start_[cell];
    size_t n = count_[cell];
    int32_t best = INT32_MAX;
    uint8_t index = 0;
    for (size_t k = 0; k < n; ++k) {
      size_t i = c[k];
      int32_t dr = r_[i] - R, dg = g_[i] - G, db = b_[i] - B;
      int32_t dist = dr * dr + dg * dg + db * db;
      // Candidates come in rising index order, so a strict comparison leaves a tie with the lowest
      // index.
      if (dist < best) {
        best = dist;
        index = uint8_t(i);
        if (dist == 0) break;
      }
    }
    return index;
  }

 private:
  static constexpr int32_t kShift = 3;
  static constexpr int32_t kSide = 256 >> kShift;
  static constexpr int32_t kSpan = (1 << kShift) - 1;
  static constexpr size_t kCells = size_t(kSide) * kSide * kSide;

  // Squared distance on one axis from p to the nearest point of lo..hi; MaxSq takes the farthest,
  // which is one of the ends. For p = 10 and 16..23 they give 36 and 169.
  static int32_t MinSq(int32_t p, int32_t lo, int32_t hi) {
    if (p < lo) return (lo - p) * (lo - p);
    if (p > hi) return (p - hi) * (p - hi);
    return 0;
  }
  static int32_t MaxSq(int32_t p, int32_t lo, int32_t hi) {
    return std::max((p - lo) * (p - lo), (p - hi) * (p - hi));
  }

  // Unpacks the index into the cell's low corner, then bounds each entry's distance to the points
  // of the cell.
  void MakeCell(size_t cell) {
    int32_t rl = int32_t(cell / (kSide * kSide)) << kShift, gl = int32_t((cell / kSide) % kSide) << kShift,
            bl = int32_t(cell % kSide) << kShift;
    int32_t dmin[256];
    int32_t threshold = INT32_MAX;
    for (size_t i = 0; i < 256; ++i) {
      dmin[i] = MinSq(r_[i], rl, rl + kSpan) + MinSq(g_[i], gl, gl + kSpan) + MinSq(b_[i], bl, bl + kSpan);
      int32_t dmax = MaxSq(r_[i], rl, rl + kSpan) + MaxSq(g_[i], gl, gl + kSpan) + MaxSq(b_[i], bl, bl + kSpan);
      // Some entry is within threshold of every point in the cell, so an entry whose least
      // distance is greater can never win there. Equality is kept below, since a tie may go to the
      // lower index; the entry that set the threshold always qualifies, so no list is empty.
      threshold = std::min(threshold, dmax);
    }
    start_[cell] = int32_t(cand_.size());
    for (size_t i = 0; i < 256; ++i)
      if (dmin[i] <= threshold) cand_.push_back(uint8_t(i));
    // A list can hold all 256 entries, one more than a byte can count.
    count_[cell] = uint16_t(cand_.size() - size_t(start_[cell]));
  }

  int32_t r_[256], g_[256], b_[256];
  // Offsets into cand_ rather than pointers, so they stay valid as it grows.
  std::vector<int32_t> start_;
  std::vector<uint16_t> count_;
  std::vector<uint8_t> cand_;
};

// num / den (both >= 0) rounded to the nearest integer, ties to even: the
// value SafeRound gives for the quotient, which is exact or lies at least
// 1 / den away from a half.
inline int32_t RoundRatioEven(int32_t num, int32_t den) {
  // 24 / 16 has q = 1 and a tie, and the odd q goes up to 2; 40 / 16 ties at q = 2 and stays.
  int32_t q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

// The count wraps at 32 bits, but unsigned subtraction still gives the right time between two
// calls.
uint32_t Millis() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Derives the colour cube and the three effect table sets from the shared palette, so it must run
// after the palette is set. Timings of the stages go to DebugOutput.
bool TK5GL2D8BitsTableEffectEngine::BuildEffectTables() {
  uint32_t start = Millis(), mark = start;
  const TK5LogPalette& pal = Shared().pal;
  NearestSearch nearest(pal);
  auto elapsed = [&](uint32_t since) { DebugOutput(std::to_string(Millis() - since)); };

  uint8_t cubeValue[32];
  // Spreads 32 levels over 0 to 255 with both ends exact; level 16 gives 131.6, so 132.
  for (int32_t i = 0; i < 32; ++i) cubeValue[i] = uint8_t(SafeRound((long double)(i * 255) / 31.0L));
  for (int32_t r5 = 0; r5 < 32; ++r5)
    for (int32_t g5 = 0; g5 < 32; ++g5)
      for (int32_t b5 = 0; b5 < 32; ++b5)
        (*colorCube_)[size_t(r5 * 1024 + g5 * 32 + b5)] = nearest.Find(cubeValue[r5], cubeValue[g5], cubeValue[b5]);
  elapsed(mark);
  mark = Millis();

  uint8_t sr[256], sg[256], sb[256];
  for (size_t i = 0; i < 256; ++i) {
    sr[i] = pal.palPalEntry[i].red;
    sg[i] = pal.palPalEntry[i].green;
    sb[i] = pal.palPalEntry[i].blue;
  }
  // mix[s * 256 + t]: the channel result for source channel s over target channel t.
  std::vector<uint8_t> mix(65536);
  // For each strength f, works out all 65536 channel pairs once, then builds each palette pair
  // from three lookups in mix and one nearest-colour search.
  auto buildKind = [&](TEffectTables& tables, auto channel) {
    for (int32_t f = 1; f <= 16; ++f) {
      for (int32_t s = 0; s < 256; ++s)
        for (int32_t t = 0; t < 256; ++t) mix[size_t(s * 256 + t)] = uint8_t(channel(s, t, f));
      // Strength f lies at slot f - 1, the index that LevelIndex returns.
      uint8_t* table = tables.data() + size_t(f - 1) * kTableSize;
      for (size_t s = 0; s < 256; ++s) {
        const uint8_t* mr = mix.data() + size_t(sr[s]) * 256;
        const uint8_t* mg = mix.data() + size_t(sg[s]) * 256;
        const uint8_t* mb = mix.data() + size_t(sb[s]) * 256;
        // Rows go by source index and columns by target index; Writer8 reads the tables in the
        // same order.
        uint8_t* out = table + s * 256;
        for (size_t t = 0; t < 256; ++t) out[t] = nearest.Find(mr[sr[t]], mg[sg[t]], mb[sb[t]]);
      }
    }
    elapsed(mark);
    mark = Millis();
  };
  // (t(16 - f) + s f) / 16
  buildKind(*blendTables_, [](int32_t s, int32_t t, int32_t f) { return RoundRatioEven(t * (16 - f) + s * f, 16); });
  // s f / 16 + t, at most 255
  buildKind(*addTables_, [](int32_t s, int32_t t, int32_t f) {
    // s = 200 over t = 200 at f = 8 gives 4800 / 16 = 300, held at 255 so that it fits the byte.
    return std::min(RoundRatioEven(s * f + 16 * t, 16), 255);
  });
  // (255 - (255 - s) f / 16) t / 255
  buildKind(*multiplyTables_, [](int32_t s, int32_t t, int32_t f) {
    // 4080 is 16 * 255, which puts both divisions into one rounding. s = 128 over t = 200 at f =
    // 16 gives 2048 * 200 / 4080 = 100.4, so 100; s = 255 leaves t unchanged.
    return RoundRatioEven((4080 - (255 - s) * f) * t, 4080);
  });
  elapsed(start);
  return true;
}

// ---- primitives ----

int32_t TK5GL2D8BitsTableEffectEngine::LevelIndex(double level) {
  // Level 0.5 gives 8 - 1 = 7, and 0.03 rounds to 0 and gives -1, meaning nothing to draw. The
  // 64-bit type keeps the subtraction from overflowing when SafeRound saturates at its lowest
  // value.
  int64_t n = int64_t(SafeRound((long double)level * 16.0L)) - 1;
  if (n >= 16) n = 15;
  return n < 0 ? -1 : int32_t(n);
}

// If several effect flags are set, blend wins over add and add over multiply. A null result has
// two meanings, told apart by drawable: a plain write when true, no drawing when false.
const uint8_t* TK5GL2D8BitsTableEffectEngine::GetEffectTable(double level, uint8_t flags, bool& drawable) const {
  const TEffectTables* kind = nullptr;
  if (flags & dfBlend) kind = blendTables_.get();
  else if (flags & dfAdd) kind = addTables_.get();
  else if (flags & dfMultiply) kind = multiplyTables_.get();
  drawable = true;
  // Without an effect flag the level is not looked at, so plain drawing works even at level 0.
  if (kind == nullptr) return nullptr;
  int32_t n = LevelIndex(level);
  if (n < 0) {
    drawable = false;
    return nullptr;
  }
  return kind->data() + size_t(n) * kTableSize;
}

namespace {

using pixel::Kind;

// Exact per-byte equality mask (0xFF where a byte of v equals key).
inline uint64_t KeyMask(uint64_t v, uint64_t key8) {
  constexpr uint64_t hi = 0x8080808080808080ull, low7 = 0x7F7F7F7F7F7F7F7Full;
  uint64_t x = v ^ key8;                   // zero bytes where equal
  // Adding 0x7F carries into the high bit when any low bit is set. The sum is at most 0xFE, so
  // nothing spills into the next byte.
  uint64_t t = ((x & low7) + low7) | x;    // high bit set where the byte is non-zero
  uint64_t nz = t & hi;                    // 0x80 where not equal
  uint64_t eq = (~nz) & hi;                // 0x80 where equal
  return (eq >> 7) * 0xFF;                 // 0xFF where equal
}

// Eight source pixels sv onto the target at d, keeping the target where the
// source is the key.
inline void PutKeyed8(uint8_t* d, uint64_t sv, uint64_t key8) {
  uint64_t m = KeyMask(sv, key8);
  // With no key among the eight pixels the word is stored whole; with all of them key the target
  // is not touched. memcpy allows unaligned rows.
  if (m == 0) {
    std::memcpy(d, &sv, 8);
  } else if (m != ~0ull) {
    uint64_t dv;
    std::memcpy(&dv, d, 8);
    dv = (dv & m) | (sv & ~m);
    std::memcpy(d, &dv, 8);
  }
}

struct Params8 {
  uint8_t key = 0, color = 0;
  const uint8_t* T = nullptr;  // the effect table, or nullptr for plain writes
};

// The write rule: plain, or through an effect table.
template <bool Table>
struct Writer8 {
  using Params = Params8;
  using Texel = uint8_t;
  // Lets BlitRows copy opaque rows with memcpy, which would be wrong if the target took part in
  // the result.
  static constexpr bool kPlain = !Table;

  static Texel Load(const uint8_t* s) { return *s; }
  static Texel Color(const Params& p) { return p.color; }
  static bool IsKey(Texel t, const Params& p) { return t == p.key; }
  static void Put(uint8_t* d, Texel v, const Params& p) {
    if constexpr (Table) {
      *d = p.T[size_t(v) * 256 + *d];
    } else {
      (void)p;
      *d = v;
    }
  }
  static void FillRow(uint8_t* d, int32_t n, const Params& p) {
    if constexpr (!Table) {
      std::memset(d, p.color, size_t(n));
    } else {
      // The source colour is the same for the whole row, so its table row is picked once and only
      // the target index varies.
      const uint8_t* row = p.T + size_t(p.color) * 256;
      for (int32_t i = 0; i < n; ++i) d[i] = row[d[i]];
    }
  }

  // Plain keyed rows, and plain mirrored rows, eight pixels at a time.
  template <Kind K, bool Mirror>
  static constexpr bool kFastRow = !Table && (Mirror ? (K == Kind::Opaque || K == Kind::Key) : K == Kind::Key);

  template <Kind K, bool Mirror>
  static void FastRow(uint8_t* dst, const uint8_t* src, int32_t w, const Params& p) {
    // Repeats the key in all eight bytes: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
    const uint64_t key8 = 0x0101010101010101ull * p.key;
    int32_t i = 0;
    if constexpr (!Mirror) {
      for (; i + 8 <= w; i += 8) {
        uint64_t sv;
        std::memcpy(&sv, src + i, 8);
        PutKeyed8(dst + i, sv, key8);
      }
      for (; i < w; ++i)
        if (src[i] != p.key) dst[i] = src[i];
    } else {
      // Byte order reversed: source i..i+7 lands on target w-8-i..w-1-i.
      for (; i + 8 <= w; i += 8) {
        uint64_t sv;
        std::memcpy(&sv, src + i, 8);
        // Reversing the bytes mirrors the eight pixels. With w = 10, source 0..7 lands on target
        // 9..2, and the tail loop puts 8 and 9 on 1 and 0.
        sv = __builtin_bswap64(sv);
        uint8_t* d = dst + (w - 8 - i);
        if constexpr (K == Kind::Opaque) std::memcpy(d, &sv, 8);
        else PutKeyed8(d, sv, key8);
      }
      for (; i < w; ++i) pixel::PutSrc<Writer8, K>(dst + (w - 1 - i), src[i], p);
    }
  }
};

// Palette indices, one byte a pixel; effects through the engine's tables.
struct Format8 {
  static constexpr int32_t kBytes = 1;
  const TK5GL2D8BitsTableEffectEngine& engine;

  static int32_t ReadPixel(const uint8_t* p) { return *p; }

  template <class F>
  bool WithWriter(double level, uint8_t flags, int32_t key, int32_t color, F f) const {
    bool drawable;
    const uint8_t* T = engine.GetEffectTable(level, flags, drawable);
    if (!drawable) return false;
    // Key and colour are cut to their low eight bits, so a key of -1 acts as index 255.
    const Params8 p{uint8_t(key), uint8_t(color), T};
    // The choice between table and plain writes is made once per call, not per pixel.
    if (T) f(std::type_identity<Writer8<true>>{}, p);
    else f(std::type_identity<Writer8<false>>{}, p);
    return true;
  }
};

}  // namespace

void TK5GL2D8BitsTableEffectEngine::PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) {
  pixel::PutPixel(Format8{*this}, s, x, y, color, flags);
}

// A point outside the surface gives 0, which is also a valid palette index.
int32_t TK5GL2D8BitsTableEffectEngine::GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) {
  return pixel::GetPixelRaw(Format8{*this}, s, x, y);
}

// The shared loop does not clip, so both end points must already lie on the surface.
void TK5GL2D8BitsTableEffectEngine::LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            uint8_t flags) {
  pixel::LineRaw(Format8{*this}, s, x1, y1, x2, y2, flags);
}

void TK5GL2D8BitsTableEffectEngine::FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) {
  pixel::FillRectRaw(Format8{*this}, s, r, flags);
}

void TK5GL2D8BitsTableEffectEngine::FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) {
  pixel::FillSpans(Format8{*this}, s, yTop, yBottom, flags);
}

// Level, key and fill colour come from src, not dest. Neither rectangle is clipped here, so both
// must fit their surfaces.
void TK5GL2D8BitsTableEffectEngine::Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src,
                                         const TK5XYWHRect& r, uint8_t flags) {
  pixel::Blit(Format8{*this}, dest, x, y, src, r, flags);
}

// s.X, s.Y, du and dv are 16.16 fixed point: a step of 32768 shows each source pixel twice.
void TK5GL2D8BitsTableEffectEngine::StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& d, TK5GL2DSurface* src,
                                                const TK5XYWHRect& s, int32_t du, int32_t dv, uint8_t flags) {
  pixel::StretchBlit(Format8{*this}, dest, d, src, s, du, dv, flags);
}

// Clipping changes dest's left and right span ends but not its texture coordinates, so the span
// buffers must be filled afresh before the next call.
void TK5GL2D8BitsTableEffectEngine::TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom,
                                                 TK5GL2DSurface* src, uint8_t flags) {
  pixel::TextureSpans(Format8{*this}, dest, yTop, yBottom, src, flags);
}

}  // namespace k5
