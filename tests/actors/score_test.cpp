// Score tally, name entry, high-score file, ranking views and the clear timer
// in a headless world with a fixed frame step and scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "actors/DamageNumbers.h"
#include "actors/ScoreTally.h"
#include "engine/GameMode.h"
#include "engine/PlayerNotices.h"
#include "platform/Cp932.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"
#include "tests/support/WriteFailures.h"

namespace {

// "system.bmp": digit set A colour 10, set B colour 20, labels 9, the
// background tile 7, the rest (and the colour key at (0, 0)) 0.
uint8_t SystemPixel(int32_t x, int32_t y) {
  if (y >= 320 && y < 336) return x < 120 ? 10 : 20;
  if (x >= 192 && x < 208 && y >= 64 && y < 80) return 7;
  if (x >= 128 && x < 208 && y >= 256 && y < 304) return 9;
  return 0;
}

// "fonts.bmp": the entry's glyphs 30, the ranking's normal names 40 and
// highlighted names 50; (0, 0) is the colour key.
uint8_t FontPixel(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  return y < 48 ? 30 : y < 96 ? 40 : 50;
}

plat::StateSet With(std::initializer_list<int> states) {
  plat::StateSet s{};
  for (int n : states) plat::SetState(s, n, true);
  return s;
}
const plat::StateSet kIdle{};
const plat::StateSet kPunch = With({plat::IsButton(1)});

std::array<uint8_t, 8> Blank() {
  std::array<uint8_t, 8> n;
  n.fill(kBlankGlyph);
  return n;
}

class ScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.dir.Write("graphics/system.bmp", worldfx::Bitmap(240, 336, SystemPixel));
    env.dir.Write("graphics/fonts.bmp", worldfx::Bitmap(252, 144, FontPixel));
    env.dir.MakeDir("other");
    CurrentGame = &game;
    world = env.MakeWorld();
    world->FixedDelta = true;
    world->SetDelta(16);
    Step();  // a key held into the key manager's first frame is no press
  }
  void TearDown() override {
    world.reset();
    CurrentGame = nullptr;
  }

  void Step(const plat::StateSet& s = kIdle) {
    env.hp.scriptedInput->Queue(s);
    world->FrameStep(true);
  }
  void Press(const plat::StateSet& s) {
    Step(s);
    Step();
  }
  template <class T>
  std::vector<T*> All() const {
    return worldfx::AllOf<T>(*world);
  }
  template <class T>
  T* Find() const {
    std::vector<T*> all = All<T>();
    return all.empty() ? nullptr : all.front();
  }
  uint8_t Px(int32_t x, int32_t y) const {
    return world->BackBuffer->GetBits()[y * world->BackBuffer->GetPitch() + x];
  }
  std::string ScoreFile() const { return env.dir.Read("other/score.dat"); }
  void WriteTable(const TScoreTable& t) { SaveScoreTable(OtherDir + kScoreFileName, t); }
  TScoreTable FileTable() const {
    std::string b = ScoreFile();
    EXPECT_EQ(b.size(), size_t(kScoreFileSize));
    b.resize(size_t(kScoreFileSize));
    return DecodeScoreTable(reinterpret_cast<const uint8_t*>(b.data()));
  }
  TNameEntry* AddEntry(int32_t score) {
    TNameEntry* e = new TNameEntry(world.get(), score);
    world->AddMover(e);
    return e;
  }
  static void Put(TNameEntry* e, int32_t col, int32_t row) {
    e->FixedPos.X = col * 1000;
    e->FixedPos.Z = row * 1000;
    e->Pos.X = col;
    e->Pos.Z = row;
  }

  worldfx::WorldEnv env;
  TIntStack stack;
  ScopedModeStack useStack{stack};
  TGameClass game;
  std::unique_ptr<TMoverList> world;
};

// ---- Tally ----

