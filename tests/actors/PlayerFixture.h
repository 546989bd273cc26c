// A headless world with the recording player on an open map loaded from the
// map folder, a mode and a mode stack, and scripted input one set a frame.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "actors/Player.h"
#include "actors/StatusPanel.h"
#include "engine/IntStack.h"
#include "engine/MessageWindow.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"

namespace playerfx {

// Input states: 0 up, 1 down, 2 left, 3 right, 4 + n - 1 button n.
enum : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kPunch = 4, kKick = 5, kGuard = 6, kEnter = 10, kEsc = 11 };

inline plat::StateSet Keys(std::initializer_list<int> on) {
  plat::StateSet s{};
  for (int n : on) plat::SetState(s, n, true);
  return s;
}

// An open floor map block titled title.
inline TMapBlock OpenBlock(const std::string& title) {
  TMapBlock b;
  b.Title = title;
  for (TMapFileCell& c : b.Cells) c.Attribute = 1;
  return b;
}

class PlayerWorld : public ::testing::Test {
 protected:
  PlayerWorld() {
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
    CurrentGame = &game;
    LevelExpNeed.fill(1000);
    for (auto& r : LevelStatInc) r = {0, 0, 0};
    for (auto& r : LevelSpeedInc) r = {0, 0, 0};
  }
  ~PlayerWorld() override {
    w.reset();
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
  }

  void WriteMap(const std::string& name, const TMapBlock& block) {
    const std::vector<uint8_t> bytes = EncodeMapFile(block, {}, {});
    env.dir.Write("map/" + name, std::string(bytes.begin(), bytes.end()));
  }

  // A new world on map mapName (written open when absent) with a started player.
  void MakeWorld(const std::string& mapName = "stage.map") {
    w.reset();
    w = env.MakeWorld();
    if (!env.dir.Exists("map/" + mapName)) WriteMap(mapName, OpenBlock("S"));
    w->Map->LoadMap(mapName);
    w->FixedDelta = true;
    p = new TTATPlayer(w.get());
    w->AddMover(p);
    p->Start();
  }
  void Place(int32_t x, int32_t y, int32_t z) {
    p->SetPosition(TPos3{x, y, z});
    p->EntryPos = {x, y, z};
  }
  // One frame with the input set s and the step delta (forced).
  void Frame(const plat::StateSet& s, int32_t delta = 20) {
    env.hp.scriptedInput->Queue(s);
    w->SetDelta(delta);
    w->FrameStep(false);
  }
  std::vector<std::string> Lines() const { return w->MessageBox->Lines(); }

  worldfx::WorldEnv env;
  TGameClass game;
  TIntStack stack;
  ScopedModeStack useStack{stack};
  std::unique_ptr<TMoverList> w;
  TTATPlayer* p = nullptr;
};

}  // namespace playerfx
