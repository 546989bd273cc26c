/*
 * Runs food items that drop, bounce and settle on the map, and the short-lived pop-ups that drift
 * and fade over it. A food item freed with no HP left goes through BeforeFree, which records it as
 * used, prints the pick-up lines and spawns a TRecover showing the healed amount. The concrete
 * foods set picture, size, HP and HealAmount on top of the shared falling behaviour. The pop-ups
 * share TMoveUp, which moves them in a straight line, marks them dead after Life and derives their
 * blend level from their age.
 */
#include "engine/Food.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Effects.h"
#include "engine/MessageWindow.h"
#include "engine/Scenery.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

constexpr int32_t kFoodSettleSpeed = 50;  // px/s of the arc a food item settles at
constexpr int32_t kFoodSettleSlack = 3;
constexpr int32_t kHealColor = 68;  // palette entry of the heal line
constexpr int32_t kRecoverRise = 20;  // px above the food the heal number starts

// Screen position of a pop-up: the fixed position less the scroll, whole px.
void PopUpScreenPos(const TMover& m, int32_t& x, int32_t& y) {
  // Without a map the scroll counts as 0. FixedPos is in thousandths of a pixel, and height Y and
  // depth Z both add to the screen row: Y -20000, Z 100000 and scroll 30000 give row 50.
  const TMAP* map = m.Map();
  const int32_t scrollX = map != nullptr ? map->ScrollX : 0;
  const int32_t scrollY = map != nullptr ? map->ScrollY : 0;
  x = WrapSub(m.FixedPos.X, scrollX) / 1000;
  y = WrapSub(WrapAdd(m.FixedPos.Y, m.FixedPos.Z), scrollY) / 1000;
}

}  // namespace

// ======================================================================
// TFood
// ======================================================================

TFood::TFood(TMoverList* list) : TMoverEX(list) {
  BounceMin = 50;
  BounceDamping = 1.1f;
  Bounce = true;
  SpeedX = SpeedY = SpeedZ = 0;
  MoveFlags = mfWalk | mfFall;
  Image = list != nullptr ? list->GetSurface(kObjectsImage) : nullptr;
  SpeedY = 50;
  Facing = -1;
  // Kept from creation because BeforeFree builds the used key from it; 0 when there is no list or
  // map.
  MapNumber = list != nullptr && list->Map != nullptr ? list->Map->Block.MapNumber : 0;
}

void TFood::HitWall() { DirX = plat::WrapNeg(DirX); }

// Restarts the arc at the moment of landing, then stops the item once SpeedY is within 3 of 50,
// that is 47 to 53. Dropping mfFall from MoveFlags is what ends the bouncing. The subtraction is
// done in 64 bits so an extreme SpeedY cannot overflow it.
void TFood::Landed() {
  JumpStart = LastUpdate;
  if (std::llabs(int64_t(SpeedY) - kFoodSettleSpeed) <= kFoodSettleSlack) {
    SpeedY = 0;
    SpeedX = 0;
    MoveFlags = mfWalk;
  }
}

// A blocked axis contributes no movement to the box.
void TFood::SetFootBox(std::array<bool, 3> canMove) {
  const int32_t dx = canMove[0] ? VX : 0;
  const int32_t dz = canMove[2] ? VZ : 0;
  const int32_t left = WrapAdd(FixedPos.X, dx);
  // The box covers the lowest Depth - 4 pixels of the picture. For a 16 high, 8 deep item it
  // starts 12 px below Z and is 4 px tall, so at rest it ends at Z + 16, level with Height.
  const int32_t top = WrapAdd(WrapAdd(FixedPos.Z, WrapMul(WrapAdd(WrapSub(Height, Depth), 4), 1000)), dz);
  FootBox = MakeRect(left, top, WrapAdd(WrapAdd(left, WrapMul(Width, 1000)), dx),
                     WrapAdd(WrapAdd(top, WrapMul(WrapSub(Depth, 4), 1000)), dz));
}

void TFood::BeforeMove() {
  SetGroundFootprint(*this);
}

void TFood::BeforeFree() {
  // HP of 1 or more means the item is going away without having been used up, so nothing is
  // recorded or announced.
  if (HP >= 1 || List == nullptr) return;
  if (List->Used != nullptr) {
    TUsedRecord r;
    r.Key = UsedKeyText(FormatUsedKey(MapNumber, Name));
    r.Time = List->Time;
    r.Value = 0;
    List->Used->AddEntry(r);  // a known key only has its Time refreshed
  }
  if (List->MessageBox != nullptr) {
    List->MessageBox->AddLines({DisplayName + plat::Cp932("を手に入れた！")});
    const int32_t color = List->Pal != nullptr ? List->Pal->GetColor(kHealColor) : 0;
    List->MessageBox->AddLinesColored(
        {plat::Cp932("体力が") + IntToWideDigits(HealAmount) + plat::Cp932("回復！")}, color);
  }
  // Created with the same list and fully set up before AddMover hands it over. HealAmount is used
  // instead of HP, which is 0 or less by this point.
  TRecover* number = new TRecover(List);
  number->SetPosition(TPos3{Pos.X, WrapSub(Pos.Y, kRecoverRise), Pos.Z});
  number->Amount = HealAmount;
  List->AddMover(number);
}

// ======================================================================
// TDrink, TMeat
// ======================================================================

