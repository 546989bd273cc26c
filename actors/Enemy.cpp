// The enemy base: data file, collection, action codes, combos, reach, life
// bar and defeat bookkeeping.
#include "actors/Enemy.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/MessageWindow.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

using plat::Abs32;

namespace {

// Round(v / divisor) held in Int32 (a huge quotient or a zero divisor is
// clamped instead of overflowing).
int32_t RoundDiv(uint32_t v, long double divisor) {
  const long double q = static_cast<long double>(v) / divisor;
  // This test has to come first: the negated comparison below is also true for NaN and would turn
  // 0 / 0 into the maximum. A nonzero value over zero is infinite and does end as the maximum.
  if (q != q) return 0;  // 0 / 0
  if (!(q < 2147483647.0L)) return std::numeric_limits<int32_t>::max();
  return SafeRound(q);
}

}  // namespace

// ---- Data file ----

void DecodeEnemyData(const uint8_t* p, TEnemyData& d) {
  using namespace edfofs;
  // The caller must supply a full record of kEnemyDataSize bytes, as nothing here checks the
  // length. Offsets and widths must stay matched with EncodeEnemyData.
  d.MaxHP = plat::GetU32(p + MaxHP);
  d.Attack = plat::GetI32(p + Attack);
  d.Defence = plat::GetI32(p + Defence);
  d.ThinkTime = plat::GetU32(p + ThinkTime);
  d.AttackTime = plat::GetU32(p + AttackTime);
  d.ThinkBase = plat::GetU32(p + ThinkBase);
  d.JumpDodge = plat::GetU32(p + JumpDodge);
  d.AttackDelay = plat::GetU32(p + AttackDelay);
  d.DodgeDistance = plat::GetI32(p + DodgeDistance);
  d.FaceRow = plat::GetI32(p + FaceRow);
  d.Exp = plat::GetI32(p + Exp);
  d.Money = plat::GetI32(p + Money);
  for (size_t i = 0; i < d.Repertoire.size(); ++i) d.Repertoire[i] = plat::GetI32(p + Repertoire + 4 * i);
  for (size_t i = 0; i < d.Spacing.size(); ++i) d.Spacing[i] = plat::GetI32(p + Spacing + 4 * i);
  d.Name = plat::GetShortString(p + Name, kEnemyNameCapacity);
  d.IntroFile = plat::GetShortString(p + IntroFile, kEnemyFileNameCapacity);
  d.DefeatFile = plat::GetShortString(p + DefeatFile, kEnemyFileNameCapacity);
  d.BossMusic = plat::GetShortString(p + BossMusic, kEnemyFileNameCapacity);
  for (size_t i = 0; i < d.ReachAdjust.size(); ++i) d.ReachAdjust[i] = plat::GetI32(p + ReachAdjust + 4 * i);
  d.GrabChance = plat::GetI32(p + GrabChance);
  for (size_t i = 0; i < d.Specials.size(); ++i) d.Specials[i] = plat::GetU16(p + Specials + 2 * i);
  d.ScorePoints = plat::GetI32(p + ScorePoints);
  d.SkillTaught = p[SkillTaught];
  d.EscapeChance = plat::GetU16(p + EscapeChance);
}

