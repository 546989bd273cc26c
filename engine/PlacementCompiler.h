// The placement compiler: turns the object placements of a map file into
// objects of the world. Each compile first frees the previous map's
// structures, then creates one object per placement record by its kind, in
// record order, unless the used-object registry lists the placement as used.
#pragma once
#include <cstdint>
#include <string>

#include "engine/DataFileList.h"
#include "engine/Hazards.h"
#include "engine/World.h"
#include "platform/Bytes.h"

// Makes the hazard of a placement kind (67..70, bombs and fire traps) in the
// world, not yet added; nullptr skips the placement. The game's is
// CreateHazard; a null factory makes no hazards.
using THazardFactory = TMover* (*)(TMoverList* list, int32_t kind);

// The object of a placement kind, not yet added to the world: structures and
// food by the kind table, every kind outside it a vending machine. The hazard
// kinds go through hazards; without one (or when it gives nothing) the result
// is nullptr.
TMover* CreateMapObject(TMoverList* list, int32_t kind, THazardFactory hazards = CreateHazard);
// Placement kinds of the hazards.
bool IsHazardKind(int32_t kind);

class TObjectCompiler {
 public:
  // The hazard placements are made by hazards (the game's bombs unless a
  // caller gives another factory, or nullptr for none).
  explicit TObjectCompiler(TMoverList* list, THazardFactory hazards = CreateHazard) : List(list), Hazards(hazards) {}
  TObjectCompiler(const TObjectCompiler&) = delete;
  TObjectCompiler& operator=(const TObjectCompiler&) = delete;

  // Builds the objects of the map file at mapPath (a full path). A missing
  // file removes the previous structures and creates nothing; a file that
  // exists but cannot be read raises after the structures were removed.
  void CompileFile(const std::string& mapPath);
  // The same from a stream positioned at the placement block; on return it
  // stands just past the last record (where the spawn lines begin).
  void CompileStream(plat::ByteReader& stream, const std::string& source = std::string());
  // The registry lists name on the current mode's map as used: for good, or
  // less than 180,000 ms of game time ago.
  bool IsUsed(const std::string& name) const;

  // Frees every structure of the world at once, keeping the order of the
  // rest; bodies standing on one lose it as their platform.
  void RemoveStructures();

  TDataFileList Records;
  TMoverList* List = nullptr;  // not owned
  THazardFactory Hazards = nullptr;

 private:
  void CreateObjects();
};
