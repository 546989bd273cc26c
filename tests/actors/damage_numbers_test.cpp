#include "actors/DamageNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameMode.h"
#include "tests/engine/WorldFixture.h"
#include "tools/datagen/DataGen.h"

using namespace worldfx;

namespace {

// A banner that records the hand-over to the score tally (outside itself:
// the world frees it in the frame it hands over).
struct TallyStarts {
  int count = 0;
  std::array<int32_t, 3> values{};
};
class RecordingTimeOver : public TTimeOver {
 public:
  RecordingTimeOver(TMoverList* list, TallyStarts* out) : TTimeOver(list, 1000, 200, 30), Out(out) {}
  void StartScoreTally() override {
    ++Out->count;
    Out->values = {Score, TimeBonus, Bonus};
  }
  TallyStarts* Out;
};

class Damager : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::GenerateAll(env.dir.path());
    env.dir.Write("graphics/system.bmp", Bitmap(8, 8, [](int32_t x, int32_t) { return uint8_t(x); }));
    env.dir.Write("sound/BUBU.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    w = MakeDrawLogWorld(env, log);
    sheet = w->GetSurface("system.bmp");
    ASSERT_NE(sheet, nullptr);
  }
  void TearDown() override { w.reset(); }

  template <class T, class... A>
  T* Add(A... args) {
    T* m = new T(w.get(), args...);
    w->AddMover(m);
    return m;
  }
  // Frames until m leaves the world (at most limit).
  int32_t FramesToLive(TMover* m, int32_t limit) { return worldfx::FramesToLive(*w, m, limit); }

  WorldEnv env;
  std::unique_ptr<TMoverList> w;
  DrawLog* log = nullptr;
  TK5GL2DSurface* sheet = nullptr;
};

// Format("%3d"): glyphs for digits only, right-aligned, three at most.
TEST_F(Damager, DigitsOfTheAmount) {
  TDamager* d = Add<TDamager>();
  EXPECT_EQ(d->Image, sheet);
  EXPECT_EQ(d->Layer, 2000);
  EXPECT_FALSE(d->Solid || d->Vulnerable || d->Attacking);
  d->SetPosition(TPos3{100, -20, 50});
  w->Map->ScrollX = 30000;
  w->Map->ScrollY = 10000;
  struct Case {
    int32_t amount;
    std::vector<std::pair<int32_t, int32_t>> glyphs;  // screen x offset, digit
  };
  const Case cases[] = {
      {7, {{16, 7}}},          {42, {{8, 4}, {16, 2}}},  {1234, {{0, 1}, {8, 2}, {16, 3}}},
      {-5, {{16, 5}}},         {-12, {{8, 1}, {16, 2}}}, {-123, {{8, 1}, {16, 2}}},
      {0, {{16, 0}}},          {999, {{0, 9}, {8, 9}, {16, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    log->calls.clear();
    d->Amount = c.amount;
    d->Draw();
    const auto calls = log->From(sheet);
    ASSERT_EQ(calls.size(), c.glyphs.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].dest, w->BackBuffer.get());
      EXPECT_EQ(calls[i].x, 70 + c.glyphs[i].first);
      EXPECT_EQ(calls[i].y, 20);
      EXPECT_EQ(calls[i].r, MakeXYWH(c.glyphs[i].second * 8, 30, 8, 10));
      EXPECT_EQ(calls[i].flags, dfBlend);
      EXPECT_DOUBLE_EQ(calls[i].level, 255 / 256.0);
    }
  }
}

// The number rises 20 px a second, fades along cos(age x pi / 1000) and is
// gone in the first update past 500 ms.
TEST_F(Damager, RisesFadesAndGoes) {
  TDamager* d = Add<TDamager>();
  d->Amount = 5;
  struct Case {
    int32_t age;
    double level;
  };
  const Case cases[] = {{0, 255}, {250, 180}, {400, 79}, {500, 0}};
  for (const Case& c : cases) {
    log->calls.clear();
    d->LastUpdate = d->Born + c.age;
    d->Draw();
    ASSERT_EQ(log->From(sheet).size(), 1u);
    EXPECT_DOUBLE_EQ(log->From(sheet)[0].level, c.level / 256.0) << c.age;
  }
  AlphaOpt = false;
  log->calls.clear();
  d->Draw();
  EXPECT_EQ(log->From(sheet)[0].flags, 0);

  d->LastUpdate = d->Born;
  d->SetPosition(TPos3{10, 0, 50});
  for (int i = 0; i < 32; ++i) w->FrameStep(false);
  EXPECT_EQ(d->VZ, -320);
  EXPECT_EQ(d->FixedPos.Z, 50000 - 32 * 320);
  EXPECT_EQ(d->PrevPos.Z, 50000 - 31 * 320);
  EXPECT_EQ(d->FixedPos.X, 10000);
  EXPECT_EQ(d->Pos.Z, 39);
  EXPECT_EQ(d->LastUpdate, 496);
  EXPECT_EQ(FramesToLive(d, 10), 1);  // the update at 512 ms
}

// The splash fades in over the first second at (96, 68); in the first
// update past 5 s it fades the palette once and ends the mode.
TEST_F(Damager, ClosingSplash) {
  TGameClass game;
  CurrentGame = &game;
  FullScreenOpt = true;
  env.Clock().step = 50;  // the palette fade spins on the clock
  TSkelton* s = Add<TSkelton>();
  EXPECT_EQ(s->Layer, 10000);
  struct Case {
    int32_t age;
    double level;
  };
  const Case cases[] = {{0, 0}, {500, 180}, {1000, 255}, {4000, 255}};
  for (const Case& c : cases) {
    log->calls.clear();
    s->LastUpdate = s->Born + c.age;
    s->Draw();
    const auto calls = log->From(sheet);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 96);
    EXPECT_EQ(calls[0].y, 68);
    EXPECT_EQ(calls[0].r, MakeXYWH(0, 256, 128, 64));
    EXPECT_EQ(calls[0].flags, dfBlend);
    EXPECT_DOUBLE_EQ(calls[0].level, c.level / 256.0) << c.age;
  }
  s->LastUpdate = s->Born;

  auto palettes = [&] {
    return std::count(env.Display().calls.begin(), env.Display().calls.end(), "palette");
  };
  for (int i = 0; i < 313; ++i) w->FrameStep(true);  // last update at 4992 ms
  EXPECT_EQ(w->Count(), 1);
  EXPECT_FALSE(game.Finished);
  EXPECT_EQ(palettes(), 0);
  EXPECT_EQ(s->FixedPos.Z, -313 * 320);  // it moves, unseen
  w->FrameStep(true);  // 5008 ms
  EXPECT_EQ(w->Count(), 0);
  EXPECT_TRUE(game.Finished);
  const auto faded = palettes();
  EXPECT_GT(faded, 0);
  w->FrameStep(true);
  EXPECT_EQ(palettes(), faded);
  CurrentGame = nullptr;
}

