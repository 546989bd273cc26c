// Cost of one title fire step (re-heat and the 238 x 318 burn) and of the
// burn alone, on fixture bitmaps in a temporary graphics folder.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "platform/Bmp8.h"
#include "shell/TitleMode.h"

namespace {

void WriteBitmap(const std::string& path, int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& px) {
  // Rows are padded to a multiple of four bytes: a width of 318 would give 320, and the fixtures'
  // 320 stays as it is.
  const int32_t pitch = (w + 3) & ~3;
  std::vector<uint8_t> pixels(size_t(pitch) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels[size_t(y * pitch + x)] = px(x, y);
  std::array<plat::RGBQuad, 256> colors{};
  plat::Image8 img{pixels.data(), w, h, pitch, colors.data()};
  const std::vector<uint8_t> bytes = plat::EncodeBmp8(img);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the caller goes on.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Engine and fire for one benchmark, set up outside the timed loop. fire is declared after engine
// so that it is destroyed first, since it is built on the engine's pointer.
struct FireFixture {
  std::unique_ptr<TK5GL2DEngine> engine = MakeEngine8();
  std::unique_ptr<TTitleFire> fire;
  FireFixture() {
    char dir[] = "/tmp/sbfireXXXXXX";
    // The global folder is set and filled before TTitleFire is built. Names are joined to it
    // directly, hence the closing slash.
    GraphicsDir = std::string(mkdtemp(dir)) + "/";
    WriteBitmap(GraphicsDir + "titlelogo.bmp", 320, 48, [](int32_t x, int32_t y) { return uint8_t((x / 8 + y / 8) % 2 ? 255 : 48); });
    WriteBitmap(GraphicsDir + "titlemessage.bmp", 320, 16, [](int32_t x, int32_t) { return uint8_t(x % 3 ? 200 : 48); });
    WriteBitmap(GraphicsDir + "cooler.bmp", 320, 240, [](int32_t x, int32_t y) { return uint8_t((x * 7 + y * 13) % 5); });
    fire = std::make_unique<TTitleFire>(engine.get());
  }
  ~FireFixture() { std::filesystem::remove_all(GraphicsDir); }
};

void BM_TitleFireStep(benchmark::State& state) {
  FireFixture f;
  for (auto _ : state) {
    f.fire->Step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TitleFireStep);

void BM_TitleFireBurn(benchmark::State& state) {
  FireFixture f;
  for (auto _ : state) {
    f.fire->Burn();
    benchmark::ClobberMemory();
  }
  // One item is one cell of the burn area, 75,684 in each pass, so the report gives cells per
  // second.
  state.SetItemsProcessed(int64_t(state.iterations()) * 238 * 318);
}
BENCHMARK(BM_TitleFireBurn);

}  // namespace
