// The generated pictures, sounds and texts: readable by the game's loaders,
// of the sizes and palette entries the game relies on, and deterministic.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "engine/StageMap.h"
#include "gfx/EngineInterface.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/AssetNames.h"
#include "tools/datagen/BodyLayout.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/Palette.h"

namespace {

using testing_support::TempDir;

// One generated tree shared by the tests of this file.
class Assets : public ::testing::Test {
 protected:
  // gtest runs this once, before the first test of the suite. The tree is then reused, so a test
  // that changed a file here would alter what later tests see.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    for (const char* d : {"graphics", "sound", "music", "text", "enemy", "map"}) datagen::MakeDir(dir_->path() + d);
    datagen::GenerateImages(dir_->path());
    datagen::GenerateSounds(dir_->path());
    datagen::GenerateTexts(dir_->path());
    datagen::GenerateMaps(dir_->path());
  }
  // The static pointer does not own its folder, so the explicit delete is what removes the files
  // from disk.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static const TempDir& Dir() { return *dir_; }
  static std::vector<uint8_t> Bytes(const std::string& rel) { return plat::ReadWholeFile(dir_->path() + rel); }

 private:
  static TempDir* dir_;
};
TempDir* Assets::dir_ = nullptr;

// When parsing stops early, colors and pixels stay empty. At does not check its range, so assert
// the sizes first where a bad file should give a plain failure.
struct Bmp {
  int32_t width = 0, height = 0;
  std::vector<plat::RGBQuad> colors;
  std::vector<uint8_t> pixels;  // top row first
  uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reads the bitmap as the game's loaders expect it laid out.
Bmp ParseBmp(const std::vector<uint8_t>& f, const std::string& name) {
  Bmp b;
  // 1078 bytes are the 14-byte file header, the 40-byte info header and 256 palette entries of 4
  // bytes.
  EXPECT_GE(f.size(), 1078u) << name;
  // The ASSERT macros need a void function, so each fatal check here is an EXPECT followed by a
  // return of its own.
  if (f.size() < 1078) return b;
  EXPECT_EQ(f[0], 'B') << name;
  EXPECT_EQ(f[1], 'M') << name;
  EXPECT_EQ(plat::GetU32(&f[2]), f.size()) << name;
  EXPECT_EQ(plat::GetU32(&f[10]), 1078u) << name;
  EXPECT_EQ(plat::GetU32(&f[14]), 40u) << name;
  b.width = plat::GetI32(&f[18]);
  b.height = plat::GetI32(&f[22]);
  EXPECT_GT(b.height, 0) << name << ": rows must be bottom-up";
  // Eight bits a pixel and compression 0 mean one plain byte a pixel, which lets the rows be
  // copied unchanged below.
  EXPECT_EQ(plat::GetU16(&f[28]), 8u) << name;
  EXPECT_EQ(plat::GetU32(&f[30]), 0u) << name;
  // Rows are padded to a multiple of 4 bytes: a width of 253 gives a pitch of 256, while 320 stays
  // 320.
  size_t pitch = (size_t(b.width) + 3) & ~size_t(3);
  EXPECT_EQ(f.size(), 1078 + pitch * size_t(b.height)) << name;
  // The palette and row copies rely on this exact size. Leaving here keeps them inside the buffer,
  // with width and height already set but no pixels.
  if (f.size() != 1078 + pitch * size_t(b.height)) return b;
  // A bitmap stores each entry as blue, green, red and a reserved byte, starting right after the
  // two headers at offset 54.
  for (int i = 0; i < 256; ++i) b.colors.push_back({f[54 + 4 * i], f[55 + 4 * i], f[56 + 4 * i], f[57 + 4 * i]});
  b.pixels.resize(size_t(b.width) * size_t(b.height));
  // The file's last stored row is the top of the picture. For a height of 48, y 0 copies stored
  // row 47 and y 47 copies row 0; the padding bytes are left behind.
  for (int32_t y = 0; y < b.height; ++y)
    std::memcpy(&b.pixels[size_t(y) * size_t(b.width)], &f[1078 + pitch * size_t(b.height - 1 - y)], size_t(b.width));
  return b;
}

// minW and minH are lower limits, unless exact is set; then the sheet must have just that size.
struct SheetSpec {
  const char* name;
  int32_t minW, minH;
  bool exact;     // the game reads it with a fixed layout
  int32_t key;    // expected top-left pixel, -1 = not checked
  bool title;     // carries the title palette
};

const SheetSpec kSpecs[] = {
    {"sp09.bmp", 896, 560, true, 0, false},      {"sp07.bmp", 896, 560, true, 0, false},
    {"SP05.bmp", 896, 560, true, 0, false},      {"sp03.bmp", 896, 560, true, 0, false},
    {"SP_BN.BMP", 896, 560, true, 0, false},     {"sp_b0.bmp", 896, 560, true, 0, false},
    {"SP04.BMP", 1, 1, false, 0, false},         {"SP06.BMP", 1, 1, false, 0, false},
    {"SP08.BMP", 1, 1, false, 0, false},         {"SP10.BMP", 1, 1, false, 0, false},
    {"SP_BM.BMP", 1, 1, false, 0, false},        {"SPBN.bmp", 1, 1, false, 0, false},
    {"FACE_S.BMP", 192, 468, false, 0, false},   {"system.bmp", 368, 336, false, 0, false},
    {"effects.bmp", 320, 624, false, 0, false},  {"OBJECTS.BMP", 240, 288, false, 0, false},
    {"trees.bmp", 256, 512, true, 0, false},     {"fonts.bmp", 252, 144, false, 0, false},
    {"MAP_CHIP01.bmp", 256, 512, true, 0, false}, {"tex4.bmp", 128, 64, true, -1, false},
    {"tex5.bmp", 256, 128, true, -1, false},     {"panel.bmp", 180, 120, false, 0, false},
    {"panel2.bmp", 120, 80, false, 0, false},    {"titlelogo.bmp", 320, 1, false, datagen::kTitleKey, true},
    {"titlemessage.bmp", 320, 1, false, datagen::kTitleKey, true},
    {"select2.bmp", 200, 160, false, 0, true},   {"cooler.bmp", 320, 240, true, -1, true},
};

TEST_F(Assets, EverySheetLoadsWithTheGameLoaderAtItsSize) {
  // A sheet added to the generator without a row in kSpecs fails here instead of going unchecked.
  // Only the counts are compared; the names are tested one by one in the loop.
  ASSERT_EQ(std::size(kSpecs), datagen::AllSheetNames().size());
  auto engine = MakeEngine8();
  for (const SheetSpec& s : kSpecs) {
    SCOPED_TRACE(s.name);
    std::string path = Dir().path() + "graphics/" + s.name;
    ASSERT_TRUE(plat::FileExists(path));
    // Starting from 0 by 0 means the sizes checked below come from the loaded file.
    auto surface = engine->CreateSurface(0, 0);
    ASSERT_NO_THROW(surface->LoadFromFile(plat::ResolvePath(path)));
    EXPECT_GE(surface->GetWidth(), s.minW);
    EXPECT_GE(surface->GetHeight(), s.minH);
    if (s.exact) {
      EXPECT_EQ(surface->GetWidth(), s.minW);
      EXPECT_EQ(surface->GetHeight(), s.minH);
    }
    // The same file is parsed again without the engine, so the loader's size and corner pixel are
    // held against the raw bytes.
    Bmp b = ParseBmp(plat::ReadWholeFile(path), s.name);
    ASSERT_EQ(b.width, surface->GetWidth());
    ASSERT_EQ(b.height, surface->GetHeight());
    // An early return from ParseBmp can leave a valid size but no pixels; this stops the test
    // before At reads from an empty vector.
    ASSERT_EQ(b.pixels.size(), size_t(b.width) * size_t(b.height));
    if (s.key >= 0) {
      EXPECT_EQ(b.At(0, 0), s.key);
      EXPECT_EQ(engine->GetPixel(surface.get(), 0, 0), s.key);
    }
    const datagen::Palette& pal = s.title ? datagen::TitlePalette() : datagen::PlayPalette();
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(b.colors[size_t(i)].red, pal[size_t(i)].red) << i;
      EXPECT_EQ(b.colors[size_t(i)].green, pal[size_t(i)].green) << i;
      EXPECT_EQ(b.colors[size_t(i)].blue, pal[size_t(i)].blue) << i;
    }
    // Entry 255 is never sent to the display, so nothing is drawn with it.
    size_t uses255 = 0;
    for (uint8_t v : b.pixels) uses255 += v == 255;
    EXPECT_EQ(uses255, 0u);
  }
}

