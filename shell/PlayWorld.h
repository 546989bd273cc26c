// What story play and replay playback share: the world with the play
// palette, the load lists, the live player's lookup.
#pragma once
#include <memory>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/GameMode.h"
#include "engine/World.h"

// A world on "SP05.bmp", depth 8, with effect tables.
std::unique_ptr<TMoverList> MakePlayWorld();
// Loads the images of "LoadBMP.txt" and the sounds of "SoundList1.txt" into
// the world's caches; bareSoundNames drops a folder part of each sound line.
// A missing list raises a file error.
void LoadPlayLists(TMoverList& world, bool bareSoundNames);
// The first TTATPlayer of the world when it is alive, else nullptr.
TTATPlayer* FindLivePlayer(TMoverList& world);
// Creates the player (Start called, added to the world).
TTATPlayer* AddPlayer(TMoverList& world);
// Every enemy data file of the enemy folder, loaded into a new collection.
std::unique_ptr<TEnemyCollection> LoadEnemies();
// Spawns enemies from the world's spawn lines up to the map's limit of
// enemies alive; nothing while there is no live player or no enemy to appear.
void SpawnEnemies(TMoverList& world, TTATPlayer* player, const TEnemyCollection& enemies);

// The modes that play a stage, live or from a recording: they own the world
// and the enemy data; the player is owned by the world.
class TPlayMode : public TGameClass {
 public:
  // Player := the live player of the world, or nullptr.
  void FindPlayer();
  // Spawns from the world's spawn lines (see ::SpawnEnemies).
  void SpawnEnemies();

  std::unique_ptr<TEnemyCollection> Enemies;
  std::unique_ptr<TMoverList> Movers;
  TTATPlayer* Player = nullptr;  // owned by the world

 protected:
  // Publishes the mode, builds the play world with its lists and the enemy
  // data, stops the music, MapNo 0, and adds the player and the enemy manager.
  void OpenPlay(bool bareSoundNames);
  // Queues the title, frees the enemy data and the world (the player writes
  // its replay then) and logs the end of the game.
  void ClosePlay();
};
