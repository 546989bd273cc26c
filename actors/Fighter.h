// The fighting character (TChara): a physics body drawn as a body cell and a
// face cell from the shared pose tables, animated by pose sequences, moved by
// an action state machine.
//
// Every action is a virtual operation that either refuses (RefuseIf: Accepted
// becomes false and nothing else changes) or installs a complete state at once
// (Install, a TActionState): state code, permission record, pose sequence, end
// code (Act) and speeds. The end of a sequence (AnimationEnded) requests the
// follow-up action by Act.
//
// Construction runs Stand with this class's own operations (a constructor
// reaches no override); a subclass whose SetPoses or BeginAction must shape
// the first state repeats the step in its own constructor.
#pragma once
#include <array>
#include <span>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actors/FighterData.h"
#include "engine/PhysicsBody.h"

class TFireBall;

// End codes (Act): what the end of the current pose sequence does.
enum : int32_t {
  acStand = 0,
  acWalk = 1,
  acRun = 2,
  acJump = 3,
  acThrow = 5,
  acAttack = 6,
  acAttackB = 7,
  acHurt = 11,
  acKnockDown = 12,
  acCrouch = 13,
  acLand = 16,
  acLying = 17,
  acHeld = 18,
  acThrown = 19,
  acLedgeDrop = 20,
  acStun = 21,
  acAttackC = 22,
  acAttackD = 23,
  acDizzy = 24,
  acStunLong = 25,
  acGetUp = 26,
  acGetUpTired = 27,
  acDodge = 28,
};

constexpr int32_t kCharaCell = 56;          // the sprite cell is 56 x 56
constexpr int32_t kFaceWidth = 24;          // face cells are 24 x 26
constexpr int32_t kFaceHeight = 26;
constexpr size_t kPoseCapacity = 500;

// ---- The state an action installs ----

// The complete state an accepted action installs at once (TChara::Install).
// A speed, MoveFlags, Bounce or FlipOnBounce left empty keeps its value.
struct TActionState {
  int32_t State = 0;
  TActionPerm Perm{};
  TPoseSeq Poses{};
  int32_t Act = 0;
  bool Running = false;
  bool CanDash = false;
  std::optional<int32_t> SpeedX{};
  std::optional<int32_t> SpeedY{};
  std::optional<int32_t> SpeedZ{};
  std::optional<int32_t> MoveFlags{};
  std::optional<bool> Bounce{};
  std::optional<bool> FlipOnBounce{};
};

class TChara : public TMoverEX {
 public:
  explicit TChara(TMoverList* list);

  // ---- Object and physics operations ----

  // Gauge, the object update (hit boxes, physics, animation), knock-out test,
  // dodge timer.
  void Update() override;
  // Shadow, body and face from the pose's drawing record.
  void Draw() override;
  // Logs "ERR:" once per sheet name whose file is missing.
  void ReportMissingSheet(const std::string& name);
  // 1000 units per pose; copies the pose's hit record onto the boxes.
  void Animate() override;
  // The follow-up of the ended sequence, by Act.
  void AnimationEnded() override;
  void FrameChanged() override;
  void HitWall() override;
  void Damaged(TMover* attacker, uint8_t flag) override;
  void HitTarget(TMover* target) override;
  void AfterHit() override {}
  void LeftPlatform() override;
  void Landed() override;
  // Calls HitWall.
  void Bounced() override;
  // Foot box from the allowed axes (the far edges move by twice the step).
  void SetFootBox(std::array<bool, 3> canMove) override;
  // Footprint (16 x 8 px at the bottom of the default cell) and vertical extent.
  void BeforeMove() override;
  // Clears Thrower when the character holding this one is freed.
  void MoverFreed(TMover* gone) override;
  // Sets bombs off.
  bool IsFighter() const override { return true; }

  // ---- Operations added by the character ----

