// Real story frames on the demo data: the first stage's arena with the
// player and the enemies its spawn lines bring, driven by a scripted input.
// - StoryFrame/scale: the story mode's step, drawn with translucency on and
//   presented (the display converts to 32-bit colour); heap allocations and
//   file-system calls per frame.
// - StoryFramePasses/scale: the same frame with each pass timed on its own.
// - HiddenFrame: a replay's frame that is simulated and not drawn.
// - ReplayResimulation: a recorded scripted play re-simulated by the replay
//   mode with drawing off but for the last frame of each step.
// - MapChange: the frame in which the player walks through the exit, beside
//   the ordinary frame before it.
// - MemcpyFrame/scale: a memcpy of the frame's bytes, for scale.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bench/StoryRig.h"
#include "engine/ReplayFile.h"
#include "platform/Files.h"
#include "shell/ReplayMode.h"

// ---- Heap allocations of the whole program ----
// The replaced operators pair malloc with free; GCC sees only the inlined
// new-expressions and would warn at every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> gAllocs{0};
}  // namespace

void* operator new(size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using benchrig::StoryRig;

// Counters of a stretch of frames.
struct Tally {
  uint64_t allocs = gAllocs.load();
  plat::FileCallCounts fs = plat::FileCalls();
  void Report(benchmark::State& state) const {
    const double n = double(state.iterations() > 0 ? state.iterations() : 1);
    const plat::FileCallCounts now = plat::FileCalls();
    state.counters["allocs/frame"] = double(gAllocs.load() - allocs) / n;
    state.counters["fs_tests/frame"] = double(now.tests - fs.tests) / n;
    state.counters["stats/frame"] = double(now.stats - fs.stats) / n;
    state.counters["opens/frame"] = double(now.opens - fs.opens) / n;
    state.counters["listings/frame"] = double(now.listings - fs.listings) / n;
  }
};

// A brief run with the tests (see CMakeLists.txt).
const bool kSmoke = std::getenv("SB_BENCH_SMOKE") != nullptr;

// One game folder and one set of globals for the whole run.
StoryRig& Rig() {
  static std::unique_ptr<StoryRig> rig = std::make_unique<StoryRig>();
  return *rig;
}

// The rig in the arena, a few hundred frames into the fight.
StoryRig& ArenaRig(int32_t scale) {
  StoryRig* rig = &Rig();
  rig->Start(scale);
  if (!rig->ReachArena()) std::abort();
  for (int i = 0; i < 300; ++i) {
    rig->KeepAlive();
    rig->Step();
  }
  return *rig;
}

void BM_StoryFrame(benchmark::State& state) {
  StoryRig& rig = ArenaRig(int32_t(state.range(0)));
  Tally tally;
  for (auto _ : state) {
    rig.KeepAlive();
    rig.Step();
  }
  tally.Report(state);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["enemies"] = rig.Enemies();
  state.counters["objects"] = rig.mode->Movers->Count();
}
BENCHMARK(BM_StoryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The frame step's passes in its order, each timed (the clock step forced to
// 16 ms): update, collision, removal, drawing (map view and objects), depth
// sort, composition, doubling, the display's conversion.
void BM_StoryFramePasses(benchmark::State& state) {
  StoryRig& rig = ArenaRig(int32_t(state.range(0)));
  TStory1Mode& mode = *rig.mode;
  TMoverList& w = *mode.Movers;
  const char* names[8] = {"update", "collision", "removal", "drawing", "sort", "composition", "doubling", "conversion"};
  uint64_t ns[8] = {};
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point& t) {
    const Clock::time_point n = Clock::now();
    const uint64_t d = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(n - t).count());
    t = n;
    return d;
  };
  w.FixedDelta = true;
  w.SetDelta(16);
  for (auto _ : state) {
    rig.KeepAlive();
    rig.clock.now += 16;
    mode.FindPlayer();
    mode.SpawnEnemies();
    w.Keys->Input->Update();
    w.Keys->Update(w.Keys->Input->States(), w.Time);
    Clock::time_point t = Clock::now();
    w.UpdateAll();
    ns[0] += since(t);
    w.CollideAll();
    ns[1] += since(t);
    w.RemoveDead();
    ns[2] += since(t);
    w.Time += w.Delta;
    DrawEnabled = true;
    if (w.ShowMap && w.Map) w.Map->SetScroll(true);
    w.DrawAll();
    ns[3] += since(t);
    w.SortByDepth();
    ns[4] += since(t);
    mode.Finished = true;  // composition without the presentation
    w.Compose();
    mode.Finished = false;
    ns[5] += since(t);
    TK5GL2DSurface* frame = w.ComposeSurface.get();
    if (Scale != 1) {
      w.Scale2x();
      frame = w.ScaledSurface.get();
    }
    ns[6] += since(t);
    GameDD->BltFrame(plat::DisplaySurface::BackBuffer, frame->GetImage8());
    ns[7] += since(t);
  }
  w.FixedDelta = false;
  uint64_t total = 0;
  for (uint64_t v : ns) total += v;
  for (int i = 0; i < 8; ++i) state.counters[std::string("%") + names[i]] = 100.0 * double(ns[i]) / double(total ? total : 1);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoryFramePasses)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The replay mode's hidden frame: simulated, drawn without pixels.
