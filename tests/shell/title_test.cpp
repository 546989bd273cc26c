// The title mode and its fire on a headless world: the fire's tables, the
// burn and its untouched edges, determinism, the menu's pushes, the idle
// timeout, and the road through the loading mode when the effect cache is
// missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/RandomTable.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/MessageWindow.h"
#include "engine/PlayerNotices.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "shell/MainForm.h"
#include "shell/ModeTable.h"
#include "shell/TitleMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/ScopedModeStack.h"
#include "tools/datagen/DataGen.h"

namespace {

using worldfx::Bitmap;
using worldfx::WorldEnv;

constexpr uint8_t kHot = 250;

// Logo: two hot blocks reaching the left and right picture edges.
uint8_t LogoPixel(int32_t x, int32_t y) { return (y >= 8 && y < 40 && (x < 40 || x >= 280)) ? kHot : 48; }
// Message: a block reaching the bottom rows, which the burn leaves alone.
uint8_t MessagePixel(int32_t x, int32_t y) { return (y >= 2 && x >= 120 && x < 200) ? 200 : 48; }
// Menu strip: band b in colour 100 + b; the top-left pixel is the colour key.
uint8_t MenuPixel(int32_t x, int32_t y) { return (x == 0 && y == 0) ? 0 : uint8_t(100 + y / 40); }
// Cooler: not symmetric, and a hot stripe that beats any divided sum.
uint8_t CoolerPixel(int32_t x, int32_t y) {
  if (x >= 200 && x < 210) return 255;
  return uint8_t((x * 3 + y * 5) % 7 == 0 ? 2 : (y < 4 ? 1 : 0));
}

void WriteTitleImages(const testing_support::TempDir& dir) {
  dir.Write("graphics/titlelogo.bmp", Bitmap(320, 48, LogoPixel));
  dir.Write("graphics/titlemessage.bmp", Bitmap(320, 16, MessagePixel));
  dir.Write("graphics/select2.bmp", Bitmap(200, 160, MenuPixel));
  dir.Write("graphics/cooler.bmp", Bitmap(320, 240, CoolerPixel));
  dir.Write("graphics/MAP_CHIP01.bmp", Bitmap(16, 16, [](int32_t, int32_t) { return uint8_t(0); }));
  dir.Write("graphics/SP05.bmp", Bitmap(16, 16, [](int32_t x, int32_t) { return uint8_t(x); }));
}

uint64_t Fnv1a(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t SurfaceHash(TK5GL2DSurface* s) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < s->GetHeight(); ++y)
    h = Fnv1a(s->GetBits() + size_t(y) * size_t(s->GetPitch()), size_t(s->GetWidth()), h);
  return h;
}

uint8_t& At(TTitleFire& f, int32_t x, int32_t y) { return f.Surface->GetBits()[y * f.Surface->GetPitch() + x]; }

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTitleImages(env.dir);
    env.dir.Write("graphics/SP05.BMP.EFFECT", "");  // spelt as the test for it is not
  }
  void TearDown() override {
    CurrentGame = nullptr;
  }
  // One frame holding the given input states, then one with nothing held.
  void Tap(const std::vector<int>& states) {
    plat::StateSet s{};
    for (int st : states) plat::SetState(s, st, true);
    env.hp.scriptedInput->Queue(s);
    env.hp.scriptedInput->Queue(plat::StateSet{});
  }
  // Runs the title until it finishes (at most maxSteps) and frees it; the
  // codes it pushed, bottom first.
  std::vector<int32_t> RunToEnd(TTitle* title, int maxSteps = 100) {
    for (int i = 0; i < maxSteps && !title->Finished; ++i) title->Run();
    EXPECT_TRUE(title->Finished);
    delete title;
    CurrentGame = nullptr;
    return stack.Items();
  }

  WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
};

