/*
 * Checks how TPal loads a bitmap's colour table, applies it and fades it over time. The fixture
 * writes a generated bitmap, loads it into pal and connects pal to a display that records each
 * palette it is sent. A fake clock moves time on by a chosen step, so the number of fade steps and
 * each blended value can be worked out by hand.
 */
#include "engine/PaletteManager.h"

#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "tests/support/GameFolderTest.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace {

// Keeps every palette sent, with the volume channel 5 had at that moment.
class StepDisplay : public plat::headless::RecordingDisplay {
 public:
  explicit StepDisplay(const plat::headless::RecordingSound& s) : sound(s) {}
  void UpdatePalette(const plat::PaletteEntry* e) override {
    // The base call comes first because the step is read back from the palette it fills.
    RecordingDisplay::UpdatePalette(e);
    steps.push_back({palette[28], palette[0], sound.channels[5].volume});
  }
  struct Step {
    plat::PaletteEntry e28, e0;
    int32_t volume;
  };
  const plat::headless::RecordingSound& sound;
  std::vector<Step> steps;
};

// A bitmap whose colour table holds (i, 2i, 3i) at entry i, 28 as (10, 20, 30).
std::string PaletteBitmap(size_t tableBytes = 1024) {
  std::string d(54 + tableBytes, '\0');
  d[0] = 'B';
  d[1] = 'M';
  // With 1020 bytes the last i is 254, so the table is one entry short.
  for (size_t i = 0; i * 4 + 3 < tableBytes; ++i) {
    uint8_t r = uint8_t(i), g = uint8_t(2 * i), b = uint8_t(3 * i);
    if (i == 28) r = 10, g = 20, b = 30;
    d[54 + i * 4] = char(b);
    d[54 + i * 4 + 1] = char(g);
    d[54 + i * 4 + 2] = char(r);
    // The filler 0x77 differs from the flags value of 1 expected after loading, so a loader that
    // copied this byte would fail.
    d[54 + i * 4 + 3] = char(0x77);
  }
  return d;
}

class Palette : public testing_support::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    GameDS = &sound;
    FullScreenOpt = true;
    plat::SetGlobalClock(&clock);
    dir.Write("graphics/SP05.bmp", PaletteBitmap());
    // The letter case differs from the name written above, so loading depends on a lookup that
    // ignores case.
    pal.LoadFromBMP(GraphicsDir + "sp05.BMP");
  }
  void TearDown() override {
    // The clock is a member of the fixture, so the global pointer must not outlive it.
    plat::SetGlobalClock(nullptr);
    GameFolderTest::TearDown();
  }
  plat::headless::RecordingSound sound;
  StepDisplay display{sound};
  plat::headless::FakeClock clock{5000, 0};
  TPal pal{&display};
};

}  // namespace

TEST_F(Palette, LoadsBothPalettesAndAppliesEntriesBelow255) {
  EXPECT_EQ(pal.GetColor(28), 0x1E140A);
  EXPECT_EQ(pal.GetColor(255), 0xFDFEFF);  // (255, 510 & 255, 765 & 255)
  EXPECT_EQ(pal.BasePalette[28].flags, 1);
  EXPECT_EQ(pal.WorkPalette[7].blue, 21);
  // Marks entry 255, which Apply must leave alone.
  display.palette[255] = {1, 2, 3, 4};
  pal.Apply();
  EXPECT_EQ(display.palette[28].green, 20);
  EXPECT_EQ(display.palette[254].red, 254);
  EXPECT_EQ(display.palette[255].flags, 4);

  dir.Write("graphics/short.bmp", PaletteBitmap(1020));
  EXPECT_THROW(pal.LoadFromBMP(GraphicsDir + "short.bmp"), plat::EInOutError);
  EXPECT_THROW(pal.LoadFromBMP(GraphicsDir + "none.bmp"), plat::EInOutError);
  // A failed load keeps the earlier colours.
  EXPECT_EQ(pal.GetColor(28), 0x1E140A);
}

TEST_F(Palette, FadeOutStepsTowardsTheColourAndStopsShort) {
  clock.step = 203;
  pal.FadeOut(0xFFFFFF, 800);
  // The next reading would be 812, past 800, so no fourth palette is sent.
  ASSERT_EQ(display.steps.size(), 3u);  // e = 203, 406, 609
  const auto& first = display.steps[0];
  EXPECT_EQ(first.volume, -508);  // 203/800 of -2000 is -507.5, ties to even
  // 255 + (10 - 255) * 597 div 800, truncating towards zero.
  EXPECT_EQ(first.e28.red, 73);
  // 597 is 800 - 203, the time left: -235 * 597 / 800 gives -175, and 255 - 175 = 80.
  EXPECT_EQ(first.e28.green, 80);
  EXPECT_EQ(first.e28.blue, 88);
  EXPECT_EQ(first.e28.flags, 1);
  const auto& last = display.steps[2];
  EXPECT_EQ(last.volume, -1522);  // -1522.5
  EXPECT_EQ(last.e28.red, 255 - (245 * 191) / 800);
  EXPECT_LT(last.e0.red, 255);  // one step short of white
  // The fade changes the working colours that GetColor reads, while BasePalette keeps the loaded
  // ones.
  EXPECT_EQ(pal.GetColor(28) & 0xFF, 255 - (245 * 191) / 800);
  EXPECT_EQ(pal.BasePalette[28].red, 10);
}

TEST_F(Palette, FadeInStepsFromTheColourTowardsTheBase) {
  clock.step = 100;
  pal.FadeIn(0x000000, 300);
  ASSERT_EQ(display.steps.size(), 2u);  // e = 100, 200
  EXPECT_EQ(display.steps[0].volume, -1333);
  // 200 ms remain of 300, so 10 - 6 = 4.
  EXPECT_EQ(display.steps[0].e28.red, 10 - 10 * 200 / 300);
  EXPECT_EQ(display.steps[0].e28.blue, 30 - 30 * 200 / 300);
  EXPECT_EQ(display.steps[1].volume, -667);
  EXPECT_EQ(display.steps[1].e28.green, 20 - 20 * 100 / 300);
}

TEST_F(Palette, FadesDoNothingWindowedOrWithoutTime) {
  clock.step = 10;
  FullScreenOpt = false;
  pal.FadeOut(0xFFFFFF, 800);
  // Full screen is restored so that only the duration can stop the calls below.
  FullScreenOpt = true;
  pal.FadeOut(0xFFFFFF, 0);
  pal.FadeIn(0xFFFFFF, -5);
  clock.step = 800;
  pal.FadeOut(0xFFFFFF, 800);  // the first step already finds e = Ms
  EXPECT_TRUE(display.steps.empty());
  EXPECT_EQ(sound.channels[0].log.size(), 0u);
  EXPECT_EQ(pal.GetColor(28), 0x1E140A);
}
