// The pose table "drawpos.drf" takes any bytes: it loads (or raises for a
// short file), and fighters drawn in every pose and hitting each other with
// its boxes never read outside a sheet or a table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "actors/Fighter.h"
#include "platform/Errors.h"
#include "shell/MainForm.h"
#include "tests/fuzz/FuzzForm.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<TMainForm> form = [&] {
    Put("graphics/fz_body.bmp", worldfx::Bitmap(256, 128, [](int32_t x, int32_t y) { return uint8_t(1 + (x + y) % 200); }));
    Put("graphics/fz_face.bmp", worldfx::Bitmap(64, 32, [](int32_t x, int32_t y) { return uint8_t(x * y); }));
    return MakeForm();
  }();
  for (auto& r : PoseDrawTable) r.fill(0);
  for (auto& r : PoseHitTable) r.fill(0);
  Put("other/drawpos.drf", data, size);
  try {
    form->LoadPoseTables();
  } catch (const plat::Exception&) {
    // A short file: the tables as far as they were read.
  }
  WorldRun run;
  OpenWorld& world = run.world;
  TChara* a = new TChara(world.w.get());
  TChara* b = new TChara(world.w.get());
  for (TChara* c : {a, b}) {
    c->BodySheet = "fz_body.bmp";
    c->FaceSheet = "fz_face.bmp";
    world.w->AddMover(c);
  }
  a->Team = tmPlayer;
  b->Team = tmEnemy;
  a->SetPosition(TPos3{100, 0, 100});
  b->SetPosition(TPos3{110, 0, 100});
  b->Facing = -1;
  // Each pose whose records differ from the last run's (all of them for a
  // single input run on its own) drawn once, plain or mirrored, and its boxes
  // taken, and poses 0, 64, 128 and 192 every run: drawing all 256 every run
  // would be slow.
  static std::array<std::array<uint8_t, kPoseDrawRecordSize>, 256> lastDraw{};
  static std::array<std::array<uint8_t, kPoseHitRecordSize>, 256> lastHit{};
  for (int32_t pose = 0; pose < 256; ++pose) {
    if (PoseDrawTable[size_t(pose)] == lastDraw[size_t(pose)] && PoseHitTable[size_t(pose)] == lastHit[size_t(pose)] &&
        pose % 64 != 0)
      continue;
    TChara* c = (pose & 1) ? b : a;
    c->Pose = pose;
    c->Animate();
    c->Draw();
  }
  lastDraw = PoseDrawTable;
  lastHit = PoseHitTable;
  for (int i = 0; i < 4; ++i) world.Step(20, i == 3);
  for (auto& r : PoseDrawTable) r.fill(0);
  for (auto& r : PoseHitTable) r.fill(0);
  return 0;
}
