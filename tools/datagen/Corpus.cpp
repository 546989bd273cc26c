// Seeds of the fuzz targets: small valid inputs, one folder per target, most
// of them files of the demo data set (made in a private folder first).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/ReplayFile.h"
#include "engine/ScoreFile.h"
#include "engine/Globals.h"
#include "engine/StageMap.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Bytes.h"
#include "tools/datagen/DataGen.h"

namespace datagen {

namespace {

using Bytes = std::vector<uint8_t>;

// Binary mode keeps CR LF pairs and zero bytes as they are. A file that cannot be opened throws,
// so a generator that did not write its file stops the run instead of giving an empty seed.
Bytes ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Takes its own copy and cuts it to n bytes; shorter input comes back whole.
Bytes Head(Bytes b, size_t n) {
  if (b.size() > n) b.resize(n);
  return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A replay of n frames on "stage.map" (the map the replay targets provide):
// walking, attacks and jumps at varied steps.
Bytes Replay(int32_t n, int32_t character) {
  TReplayHeader h;
  h.Version = uint32_t(ReplayVersion);
  h.FrameCount = n;
  h.MapName = "stage.map";
  h.Character = character;
  h.StartPos[0] = 300;
  h.StartPos[2] = 200;
  std::vector<TReplayFrame> frames(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    TReplayFrame& f = frames[size_t(i)];
    // Steps run from 16 to 35. As 7 and 20 share no factor, 20 frames in a row go through all 20
    // values.
    f.Step = 16 + (i * 7) % 20;
    // The direction holds for 8 frames: right in frames 0-7, left in 8-15, none in 16-23, then
    // again. The buttons are added on top, so frame 0, where all three remainders are zero, holds
    // 8 + 16 + 32 + 128 = 184.
    f.Input[0] = uint8_t((i / 8) % 3 == 0 ? 8 : (i / 8) % 3 == 1 ? 4 : 0);  // right, left or none
    if (i % 11 == 0) f.Input[0] |= 16;                                      // punch
    if (i % 17 == 0) f.Input[0] |= 32;                                      // kick
    if (i % 29 == 0) f.Input[0] |= 128;                                     // jump
  }
  // The replay goes through the game's own writer and is read back, so the seed has the format
  // that writer produces. The process id in the name keeps two runs at the same time off each
  // other's file.
  const std::string tmp = (std::filesystem::temp_directory_path() / ("sb_corpus_" + std::to_string(::getpid()))).string();
  WriteReplayFile(tmp, h, frames);
  Bytes b = ReadAll(tmp);
  std::filesystem::remove(tmp);
  return b;
}

// Draw operations as the draw target reads them: op, flags, then values;
// a value byte below 0x80 is small (byte - 40), else four bytes follow.
Bytes DrawOps() {
  // The four bytes go out lowest first, after the marker 0x80.
  auto big = [](Bytes& b, int32_t v) {
    b.push_back(0x80);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  };
  // Valid for -40 to 87 only: 88 + 40 would be 128, which is the marker of the long form.
  auto small = [](Bytes& b, int32_t v) { b.push_back(uint8_t(v + 40)); };
  Bytes b = {128, 0};  // level 1.0, key 0
  // Plain and mirrored draws of the whole source.
  for (uint8_t flags : {uint8_t(0), uint8_t(8), uint8_t(1 | 8), uint8_t(16)}) {
    b.insert(b.end(), {0, flags});
    for (int32_t v : {5, 4, 0, 0, 13, 9}) small(b, v);
  }
  // A stretch, a rotation and a quad.
  b.insert(b.end(), {1, 1});
  for (int32_t v : {2, 3, 30, 20, 0, 0, 13, 9}) small(b, v);
  // The four bytes after op and flags are the angle, lowest byte first and without a marker:
  // 0x012c is 300, for 0.3.
  b.insert(b.end(), {2, 0, 0x2c, 0x01, 0, 0});  // angle 0.3
  for (int32_t v : {6, 4, 20, 15, 0, 0, 13, 9}) small(b, v);
  b.insert(b.end(), {4, 0});
  for (int32_t v : {3, 3, 30, 5, 28, 25, 2, 20, 0, 0, 13, 9}) small(b, v);
  // A mirrored draw far left of a source rectangle running far to the right.
  b.insert(b.end(), {0, 8});
  // These numbers lie near the ends of the int32_t range, so they need the long form. The
  // difference between the second and the third does not fit in 32 bits.
  big(b, -2130706160);
  small(b, 0);
  big(b, 2130707160);
  small(b, 0);
  big(b, -2130706376);
  small(b, 9);
  return b;
}

}  // namespace

void GenerateFuzzCorpus(const std::string& dir) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "sb_corpus.XXXXXX").string();
  // mkdtemp replaces the X characters inside tmpl itself, so the data path can only be put
  // together after this call.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string data = tmpl + "/";
  // Declared before the data is generated, so the private folder also goes away when a later step
  // throws. The error_code form keeps the destructor itself from throwing.
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } remove{data};
  GenerateAll(data);
  auto file = [&](const std::string& name) { return ReadAll(data + name); };
  auto seed = [&](const std::string& target, const std::string& name, const Bytes& bytes) {
    // MakeDir creates one level only, so dir itself has to exist already.
    MakeDir(dir + target + "/");
    WriteIfChanged(dir + target + "/" + name, bytes);
  };

  seed("bmp_fuzz", "sp04.bmp", file("graphics/sp04.bmp"));
  seed("bmp_fuzz", "titlemessage.bmp", file("graphics/titlemessage.bmp"));
  {
    TK5GL2D8BitsTableEffectEngine engine;
    TK5MemoryStream bmp(file("graphics/sp05.bmp"));
    // The palette must be loaded before it can be saved or the effect tables built from it. If
    // loading fails, both cache seeds are left out.
    if (engine.LoadPaletteFromStream(bmp)) {
      TK5MemoryStream pal, fx;
      engine.SavePaletteToStream(pal);
      seed("cache_fuzz", "palette", pal.Bytes());
      engine.BuildEffectTables();
      engine.SaveEffectToStream(fx);
      seed("cache_fuzz", "effect_head", Head(fx.Bytes(), 4096));
    }
  }
  for (const char* t : {"skills.txt", "LoadBMP.txt", "SoundList1.txt"}) seed("comma_text_fuzz", t, file(std::string("text/") + t));
  for (const char* t : {"talk0.txt", "talk3.txt", "talk7.txt", "boss1.txt"}) seed("message_fuzz", t, file(std::string("text/") + t));
  seed("message_fuzz", "boss1e.txt", file("enemy/boss1e.txt"));
  for (const char* w : {"click.wav", "step_jump.wav", "se02.wav"}) seed("wave_fuzz", w, file(std::string("sound/") + w));
  seed("score_fuzz", "score.dat", EncodeScoreTable(DefaultScoreTable()));
  seed("options_fuzz", "keycfg.ini",
       Text("[system]\r\ndoEnlarge=1\r\ndoAlpha=1\r\ndoPlaySound=0\r\ndoPlayBGM=1\r\ndoFullScreen=0\r\n"
            "doUseDI=1\r\ndoUseSystemMemory=1\r\nSoftwareFlip=0\r\n[GameOption]\r\nGameLevel=2\r\n"
            "[KeyAssign]\r\nPunch=97\r\nKick=98\r\nGuard=99\r\nJump=100\r\nThrow=101\r\nStart=13\r\n"
            "Left=37\r\nUp=38\r\nRight=39\r\nDown=40\r\nButton6=102\r\n"));
  for (const char* e : {"zako1.edf", "zako2.edf", "boss1.edf"}) seed("enemy_fuzz", e, file(std::string("enemy/") + e));
  seed("pose_fuzz", "drawpos.drf", file("other/drawpos.drf"));
  {
    Bytes lv = file("other/test.lv");
    // Two 32-bit numbers, lowest byte first: A0 86 01 00 is 0x000186A0 = 100000.
    for (uint8_t b : {0xA0, 0x86, 0x01, 0x00, 0x40, 0x0D, 0x03, 0x00}) lv.push_back(b);  // scores 100000, 200000
    seed("level_fuzz", "test.lv", lv);
  }
  for (const char* m : {"st2.map", "arena1.map", "test03a.map"}) {
    const Bytes map = file(std::string("map/") + m);
    seed("map_fuzz", m, map);
    // Without this check the start of the range below could lie past the end of a short map.
    if (map.size() > kMapPlacementOffset)
      seed("placement_fuzz", m, Bytes(map.begin() + std::ptrdiff_t(kMapPlacementOffset), map.end()));
  }
  for (const char* t : {"replay_fuzz", "replay_player_fuzz"}) {
    // The first replay has no frames at all, the second 240.
    seed(t, "RE_short.rec", Replay(0, 0));
    seed(t, "RE_play.rec", Replay(240, 2));
  }
  seed("palette_fuzz", "sp05_head.bmp", Head(file("graphics/sp05.bmp"), 1078));
  seed("palette_fuzz", "sp04.bmp", file("graphics/sp04.bmp"));
  {
    const Bytes cooler = file("graphics/cooler.bmp");
    // The added first byte differs between the two cooler seeds: 0 before the long one, 1 before
    // the short one. The picture has 320 * 240 = 76800 pixels, so the 60000-byte limit does cut
    // it, and 2000 bytes are there to copy.
    Bytes whole = {0};
    whole.insert(whole.end(), cooler.begin(), cooler.begin() + std::ptrdiff_t(std::min<size_t>(cooler.size(), 60000)));
    seed("cooler_fuzz", "cooler_tiled", whole);
    Bytes shortFile = {1};
    shortFile.insert(shortFile.end(), cooler.begin(), cooler.begin() + 2000);
    seed("cooler_fuzz", "cooler_short", shortFile);
  }
  seed("draw_fuzz", "draws", DrawOps());
}

}  // namespace datagen
