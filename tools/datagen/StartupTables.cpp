// Start-up tables: skill names, pose records and the level table.
#include "engine/globalUni.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

// Names of our own invention for the special moves the demo enemies teach.
const char* const kSkillNames[] = {
    "ジャブ", "ストレート", "ローキック", "ハイキック", "肘打ち", "膝蹴り", "連打", "回し蹴り",
    "旋風脚", "波動拳もどき", "昇り掌", "落下蹴り", "背負い投げ", "巴投げ", "体当たり", "双掌打",
    "三段蹴り", "裏拳", "踵落とし", "飛び膝", "掌底", "足払い", "烈風突き", "流星脚",
};

std::vector<uint8_t> PoseFile() {
  // Placeholder poses: every draw record points at a cell of a 64x96 sheet,
  // every hit record holds a body box around the feet and no attack box.
  std::vector<uint8_t> out(kPoseFileSize, 0);
  for (int i = 0; i < 256; ++i) {
    uint8_t* d = out.data() + i * kPoseDrawRecordSize;
    plat::PutI32(d + 0, (i % 8) * 64);  // source x
    plat::PutI32(d + 4, (i / 8 % 4) * 96);  // source y
    plat::PutI32(d + 8, 64);
    plat::PutI32(d + 12, 96);
    uint8_t* h = out.data() + 256 * kPoseDrawRecordSize + i * kPoseHitRecordSize;
    plat::PutI32(h + 0, 16);
    plat::PutI32(h + 4, 8);
    plat::PutI32(h + 8, 32);
    plat::PutI32(h + 12, 88);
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