TEST_F(ScoreTest, TallySlidesCountsInTurnHoldsAndHandsOverToTheNameEntry) {
  worldfx::Probe* other = worldfx::AddProbe(*world, "p", nullptr);
  world->SetDelta(10);
  TPointManager* tally = new TPointManager(world.get());
  EXPECT_FALSE(other->Active);
  EXPECT_FALSE(world->MessageBox->Active);
  tally->StartTally({20000, 0, 1000});
  world->AddMover(tally);
  std::array<TPointCalc*, 3> rows = tally->Rows;
  for (TPointCalc* r : rows) EXPECT_TRUE(r->Active);

  // First frame at which each event is seen.
  int32_t counting0 = 0, falling0 = 0, done0 = 0, done1 = 0, done2 = 0, entry = 0;
  int32_t arrived[3] = {0, 0, 0};
  for (int32_t f = 1; f <= 500 && entry == 0; ++f) {
    Step();
    if (TNameEntry* e = Find<TNameEntry>()) {
      entry = f;
      EXPECT_EQ(e->Score, 21000);
      break;
    }
    for (int i = 0; i < 3; ++i)
      if (arrived[i] == 0 && rows[size_t(i)]->Arrived) arrived[i] = f;
    if (counting0 == 0 && rows[0]->Counting) counting0 = f;
    if (falling0 == 0 && rows[0]->Pos.Z < 20000) falling0 = f;
    if (done0 == 0 && rows[0]->Done) done0 = f;
    if (done1 == 0 && rows[1]->Done) done1 = f;
    if (done2 == 0 && rows[2]->Done) done2 = f;
    if (f == 100) {
      EXPECT_EQ(tally->Total, 0);
    }
    for (int i = 0; i < 3; ++i) EXPECT_LE(rows[size_t(i)]->Pos.X, 60 + 18 * i);
  }
  // 80 px/s to 60, 78, 96; row 0 starts once all three have arrived, waits
  // 500 ms and counts 800 a frame; the value-0 row is done at once; the
  // name entry follows 2 s after the last row is done.
  EXPECT_EQ(arrived[0], 75);
  EXPECT_EQ(arrived[1], 98);
  EXPECT_EQ(arrived[2], 120);
  EXPECT_EQ(counting0, 120);
  EXPECT_EQ(falling0, 172);
  EXPECT_EQ(done0, 196);
  EXPECT_EQ(done1, 197);
  EXPECT_EQ(done2, 250);
  EXPECT_EQ(entry, 450);
  EXPECT_EQ(Find<TPointManager>(), nullptr);
  EXPECT_EQ(Find<TPointCalc>(), nullptr);
}

TEST_F(ScoreTest, HoldingAButtonSpeedsTheTallyUpUntilTheNameEntry) {
  world->SetDelta(80);
  TPointManager* tally = new TPointManager(world.get());
  tally->StartTally({0, 0, 0});
  world->AddMover(tally);
  Step(kPunch);
  EXPECT_EQ(GameSpeed, 60);
  Step();
  EXPECT_EQ(GameSpeed, 10);
  env.hp.scriptedInput->idle = kPunch;
  while (Find<TNameEntry>() == nullptr) {
    world->FrameStep(true);
    ASSERT_LT(world->Time, 60000);
    if (Find<TNameEntry>() == nullptr) {
      EXPECT_EQ(GameSpeed, 60);
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GameSpeed, 10);
    world->FrameStep(true);
  }
}

TEST_F(ScoreTest, TimeOverBannerStartsTheTallyWithItsThreeValues) {
  world->SetDelta(100);
  world->AddMover(new TTimeOver(world.get(), 100, 200, 300));
  for (int i = 0; i < 32 && Find<TPointManager>() == nullptr; ++i) Step();
  TPointManager* tally = Find<TPointManager>();
  ASSERT_NE(tally, nullptr);
  EXPECT_EQ(Find<TTimeOver>(), nullptr);
  EXPECT_EQ(tally->Rows[0]->Value, 100);
  EXPECT_EQ(tally->Rows[1]->Value, 200);
  EXPECT_EQ(tally->Rows[2]->Value, 300);
}

TEST_F(ScoreTest, LargeValuesCountWithoutOverflow) {
  world->SetDelta(80);
  TPointManager* tally = new TPointManager(world.get());
  tally->StartTally({2000000000, 0, 100000000});
  world->AddMover(tally);
  TPointCalc* row = tally->Rows[0];
  Step();
  EXPECT_EQ(row->Pos.Z, 2000000000);
  for (int i = 0; i < 100 && row->Pos.Z == 2000000000; ++i) Step();
  EXPECT_EQ(row->Pos.Z, 2000000000 - 6400);
  Step();
  EXPECT_EQ(row->Pos.Z, 2000000000 - 12800);
  // The amount is part of the depth key: this row sorts behind the tally,
  // whose total lags it by a frame.
  EXPECT_EQ(tally->Total, 6400);
}

// ---- Name entry ----