TEST_F(TitleTest, FireTablesAndTheCoolerPicture) {
  auto world = env.MakeWorld();
  TTitleFire fire(world->Engine.get());
  EXPECT_EQ(fire.Divisor, 3.98);
  for (int32_t c = 0; c < 320; ++c) {
    ASSERT_EQ(fire.Divide(c, 0), 0) << c;
    ASSERT_EQ(fire.Divide(c, 1020), 254) << c;
    ASSERT_EQ(fire.Divide(c, 1023), 254) << c;
  }
  EXPECT_EQ(fire.Divide(160, 398), 100);  // the centre divides by 3.98
  EXPECT_EQ(fire.Divide(0, 394), 100);    // the outermost column by 3.94
  EXPECT_EQ(fire.Divide(160, 394), 99);
  EXPECT_EQ(fire.Divide(160, 2), 1);      // 0.5025 rounds up
  EXPECT_EQ(fire.Divide(160, 1), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(fire.HeatColour[size_t(i)], i < 50 ? 50 : i);
  // The bitmap's bottom-up rows become a top-row-first array.
  for (int32_t y : {0, 1, 3, 4, 120, 239})
    for (int32_t x : {0, 5, 205, 319}) ASSERT_EQ(fire.Cooler[size_t(y * 320 + x)], CoolerPixel(x, y)) << x << "," << y;
  // A fresh fire is flat colour 50 with colour key 0.
  EXPECT_EQ(At(fire, 0, 0), 50);
  EXPECT_EQ(At(fire, 319, 239), 50);
  EXPECT_EQ(fire.Surface->GetTransparentColor(), 0);
  EXPECT_EQ(fire.Logo->GetTransparentColor(), 48);
  EXPECT_EQ(fire.Message->GetTransparentColor(), 48);
}

TEST_F(TitleTest, BurnInPlaceEqualsADoubleBufferedOneAndLeavesTheEdges) {
  auto world = env.MakeWorld();
  TTitleFire fire(world->Engine.get());
  for (int32_t rowOffset : {0, 1, 239}) {
    uint32_t seed = uint32_t(rowOffset) * 7919u + 1u;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) {
        seed = seed * 1103515245u + 12345u;
        At(fire, x, y) = uint8_t(seed >> 24);
      }
    std::vector<uint8_t> before(320 * 240);
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) before[size_t(y * 320 + x)] = At(fire, x, y);
    auto old = [&](int32_t x, int32_t y) { return int32_t(before[size_t(y * 320 + x)]); };
    fire.RowOffset = rowOffset;
    fire.Burn();
    int cooledToFloor = 0;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) {
        int32_t want = old(x, y);
        if (y <= 237 && x >= 1 && x <= 318) {
          int32_t s = old(x - 1, y + 1) + old(x + 1, y + 1) + old(x, y) + old(x, y + 2);
          int32_t v = fire.Divide(x, s) - fire.Cooler[size_t(x * 240 + (y + 1 + rowOffset) % 240)];
          want = v < 0 ? 50 : fire.HeatColour[size_t(v)];
          cooledToFloor += (v < 0);
        }
        ASSERT_EQ(At(fire, x, y), want) << rowOffset << ": " << x << "," << y;
      }
    EXPECT_GT(cooledToFloor, 0);  // the 255 stripe of the cooler
  }
}

TEST_F(TitleTest, StepReheatsTheLogoThreeFramesInFourAndTheMessageEveryFrame) {
  auto world = env.MakeWorld();
  TTitleFire fire(world->Engine.get());
  int logoFrames = 0;
  for (int i = 0; i < 64; ++i) {
    At(fire, 0, 32) = 50;
    At(fire, 319, 239) = 50;
    const uint32_t saved = RandSeed;
    const bool logoDue = RuntimeRandom(4) != 0;
    RandSeed = saved;
    fire.Step();
    logoFrames += logoDue;
    // Columns 0 and 319 are never burnt: the logo's pixel stays as drawn.
    ASSERT_EQ(At(fire, 0, 32), logoDue ? kHot : 50) << i;
    // Rows 238 and 239 keep the message; its key colour leaves the corner.
    ASSERT_EQ(At(fire, 150, 239), 200);
    ASSERT_EQ(At(fire, 150, 238), 200);
    ASSERT_EQ(At(fire, 319, 239), 50);
    ASSERT_EQ(fire.RowOffset, (i + 1) % 240);
  }
  EXPECT_GT(logoFrames, 32);
  EXPECT_LT(logoFrames, 64);
}

TEST_F(TitleTest, FireIsDeterministicFromWorldCreation) {
  auto hashAfter100 = [&](uint32_t seedBefore) {
    RandSeed = seedBefore;  // the world re-seeds the runtime generator with 0
    auto* title = new TTitle();
    for (int i = 0; i < 100; ++i) title->Run();
    EXPECT_FALSE(title->Finished);
    EXPECT_EQ(title->Fire->RowOffset, 100);
    const uint64_t h = SurfaceHash(title->Fire->Surface.get());
    // Flames have risen from the logo into the rows above it.
    int hot = 0;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 320; ++x) hot += At(*title->Fire, x, y) > 60;
    EXPECT_GT(hot, 1000);
    delete title;
    CurrentGame = nullptr;
    return h;
  };
  const uint64_t h = hashAfter100(0);
  EXPECT_EQ(hashAfter100(12345), h);
  EXPECT_EQ(h, 0x9474ed64dfb128a0ull) << std::hex << h;
}