std::vector<uint8_t> EncodeEnemyData(const TEnemyData& d) {
  using namespace edfofs;
  // Starts from zeros, so bytes that no field covers are written as 0; they do not survive a
  // decode and encode.
  std::vector<uint8_t> out(kEnemyDataSize, 0);
  uint8_t* p = out.data();
  plat::PutU32(p + MaxHP, d.MaxHP);
  plat::PutI32(p + Attack, d.Attack);
  plat::PutI32(p + Defence, d.Defence);
  plat::PutU32(p + ThinkTime, d.ThinkTime);
  plat::PutU32(p + AttackTime, d.AttackTime);
  plat::PutU32(p + ThinkBase, d.ThinkBase);
  plat::PutU32(p + JumpDodge, d.JumpDodge);
  plat::PutU32(p + AttackDelay, d.AttackDelay);
  plat::PutI32(p + DodgeDistance, d.DodgeDistance);
  plat::PutI32(p + FaceRow, d.FaceRow);
  plat::PutI32(p + Exp, d.Exp);
  plat::PutI32(p + Money, d.Money);
  for (size_t i = 0; i < d.Repertoire.size(); ++i) plat::PutI32(p + Repertoire + 4 * i, d.Repertoire[i]);
  for (size_t i = 0; i < d.Spacing.size(); ++i) plat::PutI32(p + Spacing + 4 * i, d.Spacing[i]);
  plat::PutShortString(p + Name, kEnemyNameCapacity, d.Name);
  plat::PutShortString(p + IntroFile, kEnemyFileNameCapacity, d.IntroFile);
  plat::PutShortString(p + DefeatFile, kEnemyFileNameCapacity, d.DefeatFile);
  plat::PutShortString(p + BossMusic, kEnemyFileNameCapacity, d.BossMusic);
  for (size_t i = 0; i < d.ReachAdjust.size(); ++i) plat::PutI32(p + ReachAdjust + 4 * i, d.ReachAdjust[i]);
  plat::PutI32(p + GrabChance, d.GrabChance);
  for (size_t i = 0; i < d.Specials.size(); ++i) plat::PutU16(p + Specials + 2 * i, d.Specials[i]);
  plat::PutI32(p + ScorePoints, d.ScorePoints);
  p[SkillTaught] = d.SkillTaught;
  plat::PutU16(p + EscapeChance, d.EscapeChance);
  return out;
}

bool TEnemyCollectionItem::LoadFromFile(const std::string& name) {
  // Cleared before any check, so a failed load leaves an empty Name and default Data, not the
  // previous enemy.
  Name.clear();
  Data = TEnemyData{};
  if (!IsBareFileName(name)) {
    if (!name.empty()) WriteLog(plat::Cp932("ERR:敵データ") + name + plat::Cp932("の名前が不正です"));
    return false;
  }
  const std::string path = EnemyDir + name;
  if (!plat::FileExists(path)) return false;
  std::vector<uint8_t> buf(kEnemyDataSize, 0);
  try {
    // A file that is too short ends in the handler below; a missing one was already turned away
    // without a log entry.
    ReadFileBlock(buf.data(), int32_t(kEnemyDataSize), path, 0);
  } catch (const std::exception&) {
    WriteLog(plat::Cp932("ERR:敵データ") + name + plat::Cp932("が読み込めません（8196バイトに足りません）"));
    return false;
  }
  DecodeEnemyData(buf.data(), Data);
  // Set last: a non-empty Name marks an item whose data was really read.
  Name = name;
  return true;
}

void TEnemyCollection::LoadAll() {
  std::vector<std::string> files;
  ListFiles(files, EnemyDir, "edf");
  for (const std::string& f : files) {
    auto item = std::make_unique<TEnemyCollectionItem>();
    // The result is not needed here: an item that failed to load is still added, but its Name is
    // empty and FindByName cannot return it.
    item->LoadFromFile(f);
    Add(std::move(item));
  }
}

TEnemyCollectionItem* TEnemyCollection::FindByName(const std::string& name) const {
  // Empty names belong to items that failed to load, so they must not match. The returned pointer
  // stays owned by the collection.
  if (name.empty()) return nullptr;
  for (const auto& it : Items)
    if (it->Name == name) return it.get();
  return nullptr;
}

// ---- Combo queue ----

void TComboList::DeleteAt(int32_t i) {
  if (i >= 0 && i < Count()) codes_.erase(codes_.begin() + i);
}

int32_t TComboList::Get(int32_t i) const {
  // StartCombo relies on -1 to recognise an empty queue.
  if (i < 0 || i >= Count()) return -1;
  return codes_[size_t(i)];
}

void TComboList::Assign(const std::vector<int32_t>& codes) {
  Clear();
  for (int32_t c : codes) Add(c);
}

// ---- Action codes ----

