// The demo data set's stage clear and the title's demo, played headless with
// the game's own text output: in no shown frame does a text lie over another
// one. Texts are the text calls on the back buffer (boxes measured with the
// font), the message window's picture, and the pictures of words and digits
// (tally labels and digits, name and ranking glyphs, the exit sign, the
// level-up banner, damage numbers), boxed to their visible pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "actors/Boss.h"
#include "actors/ScoreTally.h"
#include "engine/Globals.h"
#include "engine/MessageWindow.h"
#include "engine/ReplayFile.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/sdl/FtText.h"
#include "shell/MainForm.h"
#include "shell/ModeTable.h"
#include "shell/ReplayMode.h"
#include "shell/StoryMode.h"
#include "tests/engine/WorldFixture.h"
#include "tests/support/ScopedModeStack.h"
#include "tools/datagen/DataGen.h"
#include "tools/replaycheck/ScriptedPlay.h"

namespace {

struct Box {
  int32_t l = 0, t = 0, r = 0, b = 0;  // right and bottom exclusive
  bool Empty() const { return r <= l || b <= t; }
  bool Meets(const Box& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
  Box Joined(const Box& o) const {
    return {std::min(l, o.l), std::min(t, o.t), std::max(r, o.r), std::max(b, o.b)};
  }
};

struct Item {
  std::string what;
  Box box;
};

std::string Describe(const Item& i) {
  std::ostringstream s;
  s << i.what << " [" << i.box.l << "," << i.box.t << " - " << i.box.r << "," << i.box.b << ")";
  return s.str();
}

// What one frame put on the back buffer, in drawing order; a full-width
// opaque background drops what it covers.
struct Frame {
  std::vector<Item> items;
  void Add(Item i) {
    // Only what lies on the 320 x 240 back buffer counts.
    i.box = {std::max(i.box.l, 0), std::max(i.box.t, 0), std::min(i.box.r, 320), std::min(i.box.b, 240)};
    if (!i.box.Empty()) items.push_back(std::move(i));
  }
  void Cover(const Box& area) {
    std::erase_if(items, [&](const Item& i) {
      return i.box.l >= area.l && i.box.r <= area.r && i.box.t >= area.t && i.box.b <= area.b;
    });
  }
};

// Passes the game's text calls on to the font renderer and notes those on
// the back buffer; the calls of one bordered text make one box.
class TextTrace : public plat::ITextRenderer {
 public:
  void TextOut(plat::Image8& target, int32_t x, int32_t y, std::string_view s, const plat::FontSpec& font,
               plat::ColorRef color) override {
    font_.TextOut(target, x, y, s, font, color);
    if (frame == nullptr || backBits == nullptr || target.pixels != backBits || s.empty()) return;
    Box box{x, y, x + font_.TextWidth(s, font), y + font_.TextHeight(s, font)};
    const std::string what = "text \"" + plat::Cp932ToUtf8(std::string(s)) + "\"";
    if (!frame->items.empty() && frame->items.back().what == what && frame->items.back().box.Meets(box))
      frame->items.back().box = frame->items.back().box.Joined(box);
    else
      frame->Add({what, box});
  }
  int32_t TextWidth(std::string_view s, const plat::FontSpec& f) override { return font_.TextWidth(s, f); }
  int32_t TextHeight(std::string_view s, const plat::FontSpec& f) override { return font_.TextHeight(s, f); }
  bool HasFont() const { return font_.HasFont(); }

  Frame* frame = nullptr;
  const uint8_t* backBits = nullptr;

 private:
  plat::sdl::FtTextRenderer font_;
};

// The 8-bit engine, noting the image draws onto the back buffer that show
// words or digits.
class DrawTrace : public TK5GL2D8BitsTableEffectEngine {
 public:
  void Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r,
            uint8_t flags) override {
    if (frame != nullptr && dest == back && DrawEnabled) Note(dest, x, y, src, r, flags);
    TK5GL2D8BitsTableEffectEngine::Draw(dest, x, y, src, r, flags);
  }

  Frame* frame = nullptr;
  TK5GL2DSurface* back = nullptr;
  TK5GL2DSurface* system = nullptr;
  TK5GL2DSurface* fonts = nullptr;
  TK5GL2DSurface* window = nullptr;

