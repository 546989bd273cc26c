/*
 * Builds the scenery objects of a map and gives the reacting ones their behaviour. The base
 * constructor sets shared defaults, then Setup or its tree and lamp variants fix size, image and
 * sheet origin, so a derived constructor states only what differs. Move turns the fixed-point
 * position, in thousandths of a pixel, into a ground footprint and a vertical range. Damaged
 * handles strikes and may add new movers to the list that owns the scene. Without a list, images,
 * sounds and spawned objects are skipped.
 */
#include "engine/Scenery.h"

#include "engine/Food.h"
#include "engine/Globals.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

constexpr const char* kTreesImage = "trees.bmp";
constexpr int32_t kDrinkOdds = 160;  // one strike in this many gives a drink
constexpr int32_t kMaxDrinks = 5;
constexpr int32_t kDebrisPieces = 8;

}  // namespace

// ======================================================================
// TStructure
// ======================================================================

TStructure::TStructure(TMoverList* list) : TMover(list) {
  SetAnimation(0, 0);
  HP = 10;
  // Both flags start off; Setup turns them on for structures that can be struck.
  Vulnerable = false;
  Solid = false;
  Facing = -1;
  HitSound = "se01.wav";
  Kind = mkSolid;
  Team = tmStructure;
  Bounce = true;
}

// The list supplies the surface, so without one Image is null. When struck is false, the flags and
// body rectangles are left as they were, not cleared, so this relies on the base constructor
// having run first.
void TStructure::Setup(int32_t w, int32_t h, int32_t d, const char* image, int32_t sheetX, int32_t sheetY,
                       bool struck) {
  SetSize(w, h, d);
  Image = List != nullptr ? List->GetSurface(image) : nullptr;
  SheetX = sheetX;
  SheetY = sheetY;
  if (struck) {
    Vulnerable = true;
    Solid = true;
    BodyRects.fill(MakeRect(0, 0, w, h));
  }
}

void SetGroundFootprint(TMover& m) {
  const int32_t x = m.FixedPos.X;
  const int32_t z = m.FixedPos.Z;
  // The strip covers the lower edge of the sprite. At height 48 and depth 16 it starts 48 - 16 + 4
  // = 36 px below z and ends at 48 px, so it is 12 px deep. At depth 0 the start lies 4 px past
  // the end, which leaves an inverted rectangle.
  m.Footprint = MakeRect(x, WrapAdd(z, WrapMul(WrapAdd(WrapSub(m.Height, m.Depth), 4), 1000)),
                         WrapAdd(x, WrapMul(m.Width, 1000)), WrapAdd(z, WrapMul(m.Height, 1000)));
  // The top has the smaller Y: an object 48 px high at Y 0 spans -48000 to 0.
  m.TopY = WrapSub(m.FixedPos.Y, WrapMul(m.Height, 1000));
  m.BottomY = m.FixedPos.Y;
}

void TStructure::Move() {
  SetGroundFootprint(*this);
  TMover::Move();
}

void TStructure::Damaged(TMover* attacker, uint8_t flag) {
  (void)attacker;
  (void)flag;
  if (List != nullptr) List->PlaySound(HitSound, false);
}

// ======================================================================
// Vending machine, telephone box, trash box
// ======================================================================

TJihan::TJihan(TMoverList* list) : TStructure(list) {
  Setup(56, 72, 16, "OBJECTS.bmp", 32, 88, true);
  DrinksDropped = 0;
}

void TJihan::Damaged(TMover* attacker, uint8_t flag) {
  TStructure::Damaged(attacker, flag);
  if (List == nullptr) return;
  // Drawn before the limit is tested, so a machine that has given all its drinks still uses up one
  // random number per strike.
  const int32_t r = List->Random(kDrinkOdds);
  if (!(r == 0 && DrinksDropped < kMaxDrinks)) return;
  TDrink* drink = new TDrink(List);
  const int32_t dx = List->Random(32);
  // The sideways offset is 0 to 31 px, which keeps the drop point within the 56 px wide machine.
  drink->SetPosition(TPos3{WrapAdd(Pos.X, dx), 150, WrapAdd(Pos.Z, 64)});
  drink->SpeedX = 80;
  drink->SpeedY = 150;
  drink->SpeedZ = 0;
  // The drink takes the attacker's facing as its direction; with no attacker it gets -1, the
  // facing structures start with.
  drink->DirX = attacker != nullptr ? attacker->Facing : -1;
  List->AddMover(drink);
  DrinksDropped = WrapAdd(DrinksDropped, 1);
}

