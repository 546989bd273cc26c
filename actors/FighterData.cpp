/*
 * Expands a short list of skill rows into six tables of 256 entries and decodes raw pose records
 * into structs. Each table is built from one column of the list, with a default for skills that
 * have no row. The lookup functions check the number first and return that same default outside
 * the range, so callers may pass any State. Pose records are decoded afresh on each call from
 * PoseDrawTable and PoseHitTable, which must be filled beforehand.
 */
#include "actors/FighterData.h"

#include "engine/Globals.h"
#include "platform/Bytes.h"

namespace {

struct SkillRow {
  int32_t skill;
  int32_t cost;
  float power;
  int16_t rush, knockX, knockY, knockZ;
};

// Rows that differ from the default (cost 0, power 1.0, rush 0, knock-back 0).
constexpr SkillRow kSkillRows[] = {
    {6, 1, 1.0f, 0, 0, 10, 0},          {7, 1, 1.0f, 0, 0, 10, 0},
    {8, 2, 1.1f, 0, 0, 90, 0},          {9, 2, 1.0f, 0, 0, 10, 0},
    {10, 3, 1.5f, 0, 400, 150, 0},      {11, 3, 1.0f, 0, 5, 0, 0},
    {12, 2, 1.0f, 0, 5, 0, 0},          {13, 2, 1.2f, 0, 200, 200, 0},
    {14, 40, 1.8f, 0, 5, 0, 0},         {15, 3, 1.3f, 80, 200, 200, 0},
    {16, 0, 1.3f, 0, 5, -10, 10},       {17, 20, 1.4f, 240, 300, 200, 60},
    {18, 5, 1.0f, 0, 0, 220, 0},        {19, 15, 1.0f, 0, 0, 500, 0},
    {23, 20, 1.2f, 0, 120, 280, 0},     {24, 60, 0.7f, 0, 20, 0, 0},
    {25, 5, 1.2f, 120, 120, 100, 40},   {26, 5, 1.2f, 120, 200, 0, 40},
    {27, 60, 0.8f, 0, 5, 0, 0},         {29, 15, 1.8f, -80, 300, 200, 0},
    {30, 4, 1.2f, 40, 5, 0, 0},         {31, 8, 1.4f, 0, 100, -800, 0},
    {32, 20, 2.0f, 40, 600, 300, 0},    {33, 0, 1.4f, 0, 200, 0, 0},
    {34, 3, 1.2f, 0, 0, 90, 0},         {35, 15, 1.5f, 0, 0, 500, 0},
    {36, 100, 2.2f, 20, 700, 300, 0},   {37, 100, 2.0f, 0, 0, 0, 0},
    {38, 20, 1.6f, -30, 200, -450, 0},  {39, 0, 2.0f, 0, 0, 0, 0},
    {41, 0, 1.5f, 300, 200, 200, 0},    {42, 0, 0.5f, 0, 2, 0, 0},
    {43, 0, 0.8f, 0, 200, 200, 0},      {44, 0, 0.5f, 0, 0, 0, 0},
    {45, 100, 1.6f, 300, 220, 250, 0},  {46, 0, 1.0f, 0, 5, 0, 0},
    {47, 20, 1.1f, 200, 100, 100, 0},   {65, 0, 1.0f, 0, 160, 0, 0},
};

template <class T, class F>
constexpr std::array<T, 256> BuildTable(T fallback, F field) {
  std::array<T, 256> t{};
  t.fill(fallback);
  // Skill 17 has a row, so its cost entry becomes 20, while skill 20 has none and keeps the
  // fallback. If a skill were listed twice, the later row would win.
  for (const SkillRow& r : kSkillRows) t[size_t(r.skill)] = field(r);
  return t;
}

// The sign is checked before callers cast to size_t, where -1 would turn into a huge index.
bool InTable(int32_t skill) { return skill >= 0 && skill < 256; }

// Reads 16 consecutive bytes, so the caller must have that many left at p.
k5::TRect RectAt(const uint8_t* p) {
  return k5::TRect{plat::GetI32(p), plat::GetI32(p + 4), plat::GetI32(p + 8), plat::GetI32(p + 12)};
}

}  // namespace

// These initializers are constant expressions, so the tables are ready before any dynamic
// initialization in other files. A row number outside 0..255 would fail to compile.
const std::array<int32_t, 256> SkillCost = BuildTable<int32_t>(0, [](const SkillRow& r) { return r.cost; });
const std::array<float, 256> SkillPower = BuildTable<float>(1.0f, [](const SkillRow& r) { return r.power; });
const std::array<int16_t, 256> SkillRush = BuildTable<int16_t>(0, [](const SkillRow& r) { return r.rush; });
const std::array<int16_t, 256> SkillKnockX = BuildTable<int16_t>(0, [](const SkillRow& r) { return r.knockX; });
const std::array<int16_t, 256> SkillKnockY = BuildTable<int16_t>(0, [](const SkillRow& r) { return r.knockY; });
const std::array<int16_t, 256> SkillKnockZ = BuildTable<int16_t>(0, [](const SkillRow& r) { return r.knockZ; });

int32_t SkillCostOf(int32_t skill) { return InTable(skill) ? SkillCost[size_t(skill)] : 0; }
float SkillPowerOf(int32_t skill) { return InTable(skill) ? SkillPower[size_t(skill)] : 1.0f; }
int32_t SkillRushOf(int32_t skill) { return InTable(skill) ? SkillRush[size_t(skill)] : 0; }
int32_t SkillKnockXOf(int32_t skill) { return InTable(skill) ? SkillKnockX[size_t(skill)] : 0; }
int32_t SkillKnockYOf(int32_t skill) { return InTable(skill) ? SkillKnockY[size_t(skill)] : 0; }
int32_t SkillKnockZOf(int32_t skill) { return InTable(skill) ? SkillKnockZ[size_t(skill)] : 0; }

TPoseDraw DecodePoseDraw(const uint8_t* p) {
  TPoseDraw d;
  d.Body = RectAt(p);
  d.FaceX = plat::GetI32(p + 16);
  d.FaceY = plat::GetI32(p + 20);
  d.BodyX = plat::GetI32(p + 24);
  d.BodyY = plat::GetI32(p + 28);
  // Bytes 32 to 39 of the record are skipped, so the two byte fields do not follow directly on
  // BodyY.
  d.FaceColumn = p[40];
  d.DrawOrder = p[41];
  return d;
}

TPoseHit DecodePoseHit(const uint8_t* p) {
  TPoseHit h;
  // The body rectangles start at bytes 0, 16 and 32. With the two attack rectangles that makes 5 *
  // 16 = 80 bytes, which puts the flags at 80 and 81.
  for (size_t i = 0; i < 3; ++i) h.BodyRects[i] = RectAt(p + 16 * i);
  h.AttackRects[0] = RectAt(p + 48);
  h.AttackRects[1] = RectAt(p + 64);
  h.Attacking = p[80] != 0;
  h.Vulnerable = p[81] != 0;
  return h;
}

TPoseDraw PoseDrawOf(int32_t pose) {
  // The empty record has DrawOrder 0, so DrawInPoseOrder still calls body and then face for it.
  if (pose < 0 || pose > 255) return TPoseDraw{};
  return DecodePoseDraw(PoseDrawTable[size_t(pose)].data());
}

TPoseHit PoseHitOf(int32_t pose) {
  // An unknown pose neither attacks nor can be hit, as both flags default to false.
  if (pose < 0 || pose > 255) return TPoseHit{};
  return DecodePoseHit(PoseHitTable[size_t(pose)].data());
}