TEST_F(Assets, PlayPaletteHoldsTheEntriesTheGameNamesByNumber) {
  // kSpecs spells this sheet SP05.bmp, so reading it in lower case relies on the lookup ignoring
  // case.
  Bmp b = ParseBmp(Bytes("graphics/sp05.bmp"), "sp05");
  ASSERT_EQ(b.colors.size(), 256u);
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  const Entry expected[] = {
      {0, 0, 0, 0},         {28, 16, 24, 88},     {46, 255, 224, 255},  {47, 120, 220, 255}, {50, 255, 112, 48},
      {51, 40, 8, 8},       {53, 236, 40, 40},    {54, 255, 236, 150},  {56, 255, 232, 40},  {60, 255, 120, 24},
      {63, 180, 255, 180},  {68, 56, 216, 72},    {72, 48, 80, 200},    {77, 200, 96, 255},  {80, 255, 96, 160},
      {88, 255, 255, 112},  {92, 255, 176, 32},   {107, 64, 112, 255},  {116, 176, 64, 224}, {125, 64, 255, 160},
      {147, 48, 208, 232},  {162, 64, 160, 255},  {255, 255, 255, 255},
  };
  for (const Entry& e : expected) {
    const plat::RGBQuad& q = b.colors[size_t(e.index)];
    EXPECT_EQ(q.red, e.r) << e.index;
    EXPECT_EQ(q.green, e.g) << e.index;
    EXPECT_EQ(q.blue, e.b) << e.index;
  }
  // The text colours of the game find an exact or close entry below 255
  // (the nearest search takes the lowest index on ties, so white is not 255).
  auto nearest = [&](int r, int g, int bl) {
    // The start value lies above every possible distance, the largest being 3 * 255 * 255 =
    // 195075, so entry 0 is always taken first.
    int best = -1, bestD = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const plat::RGBQuad& q = b.colors[size_t(i)];
      int d = (q.red - r) * (q.red - r) + (q.green - g) * (q.green - g) + (q.blue - bl) * (q.blue - bl);
      if (d < bestD) { bestD = d; best = i; }
    }
    return std::make_pair(best, bestD);
  };
  for (auto c : {std::array<int, 3>{255, 255, 255}, {0, 0, 0}, {204, 204, 204}, {64, 64, 64}, {96, 96, 96}}) {
    auto [i, d] = nearest(c[0], c[1], c[2]);
    EXPECT_EQ(d, 0) << c[0];
    EXPECT_LT(i, 255);
  }
  // Yellow needs only a close entry, with a squared distance below 1600. Entry 56, at (255, 232,
  // 40), is 23 * 23 + 40 * 40 = 2129 away and would not do, so another entry has to meet this.
  EXPECT_LT(nearest(255, 255, 0).second, 40 * 40);  // yellow
}

