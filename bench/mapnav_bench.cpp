// Cost of building a map's navigation data and of the per-frame line tests.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/MapNav.h"

namespace {

// The fixed seed gives the same map on every run, so timings can be compared. About one cell in
// five becomes 0, the obstacle value.
std::array<uint8_t, kMapCellCount> BusyMap(unsigned seed) {
  std::mt19937 rng(seed);
  std::array<uint8_t, kMapCellCount> a;
  for (uint8_t& v : a) v = (rng() % 5 == 0) ? 0 : 1;  // many small obstacles
  return a;
}

void BM_BuildNavigation(benchmark::State& state) {
  const auto cells = BusyMap(1);
  TMapNav nav;
  for (auto _ : state) {
    // The same object is reused, so after the first pass this times rebuilding over earlier
    // results.
    nav.Build(cells);
    benchmark::DoNotOptimize(nav.ObstacleCount);
  }
  state.counters["obstacles"] = nav.ObstacleCount;
}
BENCHMARK(BM_BuildNavigation)->Unit(benchmark::kMicrosecond);

void BM_LineTests(benchmark::State& state) {
  TMapNav nav;
  nav.Build(BusyMap(2));
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> col(0, 79), row(0, 29);
  int32_t sink = 0;
  for (auto _ : state) {
    int32_t c1 = col(rng), r1 = row(rng), c2 = col(rng), r2 = row(rng);
    // Both results go into sink, which keeps the compiler from dropping the calls. Drawing the
    // four coordinates is timed too.
    sink += nav.LineClear(c1, r1, c2, r2);
    sink += nav.TraceToObstacle(c1, r1, c2, r2);
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_LineTests);

}  // namespace
