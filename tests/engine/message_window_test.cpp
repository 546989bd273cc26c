#include <gtest/gtest.h>

#include <algorithm>

#include "engine/PlayerNotices.h"
#include "platform/Cp932.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

// Records every text output: position, text, colour.
class TextLog : public plat::ITextRenderer {
 public:
  struct Call {
    int32_t x, y;
    std::string text;
    plat::ColorRef color;
  };
  void TextOut(plat::Image8&, int32_t x, int32_t y, std::string_view cp932, const plat::FontSpec& font,
               plat::ColorRef color) override {
    calls.push_back({x, y, std::string(cp932), color});
    faces.push_back(font.face);
  }
  int32_t TextWidth(std::string_view s, const plat::FontSpec&) override { return int32_t(s.size()) * 6; }
  int32_t TextHeight(std::string_view, const plat::FontSpec&) override { return 12; }
  // Texts drawn in the line colour (the last of each bordered output).
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (size_t i = 4; i < calls.size(); i += 5) out.push_back(calls[i].text);
    return out;
  }
  std::vector<Call> calls;
  std::vector<std::string> faces;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    k5::SetTextRenderer(&text);
    world = env.MakeWorld();
    box = world->MessageBox;
  }
  void TearDown() override { world.reset(); }
  // One world frame of delta ms.
  void Frame(int32_t delta) {
    env.Clock().now += uint32_t(delta);
    world->FrameStep(true);
  }
  // Frames until the window is idle; false after the limit.
  bool RunUntilIdle(int32_t delta, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      Frame(delta);
      if (box->State == mbIdle && box->Lines().empty()) return true;
    }
    return false;
  }
  uint8_t LayerPixel(TK5GL2DSurface* s, int32_t x, int32_t y) {
    return uint8_t(world->Engine->GetPixel(s, x, y) & 0xFF);
  }

  WorldEnv env;
  TextLog text;
  std::unique_ptr<TMoverList> world;
  TMessageBox* box = nullptr;
};

TEST(LeadBytes, ScannedFromTheStartOfTheText) {
  const std::string me = plat::Cp932("メ");  // 83 81: the trail byte lies in the lead range
  ASSERT_EQ(me, "\x83\x81");
  EXPECT_TRUE(IsLeadByteAt(me, 0));
  EXPECT_FALSE(IsLeadByteAt(me, 1));
  const std::string s = "a" + me + me + plat::Cp932("ソ") + "b";  // ソ = 83 5C
  const bool lead[] = {false, true, false, true, false, true, false, false};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(IsLeadByteAt(s, i), lead[i]) << i;
  EXPECT_FALSE(IsLeadByteAt(s, 8));
  EXPECT_FALSE(IsLeadByteAt(s, 100));
  EXPECT_FALSE(IsLeadByteAt(s, -1));
  EXPECT_TRUE(IsLeadByteAt("a\x83", 1));  // a lead byte cut off at the end
}

TEST_F(MessageBoxTest, CreationState) {
  EXPECT_EQ(box->State, mbTyping);
  EXPECT_EQ(box->Shown, 1);
  EXPECT_EQ(box->FixedPos.X, 1000);
  EXPECT_EQ(box->FixedPos.Y, 0);
  EXPECT_EQ(box->Row, 0);
  EXPECT_EQ(box->LinesDone, 0);
  EXPECT_EQ(box->SpeedX, 20);
  EXPECT_EQ(box->SpeedY, 48);
  EXPECT_EQ(box->DirX, 1);
  EXPECT_EQ(box->DirY, 1);
  EXPECT_EQ(box->Layer, 80000000);
  EXPECT_EQ(box->Name, plat::Cp932("メッセージボックス"));
  ASSERT_NE(box->LayerA(), nullptr);
  ASSERT_NE(box->LayerB(), nullptr);
  EXPECT_EQ(box->LayerA()->GetWidth(), 320);
  EXPECT_EQ(box->LayerA()->GetHeight(), 40);
  EXPECT_EQ(box->LayerB()->GetTransparentColor(), 0);
}