TEST_F(ScoreTest, NameEntryRanksPromptsAndWritesTheFileAtTheTimeout) {
  struct Case {
    int32_t score, rank;
    const char* prompt;
  } cases[] = {{0, 256, "名前を入れて下さい。256位       あと30秒"},
               {20000, 7, "名前を入れて下さい。7位       あと30秒"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    world->Clear();
    WriteTable(DefaultScoreTable());
    const std::string before = ScoreFile();
    world->SetDelta(1000);
    GameSpeed = 60;
    TNameEntry* e = AddEntry(c.score);
    EXPECT_EQ(GameSpeed, 10);
    EXPECT_EQ(e->Rank, c.rank);
    env.Text().drawn.clear();
    Step();
    ASSERT_FALSE(env.Text().drawn.empty());
    EXPECT_EQ(env.Text().drawn.back(), plat::Cp932(c.prompt));
    // Age 30,000 ms is still within the time; the next frame finishes.
    for (int i = 0; i < 30; ++i) Step();
    ASSERT_EQ(Find<TNameEntry>(), e);
    EXPECT_EQ(ScoreFile(), before);
    Step();
    EXPECT_EQ(Find<TNameEntry>(), nullptr);
    TRankingView* view = Find<TRankingView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Highlight, c.rank);
    if (c.rank == 256) {
      EXPECT_EQ(ScoreFile(), before);
    } else {
      TScoreTable t = FileTable();
      EXPECT_EQ(t[5].Score, 20000);
      EXPECT_EQ(t[6].Score, 20000);
      EXPECT_EQ(t[6].Name, Blank());
      EXPECT_EQ(t[7].Score, 0);
    }
  }
}

TEST_F(ScoreTest, MissingFileIsCreatedWithTheDefaultTable) {
  TNameEntry* e = AddEntry(90000);
  EXPECT_EQ(ScoreFile().size(), size_t(kScoreFileSize));
  EXPECT_EQ(e->Rank, 2);
  EXPECT_EQ(e->Table[0].Score, 100000);
}

TEST_F(ScoreTest, GlyphsDeleteAndEnd) {
  TNameEntry* e = AddEntry(55000);
  auto glyph = [&](int32_t col, int32_t row) {
    Put(e, col, row);
    Press(kPunch);
  };
  // Delete at slot 0 blanks slot 0 and stays there.
  glyph(3, 0);
  glyph(14, 2);
  EXPECT_EQ(e->Slot, 0);
  EXPECT_EQ(e->NameBuf[0], 3);
  glyph(14, 2);
  EXPECT_EQ(e->Slot, 0);
  EXPECT_EQ(e->NameBuf, Blank());
  // After two glyphs a delete moves back onto the second without blanking
  // it; the next glyph replaces it.
  glyph(5, 0);
  glyph(6, 0);
  glyph(14, 2);
  EXPECT_EQ(e->Slot, 1);
  EXPECT_EQ(e->NameBuf[1], 6);
  glyph(7, 1);
  EXPECT_EQ(e->NameBuf[1], 23);
  EXPECT_EQ(e->Slot, 2);
  // Filling the eighth slot sends the cursor to the end glyph; a ninth glyph
  // replaces the eighth and sends it there again.
  for (int32_t c = 0; c < 6; ++c) glyph(c, 2);
  EXPECT_EQ(e->Slot, 7);
  EXPECT_EQ(e->Pos.X, 15);
  EXPECT_EQ(e->Pos.Z, 2);
  glyph(9, 1);
  EXPECT_EQ(e->Slot, 7);
  EXPECT_EQ(e->NameBuf[7], 25);
  EXPECT_EQ(e->Pos.X, 15);
  EXPECT_EQ(e->Pos.Z, 2);
  const std::array<uint8_t, 8> name = {5, 23, 32, 33, 34, 35, 36, 25};
  EXPECT_EQ(e->NameBuf, name);
  // The end glyph under the cursor finishes.
  Press(kPunch);
  EXPECT_EQ(Find<TNameEntry>(), nullptr);
  ASSERT_EQ(All<TRankingView>().size(), 1u);
  EXPECT_EQ(Find<TRankingView>()->Highlight, 4);
  TScoreTable t = FileTable();
  EXPECT_EQ(t[3].Score, 55000);
  EXPECT_EQ(t[3].Name, name);
  EXPECT_EQ(t[4].Score, 50000);
}

TEST_F(ScoreTest, EndGlyphInTheFrameOfTheTimeoutFinishesOnce) {
  world->SetDelta(1000);
  TNameEntry* e = AddEntry(55000);
  for (int i = 0; i < 31; ++i) Step();
  Put(e, 15, 2);
  Step(kPunch);
  EXPECT_EQ(Find<TNameEntry>(), nullptr);
  EXPECT_EQ(All<TRankingView>().size(), 1u);
  TScoreTable t = FileTable();
  EXPECT_EQ(t[3].Score, 55000);
  EXPECT_EQ(t[4].Score, 50000);
}

