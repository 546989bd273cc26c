// The status panel's bars, digits, flicker, time text and experience ring;
// the next-area arrow's position, angle and blinking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/Cp932.h"
#include "tests/actors/PlayerFixture.h"

using namespace playerfx;

namespace {

class StatusTest : public PlayerWorld {
 protected:
  void SetUp() override {
    // Ring texture: every pixel holds its column.
    env.dir.Write("graphics/tex4.bmp", worldfx::Bitmap(128, 64, [](int32_t x, int32_t) { return uint8_t(x); }));
    MakeWorld();
    Place(300, 0, 200);
    Frame(Keys({}));
    info = p->Info;
    DrawEnabled = true;
  }
  uint8_t Px(int32_t x, int32_t y) const {
    TK5GL2DSurface* s = w->ComposeSurface.get();
    return s->GetBits()[int64_t(y) * s->GetPitch() + x];
  }
  void Clear() {
    TK5GL2DSurface* s = w->ComposeSurface.get();
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < s->GetWidth(); ++x) s->GetBits()[int64_t(y) * s->GetPitch() + x] = 0;
  }

  // A pixel of the ring (row, column) and its texture column; row -1 when none.
  struct RingAt {
    int32_t row, column, u;
  };
  RingAt RingPixel() const {
    for (int32_t i = 0; i < 48; ++i)
      for (int32_t j = 0; j < 24; ++j) {
        const int32_t idx = info->RingLookup[size_t(i)][size_t(j)];
        if (idx >= 0 && idx % 128 < 60) return {i, j, idx % 128};
      }
    return {-1, -1, -1};
  }

  TInfoClass* info = nullptr;
};

TEST_F(StatusTest, BarsAndDigits) {
  p->HP = 75;
  p->Gauge = -15;
  Clear();
  info->Draw();
  EXPECT_EQ(Px(163 + 24, 21), 68);  // 75 / 150 of 50 px
  EXPECT_NE(Px(163 + 25, 21), 68);
  EXPECT_EQ(Px(163 + 4, 34), 60);  // a negative gauge: 5 px in colour 60
  EXPECT_NE(Px(163 + 5, 34), 60);
  // " 75" / "150" and "-15" (the sign is not drawn) / "150": digit d is colour 100 + d.
  EXPECT_EQ(Px(100, 18), 0);
  EXPECT_EQ(Px(108, 18), 107);
  EXPECT_EQ(Px(116, 18), 105);
  EXPECT_EQ(Px(132, 18), 101);
  EXPECT_EQ(Px(100, 30), 0);
  EXPECT_EQ(Px(108, 30), 101);
  EXPECT_EQ(Px(116, 30), 105);
  p->HP = 0;
  Clear();
  info->Draw();
  EXPECT_NE(Px(163, 21), 68);
}

TEST_F(StatusTest, FullGaugeFlickersFromTheTableRandom) {
  p->Gauge = p->GaugeMax - 1;
  const int32_t before = w->RandomIndex;
  info->Draw();
  EXPECT_EQ(w->RandomIndex, before);
  p->Gauge = p->GaugeMax;
  for (int i = 1; i <= 8; ++i) {
    info->Draw();
    EXPECT_EQ(w->RandomIndex, before + i);
    const uint8_t c = Px(163, 34);
    EXPECT_TRUE(c == 68 || c == 63 || c == 60 || c == 54) << int(c);
  }
  // Undrawn frames draw from the table just the same.
  DrawEnabled = false;
  info->Draw();
  EXPECT_EQ(w->RandomIndex, before + 9);
}

TEST_F(StatusTest, TimeText) {
  p->TimeLeft = 600000;
  EXPECT_EQ(info->TimeText(), plat::Cp932("残り時間　00 : 10 \" 00"));
  p->TimeLeft = 3725999;
  EXPECT_EQ(info->TimeText(), plat::Cp932("残り時間　01 : 02 \" 05"));
}

TEST_F(StatusTest, ExperienceRingTurnsWithExperience) {
  const auto [ri, rj, u] = RingPixel();
  ASSERT_GE(ri, 0);
  p->Exp = 0;
  info->Draw();
  EXPECT_EQ(Px(rj, ri), (u + 64) % 128);  // empty: turned by 64 columns
  p->Exp = LevelExpNeed[0];
  info->Draw();
  EXPECT_EQ(Px(rj, ri), u);
}

