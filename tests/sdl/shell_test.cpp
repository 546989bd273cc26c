// Starting a program for the desktop: no shell in between, so a path with
// spaces and shell characters arrives as one argument; the opener's exit
// status tells whether the page was opened. Boxes are drawn only where the
// video driver shows windows on a screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/SdlContext.h"
#include "platform/sdl/SdlShell.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

using State = plat::IShell::IOpening::State;

// Polls until the program has ended (bounded, so that a fault cannot hang).
State Ended(plat::IShell::IOpening& o) {
  State s = State::Running;
  sdl_test::WaitUntil([&] { return (s = o.Poll()) != State::Running; });
  return s;
}

// PATH holds only the test's folder while it lives.
class FakePath {
 public:
  explicit FakePath(const std::string& dir) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", dir.c_str(), 1);
  }
  ~FakePath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

void Script(const testing_support::TempDir& dir, const std::string& name, const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body + "\n");
  chmod((dir / name).c_str(), 0755);
}

TEST(SdlShell, SpawnPassesEachArgumentAsItStandsAndReportsMissingPrograms) {
  testing_support::TempDir dir;
  const std::string odd = "help page; rm -rf $HOME `x` 'q'.html";
  dir.Write(odd, "<html></html>");
  auto copy = plat::sdl::Spawn({"cp", dir / odd, dir / "copy.html"});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Ended(*copy), State::Opened);
  EXPECT_EQ(dir.Read("copy.html"), "<html></html>");
  EXPECT_EQ(plat::sdl::Spawn({"sidebrawl-no-such-program"}), nullptr);
  EXPECT_EQ(plat::sdl::Spawn({}), nullptr);

  plat::sdl::SdlContext ctx;
  plat::sdl::SdlShell shell(ctx);
  EXPECT_EQ(shell.OpenDocument(dir / "missing.html"), nullptr);
}

TEST(SdlShell, TheOpenersExitStatusTellsWhetherThePageWasOpened) {
  testing_support::TempDir bin, pages;
  const std::string page = pages / "help page.html";
  pages.Write("help page.html", "<html></html>");
  mkfifo((bin / "go").c_str(), 0600);
  plat::sdl::SdlContext ctx;
  plat::sdl::SdlShell shell(ctx);
  struct Case {
    const char* what;
    std::string body;
    State ended;
  };
  const Case cases[] = {
      {"no method available", "exit 3", State::Failed},
      {"opened", "printf '%s|%s' \"$#\" \"$1\" > " + bin / "args", State::Opened},
      {"killed", "kill -9 $$", State::Failed},
  };
  FakePath path(bin.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script(bin, "xdg-open", c.body);
    auto o = shell.OpenDocument(page);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Ended(*o), c.ended);
  }
  EXPECT_EQ(bin.Read("args"), "1|" + page);

  // A browser coming up: running until it lets go.
  Script(bin, "xdg-open", "read x < " + bin / "go");
  auto o = shell.OpenDocument(page);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Poll(), State::Running);
  int fd = open((bin / "go").c_str(), O_WRONLY);  // waits for the opener to listen
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "go\n", 3), 3);
  close(fd);
  EXPECT_EQ(Ended(*o), State::Opened);

  // Neither xdg-open nor gio.
  unlink((bin / "xdg-open").c_str());
  EXPECT_EQ(shell.OpenDocument(page), nullptr);
}

TEST(SdlShell, OnlyDriversThatShowWindowsOnAScreenGetBoxes) {
  for (const char* d : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(plat::sdl::DriverHasScreen(d)) << d;
  for (const char* d : {"dummy", "offscreen"}) EXPECT_FALSE(plat::sdl::DriverHasScreen(d)) << d;
  EXPECT_FALSE(plat::sdl::DriverHasScreen(nullptr));
  plat::sdl::SdlContext ctx;
  EXPECT_FALSE(plat::sdl::SdlShell(ctx).PrepareBoxWindow()) << "no window";
}

}  // namespace