TEST_F(TitleTest, MenuChoicesPushTheirModes) {
  const int up = plat::isUp, down = plat::isDown;
  const int punch = plat::IsButton(1), kick = plat::IsButton(2), enter = plat::IsButton(7),
            escape = plat::IsButton(8);
  struct Case {
    const char* name;
    std::vector<std::vector<int>> taps;
    std::vector<int32_t> pushed;
  };
  const Case cases[] = {
      {"enter on item 0", {{enter}}, {7, 2}},
      {"punch confirms", {{punch}}, {7, 2}},
      {"kick does not", {{kick}, {enter}}, {7, 2}},
      {"item 1", {{down}, {enter}}, {8, 2}},
      {"item 2", {{down}, {down}, {enter}}, {9, 2}},
      {"stops at item 3", {{down}, {down}, {down}, {down}, {down}, {enter}}, {256}},
      {"stops at item 0", {{down}, {up}, {up}, {enter}}, {7, 2}},
      {"up and down together", {{down}, {up, down}, {enter}}, {8, 2}},
      {"escape quits", {{down}, {escape}}, {-1}},
      {"escape beats confirm", {{enter, escape}}, {-1}},
  };
  for (const Case& c : cases) {
    stack.Clear();
    env.hp.scriptedInput->script.clear();
    env.hp.scriptedInput->Queue(plat::StateSet{});
    for (const auto& t : c.taps) Tap(t);
    auto* title = new TTitle();
    EXPECT_EQ(CurrentGame, title);
    EXPECT_EQ(RunToEnd(title), c.pushed) << c.name;
  }
}

TEST_F(TitleTest, ConfirmPlaysTheBurningSoundAndEndsTheMenu) {
  env.dir.Write("sound/burning.wav", std::string("RIFF\0\0\0\0WAVE", 12));
  SoundOpt = true;
  env.hp.scriptedInput->Queue(plat::StateSet{});
  Tap({plat::IsButton(7)});
  auto* title = new TTitle();
  title->Run();
  EXPECT_FALSE(title->Finished);
  title->Run();
  EXPECT_TRUE(title->Finished);
  EXPECT_FALSE(title->MenuActive);
  EXPECT_EQ(title->Cursor, 0);
  const auto& loaded = env.hp.recordingSound->loaded;
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_NE(loaded[0].find("burning.wav"), std::string::npos);
  // The frame of the finishing step is not presented.
  const int frames = env.Display().frames;
  title->Run();
  EXPECT_EQ(env.Display().frames, frames);
  RunToEnd(title);
}

TEST_F(TitleTest, IdleTimeoutIsStrictAndOnlyCursorKeysRestartIt) {
  auto makeIdleTitle = [&]() {
    auto* title = new TTitle();
    title->Movers->FixedDelta = true;
    title->Movers->SetDelta(0);
    EXPECT_EQ(title->IdleSince, 0);
    return title;
  };
  {
    auto* title = makeIdleTitle();
    title->Movers->SetTime(20000);
    title->Run();
    EXPECT_FALSE(title->Finished);
    title->Movers->SetTime(20001);
    title->Run();
    EXPECT_TRUE(title->DemoStarted);
    EXPECT_EQ(title->Cursor, 4);
    EXPECT_EQ(RunToEnd(title), (std::vector<int32_t>{15}));
  }
  for (int key : {int(plat::isDown), plat::IsButton(2), plat::IsButton(3)}) {
    stack.Clear();
    env.hp.scriptedInput->script.clear();
    env.hp.scriptedInput->Queue(plat::StateSet{});
    auto* title = makeIdleTitle();
    title->Movers->SetTime(15000);
    Tap({key});
    title->Run();  // the idle frame queued before
    title->Run();  // sees the key
    const bool cursorKey = key == plat::isDown;
    EXPECT_EQ(title->IdleSince, cursorKey ? 15000 : 0) << key;
    title->Movers->SetTime(cursorKey ? 35000 : 20000);
    title->Run();
    EXPECT_FALSE(title->Finished) << key;
    title->Movers->SetTime(cursorKey ? 35001 : 20001);
    title->Run();
    EXPECT_TRUE(title->Finished) << key;
    EXPECT_EQ(RunToEnd(title), (std::vector<int32_t>{15})) << key;
  }
}

TEST_F(TitleTest, WithoutTheEffectCacheTheLoadingModeComesFirst) {
  plat::RemoveFile(env.dir / "graphics/SP05.BMP.EFFECT");
  for (int key : {plat::IsButton(7), plat::IsButton(8)}) {
    stack.Clear();
    env.hp.scriptedInput->Queue(plat::StateSet{});
    Tap({key});
    std::vector<int32_t> want = key == plat::IsButton(7) ? std::vector<int32_t>{7, 2, 255}
                                                         : std::vector<int32_t>{-1, 255};
    EXPECT_EQ(RunToEnd(new TTitle()), want);
  }
}

