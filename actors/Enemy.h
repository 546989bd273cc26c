// The enemy base (TEnemy): a fighting character driven by a thinking loop.
// It acts only through action codes 0..305 (a stand, walk, run, attack,
// throw, jump, guard or a whole combo of codes), keeps the combo queue and the
// pending action, tests reach, draws its life bar and books its defeat.
//
// Its numbers come from an enemy data file (".edf", 8,196 bytes, in the enemy
// folder) that the game mode loads into a TEnemyCollection and applies to each
// spawned enemy. The decisions (think, navigate, attack, react) are virtual
// operations supplied by TZako1 and TBoss1.
//
// The enemies hold the player as a TChara: the fighter that answers IsPlayer
// is found, and its CountKill and BeginScoreTally are called (the player
// class overrides them; tests put stand-ins in its place).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/Fighter.h"

// ---- Enemy data file ----

constexpr size_t kEnemyDataSize = 8196;

namespace edfofs {
constexpr size_t MaxHP = 0;
constexpr size_t Attack = 4;
constexpr size_t Defence = 8;
constexpr size_t ThinkTime = 12;
constexpr size_t AttackTime = 16;
constexpr size_t ThinkBase = 20;
constexpr size_t JumpDodge = 24;
constexpr size_t AttackDelay = 28;
constexpr size_t DodgeDistance = 32;
constexpr size_t FaceRow = 40;
constexpr size_t Exp = 44;
constexpr size_t Money = 48;
constexpr size_t Repertoire = 56;  // Int32[32]
constexpr size_t Spacing = 184;    // Int32[5]
constexpr size_t Name = 204;       // ShortString[32]
constexpr size_t IntroFile = 237;  // ShortString[255]
constexpr size_t DefeatFile = 493;
constexpr size_t BossMusic = 1261;
constexpr size_t ReachAdjust = 1520;  // Int32[4]
constexpr size_t GrabChance = 1540;
constexpr size_t Specials = 1548;  // UInt16[8]
constexpr size_t ScorePoints = 1608;
constexpr size_t SkillTaught = 1616;
constexpr size_t EscapeChance = 1618;
}  // namespace edfofs

constexpr size_t kEnemyNameCapacity = 32;
constexpr size_t kEnemyFileNameCapacity = 255;

// The fields of the record that are read; every other byte is reserved and
// written as 0.
struct TEnemyData {
  uint32_t MaxHP = 0;
  int32_t Attack = 0;
  int32_t Defence = 0;
  uint32_t ThinkTime = 0;
  uint32_t AttackTime = 0;
  uint32_t ThinkBase = 0;
  uint32_t JumpDodge = 0;
  uint32_t AttackDelay = 0;
  int32_t DodgeDistance = 0;
  int32_t FaceRow = 0;
  int32_t Exp = 0;
  int32_t Money = 0;
  std::array<int32_t, 32> Repertoire{};
  std::array<int32_t, 5> Spacing{};
  std::string Name;        // CP932
  std::string IntroFile;   // text folder
  std::string DefeatFile;  // enemy folder
  std::string BossMusic;
  std::array<int32_t, 4> ReachAdjust{};  // left, top, right, bottom
  int32_t GrabChance = 0;
  std::array<uint16_t, 8> Specials{};
  int32_t ScorePoints = 0;
  uint8_t SkillTaught = 0;
  uint16_t EscapeChance = 0;
  friend bool operator==(const TEnemyData&, const TEnemyData&) = default;
};

// p points at kEnemyDataSize bytes; ShortString lengths are clamped to their
// capacity.
void DecodeEnemyData(const uint8_t* p, TEnemyData& d);
// The whole 8,196-byte record.
std::vector<uint8_t> EncodeEnemyData(const TEnemyData& d);

class TEnemyCollectionItem {
 public:
  // Reads the first 8,196 bytes of EnemyDir + name into Data and keeps name.
  // A missing file leaves the item empty; a shorter or unreadable one is
  // logged ("ERR:") and leaves it empty too. True when loaded.
  bool LoadFromFile(const std::string& name);

  std::string Name;  // the file's name with ".edf"; empty when not loaded
  TEnemyData Data;
};

class TEnemyCollection {
 public:
  void Add(std::unique_ptr<TEnemyCollectionItem> item) { Items.push_back(std::move(item)); }
  // One item per "*.edf" file of the enemy folder, in sorted order.
  void LoadAll();
  // The first item whose Name equals name exactly (case-sensitive, although
  // the file itself is found without case). Items without a name are never
  // found.
  TEnemyCollectionItem* FindByName(const std::string& name) const;
  int32_t Count() const { return int32_t(Items.size()); }

  std::vector<std::unique_ptr<TEnemyCollectionItem>> Items;
};

// ---- Combo queue ----

// Element flag: do not wait for reach after this element.
constexpr int32_t kComboNoWait = 0x10000;

class TComboList {
 public:
  void Add(int32_t code) { codes_.push_back(code); }
  void Clear() { codes_.clear(); }
  // Removes element i when it exists.
  void DeleteAt(int32_t i);
  // The element; -1 when i is outside the list.
  int32_t Get(int32_t i) const;
  void Assign(const std::vector<int32_t>& codes);
  int32_t Count() const { return int32_t(codes_.size()); }

 private:
  std::vector<int32_t> codes_;
};

// ---- Action codes ----

