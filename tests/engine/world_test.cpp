/*
 * Tests the world object that owns the game's objects: creation and destruction, the clock, the
 * passes of a frame, depth sorting, composing and scaling the picture, and its handling of
 * resources. Probes write short tags into a log as they are updated, tested, hit, drawn and freed,
 * so the expected strings show the exact order of events. A frame updates, collides, removes dead
 * objects and then draws. The picture goes from the back buffer to the compose surface, is doubled
 * at scale 2, and ends in a recording display. Logs are declared before the world because freeing
 * objects still writes to them.
 */
#include <gtest/gtest.h>

#include "engine/GameMode.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/engine/WorldFixture.h"

using namespace worldfx;

namespace {

class WorldTest : public ::testing::Test {
 protected:
  WorldEnv env;
};

uint8_t PixelOf(TMoverList& w, TK5GL2DSurface* s, int32_t x, int32_t y) {
  // The surfaces here are 8-bit, so the low byte is the palette index.
  return uint8_t(w.Engine->GetPixel(s, x, y) & 0xFF);
}

TEST_F(WorldTest, CreationBuildsTheSurfacesAndSeedsTheTable) {
  // The scale has to be set before the world is made, because the surfaces get their size at
  // creation.
  Scale = 2;
  auto w = env.MakeWorld();
  EXPECT_EQ(w->BackBuffer->GetWidth(), 320);
  EXPECT_EQ(w->BackBuffer->GetHeight(), 240);
  // The compose surface has a border of one pixel on each side of the 320 x 240 picture; Scale2x
  // reads it as the neighbours of the edge pixels.
  EXPECT_EQ(w->ComposeSurface->GetWidth(), 322);
  EXPECT_EQ(w->ComposeSurface->GetHeight(), 242);
  EXPECT_EQ(w->ScaledSurface->GetWidth(), 640);
  EXPECT_EQ(w->ScaledSurface->GetHeight(), 480);
  EXPECT_TRUE(w->ShowMap);
  EXPECT_TRUE(w->PanelLayout);
  EXPECT_TRUE(w->MessageBoxEnabled);
  EXPECT_FALSE(w->ForceMessageBox);
  ASSERT_NE(w->MessageBox, nullptr);
  EXPECT_EQ(w->Count(), 0);

  const int32_t tens[8] = {0, 4, 7, 3, 6, 3, 6, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w->Random(10), tens[i]);
  auto other = env.MakeWorld();
  // A second world starts the same sequence from its beginning. Its second value, 1579404, ends in
  // 4, just as the second draw by 10 above gave 4.
  EXPECT_EQ(other->Random(1000000000), 0);
  EXPECT_EQ(other->Random(1000000000), 1579404);
}

TEST_F(WorldTest, IdsComeFromAddCountWhichOnlyAddMoverAdvances) {
  auto w = env.MakeWorld();
  EXPECT_EQ(w->MessageBox->ID, 0);  // never appended: shares the next object's ID
  Probe* a = new Probe(w.get(), "a", nullptr);
  Probe* b = new Probe(w.get(), "b", nullptr);  // created before a is appended
  // The constructor copies AddCount without raising it, so objects created before the next
  // AddMover share an ID. An ID is therefore not a unique key.
  EXPECT_EQ(a->ID, 0);
  EXPECT_EQ(b->ID, 0);
  EXPECT_EQ(w->AddMover(a), 0);
  EXPECT_EQ(w->AddMover(b), 1);
  EXPECT_EQ(w->AddCount, 2);
  Probe* c = AddProbe(*w, "c", nullptr);
  EXPECT_EQ(c->ID, 2);
  // Null is refused with -1 and does not use up an ID.
  EXPECT_EQ(w->AddMover(nullptr), -1);
  EXPECT_EQ(w->AddCount, 3);
  EXPECT_EQ(Order(*w), "abc");
}

// Frame step timing: elapsed ms scaled by GameSpeed / 10, rounded ties to
// even, clamped to 0..80; real time at least 1.
TEST_F(WorldTest, TimeStepIsScaledRoundedAndClamped) {
  struct Case {
    int32_t elapsed, speed, delta, real;
  };
  // Ties show the rounding: 3 ms at speed 5 is 1.5 and gives 2, while 5 ms is 2.5 and also gives
  // 2. 20 ms at speed 50 would be 100 and is cut to 80. A clock that steps back gives 0.
  const Case cases[] = {
      {7, 10, 7, 7},    {7, 50, 35, 7},   {7, 60, 42, 7},   {20, 50, 80, 20}, {5000, 10, 80, 5000},
      {-5, 10, 0, 1},   {0, 10, 0, 1},    {1, 5, 0, 1},     {3, 5, 2, 3},     {5, 5, 2, 5},
      {1, 15, 2, 1},    {3, 15, 4, 3},    {81, 10, 80, 81}, {80, 10, 80, 80}, {7, 0, 0, 7},
  };
  for (const Case& c : cases) {
    // The world takes its first tick when it is created, so the clock has to be set before
    // MakeWorld.
    env.Clock().now = 100000;
    auto w = env.MakeWorld();
    GameSpeed = c.speed;
    env.Clock().now = uint32_t(100000 + c.elapsed);
    EXPECT_TRUE(w->FrameStep(false));
    EXPECT_EQ(w->Delta, c.delta) << c.elapsed << " ms at speed " << c.speed;
    EXPECT_EQ(w->Time, c.delta);
    EXPECT_EQ(w->RealTime, c.real);
    // The tick moves to the current time even when the step was cut to 80, so a long pause is
    // dropped and not caught up in later frames.
    EXPECT_EQ(w->LastTick, int32_t(100000 + c.elapsed));
  }
}

TEST_F(WorldTest, ClockWrapsAndFixedDeltaKeepsTheStepSetFromOutside) {
  env.Clock().now = 0xFFFFFFF0u;
  auto w = env.MakeWorld();
  env.Clock().now = 0x10;  // the millisecond clock wrapped: 32 ms elapsed
  w->FrameStep(false);
  // Unsigned subtraction handles the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32.
  EXPECT_EQ(w->Delta, 32);

  w->FixedDelta = true;
  w->SetDelta(33);
  env.Clock().now += 5;
  w->FrameStep(false);
  EXPECT_EQ(w->Delta, 33);
  // Game time grows by the fixed step, 32 + 33, while real time still follows the clock, 32 + 5.
  EXPECT_EQ(w->Time, 65);
  EXPECT_EQ(w->RealTime, 37);
  w->SetTime(0);
  EXPECT_EQ(w->Time, 0);
}

TEST_F(WorldTest, InputIsPolledAndTheKeyManagerSeesTheClockBeforeTheAdvance) {
  auto w = env.MakeWorld();
  plat::StateSet punch{};
  plat::SetState(punch, plat::IsButton(1), true);
  env.hp.scriptedInput->Queue(plat::StateSet{});
  // The first frame sees the button up and the second sees it down, which makes the change to
  // pressed.
  env.hp.scriptedInput->Queue(punch);
  for (int i = 0; i < 2; ++i) {
    env.Clock().now += 16;
    w->FrameStep(false);
  }
  EXPECT_EQ(env.hp.scriptedInput->polls, 2);
  EXPECT_EQ(w->Keys->Time, 16);  // the second frame ran at game time 16
  EXPECT_EQ(w->Time, 32);
  // Button 1 of the device is index 0 in the key manager.
  EXPECT_EQ(w->Keys->ButtonState(0), ksPressed);
}

TEST_F(WorldTest, UpdateAndDrawPassesRunInListOrderAndObjectsAddedDuringUpdateWaitAFrame) {
  Log log;
  auto w = env.MakeWorld();
  Probe* a = AddProbe(*w, "a", &log);
  Probe* v = AddFighter(*w, "v", &log, false);
  Probe* off = AddProbe(*w, "i", &log);
  off->Active = false;  // not updated, still drawn
  a->OnUpdate = [&](Probe& self) {
    // The count is 3 only in the first frame, so the object is added once.
    if (self.List->Count() == 3) {
      Probe* n = AddFighter(*self.List, "n", &log, true);
      n->Layer = 1000;  // keeps the order through the depth sort
    }
  };
  v->Layer = -1000;
  a->Layer = -500;
  env.Clock().now += 16;
  w->FrameStep(true);
  // n was appended during the update pass and is not updated in this frame, but it already takes
  // part in collision and drawing. Drawing still follows the order of appending, because the sort
  // comes later.
  EXPECT_EQ(Joined(log), "U:a U:v T:n>v D:a D:v D:i D:n");
  log.clear();
  env.Clock().now += 16;
  w->FrameStep(true);
  EXPECT_EQ(Only(log, "U:"), "U:v U:a U:n");  // sorted by depth after the first frame
  EXPECT_EQ(Only(log, "T:"), "T:n>v");
  // Sorting by layer gives v at -1000, a at -500, i at 0 and n at 1000.
  EXPECT_EQ(Only(log, "D:"), "D:v D:a D:i D:n");
}

TEST_F(WorldTest, ObjectsAddedDuringTheCollisionPassJoinIt) {
  Log log;
  auto w = env.MakeWorld();
  Probe* x = AddFighter(*w, "x", &log, true);
  Probe* y = AddFighter(*w, "y", &log, false);
  // The new object is appended from inside the pair loop, so that loop has to read the list's size
  // afresh.
  x->OnHitTarget = [&](Probe& self, TMover*) { AddFighter(*self.List, "z", &log, true); };
  y->Attacking = false;
  env.Clock().now += 16;
  w->FrameStep(false);
  // Both loops reach z: x is tested against it, and z then gets its own turn as attacker. y never
  // attacks and so opens no test.
  EXPECT_EQ(Only(log, "T:"), "T:x>y T:x>z T:z>x T:z>y");
  EXPECT_EQ(Only(log, "H:"), "H:x>y");
  EXPECT_EQ(Only(log, "Dm:"), "Dm:y<x");
}

TEST_F(WorldTest, CollisionTestsBothWaysAndSkipsDeadAndSpentObjects) {
  Log log;
  auto w = env.MakeWorld();
  AddFighter(*w, "a", &log, true);
  AddFighter(*w, "b", &log, true);
  Probe* c = AddFighter(*w, "c", &log, true);
  c->HP = 0;
  Probe* d = AddFighter(*w, "d", &log, true);
  d->OnUpdate = [](Probe& self) { self.Dead = true; };
  Probe* e = AddFighter(*w, "e", &log, true);
  e->Vulnerable = false;
  e->Active = false;  // Active is not a condition of the collision pass
  env.Clock().now += 16;
  w->FrameStep(false);
  // c has no HP and d is dead, so neither appears on either side. e cannot be a target because it
  // is not vulnerable, yet it still attacks a and b.
  EXPECT_EQ(Only(log, "T:"), "T:a>b T:b>a T:e>a T:e>b");
  EXPECT_EQ(Only(log, "H:"), "H:a>b H:b>a");  // e, never updated, has no attack box yet
  // Only the dead flag leads to removal; c with HP 0 stays in the list.
  EXPECT_EQ(Only(log, "F:"), "F:d");
}

TEST_F(WorldTest, AttacksConnectWithinThe32PixelDepthWindow) {
  struct Case {
    int32_t dz;
    bool hit;
  };
  // Both limits are exclusive: a distance of 31 hits in either direction and 32 does not.
  for (const Case& c : {Case{0, true}, Case{31, true}, Case{-31, true}, Case{32, false}, Case{-32, false}}) {
    Log log;
    auto w = env.MakeWorld();
    AddFighter(*w, "a", &log, true);
    Probe* b = AddFighter(*w, "b", &log, false);
    b->SetPosition(TPos3{0, 0, c.dz});
    env.Clock().now += 16;
    w->FrameStep(false);  // not drawn: both screen boxes stay at the origin
    EXPECT_EQ(Only(log, "H:"), c.hit ? "H:a>b" : "") << c.dz;
  }
}

TEST_F(WorldTest, DeadObjectsAreFreedBeforeDrawingAndTheOrderIsKept) {
  Log log;
  auto w = env.MakeWorld();
  for (const char* t : {"a", "b", "c", "d", "e"}) AddProbe(*w, t, &log);
  auto* b = static_cast<Probe*>(w->ObjectAt(1));
  auto* d = static_cast<Probe*>(w->ObjectAt(3));
  b->OnUpdate = [](Probe& self) { self.Dead = true; };
  d->OnDraw = [](Probe& self) { self.Dead = true; };
  // Equal positions give equal sort keys, so the depth sort between the frames leaves the order
  // alone and any change would come from the removal.
  for (TMover* m : w->Objects()) m->SetPosition(TPos3{0, 0, 0});
  env.Clock().now += 16;
  w->FrameStep(true);
  // b died during the update and is freed before it could be drawn. d dies while drawing, after
  // the removal pass, and so stays in the list until the next frame.
  EXPECT_EQ(Joined(log), "U:a U:b U:c U:d U:e F:b D:a D:c D:d D:e");
  EXPECT_EQ(Order(*w), "acde");
  log.clear();
  env.Clock().now += 16;
  w->FrameStep(true);
  // The dead d is not updated again before it is freed.
  EXPECT_EQ(Joined(log), "U:a U:c U:e F:d D:a D:c D:e");
  EXPECT_EQ(Order(*w), "ace");
}

TEST_F(WorldTest, FreeingClearsReferencesAndBeforeFreeMayAppendOrKill) {
  Log log;
  auto w = env.MakeWorld();
  Probe* a = AddProbe(*w, "a", &log);
  Probe* b = AddProbe(*w, "b", &log);
  Probe* c = AddProbe(*w, "c", &log);
  a->Owner = b;
  c->Owner = b;
  c->Platform = b;
  // The message box is not in the object list, so its reference to b has to be cleared separately.
  w->MessageBox->Owner = b;
  b->Dead = true;
  b->OnBeforeFree = [&](Probe& self) {
    EXPECT_EQ(self.List->ObjectAt(1), &self);  // still in the list while it frees its own
    a->Dead = true;                         // passed already: freed in the next frame
    AddProbe(*self.List, "n", &log);
  };
  env.Clock().now += 16;
  w->FrameStep(false);
  // a sits before b, where the removal has already passed, so it survives this frame. n was
  // appended during the removal and is kept.
  EXPECT_EQ(Order(*w), "acn");
  EXPECT_EQ(a->Owner, nullptr);
  EXPECT_EQ(c->Owner, nullptr);
  EXPECT_EQ(c->Platform, nullptr);
  EXPECT_EQ(w->MessageBox->Owner, nullptr);
  env.Clock().now += 16;
  w->FrameStep(false);
  EXPECT_EQ(Order(*w), "cn");
  EXPECT_EQ(Only(log, "F:"), "F:b F:a");
}

TEST_F(WorldTest, DestructionFreesObjectsFrontFirstBeforeTheMessageBoxAndClearsTheDisplay) {
  Log log;
  auto w = env.MakeWorld();
  AddProbe(*w, "a", &log);
  Probe* b = AddProbe(*w, "b", &log);
  b->OnBeforeFree = [&](Probe& self) {
    // A destructor may still reach the message window and append objects.
    ASSERT_NE(self.List->MessageBox, nullptr);
    self.List->DeactivateAll();
    AddProbe(*self.List, "n", &log);
  };
  // Calls made while creating the world are dropped, so only those of the destruction are
  // compared.
  env.Display().calls.clear();
  w.reset();
  // n was added while b was being freed and is still freed, so the clean-up has to go on until the
  // list is empty.
  EXPECT_EQ(Only(log, "F:"), "F:a F:b F:n");
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"clear", "flip", "clear"}));
}

