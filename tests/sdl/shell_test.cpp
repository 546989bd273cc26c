// Starting a program for the desktop: no shell in between, so a path with
// spaces and shell characters arrives as one argument.
#include <gtest/gtest.h>

#include "platform/sdl/SdlContext.h"
#include "platform/sdl/SdlShell.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SdlShell, SpawnPassesEachArgumentAsItStandsAndReportsMissingPrograms) {
  testing_support::TempDir dir;
  const std::string odd = "help page; rm -rf $HOME `x` 'q'.html";
  dir.Write(odd, "<html></html>");
  ASSERT_TRUE(plat::sdl::SpawnDetached({"cp", dir / odd, dir / "copy.html"}));
  EXPECT_TRUE(sdl_test::WaitUntil([&] { return dir.Read("copy.html") == "<html></html>"; }));
  EXPECT_FALSE(plat::sdl::SpawnDetached({"sidebrawl-no-such-program"}));
  EXPECT_FALSE(plat::sdl::SpawnDetached({}));

  plat::sdl::SdlContext ctx;
  plat::sdl::SdlShell shell(ctx);
  EXPECT_FALSE(shell.OpenDocument(dir / "missing.html"));
}

}  // namespace