namespace {

// Marks an entry whose successor may start without the reach test. The flag lies above the low 16
// bits, which hold the action code.
constexpr int32_t N = kComboNoWait;

// A row's position is its code: ComboOf uses code - kFirstComboCode as the index, so a row
// inserted in the middle would renumber all rows after it. The entries are codes for ActionOf; row
// 291, for example, is a jump (98) followed by attack 26.
const std::array<std::vector<int32_t>, 50>& ComboTable() {
  static const std::array<std::vector<int32_t>, 50> t = {{
      {3, 5},                                  // 256
      {4, 6},                                  // 257
      {3, 5, 7, 9},                            // 258
      {4, 6, 8, 10},                           // 259
      {3, 5, 16, 17},                          // 260
      {4, 6, 24, 25},                          // 261
      {3, 5, 21, 9},                           // 262
      {4, 6, 14, 15},                          // 263
      {3, 5, 16, 17, 98, 26},                  // 264
      {3, 5, 16, 17, 98, 15},                  // 265
      {4, 6, 24, 25, 98, 26},                  // 266
      {4, 6, 24, 25, 98, 9},                   // 267
      {3, 5, 16, 17, 98, 26, 98, 26},          // 268
      {3, 5, 7, 9, 23},                        // 269
      {4, 6, 24, 25, 98, 91},                  // 270
      {3, 5, 11, 9},                           // 271
      {3, 5, 13},                              // 272
      {4, 6, 14},                              // 273
      {21, 21, 7, 9},                          // 274
      {3, 5, 21, 18},                          // 275
      {3, 5, 21, 13},                          // 276
      {98, 26, 98, 91},                        // 277
      {98, 26, 98, 26, 98, 26, 98, 26},        // 278
      {98, 26, 98, 9},                         // 279
      {21, 21, 21, 21},                        // 280
      {3, 5, 7, 16, 17},                       // 281
      {6, 5, 7, 16, 16, 98, 26},               // 282
      {3, 4, 5, 6, 11},                        // 283
      {3, 4, 5, 6, 11, 11},                    // 284
      {3, 5, 13, 90},                          // 285
      {3, 5, 13, 91},                          // 286
      {3, 5, 14, 90},                          // 287
      {3, 5, 14, 91},                          // 288
      {3, 5, 16, 17, 98, 26, 98, 26, 98, 91},  // 289
      {3, 5, 11, 24, 25, 98, 26, 9, 98, 26},   // 290
      {98, 26},                                // 291
      {98, 9},                                 // 292
      {98, 27},                                // 293
      {98, 15},                                // 294
      {98, 4, 6},                              // 295
      {34 | N, 30 | N, 32},                    // 296
      {31 | N, 29},                            // 297
      {3, 5, 19, 19},                          // 298
      {4, 6, 8, 20},                           // 299
      {3, 5, 7, 19},                           // 300
      {4, 6, 20, 20},                          // 301
      {3, 5, 7},                               // 302
      {4, 6, 8},                               // 303
      {30 | N, 32},                            // 304
      {30 | N, 33},                            // 305
  }};
  return t;
}

}  // namespace

// Translates a code into the method to call and its arguments without doing anything itself;
// DoAction carries it out. Codes with no case and outside the combo range give a default
// TAttackCode.
TAttackCode ActionOf(int32_t code) {
  using K = TActionKind;
  auto a = [](int32_t skill, int32_t attr, TPoseSeq p) { return TAttackCode{K::AttackA, skill, attr, p}; };
  auto b = [](int32_t skill, int32_t attr, TPoseSeq p) { return TAttackCode{K::AttackB, skill, attr, p}; };
  switch (code) {
    case 0: return {K::Stand, 0, 0, {}};
    case 1: return {K::Walk, 0, 0, {}};
    case 2: return {K::Run, 0, 0, {}};
    case 3: return a(6, 1, AttackPoses15);
    case 4: return b(7, 1, AttackPoses8);
    case 5: return a(12, 1, AttackPoses16);
    case 6: return b(9, 1, AttackPoses9);
    case 7: return a(8, 1, AttackPoses17);
    case 8: return b(11, 1, AttackPoses10);
    case 9: return a(10, 4, AttackPoses18);
    case 10: return b(13, 1, AttackPoses11);
    case 11: return a(27, 0x101, AttackPoses31);
    case 12: return b(24, 0x101, AttackPoses26);
    case 13: return a(26, 1, AttackPoses28);
    case 14: return b(25, 1, AttackPoses27);
    case 15: return b(15, 4, AttackPoses13);
    case 16: return b(18, 1, AttackPoses14);
    case 17: return b(19, 1, AttackPoses14);
    case 18: return a(17, 1, AttackPoses22);
    case 19: return a(23, 1, AttackPoses18);
    case 20: return b(14, 1, AttackPoses12);
    case 21: return a(30, 1, AttackPoses20);
    case 22: return b(16, 0x101, AttackPoses7);
    case 23: return a(36, 1, AttackPoses4);
    case 24: return a(34, 1, AttackPoses17);
    case 25: return a(35, 4, AttackPoses19);
    case 26: return a(31, 1, AttackPoses23);
    case 27: return a(32, 4, AttackPoses3);
    case 28: return a(41, 4, AttackPoses1);
    case 29: return b(42, 0x100, AttackPoses25);
    case 30: return a(43, 1, AttackPoses24);
    case 31: return {K::BackStep, 0, 0, {}};
    case 32: return a(45, 4, AttackPoses2);
    case 33: return b(44, 0x100, AttackPoses25);
    case 34: return {K::TurnDash, 0, 0, {}};
    case 90: return {K::Throw, 29, 8, AttackPoses6};
    case 91: return {K::Throw, 38, 16, AttackPoses5};
    case 96: return {K::StunA, 0, 0, {}};
    case 97: return {K::StunB, 0, 0, {}};
    case 98: return {K::Jump, 0, 0, {}};
    case 99: return {K::Guard, 0, 0, {}};
    default:
      // Only the kind is returned for a combo; DoAction looks up the moves with ComboOf from the
      // same code.
      if (code >= kFirstComboCode && code <= kLastComboCode) return {K::Combo, 0, 0, {}};
      return {};
  }
}

