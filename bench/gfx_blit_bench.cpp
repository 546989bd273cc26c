// Kernels of the 2D library beside their references: memcpy of the same rows
// (the physical limit), SDL's 8-bit blits (a peer), and plain per-pixel
// loops that test every flag. Each kernel's ratio to its reference is
// printed at the end of the run.
#include <SDL.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Files.h"

namespace {

// ns per iteration of each benchmark's last run, by name.
struct Results {
  std::map<std::string, double> ns;
  std::vector<std::pair<std::string, std::string>> pairs;  // kernel, reference
  // Runs when the static object is destroyed after main, by which time the benchmarks have stored
  // their times. A ratio below 1 means the kernel beat its reference: 50 ns against 100 ns prints
  // 0.50.
  ~Results() {
    if (pairs.empty()) return;
    std::printf("\n%-28s %-28s %10s\n", "kernel", "reference", "ratio");
    for (const auto& [k, r] : pairs) {
      auto a = ns.find(k), b = ns.find(r);
      // Skips a pair when either side has no time, as happens when a filter selects only some
      // benchmarks, and avoids dividing by zero.
      if (a == ns.end() || b == ns.end() || b->second <= 0) continue;
      std::printf("%-28s %-28s %10.2f\n", k.c_str(), r.c_str(), a->second / b->second);
    }
  }
} results;

// Times the loop body and records ns per iteration under name.
template <class F>
void Run(benchmark::State& state, const std::string& name, int64_t pixels, F body) {
  TimeLoop(state, results.ns, name, body);
  // Lets the library report throughput in pixels per second; for the two effect-table benchmarks,
  // which pass 1, an item is one whole build or load.
  state.SetItemsProcessed(state.iterations() * pixels);
}

// Surfaces and tables shared by the drawing benchmarks. The engine is declared first because the
// surfaces are created from it, which also means they are destroyed before it. The fixed seed
// gives each run the same starting pixels.
struct Scene {
  std::unique_ptr<TK5GL2D8BitsTableEffectEngine> engine = std::make_unique<TK5GL2D8BitsTableEffectEngine>();
  std::unique_ptr<TK5GL2DSurface> screen = engine->CreateSurface(320, 240);
  std::unique_ptr<TK5GL2DSurface> full = engine->CreateSurface(320, 240);
  std::unique_ptr<TK5GL2DSurface> sprite = engine->CreateSurface(64, 96);
  std::unique_ptr<TK5GL2DSurface> half = engine->CreateSurface(160, 120);
  std::unique_ptr<TK5GL2DSurface> wide = engine->CreateSurface(288, 64);
  Scene() {
    std::mt19937 rng(1);
    for (auto* s : {screen.get(), full.get(), half.get(), wide.get()})
      for (int i = 0; i < s->GetPitch() * s->GetHeight(); ++i) s->GetBits()[i] = uint8_t(rng());
    // A sprite with half its pixels on the key (0), in runs as drawn sprites have.
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 64; ++x) {
        // A diamond around (32, 48): row 48 covers columns 3 to 61, while row 0, where the second
        // term is 24, covers only 27 to 37.
        bool body = std::abs(x - 32) + std::abs(y - 48) / 2 < 30;
        // Body pixels get 1 to 255 and so can't hit the key 0 by chance; the transparent area is
        // exactly the outside of the diamond.
        sprite->GetBits()[y * sprite->GetPitch() + x] = body ? uint8_t(1 + rng() % 255) : 0;
      }
    sprite->SetTransparentColor(0);
    for (auto* s : {sprite.get(), full.get(), half.get(), wide.get()}) s->SetLevel(0.5);
    // Plain index patterns stand in for real effect tables, since the benchmarks measure the
    // lookups and not the colours. One index serves all three tables, so the other two must be at
    // least as long as the blend tables.
    for (size_t i = 0; i < engine->BlendTables().size(); ++i) {
      engine->BlendTables()[i] = uint8_t(i * 7 + (i >> 9));
      engine->AddTables()[i] = uint8_t(i * 5 + (i >> 10));
      engine->MultiplyTables()[i] = uint8_t(i * 3 + (i >> 11));
    }
    // Fills take their colour and level from the destination surface, so the screen needs both
    // set.
    screen->SetColor(77);
    screen->SetLevel(0.5);
  }
};

Scene& TheScene() {
  // Built on first use and kept for the rest of the run. Changes carry over from one benchmark to
  // the next: the screen keeps what was drawn on it, and the sprite keeps its angle and centre.
  static Scene s;
  return s;
}

