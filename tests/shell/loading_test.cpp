// The loading mode and the centred message text on a headless world.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "shell/LoadingMode.h"
#include "tests/engine/WorldFixture.h"

namespace {

using worldfx::Bitmap;
using worldfx::WorldEnv;

// Records every text call; 6 px a byte wide and twice the point size high.
class PlacingText : public plat::ITextRenderer {
 public:
  struct Call {
    int32_t x, y;
    std::string text;
    plat::ColorRef color;
    int32_t size;
  };
  void TextOut(plat::Image8&, int32_t x, int32_t y, std::string_view s, const plat::FontSpec& f,
               plat::ColorRef c) override {
    calls.push_back({x, y, std::string(s), c, f.size});
  }
  int32_t TextWidth(std::string_view s, const plat::FontSpec&) override { return int32_t(s.size()) * 6; }
  int32_t TextHeight(std::string_view, const plat::FontSpec& f) override { return f.size * 2; }
  // The calls in the text colour (the border's come first, four per line).
  std::vector<Call> White() const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.color == plat::Rgb(255, 255, 255)) out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
};

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/SP05.bmp", Bitmap(16, 16, [](int32_t x, int32_t y) { return uint8_t(x * 16 + y); }));
    k5::SetTextRenderer(&text);
  }
  void TearDown() override {
    k5::SetTextRenderer(nullptr);
    CurrentGame = nullptr;
  }
  std::filesystem::file_time_type Stamp(const std::string& name) {
    return std::filesystem::last_write_time(env.dir / name);
  }
  WorldEnv env;
  PlacingText text;
};

TEST_F(LoadingTest, BuildsBothCacheFilesBehindTheMessageShownOnce) {
  TLoadingMode mode;
  EXPECT_TRUE(mode.Finished);
  EXPECT_EQ(CurrentGame, &mode);
  EXPECT_EQ(plat::FileSize(env.dir / "graphics/SP05.bmp.Palette"), 1040);
  EXPECT_EQ(plat::FileSize(env.dir / "graphics/SP05.bmp.Effect"), 3178508);
  EXPECT_TRUE(plat::FileExists(env.dir / "graphics/SP05.BMP.Effect"));  // what the title tests
  EXPECT_EQ(env.Display().frames, 1);
  EXPECT_FALSE(mode.Movers->ShowMap);
  EXPECT_FALSE(mode.Movers->PanelLayout);

  // Centred on x = 160, size 10, one own line height apart from y 100; the
  // empty line keeps its place (it draws nothing visible but is drawn).
  const std::vector<std::string> lines = {"データを作成中です。", "しばらくお待ちください...", "",
                                          "CPU速度によっては、一分くらいかかるかもしれません。"};
  std::vector<PlacingText::Call> white = text.White();
  ASSERT_EQ(white.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string cp = plat::Cp932(lines[i]);
    EXPECT_EQ(white[i].text, cp);
    EXPECT_EQ(white[i].x, 160 - int32_t(cp.size()) * 6 / 2) << i;
    EXPECT_EQ(white[i].y, 100 + int32_t(i) * 20) << i;
    EXPECT_EQ(white[i].size, 10);
  }
  EXPECT_EQ(text.calls.size(), 5 * lines.size());
  EXPECT_EQ(text.calls[0].color, plat::Rgb(96, 96, 96));

  // The main loop's last step draws but presents nothing.
  mode.Run();
  EXPECT_EQ(env.Display().frames, 1);
}

TEST_F(LoadingTest, MatchingCachesAreReadNotRewritten) {
  { TLoadingMode first; }
  CurrentGame = nullptr;
  const auto palette = Stamp("graphics/SP05.bmp.Palette");
  const auto effect = Stamp("graphics/SP05.bmp.Effect");
  env.Display().frames = 0;
  TLoadingMode second;
  EXPECT_TRUE(second.Finished);
  EXPECT_EQ(env.Display().frames, 1);
  EXPECT_EQ(Stamp("graphics/SP05.bmp.Palette"), palette);
  EXPECT_EQ(Stamp("graphics/SP05.bmp.Effect"), effect);
}

TEST_F(LoadingTest, MessageFollowsTheDepthCoordinateNotTheX) {
  auto world = env.MakeWorld();
  auto* m = new TShowMessage(world.get());
  world->AddMover(m);
  m->SetPosition(MakePos3(-300, 7, 40));
  m->AddLine("ab");
  m->AddLine("abcd");
  DrawEnabled = true;
  m->Draw();
  std::vector<PlacingText::Call> white = text.White();
  ASSERT_EQ(white.size(), 2u);
  EXPECT_EQ(white[0].x, 154);
  EXPECT_EQ(white[0].y, 40);
  EXPECT_EQ(white[1].x, 148);
  EXPECT_EQ(white[1].y, 60);
}

}  // namespace