TEST_F(TitleTest, SelectedBandIsBurntIntoTheFireWithJitter) {
  env.hp.scriptedInput->Queue(plat::StateSet{});
  Tap({plat::isDown});
  auto* title = new TTitle();
  title->Run();
  title->Run();
  ASSERT_EQ(title->Cursor, 1);
  // The band is drawn at x 64 + Random(2), drawn after the fire's Random(4).
  const uint32_t saved = RandSeed;
  RuntimeRandom(4);
  const int32_t jitter = RuntimeRandom(2);
  RandSeed = saved;
  title->Run();
  TTitleFire& f = *title->Fire;
  for (int32_t y : {145, 150, 183})
    for (int32_t x = 64 + jitter; x < 264 + jitter; ++x) ASSERT_EQ(At(f, x, y), 101) << x << "," << y;
  delete title;
}

// The replay of the play before, not saved, is told in the title's message
// window, which the title shows for it; without such a line it stays hidden.
TEST_F(TitleTest, ALineAboutAFileNotSavedIsShownInTheTitlesMessageWindow) {
  TakePlayerNotices();
  auto* title = new TTitle();
  title->Run();
  EXPECT_FALSE(title->Movers->ForceMessageBox);
  TellPlayer(plat::Cp932(kReplayNotSavedText));
  title->Run();
  EXPECT_TRUE(title->Movers->ForceMessageBox);
  ASSERT_NE(title->Movers->MessageBox, nullptr);
  EXPECT_EQ(title->Movers->MessageBox->Lines(), std::vector<std::string>{plat::Cp932(kReplayNotSavedText)});
  EXPECT_FALSE(PlayerNoticesWaiting());
  delete title;
  CurrentGame = nullptr;
}

TEST_F(TitleTest, MissingOrShortFireFilesFailTheConstructorWithoutPublishingOrPushing) {
  const std::string cooler = Bitmap(320, 240, CoolerPixel);
  struct Case {
    const char* file;
    std::string bytes;  // empty: removed
  } cases[] = {
      {"graphics/cooler.bmp", ""},
      {"graphics/cooler.bmp", cooler.substr(0, 1078 + 76799)},
      {"graphics/titlelogo.bmp", ""},
      {"graphics/titlemessage.bmp", "BM"},
  };
  for (const Case& c : cases) {
    WriteTitleImages(env.dir);
    if (c.bytes.empty()) plat::RemoveFile(env.dir / c.file);
    else env.dir.Write(c.file, c.bytes);
    EXPECT_ANY_THROW(TTitle()) << c.file;
    EXPECT_EQ(CurrentGame, nullptr) << c.file;
    EXPECT_EQ(stack.Count(), 0u) << c.file;
  }
  // Exactly the bytes needed are enough.
  WriteTitleImages(env.dir);
  env.dir.Write("graphics/cooler.bmp", cooler.substr(0, 1078 + 76800));
  delete new TTitle();
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{7, 2}));  // freed on item 0
}

// The real road: the launcher's start creates the title; without the effect
// cache, choosing item 0 runs the loading mode, which writes both cache files,
// and the selection's code comes next with the stage beneath it.
TEST(TitleRoad, ItemZeroWithoutTheCacheRunsTheLoadingModeThenTheSelection) {
  testing_support::TempDir dir;
  plat::headless::HeadlessPlatform platform;
  ResetGlobals();
  datagen::GenerateAll(dir.path());
  WriteTitleImages(dir);
  platform.fakeClock->step = 1;  // the full-screen fades spin on the clock
  plat::SetGlobalClock(platform.clock.get());
  std::vector<int32_t> created;
  {
    TMainForm form(platform, dir.path(), {});
    form.modeFactory = [&](int32_t code) {
      created.push_back(code);
      return CreateMode(code);
    };
    platform.scriptedInput->Queue(plat::StateSet{});
    platform.scriptedInput->Queue(plat::StateSet{});
    plat::StateSet enter{};
    plat::SetState(enter, plat::IsButton(7), true);
    platform.scriptedInput->Queue(enter);
    form.StartGame();
    for (int i = 0; i < 20 && created.size() < 3 && !form.Terminated(); ++i) form.AppIdle();
    EXPECT_EQ(created, (std::vector<int32_t>{1, 255, 2}));
    ASSERT_NE(ModeStack, nullptr);
    EXPECT_EQ(ModeStack->Items(), (std::vector<int32_t>{7}));
  }
  EXPECT_EQ(plat::FileSize(dir / "graphics/SP05.bmp.Palette"), 1040);
  EXPECT_EQ(plat::FileSize(dir / "graphics/SP05.bmp.Effect"), 3178508);
  plat::SetGlobalClock(nullptr);
  ResetGlobals();
}

}  // namespace