constexpr int32_t kActionCodeCount = 306;
constexpr int32_t kFirstComboCode = 256;
constexpr int32_t kLastComboCode = 305;

enum class TActionKind : uint8_t { None, Stand, Walk, Run, AttackA, AttackB, Throw, BackStep, TurnDash, StunA, StunB, Jump, Guard, Combo };

// One attack or throw code: skill, hit attribute, pose sequence.
struct TAttackCode {
  TActionKind Kind = TActionKind::None;
  int32_t Skill = 0;
  int32_t Attr = 0;
  TPoseSeq Poses{};
};
// The action of a code (None outside 0..305 and for unused codes).
TAttackCode ActionOf(int32_t code);
// The elements of combo code 256..305 (empty for any other code).
const std::vector<int32_t>& ComboOf(int32_t code);

// ---- The enemy ----

// Colours of the life-bar layers, index 1..12 (index 0 unused).
extern const std::array<int32_t, 13> LifeBarColours;

class TEnemy : public TChara {
 public:
  // Counters of the world (to appear -1, spawned +1, alive +1), team 3,
  // sheets "SP_BN.BMP" and "FACE_S.BMP", no pending action, FindPlayer.
  explicit TEnemy(TMoverList* list);

  // ---- Operations added by the enemy ----
  virtual void Think() {}
  // Runs one action code; returns Accepted.
  virtual bool DoAction(int32_t code);
  virtual void AttackDecision() {}
  virtual void React() {}
  virtual void Navigate() {}
  // End of ApplyData.
  virtual void AfterDataLoaded() {}
  // The back dodge of the fighting character (direction +1 or -1).
  virtual void EscapeDodge(int32_t dir);

  // ---- Overrides ----
  void Blocked() override;
  void Update() override;
  void Draw() override;
  void Walk() override;
  void Recovered() override;
  void OnDizzy() override;
  void OnStun() override;
  void OnDamaged() override;
  void OnKnockedOut() override;
  void AttackA(int32_t skill, TPoseSeq poses, int32_t attr) override;
  void AttackB(int32_t skill, TPoseSeq poses, int32_t attr) override;
  bool Jump() override;
  void Guard() override;
  void StunA() override {}
  void GetUpTired() override;
  void MoverFreed(TMover* gone) override;

  // ---- Non-virtual operations ----
  void ApplyData(const TEnemyData& data);
  bool FindPlayer();
  // Own foot point (X + Width shr 1, Y, Z + Height).
  TPos3 Foot() const;
  // The target's foot with the enemy's own size; a random floor point without
  // a target.
  void TargetFoot(TPos3& p);
  void RandomTargetPoint(TPos3& p);
  bool InReach();
  bool ReachedTarget() const;
  bool CanSteer() const;
  bool HasCombo() const { return Combo.Count() > 0; }
  bool PlayerIsHigh() const;
  void StartCombo(const std::vector<int32_t>& codes);
  void ComboStep();
  void RunPending();
  void RecordDefeat(int32_t flag);
  void DropItem();
  void ClearCombo();

  // ---- Fields ----
  std::string Key;  // defeat-registry key
  uint8_t SkillTaught = 0;
  std::string BossMusic;
  std::string ItemName;  // item carried, from the spawn line
  int32_t ScorePoints = 0;
  int32_t ComboFlags = 0;
  std::array<int32_t, 4> ReachAdjust{};
  TComboList Combo;
  int32_t ComboWaiting = 0;
  int32_t ComboWaitStart = 0;
  int32_t PendingAction = -1;
  int32_t ActionDelay = 0;
  TPos3 Waypoint{};    // cells
  TPos3 TargetTile{};  // cells
  int32_t RouteObstacle = 0;
  int32_t PointSet = 1;  // 1 spawn points, 2 boss points
  TPos3 TargetPoint{};   // pixels
  int32_t NavMode = 2;
  int32_t LastComboStep = 0;
  uint16_t EscapeChance = 0;
  std::array<uint16_t, 8> Specials{};
  int32_t GrabChance = 0;
  int32_t DizzyStamp = 0;
  std::string DisplayName;
  int32_t AttackDelay = 0;
  int32_t ThinkBase = 0;
  int32_t LastThink = 0;
  int32_t ThinkInterval = 0;
  int32_t AttackInterval = 0;
  int32_t Aggression = 0;
  int32_t JumpDodgeChance = 0;
  int32_t DodgeDistance = 0;
  TChara* Target = nullptr;  // not owned; cleared when freed
  std::array<int32_t, 32> Repertoire{};
  std::string IntroFile;
  std::string DefeatFile;
  std::array<int32_t, 5> Spacing{};
  // Map and area number at the time the data was applied and at the
  // knock-out (the player may have left the map before the enemy is freed).
  int32_t MapNumber = 0;
  int32_t KOAreaNumber = -1;

 private:
  bool noFloorLogged_ = false;
};

// Finds the first live player each update; draws nothing, takes no part in
// collisions.
class TEnemyManager : public TMover {
 public:
  explicit TEnemyManager(TMoverList* list);
  void Update() override;
  void Draw() override {}

  TChara* Player = nullptr;  // kept, read by nobody
  void MoverFreed(TMover* gone) override;
};

// The first player object of the world (a fighter whose IsPlayer is true), or null
// when there is none or it has HP below 1 or is dead.
TChara* FindLivePlayer(TMoverList* list);
