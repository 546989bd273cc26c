// A headless world with an open floor and a character that logs the hooks
// and reactions it reaches; pose records written into the global tables.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "actors/Fighter.h"
#include "platform/Bytes.h"
#include "tests/engine/WorldFixture.h"

namespace charafx {

using worldfx::Joined;
using worldfx::Log;
using worldfx::Only;

class LogChara : public TChara {
 public:
  LogChara(TMoverList* w, Log* log) : TChara(w), Out(log) {}

  void FrameChanged() override { Say("FC" + std::to_string(Frame)); }
  void AnimationEnded() override {
    Say("AE");
    TChara::AnimationEnded();
  }
  void StunA() override { Say("StunA"); }
  void FallDown() override { Say("FallDown"); }
  void GetUpTired() override { Say("GetUpTired"); }
  void Thrown() override { Say("Thrown"); }
  void Recovered() override {
    Say("Recovered");
    TChara::Recovered();
  }
  void PollDirection() override {
    Say("Poll");
    if (Steer) {
      DirX = HeldX;
      DirZ = HeldZ;
    }
  }

  Log* Out;
  bool Steer = false;  // PollDirection reads HeldX, HeldZ
  int32_t HeldX = 0, HeldZ = 0;

 private:
  void Say(const std::string& s) {
    if (Out != nullptr) Out->push_back(s);
  }
};

inline void PutRect(uint8_t* p, int32_t l, int32_t t, int32_t r, int32_t b) {
  plat::PutI32(p, l);
  plat::PutI32(p + 4, t);
  plat::PutI32(p + 8, r);
  plat::PutI32(p + 12, b);
}

// Drawing record of pose: body rectangle, face and body offsets, face column,
// draw order.
inline void SetPoseDraw(int32_t pose, k5::TRect body, int32_t faceX, int32_t faceY, int32_t bodyX, int32_t bodyY,
                        uint8_t column, uint8_t order) {
  uint8_t* p = PoseDrawTable[size_t(pose)].data();
  std::memset(p, 0, kPoseDrawRecordSize);
  PutRect(p, body.Left, body.Top, body.Right, body.Bottom);
  plat::PutI32(p + 16, faceX);
  plat::PutI32(p + 20, faceY);
  plat::PutI32(p + 24, bodyX);
  plat::PutI32(p + 28, bodyY);
  p[40] = column;
  p[41] = order;
}

class CharaTest : public ::testing::Test {
 protected:
  CharaTest() {
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
  }
  ~CharaTest() override {
    for (auto& r : PoseDrawTable) r.fill(0);
    for (auto& r : PoseHitTable) r.fill(0);
  }
  void SetUp() override { MakeWorld(); }

  void MakeWorld() {
    w = env.MakeWorld();
    std::array<uint8_t, kMapCellCount> floor{};
    floor.fill(1);
    w->Map->Build(floor);
    w->FixedDelta = true;
  }
  LogChara* AddChara(int32_t x, int32_t y, int32_t z) {
    return worldfx::Spawn<LogChara>(*w, TPos3{x, y, z}, &log);
  }
  // One frame step of the world (update, collision, removal; no drawing).
  void Step(int32_t delta) {
    w->SetDelta(delta);
    w->FrameStep(false);
  }

  worldfx::WorldEnv env;
  std::unique_ptr<TMoverList> w;
  Log log;
};

}  // namespace charafx
