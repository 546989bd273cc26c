/*
 * Runs the frame of the game world and gives objects their default behaviour: movement hooks,
 * animation, hit boxes, map collision and drawing. In FrameStep, objects first update with the
 * frame's Delta, then strike one another, then the dead ones are freed, and only after that is the
 * picture drawn. Some state crosses frames: Draw leaves the screen position from which the next
 * Update builds the hit boxes, and a hit registered in CollideAll is answered by AfterHit in the
 * striker's next Update. Rendering also re-sorts the one object list, so depth order decides the
 * next frame's update, collision and drawing order too.
 */
#include "engine/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/MessageWindow.h"
#include "engine/Scale2x.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Platform.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

// A sound that fails to play is logged; it never ends the game.
template <class Play>
void PlayLogged(const std::string& name, Play play) {
  try {
    play();
  } catch (const std::exception&) {
    WriteLog(plat::Cp932("ERR：サウンド:") + name + plat::Cp932("を再生できません"));
  }
}

}  // namespace

// ======================================================================
// TMover
// ======================================================================

TMover::TMover(TMoverList* list) : List(list), HitList(size_t(kHitListSize), -1) {
  const int32_t now = list != nullptr ? list->Time : 0;
  Born = LastUpdate = LastAnimate = now;
  // The ID is read here, but AddCount advances only in AddMover. Add an object before creating the
  // next one, or both carry the same ID and the hit list cannot tell them apart.
  ID = list != nullptr ? list->AddCount : 0;
  TMover::SetPosition(TPos3{0, 0, 0});
}

TMover::~TMover() = default;

// BeforeFree is called while the object is still whole. From the base destructor the virtual call
// would no longer reach a subclass's override.
void TMover::Free(TMover* m) {
  if (m == nullptr) return;
  m->BeforeFree();
  delete m;
}

void TMover::Update() {
  // The flag is cleared after AfterHit, so a HitPending set inside AfterHit itself is lost.
  if (HitPending) AfterHit();
  HitPending = false;
  // Boxes are built before Move, so they match where the object was last placed on screen, not
  // where this step takes it. An object not yet drawn still has the screen position 0, 0.
  for (size_t i = 0; i < BodyRects.size(); ++i) {
    const TRect& r = BodyRects[i];
    // Mirroring swaps the two sides so that Left stays below Right. With Width 32, a body from 4
    // to 10 becomes 22 to 28 when Facing is not -1.
    if (Facing == -1)
      BodyBoxes[i] = MakeRect(WrapAdd(r.Left, ScreenX), WrapAdd(r.Top, ScreenY), WrapAdd(r.Right, ScreenX),
                              WrapAdd(r.Bottom, ScreenY));
    else
      BodyBoxes[i] = MakeRect(WrapAdd(WrapSub(Width, r.Right), ScreenX), WrapAdd(r.Top, ScreenY),
                              WrapAdd(WrapSub(Width, r.Left), ScreenX), WrapAdd(r.Bottom, ScreenY));
  }
  // Attack boxes are not mirrored by calculation: entry 0 serves Facing -1 and entry 1 any other
  // value, so a subclass has to fill both.
  const TRect& a = AttackRects[Facing == -1 ? 0 : 1];
  AttackBox = MakeRect(WrapAdd(a.Left, ScreenX), WrapAdd(a.Top, ScreenY), WrapAdd(a.Right, ScreenX),
                       WrapAdd(a.Bottom, ScreenY));
  Move();
  Animate();
}

void TMover::Draw() {
  // Done before the image and visibility tests, so objects without an image or outside the view
  // still get a screen position, which their hit boxes need.
  UpdateScreenPosition();
  if (Image == nullptr || List == nullptr) return;
  if (OnScreen(ScreenX, ScreenY, Width, Height))
    DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, SrcRect, true, Facing != -1, 1.0, 0);
}

void TMover::UpdateScreenPosition() {
  const TMAP* map = Map();
  const int32_t scrollX = map != nullptr ? map->ScrollX : 0;
  const int32_t scrollY = map != nullptr ? map->ScrollY : 0;
  int32_t cx = WrapSub(FixedPos.X, scrollX);
  // Depth adds to screen y, so a larger Z appears lower on the screen.
  int32_t cy = WrapSub(WrapAdd(FixedPos.Y, FixedPos.Z), scrollY);
  if (cx == 0) cx = 1;
  if (cy == 0) cy = 1;
  // Division truncates toward zero: 37500 gives 37, and everything from -999 to 999 gives 0.
  ScreenX = cx / 1000;
  ScreenY = cy / 1000;
}