TEST_F(WorldTest, DeactivateAllIncludesTheMessageBox) {
  auto w = env.MakeWorld();
  Probe* a = AddProbe(*w, "a", nullptr);
  w->DeactivateAll();
  EXPECT_FALSE(a->Active);
  // The message box is outside the object list, so looping over the list alone would miss it.
  EXPECT_FALSE(w->MessageBox->Active);
}

// Key: Pos.Z + Height + Layer, exchange sort: equal keys are reordered by the
// exchanges, unlike a stable sort.
TEST_F(WorldTest, DepthSortIsTheExchangeSort) {
  struct Case {
    std::vector<int32_t> keys;
    std::string order;
  };
  // For {1, 1, 0} the first place is compared with each later one and exchanged when the later key
  // is smaller. The 1 in second place is not smaller; the 0 is, so objects 0 and 2 change places
  // and the result is 210. A stable sort would give 201.
  const Case cases[] = {
      {{1, 1, 0}, "210"},
      {{3, 2, 1}, "210"},
      {{0, 0, 0}, "012"},
      {{2, 0, 1, 0}, "1320"},
      {{5, 80000000, -7, 5}, "2031"},
  };
  for (const Case& c : cases) {
    auto w = env.MakeWorld();
    for (size_t i = 0; i < c.keys.size(); ++i) {
      Probe* p = AddProbe(*w, std::to_string(i), nullptr);
      // With height 0 the layer alone decides between these objects.
      p->Height = 0;
      p->Layer = c.keys[i];
    }
    w->SortByDepth();
    EXPECT_EQ(Order(*w), c.order);
  }
  // The key adds depth, height and layer.
  auto w = env.MakeWorld();
  Probe* p0 = AddProbe(*w, "0", nullptr);
  Probe* p1 = AddProbe(*w, "1", nullptr);
  p0->SetPosition(TPos3{0, 0, 10});
  p0->Height = 32;
  p1->SetPosition(TPos3{0, 0, 40});
  p1->Height = 1;  // 41 < 42
  w->SortByDepth();
  EXPECT_EQ(Order(*w), "10");
}

