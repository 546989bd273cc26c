#include "shell/PlayWorld.h"

#include "actors/zako1.h"
#include "engine/funcs.h"
#include "engine/globalUni.h"
#include "engine/objCompiler.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/Cp932.h"

#include <cstdio>

std::unique_ptr<TMoverList> MakePlayWorld() { return std::make_unique<TMoverList>("SP05.bmp", 8, true); }

void LoadPlayLists(TMoverList& world, bool bareSoundNames) {
  WriteLog(plat::Cp932("..ビットマップの読みこみ開始..."));
  for (const std::string& name : LoadTextList("LoadBMP.txt"))
    if (!name.empty()) world.GetSurface(name);
  WriteLog(plat::Cp932("..サウンドの読みこみ開始..."));
  for (const std::string& line : LoadTextList("SoundList1.txt")) {
    std::string name = bareSoundNames ? plat::ExtractFileName(line) : line;
    if (!name.empty()) world.LoadSound(name);
  }
}

TTATPlayer* FindLivePlayer(TMoverList& world) {
  for (size_t i = 0; i < world.Items.size(); ++i) {
    auto* p = dynamic_cast<TTATPlayer*>(world.Items[i]);
    if (!p) continue;
    return (p->HP > 0 && !p->Dead) ? p : nullptr;
  }
  return nullptr;
}

TTATPlayer* AddPlayer(TMoverList& world) {
  auto* p = new TTATPlayer(&world);
  p->Start();
  world.AddMover(p);
  return p;
}

std::unique_ptr<TEnemyCollection> LoadEnemies() {
  auto c = std::make_unique<TEnemyCollection>();
  c->LoadAll();
  return c;
}

void SpawnEnemies(TMoverList& world, TTATPlayer* player, const TEnemyCollection& enemies) {
  if (!player || !world.Map) return;
  const bool bossFlag = world.Map->Block.BossLast;
  const int32_t limit = world.Map->Block.MaxAlive;
  if (world.EnemiesToAppear <= 0) return;
  while (!world.SpawnLines.empty() && world.EnemiesAlive < limit) {
    std::vector<std::string> fields = plat::SplitCommaText(world.SpawnLines.front());
    world.SpawnLines.erase(world.SpawnLines.begin());
    if (fields.empty()) continue;  // a blank line has no effect
    // The stem comes from the map file: only a bare name may become a path.
    if (!IsBareFileName(fields[0])) {
      WriteLog("ERR:" + fields[0]);
      continue;
    }
    const std::string file = fields[0] + ".edf";
    if (!plat::FileExists(EnemyDir + file)) continue;
    char count[16];
    std::snprintf(count, sizeof count, "%3d", int32_t(world.SpawnLines.size()));
    const std::string key = count + ReadEnemyName(file);
    if (player->Compiler && player->Compiler->IsUsed(key)) {
      world.EnemiesToAppear -= 1;
      world.EnemiesDefeated += 1;
      continue;
    }
    // The data is looked up before anything is created: a line whose enemy
    // has no data changes no counter.
    const TEnemyCollectionItem* item = enemies.FindByName(file);
    if (!item) continue;
    std::string itemName;
    for (size_t i = 1; i + 1 < fields.size(); ++i)
      if (fields[i] == "item") {
        itemName = fields[i + 1];
        break;
      }
    SpawnEnemy(&world, *item, world.EnemiesToAppear == 1 && bossFlag, itemName);
  }
}