TDrink::TDrink(TMoverList* list) : TFood(list) {
  // A nonzero draw picks the 20 HP drink, zero the 10 HP one; without a list the result is the 10
  // HP drink.
  const int32_t r = list != nullptr ? list->Random(2) : 0;
  if (r != 0) {
    SheetX = 48;
    SheetY = 48;
    HP = 20;
  } else {
    SheetX = 32;
    SheetY = 48;
    HP = 10;
  }
  DisplayName = plat::Cp932("ジュース");
  // Copied while HP still holds its starting value, since HP has run out by the time BeforeFree
  // reports the amount.
  HealAmount = HP;
  SetSize(16, 16, 8);
  SetAnimation(0, 1);
  Money = 0;
}

TMeat::TMeat(TMoverList* list) : TFood(list) {
  SheetX = 96;
  SheetY = 64;
  SetSize(32, 16, 8);
  SetAnimation(0, 1);
  DisplayName = plat::Cp932("肉");
  HP = 40;
  HealAmount = 40;
}

// ======================================================================
// TMoveUp
// ======================================================================

void TMoveUp::Move() {
  MoveStraight(*this, {.X = true, .Z = true});
  // The test is strict, so a pop-up whose age equals Life lives for one more update.
  if (WrapSub(LastUpdate, Born) > Life) Dead = true;
}

void TMoveUp::Draw() {
  PopUpScreenPos(*this, ScreenX, ScreenY);
  if (List == nullptr || !OnScreen(ScreenX, ScreenY, Width, Height)) return;
  DrawImage(Image, List->BackBuffer.get(), ScreenX, ScreenY, SrcRect, true, false, FadeLevel(), kEffectBlend);
}

// Cosine of the age as a share of Life: 1 at birth, about 0.71 after a quarter of Life, 0 at the
// half. Age is capped at Life, so the angle stops at pi.
double TMoveUp::FadeLevel() const {
  if (Life <= 0) return 1.0;  // no life to fade over
  const int32_t age = std::min(WrapSub(LastUpdate, Born), Life);
  return double(std::cos(kPi * static_cast<long double>(age) / static_cast<long double>(Life)));
}

// ======================================================================
// TRecover
// ======================================================================

TRecover::TRecover(TMoverList* list) : TMoveUp(list) {
  Vulnerable = false;
  Attacking = false;
  Solid = false;
  Layer = 200000;
  // No sideways direction and a negative Z one, so the number climbs the screen as Z shrinks.
  DirX = 0;
  DirZ = -1;
  SpeedZ = 10;
  SheetX = 0;
  SheetY = 50;
  Image = list != nullptr ? list->GetSurface("system.bmp") : nullptr;
  Life = 3000;
}

void TRecover::Draw() {
  PopUpScreenPos(*this, ScreenX, ScreenY);
  if (List == nullptr || !OnScreen(ScreenX, ScreenY, Width, Height)) return;
  const double level = FadeLevel();
  char text[16];
  // Right-aligned in three places, so 40 becomes a blank followed by 4 and 0. The buffer holds the
  // longest 32-bit number with its terminator, though the loop draws at most three characters.
  std::snprintf(text, sizeof text, "%3d", int(Amount));
  TK5GL2DSurface* target = List->BackBuffer.get();
  for (int32_t p = 0; p < 3 && text[p] != '\0'; ++p) {
    const int32_t c = uint8_t(text[p]);
    // Blanks and a minus sign sort below '0' and are skipped, leaving their 8 px column empty.
    if (c < '0') continue;
    // Digits lie side by side, 8 px apart: '4' comes from SheetX + 32.
    const int32_t sx = WrapAdd(SheetX, (c - 48) * 8);
    DrawImage(Image, target, WrapAdd(ScreenX, 8 * p), ScreenY, MakeRect(sx, SheetY, sx + 8, WrapAdd(SheetY, 10)),
              true, false, level, kEffectBlend);
  }
  // The 42 px label sits right after the ten digits on the sheet (10 x 8 = 80) and is drawn right
  // after the three digit columns (3 x 8 = 24).
  const int32_t lx = WrapAdd(SheetX, 80);
  DrawImage(Image, target, WrapAdd(ScreenX, 24), ScreenY, MakeRect(lx, SheetY, WrapAdd(lx, 42), WrapAdd(SheetY, 10)),
            true, false, level, kEffectBlend);
}

double TRecover::FadeLevel() const {
  const int32_t age = WrapSub(LastUpdate, Born);
  if (age <= 2000) return 1.0;
  const int32_t fade = std::min(WrapSub(age, 2000), 1000);
  return double(std::fabs(std::cos(kPi * static_cast<long double>(fade) / 2000.0L)));
}

// ======================================================================
// TCrashed
// ======================================================================

TCrashed::TCrashed(TMoverList* list) : TMoveUp(list) {
  SetSize(16, 16, 0);
  Image = list != nullptr ? list->GetSurface(kObjectsImage) : nullptr;
  Life = 600;
  Facing = -1;
}

// Treats code as an angle with 1024 steps to a full turn and throws the piece that way at speed
// 100. Code 256 is a quarter turn: SpeedX 100, SpeedZ 0. The quarter also picks one of four
// pictures, so 256 uses SheetX 160. Masking with 1023 keeps that choice in range for larger or
// negative codes.
void TCrashed::Launch(int32_t code) {
  SheetX = ((code & 1023) / 256) * 16 + 144;
  SheetY = 48;
  const long double theta = static_cast<long double>(code) * 2.0L * kPi / 1024.0L;
  SpeedX = SafeRound(std::sin(theta) * 100.0L);
  SpeedZ = SafeRound(std::cos(theta) * 100.0L);
  // Both directions stay positive because the sign is already in the speeds.
  DirX = 1;
  DirZ = 1;
}