// Each row gets its own colour, row number plus 1, so a copied pixel tells which row it came from.
// The value 0 is left to mean not copied.
void FillBackBuffer(TMoverList& w) {
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) w.Engine->SetPixel(w.BackBuffer.get(), x, y, 1 + y);
}

TEST_F(WorldTest, CompositionCopiesTheRowsOfTheLayoutAtXOne) {
  struct Case {
    bool showMap, panel;
    int32_t srcTop, rows, destY;
  };
  // With map and panel, rows 8 to 199 go to 49 to 240; with the panel alone, rows 0 to 159 go to
  // 81 to 240. In each layout the last row lands on 240, just above the lower border.
  for (const Case& c : {Case{true, true, 8, 192, 49}, Case{true, false, 0, 240, 1}, Case{false, true, 0, 160, 81},
                        Case{false, false, 0, 240, 1}}) {
    auto w = env.MakeWorld();
    w->ShowMap = c.showMap;
    w->PanelLayout = c.panel;
    FillBackBuffer(*w);
    w->Compose();
    TK5GL2DSurface* out = w->ComposeSurface.get();
    const std::string what = std::to_string(c.showMap) + std::to_string(c.panel);
    EXPECT_EQ(PixelOf(*w, out, 1, c.destY), 1 + c.srcTop) << what;
    // The last copied row is srcTop + rows - 1, and its colour is one more than its number.
    EXPECT_EQ(PixelOf(*w, out, 320, c.destY + c.rows - 1), c.srcTop + c.rows) << what;
    // Columns 0 and 321 are the border and must stay empty.
    EXPECT_EQ(PixelOf(*w, out, 0, c.destY), 0) << what;
    EXPECT_EQ(PixelOf(*w, out, 321, c.destY), 0) << what;
    EXPECT_EQ(PixelOf(*w, out, 1, c.destY - 1), 0) << what;
    if (c.destY + c.rows < 242) {
      EXPECT_EQ(PixelOf(*w, out, 1, c.destY + c.rows), 0) << what;
    }
  }
}