void TMover::Move() { LastUpdate = List != nullptr ? List->Time : LastUpdate; }

void TMover::Animate() {
  auto frameRect = [this](int32_t f) {
    // Frames lie side by side in one row of the sheet. With SheetX 0 and Width 32, frame 3 covers
    // x 96 to 128.
    const int32_t left = WrapAdd(SheetX, WrapMul(f, Width));
    SrcRect = MakeRect(left, SheetY, WrapAdd(left, Width), WrapAdd(SheetY, Height));
  };
  // Speed 0 holds the current Frame: the accumulator stands still and no animation hook runs.
  if (AnimSpeed == 0) {
    frameRect(Frame);
    return;
  }
  const int32_t a = WrapMul(Delta, AnimSpeed);
  // The remainder carries over between steps. With Delta 16 and AnimSpeed 10 each step adds 160,
  // so the seventh step reaches 1120 and shows frame 1.
  AnimAcc = WrapAdd(AnimAcc, a);
  int32_t f = plat::Shr(AnimAcc, 10);
  // Frame still holds the old number while the hooks run, and is overwritten at the end. Passing
  // the last frame calls FrameChanged first, then AnimationEnded.
  if (f != Frame) FrameChanged();
  if (f > WrapSub(FrameCount, 1)) {
    f = 0;
    AnimAcc = 0;
    AnimationEnded();
  }
  frameRect(f);
  if (a > 0 && List != nullptr) LastAnimate = List->Time;
  Frame = f;
}

int32_t TMover::StepMilliFrame() {
  // Unlike Animate, this counts 1000 to a frame and does not store Frame. The caller has to store
  // the result, or FrameChanged is called again on each step.
  AnimAcc = WrapAdd(AnimAcc, WrapMul(Delta, AnimSpeed));
  if (AnimAcc == 0) AnimAcc = 1;
  int32_t f = AnimAcc / 1000;
  if (f != Frame) FrameChanged();
  // A frame equal to FrameCount is still shown. With FrameCount 4, an accumulator of 4000 returns
  // 4, and 5000 ends the animation and returns 0.
  if (f > FrameCount) {
    f = 0;
    AnimAcc = 0;
    AnimationEnded();
  }
  return f;
}

void TMover::SetPosition(const TPos3& p) {
  Pos = p;
  // Both copies are set together because the code reads both: CheckMap and drawing use FixedPos,
  // while HitTest and the depth sort use Pos.
  FixedPos = TPos3{WrapMul(p.X, 1000), WrapMul(p.Y, 1000), WrapMul(p.Z, 1000)};
}

void TMover::SetAnimation(int32_t speed, int32_t count) {
  AnimSpeed = speed;
  FrameCount = count;
  AnimAcc = 0;
}

bool TMover::HitTest(TMover* target) {
  if (target == nullptr || !target->Solid || !Attacking) return false;
  // The 64-bit difference cannot overflow for distant objects. A depth gap of 31 can connect, 32
  // cannot.
  if (std::llabs(int64_t(Pos.Z) - int64_t(target->Pos.Z)) >= kHitDepthGate) return false;
  bool hit = false;
  for (const TRect& body : target->BodyBoxes)
    if (RectsOverlap(AttackBox, body)) {
      hit = true;
      break;
    }
  if (!hit) return false;
  HitTarget(target);
  target->Damaged(this, 0);
  return true;
}

bool TMover::TryHit(TMover* target) {
  if (target == nullptr) return false;
  const bool found = std::find(HitList.begin(), HitList.end(), target->ID) != HitList.end();
  // The list blocks a target only while AttackHit is set, that is, once this attack has struck
  // something. ClearHitList resets both for the next attack.
  if (AttackHit && found) return false;
  if (!HitTest(target)) return false;
  // A target beyond the sixteenth of one attack grows the list, so it too is
  // struck once.
  if (HitCount >= 0 && size_t(HitCount) < HitList.size())
    HitList[size_t(HitCount)] = target->ID;
  else
    HitList.push_back(target->ID);
  // HitCount is also the next free slot. At the seventeenth target it is 16, equal to the list
  // size, so the ID is appended and the two keep growing in step.
  HitCount = WrapAdd(HitCount, 1);
  TotalHits = WrapAdd(TotalHits, 1);
  AttackHit = true;
  HitPending = true;
  return true;
}

