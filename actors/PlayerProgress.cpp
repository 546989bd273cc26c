// The player's progression and the stage flow around it: level-up, the
// messages enemies send, special moves, area and stage clear, map exits and
// map changes, the time limit and the end of play.
#include <algorithm>

#include "actors/DamageNumbers.h"
#include "actors/Enemy.h"
#include "actors/Player.h"
#include "actors/ScoreTally.h"
#include "actors/StatusPanel.h"
#include "engine/Food.h"
#include "engine/Scenery.h"
#include "engine/MessageWindow.h"
#include "engine/Hazards.h"
#include "engine/Effects.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"

using plat::Cp932;
using plat::WrapAdd;
using plat::WrapSub;

namespace {

void AddColored(TMoverList* list, std::initializer_list<std::string> lines, int32_t color) {
  if (list != nullptr && list->MessageBox != nullptr) list->MessageBox->AddLinesColored(lines, color);
}

// Without a list or a palette the colour is 0, so callers can ask for an entry without testing
// first.
int32_t PaletteColor(TMoverList* list, int32_t entry) {
  return list != nullptr && list->Pal ? list->Pal->GetColor(entry) : 0;
}

}  // namespace

// ---- Messages ----

void TCustomPlayer::Notify(int32_t kind, int32_t value) {
  // Only kind 1 is handled at this level. The value is added with wraparound, so an oversized
  // score does not hit signed overflow.
  if (kind == 1) {
    Score = WrapAdd(Score, value);
    CheckLevelUp();
  }
}

void TNormalPlayer::Notify(int32_t kind, int32_t value) {
  // The base class runs first, so kind 1 still scores here. The kinds exclude each other, so one
  // message starts at most one of the actions below.
  TCustomPlayer::Notify(kind, value);
  if (kind == 3) CheckAreaClear();
  if (kind == 4) StageClear();
  if (kind == 5) LearnSkill(value);
}

// ---- Level-up ----

void TCustomPlayer::CheckLevelUp() {
  const int32_t l = Level;
  // Level counts from 1, so the tables are read at Level - 1, and a player at kLevelCount stops
  // here because there is no further step. One call raises at most one level. Surplus Exp waits
  // for the next call, which TTATPlayer::FrameHook makes as well as Notify.
  if (l < 1 || l >= kLevelCount || Exp < LevelExpNeed[size_t(l - 1)]) return;
  const auto& speed = LevelSpeedInc[size_t(l - 1)];
  const auto& stat = LevelStatInc[size_t(l - 1)];
  for (size_t i = 0; i < 3; ++i) {
    RunSpeed[i] = WrapAdd(RunSpeed[i], speed[i]);
    WalkSpeed[i] = WrapAdd(WalkSpeed[i], speed[i]);
  }
  AP = WrapAdd(AP, stat[1]);
  Defence = WrapAdd(Defence, stat[2]);
  MaxHP = WrapAdd(MaxHP, stat[0]);
  std::vector<std::string> lines;
  if (speed[0] != 0) lines.push_back(Cp932("なんか足が速くなった気がした"));
  if (stat[1] != 0) lines.push_back(Cp932("あれ？ちょっと筋肉がついたかも"));
  if (stat[2] != 0) lines.push_back(Cp932("頑丈さにちょっと自信がついた"));
  if (stat[0] != 0) lines.push_back(Cp932("スタミナがついたみたいだ"));
  AddColored(List, {"", Cp932("うおぉっ！？"), Cp932("なんか強くなった気がするぞ！！！")}, PaletteColor(List, 56));
  // The headline above is queued in either case; the per-stat lines are left out once the stage
  // counts as cleared.
  if (!ModeStageCleared() && List != nullptr && List->MessageBox != nullptr)
    for (const std::string& s : lines) List->MessageBox->AddLines({s});
  // Only the cost of the level just passed is taken, so the excess carries over: with a need of
  // 100 and Exp 130, 30 remain. This must come before Level changes if the index is ever read from
  // Level instead of l.
  Exp = WrapSub(Exp, LevelExpNeed[size_t(l - 1)]);
  Level = l + 1;
  ShowLevelUp();
}

void TCustomPlayer::ShowLevelUp() {
  if (List != nullptr) List->AddMover(new TLevelUp(List));
}

void TNormalPlayer::LearnSkill(int32_t n) {
  if (n == 0) return;
  // 0 means no skill and is dropped above. This range test keeps the index inside the 256 entries
  // of Learned.
  if (n < 0 || n > 255) return;
  Learned[size_t(n)] = true;
  // Runs after the flag is set, so that the registration can see the new skill.
  RegisterSpecials();
  AddColored(List, {Cp932("必殺技「") + SkillNames[size_t(n)] + Cp932("」を習得した！！")}, 0x00FFFF);
}

// ---- Areas and stages ----

