/*
 * Sets up and tears down the world in which a stage is played. OpenPlay builds the world, fills
 * its caches from the text lists, loads the enemy data and adds the player and the enemy manager.
 * During play, FindPlayer should run before SpawnEnemies, which works from the Player pointer that
 * it refreshes. ClosePlay queues the title and frees it all.
 */
#include "shell/PlayWorld.h"

#include "actors/EnemyAI.h"
#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "engine/PlacementCompiler.h"
#include "platform/Files.h"
#include "platform/Cp932.h"

std::unique_ptr<TMoverList> MakePlayWorld() { return std::make_unique<TMoverList>("SP05.bmp", 8, true); }

void LoadPlayLists(TMoverList& world, bool bareSoundNames) {
  WriteLog(plat::Cp932("..ビットマップの読みこみ開始..."));
  for (const std::string& name : LoadTextList("LoadBMP.txt"))
    if (!name.empty()) world.GetSurface(name);
  WriteLog(plat::Cp932("..サウンドの読みこみ開始..."));
  for (const std::string& line : LoadTextList("SoundList1.txt")) {
    // The test for an empty name comes after the folder is cut off, so a line that has no file
    // name is skipped too.
    std::string name = bareSoundNames ? plat::ExtractFileName(line) : line;
    if (!name.empty()) world.LoadSound(name);
  }
}

TTATPlayer* FindLivePlayer(TMoverList& world) {
  for (size_t i = 0; i < world.Objects().size(); ++i) {
    auto* p = dynamic_cast<TTATPlayer*>(world.ObjectAt(i));
    if (!p) continue;
    // The search stops at the first player found, so a dead one gives nullptr and that in turn
    // stops the spawning.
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
  if (!player) return;  // a dead player stops spawning
  SpawnFromLines(&world, enemies, [player](const std::string& key) {
    // Without a Compiler the answer is false for each key, so the key counts as unused.
    return player->Compiler && player->Compiler->IsUsed(key);
  });
}

void TPlayMode::FindPlayer() { Player = FindLivePlayer(*Movers); }

void TPlayMode::SpawnEnemies() { ::SpawnEnemies(*Movers, Player, *Enemies); }

void TPlayMode::OpenPlay(bool bareSoundNames) {
  CurrentGame = this;
  Movers = MakePlayWorld();
  LoadPlayLists(*Movers, bareSoundNames);
  Enemies = LoadEnemies();
  Movers->StopMusic();
  MapNo = 0;
  Player = AddPlayer(*Movers);
  Movers->AddMover(new TEnemyManager(Movers.get()));
}

void TPlayMode::ClosePlay() {
  if (ModeStack) ModeStack->Push(gmTitle);
  Enemies.reset();
  // The world owns the player, so Player must not be used from here on.
  Movers.reset();
  WriteLog(plat::Cp932("ゲーム終了"));
}
