// The fuzz seeds: a folder of small inputs for every fuzz target, each one
// that its loader accepts, written without leaving a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "engine/DataFileList.h"
#include "engine/ReplayFile.h"
#include "engine/ScoreFile.h"
#include "platform/Bytes.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// TMPDIR set to a folder for the scope, and back as it was after.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const std::string& dir) {
    if (const char* v = std::getenv("TMPDIR")) old_ = v;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~ScopedTmpDir() {
    if (old_) setenv("TMPDIR", old_->c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(FuzzCorpus, EveryTargetHasSmallSeedsItsLoaderAccepts) {
  testing_support::TempDir d, tmp;  // the generator's temporary folder goes in tmp alone
  {
    ScopedTmpDir scoped(tmp.path());
    datagen::GenerateFuzzCorpus(d.path());
  }
  EXPECT_EQ(Entries(tmp.path()), std::set<std::string>{});

  for (const auto& e : fs::directory_iterator(fs::path(SB_SOURCE_DIR) / "tests" / "fuzz")) {
    const std::string name = e.path().stem().string();
    if (e.path().extension() != ".cpp" || name.size() < 5 || name.substr(name.size() - 5) != "_fuzz") continue;
    ASSERT_TRUE(fs::is_directory(d / name)) << name;
    size_t seeds = 0;
    for (const auto& f : fs::directory_iterator(d / name)) {
      ++seeds;
      EXPECT_GT(fs::file_size(f.path()), 0u) << f.path();
      EXPECT_LE(fs::file_size(f.path()), 65536u) << f.path();  // the fuzzers' input limit
    }
    EXPECT_GT(seeds, 0u) << name;
  }

  const std::string score = d.Read("score_fuzz/score.dat");
  ASSERT_EQ(score.size(), size_t(kScoreFileSize));
  EXPECT_EQ(DecodeScoreTable(reinterpret_cast<const uint8_t*>(score.data()))[0].Score, 100000);
  const TReplayData replay = ReadReplayFile(d / "replay_player_fuzz/RE_play.rec");
  EXPECT_EQ(replay.Header.MapName, "stage.map");
  EXPECT_EQ(replay.Frames.size(), size_t(replay.Header.FrameCount));
  EXPECT_GT(replay.Frames.size(), 100u);
  EXPECT_EQ(d.Read("enemy_fuzz/zako1.edf").size(), 8196u);
  EXPECT_EQ(d.Read("pose_fuzz/drawpos.drf").size(), 32256u);
  int32_t records = 0;  // the placement seeds start at a map's placement count
  for (const auto& f : fs::directory_iterator(d / "placement_fuzz")) {
    const std::string bytes = d.Read("placement_fuzz/" + f.path().filename().string());
    plat::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TDataFileList list;
    list.LoadFromStream(r);
    records += list.Count();
  }
  EXPECT_GT(records, 0);
}

}  // namespace