  virtual void Remove();
  virtual void Recovered();
  virtual void OnDizzy() {}
  virtual void OnStun() {}
  virtual void OnDamaged() {}
  virtual void OnAirRecover() {}
  // The common start of every accepted action.
  virtual void BeginAction();
  // Accepted := false; nothing else changes.
  virtual void RefuseAction();
  virtual void OnKnockedOut() {}
  virtual void Grabbed(int32_t attr, TChara* thrower);
  // Back to standing, walking or running.
  virtual void ToNeutral();
  virtual void ImpactSound();
  virtual void Idle();
  virtual void AttackA(int32_t skill, TPoseSeq poses, int32_t attr);
  virtual void AttackB(int32_t skill, TPoseSeq poses, int32_t attr);
  virtual void Throw(int32_t skill, TPoseSeq poses, int32_t attr);
  virtual void Stand();
  virtual void StartWalk();
  virtual void StartRun();
  // Returns Accepted.
  virtual bool Jump();
  virtual void Land();
  // No guard stance exists: does nothing at all.
  virtual void Guard() {}
  // Refuses.
  virtual void CancelGuard();
  virtual void Hurt();
  virtual void KnockDown(int32_t attr);
  virtual void FallDown();
  virtual void Held();
  virtual void Thrown();
  virtual void AttackC();
  virtual void AttackD();
  virtual void OnHurt() {}
  virtual void Crouch();
  virtual void StunA();
  virtual void StunB();
  virtual void Dizzy();
  virtual void Recover();
  virtual void BackStep();
  virtual void TurnDash();
  virtual void GetUpTired();
  virtual TChara* FindThrowTarget();
  // Installs a pose sequence: all elements but the last are pose numbers, the
  // last is the speed in poses per 1000 ms. A sequence without a pose is
  // ignored.
  virtual void SetPoses(TPoseSeq poses);
  // Refreshes DirX and DirZ from input before a neutral action is chosen.
  virtual void PollDirection() {}
  virtual void Burst() {}
  // What the enemies ask of the fighter they go for; the player class
  // answers: it is the player, it counts the kills, it runs the score tally.
  virtual bool IsPlayer() const { return false; }
  virtual void CountKill() {}
  virtual void BeginScoreTally() {}

  // ---- Non-virtual operations ----

  void SetHP(int32_t hp, int32_t maxHP);
  // Only when the current Perm allows turning; 255 keeps a value (DY is ignored).
  void SetMoveDirection(int32_t dx, int32_t dy, int32_t dz, int32_t facing);
  bool IsMoving() const { return DirX != 0 || DirZ != 0; }
  // 0 for an empty world; +1 when the world's first object lies to the left.
  int32_t DropDirection() const;
  // The current game time.
  int32_t Now() const;
  // Pos.Y * 1000 < GroundLevel.
  bool InAir() const;

  void UpdateGauge();
  void CheckDeath();
  void GetUp();
  void GetUpChoice();
  void SpawnDust();

  // Subtracts Amount from HP, shows it and reacts (attacker may be null).
  void ApplyDamage(int32_t amount, TMover* attacker);
  // Other is a character holding this one or held by it.
  bool IsThrowPartner(const TMover* other) const;
  // Dodges: allowed while lying, in the last 50 ms of a dodge or within 50 ms
  // after one.
  bool MayDodge() const;
  void BackDodge(int32_t dir);
  void SideDodge(int32_t dirZ);
  // -1, 0, +1: the side with less floor within 80 px (the back step faces it).
  int32_t SideProbe() const;

  // ---- Spawned objects (added to the world; OwnerID := ID) ----

  TMover* SpawnHitSpark(const TPos3& p, const std::string& image, uint8_t blendKind, int32_t sheetX,
                        int32_t sheetY);
  TMover* SpawnHitEffect(const TPos3& p, const std::string& image, TPoint sheet);
  void SpawnFlames(const std::string& image, uint8_t blendKind, std::span<const TPos3> positions, int32_t sheetX,
                   int32_t sheetY);
  TFireBall* ShootFireBall(const TPos3& p, const std::string& image, int32_t sheetX, int32_t sheetY);
  void ShootFireFan(const TPos3& p, const std::string& image, int32_t sheetX, int32_t sheetY);
  void DropDrink();
  void DropMeat();
  void ShowDamage(int32_t amount);