void TMover::CheckMap(std::array<bool, 3>& canMove) {
  canMove = {true, true, true};
  if (!MapCollision) return;
  const TMAP* map = Map();
  auto floorAt = [&](int32_t x, int32_t z) {
    // The foot is the middle of the width and the bottom of the height, in tiles of 16 pixels.
    // With Width 32, x 100 gives (16 + 100) shr 4 = tile 7. Without a map no tile counts as floor,
    // so movement is blocked.
    const int32_t tx = plat::Shr(WrapAdd(plat::Shr(Width, 1), x), 4);
    const int32_t tz = plat::Shr(WrapAdd(z, Height), 4);
    return map != nullptr && map->IsFloor(tx, tz) != 0;
  };
  // VX and VZ are added as they stand, without Delta, so they count here as this step's
  // displacement in thousandths of a pixel.
  const int32_t nx = WrapAdd(FixedPos.X, VX) / 1000;
  const int32_t nz = WrapAdd(FixedPos.Z, VZ) / 1000;
  // This is the tile of the attempted position, recorded even when the move is then refused.
  FootTile.X = plat::Shr(WrapAdd(plat::Shr(Width, 1), nx), 4);
  FootTile.Z = plat::Shr(WrapAdd(nz, Height), 4);
  if (floorAt(nx, nz)) return;
  // Only x and z are refused; canMove[1] stays true, so the map never stops vertical movement
  // here.
  canMove[0] = false;
  canMove[2] = false;
  // Both hooks run even if one axis proves free below. The axis tests still use nx and nz as
  // computed before the hooks.
  Blocked();
  if (Bounce) HitWall();
  if (floorAt(FixedPos.X / 1000, nz)) canMove[2] = true;
  if (floorAt(nx, FixedPos.Z / 1000)) canMove[0] = true;
  // Past a wall's corner each axis alone is free but the two together would
  // put the foot inside the wall: slide along the axis of the larger step.
  if (canMove[0] && canMove[2]) {
    // With VX 3000 and VZ 1000 the object slides along x; equal steps also favour x.
    if (std::llabs(int64_t(VX)) >= std::llabs(int64_t(VZ)))
      canMove[2] = false;
    else
      canMove[0] = false;
  }
}

void TMover::MoverFreed(TMover* gone) {
  if (Owner == gone) Owner = nullptr;
  if (Platform == gone) Platform = nullptr;
}

int32_t TMover::GroundLevel() const { return Platform != nullptr ? WrapAdd(Platform->TopY, 8000) : 0; }

void TMover::SetSize(int32_t w, int32_t h, int32_t d) {
  Width = w;
  Height = h;
  Depth = d;
}

TMAP* TMover::Map() const { return List != nullptr ? List->Map.get() : nullptr; }

bool TMover::BodiesOverlap(const TMover* other) const {
  if (other == nullptr) return false;
  // Only screen boxes are compared, with no depth or Solid test, so objects far apart in depth can
  // overlap here.
  for (const TRect& a : BodyBoxes)
    for (const TRect& b : other->BodyBoxes)
      if (RectsOverlap(a, b)) return true;
  return false;
}

void TMover::ClearHitList() {
  // This also shrinks a grown list back to sixteen entries. TotalHits is kept, as it counts across
  // attacks.
  HitList.assign(size_t(kHitListSize), -1);
  HitCount = 0;
  AttackHit = false;
}

void TMover::DrawImage(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                       bool transparent, bool mirror, double level, uint8_t effect) {
  if (List != nullptr) List->DrawImage(src, dest, x, y, srcRect, transparent, mirror, level, effect);
}

void TMover::DrawImageRotated(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                              const TRect& srcRect, const TPoint& center, double angle, uint8_t flags) {
  if (List != nullptr) List->DrawImageRotated(src, dest, x, y, srcRect, center, angle, flags);
}

void TMover::FillRect(TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags) {
  if (List != nullptr) List->FillRect(surface, r, color, flags);
}

void TMover::FillRectEffect(TK5GL2DSurface* surface, const TRect& r, int32_t color, double level, uint8_t effect,
                            uint8_t flags) {
  if (List != nullptr) List->FillRectEffect(surface, r, color, level, effect, flags);
}