TEST_F(WorldTest, PresentationFollowsTheDisplayMode) {
  auto w = env.MakeWorld();
  FillBackBuffer(*w);
  env.Display().calls.clear();
  w->Compose();
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"blt:back", "flip"}));
  EXPECT_EQ(env.Display().lastFrameWidth, 322);
  EXPECT_EQ(env.Display().lastFrameHeight, 242);
  // Row 49, column 1 of the 322-px-wide frame is the first copied pixel.
  EXPECT_EQ(env.Display().lastFrame[size_t(49 * 322 + 1)], 9);  // back-buffer row 8

  env.Display().fullScreen = true;
  env.Display().calls.clear();
  w->Compose();
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"blt:primary"}));

  // A finished mode keeps the last frame on the display.
  TGameClass mode;
  mode.Finished = true;
  // CurrentGame points at a local object, so it is set back to null as soon as the check is done.
  CurrentGame = &mode;
  env.Display().calls.clear();
  w->Compose();
  EXPECT_TRUE(env.Display().calls.empty());
  CurrentGame = nullptr;

  // Render(false) draws nothing and presents nothing.
  w->Render(false);
  // Render stores its argument in DrawEnabled, the switch that the drawing helpers obey.
  EXPECT_FALSE(DrawEnabled);
  EXPECT_TRUE(env.Display().calls.empty());
  w->Render(true);
  EXPECT_TRUE(DrawEnabled);
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"blt:primary"}));
}