TTeleBox::TTeleBox(TMoverList* list) : TStructure(list) { Setup(56, 72, 16, "OBJECTS.bmp", 160, 88, true); }

TGomiBox1::TGomiBox1(TMoverList* list) : TStructure(list) {
  Setup(24, 32, 8, "OBJECTS.bmp", 64, 0, true);
  HP = 8;
}

void TGomiBox1::Damaged(TMover* attacker, uint8_t flag) {
  TStructure::Damaged(attacker, flag);
  HP = WrapSub(HP, 1);
  // HP starts at 8, so 8 - HP is the number of strikes taken. Strike 1 keeps frame 0, strikes 2
  // and 3 show frame 1, and strikes 6 and 7 show frame 3. The eighth sets 4, but the box is marked
  // dead in the same call when it has a list.
  Frame = WrapSub(8, HP) / 2;
  // Reaching 0 breaks the box once; a box already broken gives no more pieces.
  if (HP != 0 || List == nullptr) return;
  Dead = true;
  for (int32_t i = 0; i < kDebrisPieces; ++i) {
    TCrashed* piece = new TCrashed(List);
    // The random part fills the low byte and the piece index sits above it, so no two pieces share
    // a code: piece 0 gets 0 to 255, piece 7 gets 1792 to 2047.
    const int32_t code = WrapAdd(List->Random(256), 256 * i);
    piece->Launch(code);
    piece->SetPosition(Pos);
    List->AddMover(piece);
  }
}

// ======================================================================
// Still structures
// ======================================================================

TPost::TPost(TMoverList* list) : TStructure(list) { Setup(32, 48, 16, "OBJECTS.bmp", 32, 0, false); }
TNamiki::TNamiki(TMoverList* list) : TStructure(list) { Setup(32, 48, 8, "OBJECTS.bmp", 160, 0, false); }
TNamiki2::TNamiki2(TMoverList* list) : TStructure(list) { Setup(16, 64, 0, "OBJECTS.bmp", 224, 64, false); }
TLeaf1::TLeaf1(TMoverList* list) : TStructure(list) { Setup(32, 32, 32, "OBJECTS.bmp", 192, 0, false); }
TLeaf2::TLeaf2(TMoverList* list) : TStructure(list) { Setup(48, 32, 32, "OBJECTS.bmp", 32, 224, false); }
TDan1::TDan1(TMoverList* list) : TStructure(list) { Setup(32, 22, 16, "OBJECTS.bmp", 0, 192, false); }
TDan2::TDan2(TMoverList* list) : TStructure(list) { Setup(32, 32, 24, "OBJECTS.bmp", 32, 160, false); }
TSign1::TSign1(TMoverList* list) : TStructure(list) { Setup(32, 48, 8, "OBJECTS.bmp", 64, 160, false); }
TSign2::TSign2(TMoverList* list) : TStructure(list) { Setup(70, 48, 8, "OBJECTS.bmp", 96, 208, false); }
TGuardRale1::TGuardRale1(TMoverList* list) : TStructure(list) { Setup(48, 32, 8, "OBJECTS.bmp", 0, 256, false); }
TGuardRale2::TGuardRale2(TMoverList* list) : TStructure(list) {
  Setup(128, 32, 8, "OBJECTS.bmp", 48, 256, false);
}
TBench1::TBench1(TMoverList* list) : TStructure(list) { Setup(96, 32, 24, "OBJECTS.bmp", 96, 176, false); }

// ======================================================================
// Trees
// ======================================================================

TTree::TTree(TMoverList* list) : TStructure(list) { TrunkWidth = 24; }

void TTree::SetupTree(int32_t sheetX, int32_t sheetY) {
  Setup(128, 128, 16, kTreesImage, sheetX, sheetY, false);
  TrunkWidth = 24;
}

// Replaces the structure's step without calling it, because that would set a footprint as wide as
// the crown. With width 128 and trunk 24 the left edge lies (128 - 24) / 2 = 52 px in, and the
// strip ends at 76 px.
void TTree::Move() {
  const int32_t x = FixedPos.X;
  const int32_t z = FixedPos.Z;
  const int32_t left = WrapAdd(x, WrapMul(WrapSub(Width, TrunkWidth) / 2, 1000));
  Footprint = MakeRect(left, WrapAdd(z, WrapMul(WrapAdd(WrapSub(Height, Depth), 4), 1000)),
                       WrapAdd(left, WrapMul(TrunkWidth, 1000)), WrapAdd(z, WrapMul(Height, 1000)));
  TopY = WrapSub(FixedPos.Y, WrapMul(Height, 1000));
  BottomY = FixedPos.Y;
  // The inherited step is bypassed, so the time stamp has to be set here.
  if (List != nullptr) LastUpdate = List->Time;
}