void TMover::StretchDraw(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect, const TRect& destRect,
                         uint8_t flags) {
  if (List != nullptr) List->StretchDraw(src, dest, srcRect, destRect, flags);
}

// ======================================================================
// TMoverList
// ======================================================================

namespace {

constexpr int32_t kMaxDelta = 80;

int32_t NowMs() { return int32_t(plat::TimeGetTime()); }

void FillOpaque(TK5GL2DEngine* engine, TK5GL2DSurface* s, int32_t w, int32_t h) {
  if (engine == nullptr || s == nullptr) return;
  s->SetColor(0);
  engine->RectangleXYWH(s, MakeXYWH(0, 0, w, h), uint8_t(dfFill | dfOpaque));
}

}  // namespace

TMoverList::TMoverList(const std::string& paletteName, int32_t depth, bool useEffects) {
  // Set before SetEngine, which reads it to find the palette. The engine in turn has to exist
  // before the caches, surfaces and map that are given its pointer.
  PaletteName = paletteName;
  SetEngine(depth == 8 ? MakeEngine8() : MakeEngine24(), useEffects);
  Surfaces = std::make_unique<TSurfaceList>(Engine.get());
  Sounds = std::make_unique<TSoundList>();
  BackBuffer = Engine->CreateSurface(320, 240);
  ComposeSurface = Engine->CreateSurface(322, 242);
  ScaledSurface = Engine->CreateSurface(WrapMul(Scale, 320), WrapMul(Scale, 240));
  FillOpaque(Engine.get(), BackBuffer.get(), 320, 240);
  FillOpaque(Engine.get(), ComposeSurface.get(), 320, 240);
  // The map is handed the back buffer's pointer, so that surface is created before it and released
  // after it in the destructor.
  Map = std::make_unique<TMAP>(Engine.get(), BackBuffer.get());
  Pal = std::make_unique<TPal>(GameDD);
  MessageBox = new TMessageBox(this);
  MessageBoxEnabled = true;
  FixedDelta = false;
  Delta = Time = RealTime = 0;
  LastTick = NowMs();
  ShowMap = true;
  PanelLayout = true;
  EnemiesToAppear = 0;
  PlayerCount = 0;
  Used = std::make_unique<TUsedList>();
  Keys = std::make_unique<TKeyManager>(GameDI);
  SeedRandom(0);
}

TMoverList::~TMoverList() {
  // The objects first: their BeforeFree may still reach the message window.
  Clear();
  TMover::Free(MessageBox);
  MessageBox = nullptr;
  SpawnLines.clear();
  Surfaces.reset();
  Sounds.reset();
  BackBuffer.reset();
  ComposeSurface.reset();
  ScaledSurface.reset();
  Pal.reset();
  Map.reset();
  Keys.reset();
  Used.reset();
  Engine.reset();
  if (GameDD != nullptr) {
    GameDD->ClearBackBuffer();
    GameDD->Flip();
    GameDD->ClearBackBuffer();
  }
}

int32_t TMoverList::AddMover(TMover* m) {
  if (m == nullptr) return -1;
  Items.push_back(m);
  AddCount = WrapAdd(AddCount, 1);
  // The index is valid only until the next sort or removal; keep the pointer or ID to refer to the
  // object later.
  return Count() - 1;
}

void TMoverList::TellFreed(TMover* gone) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] != nullptr) Items[i]->MoverFreed(gone);
  // The message window is not in Items, so it has to be told separately.
  if (MessageBox != nullptr && MessageBox != gone) MessageBox->MoverFreed(gone);
}

void TMoverList::FreeAt(size_t index) {
  // The entry must exist and not be null; Clear and RemoveDead check this before calling.
  TMover* m = Items[index];
  m->BeforeFree();
  // BeforeFree may append objects, never remove them: m is still at index.
  if (index >= Items.size() || Items[index] != m) {
    auto it = std::find(Items.begin(), Items.end(), m);
    index = size_t(it - Items.begin());
  }
  if (index < Items.size()) Items.erase(Items.begin() + std::ptrdiff_t(index));
  // By now the object is out of the list, so it is not told of its own end, and the others drop
  // their pointers before the memory goes.
  TellFreed(m);
  delete m;
}

