// Cost of presenting one 640x480 8-bit frame, beside a plain memcpy of the
// same bytes and of the 32-bit output: the index-to-colour conversion alone
// (the form this processor runs and the portable one), and the whole windowed
// and full-screen presentation on a real SDL window (vsync and pacing off).
// Run under a display (xvfb-run -a) for the window cases.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

constexpr int kW = 640, kH = 480;

// ns per iteration of the conversion and memcpy benchmarks; the ratios to the
// memcpy of the 32-bit output are printed at the end of the run.
RatioTable results{"conversion", "memcpy 32-bit output", {}};

template <class F>
void Timed(benchmark::State& state, const std::string& name, F body) {
  TimeWrites(state, results.ns, name, body);
}

struct Frame {
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kW) * kH);
  plat::RGBQuad colors[256];
  Frame() {
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / kW);
    for (int i = 0; i < 256; ++i) colors[i] = plat::RGBQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
  }
  plat::Image8 Image() { return plat::Image8{px.data(), kW, kH, kW, colors}; }
};

void BM_Memcpy640x480(benchmark::State& state) {
  Frame f;
  std::vector<uint8_t> dst(f.px.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), f.px.data(), f.px.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.px.size()));
}
BENCHMARK(BM_Memcpy640x480);

// The conversion's output: 640x480 pixels of 32 bits.
void BM_Memcpy640x480x32(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kW) * kH, 0xFF102030u), dst(src.size());
  Timed(state, "memcpy 32-bit output", [&] {
    std::memcpy(dst.data(), src.data(), src.size() * 4);
    benchmark::DoNotOptimize(dst.data());
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 4));
}
BENCHMARK(BM_Memcpy640x480x32);

// A frame converted to 32-bit pixels by convert, timed under name.
template <class Convert>
void TimeConversion(benchmark::State& state, const std::string& name, Convert convert) {
  Frame f;
  uint32_t lut[256];
  plat::sdl::ColorTableToXrgb(f.colors, lut);
  std::vector<uint32_t> dst(f.px.size());
  Timed(state, name, [&] {
    convert(f.px.data(), kW, kW, kH, lut, dst.data(), kW);
    benchmark::DoNotOptimize(dst.data());
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.px.size()));
}

void BM_ConvertIndices640x480(benchmark::State& state) {
  TimeConversion(state, "ConvertIndices", plat::sdl::ConvertIndices);
}
BENCHMARK(BM_ConvertIndices640x480);

// The portable form, for processors without the byte permutes.
void BM_ConvertIndicesScalar640x480(benchmark::State& state) {
  TimeConversion(state, "ConvertIndicesScalar", plat::sdl::ConvertIndicesScalar);
  state.SetLabel(plat::sdl::ConvertIndicesIsVector() ? "vector form in use" : "scalar form in use");
}
BENCHMARK(BM_ConvertIndicesScalar640x480);

std::unique_ptr<plat::Platform>& Window() {
  static std::unique_ptr<plat::Platform> p = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    std::string error;
    auto platform = plat::sdl::CreateSdlPlatform(&error);
    if (platform) static_cast<plat::sdl::SdlDisplay*>(platform->display.get())->SetPacing(false);
    return platform;
  }();
  return p;
}

void BM_PresentWindowed640x480(benchmark::State& state) {
  auto& p = Window();
  if (!p || !p->display->ChangeWindowMode(kW, kH)) {
    state.SkipWithError("no display");
    return;
  }
  Frame f;
  plat::Image8 img = f.Image();
  for (auto _ : state) {
    p->display->BltFrame(plat::DisplaySurface::BackBuffer, img);
    p->display->Flip();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.px.size()));
}
BENCHMARK(BM_PresentWindowed640x480)->UseRealTime();

void BM_PresentFullScreen640x480(benchmark::State& state) {
  auto& p = Window();
  if (!p || !p->display->ChangeFullScreenMode(kW, kH, 8)) {
    state.SkipWithError("no display");
    return;
  }
  Frame f;
  plat::Image8 img = f.Image();
  for (auto _ : state) p->display->BltFrame(plat::DisplaySurface::Primary, img);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.px.size()));
  p->display->ChangeWindowMode(kW, kH);
}
BENCHMARK(BM_PresentFullScreen640x480)->UseRealTime();

}  // namespace