TEST_F(WorldTest, ScaleTwoPresentsTheDoubledFrame) {
  Scale = 2;
  auto w = env.MakeWorld();
  // Compose pixel (1, 1) is the first one inside the border, source position (0, 0). Present is
  // called directly, as Compose would first fill the surface from the back buffer.
  w->Engine->SetPixel(w->ComposeSurface.get(), 1, 1, 77);
  env.Display().calls.clear();
  w->Present();
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"blt:back", "flip"}));
  ASSERT_EQ(env.Display().lastFrameWidth, 640);
  ASSERT_EQ(env.Display().lastFrameHeight, 480);
  // The pixel becomes the 2 x 2 block at the top left: indexes 0 and 1 in the first row, 640 and
  // 641 in the second.
  for (size_t i : {size_t(0), size_t(1), size_t(640), size_t(641)}) EXPECT_EQ(env.Display().lastFrame[i], 77);
  EXPECT_EQ(env.Display().lastFrame[2], 0);
}

// Scale2x around source position (10, 10), whose centre E is compose pixel
// (11, 11): B above, D left, F right, H below.
TEST_F(WorldTest, Scale2xRules) {
  struct Px {
    int32_t x, y;
  };
  const Px B{11, 10}, D{10, 11}, F{12, 11}, H{11, 12};
  struct Case {
    std::vector<Px> set;             // neighbours coloured 5 (the rest 0)
    std::array<uint8_t, 4> outputs;  // E0, E1, E2, E3
  };
  // A corner takes the colour of the two neighbours beside it when they agree and the other two
  // differ from them as required. B and D alone fill the upper left corner; once F has that colour
  // too, every corner keeps the centre's 0.
  const Case cases[] = {
      {{B, D}, {5, 0, 0, 0}}, {{B, F}, {0, 5, 0, 0}},       {{D, H}, {0, 0, 5, 0}},
      {{H, F}, {0, 0, 0, 5}}, {{B, D, F}, {0, 0, 0, 0}},    {{B, D, H}, {0, 0, 0, 0}},
      {{}, {0, 0, 0, 0}},     {{B, D, F, H}, {0, 0, 0, 0}},
  };
  Scale = 2;
  for (const Case& c : cases) {
    // A new world for each case leaves no neighbours coloured by the case before.
    auto w = env.MakeWorld();
    for (const Px& p : c.set) w->Engine->SetPixel(w->ComposeSurface.get(), p.x, p.y, 5);
    w->Scale2x();
    TK5GL2DSurface* out = w->ScaledSurface.get();
    const std::array<uint8_t, 4> got = {PixelOf(*w, out, 20, 20), PixelOf(*w, out, 21, 20), PixelOf(*w, out, 20, 21),
                                        PixelOf(*w, out, 21, 21)};
    EXPECT_EQ(got, c.outputs) << c.set.size();
  }
  // The border gives the edge pixels their neighbours.
  auto w = env.MakeWorld();
  // These are the left and upper neighbours of the first source pixel. Both hold 7, so its upper
  // left output turns 7, while the output beside it stays 0.
  w->Engine->SetPixel(w->ComposeSurface.get(), 0, 1, 7);
  w->Engine->SetPixel(w->ComposeSurface.get(), 1, 0, 7);
  // The right and lower neighbours of the last source pixel, which decide output (639, 479).
  w->Engine->SetPixel(w->ComposeSurface.get(), 321, 240, 9);
  w->Engine->SetPixel(w->ComposeSurface.get(), 320, 241, 9);
  w->Scale2x();
  EXPECT_EQ(PixelOf(*w, w->ScaledSurface.get(), 0, 0), 7);
  EXPECT_EQ(PixelOf(*w, w->ScaledSurface.get(), 1, 0), 0);
  EXPECT_EQ(PixelOf(*w, w->ScaledSurface.get(), 639, 479), 9);
}