void TMoverList::FreeNow(size_t index) {
  if (index >= Items.size()) return;
  TMover* m = Items[index];
  // Unlike FreeAt, the object leaves the list and the others forget it before its BeforeFree runs.
  Items.erase(Items.begin() + std::ptrdiff_t(index));
  TellFreed(m);
  TMover::Free(m);
}

void TMoverList::Clear() {
  // The list is read afresh each time, so objects appended by a BeforeFree are freed too. The loop
  // ends only when objects stop adding new ones.
  while (!Items.empty()) {
    if (Items.front() == nullptr)
      Items.erase(Items.begin());
    else
      FreeAt(0);
  }
}

bool TMoverList::FrameStep(bool render) {
  const int32_t now = NowMs();
  plat::IInput* input = Keys->Input;
  if (input != nullptr) {
    input->Update();
    // Keys are updated before the objects, so they act on this frame's input. The stamp is the
    // clock before this frame's Delta is added.
    Keys->Update(input->States(), Time);
  } else {
    Keys->Update(plat::StateSet{}, Time);
  }
  const int32_t elapsed = WrapSub(now, LastTick);
  // GameSpeed counts in tenths: 16 ms at GameSpeed 15 gives a step of 24. A negative elapsed time
  // counts as 0.
  const int32_t step = SafeRound(static_cast<long double>(std::max(elapsed, 0)) *
                                 (static_cast<long double>(GameSpeed) / 10.0L));
  const int32_t real = std::max(elapsed, 1);
  LastTick = NowMs();
  // After a 500 ms stall at normal speed the objects move by 80 ms only, so the game clock falls
  // behind RealTime instead of objects leaping ahead.
  if (!FixedDelta) Delta = std::min(std::max(step, 0), kMaxDelta);
  UpdateAll();
  CollideAll();
  RemoveDead();
  // Time advances after the passes, so objects see the clock as it stood at the start of the
  // frame.
  Time = WrapAdd(Time, Delta);
  RealTime = WrapAdd(RealTime, real);
  if (render) Render(true);
  FramesThisSecond = WrapAdd(FramesThisSecond, 1);
  if (WrapSub(NowMs(), SecondStart) >= 1000) {
    FPS = FramesThisSecond;
    FramesThisSecond = 0;
    SecondStart = now;
  }
  return true;
}

void TMoverList::UpdateAll() {
  // The count is taken first, so objects added during this pass wait until the next frame for
  // their first Update. The second test covers a list that became shorter.
  const size_t count = Items.size();
  for (size_t i = 0; i < count && i < Items.size(); ++i) {
    TMover* m = Items[i];
    if (m == nullptr || m->Dead || !m->Active) continue;
    m->Delta = Delta;
    m->Update();
  }
  if ((PanelLayout || ForceMessageBox) && MessageBox != nullptr && MessageBox->Active) {
    MessageBox->Delta = Delta;
    MessageBox->Update();
  }
}

void TMoverList::CollideAll() {
  auto takesPart = [](const TMover* m) { return m != nullptr && !m->Dead && m->HP > 0; };
  for (size_t i = 0; i + 1 < Items.size(); ++i)
    for (size_t j = i + 1; j < Items.size(); ++j) {
      TMover* a = Items[i];
      TMover* b = Items[j];
      // Checked again for each pair, because an earlier hit in this pass may have killed either
      // object.
      if (!takesPart(a) || !takesPart(b)) continue;
      // The two directions are independent: when both attack, b can still strike back even if a's
      // blow has just killed it. Vulnerable is tested here and Solid in HitTest, so a target needs
      // both.
      if (a->Attacking && b->Vulnerable) a->TryHit(b);
      if (b->Attacking && a->Vulnerable) b->TryHit(a);
    }
}

void TMoverList::RemoveDead() {
  Items.erase(std::remove(Items.begin(), Items.end(), nullptr), Items.end());
  size_t i = 0;
  // After FreeAt the next object moves into place i, so i stays. An object already passed that is
  // marked Dead by another's BeforeFree waits for the next frame.
  while (i < Items.size()) {
    TMover* m = Items[i];
    if (m == nullptr)
      Items.erase(Items.begin() + std::ptrdiff_t(i));
    else if (m->Dead)
      FreeAt(i);
    else
      ++i;
  }
}