 private:
  // What an image of system.bmp shows, or empty when it is no word.
  static std::string SystemWord(const TK5XYWHRect& r) {
    if (r.X == 128 && r.W == 80 && r.H == 16 && r.Y >= 256 && r.Y < 304) return "tally label";
    if (r.Y == 320 && r.W == 12 && r.H == 16) return r.X < 120 ? "digit A" : "digit B";
    if (r.X == 128 && r.Y == 0 && r.W == 64 && r.H == 18) return "exit sign label";
    if (r.X == 96 && r.Y == 0 && r.W == 32 && r.H == 32) return "exit sign arrow";
    if (r.X == 192 && r.Y == 0 && r.W == 128 && r.H == 32) return "level-up banner";
    if (r.Y == 30 && r.W == 8 && r.H == 10) return "damage digit";
    return "";
  }
  // The visible pixels of r in src, relative to r.
  Box Inked(TK5GL2DSurface* src, const TK5XYWHRect& r) {
    const auto key = std::make_tuple(src, r.X, r.Y, r.W, r.H);
    auto found = inked_.find(key);
    if (found != inked_.end()) return found->second;
    Box box{r.W, r.H, 0, 0};
    const int32_t k = src->GetTransparentColor();
    for (int32_t j = 0; j < r.H; ++j)
      for (int32_t i = 0; i < r.W; ++i)
        if (GetPixel(src, r.X + i, r.Y + j) != k) box = {std::min(box.l, i), std::min(box.t, j), std::max(box.r, i + 1),
                                                          std::max(box.b, j + 1)};
    inked_[key] = box;
    return box;
  }
  Box Placed(int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r, uint8_t flags) {
    if ((flags & dfRotate) != 0) {
      TK5Quad q;
      CalcRotatedQuad(x, y, src, r, flags, q);
      Box b{q[0].X, q[0].Y, q[0].X + 1, q[0].Y + 1};
      for (const TPoint& p : q) b = b.Joined({p.X, p.Y, p.X + 1, p.Y + 1});
      return b;
    }
    const Box in = Inked(src, r);
    if ((flags & dfMirror) != 0) return {x + r.W - in.r, y + in.t, x + r.W - in.l, y + in.b};
    return {x + in.l, y + in.t, x + in.r, y + in.b};
  }
  void Note(TK5GL2DSurface*, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& r, uint8_t flags) {
    if (src == system && r.X == 192 && r.Y == 64 && r.W == 16 && r.H == 16 && x == 304 && y == 160) {
      frame->Cover({0, 0, 320, 176});  // the last tile of a name entry's or ranking's background
      return;
    }
    if (src == window) {
      // The message window: the box of its whole picture's text.
      Box b = Inked(src, r);
      inked_.erase(std::make_tuple(src, r.X, r.Y, r.W, r.H));
      frame->Add({"message window", {x + b.l, y + b.t, x + b.r, y + b.b}});
      return;
    }
    std::string what;
    if (src == system) what = SystemWord(r);
    else if (src == fonts) what = "glyph";
    if (what.empty()) return;
    frame->Add({what, Placed(x, y, src, r, flags)});
  }