// Every neighbourhood of three colours gives the four outputs of the rules
// as written.
TEST_F(WorldTest, Scale2xMatchesTheRulesOnEveryNeighbourhood) {
  Scale = 2;
  auto w = env.MakeWorld();
  TK5GL2DSurface* in = w->ComposeSurface.get();
  // Five pixels with three colours make 3^5 = 243 combinations, read from code as base-3 digits
  // with B first: code 5 gives B = 2, D = 1 and the rest 0.
  for (int code = 0; code < 243; ++code) {
    int v = code;
    uint8_t p[5];  // B, D, E, F, H
    for (uint8_t& c : p) {
      c = uint8_t(v % 3);
      v /= 3;
    }
    const uint8_t B = p[0], D = p[1], E = p[2], F = p[3], H = p[4];
    // One world serves all rounds, because each round writes all five pixels again.
    w->Engine->SetPixel(in, 11, 10, B);
    w->Engine->SetPixel(in, 10, 11, D);
    w->Engine->SetPixel(in, 11, 11, E);
    w->Engine->SetPixel(in, 12, 11, F);
    w->Engine->SetPixel(in, 11, 12, H);
    w->Scale2x();
    const std::array<uint8_t, 4> expected = {
        (D == B && B != F && D != H) ? D : E,
        (B == F && B != D && F != H) ? F : E,
        (D == H && D != B && H != F) ? D : E,
        (H == F && D != H && B != F) ? F : E,
    };
    TK5GL2DSurface* out = w->ScaledSurface.get();
    const std::array<uint8_t, 4> got = {PixelOf(*w, out, 20, 20), PixelOf(*w, out, 21, 20), PixelOf(*w, out, 20, 21),
                                        PixelOf(*w, out, 21, 21)};
    ASSERT_EQ(got, expected) << "B D E F H = " << int(B) << int(D) << int(E) << int(F) << int(H);
  }
}