void TMoverList::Render(bool present) {
  DrawEnabled = present;
  // The scroll is set before the objects are drawn, because their screen positions are computed
  // from it.
  if (ShowMap && Map != nullptr) Map->SetScroll(true);
  // Runs even when nothing is to be shown: the wrappers then draw nothing, but screen positions,
  // and with them the hit boxes, stay current.
  DrawAll();
  // Sorting follows drawing, so the new order first shows in the next frame.
  SortByDepth();
  if (present) Compose();
}

void TMoverList::DrawAll() {
  const size_t count = Items.size();
  for (size_t i = 0; i < count && i < Items.size(); ++i)
    if (Items[i] != nullptr) Items[i]->Draw();
  if (MessageBoxEnabled && (PanelLayout || ForceMessageBox) && MessageBox != nullptr) MessageBox->Draw();
}

void TMoverList::SortByDepth() {
  auto key = [](const TMover* m) {
    // The key is the depth of the foot plus Layer. Z 100 with Height 32 gives 132 and is drawn
    // after, and so over, Z 110 with Height 16, which gives 126. Null entries sort to the front.
    return m != nullptr ? WrapAdd(WrapAdd(m->Pos.Z, m->Height), m->Layer) : INT32_MIN;
  };
  const size_t n = Items.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    int32_t k = key(Items[i]);
    for (size_t j = i + 1; j < n; ++j) {
      const int32_t kj = key(Items[j]);
      // Equal keys are not swapped with each other, but a swap with a third object can reverse
      // them: keys 2, 2, 1 end with the two equal objects exchanged.
      if (kj < k) {
        k = kj;
        std::swap(Items[i], Items[j]);
      }
    }
  }
}

void TMoverList::Compose() {
  TRect src = MakeRect(0, 0, 320, 240);
  int32_t y = 1;
  // The play view sits at the bottom, below the panel. Rows 8 to 199 are 192 rows and start at 48,
  // plus 1 for the border; without the map, 160 rows start at 80, plus 1.
  if (ShowMap && PanelLayout) {
    src = MakeRect(0, 8, 320, 200);
    y = 49;
  } else if (!ShowMap && PanelLayout) {
    src = MakeRect(0, 0, 320, 160);
    y = 81;
  }
  DrawSurfaceEx(Engine.get(), BackBuffer.get(), ComposeSurface.get(), 1, y, src, false, false, 1.0, 0);
  if (ShowFPS) DrawFPS();
  if (CurrentGame == nullptr || !CurrentGame->Finished) Present();
}