  std::map<std::tuple<TK5GL2DSurface*, int32_t, int32_t, int32_t, int32_t>, Box> inked_;
};

class TextOverlap : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!text.HasFont()) GTEST_SKIP() << "no Japanese gothic font installed";
    datagen::GenerateAll(env.dir.path());
    k5::SetTextRenderer(&text);
    BuildSinTables();
    BuildArcTanTable();
    TMainForm::LoadSkillNames();
    TMainForm::LoadPoseTables();
    TMainForm::LoadLevelTable();
    AlphaOpt = SoundOpt = true;
    SelectedChara = 2;
    LevelFactor = GameLevelFactor(1);
  }
  void TearDown() override {
    k5::SetTextRenderer(nullptr);
    CurrentGame = nullptr;
  }
  // Frames drawn from now on are traced in world, drawn by a trace engine.
  DrawTrace* Trace(TMoverList& world) {
    auto engine = std::make_unique<DrawTrace>();
    DrawTrace* e = engine.get();
    world.SetEngine(std::move(engine), true);
    world.Surfaces->Engine = e;
    world.Map->Engine = e;
    e->back = world.BackBuffer.get();
    e->system = world.GetSurface("system.bmp");
    e->fonts = world.GetSurface("fonts.bmp");
    e->window = world.MessageBox->LayerA();
    text.backBits = world.BackBuffer->GetBits();
    return e;
  }
  void StartFrame(DrawTrace* e) {
    frame = Frame{};
    e->frame = &frame;
    text.frame = &frame;
  }
  // Pictures of the play itself: they may lie over each other, not over a
  // text of the screens.
  static bool OfThePlay(const Item& i) {
    return i.what.rfind("exit sign", 0) == 0 || i.what == "level-up banner" || i.what == "damage digit";
  }
  // Texts that are no picture: the message window and the text calls.
  static bool Written(const Item& i) { return i.what == "message window" || i.what.rfind("text ", 0) == 0; }
  // The pairs of texts of the frame that meet, described. Pictures of the
  // play may meet each other; in the demo only written texts count (a
  // picture of the play shows over the ranking in the one frame it appears
  // in, before the depth sort puts it under).
  static std::vector<std::string> Overlaps(const Frame& f, bool demo) {
    std::vector<std::string> out;
    for (size_t i = 0; i < f.items.size(); ++i)
      for (size_t j = i + 1; j < f.items.size(); ++j) {
        const Item &a = f.items[i], &b = f.items[j];
        if (OfThePlay(a) && OfThePlay(b)) continue;
        if (demo && !Written(a) && !Written(b)) continue;
        if (a.box.Meets(b.box)) out.push_back(Describe(b) + " over " + Describe(a));
      }
    return out;
  }
  // The tally's rows start together at the top and slide down to their places.
  static bool TallySliding(const TMoverList& world) {
    for (const TMover* m : world.Objects())
      if (const auto* row = dynamic_cast<const TPointCalc*>(m); row != nullptr && !row->Dead && !row->Arrived)
        return true;
    return false;
  }
  static bool Has(const Frame& f, const std::string& what) {
    return std::any_of(f.items.begin(), f.items.end(), [&](const Item& i) { return i.what.find(what) == 0; });
  }
  worldfx::WorldEnv env;
  TextTrace text;
  Frame frame;
  TIntStack stack;
  ScopedModeStack useStack{stack};
};