TEST_F(Assets, TitlePaletteSharesTheFirstFiftyEntriesThenRampsFireToWhite) {
  Bmp logo = ParseBmp(Bytes("graphics/titlelogo.bmp"), "titlelogo");
  Bmp play = ParseBmp(Bytes("graphics/sp05.bmp"), "sp05");
  ASSERT_EQ(logo.colors.size(), 256u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(logo.colors[size_t(i)].red, play.colors[size_t(i)].red) << i;
    EXPECT_EQ(logo.colors[size_t(i)].green, play.colors[size_t(i)].green) << i;
    EXPECT_EQ(logo.colors[size_t(i)].blue, play.colors[size_t(i)].blue) << i;
  }
  auto sum = [&](int i) { return logo.colors[size_t(i)].red + logo.colors[size_t(i)].green + logo.colors[size_t(i)].blue; };
  // The ramp may stay level but never get darker, judged by the sum of the three channels. It
  // starts at 51 because each entry is compared with the one before.
  for (int i = 51; i <= 254; ++i) EXPECT_GE(sum(i), sum(i - 1)) << i;
  // The ramp runs from nearly black, below 60 of a possible 765, to nearly white at entry 254,
  // with at least 750.
  EXPECT_LT(sum(50), 60);
  EXPECT_GE(sum(254), 3 * 250);
  // The fire pictures hold heat values on their keys; the cooler only 0-4.
  for (const char* name : {"titlelogo.bmp", "titlemessage.bmp", "select2.bmp"}) {
    Bmp b = ParseBmp(Bytes(std::string("graphics/") + name), name);
    uint8_t key = b.At(0, 0);
    size_t hot = 0;
    for (uint8_t v : b.pixels) {
      // Key pixels stand for the empty background, not for heat, so the lower limit does not apply
      // to them.
      if (v == key) continue;
      EXPECT_GE(v, datagen::kHeatFirst) << name;
      // Counts the pixels of 200 and above; more than 100 are required, so a picture of faint heat
      // alone fails.
      hot += v >= 200;
    }
    EXPECT_GT(hot, 100u) << name;
  }
  Bmp cooler = ParseBmp(Bytes("graphics/cooler.bmp"), "cooler");
  // The burn modelled in title_test.cpp subtracts a cooler value from each divided sum of heat, so
  // values up to 4 take away only a little at each step.
  for (uint8_t v : cooler.pixels) ASSERT_LE(v, 4);
}

