// Enemy data files take any bytes: read from the enemy folder (or refused
// when short), decoded, applied to a foot soldier and a boss that then think,
// fight and draw for some frames, never crashing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "actors/Boss.h"
#include "actors/Enemy.h"
#include "actors/EnemyAI.h"
#include "engine/Utilities.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

namespace {
class Target : public TChara {
 public:
  explicit Target(TMoverList* w) : TChara(w) { Team = tmPlayer; }
  bool IsPlayer() const override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    Env();
    LevelFactor = 1.0f;
    BuildSinTables();
    return true;
  }();
  (void)once;
  Put("enemy/fz.edf", data, size);
  TEnemyCollectionItem item;
  item.LoadFromFile("fz.edf");
  // The folder's collection and the spawner's name lookup read it too.
  TEnemyCollection all;
  all.LoadAll();
  if (TEnemyCollectionItem* found = all.FindByName("fz.edf"); found != nullptr && !(found->Data == item.Data)) std::abort();
  ReadEnemyName("fz.edf");
  std::vector<uint8_t> padded(data, data + size);
  padded.resize(size_t(kEnemyDataSize), 0);
  TEnemyData d;
  DecodeEnemyData(padded.data(), d);
  if (item.Name == "fz.edf" && !(d == item.Data)) std::abort();

  WorldRun run;
  OpenWorld& world = run.world;
  Target* t = new Target(world.w.get());
  t->SetPosition(TPos3{160, 0, 150});
  world.w->AddMover(t);
  TZako1* z = new TZako1(world.w.get());
  z->SetPosition(TPos3{200, 0, 150});
  world.w->AddMover(z);
  z->ApplyData(d);
  TBoss1* b = new TBoss1(world.w.get());
  b->SetPosition(TPos3{120, 0, 160});
  world.w->AddMover(b);
  b->ApplyData(d);
  for (int i = 0; i < 40; ++i) world.Step(33, i % 8 == 0);
  return 0;
}