// The banner's rows follow a sine through its depth with an amplitude
// falling from 64 to 0 over 1.5 s; always drawn plain.
TEST_F(Damager, TimeOverWave) {
  TTimeOver* t = Add<TTimeOver>(1000, 200, 30);
  EXPECT_EQ(env.hp.recordingSound->channels[1].plays, 1);  // "BUBU.wav"
  EXPECT_EQ(t->Score, 1000);
  EXPECT_EQ(t->TimeBonus, 200);
  EXPECT_EQ(t->Bonus, 30);
  EXPECT_EQ(t->Layer, 100000);
  EXPECT_EQ(t->Image, sheet);
  EXPECT_EQ(t->Pos.X, 128);
  EXPECT_EQ(t->Width, 96);
  EXPECT_EQ(t->Height, 32);
  TTimeOver* quiet = Add<TTimeOver>();
  (void)quiet;
  EXPECT_EQ(env.hp.recordingSound->channels[1].plays, 1);

  struct Case {
    int32_t age, z, row, x;
  };
  const Case cases[] = {
      {0, 0, 0, 112},  {0, 0, 8, 157},   {0, 0, 16, 176},   {0, 0, 24, 157},     {0, 0, 31, 118},
      {0, 16, 0, 176}, {0, 32, 0, 112},  {0, 40, 8, 48},    {750, 0, 16, 144},   {1477, 0, 16, 113},
      {1500, 0, 16, 112}, {2900, 5, 20, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.age << " " << c.z << " " << c.row);
    log->calls.clear();
    t->LastUpdate = t->Born + c.age;
    t->Pos.Z = c.z;
    t->Draw();
    const auto calls = log->From(sheet);
    ASSERT_EQ(calls.size(), 32u);
    const auto& r = calls[size_t(c.row)];
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, 84 + c.row);
    EXPECT_EQ(r.r, MakeXYWH(176, 112 + c.row, 96, 1));
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.level, 1.0);
  }
}

// The banner sinks 64 px a second and hands over to the tally once, in the
// first update past 3 s.
TEST_F(Damager, TimeOverHandsOverToTheTally) {
  TallyStarts starts;
  RecordingTimeOver* t = Add<RecordingTimeOver>(&starts);
  for (int i = 0; i < 188; ++i) w->FrameStep(false);  // last update at 2992 ms
  EXPECT_EQ(t->VZ, 1024);
  EXPECT_EQ(t->FixedPos.Z, 188 * 1024);
  EXPECT_EQ(t->Pos.Z, 192);
  EXPECT_EQ(t->FixedPos.X, 128000);
  EXPECT_EQ(starts.count, 0);
  w->FrameStep(false);  // 3008 ms
  EXPECT_EQ(starts.count, 1);
  EXPECT_EQ(starts.values, (std::array<int32_t, 3>{1000, 200, 30}));
  EXPECT_EQ(w->Count(), 0);
}

}  // namespace