const std::vector<int32_t>& ComboOf(int32_t code) {
  // A static empty list, so that a reference can be returned for a code outside the range too.
  static const std::vector<int32_t> none;
  if (code < kFirstComboCode || code > kLastComboCode) return none;
  return ComboTable()[size_t(code - kFirstComboCode)];
}

// ---- Player access ----

TChara* FindLivePlayer(TMoverList* list) {
  if (list == nullptr) return nullptr;
  for (TMover* m : list->Objects()) {
    TChara* c = dynamic_cast<TChara*>(m);
    if (c == nullptr || !c->IsPlayer()) continue;
    // The first player found decides: if that one is beaten or Dead, the search ends with null and
    // looks no further.
    if (c->HP < 1 || c->Dead) return nullptr;
    return c;
  }
  return nullptr;
}

// ---- The enemy ----

const std::array<int32_t, 13> LifeBarColours = {0, 53, 68, 147, 107, 116, 92, 46, 46, 46, 46, 46, 0};

// Creating an enemy in a world is what counts it: one fewer to appear, one more spawned and alive.
// RecordDefeat takes it off the alive count again.
TEnemy::TEnemy(TMoverList* list) : TChara(list) {
  if (list != nullptr) {
    list->EnemiesToAppear = WrapSub(list->EnemiesToAppear, 1);
    list->EnemiesSpawned = WrapAdd(list->EnemiesSpawned, 1);
    list->EnemiesAlive = WrapAdd(list->EnemiesAlive, 1);
  }
  Team = tmEnemy;
  BodySheet = "SP_BN.BMP";
  FaceSheet = "FACE_S.BMP";
  // -1 means that no action is waiting; RunPending tests for it.
  PendingAction = -1;
  ActionDelay = 0;
  ItemName.clear();
  FindPlayer();
}

bool TEnemy::FindPlayer() {
  Target = FindLivePlayer(List);
  return Target != nullptr;
}

// Target is a plain pointer, so it has to be dropped when its object goes, before the next
// FindPlayer.
void TEnemy::MoverFreed(TMover* gone) {
  if (gone != nullptr && Target == gone) Target = nullptr;
  TChara::MoverFreed(gone);
}

