// A replay file of any bytes given to the player: its checks refuse what does
// not fit (version, character, steps, map name) and end the mode; what passes
// is set up and played to its end (at most a few hundred frames here).
#include <cstddef>
#include <cstdint>

#include "actors/Player.h"
#include "engine/StageMap.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    TMapBlock b;
    b.Title = "S";
    for (TMapFileCell& c : b.Cells) c.Attribute = 1;
    const std::vector<uint8_t> map = EncodeMapFile(b, {}, {});
    Put("map/stage.map", std::string(map.begin(), map.end()));
    BuildSinTables();
    return true;
  }();
  (void)once;
  Put("save/RE_000.rec", data, size);
  WorldRun run;
  OpenWorld& world = run.world;
  world.w->Map->LoadMap("stage.map");
  TTATPlayer* p = new TTATPlayer(world.w.get());
  world.w->AddMover(p);
  p->Start();
  p->LoadReplay(SaveDir + "RE_000.rec");
  for (int i = 0; i < 300 && p->Playing && !world.game.Finished; ++i) {
    p->PrepareReplayFrame();
    world.w->FrameStep(i % 16 == 0);
  }
  return 0;
}
