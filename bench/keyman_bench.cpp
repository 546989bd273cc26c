// Cost of one key-manager update with the 52-command table, and the
// allocations it makes (counted by replacing the global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/KeyManager.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts calls of the replaced operator new across the program; atomic because other threads may
// allocate too.
static std::atomic<long> gAllocs{0};

void* operator new(std::size_t n) {
  ++gAllocs;
  // malloc(0) may return null, which operator new must not do on success, so a request for 0 bytes
  // asks for 1.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

plat::StateSet Set(std::initializer_list<int> states) {
  plat::StateSet s{};
  for (int n : states) plat::SetState(s, n, true);
  return s;
}

// A cycle of moves: quarter circle and kick, punch taps, dashes, throws.
std::vector<plat::StateSet> PlayCycle() {
  using namespace plat;
  const int P = IsButton(1), K = IsButton(2), G = IsButton(3);
  // One set per update: 25 sets at 16 ms make a cycle of 400 ms. The empty sets between equal ones
  // release the button or direction, so that the next set is a new press.
  return {Set({}),        Set({isDown}),  Set({isDown, isRight}), Set({isRight}), Set({isRight, K}),
          Set({isRight}), Set({}),        Set({P}),               Set({}),        Set({P}),
          Set({}),        Set({P}),       Set({}),                Set({isLeft}),  Set({}),
          Set({isLeft}),  Set({isLeft, K}), Set({}),              Set({P, K}),    Set({P}),
          Set({isUp}),    Set({isUp, G}), Set({}),                Set({K, G}),    Set({})};
}

void Run(benchmark::State& state, const std::vector<plat::StateSet>& sets, int32_t step) {
  TKeyManager km(nullptr);
  int32_t t = 0;
  size_t i = 0;
  long updates = 0, recognised = 0;
  // Read after the manager is constructed, so its set-up allocations are not counted.
  const long allocs0 = gAllocs;
  for (auto _ : state) {
    km.Update(sets[i], t);
    if (++i == sets.size()) i = 0;
    t += step;
    ++updates;
    if (km.Skills.Count() > 0) {  // the player takes one command a frame
      ++recognised;
      // Taking a command out also keeps the list from piling up over a long run.
      km.Skills.DeleteFirst();
    }
  }
  // An average over the updates: 3 allocations in 1000 updates show as 0.003.
  state.counters["allocs/update"] = benchmark::Counter(double(gAllocs - allocs0) / double(updates));
  state.counters["recognised/update"] = benchmark::Counter(double(recognised) / double(updates));
}

void BM_KeyManagerIdle(benchmark::State& state) { Run(state, {Set({})}, 16); }
BENCHMARK(BM_KeyManagerIdle);

void BM_KeyManagerPlay(benchmark::State& state) { Run(state, PlayCycle(), 16); }
BENCHMARK(BM_KeyManagerPlay);

}  // namespace
