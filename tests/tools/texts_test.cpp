// Every text of the demo data set fits where the game draws it, measured with
// the game's own text output (FreeType, the fonts the game uses); and each
// fighter has one name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/enemyUni.h"
#include "engine/globalUni.h"
#include "engine/mapUni.h"
#include "gfx/K5GL2DEngineUnit.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/sdl/FtText.h"
#include "tests/support/TempDir.h"
#include "tools/datagen/DataGen.h"

namespace {

using testing_support::TempDir;

// Fonts as the game asks for them: the message window and the replay browser
// name "ＭＳ ゴシック"; every other canvas keeps the default face.
plat::FontSpec Gothic(int32_t size) { return plat::FontSpec{plat::Cp932("ＭＳ ゴシック"), size, false}; }
plat::FontSpec DefaultFace(int32_t size) { return plat::FontSpec{"", size, false}; }

std::string U(const char* utf8) { return plat::Cp932(utf8); }

class DataSetTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    datagen::GenerateAll(dir_->path());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!text.HasFont()) GTEST_SKIP() << "no Japanese gothic font installed";
  }
  static std::vector<std::string> Lines(const std::string& rel) {
    std::vector<uint8_t> f = plat::ReadWholeFile(dir_->path() + rel);
    return plat::SplitLines(std::string_view(reinterpret_cast<const char*>(f.data()), f.size()));
  }
  static std::vector<uint8_t> Bytes(const std::string& rel) { return plat::ReadWholeFile(dir_->path() + rel); }
  static std::vector<std::string> Files(const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    for (const plat::DirEntry& e : plat::ListDirectory(dir_->path() + folder))
      if (e.name.size() > ext.size() && e.name.compare(e.name.size() - ext.size(), ext.size(), ext) == 0)
        out.push_back(folder + "/" + e.name);
    std::sort(out.begin(), out.end());
    return out;
  }
  static const TempDir& Dir() { return *dir_; }

  // The display shows the frame one pixel to the right: back-buffer column
  // 319 is cut off, so a text ends at 319 at the latest.
  static constexpr int32_t kVisibleRight = 319;
  // Right end (exclusive), border included, of a text drawn at x (its border starts at x - 1).
  int32_t RightEnd(int32_t x, const std::string& s, const plat::FontSpec& f) { return x + text.TextWidth(s, f) + 1; }

  // The message window draws at x 4 in "ＭＳ ゴシック" 9 over the whole width;
  // in a stage its top row shares rows 8-20 with the time text, right-aligned
  // at 320 in the default face 9 (the widest time is 10 minutes).
  int32_t MessageLimitInAStage() {
    std::string time = U("残り時間　") + "00 : 10 \" 00";
    return 320 - text.TextWidth(time, DefaultFace(9)) - 1;
  }

  plat::sdl::FtTextRenderer text;

 private:
  static TempDir* dir_;
};
TempDir* DataSetTexts::dir_ = nullptr;

// The lines a stage puts into the message window from the data set: the
// boss's texts, the arrival and defeat lines of every enemy, the district
// lines of every map title and the names of the moves the enemies teach.
TEST_F(DataSetTexts, MessageLinesOfAStageEndLeftOfTheTimeText) {
  const int32_t limit = MessageLimitInAStage();
  ASSERT_GT(limit, 150);
  std::vector<std::string> lines;
  for (const char* f : {"text/boss1.txt", "text/boss1e.txt"})
    for (const std::string& l : Lines(f)) lines.push_back(l);
  std::vector<int32_t> taught;
  for (const std::string& rel : Files("enemy", ".edf")) {
    std::vector<uint8_t> b = Bytes(rel);
    ASSERT_EQ(b.size(), kEnemyDataSize) << rel;
    TEnemyData d;
    DecodeEnemyData(b.data(), d);
    EXPECT_FALSE(d.Name.empty()) << rel;
    lines.push_back(U("げっ、") + d.Name + U("がきた！！！"));
    lines.push_back(d.Name + U("はたおれた"));
    if (!d.IntroFile.empty())
      for (const std::string& l : Lines("text/" + d.IntroFile)) lines.push_back(l);
    if (d.SkillTaught != 0) taught.push_back(d.SkillTaught);
  }
  for (const std::string& rel : Files("map", ".map")) {
    std::vector<uint8_t> b = Bytes(rel);
    ASSERT_GE(b.size(), kMapBlockSize) << rel;
    TMapBlock block;
    DecodeMapBlock(b.data(), block);
    EXPECT_FALSE(block.Title.empty()) << rel;
    lines.push_back(block.Title + U("にやってきた"));
    lines.push_back(block.Title + U("地区をクリア"));
  }
  std::string joined;
  for (const std::string& l : Lines("text/skills.txt")) joined += l;
  const std::vector<std::string> skills = plat::SplitCommaText(joined);
  ASSERT_FALSE(taught.empty());
  for (int32_t s : {36, 41, 51}) taught.push_back(s);  // every move the player can learn
  for (int32_t s : taught) {
    ASSERT_LT(size_t(s), skills.size()) << "skill " << s << " has no name";
    EXPECT_FALSE(skills[size_t(s)].empty()) << "skill " << s;
    lines.push_back(U("必殺技「") + skills[size_t(s)] + U("」を習得した！！"));
  }
  for (const std::string& l : lines)
    EXPECT_LE(RightEnd(4, l, Gothic(9)), limit) << plat::Cp932ToUtf8(l);
}

