// The resolver's folder cache: a test on a settled folder costs one stat and
// no listing, and every change to the folder (a file created, removed,
// renamed, replaced by a folder, the folder itself renamed) is seen at the
// next test, whether the folder has settled or not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

using testing_support::TempDir;

namespace {

// Dates a folder back by a minute, as one that has not changed for long.
void Settle(const std::string& dir) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {now, now};
  times[0].tv_sec -= 60;
  times[1].tv_sec -= 60;
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

struct Cost {
  uint64_t stats, listings, opens;
};
Cost CostOf(const std::function<void()>& f) {
  const plat::FileCallCounts a = plat::FileCalls();
  f();
  const plat::FileCallCounts b = plat::FileCalls();
  return {b.stats - a.stats, b.listings - a.listings, b.opens - a.opens};
}

}  // namespace

TEST(ResolverCache, ASettledFolderCostsOneStatPerTestAndNoListing) {
  TempDir d;
  d.Write("Graphics/SP05.bmp", "x");
  d.Write("Graphics/chara.bmp", "x");
  Settle(d / "Graphics");
  Settle(d.path());
  // The first tests read the listing; from then on one stat a test, for a
  // name in any case, present or missing.
  EXPECT_TRUE(plat::FileExists(d / "graphics/sp05.bmp"));
  EXPECT_TRUE(plat::FileExists(d / "graphics/sp05.bmp"));
  for (const char* name : {"graphics/sp05.bmp", "GRAPHICS\\SP05.BMP", "graphics/Chara.BMP", "graphics/none.bmp"}) {
    const std::string path = d / name;
    plat::FileExists(path);  // a new spelling of the folder resolves once
    const Cost c = CostOf([&] { plat::FileExists(path); });
    EXPECT_EQ(c.stats, 1u) << name;
    EXPECT_EQ(c.listings, 0u) << name;
    EXPECT_EQ(c.opens, 0u) << name;
  }
  EXPECT_EQ(plat::ResolvePath(d / "GRAPHICS/chara.BMP"), d / "Graphics/chara.bmp");
}

TEST(ResolverCache, ChangesAreSeenAtTheNextTestSettledOrNot) {
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "fresh");
    TempDir d;
    d.Write("sound/a.wav", "x");
    auto settle = [&] {
      if (settled) Settle(d / "sound");
    };
    settle();
    EXPECT_TRUE(plat::FileExists(d / "SOUND/A.WAV"));
    EXPECT_FALSE(plat::FileExists(d / "sound/b.wav"));

    d.Write("sound/B.wav", "x");  // created
    EXPECT_TRUE(plat::FileExists(d / "sound/b.wav"));
    settle();
    EXPECT_TRUE(plat::FileExists(d / "sound/b.wav"));

    std::filesystem::remove(d / "sound/a.wav");  // removed
    EXPECT_FALSE(plat::FileExists(d / "sound/a.wav"));
    settle();

    std::filesystem::rename(d / "sound/B.wav", d / "sound/c.wav");  // renamed
    EXPECT_FALSE(plat::FileExists(d / "sound/b.wav"));
    EXPECT_TRUE(plat::FileExists(d / "sound/C.WAV"));
    settle();

    std::filesystem::remove(d / "sound/c.wav");  // replaced by a folder
    std::filesystem::create_directory(d / "sound/c.wav");
    EXPECT_FALSE(plat::FileExists(d / "sound/c.wav"));
    EXPECT_TRUE(plat::DirectoryExists(d / "sound/c.wav"));
    settle();

    std::filesystem::rename(d / "sound", d / "Sounds");  // the folder renamed away
    EXPECT_FALSE(plat::FileExists(d / "sound/x.wav"));
    d.Write("SOUND/x.wav", "x");  // and another spelling of it made
    EXPECT_TRUE(plat::FileExists(d / "sound/x.wav"));
    EXPECT_EQ(plat::ResolvePath(d / "sound/X.wav"), d / "SOUND/x.wav");
  }
}

TEST(ResolverCache, ExactSpellingWinsOverACaseVariant) {
  TempDir d;
  d.Write("map/A.map", "1");
  EXPECT_EQ(plat::ResolvePath(d / "map/a.map"), d / "map/A.map");
  d.Write("map/a.map", "2");  // the exact spelling appears
  EXPECT_EQ(plat::ResolvePath(d / "map/a.map"), d / "map/a.map");
  EXPECT_EQ(plat::ResolvePath(d / "map/A.MAP"), d / "map/A.map");  // first in order
}

TEST(ResolverCache, PathFormsStayAsBefore) {
  TempDir d;
  const std::string so = plat::Cp932("ソ.txt");  // ソ ends in a backslash byte
  d.Write("Text/" + so, "x");
  EXPECT_TRUE(plat::FileExists(d / ("text\\" + so)));
  EXPECT_EQ(plat::ResolvePath(d / "text/"), d / "Text/");
  EXPECT_EQ(plat::ResolvePath(d / "text//x/y"), d / "Text/x/y");  // a missing folder keeps its spelling
  EXPECT_EQ(plat::ResolvePath(d / "text/./" + so), d / "Text/./" + so);
  EXPECT_FALSE(plat::FileExists(d / "text/missing/" + so));
  EXPECT_TRUE(plat::DirectoryExists(d / "text/."));
  EXPECT_TRUE(plat::DirectoryExists(d.path()));
}

TEST(ResolverCache, TwoPartTestAnswersAsTheJoinedPath) {
  TempDir d;
  d.Write("Graphics/SP05.bmp", "x");
  d.Write("Graphics/sub/a.bmp", "x");
  const std::string g = d / "graphics/";
  const std::pair<std::string, std::string> cases[] = {
      {g, "sp05.BMP"}, {g, "none.bmp"}, {g, "sub\\A.bmp"}, {g, "sub"}, {g, ""}, {g, "."},
      {d / "graphics", "/sp05.bmp"}, {d / "graphics\\", "SP05.bmp"}, {"", d / "graphics/sp05.bmp"},
  };
  for (const auto& [dir, name] : cases)
    EXPECT_EQ(plat::FileExists(dir, name), plat::FileExists(dir + name)) << dir << " + " << name;
  EXPECT_TRUE(plat::FileExists(g, "Sp05.bmp"));
  EXPECT_FALSE(plat::FileExists(g, "sub"));
}