// The replay checker's play that beats the boss of the second stage: the
// tally, the name entry and the ranking up to the closing splash; then the
// same play as the title's demo, all of it.
TEST_F(TextOverlap, NoTextLiesOverAnotherAtTheStageClearAndInTheDemo) {
  // The first frame of each kind of overlap.
  std::vector<std::string> faults;
  std::set<std::string> kinds;
  auto check = [&](const std::string& phase, int32_t n) {
    for (const std::string& o : Overlaps(frame, phase == "demo")) {
      std::string kind = o;
      for (size_t at; (at = kind.find(" [")) != std::string::npos;) kind.erase(at, kind.find(')', at) - at + 1);
      if (kinds.insert(phase + kind).second) faults.push_back(phase + " frame " + std::to_string(n) + ": " + o);
    }
  };
  bool knockedOut = false, tallied = false, named = false, ranked = false;
  {
    TStory1Mode mode;
    CurrentGame = &mode;
    const ModeEntry entry = LookUpMode(gmStage1 + 1);
    mode.StartStage(entry.mapName, entry.startPoint);
    TMoverList& world = *mode.Movers;
    DrawTrace* e = Trace(world);
    replaycheck::ScriptedPlay script(3, replaycheck::Style::Fight, 50000);
    int32_t pressAt = -1;
    for (int32_t n = 0; n < 20000 && !mode.Finished; ++n) {
      plat::StateSet input{};
      int32_t step = 16;
      if (!knockedOut) {
        const replaycheck::ScriptFrame f = script.Next(replaycheck::ViewOf(world));
        input = f.input;
        step = f.step;
      } else if (pressAt >= 0 && n >= pressAt && n < pressAt + 2) {
        plat::SetState(input, plat::IsButton(1), true);  // leave the ranking
      }
      env.hp.scriptedInput->Queue(input);
      env.Clock().now += uint32_t(step);
      StartFrame(e);
      mode.Run();
      e->frame = nullptr;
      text.frame = nullptr;
      for (TMover* m : world.Objects()) {
        if (auto* b = dynamic_cast<TBoss1*>(m); b != nullptr && b->KO) knockedOut = true;
        if (dynamic_cast<TPointManager*>(m) != nullptr) tallied = true;
        if (dynamic_cast<TNameEntry*>(m) != nullptr) named = true;
        if (m->Dead) continue;
        if (typeid(*m) == typeid(TRankingView) && !ranked) {
          ranked = true;
          pressAt = n + 60;
        }
      }
      if (tallied && !TallySliding(world)) check("stage clear", n);
    }
    ASSERT_TRUE(knockedOut) << "the scripted play no longer beats the boss";
    EXPECT_TRUE(tallied && named && ranked);
    EXPECT_TRUE(mode.Finished);
    CurrentGame = nullptr;
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  faults.clear();
  kinds.clear();

  ReplayFileName.clear();
  stack.Clear();
  bool overlay = false, messages = false;
  {
    TReplayMode mode(true);
    ASSERT_FALSE(mode.Finished);
    TMoverList& world = *mode.Movers;
    DrawTrace* e = Trace(world);
    int32_t n = 0;
    const auto afterFrame = [&] {
      if (Has(frame, "glyph")) overlay = true;
      if (!world.MessageBox->Lines().empty()) messages = true;
      if (!TallySliding(world)) check("demo", n);
      ++n;
      StartFrame(e);
    };
    StartFrame(e);
    for (int32_t i = 0; i < 40000 && !mode.Finished; ++i) {
      env.Clock().now += 16;
      mode.Step(afterFrame);
    }
    EXPECT_TRUE(mode.Finished);
    e->frame = nullptr;
    text.frame = nullptr;
    CurrentGame = nullptr;
  }
  EXPECT_TRUE(overlay);
  EXPECT_TRUE(messages);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// A tally begun while the exit sign points over the bonus row and a level-up
// banner shakes: once the rows are in place neither lies under its texts.
TEST_F(TextOverlap, ExitSignAndLevelUpBannerStayOffTheTally) {
  TStory1Mode mode;
  CurrentGame = &mode;
  mode.StartStage("test03a.map", 0);
  TMoverList& world = *mode.Movers;
  DrawTrace* e = Trace(world);
  auto run = [&] {
    env.hp.scriptedInput->Queue(plat::StateSet{});
    env.Clock().now += 16;
    StartFrame(e);
    mode.Run();
    e->frame = nullptr;
    text.frame = nullptr;
  };
  for (int i = 0; i < 20; ++i) run();
  // The goal cell just below the middle of the view: the sign stands at
  // (160, 96), over the bonus row's digits.
  world.Map->Block.GoalColumn = (world.Map->ScrollX / 1000 + 160) / 16;
  world.Map->Block.GoalRow = (world.Map->ScrollY / 1000 + 112) / 16;
  mode.Player->ShowNextArrow();
  mode.Player->ShowLevelUp();
  const Box bonusRow{20, 96, 236, 112};
  bool signOverRow = false;
  for (int i = 0; i < 64; ++i) {
    run();
    for (const Item& it : frame.items)
      if (it.what == "exit sign label" && it.box.Meets(bonusRow)) signOverRow = true;
  }
  ASSERT_TRUE(signOverRow) << "the sign never stood where the bonus row goes";
  mode.Player->BeginScoreTally();
  std::vector<std::string> faults;
  int32_t checked = 0;
  for (int i = 0; i < 200; ++i) {
    run();
    if (TallySliding(world)) continue;
    ++checked;
    EXPECT_TRUE(Has(frame, "tally label"));
    for (const std::string& o : Overlaps(frame, false))
      if (faults.size() < 4) faults.push_back("frame " + std::to_string(i) + ": " + o);
  }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(faults, std::vector<std::string>{});
  CurrentGame = nullptr;
}

}  // namespace
