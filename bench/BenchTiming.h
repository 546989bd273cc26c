// Wall time of a benchmark's loop, for the tables the benchmarks print
// beside Google Benchmark's own figures.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

// TimeLoop for a body whose writes to memory must all happen in each
// iteration.
template <class F>
void TimeWrites(benchmark::State& state, std::map<std::string, double>& ns, const std::string& name, F body) {
  TimeLoop(state, ns, name, [&] {
    body();
    benchmark::ClobberMemory();
  });
}

// ns per iteration by benchmark name; at the end of the run each is printed
// with its ratio to the reference benchmark's (nothing without it).
struct RatioTable {
  const char* heading;    // the first column's title
  const char* reference;  // the benchmark the others are compared with
  std::map<std::string, double> ns;
  ~RatioTable() {
    auto m = ns.find(reference);
    if (m == ns.end() || m->second <= 0) return;
    std::printf("\n%-24s %12s %10s\n", heading, "ns", "x memcpy");
    for (const auto& [k, v] : ns)
      if (k != m->first) std::printf("%-24s %12.0f %10.2f\n", k.c_str(), v, v / m->second);
  }
};
