// Constant data of the fighting character: permission records, pose
// sequences, skill tables, and the decoded layouts of the pose records loaded
// from "drawpos.drf".
//
// A pose sequence is an array of Int32 whose last element is the speed in
// poses per 1000 ms; the others are pose numbers 0..255.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "gfx/Utils.h"

// ---- Permission record of the current action (12 bytes) ----

struct TActionPerm {
  uint8_t Flag0 = 0;      // not consulted
  uint8_t KeysSteer = 0;  // direction keys steer; releasing them all stands
  uint8_t Flag2 = 0;      // not consulted
  uint8_t MayTurn = 0;    // SetMoveDirection takes effect
  uint8_t MayAct = 0;     // most actions are accepted only when set
  uint8_t DirKeys = 0;    // the player's direction handling runs at all
  uint8_t Flag6 = 0;      // small numbers, not consulted
  uint8_t Flag7 = 0;
  int32_t Kind = 0;  // kind of action
  friend bool operator==(const TActionPerm&, const TActionPerm&) = default;
};
static_assert(sizeof(TActionPerm) == 12);

constexpr TActionPerm MakePerm(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6,
                               uint8_t b7, int32_t kind) {
  return TActionPerm{b0, b1, b2, b3, b4, b5, b6, b7, kind};
}

inline constexpr TActionPerm PermStand = MakePerm(1, 1, 1, 1, 1, 1, 0, 1, 0);
inline constexpr TActionPerm PermWalk = MakePerm(1, 1, 1, 1, 1, 1, 0, 1, 1);
inline constexpr TActionPerm PermRun = MakePerm(1, 1, 1, 1, 1, 1, 0, 1, 2);
inline constexpr TActionPerm PermLocked = MakePerm(0, 0, 0, 0, 0, 0, 0, 3, 4);
inline constexpr TActionPerm PermThrow = MakePerm(0, 0, 0, 0, 0, 1, 1, 3, 5);
inline constexpr TActionPerm PermDizzy = MakePerm(0, 0, 0, 0, 0, 1, 1, 3, 136);
inline constexpr TActionPerm PermAttack = MakePerm(0, 0, 0, 0, 0, 1, 1, 3, 6);
inline constexpr TActionPerm PermGuard = MakePerm(0, 0, 1, 1, 0, 1, 2, 4, 129);
inline constexpr TActionPerm PermAttackB = MakePerm(0, 0, 0, 0, 0, 1, 1, 3, 7);
inline constexpr TActionPerm PermJump = MakePerm(1, 1, 0, 1, 1, 1, 0, 0, 3);
inline constexpr TActionPerm PermFall = MakePerm(1, 0, 0, 0, 1, 1, 0, 0, 3);

// ---- State codes (State; during attacks and throws it is the skill number) ----

enum : int32_t {
  stStand = 0,
  stWalk = 1,
  stRun = 2,
  stAir = 3,
  stTurnDash = 6,
  stThrown = 33,
  stAttackC = 39,
  stAttackD = 40,
  stBackStep = 48,
  stGetUp = 49,
  stGetUpTired = 50,
  stBackDodge = 52,
  stSideDodge = 53,
  stKnockedDown = 128,
  stGuard = 129,
  stHurt = 130,
  stLying = 131,
  stCrouch = 132,
  stLanding = 134,
  stHeld = 135,
  stStunned = 136,
  stDizzy = 137,
};

// Skills whose state the player's cancel rule treats as rapid.
inline constexpr std::array<int32_t, 2> RapidSkills = {27, 24};

// ---- The character's own pose sequences ----

inline constexpr int32_t StandPoses[] = {0, 0, 0, 0, 0, 0, 0, 0, 10};
inline constexpr int32_t AirStandPoses[] = {19, 19, 500};
inline constexpr int32_t IdlePoses[] = {0, 87, 87, 0, 87, 87, 0, 87, 87, 10};
inline constexpr int32_t WalkPoses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr int32_t RunPoses[] = {8, 9, 10, 11, 12, 13, 14, 15, 12};
inline constexpr int32_t JumpPoses[] = {16, 17, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,
                                        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 10};