TEST_F(ScoreTest, CursorMovesACellAPressAndSixCellsASecondWhileHeld) {
  TNameEntry* e = AddEntry(1);
  const plat::StateSet right = With({plat::isRight}), left = With({plat::isLeft});
  const plat::StateSet down = With({plat::isDown}), up = With({plat::isUp});
  Step(right);
  EXPECT_EQ(e->Pos.X, 1);
  Step();
  Step(down);
  EXPECT_EQ(e->Pos.Z, 1);
  Step();
  Press(left);
  Press(up);
  EXPECT_EQ(e->Pos.X, 0);
  EXPECT_EQ(e->Pos.Z, 0);
  EXPECT_EQ(e->FixedPos.X, 0);
  // Held: one cell at the press, then 96 thousandths a 16-ms frame; the
  // release snaps down to the cell.
  for (int i = 0; i < 12; ++i) Step(right);
  EXPECT_EQ(e->FixedPos.X, 1000 + 11 * 96);
  Step();
  EXPECT_EQ(e->FixedPos.X, 2000);
  for (int i = 0; i < 300; ++i) Step(With({plat::isRight, plat::isDown}));
  EXPECT_EQ(e->Pos.X, 15);
  EXPECT_EQ(e->Pos.Z, 2);
  for (int i = 0; i < 300; ++i) Step(With({plat::isLeft, plat::isUp}));
  EXPECT_EQ(e->FixedPos.X, 0);
  EXPECT_EQ(e->FixedPos.Z, 0);
}

// ---- Ranking views ----

TEST_F(ScoreTest, RankingHighlightsItsRankAfterScrolling) {
  TScoreTable t = DefaultScoreTable();
  WriteTable(t);
  TRankingView* view = new TRankingView(world.get(), 3);
  world->AddMover(view);
  for (int i = 0; i < 7; ++i) Step(With({plat::isDown}));
  Step();
  ASSERT_EQ(view->Pos.Z, 1);
  EXPECT_EQ(view->FixedPos.Z, 1000);
  // Row 0 shows entry 1 (rank 2), row 1 entry 2 (rank 3, highlighted).
  EXPECT_EQ(Px(61, 51), 40);
  EXPECT_EQ(Px(177, 51), 10);
  EXPECT_EQ(Px(61, 71), 50);
  EXPECT_EQ(Px(177, 71), 20);
  EXPECT_EQ(Px(33, 71), 20);  // "  3": the blanks show the background
  EXPECT_EQ(Px(9, 71), 7);
  world->SetDelta(80);
  for (int i = 0; i < 400; ++i) Step(With({plat::isDown}));
  EXPECT_EQ(view->Pos.Z, kRankingTopMax);
  // A button ends the view with the closing splash.
  Step(kPunch);
  EXPECT_EQ(Find<TRankingView>(), nullptr);
  EXPECT_NE(Find<TSkelton>(), nullptr);
}

TEST_F(ScoreTest, ViewsShowZerosForAMissingFileAndDoNotCreateIt) {
  TRankingView2* overlay = new TRankingView2(world.get());
  world->AddMover(overlay);
  EXPECT_FALSE(env.dir.Exists("other/score.dat"));
  EXPECT_EQ(overlay->Highlight, 256);
  for (const TScoreEntry& e : overlay->Table) EXPECT_EQ(e.Score, 0);
  // Hidden: nothing drawn; buttons do not end it.
  Step(kPunch);
  EXPECT_NE(Px(177, 51), 10);
  EXPECT_EQ(Find<TRankingView2>(), overlay);
  overlay->Visible = true;
  Step();
  EXPECT_EQ(Px(177, 51), 10);
  EXPECT_EQ(Px(61, 51), 40);
  EXPECT_FALSE(env.dir.Exists("other/score.dat"));
}

TEST_F(ScoreTest, EntriesOutsideTheAlphabetAndOddScoresDrawWithinTheSheets) {
  TScoreTable t{};
  for (size_t i = 0; i < t.size(); ++i) {
    t[i].Name.fill(uint8_t(255 - i % 8));
    t[i].Score = i % 3 == 0 ? -5 : i % 3 == 1 ? INT32_MAX : INT32_MIN;
  }
  WriteTable(t);
  TRankingView* view = new TRankingView(world.get(), 1);
  world->AddMover(view);
  world->SetDelta(80);
  for (int i = 0; i < 400; ++i) Step(With({plat::isDown}));
  EXPECT_EQ(view->Pos.Z, kRankingTopMax);
  EXPECT_EQ(view->Table[0].Score, -5);
}

// ---- Clear timer ----

