// A world whose engine is replaced: the image cache and the map follow it, so
// nothing draws through the engine that was freed.
#include <gtest/gtest.h>

#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

TEST(SetEngine, TheImageCacheAndTheMapFollowTheNewEngine) {
  WorldEnv env;
  env.dir.Write("graphics/dots.bmp", Bitmap(4, 4, [](int32_t x, int32_t) { return uint8_t(x + 1); }));
  auto w = env.MakeWorld();
  TK5GL2DEngine* before = w->Engine.get();
  w->SetEngine(k5::MakeEngine8(), false);
  TK5GL2DEngine* now = w->Engine.get();
  ASSERT_NE(now, before);
  EXPECT_EQ(w->Surfaces->Engine, now);
  EXPECT_EQ(w->Map->Engine, now);
  // The cache creates through it and a drawn frame reaches the map's view
  // (under ASan a use of the freed engine would stop here).
  TK5GL2DSurface* dots = w->GetSurface("dots.bmp");
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->GetWidth(), 4);
  w->FrameStep(true);

  w->SetEngine(nullptr, false);  // ignored: a world always has an engine
  EXPECT_EQ(w->Engine.get(), now);
}

}  // namespace