// Turns the file record into working values. LevelFactor must be set beforehand, because the
// intervals and chances are divided by it here once.
void TEnemy::ApplyData(const TEnemyData& d) {
  DisplayName = d.Name;
  // Limited while still unsigned: 0 becomes 10, and 4294967295 becomes 2147483647 instead of
  // turning negative.
  const int32_t hp = int32_t(std::min<uint32_t>(std::max<uint32_t>(d.MaxHP, 10), 0x7FFFFFFF));
  SetHP(hp, hp);
  AP = std::max(WrapAdd(d.Attack, 1), 1);  // 32-bit: 2147483647 wraps to a negative, so 1
  Defence = d.Defence;
  const long double lf = static_cast<long double>(LevelFactor);
  // A higher LevelFactor makes the enemy think sooner: 1000 ms at factor 2 gives 500 ms. The floor
  // of 50 ms holds however large the factor is.
  ThinkInterval = std::max(RoundDiv(d.ThinkTime, lf), 50);
  AttackInterval = std::max(RoundDiv(d.AttackTime, lf), 50);
  ThinkBase = std::max(RoundDiv(d.ThinkBase, lf), 0);
  JumpDodgeChance = std::max(RoundDiv(d.JumpDodge, lf * 2.0L), 0);
  // Halved as unsigned, so even the largest file value fits a positive int32_t.
  AttackDelay = int32_t(d.AttackDelay >> 1);
  ScorePoints = d.ScorePoints;
  DodgeDistance = d.DodgeDistance;
  FaceRow = d.FaceRow;
  Exp = d.Exp;
  Money = d.Money;
  GrabChance = d.GrabChance;
  EscapeChance = d.EscapeChance;
  Specials = d.Specials;
  ReachAdjust = d.ReachAdjust;
  Repertoire = d.Repertoire;
  Spacing = d.Spacing;
  SkillTaught = d.SkillTaught;
  BodySheet = (FaceRow == 16 || FaceRow == 17) ? "SP_B0.BMP" : "SP_BN.BMP";
  MapNumber = (List != nullptr && List->Map != nullptr) ? List->Map->Block.MapNumber : 0;
  const int32_t linesLeft = List != nullptr ? int32_t(List->SpawnLines.size()) : 0;
  char prefix[32];
  // Map number 2 with 14 spawn lines left gives "  2 14", and the name follows. The line count
  // helps tell apart enemies that share a name on one map; RecordDefeat files the defeat under
  // this key.
  std::snprintf(prefix, sizeof prefix, "%3d%3d", int(MapNumber), int(linesLeft));
  Key = prefix + d.Name;
  IntroFile = d.IntroFile;
  DefeatFile = d.DefeatFile;
  BossMusic = d.BossMusic;
  if (List != nullptr && List->MessageBox != nullptr) {
    const int32_t color = List->Pal != nullptr ? List->Pal->GetColor(80) : 0;
    List->MessageBox->AddLinesColored({plat::Cp932("げっ、") + DisplayName + plat::Cp932("がきた！！！")}, color);
    if (!IntroFile.empty()) List->MessageBox->AddTextFile(IntroFile);
  }
  // Last, because overrides use the fields set above; TBoss1 starts BossMusic from here.
  AfterDataLoaded();
}

// The middle of the bottom edge, taken as the ground point for distance, reach and facing.
TPos3 TEnemy::Foot() const { return TPos3{WrapAdd(Pos.X, plat::Shr(Width, 1)), Pos.Y, WrapAdd(Pos.Z, Height)}; }

void TEnemy::TargetFoot(TPos3& p) {
  if (Target == nullptr) {
    RandomTargetPoint(p);
    return;
  }
  // Measured with this enemy's own Width and Height, as in Foot, so the size cancels out when the
  // two points are compared.
  p = TPos3{WrapAdd(Target->Pos.X, plat::Shr(Width, 1)), Target->Pos.Y, WrapAdd(Target->Pos.Z, Height)};
}

void TEnemy::RandomTargetPoint(TPos3& p) {
  // The origin is the answer when there is no map, no world or no floor cell.
  p = TPos3{};
  const TMAP* map = Map();
  if (map == nullptr || List == nullptr) return;
  // A map without floor would never end the draw: a bounded number of draws,
  // then the first floor cell.
  constexpr int32_t kTries = 4096;
  for (int32_t i = 0; i < kTries; ++i) {
    const int32_t c = List->Random(kMapColumns);
    const int32_t r = List->Random(kMapRows);
    if (map->IsFloor(c, r) != 0) {
      // The point is the cell's top left corner in pixels, not its middle.
      p = TPos3{c * kMapCellPixels, 0, r * kMapCellPixels};
      return;
    }
  }
  for (int32_t r = 0; r < kMapRows; ++r)
    for (int32_t c = 0; c < kMapColumns; ++c)
      if (map->IsFloor(c, r) != 0) {
        p = TPos3{c * kMapCellPixels, 0, r * kMapCellPixels};
        return;
      }
  // Logged once per enemy, since an enemy without a target can come through here again and again.
  if (!noFloorLogged_) {
    noFloorLogged_ = true;
    WriteLog(plat::Cp932("ERR:マップに床がありません"));
  }
}