TEST_F(ScoreTest, ClearTimerPushesTheClearCodeWhenFreedAfterItsTrigger) {
  world->Map->Block.ClearNumber = 2;
  TClearTimer* timer = new TClearTimer(world.get());
  world->AddMover(timer);
  EXPECT_EQ(timer->HP, 10);
  world->MessageBox->AddLines({"a"});
  timer->Triggered = true;
  Step();
  EXPECT_EQ(Find<TClearTimer>(), timer);  // waits for the window's lines
  EXPECT_EQ(stack.Count(), 0u);
  for (int i = 0; i < 400 && Find<TClearTimer>() != nullptr; ++i) Step();
  EXPECT_EQ(Find<TClearTimer>(), nullptr);
  EXPECT_TRUE(world->MessageBox->Lines().empty());
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(stack.Items(), std::vector<int32_t>{33});

  // The player's trigger frees it in the same frame.
  game.Finished = false;
  world->Map->Block.ClearNumber = 0;
  TClearTimer* again = new TClearTimer(world.get());
  world->AddMover(again);
  again->Trigger();
  Step();
  EXPECT_TRUE(game.Finished);
  EXPECT_EQ(stack.Items(), (std::vector<int32_t>{33, 31}));

  // Untriggered, freed with the world: nothing.
  world->AddMover(new TClearTimer(world.get()));
  game.Finished = false;
  world->Clear();
  EXPECT_FALSE(game.Finished);
  EXPECT_EQ(stack.Count(), 2u);
}

// A high-score file that cannot be written: the log names the file, what
// failed and the system's cause; the old file is kept; the ranking after the
// name entry tells the player. Without a file, its creation failing is said
// as such (not as a failed read).
TEST_F(ScoreTest, FailedWriteIsLoggedWithItsCauseKeepsTheOldFileAndIsShownUnderTheRanking) {
  using testing_support::WriteFailure;
  const std::string notice = plat::Cp932(kScoresNotSavedText);
  for (const WriteFailure& f : testing_support::WriteFailures()) {
    for (bool oldFile : {true, false}) {
      if (oldFile && !f.keepsOldFile) continue;
      SCOPED_TRACE(std::string(f.name) + (oldFile ? ", old file" : ", no file"));
      world->Clear();
      std::remove((env.dir / "other/score.dat").c_str());
      env.dir.Write(kRunLog, "");
      TScoreTable old = DefaultScoreTable();
      old[0].Score = 123456;
      if (oldFile) WriteTable(old);
      const std::string before = ScoreFile();
      if (!ArmWriteFailure(f, env.dir / "other/", "score.dat")) {
        std::printf("skipped: %s cannot be made here\n", f.name);
        continue;
      }
      TNameEntry* e = AddEntry(200000);
      ArmWriteFailure(f, env.dir / "other/", "score.dat");  // the failed creation used up the disk-full link
      e->Finish();
      DisarmWriteFailure(f, env.dir / "other/", "score.dat");
      const std::string log = env.RunLog();
      using testing_support::ErrLinesWith;
      EXPECT_EQ(ErrLinesWith(log, {plat::Cp932("score.datを作成できません: "), "score.dat\"", f.cause}),
                oldFile ? 0u : 1u)
          << log;
      EXPECT_EQ(ErrLinesWith(log, {plat::Cp932("を読み込めません")}), 0u) << log;
      EXPECT_EQ(ErrLinesWith(log, {plat::Cp932("score.datに書き込めません: "), "score.dat\"", f.cause}), 1u) << log;
      EXPECT_EQ(ScoreFile(), before);
      TRankingView* view = Find<TRankingView>();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->Notices, std::vector<std::string>{notice});
      EXPECT_FALSE(PlayerNoticesWaiting());
      env.Text().drawn.clear();
      Step();
      EXPECT_NE(std::find(env.Text().drawn.begin(), env.Text().drawn.end(), notice), env.Text().drawn.end());
    }
  }
}

// Lines of other files not saved in this play wait for the ranking too; a
// table written as it should shows no line.
TEST_F(ScoreTest, RankingShowsWaitingNoticesAndNoneAfterASave) {
  AddEntry(10)->Finish();
  ASSERT_NE(Find<TRankingView>(), nullptr);
  EXPECT_TRUE(Find<TRankingView>()->Notices.empty());
  world->Clear();
  TellPlayer(plat::Cp932(kReplayNotSavedText));
  AddEntry(10)->Finish();
  ASSERT_NE(Find<TRankingView>(), nullptr);
  EXPECT_EQ(Find<TRankingView>()->Notices, std::vector<std::string>{plat::Cp932(kReplayNotSavedText)});
}

}  // namespace