TEST_F(WorldTest, FrameCounterDrawsRightAlignedDigitsFromTheSystemSheet) {
  struct Case {
    int32_t fps;
    std::array<uint8_t, 3> cells;  // colour at the top-left of each digit cell
  };
  ShowFPS = true;
  // The fixture's sheet paints digit n in colour 100 + n, so 105 means a 5. Unused places on the
  // left stay empty, 0 is still shown as one digit, and 1234 shows only its first three digits.
  for (const Case& c : {Case{5, {0, 0, 105}}, Case{0, {0, 0, 100}}, Case{60, {0, 106, 100}},
                        Case{1234, {101, 102, 103}}}) {
    auto w = env.MakeWorld();
    w->FPS = c.fps;
    w->Compose();
    TK5GL2DSurface* out = w->ComposeSurface.get();
    const std::array<uint8_t, 3> got = {PixelOf(*w, out, 0, 0), PixelOf(*w, out, 8, 0), PixelOf(*w, out, 16, 0)};
    EXPECT_EQ(got, c.cells) << c.fps;
    // The cells are 8 px wide, so three of them end at x 23, and x 24 must stay clear.
    EXPECT_EQ(PixelOf(*w, out, 23, 9), c.cells[2]);
    EXPECT_EQ(PixelOf(*w, out, 24, 0), 0);
  }
  // Without the sheet nothing is drawn.
  plat::RemoveFile(env.dir / "graphics/system.bmp");
  auto w = env.MakeWorld();
  w->FPS = 5;
  w->Compose();
  EXPECT_EQ(PixelOf(*w, w->ComposeSurface.get(), 16, 0), 0);
}

