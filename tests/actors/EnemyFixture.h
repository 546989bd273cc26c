// A headless world on an open floor with a stand-in player (a fighting
// character that answers IsPlayer, logs the notices and score tallies it gets
// and counts the kills and tallies) and helpers to add enemies.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/Enemy.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "tests/engine/WorldFixture.h"

namespace enemyfx {

using worldfx::Joined;
using worldfx::Log;

class StubPlayer : public TChara {
 public:
  StubPlayer(TMoverList* w, Log* log) : TChara(w), Out(log) { Team = tmPlayer; }
  void Notify(int32_t kind, int32_t value) override {
    if (Out != nullptr) Out->push_back("N" + std::to_string(kind) + ":" + std::to_string(value));
  }
  bool IsPlayer() const override { return true; }
  void CountKill() override { ++Kills; }
  void BeginScoreTally() override {
    ++Tallies;
    if (Out != nullptr) Out->push_back("Tally");
  }
  Log* Out;
  int Kills = 0;
  int Tallies = 0;
};

class EnemyTest : public ::testing::Test {
 protected:
  EnemyTest() {
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
    LevelFactor = 1.0f;
    BuildSinTables();
  }
  ~EnemyTest() override {
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
  }
  void SetUp() override {
    w = env.MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    SetCells(floor);
    w->FixedDelta = true;
  }
  // Navigation data and file cells from the attributes (index r * 80 + c).
  void SetCells(const std::array<uint8_t, kMapCellCount>& a) {
    for (int32_t i = 0; i < kMapCellCount; ++i) w->Map->Block.Cells[size_t(i)].Attribute = a[size_t(i)];
    w->Map->Build(a);
  }
  StubPlayer* AddPlayer(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<StubPlayer>(*w, TPos3{x, y, z}, &log);
  }
  template <class T>
  T* AddEnemy(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<T>(*w, TPos3{x, y, z});
  }
  void Step(int32_t delta) {
    w->SetDelta(delta);
    w->FrameStep(false);
  }
  // The message window's lines, UTF-8, joined by '|'.
  std::string Messages() const {
    std::string s;
    for (const std::string& l : w->MessageBox->Lines()) s += (s.empty() ? "" : "|") + plat::Cp932ToUtf8(l);
    return s;
  }

  worldfx::WorldEnv env;
  std::unique_ptr<TMoverList> w;
  Log log;
};

}  // namespace enemyfx