void TMoverList::DrawFPS() {
  TK5GL2DSurface* glyphs = GetSurface("system.bmp");
  if (glyphs == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%3d", int(FPS));
  for (int pos = 0; pos < 3 && text[pos] != '\0'; ++pos) {
    const char c = text[pos];
    // Skips the leading spaces of the padded number. For 60 the digits land at x 8 and 16.
    if (c < '0') continue;
    const int32_t d = c - '0';
    DrawSurface(Engine.get(), glyphs, ComposeSurface.get(), 8 * pos, 0, MakeRect(d * 8, 30, d * 8 + 8, 40), 0);
  }
}

void TMoverList::Present() {
  TK5GL2DSurface* source = ComposeSurface.get();
  if (Scale != 1) {
    Scale2x();
    source = ScaledSurface.get();
  }
  if (GameDD == nullptr) return;
  const plat::Image8 frame = source != nullptr ? source->GetImage8() : plat::Image8{};
  const bool hasFrame = frame.pixels != nullptr;
  // Full screen writes straight to the primary surface without a flip; otherwise the frame goes
  // through the back buffer.
  if (GameDD->IsFullScreen()) {
    if (hasFrame) GameDD->BltFrame(plat::DisplaySurface::Primary, frame);
  } else {
    if (hasFrame) GameDD->BltFrame(plat::DisplaySurface::BackBuffer, frame);
    GameDD->Flip();
  }
}

void TMoverList::Scale2x() {
  TK5GL2DSurface* srcSurface = ComposeSurface.get();
  TK5GL2DSurface* dstSurface = ScaledSurface.get();
  if (srcSurface == nullptr || dstSurface == nullptr) return;
  const plat::Image8 s = srcSurface->GetImage8();
  const plat::Image8 d = dstSurface->GetImage8();
  // The doubler always writes 640 x 480 from the 322 x 242 bordered frame.
  if (s.pixels == nullptr || d.pixels == nullptr || s.width < 322 || s.height < 242 || d.width < 640 ||
      d.height < 480)
    return;
  ::Scale2x(s.pixels, s.pitch, d.pixels, d.pitch, 320, 240);
}

void TMoverList::SetEngine(std::unique_ptr<TK5GL2DEngine> engine, bool useEffects) {
  if (engine == nullptr) return;  // a world always has an engine
  Engine = std::move(engine);
  // The old engine is freed here; the image cache and the map, which draw
  // through the world's engine, follow the new one.
  if (Surfaces != nullptr) Surfaces->Engine = Engine.get();
  if (Map != nullptr) Map->Engine = Engine.get();
  // Any folder in PaletteName is dropped, so the palette always comes from GraphicsDir.
  const std::string source = GraphicsDir + plat::ExtractFileName(PaletteName);
  if (useEffects)
    Engine->Setup(source, source + ".Palette", source + ".Effect");
  else
    Engine->LoadPaletteFromFile(source);
}

void TMoverList::LoadPalette(const std::string& name) {
  try {
    // PaletteName is left alone, so a later SetEngine loads the palette it names, not this one.
    Engine->LoadPaletteFromFile(GraphicsDir + name);
    Pal->LoadFromBMP(GraphicsDir + name);
    Pal->Apply();
  } catch (const std::exception&) {
    WriteLog(plat::Cp932("ERR：パレットを") + name + plat::Cp932("から読み込めません"));
  }
}

TK5GL2DSurface* TMoverList::GetSurface(const std::string& name) { return Surfaces->GetSurface(name); }

plat::IWave* TMoverList::LoadSound(const std::string& name) {
  try {
    return Sounds->GetWave(name);
  } catch (const std::exception&) {
    WriteLog(plat::Cp932("ERR：サウンド") + name + plat::Cp932("を読み込めません"));
    return nullptr;
  }
}

void TMoverList::PlaySound(const std::string& name, bool loop) {
  PlayLogged(name, [&] { Sounds->PlaySound(name, loop); });
}

void TMoverList::PlaySoundPitched(const std::string& name, float ratio) {
  PlayLogged(name, [&] { Sounds->PlaySoundFreq(name, ratio); });
}

// Not wrapped like the sound effects: an exception from PlayBGM would reach the caller.
void TMoverList::PlayMusic(const std::string& name) { Sounds->PlayBGM(name); }
void TMoverList::StopMusic() { Sounds->StopBGM(); }
void TMoverList::GetMusicName(std::string& name) const { name = Sounds->CurrentMusic(); }
void TMoverList::SetVolume(int32_t v) { Sounds->SetVolume(v); }

// Inactive objects only miss their Update; they are still drawn, collide and are removed when
// Dead, since those passes do not test Active.
void TMoverList::DeactivateAll() {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] != nullptr) Items[i]->Active = false;
  if (MessageBox != nullptr) MessageBox->Active = false;
}

bool TMoverList::AreaCleared() const {
  // Without a map the quota is 0, so the area counts as cleared.
  const int32_t quota = Map != nullptr ? Map->Block.KillQuota : 0;
  // Reached, not only equal: defeats counted without a check (spawn lines of
  // enemies defeated recently) can carry the count past the quota.
  return quota == 0 || EnemiesDefeated >= quota;
}

void TMoverList::DrawImage(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y, const TRect& srcRect,
                           bool transparent, bool mirror, double level, uint8_t effect) {
  DrawSurfaceEx(Engine.get(), src, dest, x, y, srcRect, transparent, mirror, level, effect);
}

void TMoverList::DrawImageRotated(TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                                  const TRect& srcRect, const TPoint& center, double angle, uint8_t flags) {
  DrawSurfaceRotated(Engine.get(), src, dest, x, y, srcRect, center, angle, flags);
}

void TMoverList::FillRect(TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags) {
  FillRectColor(Engine.get(), surface, r, color, flags);
}

void TMoverList::FillRectEffect(TK5GL2DSurface* surface, const TRect& r, int32_t color, double level,
                                uint8_t effect, uint8_t flags) {
  ::FillRectEffect(Engine.get(), surface, r, color, level, effect, flags);
}

void TMoverList::StretchDraw(TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect,
                             const TRect& destRect, uint8_t flags) {
  StretchDrawSurface(Engine.get(), src, dest, srcRect, destRect, flags);
}
