// The rotate-zoom background and the replay browser on a headless world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ReplayFile.h"
#include "platform/Cp932.h"
#include "platform/StringList.h"
#include "shell/RotateZoomBackground.h"
#include "shell/ReplayViewer.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"

namespace {

using worldfx::Bitmap;
using worldfx::WorldEnv;

// Texel (column c, row r) of the fixture texture.
uint8_t Texel(int32_t c, int32_t r) { return uint8_t((c * 7 + r * 13) & 0xFF); }

// Each test gets its own directory, world environment and mode stack. SetUp leaves the save folder
// empty, so a browser built before a WriteReplay call lists no files.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/tex5.bmp", Bitmap(256, 128, Texel));
    env.dir.Write("graphics/SP05.bmp", Bitmap(16, 16, [](int32_t, int32_t) { return uint8_t(0); }));
    env.dir.MakeDir("save");
    BuildSinTables();
  }
  // Writes a replay whose FrameCount always matches the frames given. With the default of no
  // frames the file still counts as playable, so tests that only browse can leave them out.
  void WriteReplay(const std::string& name, int32_t score, int32_t endClock, int32_t character,
                   const std::vector<TReplayFrame>& frames = {}) {
    TReplayHeader h;
    h.FrameCount = int32_t(frames.size());
    h.Version = 103;
    h.Score = score;
    h.EndClock = endClock;
    h.Character = character;
    h.MapName = "test03a.map";
    h.Kills = 4;
    WriteReplayFile(env.dir / ("save/" + name), h, frames);
  }
  // A replay of many varied frames, written whole, then cut to its first
  // half: the header still inflates, the frames do not.
  void WriteTruncatedReplay(const std::string& name) {
    std::vector<TReplayFrame> frames(600);
    // A fixed seed gives the same bytes on every run. The scattered values compress badly, so the
    // frame data stays long and half the file still holds the whole header; 600 equal frames would
    // shrink to very little.
    uint32_t x = 12345;
    for (TReplayFrame& f : frames) {
      x = x * 1103515245u + 12345u;
      f.Input = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x), 0};
      f.Step = int32_t(x % 81);
    }
    WriteReplay(name, 4321, 12000, 0, frames);
    const std::string bytes = env.dir.Read("save/" + name);
    env.dir.Write("save/" + name, bytes.substr(0, bytes.size() / 2));
  }
  // Queues one input state with a single button or direction on. Nothing happens until the next
  // Run reads it.
  void Press(int state) {
    plat::StateSet s{};
    plat::SetState(s, state, true);
    env.hp.scriptedInput->Queue(s);
  }
  WorldEnv env;
  TIntStack stack;
  // Declared after stack because it holds on to it: members are destroyed in reverse order, so
  // this one goes first.
  ScopedModeStack useStack{stack};
};

TEST_F(BrowserTest, RotZoomerAtAngleZeroShowsTheTextureMirroredAndLeavesTheBorderRows) {
  auto world = env.MakeWorld();
  auto* rz = new TRotZoomer(world.get());
  world->AddMover(rz);
  ASSERT_TRUE(rz->TextureUsable());
  uint8_t* bits = world->BackBuffer->GetBits();
  int32_t pitch = world->BackBuffer->GetPitch();
  // Fills 320 pixels a row and steps by pitch, which may be wider. The value 201 marks pixels that
  // Draw left alone.
  for (int32_t y = 0; y < 240; ++y) std::fill(bits + y * pitch, bits + y * pitch + 320, uint8_t(201));
  rz->U = 5;
  rz->V = 9;
  rz->Angle = 0;
  rz->Zoom = 64;
  rz->Draw();
  // At angle 0, V picks the column, falling as x grows, and U picks the row. For r = -99 and x =
  // 319 the column is (9 + 159 - 319) & 255 = 105 and the row (5 - 99) & 127 = 34.
  for (int32_t r : {-99, 0, 37, 100})
    for (int32_t x : {0, 1, 159, 200, 319})
      ASSERT_EQ(bits[(131 + r) * pitch + x], Texel((9 + 159 - x) & 255, (5 + r) & 127)) << r << " " << x;
  // Rows 31 and 232 lie just outside the drawn band of 32 to 231. Had the pattern run on into
  // them, x = 10 would read 255 and 180 here, not 201.
  EXPECT_EQ(bits[31 * pitch + 10], 201);
  EXPECT_EQ(bits[232 * pitch + 10], 201);
}

TEST_F(BrowserTest, RotZoomerMovesAndWrapsTheAngle) {
  auto world = env.MakeWorld();
  auto* rz = new TRotZoomer(world.get());
  world->AddMover(rz);
  rz->Delta = 1000;
  rz->Move();
  EXPECT_EQ(rz->U, 224);  // 160 + 64 px/s
  EXPECT_EQ(rz->Zoom, 64);
  EXPECT_EQ(rz->Angle, 132);  // 100 + 32 a second
  rz->Delta = 29000;
  rz->Move();
  rz->Draw();
  // Thirty seconds in all: 100 + 960 = 1060, which wraps to 36. It is checked after both Move and
  // Draw.
  EXPECT_EQ(rz->Angle, (100 + 32 * 30) & 1023);
}

TEST_F(BrowserTest, MissingTextureDrawsNothing) {
  // Must come before the zoomer is built, so that it finds no texture. Draw then has to return
  // normally, and the run log names the file.
  std::remove((env.dir / "graphics/tex5.bmp").c_str());
  auto world = env.MakeWorld();
  auto* rz = new TRotZoomer(world.get());
  world->AddMover(rz);
  rz->Draw();
  EXPECT_NE(env.RunLog().find("ERR:tex5.bmp"), std::string::npos);
}