// The talks are the opening scene's lines (no time text there): they fit the
// window's width.
TEST_F(DataSetTexts, TalkLinesFitTheMessageWindow) {
  for (int i = 0; i < 16; ++i) {
    const std::string rel = "text/talk" + std::to_string(i) + ".txt";
    for (const std::string& l : Lines(rel)) EXPECT_LE(RightEnd(4, l, Gothic(9)), kVisibleRight) << rel << ": " << plat::Cp932ToUtf8(l);
  }
}

// The browser lists a replay's map by its file name after "マップ       : ".
TEST_F(DataSetTexts, MapNamesFitTheReplayBrowserLine) {
  for (const std::string& rel : Files("map", ".map")) {
    std::string line = U("マップ       : ") + rel.substr(4);
    EXPECT_LE(RightEnd(60, line, Gothic(9)), kVisibleRight) << rel;
  }
}

// Texts the game draws over pictures of the data set lie on one plain box of
// the picture: under every pixel of the text and its border the picture has
// the colour found at the text's first pixel.
class TextBoxes : public DataSetTexts {
 protected:
  void ExpectOnOneBox(const std::string& sheet, int32_t left, int32_t top, int32_t x, int32_t y,
                      const std::string& s, const plat::FontSpec& f) {
    auto engine = MakeEngine8();
    auto surface = engine->CreateSurface(0, 0);
    surface->LoadFromFile(plat::ResolvePath(Dir().path() + "graphics/" + sheet));
    const int32_t w = text.TextWidth(s, f), h = text.TextHeight(s, f);
    const int32_t box = engine->GetPixel(surface.get(), left + x, top + y);
    int32_t off = 0;
    for (int32_t j = y - 1; j <= y + h; ++j)
      for (int32_t i = x - 1; i <= x + w; ++i) off += engine->GetPixel(surface.get(), left + i, top + j) != box;
    EXPECT_EQ(off, 0) << sheet << ": " << plat::Cp932ToUtf8(s) << " at (" << x << ", " << y << "), " << w
                      << " px wide";
  }
};

// The selection card (panel.bmp, drawn at x 140): the profile strings of the
// four characters at their offsets, in the default face 10.
TEST_F(TextBoxes, SelectionCardStringsStayOnTheirPlates) {
  struct Profile {
    const char *name, *style, *line1, *line2, *line3;
  };
  const Profile profiles[] = {
      {"リモカ", "パンチ系", "すごいスピーカー", "へヴィだぜ！！", ""},
      {"ツバキ", "キック系", "富と名誉", "かかってこいよ！！", ""},
      {"ジン", "肉体系", "チョウランとか", "うざいよ、オマエ", ""},
      {"ユズ", "飛び道具系", "特になし", "見た目で選んで、", "何が悪いの？"},
  };
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(U(profiles[i].name), CharDisplayName(CharGraphic[size_t(i)])) << i;
  for (const Profile& p : profiles) {
    const struct {
      const char* s;
      int32_t x, y;
    } rows[] = {{p.name, 9, 6}, {p.style, 80, 28}, {p.line1, 80, 44}, {p.line2, 30, 75}, {p.line3, 30, 91}};
    for (const auto& r : rows) {
      if (*r.s == 0) continue;
      ExpectOnOneBox("panel.bmp", 0, 0, r.x, r.y, U(r.s), DefaultFace(10));
      EXPECT_LE(140 + RightEnd(r.x, U(r.s), DefaultFace(10)), kVisibleRight) << r.s;
    }
  }
}

// The status panel writes the fighter's name at (70, 3) in the default face 8
// onto the strip of system.bmp (drawn from its (48, 168) at x 48).
TEST_F(TextBoxes, FighterNamesStayOnTheStatusPanelsNamePlate) {
  for (int32_t i = 0; i < 4; ++i) ExpectOnOneBox("system.bmp", 0, 168, 70, 3, CharName(i), DefaultFace(8));
}

// The selection screen and the browser name a fighter by its graphic, the
// status panel and the run log by its row: the same name.
TEST(FighterNames, OneNamePerFighterEverywhere) {
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(CharName(i).empty()) << i;
    EXPECT_EQ(CharName(i), CharDisplayName(CharGraphic[size_t(i)])) << i;
  }
  EXPECT_EQ(CharName(4), "");
}

}  // namespace