// Every pose cell holds a figure standing on the bottom row (lying and
// airborne ones too: the game's pose offsets are 0), and the face offset of
// the pose puts the face cell's head centre onto the figure's head.
TEST_F(Assets, BodySheetsHaveAFigureInEveryPoseCellWithTheFaceOnItsHead) {
  for (const char* name : {"sp09.bmp", "sp07.bmp", "sp05.bmp", "sp03.bmp", "sp_bn.bmp", "sp_b0.bmp"}) {
    Bmp b = ParseBmp(Bytes(std::string("graphics/") + name), name);
    // The cell positions from PoseCell assume this width; on another width the reads below would
    // land in the wrong cells.
    ASSERT_EQ(b.width, datagen::kBodySheetWidth);
    for (int32_t p = 0; p < datagen::kPoseCount; ++p) {
      datagen::PoseCellInfo c = datagen::PoseCell(p);
      // Rows are scanned from the top, so the last inked pixel sets lowest to the bottommost inked
      // row. An empty cell leaves it at -1 and fails the check below.
      int32_t lowest = -1, inked = 0;
      for (int32_t y = 0; y < datagen::kPoseCell; ++y)
        for (int32_t x = 0; x < datagen::kPoseCell; ++x)
          if (b.At(c.left + x, c.top + y) != 0) {
            lowest = y;
            ++inked;
          }
      EXPECT_EQ(lowest, datagen::kPoseCell - 1) << name << " pose " << p;
      EXPECT_GT(inked, 200) << name << " pose " << p;
      // The face offset places the face cell within the pose cell, and the head offset finds the
      // head's centre within the face cell. Their sum is that centre measured from the pose cell's
      // corner.
      int32_t hx = c.faceX + datagen::kFaceHeadX, hy = c.faceY + datagen::kFaceHeadY;
      // Outside the cell, the next read could hit a neighbouring figure and pass by accident.
      ASSERT_TRUE(hx >= 0 && hy >= 0 && hx < datagen::kPoseCell && hy < datagen::kPoseCell) << p;
      EXPECT_NE(b.At(c.left + hx, c.top + hy), 0) << name << " pose " << p;
    }
  }
  // Poses without a cell of their own show pose 0.
  EXPECT_EQ(datagen::PoseCell(200).left, 0);
  EXPECT_EQ(datagen::PoseCell(200).top, 0);
  EXPECT_TRUE(datagen::PoseCell(67).lying);
  EXPECT_EQ(datagen::PoseCell(67).faceColumn, datagen::kFaceLying);
  EXPECT_FALSE(datagen::PoseCell(0).lying);
  // Striking poses shout; the thrown bodies strike with their eyes shut.
  for (int32_t p = 0; p < 256; ++p) {
    datagen::PoseCellInfo c = datagen::PoseCell(p);
    bool thrown = p == 83 || p == 103;
    // The comparison works both ways: a striking pose must shout, and any other pose must not. For
    // pose 83, thrown makes the right side false, so its face must be something other than the
    // shouting one.
    EXPECT_EQ(c.faceColumn == datagen::kFaceShout, c.attacking && !thrown) << p;
  }
  // The loop above would also accept pose 83 if it did not attack at all, so its flag is checked
  // separately.
  EXPECT_TRUE(datagen::PoseCell(83).attacking);
  EXPECT_FALSE(datagen::PoseCell(66).attacking);
  EXPECT_FALSE(datagen::PoseCell(108).vulnerable);
  EXPECT_TRUE(datagen::PoseCell(0).vulnerable);
}