TTree1::TTree1(TMoverList* list) : TTree(list) { SetupTree(0, 0); }
TTree2::TTree2(TMoverList* list) : TTree(list) { SetupTree(128, 0); }
TTree3::TTree3(TMoverList* list) : TTree(list) { SetupTree(0, 128); }
TTree4::TTree4(TMoverList* list) : TTree(list) { SetupTree(128, 128); }
TTreeMid1::TTreeMid1(TMoverList* list) : TTree(list) { SetupTree(0, 256); }
TTreeMid2::TTreeMid2(TMoverList* list) : TTree(list) { SetupTree(128, 256); }
TTreeMid3::TTreeMid3(TMoverList* list) : TTree(list) { SetupTree(0, 384); }

// ======================================================================
// Lamps
// ======================================================================

TLight::TLight(TMoverList* list) : TStructure(list) {
  SetSize(32, 16, 0);
  SheetX = 96;
  SheetY = 160;
  GlowImage = "effects.bmp";
  GlowOn = false;
  GlowMode = kGlowPulse;
  // Y starts at 0 as the beginning of the pulse, not as a height.
  Pos.Y = 0;
  FixedPos.Y = 0;
  SpeedY = 128;
}

void TLight::SetupLamp(bool glowOn, uint8_t mode) {
  Image = List != nullptr ? List->GetSurface(kObjectsImage) : nullptr;
  SheetX = 128;
  SheetY = 160;
  GlowOn = glowOn;
  GlowMode = mode;
}

void TLight::Update() {
  TStructure::Update();
  if (GlowMode == kGlowPulse) {
    // The product is in thousandths of a pixel: a Delta of 1000 advances the phase by 128 px, so
    // the 512-step cycle repeats after a Delta total of 4000.
    VY = WrapMul(Delta, SpeedY);
    FixedPos.Y = WrapAdd(FixedPos.Y, VY);
    Pos.Y = FixedPos.Y / 1000;
    // The mask keeps the index within 0 to 511 even when the phase has wrapped to a negative
    // number; -1 gives 511.
    GlowLevel = SafeRound(static_cast<long double>(SinTab[size_t(Pos.Y & 511)]) * 255.0L);
  } else if (GlowMode == kGlowFlicker) {
    // Each update draws a new level from 128 to 255, so the flicker stays at half strength or
    // more. Without a list it rests at 128.
    GlowLevel = 128 + (List != nullptr ? List->Random(128) : 0);
  }
}

void TLight::Draw() {
  const TMAP* map = Map();
  const int32_t scrollX = map != nullptr ? map->ScrollX : 0;
  const int32_t scrollY = map != nullptr ? map->ScrollY : 0;
  // Worked out before the early returns, so the screen position stays current even when nothing is
  // drawn.
  ScreenX = WrapSub(FixedPos.X, scrollX) / 1000;
  ScreenY = WrapSub(FixedPos.Z, scrollY) / 1000;
  if (Image == nullptr || List == nullptr) return;
  if (!OnScreen(ScreenX, ScreenY, Width, Height)) return;
  TK5GL2DSurface* target = List->BackBuffer.get();
  DrawImage(Image, target, ScreenX, ScreenY, SrcRect, true, Facing != -1, 1.0, 0);
  if (!GlowOn) return;
  // Centres the 32 x 16 glow cell on the lamp; at the size set in the constructor both offsets are
  // 0. Dividing by 256 turns level 128 into a strength of 0.5.
  DrawImage(List->GetSurface(GlowImage), target, WrapAdd(ScreenX, WrapSub(Width, 32) / 2),
            WrapAdd(ScreenY, WrapSub(Height, 16) / 2), MakeRect(256, 176, 288, 192), true, false,
            double(GlowLevel) / 256.0, kEffectAdd);
}

TLight1::TLight1(TMoverList* list) : TLight(list) { SetupLamp(true, kGlowPulse); }
TLight2::TLight2(TMoverList* list) : TLight(list) { SetupLamp(true, kGlowFlicker); }
// The level still pulses here, but Draw returns before the glow.
TLight3::TLight3(TMoverList* list) : TLight(list) { SetupLamp(false, kGlowPulse); }
TLight4::TLight4(TMoverList* list) : TLight(list) { SetupLamp(true, kGlowFlicker); }
