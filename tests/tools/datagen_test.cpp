// The demo data set: exact sizes for its loaders, and identical bytes on a second run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/Globals.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

// Maps each file's path below the root to its bytes, so trees in different temporary folders
// compare equal when their contents do. Folders are not recorded, so an extra empty one goes
// unnoticed.
std::map<std::string, std::string> Snapshot(const testing_support::TempDir& d) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(d.path()))
    if (e.is_regular_file()) {
      std::string rel = e.path().string().substr(d.path().size());
      files[rel] = d.Read(rel);
    }
  return files;
}

TEST(DataGen, FilesHaveTheSizesTheirLoadersDemand) {
  testing_support::TempDir d;
  datagen::GenerateAll(d.path());
  EXPECT_EQ(d.Read("other/drawpos.drf").size(), size_t(kPoseFileSize));
  EXPECT_EQ(d.Read("other/test.lv").size(), size_t(kLevelFileSize));
  EXPECT_FALSE(d.Read("text/skills.txt").empty());
  EXPECT_TRUE(std::filesystem::is_directory(d / "save"));
  EXPECT_NE(d.Read("help/helpindex.html").find("</html>"), std::string::npos);
}

TEST(DataGen, LevelTableNeedsExperienceAboveZeroEverywhere) {
  testing_support::TempDir d;
  datagen::GenerateAll(d.path());
  std::string lv = d.Read("other/test.lv");
  for (int i = 0; i < kLevelCount; ++i) {
    // Records lie 28 bytes apart and begin with the needed experience, low byte first: 2C 01 00 00
    // gives 44 + 256 = 300. The top byte is shifted as unsigned to keep the shift out of the sign
    // bit.
    const unsigned char* r = reinterpret_cast<const unsigned char*>(lv.data()) + i * 28;
    int32_t need = int32_t(r[0] | (r[1] << 8) | (r[2] << 16) | (uint32_t(r[3]) << 24));
    EXPECT_GT(need, 0) << i;
  }
}

TEST(DataGen, SecondRunWritesIdenticalBytes) {
  testing_support::TempDir a, b;
  datagen::GenerateAll(a.path());
  datagen::GenerateAll(b.path());
  auto first = Snapshot(a);
  // The rerun writes over the files already in a, which would show appended or leftover data; b,
  // written once, shows that the folder's path does not get into the output.
  datagen::GenerateAll(a.path());
  EXPECT_EQ(Snapshot(a), first);
  EXPECT_EQ(Snapshot(b), first);
}

}  // namespace