TEST_F(Assets, GlyphSheetHasEveryCodeButTheBlankInAllThreeSets) {
  Bmp b = ParseBmp(Bytes("graphics/fonts.bmp"), "fonts");
  for (int set = 0; set < 3; ++set)
    for (int code = 0; code < 48; ++code) {
      // Glyphs are 12 by 16 pixels, 21 to a row, and a set takes three rows, or 48 pixels. Code 47
      // of set 2 starts at x 5 * 12 = 60 and y 2 * 16 + 96 = 128, so the sheet ends at 144.
      int32_t x0 = (code % 21) * 12, y0 = (code / 21) * 16 + 48 * set, ink = 0;
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 12; ++x) ink += b.At(x0 + x, y0 + y) != 0;
      // Code 42 is the blank, and it must have no ink at all.
      if (code == 42) {
        EXPECT_EQ(ink, 0) << set;
      } else {
        EXPECT_GT(ink, 10) << "set " << set << " code " << code;
      }
    }
}

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t samples = 0;
  int32_t peak = 0;
};

// Walks the chunks by their lengths instead of assuming fixed offsets, so extra chunks between the
// format and the samples are accepted.
Wav ParseWav(const std::vector<uint8_t>& f, const std::string& name) {
  Wav w;
  // The smallest header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk
  // header.
  EXPECT_GE(f.size(), 44u) << name;
  if (f.size() < 44) return w;
  EXPECT_EQ(std::memcmp(f.data(), "RIFF", 4), 0) << name;
  EXPECT_EQ(std::memcmp(f.data() + 8, "WAVE", 4), 0) << name;
  // The RIFF length leaves out the tag and the length field itself, which are 8 bytes.
  EXPECT_EQ(plat::GetU32(&f[4]) + 8, f.size()) << name;
  size_t at = 12;
  bool fmt = false, data = false;
  while (at + 8 <= f.size()) {
    uint32_t len = plat::GetU32(&f[at + 4]);
    EXPECT_LE(at + 8 + len, f.size()) << name;
    // The EXPECT above only records the failure; this break keeps the reads below within the file.
    if (at + 8 + len > f.size()) break;
    // A format chunk shorter than 16 bytes lacks some of the fields read here. It is passed over,
    // and the final check then reports the format as missing.
    if (std::memcmp(&f[at], "fmt ", 4) == 0 && len >= 16) {
      fmt = true;
      w.format = plat::GetU16(&f[at + 8]);
      w.channels = plat::GetU16(&f[at + 10]);
      w.rate = plat::GetU32(&f[at + 12]);
      // One channel of 16 bits takes 2 bytes a sample, so the bytes per second are twice the rate
      // and the block size is 2.
      EXPECT_EQ(plat::GetU32(&f[at + 16]), w.rate * 2) << name;
      EXPECT_EQ(plat::GetU16(&f[at + 20]), 2u) << name;
      w.bits = plat::GetU16(&f[at + 22]);
    } else if (std::memcmp(&f[at], "data", 4) == 0) {
      data = true;
      EXPECT_EQ(len % 2, 0u) << name;
      w.samples = len / 2;
      // Samples are widened to 32 bits before abs, because the magnitude of -32768 does not fit in
      // 16.
      for (size_t i = 0; i < w.samples; ++i) w.peak = std::max(w.peak, std::abs(int32_t(plat::GetI16(&f[at + 8 + 2 * i]))));
    }
    // A chunk of odd length is followed by a pad byte that its length does not count: a length of
    // 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  EXPECT_TRUE(fmt && data) << name;
  return w;
}

TEST_F(Assets, EverySoundTheGamePlaysIsAPcmWaveOfTheSameFormat) {
  // Names as the game spells them; the files are found ignoring case.
  const char* effects[] = {"se01.wav", "se02.wav",  "se04.wav",      "se05.wav",   "ska.wav",    "ska2.wav",
                           "ska3.wav", "ura0.wav",  "ura1.wav",      "throw.wav",  "charge.wav", "step_jump.wav",
                           "down0.wav", "levelup.wav", "burning.wav", "BUBU.wav",  "don.wav",    "click.wav",
                           "Coin.wav", "po.wav"};
  std::vector<std::string> music = {"title.wav", "R03.wav", "newbgm.wav", "boss.wav"};
  for (const plat::DirEntry& m : plat::ListDirectory(Dir().path() + "map")) {
    TMapBlock block;
    std::vector<uint8_t> f = Bytes("map/" + m.name);
    // DecodeMapBlock gets only a pointer and no length, so the size has to be checked first.
    ASSERT_GE(f.size(), kMapBlockSize);
    DecodeMapBlock(f.data(), block);
    // Maps may share a tune. Repeats are kept, so such a file is checked again and its size is
    // added to total each time.
    music.push_back(block.MusicName);
  }
  size_t total = 0;
  // An ASSERT in the lambda returns from the lambda alone, so one missing file does not stop the
  // checks of the others.
  auto check = [&](const std::string& rel, double minSeconds) {
    SCOPED_TRACE(rel);
    ASSERT_TRUE(plat::FileExists(Dir().path() + rel));
    std::vector<uint8_t> f = plat::ReadWholeFile(Dir().path() + rel);
    total += f.size();
    Wav w = ParseWav(f, rel);
    EXPECT_EQ(w.format, 1u);
    EXPECT_EQ(w.channels, 1u);
    EXPECT_EQ(w.bits, 16u);
    EXPECT_EQ(w.rate, 22050u);
    // At 22050 samples a second, the 4 seconds asked of music are 88200 samples, and the 0.01
    // asked of effects come to 221.
    EXPECT_GE(double(w.samples) / 22050.0, minSeconds);
    // The peak must pass about a quarter of the 16-bit range, which rules out silent or barely
    // audible files.
    EXPECT_GT(w.peak, 8000);
  };
  for (const char* e : effects) check(std::string("sound/") + e, 0.01);
  for (const std::string& m : music) check("music/" + m, 4.0);
  // The limit is 3.5 MiB, or 3670016 bytes, for all the files checked above together.
  EXPECT_LT(total, 3u * 1024 * 1024 + 512 * 1024);
}

std::vector<std::string> Lines(const std::vector<uint8_t>& f) {
  // The view borrows the bytes of f only for this call; the returned strings are copies and may
  // outlive it.
  return plat::SplitLines(std::string_view(reinterpret_cast<const char*>(f.data()), f.size()));
}

void ExpectCrLfLines(const std::vector<uint8_t>& f, const std::string& name) {
  // Keeps size() - 2 from wrapping around on an empty or one-byte file. It ends only this helper,
  // and the calling test goes on.
  ASSERT_GE(f.size(), 2u) << name;
  EXPECT_EQ(f[f.size() - 2], '\r') << name;
  EXPECT_EQ(f[f.size() - 1], '\n') << name;
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i] == '\n') {
      EXPECT_TRUE(i > 0 && f[i - 1] == '\r') << name;
    }
}

