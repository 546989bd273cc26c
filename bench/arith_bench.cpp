// Cost of the exact rounding helper against a plain conversion.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gfx/Utils.h"

static void BM_SafeRound(benchmark::State& state) {
  long double v = 0.25L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SafeRound(v));
    v += 0.5L;
  }
}
BENCHMARK(BM_SafeRound);

static void BM_PlainLrint(benchmark::State& state) {
  long double v = 0.25L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lrintl(v));
    v += 0.5L;
  }
}
BENCHMARK(BM_PlainLrint);