TEST_F(WorldTest, FramesAreCountedPerSecondFromTheFirstFrame) {
  env.Clock().now = 5000;
  auto w = env.MakeWorld();
  env.Clock().now = 5010;
  w->FrameStep(false);  // the first second started at 0: it closes at once
  // The second has lasted 5010 ms by then, so it closes with this single frame counted.
  EXPECT_EQ(w->FPS, 1);
  EXPECT_EQ(w->SecondStart, 5010);
  for (int i = 0; i < 5; ++i) {
    env.Clock().now += 200;
    w->FrameStep(false);
  }
  // The fifth frame comes exactly 1000 ms after 5010. That already closes the second; the frame
  // itself is counted, and the counter starts again at 0.
  EXPECT_EQ(w->FPS, 5);  // frames at 5210 .. 6010
  EXPECT_EQ(w->FramesThisSecond, 0);
}

TEST_F(WorldTest, AreaClearedWhenTheQuotaIsZeroOrReached) {
  auto w = env.MakeWorld();
  struct Case {
    int32_t quota, defeated;
    bool cleared;
  };
  // A quota of 0 counts as reached whatever the number defeated; otherwise the number must be at
  // least the quota.
  for (const Case& c : {Case{0, 0, true}, Case{0, 5, true}, Case{3, 2, false}, Case{3, 3, true}, Case{3, 4, true}}) {
    w->Map->Block.KillQuota = c.quota;
    w->EnemiesDefeated = c.defeated;
    EXPECT_EQ(w->AreaCleared(), c.cleared) << c.quota << "/" << c.defeated;
  }
}

TEST_F(WorldTest, ResourceFailuresAreLoggedAndTheFrameGoesOn) {
  SoundOpt = true;
  // A file that exists but is no wave, as opposed to missing.wav, which is not there at all.
  env.dir.Write("sound/bad.wav", "not a wave");
  auto w = env.MakeWorld();
  w->LoadPalette("none.bmp");
  EXPECT_EQ(w->LoadSound("bad.wav"), nullptr);
  EXPECT_EQ(w->LoadSound("missing.wav"), nullptr);
  w->PlaySound("bad.wav", false);
  w->PlaySoundPitched("bad.wav", 1.5f);
  // Only the damaged file is reported as failing to load; the missing one returns null without a
  // line. Each attempt to play adds one line of its own, and the texts are in code page 932.
  const std::string expected = plat::Cp932("ERR：パレットをnone.bmpから読み込めません") + "\r\n" +
                               plat::Cp932("ERR：サウンドbad.wavを読み込めません") + "\r\n" +
                               plat::Cp932("ERR：サウンド:bad.wavを再生できません") + "\r\n" +
                               plat::Cp932("ERR：サウンド:bad.wavを再生できません") + "\r\n";
  EXPECT_EQ(env.RunLog(), expected);
  EXPECT_EQ(w->GetSurface("none.bmp"), nullptr);
  // A valid sheet still loads after all these failures.
  EXPECT_NE(w->GetSurface("system.bmp"), nullptr);
}

TEST_F(WorldTest, PaletteIsLoadedIntoTheEngineAndThePaletteManager) {
  env.dir.Write("graphics/pal.bmp", Bitmap(4, 4, [](int32_t, int32_t) { return uint8_t(0); }));
  auto w = env.MakeWorld();
  env.Display().calls.clear();
  w->LoadPalette("pal.bmp");
  EXPECT_EQ(env.RunLog(), "");
  // On the grey ramp all three components of entry 28 are 28, which is 1C in hexadecimal.
  EXPECT_EQ(w->Pal->GetColor(28), 0x1C1C1C);  // the fixture's grey ramp
  EXPECT_EQ(env.Display().calls, (std::vector<std::string>{"palette"}));
}

}  // namespace