bool TEnemy::InReach() {
  const TPos3 o = Foot();
  TPos3 t;
  TargetFoot(t);
  // Both boxes have this enemy's size and start at the foot points; ReachAdjust shifts the left
  // and top edges of the reach and then adds to its width and height. With Width 40 and
  // adjustments of -10 and 20 it runs from 10 px left of the foot to 50 px right of it.
  const TRect target = BoundsToRect(t.X, WrapAdd(t.Y, t.Z), Width, Height);
  const int32_t left = WrapAdd(o.X, ReachAdjust[0]);
  const int32_t top = WrapAdd(WrapAdd(o.Y, o.Z), ReachAdjust[1]);
  const TRect reach = MakeRect(left, top, WrapAdd(WrapAdd(left, Width), ReachAdjust[2]),
                               WrapAdd(WrapAdd(top, Height), ReachAdjust[3]));
  // The boxes use Y + Z, where a jump and a step in depth look alike, so the height difference is
  // tested separately.
  return RectsOverlap(reach, target) && Abs32(WrapSub(t.Y, o.Y)) < 30;
}

bool TEnemy::ReachedTarget() const {
  const TPos3 o = Foot();
  // Up to 15 px off on both axes counts as arrived; height is ignored. Walk stops steering
  // movement on this.
  return Abs32(WrapSub(TargetPoint.X, o.X)) < 16 && Abs32(WrapSub(TargetPoint.Z, o.Z)) < 16;
}

// Tells Walk whether Heading decides the movement. In the listed states, in an attack or in a
// dodge, the direction and speed already set carry the enemy on.
bool TEnemy::CanSteer() const {
  switch (State) {
    case stThrown:
    case stBackStep:
    case stKnockedDown:
    case stHurt:
    case stLying:
    case stHeld:
    case stStunned:
    case stDizzy:
      return false;
    default:
      break;
  }
  return !InAttack && !IsDodging();
}

bool TEnemy::PlayerIsHigh() const {
  // Y decreases upwards, so below -200 means more than 200 px above the ground level.
  return Target != nullptr && (Target->SpeedY > 300 || Target->Pos.Y < -200);
}

void TEnemy::ClearCombo() {
  Combo.Clear();
  ComboFlags = 0;
}

bool TEnemy::DoAction(int32_t code) {
  const TAttackCode a = ActionOf(code);
  switch (a.Kind) {
    case TActionKind::None:
      break;
    case TActionKind::Stand:
      Stand();
      break;
    case TActionKind::Walk:
      StartWalk();
      break;
    case TActionKind::Run:
      StartRun();
      break;
    case TActionKind::AttackA:
      AttackA(a.Skill, a.Poses, a.Attr);
      break;
    case TActionKind::AttackB:
      AttackB(a.Skill, a.Poses, a.Attr);
      break;
    case TActionKind::Throw:
      Throw(a.Skill, a.Poses, a.Attr);
      break;
    case TActionKind::BackStep:
      BackStep();
      break;
    case TActionKind::TurnDash:
      TurnDash();
      break;
    case TActionKind::StunA:
      StunA();
      break;
    case TActionKind::StunB:
      StunB();
      break;
    case TActionKind::Jump:
      Jump();
      break;
    case TActionKind::Guard:
      Guard();
      break;
    case TActionKind::Combo:
      // This recurses: StartCombo calls DoAction for the first move, so for a combo the value
      // returned below tells whether that move was accepted.
      StartCombo(ComboOf(code));
      break;
  }
  return Accepted;
}

void TEnemy::AttackA(int32_t skill, TPoseSeq poses, int32_t attr) {
  TPos3 t;
  TargetFoot(t);
  // Turns towards the target before the attack starts; the same X counts as right. Without a
  // target the point is random, and so is the side.
  Facing = t.X < Foot().X ? -1 : 1;
  TChara::AttackA(skill, poses, attr);
}

void TEnemy::AttackB(int32_t skill, TPoseSeq poses, int32_t attr) {
  TPos3 t;
  TargetFoot(t);
  // Same turn as in AttackA.
  Facing = t.X < Foot().X ? -1 : 1;
  TChara::AttackB(skill, poses, attr);
}

// Loads the queue and plays its first entry, which stays at index 0 while it runs; ComboStep
// removes it when it moves on. For code 256 the queue is 3, 5: attack 3 starts here and 5 follows
// from ComboStep.
void TEnemy::StartCombo(const std::vector<int32_t>& codes) {
  Combo.Assign(codes);
  const int32_t first = Combo.Get(0);
  if (first == -1) {
    ComboFlags = 0;
    ComboWaiting = 0;
    return;
  }
  const bool ok = DoAction(first & 0xFFFF);
  ComboFlags = int32_t(uint32_t(first) & ~0xFFFFu);
  ComboWaiting = 0;
  // A refused first move drops the whole chain, so that later moves do not start without it.
  if (!ok) ClearCombo();
}