TEST_F(Assets, LoadListsNameExistingFilesOneBareNameALine) {
  struct ListSpec {
    const char* file;
    const char* folder;
    size_t max;
  };
  for (const ListSpec& l : {ListSpec{"text/LoadBMP.txt", "graphics/", 1000}, ListSpec{"text/SoundList1.txt", "sound/", 63}}) {
    SCOPED_TRACE(l.file);
    std::vector<uint8_t> f = Bytes(l.file);
    ExpectCrLfLines(f, l.file);
    std::vector<std::string> lines = Lines(f);
    EXPECT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), l.max);
    for (const std::string& name : lines) {
      EXPECT_FALSE(name.empty());
      // Each line is joined to the folder as it stands, so a name may hold neither blanks nor a
      // path.
      EXPECT_EQ(name.find_first_of(" \t/\\"), std::string::npos) << name;
      EXPECT_TRUE(plat::FileExists(Dir().path() + l.folder + name)) << name;
    }
  }
  // Comparing the vectors also fixes the order of the names, not just which ones are present.
  EXPECT_EQ(Lines(Bytes("text/SoundList1.txt")), datagen::SoundEffectNames());
}

TEST_F(Assets, TalksAndBossTextsAreShortCp932Lines) {
  std::vector<std::string> files;
  for (int i = 0; i < 16; ++i) files.push_back("text/talk" + std::to_string(i) + ".txt");
  for (const char* f : {"text/boss1.txt", "text/boss1e.txt", "enemy/boss1e.txt"}) files.push_back(f);
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> f = Bytes(name);
    ExpectCrLfLines(f, name);
    for (const std::string& line : Lines(f)) {
      EXPECT_FALSE(line.empty());
      // The length is counted in CP932 bytes, so a line of two-byte characters can hold 25 of
      // them.
      EXPECT_LE(line.size(), 50u);
      EXPECT_EQ(plat::Cp932ToUtf8(line).find("\xEF\xBF\xBD"), std::string::npos);  // no broken characters
      // This also bars a genuine ASCII question mark from the texts. The second byte of a CP932
      // character is never '?', so Japanese text cannot trip it.
      EXPECT_EQ(line.find('?'), std::string::npos);  // every character converted
    }
  }
  // The boss text is kept in two folders, and both copies must stay the same byte for byte.
  EXPECT_EQ(Bytes("text/boss1e.txt"), Bytes("enemy/boss1e.txt"));
}

TEST(AssetsDeterminism, TwoRunsWriteIdenticalBytes) {
  // Two fresh folders are used instead of the shared tree, so both runs start from nothing.
  TempDir a, b;
  for (const TempDir* d : {&a, &b}) {
    datagen::GenerateImages(d->path());
    datagen::GenerateSounds(d->path());
    datagen::GenerateTexts(d->path());
  }
  for (const char* folder : {"graphics", "sound", "music", "text", "enemy"}) {
    auto names = plat::ListDirectory(a.path() + folder);
    ASSERT_FALSE(names.empty()) << folder;
    // Equal counts, together with the lookup of each name of a in b, show that neither folder has
    // files the other lacks.
    ASSERT_EQ(names.size(), plat::ListDirectory(b.path() + folder).size()) << folder;
    for (const auto& e : names) {
      std::string rel = std::string(folder) + "/" + e.name;
      // EXPECT_TRUE is used instead of EXPECT_EQ so that a mismatch prints the file's name and not
      // the binary contents of both files.
      EXPECT_TRUE(a.Read(rel) == b.Read(rel)) << rel;
    }
  }
}

}  // namespace
