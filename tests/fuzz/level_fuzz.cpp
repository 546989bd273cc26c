// The level table "test.lv" takes any bytes: it loads (or raises for a short
// file), and a player awarded scores from the input levels up by it without
// undefined arithmetic or a read outside a table.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "actors/Player.h"
#include "platform/Errors.h"
#include "shell/MainForm.h"
#include "tests/fuzz/FuzzForm.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<TMainForm> form = MakeForm();
  LevelExpNeed.fill(0);
  for (auto& r : LevelStatInc) r = {0, 0, 0};
  for (auto& r : LevelSpeedInc) r = {0, 0, 0};
  Put("other/test.lv", data, size);
  try {
    form->LoadLevelTable();
  } catch (const plat::Exception&) {
  }
  WorldRun run;
  OpenWorld& world = run.world;
  TTATPlayer* p = new TTATPlayer(world.w.get());
  world.w->AddMover(p);
  p->Start();
  p->SetPosition(TPos3{200, 0, 200});
  // Scores from the input's last bytes (the table fills the first 1,400).
  Input in(data + (size > 1400 ? 1400 : size), size > 1400 ? size - 1400 : 0);
  for (int i = 0; i < 8; ++i) {
    p->Notify(1, i == 0 && in.Empty() ? 1000 : in.I32());
    world.Step(20, i == 7);
  }
  return 0;
}