inline constexpr int32_t LandPoses[] = {16, 17, 16, 20};
inline constexpr int32_t CrouchPoses[] = {16, 17, 72, 72, 16, 15};
inline constexpr int32_t AttackCPoses[] = {50, 48, 49, 50, 51, 51, 15};
inline constexpr int32_t AttackDPoses[] = {106, 107, 108, 109, 109, 108, 107, 106, 15};
inline constexpr int32_t HurtPoses[] = {22, 23, 23, 23, 23, 11};
inline constexpr int32_t KnockDownPoses[] = {66, 66, 20};
inline constexpr int32_t TumblePoses[] = {90, 91, 92, 35};
inline constexpr int32_t FallDownPoses[] = {67, 67, 67, 67, 67, 20};
inline constexpr int32_t HeldPoses[] = {23, 66, 66, 66, 66, 66, 66, 6};
inline constexpr int32_t HeldPoses8[] = {74, 75, 74, 76, 10};
inline constexpr int32_t HeldPoses16[] = {99, 100, 101, 102, 98, 12};
inline constexpr int32_t ThrownPoses[] = {83, 83, 10};
inline constexpr int32_t ThrownPoses16[] = {103, 103, 103, 8};
inline constexpr int32_t StunPoses[] = {85, 86, 8};
inline constexpr int32_t StunLongPoses[] = {85, 86, 86, 85, 86, 86, 85, 86, 86, 85, 86, 86, 85, 86, 86, 8};
inline constexpr int32_t DizzyPoses[] = {137, 138, 139, 139, 5};
inline constexpr int32_t BackStepPoses[] = {20, 20, 20, 20, 20, 7};
inline constexpr int32_t GetUpPoses[] = {132, 133, 134, 126, 125, 15};
inline constexpr int32_t GetUpTiredPoses[] = {132, 133, 134, 135, 136, 135, 136, 135,
                                              136, 135, 136, 135, 126, 125, 0,   15};
inline constexpr int32_t BackDodgePoses[] = {106, 107, 108, 109, 110, 111, 12};
inline constexpr int32_t SideDodgePoses[] = {141, 142, 143, 144, 145, 146, 12};

// ---- Attack sequences of the dispatchers (player, enemies, actors) ----

inline constexpr int32_t AttackPoses1[] = {112, 113, 114, 115, 116, 117, 118, 119,
                                           112, 113, 114, 115, 116, 117, 118, 119, 15};
inline constexpr int32_t AttackPoses2[] = {112, 113, 114, 115, 116, 117, 118, 119, 112, 113, 114,
                                           115, 116, 117, 118, 119, 112, 113, 114, 115, 116, 117,
                                           118, 119, 112, 113, 114, 115, 116, 117, 118, 119, 15};
inline constexpr int32_t AttackPoses3[] = {59, 59, 61, 62, 62, 62, 63, 63, 59, 60, 15};
inline constexpr int32_t AttackPoses4[] = {59, 59, 60, 61, 62, 63, 63, 59, 10};
inline constexpr int32_t AttackPoses5[] = {97, 94, 95, 96, 95, 94, 93, 12};
inline constexpr int32_t AttackPoses6[] = {76, 74, 75, 75, 75, 75, 75, 10};
inline constexpr int32_t AttackPoses7[] = {69, 69, 68, 69, 69, 68, 15};
inline constexpr int32_t AttackPoses8[] = {24, 26, 26, 25, 16};
inline constexpr int32_t AttackPoses9[] = {34, 36, 36, 35, 16};
inline constexpr int32_t AttackPoses10[] = {29, 32, 32, 31, 33, 15};
inline constexpr int32_t AttackPoses11[] = {24, 28, 28, 27, 24, 15};
inline constexpr int32_t AttackPoses12[] = {37, 57, 56, 58, 27, 24, 24, 24, 10};
inline constexpr int32_t AttackPoses13[] = {24, 56, 27, 24, 15};
inline constexpr int32_t AttackPoses14[] = {56, 27, 24, 15};
inline constexpr int32_t AttackPoses15[] = {40, 42, 42, 43, 18};
inline constexpr int32_t AttackPoses16[] = {44, 46, 46, 47, 18};
inline constexpr int32_t AttackPoses17[] = {52, 54, 55, 55, 53, 18};
inline constexpr int32_t AttackPoses18[] = {60, 63, 63, 140, 59, 60, 60, 15};
inline constexpr int32_t AttackPoses19[] = {59, 60, 61, 62, 63, 63, 63, 59, 59, 12};
inline constexpr int32_t AttackPoses20[] = {78, 78, 77, 77, 10};
inline constexpr int32_t AttackPoses21[] = {78, 78, 77, 78, 78, 77, 78, 78, 77, 78, 78, 77, 78, 78, 77, 15};
inline constexpr int32_t AttackPoses22[] = {10, 11, 18, 70, 70, 70, 70, 70, 10};
inline constexpr int32_t AttackPoses23[] = {79, 80, 81, 81, 81, 12};
inline constexpr int32_t AttackPoses24[] = {125, 126, 126, 126, 126, 10};
inline constexpr int32_t AttackPoses25[] = {120, 121, 122, 123, 122, 123, 122, 123, 122, 123, 122, 123, 121, 121,
                                            120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120,
                                            120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 20};
