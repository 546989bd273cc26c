// Wall time of a benchmark's loop, for the tables the benchmarks print
// beside Google Benchmark's own figures.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

// Runs body once per iteration of state and stores the mean ns per iteration
// under name (nothing when the loop ran no iteration).
template <class F>
void TimeLoop(benchmark::State& state, std::map<std::string, double>& ns, const std::string& name, F body) {
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  auto t1 = std::chrono::steady_clock::now();
  if (state.iterations() > 0)
    ns[name] = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
}
