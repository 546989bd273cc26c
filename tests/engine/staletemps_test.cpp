// Temporaries of interrupted writes: which names are temporaries, when a
// replay's temporary is complete, and the clean-up of the game's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/ReplayFile.h"
#include "engine/StaleTemps.h"
#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

// The id of a process that has ended (forked, exited and reaped).
int32_t GonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return int32_t(child);
}

// A replay's decompressed bytes: the 128-byte header (version at 0, frame
// count at 8) and `frames` 16-byte records.
std::string RawReplay(uint32_t version, int32_t frameCount, int32_t frames) {
  std::string raw(128 + 16 * size_t(frames), '\0');
  const uint8_t head[12] = {uint8_t(version), uint8_t(version >> 8), uint8_t(version >> 16), uint8_t(version >> 24),
                            0x10, 0x27, 0, 0,  // end clock 10000
                            uint8_t(frameCount), uint8_t(frameCount >> 8), uint8_t(frameCount >> 16),
                            uint8_t(frameCount >> 24)};
  raw.replace(0, 12, reinterpret_cast<const char*>(head), 12);
  for (int32_t f = 0; f < frames; ++f) {
    raw[size_t(128 + 16 * f)] = char(0x10);  // button 1
    raw[size_t(128 + 16 * f + 8)] = char(16);  // 16 ms
  }
  return raw;
}