void TEnemy::ComboStep() {
  if (Combo.Count() == 0 || InAttack) return;
  // The flag comes from the entry now playing, not from the one about to start.
  const bool noWait = (ComboFlags & kComboNoWait) != 0;
  const int32_t next = Combo.Get(1);
  // A jump (98), a guard (99), attack 30 and the back step (31) may start at any distance. The
  // entry is compared with its flag bits still in place, so a flagged 30 does not match here.
  const bool needsReach = Combo.Count() >= 2 && next != 98 && next != 99 && next != 30 && next != 31;
  // The reach test comes before the flag: without a target it draws the
  // table random (TargetFoot), flag or not.
  if (needsReach && !InReach() && !noWait) {
    // Only the first miss is stamped, so the time below covers the whole wait.
    if (ComboWaiting == 0) ComboWaitStart = LastUpdate;
    ComboWaiting = WrapAdd(ComboWaiting, 1);
    return;
  }
  // Tested once the reach test lets the combo through: if the target comes into reach after 800 ms
  // the chain goes on, after 1200 ms it is dropped.
  if (ComboWaiting > 0 && WrapSub(LastUpdate, ComboWaitStart) > 1000 && !noWait) {
    Combo.Clear();
    ComboWaiting = 0;
    ComboFlags = 0;
    return;
  }
  Combo.DeleteAt(0);
  // The last entry has just finished, and the queue is now empty.
  if (Combo.Count() == 0) return;
  Perm.MayAct = 1;
  const int32_t e = Combo.Get(0);
  const bool ok = DoAction(e & 0xFFFF);
  ComboFlags = int32_t(uint32_t(e) & ~0xFFFFu);
  ComboWaiting = 0;
  if (!ok) ClearCombo();
}

void TEnemy::RunPending() {
  if (ActionDelay == 0 && PendingAction != -1) {
    DoAction(PendingAction);
    // Cleared whether or not the move was accepted, so a waiting action gets a single try.
    PendingAction = -1;
  }
}

void TEnemy::Update() {
  FindPlayer();
  const int32_t now = List != nullptr ? List->Time : LastUpdate;
  // Combos advance on their own 100 ms beat, independent of ThinkInterval, so a slow thinker still
  // chains its moves.
  if (WrapSub(now, LastComboStep) > 100) {
    LastComboStep = now;
    ComboStep();
  }
  if (WrapSub(LastUpdate, LastThink) > ThinkInterval) {
    Think();
    // While a delay runs, the enemy neither reacts nor picks attacks, but it still navigates.
    // RunPending comes last so that an action chosen just before it can start in the same pass,
    // unless a delay was set along with it.
    if (ActionDelay == 0) {
      React();
      AttackDecision();
      RunPending();
    }
    Navigate();
  }
  // Held at 0 because the tests above compare with exactly 0; a negative rest would block them.
  ActionDelay = std::max(WrapSub(ActionDelay, Delta), 0);
  TChara::Update();
}

void TEnemy::Walk() {
  VX = 0;
  VZ = 0;
  if (CanSteer()) {
    // Milliseconds times pixels per second gives thousandths of a pixel: 16 ms at speed 60 is 960,
    // just under one pixel.
    const long double step = static_cast<long double>(WrapMul(Delta, SpeedX));
    // Heading counts 1024 steps to a turn, so adding 256, a quarter turn, reads the cosine from
    // the sine table. The mask wraps negative headings too: -1 becomes 1023.
    const long double c = static_cast<long double>(SinTab[size_t((Heading + 256) & 1023)]);
    const long double s = static_cast<long double>(SinTab[size_t(Heading & 1023)]);
    // Zero near the target point, which keeps the enemy from overshooting and turning back each
    // frame.
    const int32_t k = ReachedTarget() ? 0 : 1;
    VX = WrapMul(SafeRound(step * c), k);
    VZ = WrapMul(SafeRound(step * s), k);
  } else {
    VX = WrapAdd(VX, WrapMul(WrapMul(Delta, SpeedX), DirX));
    VZ = WrapAdd(VZ, WrapMul(WrapMul(Delta, SpeedZ), DirZ));
  }
  PrevPos.X = FixedPos.X;
  PrevPos.Z = FixedPos.Z;
}

