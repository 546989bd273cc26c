// The pixel doubler on a 322x242 bordered frame beside a memcpy of its
// 640x480 output (the physical limit), and beside the plain per-pixel loop
// of the rules. Three frames: flat (one colour), drawn (tiles, sprites and
// text, runs of equal pixels with edges, as the game composes them) and
// noise of three colours (every rule firing at random). The ratios to memcpy
// are printed at the end of the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/Scale2x.h"

namespace {

constexpr int32_t kW = 320, kH = 240, kSrcPitch = 324, kDstPitch = 640;

RatioTable results{"doubler", "memcpy", {}};

template <class F>
void Run(benchmark::State& state, const std::string& name, F body) {
  TimeWrites(state, results.ns, name, body);
  state.SetBytesProcessed(state.iterations() * int64_t(kDstPitch) * 2 * kH);
}

enum Kind { kFlat, kDrawn, kNoise };
const char* const kKindNames[] = {"flat", "drawn", "noise"};

std::vector<uint8_t> MakeFrame(Kind kind) {
  std::vector<uint8_t> f(size_t(kSrcPitch) * (kH + 2), 0);
  auto at = [&](int x, int y) -> uint8_t& { return f[size_t(y) * kSrcPitch + size_t(x)]; };
  std::mt19937 rng(7);
  if (kind == kNoise) {
    for (uint8_t& p : f) p = uint8_t(rng() % 3);
    return f;
  }
  if (kind == kFlat) return f;
  // Map tiles of 16x16: a base colour, horizontal bands and a few specks.
  for (int y = 1; y <= kH; ++y)
    for (int x = 1; x <= kW; ++x) {
      int tx = (x - 1) / 16, ty = (y - 1) / 16;
      uint8_t base = uint8_t(16 + (tx * 7 + ty * 3) % 24);
      uint8_t v = base;
      if ((y - 1) % 16 < 2) v = uint8_t(base + 40);
      if (((x - 1) % 16 == 5 && (y - 1) % 16 > 6) || ((x * 13 + y * 7) % 97 == 0)) v = uint8_t(base + 80);
      at(x, y) = v;
    }
  // Sprites: 40 blobs of 32x48 with an outline, a body and shading.
  for (int s = 0; s < 40; ++s) {
    int ox = int(rng() % (kW - 32)) + 1, oy = int(rng() % (kH - 48)) + 1;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 32; ++x) {
        int dx = x - 16, dy = y - 24;
        int r = dx * dx * 9 + dy * dy * 4;
        if (r > 2304) continue;
        uint8_t v = r > 2000 ? 1 : uint8_t(200 + (x + y) / 12 + (r < 600 ? 4 : 0));
        at(ox + x, oy + y) = v;
      }
  }
  // Text rows in the message window: white glyph strokes over grey.
  for (int y = 200; y < 232; ++y)
    for (int x = 8; x < 312; ++x) at(x, y) = ((x / 2 + y) % 5 == 0 || (x % 7 == 0 && y % 11 < 8)) ? 255 : 96;
  return f;
}

// The rules as written, one pixel at a time (the doubler before it was
// rewritten for speed).
void PlainScale2x(const uint8_t* src, uint8_t* dst) {
  for (int32_t y = 0; y < kH; ++y) {
    const uint8_t* above = src + size_t(y) * kSrcPitch;
    const uint8_t* row = above + kSrcPitch;
    const uint8_t* below = row + kSrcPitch;
    uint8_t* out0 = dst + size_t(2 * y) * kDstPitch;
    uint8_t* out1 = out0 + kDstPitch;
    for (int32_t x = 0; x < kW; ++x) {
      const uint8_t B = above[x + 1], D = row[x], E = row[x + 1], F = row[x + 2], H = below[x + 1];
      uint8_t e0 = E, e1 = E, e2 = E, e3 = E;
      if (B != H && D != F) {
        if (D == B) e0 = D;
        if (B == F) e1 = F;
        if (D == H) e2 = D;
        if (H == F) e3 = F;
      }
      out0[2 * x] = e0;
      out0[2 * x + 1] = e1;
      out1[2 * x] = e2;
      out1[2 * x + 1] = e3;
    }
  }
}

void BM_Memcpy640x480(benchmark::State& state) {
  std::vector<uint8_t> src(size_t(kDstPitch) * 2 * kH, 3), dst(src.size());
  Run(state, "memcpy", [&] {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
  });
}
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);

void BM_Scale2x(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<uint8_t> src = MakeFrame(kind), dst(size_t(kDstPitch) * 2 * kH);
  Run(state, std::string("Scale2x/") + kKindNames[kind], [&] {
    Scale2x(src.data(), kSrcPitch, dst.data(), kDstPitch, kW, kH);
    benchmark::DoNotOptimize(dst.data());
  });
}
BENCHMARK(BM_Scale2x)->DenseRange(kFlat, kNoise)->Unit(benchmark::kMicrosecond);

void BM_PlainScale2x(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<uint8_t> src = MakeFrame(kind), dst(size_t(kDstPitch) * 2 * kH);
  Run(state, std::string("plain/") + kKindNames[kind], [&] {
    PlainScale2x(src.data(), dst.data());
    benchmark::DoNotOptimize(dst.data());
  });
}
BENCHMARK(BM_PlainScale2x)->DenseRange(kFlat, kNoise)->Unit(benchmark::kMicrosecond);

}  // namespace