std::vector<uint8_t> Deflate(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
                      Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(size);
  return out;
}

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The longest play a replay holds is 1,200,000 frames (twice the stage's time
// limit at one frame a millisecond).
constexpr int32_t kLongestPlay = 1200000;

// A whole replay of one frame more than any play: a complete stream the
// reader refuses.
const std::vector<uint8_t>& TooLongReplay() {
  static const std::vector<uint8_t> bytes = Deflate(RawReplay(103, kLongestPlay + 1, kLongestPlay + 1));
  return bytes;
}

TEST(StaleTemps, TemporaryNames) {
  struct Case {
    const char* file;
    bool temp;
    const char* name;
    int32_t pid;
  } cases[] = {
      {"score.dat.tmp123", true, "score.dat", 123},
      {"RE_001.rec.tmp7", true, "RE_001.rec", 7},
      {"a.tmp.tmp2147483647", true, "a.tmp", 2147483647},
      {"a.tmp2147483648", false, "", 0},
      {"a.tmp0", false, "", 0},
      {"a.tmp", false, "", 0},
      {"a.tmp12x", false, "", 0},
      {"a.tmp-5", false, "", 0},
      {".tmp5", false, "", 0},
      {"score.dat", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string name;
    int32_t pid = 0;
    EXPECT_EQ(SplitTempName(c.file, name, pid), c.temp) << c.file;
    if (c.temp) {
      EXPECT_EQ(name, c.name) << c.file;
      EXPECT_EQ(pid, c.pid) << c.file;
    }
  }
}

TEST(StaleTemps, ACompleteReplayIsOneWholeStreamOfItsFrames) {
  const std::vector<uint8_t> whole = Deflate(RawReplay(103, 2, 2));
  EXPECT_TRUE(IsCompleteReplay(whole));
  EXPECT_TRUE(IsCompleteReplay(Deflate(RawReplay(103, 0, 0))));
  EXPECT_TRUE(IsCompleteReplay(Deflate(RawReplay(103, kLongestPlay, kLongestPlay))));

  std::vector<uint8_t> cut1(whole.begin(), whole.end() - 1);        // the checksum's last byte
  std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<uint8_t> trailing = whole;
  trailing.push_back(0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } broken[] = {
      {"cut by one byte", cut1},
      {"cut in half", half},
      {"bytes after the stream", trailing},
      {"version 102", Deflate(RawReplay(102, 2, 2))},
      {"fewer frames than counted", Deflate(RawReplay(103, 3, 2))},
      {"more frames than counted", Deflate(RawReplay(103, 1, 2))},
      {"negative count", Deflate(RawReplay(103, -1, 0))},
      {"more frames than any play, all there", TooLongReplay()},
      {"header cut short", Deflate(RawReplay(103, 0, 0).substr(0, 100))},
      {"not zlib data", std::vector<uint8_t>(64, 0x55)},
      {"empty", {}},
  };
  for (const Case& c : broken) EXPECT_FALSE(IsCompleteReplay(c.bytes)) << c.what;
}

TEST(StaleTemps, StartUpRemovesTheGameTemporariesAndKeepsACompleteReplay) {
  TempDir d;
  ResetGlobals();
  SetFolders(d.path());
  for (const char* f : {"other", "save", "graphics"}) d.MakeDir(f);
  const std::string gone = std::to_string(GonePid());
  const std::string live = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  const std::string replay = Str(Deflate(RawReplay(103, 2, 2)));

  d.Write("keycfg.ini.tmp" + gone, "[system]");
  d.Write("keycfg.ini.tmp" + live, "[system]");        // its writer still runs
  d.Write("other/score.dat.tmp" + gone, "half");
  d.Write("other/SCORE.DAT.tmp" + self, "half");       // an earlier process with this id
  d.Write("other/score.dat.bad.tmp" + gone, "half");
  d.Write("other/notes.txt.tmp" + gone, "not ours");
  d.Write("save/RE_000.rec", "an earlier replay");
  d.Write("save/RE_000.rec.tmp" + gone, replay);      // complete: kept
  d.Write("save/RE_005.rec.tmp" + gone, replay.substr(0, replay.size() - 3));  // cut short
  d.Write("save/RE_006.rec.tmp" + gone, TooLongReplay());  // whole, but no replay can be that long
  // Larger than any replay can be (sparse): removed without being read.
  d.Write("save/RE_007.rec.tmp" + gone, replay);
  std::filesystem::resize_file(d / ("save/RE_007.rec.tmp" + gone), uintmax_t(LargestReplayFile()) + 1);
  d.Write("save/snap3.bmp.tmp" + gone, "BM");
  d.Write("graphics/SP05.bmp.Effect.tmp" + gone, "cache");
  d.Write("graphics/SP05.bmp.Palette.tmp" + gone, "cache");
  d.Write("graphics/SP05.bmp.tmp" + gone, "a bitmap the game never writes");

  const TStaleTemps r = RemoveStaleTemporaries("keycfg.ini");

  EXPECT_EQ(r.Recovered, (std::vector<std::string>{"RE_001.rec"}));
  EXPECT_EQ(d.Read("save/RE_001.rec"), replay);
  EXPECT_EQ(d.Read("save/RE_000.rec"), "an earlier replay");
  for (const std::string& f :
       {"keycfg.ini.tmp" + gone, "other/score.dat.tmp" + gone, "other/SCORE.DAT.tmp" + self,
        "other/score.dat.bad.tmp" + gone, "save/RE_000.rec.tmp" + gone, "save/RE_005.rec.tmp" + gone,
        "save/RE_006.rec.tmp" + gone, "save/RE_007.rec.tmp" + gone,
        "save/snap3.bmp.tmp" + gone, "graphics/SP05.bmp.Effect.tmp" + gone, "graphics/SP05.bmp.Palette.tmp" + gone})
    EXPECT_FALSE(d.Exists(f)) << f;
  for (const std::string& f :
       {"keycfg.ini.tmp" + live, "other/notes.txt.tmp" + gone, "graphics/SP05.bmp.tmp" + gone})
    EXPECT_TRUE(d.Exists(f)) << f;
  EXPECT_FALSE(d.Exists("save/RE_002.rec"));  // the cut and the too long replays are not kept
  EXPECT_EQ(r.Removed.size(), 11u);
  const std::string log = d.Read(kRunLog);
  EXPECT_NE(log.find("RE_000.rec.tmp" + gone), std::string::npos);
  EXPECT_NE(log.find("RE_001.rec"), std::string::npos);
  ResetGlobals();
}

}  // namespace
