// Enemy data files of the demo arenas (enemy/*.edf), written with the game's
// own record encoder. The boss's texts are written with the other texts.
#include <cstdint>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "platform/Cp932.h"
#include "tools/datagen/DataGen.h"

namespace datagen {

namespace {

// One row of the enemy table, in plain types. The stem is both the file name in enemy/ and the key
// DemoEnemyData searches by, so it has to be unique.
struct EnemyDesc {
  const char* stem;
  const char* name;  // UTF-8
  uint32_t maxHP;
  int32_t attack, defence;
  uint32_t thinkTime, attackTime, thinkBase, jumpDodge, attackDelay;
  int32_t dodgeDistance, faceRow, exp, scorePoints;
  std::vector<int32_t> repertoire;  // repeated to fill the 32 entries
  int32_t grabChance;
  uint16_t escapeChance;
  uint16_t special;
  uint8_t skillTaught;
  const char* introFile;
  const char* defeatFile;
  const char* bossMusic;
};

const std::vector<EnemyDesc>& Enemies() {
  static const std::vector<EnemyDesc> list = {
      {"zako1", "チンピラ", 80, 14, 4, 400, 1500, 5, 20, 500, 48, 12, 15, 500,
       {3, 4, 5, 6, 256, 257, 7, 8}, 30, 8, 0, 0, "", "", ""},
      {"zako2", "不良", 100, 16, 5, 380, 1400, 6, 20, 450, 48, 13, 20, 700,
       {4, 3, 6, 5, 258, 259, 260, 261, 8, 7}, 28, 8, 0, 0, "", "", ""},
      {"boss1", "番長", 400, 24, 8, 300, 1000, 10, 10, 300, 48, 16, 100, 5000,
       {9, 19, 23, 27, 258, 259, 264, 298}, 20, 4, 32, 41, "boss1.txt", "boss1e.txt", "boss.wav"},
  };
  return list;
}

}  // namespace

// Copies the row with this stem into the game's record. An unknown stem gives back a default
// TEnemyData, with no error.
TEnemyData DemoEnemyData(const std::string& stem) {
  TEnemyData d;
  for (const EnemyDesc& e : Enemies()) {
    if (stem != e.stem) continue;
    d.MaxHP = e.maxHP;
    d.Attack = e.attack;
    d.Defence = e.defence;
    d.ThinkTime = e.thinkTime;
    d.AttackTime = e.attackTime;
    d.ThinkBase = e.thinkBase;
    d.JumpDodge = e.jumpDodge;
    d.AttackDelay = e.attackDelay;
    d.DodgeDistance = e.dodgeDistance;
    d.FaceRow = e.faceRow;
    d.Exp = e.exp;
    d.ScorePoints = e.scorePoints;
    // The row's list is repeated until the record is full. Of 32 entries a list of 8 fills exactly
    // four rounds; the list of 10 goes round three times and entries 30 and 31 take its first two
    // again. The list must not be empty, since its size is the divisor.
    for (size_t i = 0; i < d.Repertoire.size(); ++i) d.Repertoire[i] = e.repertoire[i % e.repertoire.size()];
    d.Spacing = {32, 48, 64, 80, 96};
    // The table holds UTF-8, the record the name in code page 932.
    d.Name = plat::Cp932(e.name);
    d.IntroFile = e.introFile;
    d.DefeatFile = e.defeatFile;
    d.BossMusic = e.bossMusic;
    // In reach at |dx| < 32 and |dz| < 16.
    d.ReachAdjust = {24, 40, -48, -80};
    d.GrabChance = e.grabChance;
    d.EscapeChance = e.escapeChance;
    // Only the first special slot is set; the others keep their defaults.
    d.Specials[0] = e.special;
    d.SkillTaught = e.skillTaught;
  }
  return d;
}

// Each record is fetched again by its stem, so a file holds just what DemoEnemyData returns for
// that stem.
void GenerateEnemies(const std::string& root) {
  for (const EnemyDesc& e : Enemies())
    WriteIfChanged(root + "enemy/" + e.stem + ".edf", EncodeEnemyData(DemoEnemyData(e.stem)));
}

}  // namespace datagen
