// Text files of the demo data set (CP932, CR LF): the load lists of the story
// world, the cut-scene talks and the boss's arrival and defeat texts.
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/StringList.h"
#include "tools/datagen/AssetNames.h"
#include "tools/datagen/DataGen.h"

namespace datagen {
namespace {

// Talk files 0-7 are the opening scene (actor 1 says 0, 1, 2, 4, 6; actor 2
// says 3, 5, 7); 8-15 are spare lines. One line is one window row: at most
// 25 full-width characters. The boss's lines are shown in a stage, where the
// window's top row shares its width with the time text: at most 16.
const std::vector<std::vector<const char*>> kTalks = {
    {"ふう……今日も駅前は平和だな。", "……いや、何か様子がおかしい。"},
    {"あそこの自販機、壊されてるぞ。", "最近この辺りで暴れてる連中の仕業か？"},
    {"よし、ちょっと見回ってみるか。"},
    {"おい、そこのお前！", "この街は俺たちのシマだ。とっとと帰りな。"},
    {"なんだと？お前らが騒ぎの元か。", "だったら話は早い。"},
    {"ほう、やる気か。", "二代目のお手並み拝見といこうか。"},
    {"覚悟しろよ。手加減はしないぞ！"},
    {"ふん、面白い。奥で待ってるぜ。", "ボスに会えたらの話だがな！"},
    {"パンチとキックを組み合わせて戦え。"},
    {"ジュースや肉を拾うと体力が回復するぞ。"},
    {"倒れた相手には近づきすぎるな。"},
    {"矢印の方向に進めば次の場所だ。"},
    {"ゲージがたまれば必殺技が出せる。"},
    {"時間切れには気をつけろ。"},
    {"強くなったな。次の相手はもっと手強いぞ。"},
    {"また会おう。"},
};

const std::vector<const char*> kBossIntro = {"よく来たな。ここで終わりだ！"};
const std::vector<const char*> kBossDefeat = {"く、くそっ……覚えてろよ……", "この街は……お前に預けておく。"};

std::string CrLfText(const std::vector<std::string>& lines) { return plat::JoinLinesCrLf(lines); }

std::string Cp932Text(const std::vector<const char*>& utf8Lines) {
  std::vector<std::string> lines;
  for (const char* l : utf8Lines) lines.push_back(plat::Cp932(l));
  return CrLfText(lines);
}

}  // namespace

void GenerateTexts(const std::string& root) {
  const std::string t = root + "text/";
  MakeDir(t);
  MakeDir(root + "enemy");
  WriteIfChanged(t + "LoadBMP.txt", CrLfText(StorySheetNames()));
  WriteIfChanged(t + "SoundList1.txt", CrLfText(SoundEffectNames()));
  for (size_t i = 0; i < kTalks.size(); ++i) WriteIfChanged(t + "talk" + std::to_string(i) + ".txt", Cp932Text(kTalks[i]));
  // The boss's arrival text is read from the text folder; its defeat text is
  // looked up in the enemy folder but read from the text folder: both get it.
  WriteIfChanged(t + "boss1.txt", Cp932Text(kBossIntro));
  WriteIfChanged(t + "boss1e.txt", Cp932Text(kBossDefeat));
  WriteIfChanged(root + "enemy/boss1e.txt", Cp932Text(kBossDefeat));
}

}  // namespace datagen