void BM_HiddenFrame(benchmark::State& state) {
  StoryRig& rig = ArenaRig(2);
  TStory1Mode& mode = *rig.mode;
  TMoverList& w = *mode.Movers;
  Tally tally;
  for (auto _ : state) {
    rig.KeepAlive();
    rig.clock.now += 16;
    mode.FindPlayer();
    mode.SpawnEnemies();
    w.FrameStep(false);
    w.Render(false);
  }
  DrawEnabled = true;
  tally.Report(state);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["enemies"] = rig.Enemies();
}
BENCHMARK(BM_HiddenFrame)->Unit(benchmark::kMicrosecond);

// A recorded scripted play (frames of 16 ms, then 17, 15, ...) written as a
// replay file by the story mode, then played back.
const int kRecordedFrames = kSmoke ? 600 : 6000;

// The name of the recorded play's file in the rig's save folder.
const std::string& RecordedPlay() {
  static const std::string name = [] {
    StoryRig& r = Rig();
    r.mode.reset();
    for (const plat::DirEntry& e : plat::ListDirectory(SaveDir)) plat::RemoveFile(SaveDir + e.name);
    r.Start(1, true);
    for (int i = 0; i < kRecordedFrames && !r.mode->Finished; ++i) {
      r.clock.now += 15 + uint32_t(i % 3);
      r.mode->Run();
    }
    r.mode.reset();  // the player has written the replay
    r.stack.Clear();
    const std::vector<plat::DirEntry> files = plat::ListDirectory(SaveDir);
    return files.empty() ? std::string() : files.front().name;
  }();
  return name;
}

void BM_ReplayResimulation(benchmark::State& state) {
  const std::string name = RecordedPlay();
  StoryRig& rig = Rig();
  int64_t frames = 0;
  uint32_t hash = 0;
  rig.input.live = false;
  for (auto _ : state) {
    state.PauseTiming();
    ReplayFileName = name;
    auto mode = std::make_unique<TReplayMode>(false);
    ReplayFileName.clear();
    state.ResumeTiming();
    for (int step = 0; step < 100000 && !mode->Finished; ++step) {
      rig.clock.now += 1000;
      const int32_t ran = mode->Step();
      frames += ran;
      if (ran == 0 || mode->Player == nullptr ||
          mode->Player->FrameIndex >= int32_t(mode->Player->Frames.size()))
        break;
    }
    state.PauseTiming();
    hash = uint32_t(mode->Movers->Time) * 31u + uint32_t(mode->Movers->RandomIndex);
    for (const TMover* m : mode->Movers->Objects())
      hash = ((hash * 31u + uint32_t(m->Pos.X)) * 31u + uint32_t(m->Pos.Z)) * 31u + uint32_t(m->HP);
    mode.reset();
    if (ModeStack) ModeStack->Clear();
    state.ResumeTiming();
  }
  rig.input.live = true;
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["frames"] = double(frames) / double(state.iterations());
  char label[32];
  std::snprintf(label, sizeof label, "state %08x", unsigned(hash));
  state.SetLabel(label);
}
BENCHMARK(BM_ReplayResimulation)->Unit(benchmark::kMillisecond)->Iterations(kSmoke ? 1 : 3);

// The player on the start map two cells before its exit: one ordinary frame,
// then the frame that steps onto the exit and changes to the arena; at scale
// 1 and 2 (no fade: the fade runs only in full screen).
void BM_MapChange(benchmark::State& state) {
  StoryRig& rig = Rig();
  rig.Start(int32_t(state.range(0)));
  TStory1Mode& mode = *rig.mode;
  TTATPlayer* player = mode.Player;
  using Clock = std::chrono::steady_clock;
  uint64_t ordinaryNs = 0, changeNs = 0;
  int64_t changes = 0;
  Tally tally;
  for (auto _ : state) {
    if (mode.Movers->Map->MapName != "test03a.map") player->GoToMap("test03a", -1);
    player->SetPosition(TPos3{74 * 16 - player->Width / 2, 0, 24 * 16 - player->Height});
    rig.input.frame = benchrig::kScriptStroll;  // walking right
    for (int i = 0; i < 3; ++i) rig.Step();
    Clock::time_point t0 = Clock::now();
    rig.Step();
    ordinaryNs += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
    player->SetPosition(TPos3{78 * 16 - player->Width / 2, 0, 24 * 16 - player->Height});
    t0 = Clock::now();
    rig.Step();
    const uint64_t d = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
    changeNs += d;
    state.SetIterationTime(double(d) * 1e-9);
    changes += mode.Movers->Map->MapName == "arena1.map" ? 1 : 0;
  }
  const double n = double(state.iterations());
  state.counters["ordinary_us"] = double(ordinaryNs) / n / 1000.0;
  state.counters["change_us"] = double(changeNs) / n / 1000.0;
  state.counters["ratio"] = double(changeNs) / double(ordinaryNs ? ordinaryNs : 1);
  state.counters["changes"] = double(changes) / n;
  const plat::FileCallCounts now = plat::FileCalls();
  state.counters["stats/iter"] = double(now.stats - tally.fs.stats) / n;
  state.counters["opens/iter"] = double(now.opens - tally.fs.opens) / n;
  state.counters["listings/iter"] = double(now.listings - tally.fs.listings) / n;
}
BENCHMARK(BM_MapChange)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t bytes = state.range(0) == 1 ? size_t(322) * 242 : size_t(640) * 480;
  std::vector<uint8_t> src(bytes, 7), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Arg(1)->Arg(2);

}  // namespace