// Per-pixel blit that tests the flags for every pixel (the form the tables avoid).
void NaiveBlit(TK5GL2D8BitsTableEffectEngine& e, TK5GL2DSurface* d, int x, int y, TK5GL2DSurface* s, uint8_t flags) {
  bool drawable;
  const uint8_t* T = e.GetEffectTable(s->GetLevel(), flags, drawable);
  for (int j = 0; j < s->GetHeight(); ++j)
    for (int i = 0; i < s->GetWidth(); ++i) {
      uint8_t p = s->GetBits()[j * s->GetPitch() + i];
      // Mirroring reverses the destination column and leaves the source order alone: with a width
      // of 64, source column 0 lands on x + 63.
      uint8_t* t = d->GetBits() + (y + j) * d->GetPitch() + ((flags & dfMirror) ? x + s->GetWidth() - 1 - i : x + i);
      // dfOpaque switches the key test off, so pixels of the key colour are drawn too.
      if (!(flags & dfOpaque) && p == s->GetTransparentColor()) continue;
      // A keyed fill uses the sprite as a stencil: its visible pixels take the surface's colour.
      // The result v then picks a row of 256 entries in the table and the old destination pixel
      // picks the column, so v = 2 over 5 reads entry 517. Without a table v is stored as it is.
      uint8_t v = ((flags & dfFill) && !(flags & dfOpaque)) ? uint8_t(s->GetColor()) : p;
      *t = T ? T[v * 256 + *t] : v;
    }
}

void NaiveFill(TK5GL2D8BitsTableEffectEngine& e, TK5GL2DSurface* d, uint8_t flags) {
  bool drawable;
  const uint8_t* T = e.GetEffectTable(d->GetLevel(), flags, drawable);
  for (int j = 0; j < d->GetHeight(); ++j)
    for (int i = 0; i < d->GetWidth(); ++i) {
      uint8_t* t = d->GetBits() + j * d->GetPitch() + i;
      *t = T ? T[size_t(d->GetColor() & 255) * 256 + *t] : uint8_t(d->GetColor());
    }
}

// ---- opaque full-screen blit ----