inline constexpr int32_t AttackPoses26[] = {24, 37, 38, 39, 38, 39, 37, 37, 37, 37, 12};
inline constexpr int32_t AttackPoses27[] = {27, 27, 27, 27, 24, 10};
inline constexpr int32_t AttackPoses28[] = {61, 65, 65, 65, 65, 10};
inline constexpr int32_t AttackPoses29[] = {128, 129, 130, 131, 131, 131, 131, 131, 131, 131, 131, 20};
inline constexpr int32_t AttackPoses30[] = {60, 40, 42, 44, 46, 40, 42, 44, 46, 40, 42,
                                            44, 46, 40, 42, 44, 46, 40, 40, 15};
inline constexpr int32_t AttackPoses31[] = {40, 42, 44, 46, 40, 42, 44, 46, 47, 60, 60, 12};

// ---- Skill tables (256 rows, indexed by skill number = the striker's State) ----

extern const std::array<int32_t, 256> SkillCost;    // gauge points an attack or throw costs
extern const std::array<float, 256> SkillPower;     // damage multiplier (single precision)
extern const std::array<int16_t, 256> SkillRush;    // forward speed at the start, px/s
extern const std::array<int16_t, 256> SkillKnockX;  // knock-back given to the target, px/s
extern const std::array<int16_t, 256> SkillKnockY;
extern const std::array<int16_t, 256> SkillKnockZ;

// Row lookups: a skill number outside 0..255 reads the default row (cost 0,
// power 1.0, rush 0, knock-back 0).
int32_t SkillCostOf(int32_t skill);
float SkillPowerOf(int32_t skill);
int32_t SkillRushOf(int32_t skill);
int32_t SkillKnockXOf(int32_t skill);
int32_t SkillKnockYOf(int32_t skill);
int32_t SkillKnockZOf(int32_t skill);

// ---- Pose records ----

// Drawing record (44 bytes; px).
struct TPoseDraw {
  k5::TRect Body;        // body source rectangle in the body sheet
  int32_t FaceX = 0;     // face offset in the 56 x 56 cell (unmirrored)
  int32_t FaceY = 0;
  int32_t BodyX = 0;     // body offset in the cell (unmirrored)
  int32_t BodyY = 0;
  uint8_t FaceColumn = 0;  // the face cell is column * 24 in the face sheet
  uint8_t DrawOrder = 0;   // 0 body then face, 1 face then body, other: neither
};

// Calls body and face in a pose's DrawOrder (neither for an order other than 0 and 1).
template <class Body, class Face>
void DrawInPoseOrder(uint8_t order, Body&& body, Face&& face) {
  if (order == 0) {
    body();
    face();
  } else if (order == 1) {
    face();
    body();
  }
}

// Collision record (82 bytes), copied onto the character's boxes.
struct TPoseHit {
  std::array<k5::TRect, 3> BodyRects{};
  std::array<k5::TRect, 2> AttackRects{};  // [0] unmirrored, [1] mirrored
  bool Attacking = false;
  bool Vulnerable = false;
};

// Decoded records of PoseDrawTable / PoseHitTable; a pose outside 0..255
// reads as an all-zero record.
TPoseDraw PoseDrawOf(int32_t pose);
TPoseHit PoseHitOf(int32_t pose);
// Decoders of one raw record.
TPoseDraw DecodePoseDraw(const uint8_t* p);
TPoseHit DecodePoseHit(const uint8_t* p);

using TPoseSeq = std::span<const int32_t>;