TEST_F(MessageBoxTest, ThreeLinesTypeScrollAndLeaveTheWindowIdle) {
  box->AddLines({"first", "second line", "3"});
  int32_t maxRow = 0;
  std::vector<int32_t> doneWhenDeleted;  // LinesDone whenever a line is deleted
  size_t lines = box->Lines().size();
  for (int i = 0; i < 2000 && !(box->State == mbIdle && box->Lines().empty()); ++i) {
    Frame(16);
    maxRow = std::max(maxRow, box->Row);
    if (box->Lines().size() != lines) {
      lines = box->Lines().size();
      doneWhenDeleted.push_back(box->LinesDone);
      EXPECT_EQ(box->Row, 2);
    }
  }
  ASSERT_EQ(box->State, mbIdle);
  // Every queued line was drawn, in order.
  std::vector<std::string> firsts;
  for (const std::string& t : text.Lines())
    if (firsts.empty() || firsts.back() != t) firsts.push_back(t);
  EXPECT_EQ(firsts, (std::vector<std::string>{"first", "second line", "3"}));
  // The third end deletes the oldest line; two ends without text clear the rest.
  EXPECT_EQ(doneWhenDeleted, (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(box->LinesDone, 5);
  EXPECT_EQ(maxRow, 2);
  Frame(16);
  EXPECT_EQ(box->Row, 0);
  EXPECT_EQ(box->Shown, 1);

  // Lines added to an idle window start at the next update.
  box->AddLines({"again"});
  Frame(16);
  EXPECT_EQ(box->State, mbTyping);
}

TEST_F(MessageBoxTest, TheLineIsDrawnBorderedAtTheBottomRow) {
  world->Pal->WorkPalette[28] = plat::PaletteEntry{10, 20, 30, 0};
  box->AddLinesColored({"hi"}, 0x00FF00);
  Frame(16);  // queued before the first frame: typed, not lost
  ASSERT_EQ(text.calls.size(), 5u);
  const int32_t xs[5] = {5, 3, 4, 4, 4}, ys[5] = {26, 26, 27, 25, 26};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(text.calls[i].x, xs[i]);
    EXPECT_EQ(text.calls[i].y, ys[i]);
    EXPECT_EQ(text.calls[i].text, "hi");
    EXPECT_EQ(text.calls[i].color, i < 4 ? 0x1E140Au : 0x00FF00u);
  }
  EXPECT_EQ(text.faces[0], plat::Cp932("ＭＳ ゴシック"));
  EXPECT_EQ(box->LinesDone, 0);
}

// A line ends when Shown passes LineLen: a line without text takes the time
// of 8 bytes at any frame rate and typing speed.
TEST_F(MessageBoxTest, AnEmptyLineTakesTheTimeOfEightBytes) {
  struct Case {
    int32_t delta, speed, updates;  // updates until the line ends
  };
  for (const Case& c : {Case{16, 20, 25}, Case{60, 20, 7}, Case{80, 20, 5}, Case{16, 15, 34}}) {
    box->Reset();
    box->LinesDone = 0;
    box->SpeedX = c.speed;
    box->AddLines({""});
    int n = 0;
    while (box->LinesDone == 0 && n < 1000) {
      Frame(c.delta);
      ++n;
    }
    EXPECT_EQ(n, c.updates) << c.delta << " ms, " << c.speed << " bytes/s";
    RunUntilIdle(c.delta);
  }
  EXPECT_TRUE(text.calls.empty());
}

// On a frame that reveals a byte Draw sets LineLen to the line's length, on
// the others to 8: at 80 ms every frame reveals one, so a long line is typed
// to its end.
TEST_F(MessageBoxTest, LongLinesRunToTheirEndWhenEveryFrameRevealsAByte) {
  box->AddLines({"abcdefghijklmnopqrst"});  // 20 bytes
  int n = 0;
  while (box->LinesDone == 0 && n < 100) {
    Frame(80);
    ++n;
  }
  EXPECT_EQ(n, 13);  // Shown = 21 at the 13th update
  // At 16 ms most frames reveal nothing and the line ends after 9 bytes.
  box->Reset();
  box->LinesDone = 0;
  box->AddLines({"abcdefghijklmnopqrst"});
  n = 0;
  while (box->LinesDone == 0 && n < 100) {
    Frame(16);
    ++n;
  }
  EXPECT_EQ(n, 25);
}

TEST_F(MessageBoxTest, ADoubleByteCharacterIsNotDrawnWhileOnlyItsFirstByteIsRevealed) {
  box->AddLines({plat::Cp932("メ")});
  std::vector<std::pair<int32_t, size_t>> seen;  // Shown, outputs drawn in that frame
  for (int i = 0; i < 12 && box->LinesDone == 0; ++i) {
    const size_t before = text.calls.size();
    Frame(16);
    seen.emplace_back(box->Shown, text.calls.size() - before);
  }
  for (auto [shown, drawn] : seen) {
    if (shown == 1) {
      EXPECT_EQ(drawn, 0u);
    }
  }
  bool drawnAtTwo = false;
  for (auto [shown, drawn] : seen) drawnAtTwo |= shown == 2 && drawn == 5;
  EXPECT_TRUE(drawnAtTwo);
  EXPECT_EQ(box->LinesDone, 1);  // ended when Shown passed its 2 bytes
}

TEST_F(MessageBoxTest, ResetClearsLayerAButTheNextScrollBringsBackLayerB) {
  world->Engine->SetPixel(box->LayerB(), 7, 20, 33);
  world->Engine->SetPixel(box->LayerA(), 7, 30, 44);
  box->AddLines({"x"});
  box->Reset();
  EXPECT_TRUE(box->Lines().empty());
  EXPECT_EQ(box->LineColors().Count(), 0);
  EXPECT_EQ(LayerPixel(box->LayerA(), 7, 30), 0);
  EXPECT_EQ(LayerPixel(box->LayerB(), 7, 20), 33);
  ASSERT_TRUE(RunUntilIdle(16));
  EXPECT_EQ(LayerPixel(box->LayerA(), 7, 8), 33);  // moved up one 12-px row
  EXPECT_EQ(LayerPixel(box->LayerA(), 7, 20), 0);
  EXPECT_EQ(box->LinesDone, 0);
}

TEST_F(MessageBoxTest, WindowIsDrawnColourKeyedAtRowEight) {
  for (int32_t x = 0; x < 320; ++x) world->Engine->SetPixel(world->BackBuffer.get(), x, 13, 3);
  world->Engine->SetPixel(box->LayerA(), 5, 5, 44);
  box->Draw();
  EXPECT_EQ(LayerPixel(world->BackBuffer.get(), 5, 13), 44);
  EXPECT_EQ(LayerPixel(world->BackBuffer.get(), 6, 13), 3);
}

TEST_F(MessageBoxTest, LayoutFlagsDecideUpdateAndDraw) {
  struct Case {
    bool panel, force, enabled, updated, drawn;
  };
  const Case cases[] = {
      {true, false, true, true, true},   {false, false, true, false, false}, {false, true, true, true, true},
      {true, false, false, true, false}, {false, true, false, true, false},
  };
  for (const Case& c : cases) {
    world->PanelLayout = c.panel;
    world->ForceMessageBox = c.force;
    world->MessageBoxEnabled = c.enabled;
    world->Engine->SetPixel(box->LayerA(), 5, 5, 44);
    const int32_t before = box->FixedPos.X;
    box->State = mbTyping;
    Frame(16);
    EXPECT_EQ(box->FixedPos.X != before, c.updated) << c.panel << c.force << c.enabled;
    EXPECT_EQ(LayerPixel(world->BackBuffer.get(), 5, 13) == 44, c.drawn) << c.panel << c.force << c.enabled;
  }
  // An inactive window is not updated.
  world->PanelLayout = true;
  box->Active = false;
  const int32_t before = box->FixedPos.X;
  Frame(16);
  EXPECT_EQ(box->FixedPos.X, before);
}

TEST_F(MessageBoxTest, TextFilesAreLoadedFromTheFolderTested) {
  env.dir.Write("text/talk0.txt", "one\r\ntwo\r\n");
  env.dir.Write("enemy/Boss.txt", "defeated\r\n");
  box->AddLinesColored({"keep"}, 0x0000FF);
  box->AddTextFile("talk0.txt");
  box->AddTextFile("none.txt");
  EXPECT_EQ(box->Lines(), (std::vector<std::string>{"keep", "one", "two"}));
  EXPECT_EQ(box->LineColors().GetColor(0), 0x0000FF);
  EXPECT_EQ(box->LineColors().GetColor(2), 0xFFFFFF);
  EXPECT_EQ(box->LineColors().GetColor(9), 0xFFFFFF);

  box->Row = 1;
  box->LoadText(EnemyDir, "boss.txt");  // a file of the enemy folder, found ignoring case
  EXPECT_EQ(box->Lines(), (std::vector<std::string>{"defeated"}));
  EXPECT_EQ(box->Row, 0);
  EXPECT_EQ(box->Shown, 1);
  box->LoadText(EnemyDir, "none.txt");
  box->LoadText(EnemyDir, "");
  EXPECT_EQ(box->Lines(), (std::vector<std::string>{"defeated"}));

  box->SetTypeSound("po.wav");
  EXPECT_EQ(box->TypeSound, "po.wav");
  box->SetShown(5);
  EXPECT_EQ(box->Shown, 5);
}

// Lines for the player about files not saved go into a running window that
// is shown (the play's), or one the caller asks to show (the title's); they
// wait while the window is stopped (the tally) or not shown, and a line that
// is already waiting is not queued twice.
TEST_F(MessageBoxTest, PlayerNoticesWaitForAShownRunningWindow) {
  const std::string a = plat::Cp932(kReplayNotSavedText);
  const std::string b = plat::Cp932(kScreenshotNotSavedText);
  TakePlayerNotices();
  EXPECT_FALSE(ShowPlayerNotices(*world));
  TellPlayer(a);
  TellPlayer(a);
  TellPlayer(b);
  box->Active = false;
  EXPECT_FALSE(ShowPlayerNotices(*world, true));
  box->Active = true;
  world->PanelLayout = false;
  EXPECT_FALSE(ShowPlayerNotices(*world));
  EXPECT_FALSE(world->ForceMessageBox);
  EXPECT_TRUE(PlayerNoticesWaiting());
  EXPECT_TRUE(ShowPlayerNotices(*world, true));
  EXPECT_TRUE(world->ForceMessageBox);
  EXPECT_EQ(box->Lines(), (std::vector<std::string>{a, b}));
  EXPECT_FALSE(PlayerNoticesWaiting());
  // Typed as any line of the window (drawn again on each frame that reveals a byte).
  ASSERT_TRUE(RunUntilIdle(16));
  std::vector<std::string> typed = text.Lines();
  typed.erase(std::unique(typed.begin(), typed.end()), typed.end());
  EXPECT_EQ(typed, (std::vector<std::string>{a, b}));
  world->PanelLayout = true;
  world->ForceMessageBox = false;
  TellPlayer(a);
  EXPECT_TRUE(ShowPlayerNotices(*world));
  EXPECT_EQ(box->Lines(), std::vector<std::string>{a});
}

}  // namespace
