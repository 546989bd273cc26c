// A fighter whose sprite sheet is missing is not drawn, and the run log says
// which file, once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/StringList.h"
#include "tests/actors/FighterFixture.h"

namespace {

using charafx::CharaTest;
using charafx::LogChara;

// The fixture puts two fighter sheets and the effects sheet on disk, so a test makes a sheet
// missing simply by giving a fighter some other file name.
class MissingSheetTest : public CharaTest {
 protected:
  void SetUp() override {
    // The bitmaps are written before MakeWorld, so they are already in place when the world is
    // made.
    env.dir.Write("graphics/SP05.BMP", worldfx::Bitmap(64, 32, [](int32_t, int32_t) { return uint8_t(10); }));
    env.dir.Write("graphics/FACE_S.BMP", worldfx::Bitmap(96, 52, [](int32_t, int32_t) { return uint8_t(20); }));
    env.dir.Write("graphics/effects.bmp", worldfx::Bitmap(32, 8, [](int32_t, int32_t) { return uint8_t(30); }));
    MakeWorld();
  }
  std::vector<std::string> ErrLines() {
    std::vector<std::string> out;
    // A line counts when "ERR" stands at its very start. The log is in code page 932, so lines are
    // turned into UTF-8 to compare equal to the literals in this file.
    for (const std::string& l : plat::SplitLines(env.RunLog()))
      if (l.rfind("ERR", 0) == 0) out.push_back(plat::Cp932ToUtf8(l));
    return out;
  }
};

TEST_F(MissingSheetTest, OneErrLineNamesEachMissingSheetOfAFighter) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    const char* body;
    const char* face;
    V lines;
  };
  // Each case uses missing names that no earlier case used, because a name already reported is not
  // reported again, even for a new fighter.
  const Case cases[] = {
      {"both sheets there", "SP05.BMP", "FACE_S.BMP", V{}},
      {"body sheet missing", "SP07.BMP", "FACE_S.BMP", V{"ERR:ビットマップSP07.BMPが見つかりません"}},
      {"face sheet missing", "SP05.BMP", "NOFACE.BMP", V{"ERR:ビットマップNOFACE.BMPが見つかりません"}},
      {"both missing", "SP09.BMP", "NOFACE2.BMP",
       V{"ERR:ビットマップSP09.BMPが見つかりません", "ERR:ビットマップNOFACE2.BMPが見つかりません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the log leaves each case with its own lines.
    env.dir.Write(kRunLog, "");
    LogChara* f = AddChara(100, 0, 50);
    f->BodySheet = c.body;
    f->FaceSheet = c.face;
    // Five draws against one expected line per sheet show that the report is not repeated on each
    // frame.
    for (int frame = 0; frame < 5; ++frame) f->Draw();
    EXPECT_EQ(ErrLines(), c.lines);
    f->Dead = true;
    Step(16);
  }
}

TEST_F(MissingSheetTest, ASheetChangedToAnotherMissingFileIsNamedToo) {
  LogChara* f = AddChara(100, 0, 50);
  f->BodySheet = "SP03.BMP";
  f->Draw();
  f->BodySheet = "SP05.BMP";
  f->Draw();
  // Going back to a sheet already reported, with a found one in between, must add no second line.
  f->BodySheet = "SP03.BMP";
  f->Draw();
  f->BodySheet = "SP_BN.BMP";
  f->Draw();
  EXPECT_EQ(ErrLines(), (std::vector<std::string>{"ERR:ビットマップSP03.BMPが見つかりません",
                                                  "ERR:ビットマップSP_BN.BMPが見つかりません"}));
}

TEST_F(MissingSheetTest, FightersSharingAMissingSheetLogOneLine) {
  LogChara* a = AddChara(100, 0, 50);
  LogChara* b = AddChara(140, 0, 50);
  a->BodySheet = "SP07.BMP";
  b->BodySheet = "sp07.bmp";  // the same file, spelt another way
  for (int frame = 0; frame < 3; ++frame) {
    a->Draw();
    b->Draw();
  }
  // One spawned later, after the first ones are gone.
  a->Dead = true;
  b->Dead = true;
  Step(16);
  LogChara* c = AddChara(100, 0, 50);
  c->BodySheet = "SP07.BMP";
  c->Draw();
  EXPECT_EQ(ErrLines(), (std::vector<std::string>{"ERR:ビットマップSP07.BMPが見つかりません"}));
}

}  // namespace