void TNormalPlayer::CheckAreaClear() {
  // Does nothing until the list reports the area cleared, so it can be called on any message that
  // might have finished the area.
  if (List == nullptr || !List->AreaCleared()) return;
  TMAP* map = Map();
  WriteLog(map->Block.Title + Cp932("地区をクリア"));
  CompleteArea();
  // EntryPos takes the place of the clear as well as ResumePoint. GoToMap later copies EntryPos
  // into ResumePoint, and without this it would put back the point where the player entered the
  // map.
  EntryPos[0] = Pos.X;
  EntryPos[2] = Pos.Z;
  SaveRecord.ResumePoint = {Pos.X, Pos.Z};
  SaveRecord.SavedMap = map->MapName;
}

void TNormalPlayer::CompleteArea() {
  // The mask keeps the row index within 0..255; a map number of 256 would land on row 0.
  const int32_t no = CurrentMapNo() & 255;
  SaveRecord.Progress[size_t(no)].fill(true);
  if (TMAP* map = Map()) map->OpenAllExits();
  ShowNextArrow();
}

void TCustomPlayer::ShowNextArrow() {
  if (NextArrow != nullptr) NextArrow->Visible = true;
  AddColored(List, {"", Cp932("次へ進め！！")}, PaletteColor(List, 60));
}

bool TNormalPlayer::IsAreaComplete() {
  const auto& row = SaveRecord.Progress[size_t(CurrentMapNo() & 255)];
  // Not a pure query: the exits are refreshed from the progress table on each call, whatever the
  // answer. The area counts as complete when its whole row is set or when no enemies are left to
  // clear according to the list.
  if (TMAP* map = Map()) map->UpdateExits(SaveRecord.Progress);
  const bool all = std::all_of(row.begin(), row.end(), [](bool b) { return b; });
  return all || (List != nullptr && List->AreaCleared());
}

void TNormalPlayer::Start() {
  const TMAP* map = Map();
  const int32_t no = map != nullptr ? map->Block.MapNumber : 0;
  // The map that play starts on is marked complete at once. Its exits are not opened here, unlike
  // in CompleteArea.
  SaveRecord.Progress[size_t(no)].fill(true);
}

void TNormalPlayer::StageClear() {
  if (TMAP* map = Map()) SaveRecord.Clears[map->Block.ClearNumber] = map->Block.AreaNumber;
  HP = MaxHP;
  CheckAreaClear();
  // Set before the tally starts, because TimeBonus is 0 unless the mode counts as cleared, and the
  // tally reads it straight away.
  if (CurrentGame != nullptr) CurrentGame->StageCleared = true;
  BeginScoreTally();
}

void TCustomPlayer::CountKill() { Kills = WrapAdd(Kills, 1); }

void TCustomPlayer::BeginScoreTally() {
  if (List == nullptr) return;
  TPointManager* tally = new TPointManager(List);
  // StartTally adds its three rows to the list before the tally itself is added.
  tally->StartTally({Score, TimeBonus(), BonusPoints()});
  List->AddMover(tally);
}

// ---- Map travel ----

void TCustomPlayer::CheckExit() {
  if (HP <= 0 || !IsFreeState() || ModeStageCleared()) return;
  if (Platform != nullptr && Platform->TopY < -kPlatformFloorOffset) return;
  TMAP* map = Map();
  if (map == nullptr || List == nullptr) return;
  const TMapFileCell cell = map->GetFileCell(FootTile.X, FootTile.Z);
  const int32_t e = cell.Exit;
  const int32_t cellIndex = plat::WrapAdd(plat::WrapMul(FootTile.Z, kMapColumns), FootTile.X);
  // Stepping onto another cell forgets the failure, so coming back to the exit tries the load
  // again.
  if (cellIndex != FailedExitCell) FailedExitCell = -1;
  if (e < 1 || e > 7 || !map->ExitOpen(e)) return;
  // Maps with AreaNumber 0 can be left at any time; on the others no enemy may be alive.
  if (map->Block.AreaNumber != 0 && List->EnemiesAlive != 0) return;
  if (FailedExitCell == cellIndex) return;
  const std::string target = map->Block.ExitTargets[size_t(e)];
  // Read before the travel, while the map is still the one being left. It pairs with ResumePoint,
  // which GoToMap takes from the entry position on that same map.
  SaveRecord.SavedMap = map->MapName;
  // A target that cannot be loaded is logged once while the player stays on
  // the cell.
  if (!GoToMap(target, e)) FailedExitCell = cellIndex;
}

