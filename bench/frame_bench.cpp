// Cost of one typical world frame: 60 walking, animated sprites (a third of
// them attacking) on a map view, the message window typing, composition and
// presentation on the headless display; at scale 1 and 2, and the hidden
// frame of a replay (simulated and drawn without pixels).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/MessageWindow.h"
#include "engine/Globals.h"
#include "engine/World.h"
#include "platform/Bmp8.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "bench/BenchFolder.h"

namespace {

// Fills an 8-bit image by calling pixel(x, y) for each position and writes it to path as a BMP,
// creating the parent folder first because an ofstream does not create folders. The 256 palette
// entries are left at their defaults, so only the indices carry meaning.
void WriteBitmap(const std::string& path, int32_t w, int32_t h, uint8_t (*pixel)(int32_t, int32_t)) {
  // Rounds the row length up to a multiple of 4: 80 stays 80, 81 would become 84. The padding
  // bytes keep the zero they are initialised with.
  const int32_t pitch = (w + 3) & ~3;
  std::vector<uint8_t> px(size_t(pitch) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[size_t(y * pitch + x)] = pixel(x, y);
  std::vector<plat::RGBQuad> colors(256);
  plat::Image8 img{px.data(), w, h, pitch, colors.data()};
  std::vector<uint8_t> bmp = plat::EncodeBmp8(img);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
}

class Walker : public TMover {
 public:
  Walker(TMoverList* w, int32_t i) : TMover(w) {
    // The multipliers scatter the walkers without a random source, so each run starts from the
    // same layout. Walker 8 gets 296 % 288 = 8 and 40 + 424 % 120 = 104.
    SetPosition(TPos3{(i * 37) % 288, 0, 40 + (i * 53) % 120});
    DirX = (i & 1) ? 1 : -1;
    SpeedX = 60 + i;
    HP = 10;
    Solid = Vulnerable = true;
    Attacking = i % 3 == 0;
    BodyRects[0] = MakeRect(8, 0, 24, 32);
    AttackRects = {MakeRect(20, 8, 40, 16), MakeRect(-8, 8, 12, 16)};
    SetAnimation(10, 4);
  }
  void Move() override {
    FixedPos.X += Delta * SpeedX * DirX;
    // Turns round outside 0..288000 without clamping. The overshoot is less than one step, so the
    // next step of equal length brings the walker back inside.
    if (FixedPos.X < 0 || FixedPos.X > 288000) DirX = -DirX;
    Facing = DirX < 0 ? 1 : -1;
    // FixedPos counts thousandths of a pixel and Pos whole ones, so a Delta of 16 at speed 60 adds
    // 960, or 0.96 px. Pos is refreshed before the inherited Move runs.
    Pos.X = FixedPos.X / 1000;
    TMover::Move();
  }
  void Damaged(TMover*, uint8_t) override { ClearHitList(); }
};

class FrameFixture {
 public:
  FrameFixture() {
    // Has to come first: it resets the globals and sets the folders that GraphicsDir below relies
    // on.
    dir = benchfolder::Open("sbbench.XXXXXX");
    WriteBitmap(GraphicsDir + "MAP_CHIP01.bmp", 256, 512, [](int32_t x, int32_t y) { return uint8_t(1 + (x ^ y) % 200); });
    WriteBitmap(GraphicsDir + "chara.bmp", 128, 32,
                [](int32_t x, int32_t y) { return uint8_t((x % 32 < 4 || y < 2) ? 0 : 20 + x / 32); });
    WriteBitmap(GraphicsDir + "system.bmp", 80, 40, [](int32_t x, int32_t y) { return uint8_t(y >= 30 ? 100 + x / 8 : 0); });
    GameDD = hp.display.get();
    GameDS = hp.sound.get();
    GameDI = hp.input.get();
    plat::SetGlobalClock(hp.clock.get());
    k5::SetTextRenderer(hp.text.get());
    GameSpeed = 10;
    ShowFPS = true;
  }
  ~FrameFixture() {
    // The world goes while the clock, the text renderer and the game folder are still in place;
    // left to member destruction, it would outlive all three.
    world.reset();
    plat::SetGlobalClock(nullptr);
    k5::SetTextRenderer(nullptr);
    benchfolder::Close(dir);
  }
  void Build(int32_t scale) {
    Scale = scale;
    world = std::make_unique<TMoverList>("SP05.bmp", 8, false);
    TK5GL2DSurface* sheet = world->GetSurface("chara.bmp");
    for (int32_t i = 0; i < 60; ++i) {
      Walker* w = new Walker(world.get(), i);
      w->Image = sheet;
      world->AddMover(w);
    }
    world->MessageBox->AddLines({"The quick brown fox", "jumps over", "the lazy dog"});
  }
  void Step(bool render) {
    hp.fakeClock->now += 16;
    world->FrameStep(render);
    // Refills the window once its lines have run out, so that long runs keep including the cost of
    // typing text.
    if (world->MessageBox->Lines().empty()) world->MessageBox->AddLines({"again and again"});
  }

  std::string dir;
  plat::headless::HeadlessPlatform hp;
  std::unique_ptr<TMoverList> world;
};

void BM_Frame(benchmark::State& state) {
  FrameFixture f;
  f.Build(int32_t(state.range(0)));
  // Ten untimed frames keep the work of the first frames out of the measurement.
  for (int i = 0; i < 10; ++i) f.Step(true);
  for (auto _ : state) f.Step(true);
  state.counters["objects"] = f.world->Count();
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A frame of a replay that is simulated but not shown.
void BM_HiddenFrame(benchmark::State& state) {
  FrameFixture f;
  f.Build(2);
  for (auto _ : state) {
    f.Step(false);
    f.world->Render(false);
  }
}
BENCHMARK(BM_HiddenFrame)->Unit(benchmark::kMicrosecond);

void BM_Scale2x(benchmark::State& state) {
  FrameFixture f;
  f.Build(2);
  // No step runs between calls, so the loop times the scaling alone, on an unchanged frame.
  for (auto _ : state) f.world->Scale2x();
}
BENCHMARK(BM_Scale2x)->Unit(benchmark::kMicrosecond);

}  // namespace