TEST_F(BrowserTest, BrowsesWrapsAndShowsTheDetails) {
  for (int i = 0; i < 5; ++i) WriteReplay(NumberedReplayName(i), 1000 * i, 83456, 1);
  TReplayViewMode mode;
  // CurrentGame points at a local object, so each test clears it before the mode goes out of
  // scope.
  CurrentGame = &mode;
  auto* list = dynamic_cast<TReplayInfoList*>(mode.Movers->ObjectAt(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Files.size(), 5u);
  EXPECT_EQ(ReplayFileName, "RE_000.rec");
  std::vector<std::string> lines = list->DetailLines();
  // EndClock is in milliseconds: 83456 is shown as seconds rounded to two places.
  EXPECT_EQ(plat::Cp932ToUtf8(lines[5]), "プレイ時間   : 83.46 秒");
  EXPECT_EQ(plat::Cp932ToUtf8(lines[3]), "キャラクター : " + plat::Cp932ToUtf8(CharDisplayName(CharGraphic[1])));
  Press(plat::isLeft);
  mode.Run();
  EXPECT_EQ(list->Index, 4);
  EXPECT_EQ(ReplayFileName, "RE_004.rec");
  // Scores are 1000 times the file number, so 4000 proves the header was read again for the new
  // choice.
  EXPECT_EQ(list->Header.Score, 4000);
  Press(plat::isRight);
  mode.Run();
  mode.Run();
  EXPECT_EQ(list->Index, 0);
  Press(plat::IsButton(1));
  mode.Run();
  EXPECT_TRUE(mode.Finished);
  // The list pointer belongs to Movers and must not be used after this.
  mode.Movers.reset();
  CurrentGame = nullptr;
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{12}));
  EXPECT_EQ(ReplayFileName, "RE_000.rec");
}

TEST_F(BrowserTest, EscapeOrNoFilesLeadToTheTitle) {
  {
    TReplayViewMode mode;
    CurrentGame = &mode;
    mode.Run();  // a key held into a new mode is no press
    Press(plat::IsButton(1));
    mode.Run();
    EXPECT_TRUE(mode.Finished);
    CurrentGame = nullptr;
  }
  EXPECT_EQ(stack.Pop(), 1);
  // Written only now: the first browser had to find no files, while this one has a playable file
  // and leaves because of button 8.
  WriteReplay("RE_000.rec", 5, 1, 0);
  {
    TReplayViewMode mode;
    CurrentGame = &mode;
    mode.Run();
    Press(plat::IsButton(8));
    mode.Run();
    CurrentGame = nullptr;
  }
  EXPECT_EQ(stack.Pop(), 1);
}

// Files that cannot be played are marked in the list and refused on the
// spot: the browser stays, saying so, until Escape or another file.
TEST_F(BrowserTest, DamagedFilesAreMarkedAndRefusedWhereTheyAreChosen) {
  env.dir.Write("save/RE_000.rec", "junk");
  WriteTruncatedReplay("RE_001.rec");
  WriteReplay("RE_002.rec", 5, 1, 9);  // a character outside the table
  TReplayViewMode mode;
  CurrentGame = &mode;
  auto* list = dynamic_cast<TReplayInfoList*>(mode.Movers->ObjectAt(0));
  ASSERT_EQ(list->Files.size(), 3u);
  // Held as UTF-8, while the detail lines and drawn text are CP932, so each comparison converts
  // one side.
  const std::string unplayable = TReplayInfoList::kUnplayable;
  struct Case {
    bool readable, playable;
    const char* score;
  } cases[] = {{false, false, "得点         : ?"}, {true, false, "得点         : 4321"}, {true, true, "得点         : 5"}};
  mode.Run();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(list->Index, int32_t(i));
    EXPECT_EQ(list->HeaderReadable, cases[i].readable);
    EXPECT_EQ(list->Playable, cases[i].playable);
    const std::vector<std::string> lines = list->DetailLines();
    EXPECT_EQ(plat::Cp932ToUtf8(lines[2]), cases[i].score);
    EXPECT_EQ(plat::Cp932ToUtf8(lines[1]), cases[i].playable ? "" : unplayable);
    if (i == 2) {
      EXPECT_EQ(plat::Cp932ToUtf8(lines[3]), "キャラクター : ?");
    }
    if (!cases[i].playable) {
      // Forget earlier text, so the search below finds only what the refused press itself caused
      // to be drawn.
      env.Text().drawn.clear();
      Press(plat::IsButton(1));
      mode.Run();
      EXPECT_FALSE(mode.Finished);
      EXPECT_NE(std::find(env.Text().drawn.begin(), env.Text().drawn.end(), plat::Cp932(unplayable)),
                env.Text().drawn.end());
    }
    // After the third file this wraps round to RE_000.rec, so the browser is left with the junk
    // file selected.
    Press(plat::isRight);
    mode.Run();
  }
  EXPECT_NE(env.RunLog().find("ERR:"), std::string::npos);
  Press(plat::IsButton(8));
  mode.Run();
  EXPECT_TRUE(mode.Finished);
  mode.Movers.reset();
  CurrentGame = nullptr;
  EXPECT_EQ(stack.Pop(), 1);
  EXPECT_EQ(ReplayFileName, "");
}

}  // namespace
