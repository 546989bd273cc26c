/*
 * Replaces the structures of the world with the objects a map's placement records ask for. Both
 * compile entry points free the old structures, load Records and then create the objects. A record
 * first passes the used check, then its kind selects a class, and the object gets its position and
 * name before it joins the list. The used check takes the map number from CurrentGame, so that
 * must already name the new map when a compile starts.
 */
#include "engine/PlacementCompiler.h"

#include <cstdio>

#include "engine/MessageWindow.h"
#include "engine/Food.h"
#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/Scenery.h"
#include "platform/Cp932.h"

// Keep this range in step with cases 67 to 70 of CreateMapObject, which go to the factory.
bool IsHazardKind(int32_t kind) { return kind >= 67 && kind <= 70; }

// Many kinds share a class, and the constructors are not told the kind: 5 and 27 both give a plain
// TPost. Only the hazard factory receives the number.
TMover* CreateMapObject(TMoverList* list, int32_t kind, THazardFactory hazards) {
  switch (kind) {
    case 3:
    case 4:
      return new TGomiBox1(list);
    case 5:
    case 6:
    case 7:
    case 8:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
      return new TPost(list);
    case 9:
      return new TTree1(list);
    case 10:
      return new TTree2(list);
    case 11:
      return new TTree3(list);
    case 12:
      return new TTree4(list);
    case 13:
    case 15:
    case 16:
      return new TNamiki(list);
    case 14:
      return new TNamiki2(list);
    case 17:
    case 18:
      return new TMeat(list);
    case 19:
    case 20:
      return new TDrink(list);
    case 28:
    case 30:
    case 31:
      return new TLeaf1(list);
    case 29:
      return new TLeaf2(list);
    case 32:
      return new TDan1(list);
    case 33:
      return new TDan2(list);
    case 41:
      return new TSign1(list);
    case 42:
      return new TSign2(list);
    case 43:
      return new TGuardRale1(list);
    case 44:
      return new TGuardRale2(list);
    case 45:
      return new TTeleBox(list);
    case 46:
      return new TLight1(list);
    case 47:
      return new TLight2(list);
    case 48:
      return new TLight3(list);
    case 49:
      return new TLight4(list);
    case 60:
      return new TBench1(list);
    case 64:
      return new TTreeMid1(list);
    case 65:
      return new TTreeMid2(list);
    case 66:
      return new TTreeMid3(list);
    case 67:
    case 68:
    case 69:
    case 70:
      // A null result does not fall through to the default object; CreateObjects logs it and goes
      // on with the next record.
      return hazards != nullptr ? hazards(list, kind) : nullptr;
    default:  // 0..2, 34..40, 50..59, 61..63 and every kind outside 0..70
      return new TJihan(list);
  }
}

void TObjectCompiler::RemoveStructures() {
  if (List == nullptr) return;
  size_t i = 0;
  while (i < List->Objects().size()) {
    TMover* m = List->ObjectAt(i);
    // The cast also matches classes derived from TStructure, and it gives nullptr for a null
    // entry, which is therefore stepped over.
    if (dynamic_cast<TStructure*>(m) == nullptr) {
      ++i;
      continue;
    }
    // Freed at once, not marked: the next objects move up and index i is
    // examined again. Everyone still in the world forgets it first.
    List->FreeNow(i);
  }
}

void TObjectCompiler::CompileFile(const std::string& mapPath) {
  RemoveStructures();
  Records.LoadFromFile(mapPath, int32_t(kMapPlacementOffset));
  CreateObjects();
}

void TObjectCompiler::CompileStream(plat::ByteReader& stream, const std::string& source) {
  RemoveStructures();
  Records.LoadFromStream(stream, source);
  CreateObjects();
}

bool TObjectCompiler::IsUsed(const std::string& name) const {
  // Without a world or a registry nothing counts as used, so no placement is held back.
  if (List == nullptr || List->Used == nullptr) return false;
  const int32_t mapNo = CurrentGame != nullptr ? CurrentGame->MapNo : 0;
  return List->Used->IsUsed(mapNo, name, List->Time);
}

void TObjectCompiler::CreateObjects() {
  if (List == nullptr) return;
  for (int32_t i = 0; i < Records.Count(); ++i) {
    const TMapObjectRec rec = Records.Record(i);
    // Tested before anything is constructed, so a skipped placement leaves no object to free.
    if (IsUsed(rec.Name)) continue;
    TMover* m = CreateMapObject(List, rec.Kind, Hazards);
    if (m == nullptr) {
      // A hazard kind the factory does not make (or without a factory).
      char kind[16];
      std::snprintf(kind, sizeof kind, "%d", int(rec.Kind));
      WriteLog(plat::Cp932("配置の種類") + kind + plat::Cp932("は作れないので飛ばしました:") + rec.Name);
      continue;
    }
    // Position and name are set first, so the list receives an object that is already placed and
    // named.
    m->SetPosition(TPos3{rec.X, rec.Y, rec.Z});
    m->Name = rec.Name;
    List->AddMover(m);
  }
}