bool TEnemy::Jump() {
  // The lift is applied only to a jump that was accepted, and it depends on whether the player is
  // high at that moment.
  if (TChara::Jump()) LiftJump(PlayerIsHigh());
  return Accepted;
}

void TEnemy::Guard() {
  // Guarding again while already on guard must not start the state anew.
  if (State == stGuard) return;
  TChara::Guard();
}

void TEnemy::GetUpTired() { GetUp(); }

// A hit breaks the chain; otherwise ComboStep would go on with it afterwards.
void TEnemy::OnDamaged() { ClearCombo(); }
void TEnemy::OnStun() { ClearCombo(); }
void TEnemy::OnDizzy() {
  ClearCombo();
  // TBoss1::AttackDecision measures one of its special move windows from this stamp.
  DizzyStamp = LastUpdate;
}

void TEnemy::Recovered() {
  TChara::Recovered();
  ClearCombo();
}

void TEnemy::Blocked() {
  if (NavMode == 32) NavMode = 2;
}

void TEnemy::OnKnockedOut() { RecordDefeat(1); }


void TEnemy::EscapeDodge(int32_t dir) { BackDodge(dir); }

// Must run once per defeat, as each call moves the alive and defeated counts. Without a live
// target nobody gets the experience or the kill, but the world's counts and the record are still
// kept.
void TEnemy::RecordDefeat(int32_t flag) {
  if (Target != nullptr) {
    Target->Exp = WrapAdd(Target->Exp, Exp);
    Target->CountKill();
  }
  if (List == nullptr) return;
  List->EnemiesAlive = WrapSub(List->EnemiesAlive, 1);
  List->EnemiesDefeated = WrapAdd(List->EnemiesDefeated, 1);
  if (List->Used != nullptr) List->Used->AddEntry(TUsedRecord{UsedKeyText(Key), List->Time, flag});
}

void TEnemy::DropItem() {
  if (List == nullptr) return;
  // The two tests are independent, so a name containing both words drops both items.
  if (ItemName.find(plat::Cp932("ジュース")) != std::string::npos) DropDrink();
  if (ItemName.find(plat::Cp932("肉")) != std::string::npos) DropMeat();
}

void TEnemy::Draw() {
  FindPlayer();
  TChara::Draw();
  if (List == nullptr) return;
  TK5GL2DSurface* back = List->BackBuffer.get();
  // One pixel for 2 HP, at most 50: MaxHP 60 gives a bar of 30 px, and anything from 100 up gives
  // the full 50.
  const int32_t w = std::min(MaxHP / 2, 50);
  // Layers above the table share its last entry.
  const int32_t layer = std::clamp(HP / 100 + 1, 1, 11);
  // The bar is layered, 100 HP to a layer. HP 250 is layer 3: the full width in colour 147, then
  // 25 px of colour 107 over it. The limit of 11 on layer keeps layer + 1 inside the 13 colours.
  const int32_t part = (HP / 2) % 50;
  const int32_t x = WrapAdd(ScreenX, std::max(WrapSub(Width, w) / 2, 1));
  // One pixel wider and taller than the bar, so an edge shows to the right and below.
  FillRect(back, BoundsToRect(x, ScreenY, WrapAdd(w, 1), 2), 51, 1);
  FillRect(back, BoundsToRect(x, ScreenY, w, 1), LifeBarColours[size_t(layer)], 1);
  FillRect(back, BoundsToRect(x, ScreenY, part, 1), LifeBarColours[size_t(layer + 1)], 1);
}

// ---- Manager ----

TEnemyManager::TEnemyManager(TMoverList* list) : TMover(list) {
  Solid = false;
  Vulnerable = false;
  Attacking = false;
}

void TEnemyManager::Update() {
  TMover::Update();
  // Looked up afresh in each update, so Player becomes null as soon as the player is beaten.
  Player = FindLivePlayer(List);
}

void TEnemyManager::MoverFreed(TMover* gone) {
  // Covers the time until the next Update, when Player would otherwise still point to the freed
  // object.
  if (gone != nullptr && Player == gone) Player = nullptr;
  TMover::MoverFreed(gone);
}