bool TCustomPlayer::GoToMap(const std::string& name, int32_t exitIndex) {
  TMAP* map = Map();
  if (map == nullptr || List == nullptr) return false;
  const std::string file = MapDir + name + ".map";
  auto fail = [&] {
    LogMapError(name + ".map", Cp932("が読み込めません"));
    return false;
  };
  // The file is read once and the map built before anything moves: a file
  // that is missing, short or broken leaves the player where it stands, on
  // the old map, with the palette and the volumes as they were.
  if (!IsBareFileName(name)) return fail();
  std::vector<uint8_t> bytes;
  TMAP::Loaded loaded;
  try {
    bytes = plat::ReadWholeFile(file);  // the existence test as well
    loaded = map->Prepare(name + ".map", bytes.data(), bytes.size());
  } catch (const plat::Exception&) {
    return fail();
  }
  // With -1 the player keeps its position, EntryPos and ResumePoint, and there is no fade.
  if (exitIndex != -1 && exitIndex >= 0 && exitIndex < kMapExitCount) {
    // The arrival point belongs to the exit of the old map, so it has to be read before Commit
    // puts the new map in place.
    const TPos3 a = map->Block.ArrivalPoints[size_t(exitIndex)];
    // Players are spread by ID so they do not land on one spot: ID 2 with an arrival point of X
    // 100, Z 200 gives X 132 and Z 200 + 32 - 48 = 184.
    const TPos3 p{WrapAdd(a.X, plat::WrapMul(16, ID)), a.Y, WrapSub(WrapAdd(a.Z, plat::WrapMul(16, ID)), 48)};
    SetPosition(p);
    // EntryPos still holds the old map's position here; an X of 0 is taken as not set yet.
    if (EntryPos[0] != 0) SaveRecord.ResumePoint = {EntryPos[0], EntryPos[2]};
    EntryPos = {p.X, p.Y, p.Z};
    if (List->Pal) List->Pal->FadeOut(0, 300);
  }
  map->Commit(std::move(loaded));
  Perm.MayAct = 1;
  Stand();
  if (map->Block.MusicName.empty())
    List->StopMusic();
  else
    List->PlayMusic(map->Block.MusicName);
  List->LoadPalette("sp05.bmp");
  if (NextArrow != nullptr) NextArrow->Visible = false;
  // Needs the committed map, since the kill quota is read from it. It reuses the bytes already in
  // memory, so map and objects come from the same read.
  LoadMapObjects(file, bytes);
  ShowArrival();
  if (List->Pal) List->Pal->Apply();
  SetAllVolumes(0);
  return true;
}

bool TNormalPlayer::GoToMap(const std::string& name, int32_t exitIndex) {
  // The completion test has to follow the base call, which hides the arrow and resets the message
  // box; done earlier, the arrow and its message would be lost.
  if (!TCustomPlayer::GoToMap(name, exitIndex)) return false;
  // After every change, into the same map file too.
  if (IsAreaComplete()) CompleteArea();
  return true;
}

void TCustomPlayer::LoadMapObjects(const std::string& path, const std::vector<uint8_t>& bytes) {
  ClearMapObjects();
  if (List == nullptr) return;
  List->SpawnLines.clear();
  try {
    plat::ByteReader stream(bytes);
    stream.Seek(kMapPlacementOffset);
    Compiler->CompileStream(stream, path);
    // The spawn lines are read from where the compiler left the stream, so these two calls cannot
    // be swapped. If either throws, SpawnLines stays empty and the counters below are still set.
    List->SpawnLines = ReadSpawnLines(stream);
  } catch (const plat::Exception& e) {
    WriteLog(std::string("ERR:") + e.what());
  }
  List->EnemiesDefeated = 0;
  List->SpawnLineCount = int32_t(List->SpawnLines.size());
  const TMAP* map = Map();
  List->EnemiesToAppear = map != nullptr ? map->Block.KillQuota : 0;
}

void TCustomPlayer::ClearMapObjects() {
  if (List == nullptr) return;
  for (TMover* m : List->Objects()) {
    if (m == this) continue;
    if (dynamic_cast<TEnemy*>(m) != nullptr || dynamic_cast<TMoney*>(m) != nullptr ||
        dynamic_cast<TEffect*>(m) != nullptr ||
        dynamic_cast<TFood*>(m) != nullptr ||
        dynamic_cast<TTree*>(m) != nullptr || dynamic_cast<TMoveUp*>(m) != nullptr ||
        dynamic_cast<TBomb*>(m) != nullptr)
      m->Dead = true;
  }
  List->EnemiesAlive = 0;
}

void TCustomPlayer::ReloadMapObjects() {
  const TMAP* map = Map();
  if (map != nullptr) Compiler->CompileFile(MapDir + map->MapName);
}

void TCustomPlayer::ShowArrival() {
  if (List == nullptr || List->MessageBox == nullptr) return;
  // Drops the messages of the previous map so that the arrival line comes first.
  List->MessageBox->Reset();
  const TMAP* map = Map();
  const std::string title = map != nullptr ? map->Block.Title : std::string();
  AddColored(List, {"", title + Cp932("にやってきた")}, PaletteColor(List, 47));
}

// ---- Time limit and the end of play ----

void TCustomPlayer::SetTimeLimit(int32_t ms) {
  TimeLimit = ms;
  TimeLeft = ms;
}

void TCustomPlayer::TimeOver() {
  HP = 0;
  TimeOverFlag = true;
  // The bonus passed on is 0 unless the stage had already been cleared.
  if (List != nullptr) List->AddMover(new TTimeOver(List, Score, TimeBonus(), BonusPoints()));
}

// Integer division drops the part below 100 ms: 123456 left gives 123400.
int32_t TCustomPlayer::TimeBonus() const { return ModeStageCleared() ? (TimeLeft / 100) * 100 : 0; }
