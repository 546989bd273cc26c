// Start-up tables: skill names, pose records and the level table.
#include "engine/globalUni.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "tools/datagen/BodyLayout.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

// Names of our own invention, by skill number (the state of a fighter during
// an attack or a throw). 36, 41 and 51 are the moves the player can learn:
// the message "必殺技「%s」を習得した！！" must end left of the time text.
const char* const kSkillNames[] = {
    "構え",     "歩き",     "ダッシュ", "ジャンプ",   "受け身",     "投げ抜け",   "ジャブ",       "前蹴り",
    "フック",   "中段蹴り", "アッパー", "上段蹴り",   "ストレート", "後ろ回し",   "連脚",         "蹴り上げ",
    "足払い",   "飛び突き", "踵落とし", "二段蹴り",   "肘打ち",     "膝蹴り",     "体当たり",     "昇り拳",
    "百烈蹴り", "横蹴り",   "突進",     "乱れ打ち",   "頭突き",     "背負い投げ", "下段突き",     "急降下突き",
    "昇天拳",   "投げられ", "追い突き", "突き上げ",   "炎昇拳",     "火炎扇",     "巴投げ",       "掌底",
    "裏拳",     "百裂打",   "旋風脚",   "気合いため", "大旋風脚",   "百裂乱打",   "連続突き",     "スライディング",
    "バックステップ", "起き上がり", "踏ん張り", "連環脚",
};

void PutRect(uint8_t* p, int32_t l, int32_t t, int32_t r, int32_t b) {
  plat::PutI32(p, l);
  plat::PutI32(p + 4, t);
  plat::PutI32(p + 8, r);
  plat::PutI32(p + 12, b);
}

// Pose records matching the demo body sheets: pose p's body is its 56 x 56
// cell, the face sits on the figure's head, striking poses carry an attack
// box in front of the figure (which faces left), lying poses a low body box.
std::vector<uint8_t> PoseFile() {
  std::vector<uint8_t> out(kPoseFileSize, 0);
  for (int i = 0; i < 256; ++i) {
    const PoseCellInfo c = PoseCell(i);
    uint8_t* d = out.data() + i * kPoseDrawRecordSize;
    PutRect(d, c.left, c.top, c.left + kPoseCell, c.top + kPoseCell);
    plat::PutI32(d + 16, c.faceX);
    plat::PutI32(d + 20, c.faceY);
    plat::PutI32(d + 24, 0);  // body at the cell's origin
    plat::PutI32(d + 28, 0);
    d[40] = c.faceColumn;
    d[41] = 0;  // body, then face
    uint8_t* h = out.data() + 256 * kPoseDrawRecordSize + i * kPoseHitRecordSize;
    if (c.lying) {
      PutRect(h, 4, 40, 52, 56);
    } else {
      PutRect(h, 18, 6, 38, 30);   // head and chest
      PutRect(h + 16, 16, 30, 40, 56);  // hips and legs
    }
    if (c.attacking) {
      PutRect(h + 48, 0, 10, 26, 44);   // facing left
      PutRect(h + 64, 30, 10, 56, 44);  // mirrored
      h[80] = 1;
    }
    h[81] = c.vulnerable ? 1 : 0;
  }
  return out;
}

std::vector<uint8_t> LevelFile() {
  plat::ByteWriter w;
  for (int i = 0; i < kLevelCount; ++i) {
    w.I32(100 + i * i * 40 + i * 60);  // experience needed, always above 0
    for (int k = 0; k < 3; ++k) w.I32(4 + (i + k) % 3);   // stat increments
    for (int k = 0; k < 3; ++k) w.I32(1 + (i + k) % 2);   // speed increments
  }
  return std::move(w.Bytes());
}

}  // namespace

void GenerateStartupTables(const std::string& root) {
  std::string skills;
  size_t n = sizeof kSkillNames / sizeof kSkillNames[0];
  for (size_t i = 0; i < n; ++i) {
    skills += plat::Cp932(kSkillNames[i]);
    skills += (i + 1 < n) ? "," : "";
    if (i % 8 == 7 && i + 1 < n) skills += "\r\n";
  }
  skills += "\r\n";
  WriteIfChanged(root + "text/skills.txt", skills);
  WriteIfChanged(root + "other/drawpos.drf", PoseFile());
  WriteIfChanged(root + "other/test.lv", LevelFile());
}

}  // namespace datagen