  bool IsStunned() const { return State == stStunned; }
  bool IsDizzyOrDown() const { return State == stDizzy || State == stKnockedDown; }
  bool IsKnockedDown() const { return State == stKnockedDown; }
  bool IsLying() const { return State == stLying; }
  bool IsDownAlive() const { return (State == stKnockedDown || State == stLying) && HP >= 1; }
  bool IsReeling() const;
  bool IsHeldOrThrown() const { return State == stThrown || State == stHeld; }
  bool IsDodging() const { return Act == acDodge; }
  bool IsGettingUp() const { return Act == acGetUp; }
  bool IsRapidSkill() const;
  int32_t TimeSinceKnockDown() const;
  int32_t GuardTime() const { return 0; }

  // ---- Refusing, or installing a complete state ----

  // RefuseAction when refuse holds; returns refuse.
  bool RefuseIf(bool refuse);
  // BeginAction, then the whole state: Perm, Running, CanDash, State, the
  // pose sequence (SetPoses), Act, then the speeds and flags given.
  void Install(const TActionState& s);
  // The same without BeginAction (the back dodge keeps ActionTime, Accepted
  // and PrevPerm).
  void InstallWithoutBegin(const TActionState& s);
  // MoveFlags of an action that keeps the fall bit: 5 when it is set, else 1.
  int32_t KeptFallFlags() const { return (MoveFlags & mfFall) != 0 ? 5 : 1; }

  // ---- Fields ----

  int32_t ActionTime = 0;     // game time of the last accepted action
  int32_t AttackEndTime = 0;  // game time the last attack sequence ended
  int32_t State = 0;          // state code, or the skill number during attacks and throws
  TActionPerm Perm{};
  TActionPerm PrevPerm{};
  int32_t Act = 0;   // end code of the current sequence
  int32_t Pose = 0;  // current pose number 0..255
  bool Running = false;
  bool CanDash = false;
  int32_t Gauge = 0;  // special gauge points, may be negative
  int32_t GaugeBase = 0;
  bool InAttack = false;
  std::string BodySheet;
  std::string SecondSheet;  // set by creators, not drawn
  std::string FaceSheet;
  int32_t ComboHits = 0;
  int32_t ComboTime = 0;
  int32_t RecoverTime = 0;
  int32_t KnockDownTime = 0;
  int32_t DizzyStart = 0;
  int32_t DizzyTime = 0;
  TChara* Thrower = nullptr;  // cleared when that character is freed
  bool Jumping = false;
  bool KO = false;
  int32_t GaugeRate = 0;  // ms per gauge point
  int32_t GaugeMax = 0;
  int32_t AnimLength = 0;  // ms from the first to the last pose of the sequence
  int32_t AnimTime = 0;    // ms since the sequence (or its last loop) began
  int32_t DodgeTimer = 0;
  bool Accepted = false;
  std::vector<int32_t> Poses;  // pose numbers of the current sequence
  int32_t ThrowDamage = 0;
  TK5GL2DSurface* BodyImage = nullptr;  // fetched by every Draw (cache-owned)
  TK5GL2DSurface* FaceImage = nullptr;
  TK5GL2DSurface* ShadowImage = nullptr;
  bool FlipOnBounce = false;
  int32_t FaceRow = 0;
  int32_t FaceCol = 0;  // face column of the pose last drawn

 protected:
  // SpeedX of an attack: the larger of the rush and half the forward speed
  // in the air (0 on the ground).
  int32_t AttackSpeedX(int32_t rush) const;
  // AttackA and AttackB.
  void StartAttack(int32_t skill, TPoseSeq poses, int32_t attr, const TActionPerm& perm, int32_t act);
  // AttackC and AttackD.
  void StartPlainAttack(int32_t state, TPoseSeq poses, int32_t act);
  // The lift of a jump just begun, higher when high is set (an opponent rising fast or high up).
  void LiftJump(bool high);
};

// The button-mash prompt shown at a fixed screen position while the player
// character is stunned; gone at the first update after the stun ended (or
// once the character is freed).
class TShowRenda : public TMover {
 public:
  explicit TShowRenda(TMoverList* list);
  void SetChara(TChara* c) { Chara = c; }
  void Update() override;
  void Draw() override;
  void MoverFreed(TMover* gone) override;

  TChara* Chara = nullptr;  // cleared when that character is freed
};

// The player character's Name.
std::string PlayerCharaName();
