// Shared by the fuzz targets: a reader of fixed-size values from the input
// and a headless game folder for loaders that read files. The folder is
// private to the process and removed when it exits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/StageMap.h"
#include "engine/World.h"
#include "tests/engine/WorldFixture.h"

namespace fuzzsupport {

struct Input {
  const uint8_t* p;
  const uint8_t* end;
  Input(const uint8_t* data, size_t size) : p(data), end(data + size) {}
  bool Empty() const { return p >= end; }
  uint8_t U8() { return p < end ? *p++ : 0; }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
    return int32_t(v);
  }
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> r(p, end);
    p = end;
    return r;
  }
};

inline std::string Str(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The game folder and the headless components, made once per process.
inline worldfx::WorldEnv& Env() {
  static worldfx::WorldEnv env;  // destroyed at exit: the folder goes with it
  return env;
}

// Files written into the game folder.
inline void Put(const std::string& name, const std::string& bytes) { Env().dir.Write(name, bytes); }
inline void Put(const std::string& name, const uint8_t* data, size_t size) { Put(name, Str(data, size)); }

// A world on an open floor, with a mode and a mode stack as globals.
struct OpenWorld {
  TGameClass game;
  TIntStack stack;
  std::unique_ptr<TMoverList> w;
  TGameClass* oldGame = CurrentGame;
  TIntStack* oldStack = ModeStack;
  OpenWorld() {
    Env();
    CurrentGame = &game;
    ModeStack = &stack;
    w = Env().MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
    w->FixedDelta = true;
  }
  ~OpenWorld() {
    w.reset();
    CurrentGame = oldGame;
    ModeStack = oldStack;
  }
  // Back to a fresh world's state, keeping its engine, caches and map (making
  // a world costs more than most runs).
  void Reset() {
    CurrentGame = &game;
    ModeStack = &stack;
    game.Finished = false;
    stack.Clear();
    w->Clear();
    w->MessageBox->Reset();
    w->SpawnLines.clear();
    w->Used->Clear();
    w->EnemiesToAppear = w->EnemiesSpawned = w->EnemiesAlive = w->EnemiesDefeated = 0;
    w->PlayerCount = 0;
    w->SetTime(0);
    w->SeedRandom(0);
    w->FixedDelta = true;
    // What the headless components recorded (else kept from run to run).
    worldfx::WorldEnv& env = Env();
    env.Display().calls.clear();
    env.Text().drawn.clear();
    env.hp.recordingSound->loaded.clear();
    for (auto& ch : env.hp.recordingSound->channels) ch.log.clear();
  }
  void Step(int32_t delta, bool draw) {
    w->SetDelta(delta);
    w->FrameStep(draw);
  }
};

// The world of the process, reset for each run.
inline OpenWorld& World() {
  static OpenWorld world;
  world.Reset();
  return world;
}

// A run on the process's world: its objects are freed again when the run
// ends, so that a run frees what it allocates (libFuzzer looks for leaks,
// slowly, after every run that does not).
struct WorldRun {
  OpenWorld& world = World();
  WorldRun() = default;
  WorldRun(const WorldRun&) = delete;
  WorldRun& operator=(const WorldRun&) = delete;
  ~WorldRun() { world.Reset(); }
};

}  // namespace fuzzsupport