// Level table values and experience at the ends of their range turn the ring
// by 0..64 columns: empty below no experience, full at or beyond the need.
TEST_F(StatusTest, ExperienceRingStaysInRangeForExtremeValues) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    int32_t level, need, exp, empty;
  } const cases[] = {
      {2, 1, kMin, 64},     // what a need of INT32_MIN at level 1 leaves behind
      {1, 1000, -1000, 64}, {1, 1000, -1, 64},     {1, 1000, 0, 64},  {1, 1000, 500, 32},
      {1, 1000, 1000, 0},   {1, 1, kMax, 0},       {1, kMax, 1, 64},  {1, kMax, kMax, 0},
      {1, kMax, kMin, 64},  {1, kMin, 0, 0},       {1, -1, kMin, 0},  {1, 0, kMax, 0},
      {50, 1000, 0, 64},    {51, 1000, 0, 0},      {0, 1000, 0, 0},   {kMin, 1000, kMin, 0},
  };
  const auto [ri, rj, u] = RingPixel();
  ASSERT_GE(ri, 0);
  for (const Case& c : cases) {
    LevelExpNeed.fill(1000);
    if (c.level >= 1 && c.level <= kLevelCount) LevelExpNeed[size_t(c.level - 1)] = c.need;
    p->Level = c.level;
    p->Exp = c.exp;
    info->Draw();
    EXPECT_EQ(Px(rj, ri), (u + 128 - c.empty) % 128) << "level " << c.level << " need " << c.need << " exp " << c.exp;
  }
  LevelExpNeed.fill(1000);
}

TEST_F(StatusTest, UnboundPanelShowsNoTime) {
  info->Player = nullptr;
  EXPECT_EQ(info->TimeText(), "");
  info->Draw();
}

TEST_F(StatusTest, ArrowPointsAtTheGoalAndBlinks) {
  TNext* next = p->NextArrow;
  w->Map->Block.GoalColumn = 10;
  w->Map->Block.GoalRow = 5;
  w->Map->ScrollX = 0;
  w->Map->ScrollY = 0;
  next->SetTarget(TPos3{100, 0, 100});  // cell (8, 9)
  next->Move();
  EXPECT_EQ(next->Pos.X, 160);
  EXPECT_EQ(next->Pos.Z, 80);
  EXPECT_DOUBLE_EQ(next->Angle, std::atan2(4.0, -2.0));
  next->SetTarget(TPos3{300, 0, 40});  // in the goal's row: the angle stays
  next->Move();
  EXPECT_DOUBLE_EQ(next->Angle, std::atan2(4.0, -2.0));
  w->Map->ScrollX = 500000;
  next->Move();
  EXPECT_EQ(next->Pos.X, 0);
}

using ShowPadTest = PlayerWorld;

TEST_F(ShowPadTest, LampsFollowTheInputLastFedToThePlayer) {
  // Lamp sources: the direction lamp (208, 288) in colour 77, the punch lamp (208, 296) in 78.
  env.dir.Write("graphics/system.bmp", worldfx::Bitmap(232, 304, [](int32_t x, int32_t y) {
    if (x >= 208 && x < 216 && y >= 288 && y < 296) return uint8_t(77);
    if (x >= 208 && x < 216 && y >= 296 && y < 304) return uint8_t(78);
    return uint8_t(0);
  }));
  MakeWorld();
  DrawEnabled = true;
  TK5GL2DSurface* back = w->BackBuffer.get();
  auto px = [&](int32_t x, int32_t y) { return back->GetBits()[int64_t(y) * back->GetPitch() + x]; };
  p->Keys->States = Keys({kRight, kPunch});
  p->ShowPad->Draw();
  EXPECT_EQ(px(136, 172), 0);  // not shown yet
  p->AttachShowPad(p, true);
  p->ShowPad->Draw();
  EXPECT_EQ(px(152, 172), 77);  // right
  EXPECT_EQ(px(136, 172), 0);   // left
  EXPECT_EQ(px(160, 176), 78);  // punch
}

}  // namespace
