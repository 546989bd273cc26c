// The lines that tell the player a file was not saved are CP932 text and fit
// where the game draws them, measured with the game's own text output.
#include <gtest/gtest.h>

#include <string>

#include "actors/ScoreTally.h"
#include "engine/PlayerNotices.h"
#include "platform/Cp932.h"
#include "platform/sdl/FtText.h"

namespace {

const char* const kNotices[] = {kReplayNotSavedText, kScoresNotSavedText, kScreenshotNotSavedText};

class NoticeTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!text.HasFont()) GTEST_SKIP() << "no Japanese gothic font installed";
  }
  plat::sdl::FtTextRenderer text;
};

TEST(NoticeTextsEncoding, EveryLineIsCp932) {
  for (const char* n : kNotices) {
    const std::string cp = plat::Cp932(n);
    EXPECT_FALSE(cp.empty()) << n;
    EXPECT_EQ(plat::Cp932ToUtf8(cp), n);
  }
}

// The message window (x 4, "ＭＳ ゴシック" 9): in a stage the line ends left
// of the time text, right-aligned at 320 in the default face 9 (the widest
// time is 10 minutes); the display cuts back-buffer column 319 off.
TEST_F(NoticeTexts, LinesFitTheMessageWindowLeftOfTheTimeText) {
  const plat::FontSpec gothic{plat::Cp932("ＭＳ ゴシック"), 9, false};
  const int32_t time = text.TextWidth(plat::Cp932("残り時間　") + "00 : 10 \" 00", plat::FontSpec{"", 9, false});
  const int32_t limit = 320 - time - 1;
  for (const char* n : kNotices) EXPECT_LE(4 + text.TextWidth(plat::Cp932(n), gothic) + 1, limit) << n;
}

// The ranking: all three lines centred under the table in the default face
// 9, one below the other, within the rows the play view shows (to 199).
TEST_F(NoticeTexts, AllLinesFitUnderTheRanking) {
  const plat::FontSpec face{"", 9, false};
  for (const char* n : kNotices) {
    const std::string s = plat::Cp932(n);
    EXPECT_LE(text.TextWidth(s, face) + 2, 319) << n;
    EXPECT_LE(text.TextHeight(s, face) + 1, TRankingView::kNoticeStep) << n;
  }
  const int32_t last = TRankingView::kNoticeTop + TRankingView::kNoticeStep * 2;
  EXPECT_LE(last + text.TextHeight(plat::Cp932(kNotices[0]), face) + 1, 200);
}

}  // namespace