void BM_MemcpyRows320x240(benchmark::State& state) {
  Scene& s = TheScene();
  size_t n = 320;
  benchmark::DoNotOptimize(n);  // the library's memcpy, not an inlined copy
  Run(state, "memcpy 320x240", 320 * 240, [&] {
    // The offsets take 320 as the pitch of both surfaces, so the loop depends on their rows having
    // no padding.
    for (int y = 0; y < 240; ++y)
      std::memcpy(s.screen->GetBits() + y * 320, s.full->GetBits() + y * 320, n);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MemcpyRows320x240);

void BM_OpaqueBlit320x240(benchmark::State& state) {
  Scene& s = TheScene();
  Run(state, "opaque blit 320x240", 320 * 240, [&] {
    s.engine->Draw(s.screen.get(), 0, 0, s.full.get(), TK5XYWHRect{0, 0, 320, 240}, dfOpaque);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_OpaqueBlit320x240);

// ---- colour-keyed sprite ----

void BM_SdlKeyedBlit64x96(benchmark::State& state) {
  Scene& s = TheScene();
  // Both SDL surfaces wrap the scene's own pixels without copying them, so SDL reads and writes
  // the same memory as the engine. Freeing them later leaves the pixels to the scene.
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(s.sprite->GetBits(), 64, 96, 8, s.sprite->GetPitch(),
                                                        SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.screen->GetBits(), 320, 240, 8, s.screen->GetPitch(),
                                                        SDL_PIXELFORMAT_INDEX8);
  // With one palette shared by source and destination, SDL can copy the indices as they are
  // instead of mapping each colour to the other palette.
  SDL_Palette* pal = SDL_AllocPalette(256);
  SDL_SetSurfacePalette(src, pal);
  SDL_SetSurfacePalette(dst, pal);
  SDL_SetColorKey(src, SDL_TRUE, 0);
  SDL_Rect at{100, 70, 64, 96};
  Run(state, "SDL keyed 64x96", 64 * 96, [&] {
    // SDL_BlitSurface writes the clipped rectangle back into its argument, so each iteration
    // starts from a fresh copy.
    SDL_Rect r = at;
    SDL_BlitSurface(src, nullptr, dst, &r);
    benchmark::ClobberMemory();
  });
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  SDL_FreePalette(pal);
}
BENCHMARK(BM_SdlKeyedBlit64x96);

void BM_KeyedBlit64x96(benchmark::State& state) {
  Scene& s = TheScene();
  uint8_t flags = uint8_t(state.range(0));
  // The name depends on the argument because results are stored by name; with a single name the
  // mirrored run would overwrite the plain one.
  Run(state, flags ? "keyed mirrored 64x96" : "keyed 64x96", 64 * 96, [&] {
    s.engine->Draw(s.screen.get(), 100, 70, s.sprite.get(), TK5XYWHRect{0, 0, 64, 96}, flags);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_KeyedBlit64x96)->Arg(0)->Arg(dfMirror);

void BM_NaiveKeyedBlit64x96(benchmark::State& state) {
  Scene& s = TheScene();
  Run(state, "naive keyed 64x96", 64 * 96, [&] {
    NaiveBlit(*s.engine, s.screen.get(), 100, 70, s.sprite.get(), 0);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_NaiveKeyedBlit64x96);

// ---- table effects ----

const char* EffectName(uint8_t fx) { return fx == dfBlend ? "blend" : fx == dfAdd ? "add" : "multiply"; }

// Times draw(scene, effect) for the effect of the benchmark's argument, as
// "<form> <effect> <what>".
template <class F>
void RunEffect(benchmark::State& state, const char* form, const char* what, int64_t pixels, F draw) {
  Scene& s = TheScene();
  uint8_t fx = uint8_t(state.range(0));
  // Joins the parts into the key used for the ratios: "table", dfBlend and "blit" give "table
  // blend blit". The pairs at the end of the file must spell it the same way.
  Run(state, std::string(form) + " " + EffectName(fx) + " " + what, pixels, [&] {
    draw(s, fx);
    benchmark::ClobberMemory();
  });
}

void BM_TableBlit64x96(benchmark::State& state) {
  RunEffect(state, "table", "blit", 64 * 96, [](Scene& s, uint8_t fx) {
    s.engine->Draw(s.screen.get(), 100, 70, s.sprite.get(), TK5XYWHRect{0, 0, 64, 96}, fx);
  });
}
BENCHMARK(BM_TableBlit64x96)->Arg(dfBlend)->Arg(dfAdd)->Arg(dfMultiply);

void BM_NaiveTableBlit64x96(benchmark::State& state) {
  RunEffect(state, "naive", "blit", 64 * 96, [](Scene& s, uint8_t fx) {
    NaiveBlit(*s.engine, s.screen.get(), 100, 70, s.sprite.get(), fx);
  });
}
BENCHMARK(BM_NaiveTableBlit64x96)->Arg(dfBlend)->Arg(dfAdd)->Arg(dfMultiply);

void BM_TableFill320x240(benchmark::State& state) {
  RunEffect(state, "table", "fill", 320 * 240, [](Scene& s, uint8_t fx) {
    // The engine has to be told to fill through dfFill, whereas NaiveFill uses the surface's
    // colour regardless and is passed the effect alone.
    s.engine->RectangleXYWH(s.screen.get(), TK5XYWHRect{0, 0, 320, 240}, uint8_t(dfFill | fx));
  });
}
BENCHMARK(BM_TableFill320x240)->Arg(dfBlend)->Arg(dfAdd)->Arg(dfMultiply);

void BM_NaiveTableFill320x240(benchmark::State& state) {
  RunEffect(state, "naive", "fill", 320 * 240, [](Scene& s, uint8_t fx) { NaiveFill(*s.engine, s.screen.get(), fx); });
}
BENCHMARK(BM_NaiveTableFill320x240)->Arg(dfBlend)->Arg(dfAdd)->Arg(dfMultiply);

// ---- stretch ----

void BM_Stretch(benchmark::State& state) {
  Scene& s = TheScene();
  // Argument 0 doubles a 160 x 120 image in both directions. Argument 1 squeezes 288 columns into
  // 17, about 17 source columns for each one drawn, and keeps the height.
  bool down = state.range(0) != 0;
  TK5GL2DSurface* src = down ? s.wide.get() : s.half.get();
  TK5XYWHRect sr = down ? TK5XYWHRect{0, 0, 288, 64} : TK5XYWHRect{0, 0, 160, 120};
  TK5XYWHRect dr = down ? TK5XYWHRect{10, 10, 17, 64} : TK5XYWHRect{0, 0, 320, 240};
  // Throughput counts destination pixels: 76800 when enlarging, 17 * 64 = 1088 when shrinking.
  Run(state, down ? "stretch 288->17" : "stretch 160x120->320x240", int64_t(dr.W) * dr.H, [&] {
    s.engine->StretchDraw(s.screen.get(), dr, src, sr, dfOpaque);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Stretch)->Arg(0)->Arg(1);

void BM_SdlSoftStretch(benchmark::State& state) {
  Scene& s = TheScene();
  bool down = state.range(0) != 0;
  TK5GL2DSurface* from = down ? s.wide.get() : s.half.get();
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(from->GetBits(), from->GetWidth(), from->GetHeight(), 8,
                                                        from->GetPitch(), SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.screen->GetBits(), 320, 240, 8, s.screen->GetPitch(),
                                                        SDL_PIXELFORMAT_INDEX8);
  // The same rectangles as in BM_Stretch; the ratio means something only while the two stay equal.
  SDL_Rect sr = down ? SDL_Rect{0, 0, 288, 64} : SDL_Rect{0, 0, 160, 120};
  SDL_Rect dr = down ? SDL_Rect{10, 10, 17, 64} : SDL_Rect{0, 0, 320, 240};
  Run(state, down ? "SDL stretch 288->17" : "SDL stretch 160x120->320x240", int64_t(dr.w) * dr.h, [&] {
    SDL_SoftStretch(src, &sr, dst, &dr);
    benchmark::ClobberMemory();
  });
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlSoftStretch)->Arg(0)->Arg(1);

// ---- rotation ----

void BM_RotatedSprite(benchmark::State& state) {
  Scene& s = TheScene();
  s.sprite->SetAngle(0.3);
  // The middle of the 64 x 96 sprite.
  s.sprite->SetCenter(TPoint{32, 48});
  Run(state, "rotated 64x96 at 0.3", 64 * 96, [&] {
    s.engine->Draw(s.screen.get(), 160, 120, s.sprite.get(), TK5XYWHRect{0, 0, 64, 96}, dfRotate);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_RotatedSprite);

// ---- effect tables ----

void BM_BuildEffectTables(benchmark::State& state) {
  std::mt19937 rng(5);
  TK5LogPalette& pal = k5::SharedLogPalette();
  // Overwrites the palette shared by the whole program with random colours, which is why it is
  // initialised again after the loop.
  for (auto& e : pal.palPalEntry) e = plat::PaletteEntry{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 4};
  TK5GL2D8BitsTableEffectEngine engine;
  Run(state, "build effect tables", 1, [&] { engine.BuildEffectTables(); });
  k5::InitSharedPalette();
}
BENCHMARK(BM_BuildEffectTables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadEffectCache(benchmark::State& state) {
  TK5GL2D8BitsTableEffectEngine engine;
  // The process id keeps two runs at the same time from using one file.
  std::string path = "/tmp/k5_bench_" + std::to_string(::getpid()) + ".Effect";
  // Written before the timing starts, so the loop measures loading only.
  engine.SaveEffectToFile(path);
  Run(state, "load effect cache", 1, [&] { benchmark::DoNotOptimize(engine.LoadEffectFromFile(path)); });
  plat::RemoveFile(path);
}
BENCHMARK(BM_LoadEffectCache)->Unit(benchmark::kMillisecond);

// The initialiser of this constant runs before main, so the pairs are in place before the first
// benchmark. It comes after results in the file, which guarantees that results is already
// constructed.
[[maybe_unused]] const bool registered = [] {
  // Each name must match the one given to Run letter for letter, since a pair with an unknown name
  // is dropped from the table without a message. A kernel may appear more than once, with a
  // different reference each time.
  results.pairs = {
      {"opaque blit 320x240", "memcpy 320x240"},
      {"keyed 64x96", "SDL keyed 64x96"},
      {"keyed mirrored 64x96", "SDL keyed 64x96"},
      {"keyed 64x96", "naive keyed 64x96"},
      {"table blend blit", "naive blend blit"},
      {"table add blit", "naive add blit"},
      {"table multiply blit", "naive multiply blit"},
      {"table blend fill", "naive blend fill"},
      {"table add fill", "naive add fill"},
      {"table multiply fill", "naive multiply fill"},
      {"stretch 160x120->320x240", "SDL stretch 160x120->320x240"},
      {"stretch 288->17", "SDL stretch 288->17"},
      {"rotated 64x96 at 0.3", "keyed 64x96"},
      {"rotated 64x96 at 0.3", "naive keyed 64x96"},
  };
  return true;
}();

}  // namespace
