/*
 * Checks how the 8-bit engine derives its lookup tables from a 256-colour palette and how it
 * caches them on disk. A slow reference build gives the expected bytes, and hand-worked values
 * cover rounding and ties. The later tests drive Setup, which takes a bitmap, a palette cache and
 * an effect cache; it returns true when the caches were used and false when it built the tables or
 * could not read the bitmap. The palette is shared state, so the fixture resets it around each
 * test, and changes to it must come before the tables are built.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <random>

#include "gfx/TableEffectEngine8.h"
#include "platform/Files.h"
#include "tests/gfx/BmpWriter.h"
#include "tests/support/TempDir.h"

namespace {

using Engine = TK5GL2D8BitsTableEffectEngine;
// 12 magic bytes, 32 * 32 * 32 = 32768 cube bytes and 3 * 16 tables of 65536 bytes: 12 + 32768 +
// 3145728.
constexpr size_t kEffectSize = 3178508;

// The plain build: a nearest-colour search over all 256 entries for every
// entry, each channel rounded through SafeRound in extended precision.
// Levels outside `levels` (1..16) are left zero.
std::vector<uint8_t> ReferenceEffectFile(const TK5LogPalette& pal, const std::vector<int>& levels) {
  // Squares are looked up by difference: sq[d + 255] holds d * d. The 255 is already added to the
  // palette channels, so pr[i] - R stays within 0 to 510 as long as R is 0 to 255.
  int32_t sq[511];
  for (int d = -255; d <= 255; ++d) sq[d + 255] = d * d;
  int32_t pr[256], pg[256], pb[256];
  for (size_t i = 0; i < 256; ++i) {
    pr[i] = pal.palPalEntry[i].red + 255;
    pg[i] = pal.palPalEntry[i].green + 255;
    pb[i] = pal.palPalEntry[i].blue + 255;
  }
  auto nearest = [&](int32_t R, int32_t G, int32_t B) {
    int32_t best = INT32_MAX, index = 0;
    for (int32_t i = 0; i < 256; ++i) {
      int32_t dist = sq[pr[i] - R] + sq[pg[i] - G] + sq[pb[i] - B];
      // Strictly less keeps the lowest index among equally near entries. Stopping at distance 0
      // cannot change the result, since no later entry can be nearer.
      if (dist < best) {
        best = dist;
        index = i;
        if (dist == 0) break;
      }
    }
    return uint8_t(index);
  };
  std::vector<uint8_t> out = {'K', '5', 'G', 'R', '8', ' ', '1', 'P', ' ', 'E', 'f', 'e'};
  // Red varies slowest, so a colour sits at r5 * 1024 + g5 * 32 + b5. Scaling maps 31 to 255, and
  // 16 becomes 131.6, which rounds to 132.
  for (int r5 = 0; r5 < 32; ++r5)
    for (int g5 = 0; g5 < 32; ++g5)
      for (int b5 = 0; b5 < 32; ++b5)
        out.push_back(nearest(SafeRound(r5 * 255 / 31.0L), SafeRound(g5 * 255 / 31.0L), SafeRound(b5 * 255 / 31.0L)));
  // Kind 0 blends, 1 adds with a cap at 255, 2 multiplies; f / 16 is the strength. With f = 8, s =
  // 0 and t = 3, multiply gives (255 - 127.5) * 3 / 255 = 1.5, which rounds to 2.
  auto channel = [](int kind, long double s, long double t, int f) -> int32_t {
    if (kind == 0) return SafeRound((t * (16 - f) + s * f) / 16);
    if (kind == 1) return std::min(SafeRound(s * f / 16 + t), 255);
    return SafeRound((255 - (255 - s) * f / 16) * t / 255);
  };
  std::vector<int32_t> mix(65536);  // channel of source s over target t, rounded once
  for (int kind = 0; kind < 3; ++kind)
    for (int f = 1; f <= 16; ++f) {
      // A skipped level still takes up its 65536 bytes, so later tables keep their offsets.
      if (std::find(levels.begin(), levels.end(), f) == levels.end()) {
        out.resize(out.size() + 65536, 0);
        continue;
      }
      // A channel's result depends only on s and t here, so the same 65536 roundings serve red,
      // green and blue.
      for (int s = 0; s < 256; ++s)
        for (int t = 0; t < 256; ++t) mix[size_t(s * 256 + t)] = channel(kind, s, t, f);
      for (int s = 0; s < 256; ++s)
        for (int t = 0; t < 256; ++t) {
          const plat::PaletteEntry& a = pal.palPalEntry[size_t(s)];
          const plat::PaletteEntry& b = pal.palPalEntry[size_t(t)];
          out.push_back(nearest(mix[a.red * 256u + b.red], mix[a.green * 256u + b.green], mix[a.blue * 256u + b.blue]));
        }
    }
  return out;
}

uint64_t Fnv1a(const std::vector<uint8_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> EffectFile(Engine& e) {
  TK5MemoryStream m;
  EXPECT_TRUE(e.SaveEffectToStream(m));
  return m.Bytes();
}

// Resetting on both sides keeps a test from inheriting colours that another one wrote into the
// shared palette, and keeps its own changes from leaking out.
struct Effects : ::testing::Test {
  Effects() { k5::InitSharedPalette(); }
  ~Effects() override { k5::InitSharedPalette(); }
};

TEST_F(Effects, FastBuildGivesTheFileOfThePlainSearch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2; ++round) {
    TK5LogPalette& pal = k5::SharedLogPalette();
    for (size_t i = 0; i < 256; ++i) {
      // Round 0: a random palette with repeated entries; round 1: few distinct, clustered colours.
      uint32_t v = round == 0 ? rng() : (rng() % 6) * 0x2F1F0F;
      pal.palPalEntry[i] = plat::PaletteEntry{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 4};
    }
    // Forces a tie in both rounds, so the fast build must also settle on the lower index.
    pal.palPalEntry[20] = pal.palPalEntry[10];
    Engine engine;
    ASSERT_TRUE(engine.BuildEffectTables());
    // Every level for the random palette; the weakest, middle and full level for the other.
    std::vector<int> levels = {1, 8, 16};
    if (round == 0) levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> fast = EffectFile(engine), plain = ReferenceEffectFile(pal, levels);
    ASSERT_EQ(fast.size(), kEffectSize);
    ASSERT_EQ(plain.size(), kEffectSize);
    for (int kind = 0; kind < 3; ++kind)
      for (int f = 1; f <= 16; ++f)
        if (std::find(levels.begin(), levels.end(), f) == levels.end()) {
          // The reference holds zeros for the levels it skipped; copying the fast bytes there
          // leaves only computed levels to differ. Kind 1 at f = 2 starts at 32780 + 1048576 +
          // 65536 = 1146892.
          size_t at = 32780 + size_t(kind) * 1048576 + size_t(f - 1) * 65536;
          std::copy(fast.begin() + long(at), fast.begin() + long(at + 65536), plain.begin() + long(at));
        }
    EXPECT_EQ(Fnv1a(fast), Fnv1a(plain)) << "round " << round;
    // Comparing to a bool keeps a failure from printing two vectors of 3 MB.
    EXPECT_TRUE(fast == plain);
  }
}

TEST_F(Effects, GreyRampTablesRoundTiesToEven) {
  Engine engine;
  engine.BuildEffectTables();
  // n is the level less one, so 7 means 8/16, and on the grey ramp an index equals its grey value.
  // blend(7, 1, 0) is 0.5 and goes to 0, while blend(7, 3, 0) is 1.5 and goes to 2.
  auto blend = [&](int n, int s, int t) { return engine.BlendTables()[size_t(n) * 65536 + size_t(s) * 256 + size_t(t)]; };
  auto add = [&](int n, int s, int t) { return engine.AddTables()[size_t(n) * 65536 + size_t(s) * 256 + size_t(t)]; };
  auto mul = [&](int n, int s, int t) { return engine.MultiplyTables()[size_t(n) * 65536 + size_t(s) * 256 + size_t(t)]; };
  EXPECT_EQ(blend(7, 1, 0), 0);
  EXPECT_EQ(blend(7, 3, 0), 2);
  EXPECT_EQ(mul(7, 0, 1), 0);
  EXPECT_EQ(mul(7, 0, 3), 2);
  EXPECT_EQ(add(15, 200, 100), 255);
  EXPECT_EQ(add(0, 8, 100), 100);     // 8 / 16 + 100 = 100.5 -> 100
  EXPECT_EQ(add(0, 24, 100), 102);    // 101.5 -> 102
  EXPECT_EQ(mul(15, 255, 77), 77);
  for (int s = 0; s < 256; s += 17) EXPECT_EQ(blend(15, s, 255 - s), s);
  // The grey x nearest to pure red minimises (255 - x)^2 + 2x^2, which gives x = 255 / 3 = 85.
  EXPECT_EQ(engine.RGBToColor(255, 0, 0), 85);
  uint8_t r, g, b;
  // Only the low byte of the colour counts: 300 - 256 = 44.
  engine.ColorToRGB(300, r, g, b);
  EXPECT_EQ(r, 44);
  EXPECT_EQ(g, 44);
  EXPECT_EQ(b, 44);
}

TEST_F(Effects, IdenticalEntriesResolveToTheLowerIndex) {
  TK5LogPalette& pal = k5::SharedLogPalette();
  pal.palPalEntry[20] = pal.palPalEntry[10];
  Engine engine;
  engine.BuildEffectTables();
  // Entry 20 copies entry 10 and loses each tie to it, so no search may return 20.
  for (std::span<const uint8_t> t : {std::span<const uint8_t>(engine.ColorCube()), std::span<const uint8_t>(engine.BlendTables()),
                                     std::span<const uint8_t>(engine.AddTables()), std::span<const uint8_t>(engine.MultiplyTables())})
    EXPECT_EQ(std::count(t.begin(), t.end(), uint8_t(20)), 0);
  EXPECT_EQ(engine.BlendTables()[15 * 65536 + 20 * 256 + 3], 10);
}

TEST_F(Effects, NewEngineHasZeroTables) {
  Engine engine;
  EXPECT_EQ(engine.RGBToColor(200, 100, 50), 0);
  TK5GL2D8BitsTableEffectSurface s(4, 4);
  s.SetColor(9);
  s.SetLevel(1.0);
  engine.RectangleXYWH(&s, TK5XYWHRect{0, 0, 4, 4}, dfFill);
  // The plain fill wrote 9 without a table. This one covers only the 2 x 2 corner and looks its
  // result up in the zero add tables, so pixel 0 drops to 0 and pixel 3 keeps 9.
  engine.RectangleXYWH(&s, TK5XYWHRect{0, 0, 2, 2}, dfFill | dfAdd);
  EXPECT_EQ(s.GetBits()[0], 0);
  EXPECT_EQ(s.GetBits()[3], 9);
}

TEST_F(Effects, CacheFilesHaveTheirSizesMagicsAndLayout) {
  testing_support::TempDir dir;
  Engine engine;
  engine.BuildEffectTables();
  ASSERT_TRUE(engine.SavePaletteToFile(dir / "p.Palette"));
  ASSERT_TRUE(engine.SaveEffectToFile(dir / "p.Effect"));
  std::vector<uint8_t> pal = plat::ReadWholeFile(dir / "p.Palette");
  std::vector<uint8_t> eff = plat::ReadWholeFile(dir / "p.Effect");
  // 1040 is 16 + 256 * 4: 12 magic bytes, two little-endian 16-bit numbers (0x0300, then 0x0100 =
  // 256 entries) and four bytes per entry.
  ASSERT_EQ(pal.size(), 1040u);
  ASSERT_EQ(eff.size(), kEffectSize);
  EXPECT_EQ(std::string(pal.begin(), pal.begin() + 12), "K5GR8 1P Pal");
  EXPECT_EQ(std::string(eff.begin(), eff.begin() + 12), "K5GR8 1P Efe");
  EXPECT_EQ(pal[12], 0x00);
  EXPECT_EQ(pal[13], 0x03);
  EXPECT_EQ(pal[14], 0x00);
  EXPECT_EQ(pal[15], 0x01);
  EXPECT_EQ(pal[16 + 4 * 9], 9);  // red of entry 9
  EXPECT_EQ(eff[12 + 31 * 1024], engine.ColorCube()[31 * 1024]);
  EXPECT_EQ(eff[32780 + 3 * 65536 + 5], engine.BlendTables()[3 * 65536 + 5]);
  EXPECT_EQ(eff[1081356 + 7], engine.AddTables()[7]);
  EXPECT_EQ(eff[2129932 + 15 * 65536 + 65535], engine.MultiplyTables()[15 * 65536 + 65535]);

  // Round trip: a second engine reads the same tables; the twelfth magic byte is not compared.
  eff[11] = '!';
  TK5MemoryStream in(eff);
  Engine other;
  ASSERT_TRUE(other.LoadEffectFromStream(in));
  EXPECT_TRUE(other.BlendTables() == engine.BlendTables() && other.MultiplyTables() == engine.MultiplyTables() &&
              other.ColorCube() == engine.ColorCube() && other.AddTables() == engine.AddTables());
  // The eleventh byte is compared, so changing it makes the file foreign. It is put back before
  // the cut, which leaves the length as the only reason for the last failure.
  eff[10] = '!';
  TK5MemoryStream foreign(eff);
  EXPECT_FALSE(other.LoadEffectFromStream(foreign));
  eff[10] = 'f';
  eff.resize(eff.size() - 1);
  TK5MemoryStream shortStream(eff);
  EXPECT_FALSE(other.LoadEffectFromStream(shortStream));
}

TEST_F(Effects, PaletteFromABitmapOrACache) {
  bmp_writer::Bmp bmp;
  for (size_t i = 0; i < 256; ++i) bmp.colors[i] = plat::RGBQuad{uint8_t(i), uint8_t(255 - i), 7, 0};
  Engine engine;
  TK5MemoryStream s1(bmp.Encode());
  EXPECT_EQ(engine.GetPaletteHandle(), 0u);
  ASSERT_TRUE(engine.LoadPaletteFromStream(s1));
  EXPECT_NE(engine.GetPaletteHandle(), 0u);
  // The bitmap stores blue first and the palette red first, so the channels must be swapped on the
  // way in.
  const plat::PaletteEntry& e = engine.GetLogPalette()->palPalEntry[3];
  EXPECT_EQ(e.red, 7);
  EXPECT_EQ(e.green, 252);
  EXPECT_EQ(e.blue, 3);
  EXPECT_EQ(e.flags, 4);
  TK5MemoryStream s2(bmp.Encode());
  EXPECT_TRUE(engine.SamePaletteInStream(s2));

  // A cache that claims 1000 entries: the entries are read, the count is held at 256.
  TK5MemoryStream cache;
  ASSERT_TRUE(engine.SavePaletteToStream(cache));
  // Bytes 14 and 15 hold the count, low byte first: 0x03E8 is 1000. Byte 16 is the red of entry 0,
  // changed to show that the entries came from this cache.
  cache.Bytes()[14] = 0xE8;
  cache.Bytes()[15] = 0x03;
  cache.Bytes()[16] = 99;
  cache.Seek(0);
  ASSERT_TRUE(engine.LoadPaletteFromStream(cache));
  EXPECT_EQ(engine.GetLogPalette()->palNumEntries, 256);
  EXPECT_EQ(engine.GetLogPalette()->palPalEntry[0].red, 99);

  struct Case { const char* what; std::vector<uint8_t> bytes; } broken[] = {
      {"11 bytes", std::vector<uint8_t>(11, 'B')},
      {"24-bit", [&] { bmp_writer::Bmp b = bmp; b.bitCount = 24; return b.Encode(); }()},
      {"short colour table", [&] { auto v = bmp.Encode(); v.resize(54 + 1000); return v; }()},
      {"short cache", [&] { auto v = cache.Bytes(); v.resize(1039); return v; }()},
  };
  for (const Case& c : broken) {
    TK5MemoryStream m(c.bytes);
    EXPECT_FALSE(engine.LoadPaletteFromStream(m)) << c.what;
    TK5MemoryStream m2(c.bytes);
    EXPECT_FALSE(engine.SamePaletteInStream(m2)) << c.what;
  }
}

struct SetupFixture : Effects {
  testing_support::TempDir dir;
  bmp_writer::Bmp bmp;
  std::string src, pal, eff;
  std::vector<std::string> log;
  SetupFixture() {
    for (size_t i = 0; i < 256; ++i) bmp.colors[i] = plat::RGBQuad{uint8_t(i * 7), uint8_t(i * 3), uint8_t(i), 0};
    src = dir / "SP05.BMP";
    pal = src + ".Palette";
    eff = src + ".Effect";
    dir.Write("SP05.BMP", bmp.Encode());
    // The sink captures this, so the destructor has to remove it before log is destroyed.
    k5::SetLogSink([this](const std::string& line) { log.push_back(line); });
  }
  ~SetupFixture() override { k5::SetLogSink(nullptr); }
  bool Setup(Engine& e) { return e.Setup(src, pal, eff); }
};

TEST_F(SetupFixture, BuildsOnceThenLoadsAndRebuildsWhenAColourChanges) {
  Engine a;
  EXPECT_FALSE(Setup(a));
  EXPECT_EQ(plat::FileSize(pal), 1040);
  EXPECT_EQ(plat::FileSize(eff), int64_t(kEffectSize));
  // A mark in the cached tables shows the next Setup reads rather than builds.
  std::vector<uint8_t> file = plat::ReadWholeFile(eff);
  // Byte 100 of the blend tables is level 1, source 0 over target 100. A rebuild would not
  // reproduce the flipped value.
  file[32780 + 100] ^= 0xFF;
  plat::WriteFileAtomic(eff, file);
  Engine b;
  EXPECT_TRUE(Setup(b));
  EXPECT_EQ(b.BlendTables()[100], uint8_t(a.BlendTables()[100] ^ 0xFF));
  EXPECT_TRUE(b.AddTables() == a.AddTables());
  EXPECT_TRUE(plat::ReadWholeFile(eff) == file);

  // One changed bit in one entry is enough to make the caches stale. The rebuild gives the
  // unmarked byte 100 again, and the engine after it loads the renewed caches.
  bmp.colors[77].red ^= 1;
  dir.Write("SP05.BMP", bmp.Encode());
  Engine c;
  EXPECT_FALSE(Setup(c));
  EXPECT_EQ(c.BlendTables()[100], a.BlendTables()[100]);
  Engine d;
  EXPECT_TRUE(Setup(d));
  EXPECT_TRUE(log.empty());
}

TEST_F(SetupFixture, MissingBitmapOrBrokenCachesAreHandled) {
  Engine e;
  // With no bitmap to read, no palette cache is written and the tables stay zero. The same engine
  // can still be set up afterwards.
  EXPECT_FALSE(e.Setup(dir / "none.bmp", pal, eff));
  EXPECT_FALSE(dir.Exists("SP05.BMP.Palette"));
  EXPECT_EQ(e.RGBToColor(255, 255, 255), 0);
  ASSERT_FALSE(Setup(e));
  std::vector<uint8_t> good = plat::ReadWholeFile(eff);
  // Short, foreign and missing effect caches are rebuilt and rewritten.
  struct Case { const char* what; std::vector<uint8_t> bytes; } broken[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 5000)},
      {"foreign", [&] { auto v = good; v[0] = 'X'; return v; }()},
      {"empty", {}},
  };
  for (const Case& c : broken) {
    plat::WriteFileAtomic(eff, c.bytes);
    Engine f;
    EXPECT_FALSE(Setup(f)) << c.what;
    EXPECT_TRUE(plat::ReadWholeFile(eff) == good) << c.what;
  }
  // An intact effect cache is not enough: without the palette cache nothing shows which colours it
  // was built for.
  plat::RemoveFile(pal);
  Engine g;
  EXPECT_FALSE(Setup(g));
  EXPECT_TRUE(log.empty());
}

TEST_F(SetupFixture, AnUnwritableCacheFolderLogsOnceAndKeepsTheTables) {
  Engine e;
  // False means built, as on a first run. Both cache paths lie in a folder that does not exist,
  // yet only one error line is expected.
  EXPECT_FALSE(e.Setup(src, dir / "no/such/dir/p.Palette", dir / "no/such/dir/p.Effect"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 4), "ERR:");
  EXPECT_NE(e.RGBToColor(255, 255, 255), 0);  // built and in use
}

TEST_F(SetupFixture, AFailedEffectWriteLeavesNoPaletteToVouchForTheOldOne) {
  Engine a;
  ASSERT_FALSE(Setup(a));  // caches for palette A
  bmp.colors[5].green ^= 0x40;
  dir.Write("SP05.BMP", bmp.Encode());
  // The temporary file of the effect cache cannot be created: its name is taken by a folder.
  std::string blocker = "SP05.BMP.Effect.tmp" + std::to_string(::getpid());
  dir.MakeDir(blocker);
  Engine b;
  EXPECT_FALSE(Setup(b));
  EXPECT_EQ(log.size(), 1u);
  // A palette cache for B beside the effect cache for A would match the bitmap at the next Setup
  // and bring in tables for the wrong colours. The palette cache must therefore be gone when the
  // effect write fails.
  EXPECT_FALSE(plat::FileExists(pal));
  EXPECT_TRUE(plat::FileExists(eff));  // the old, complete effect cache of palette A
  ::rmdir((dir / blocker).c_str());
  Engine c;
  EXPECT_FALSE(Setup(c));  // not trusted: rebuilt for palette B
  EXPECT_TRUE(c.BlendTables() == b.BlendTables());
  Engine d;
  EXPECT_TRUE(Setup(d));
}

}  // namespace
