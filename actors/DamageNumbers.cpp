/*
 * Draws and ages three timed pictures cut from one system sheet: a fading number, a closing
 * picture and a wavy banner. They move through MoveStraight and measure their age from Born to
 * LastUpdate, and that age drives both the look and the end. When its time is up, a picture marks
 * itself Dead; the closing one also starts a palette fade and sets Finished on the game mode,
 * while the banner first hands its three values to a new TPointManager. TSkelton shares TDamager's
 * movement and age but replaces its time limit and its drawing.
 */
#include "actors/DamageNumbers.h"
#include "actors/ScoreTally.h"

#include <algorithm>
#include <cstdio>

#include "engine/Effects.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

// ======================================================================
// TDamager
// ======================================================================

TDamager::TDamager(TMoverList* list) : TMover(list) {
  Attacking = false;
  Vulnerable = false;
  Solid = false;
  Layer = 2000;
  Image = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  SheetX = 0;
  SheetY = 30;
  DirX = 0;
  DirZ = -1;
  SpeedZ = 20;
}

int32_t TDamager::Age() const { return WrapSub(LastUpdate, Born); }

void TDamager::Travel() { MoveStraight(*this); }

void TDamager::Move() {
  Travel();
  if (Age() > 500) Dead = true;
}

void TDamager::Draw() {
  const TMAP* map = Map();
  const int32_t scrollX = map != nullptr ? map->ScrollX : 0;
  const int32_t scrollY = map != nullptr ? map->ScrollY : 0;
  // FixedPos and the scroll are both in thousandths of a pixel, so they are subtracted before the
  // division.
  ScreenX = WrapSub(FixedPos.X, scrollX) / 1000;
  ScreenY = WrapSub(WrapAdd(FixedPos.Y, FixedPos.Z), scrollY) / 1000;
  // A quarter cosine over 500 ms: level 255 at age 0, 180 at 250 ms, 0 at 500 ms. Past that the
  // cosine is negative and the clamp holds the level at 0.
  const long double t = static_cast<long double>(std::min(Age(), 1000)) * kPi / 1000.0L;
  const int32_t a = std::max(SafeRound(SafeCos(t) * 255.0L), 0);
  if (List == nullptr) return;
  char text[16];
  // Padding to three places right-aligns the number: 7 becomes two blanks and a digit, drawn 16 px
  // right of ScreenX.
  std::snprintf(text, sizeof text, "%3d", int(Amount));
  for (int32_t i = 0; i < 3 && text[i] != '\0'; ++i) {
    const int32_t d = text[i] - '0';
    if (d < 0) continue;
    const int32_t left = SheetX + d * 8;
    DrawImage(Image, List->BackBuffer.get(), ScreenX + i * 8, ScreenY, MakeRect(left, SheetY, left + 8, SheetY + 10),
              true, false, a / 256.0, kEffectBlend);
  }
}

// ======================================================================
// TSkelton
// ======================================================================

TSkelton::TSkelton(TMoverList* list) : TDamager(list) {
  Layer = 10000;
  SheetX = 0;
  SheetY = 256;
  SetSize(128, 64, Depth);
}

void TSkelton::Move() { Travel(); }

void TSkelton::Update() {
  TMover::Update();
  if (Age() <= 5000) return;
  Dead = true;
  if (List != nullptr && List->Pal != nullptr) List->Pal->FadeOut(0, 2000);
  if (CurrentGame != nullptr) CurrentGame->Finished = true;
}

void TSkelton::Draw() {
  // A quarter sine over the first second: level 180 at 500 ms, 255 at 1000 ms. The cap on the age
  // keeps it there instead of fading out again.
  const long double t = static_cast<long double>(std::min(Age(), 1000)) * kPi / 2000.0L;
  const int32_t a = std::max(SafeRound(SafeSin(t) * 255.0L), 0);
  if (List == nullptr) return;
  DrawImage(Image, List->BackBuffer.get(), (320 - 128) / 2, (200 - 64) / 2,
            MakeRect(SheetX, SheetY, SheetX + 128, SheetY + 64), true, false, a / 256.0, kEffectBlend);
}

// ======================================================================
// TTimeOver
// ======================================================================

TTimeOver::TTimeOver(TMoverList* list) : TMover(list) {
  Layer = 100000;
  Image = list != nullptr ? list->GetSurface(kSystemImage) : nullptr;
  SheetX = 176;
  SheetY = 112;
  SetSize(96, 32, Depth);
  SetPosition(TPos3{128, 0, 0});
  DirX = -1;
  DirZ = 1;
  SpeedX = 0;
  SpeedY = 0;
  SpeedZ = 64;
}

TTimeOver::TTimeOver(TMoverList* list, int32_t score, int32_t timeBonus, int32_t bonus) : TTimeOver(list) {
  Score = score;
  TimeBonus = timeBonus;
  Bonus = bonus;
  if (list != nullptr) list->PlaySound("BUBU.wav", false);
}

int32_t TTimeOver::Age() const { return WrapSub(LastUpdate, Born); }

void TTimeOver::Move() {
  MoveStraight(*this);
  if (Age() <= 3000) return;
  Dead = true;
  StartScoreTally();
}

void TTimeOver::StartScoreTally() {
  if (List == nullptr) return;
  TPointManager* tally = new TPointManager(List);
  // The tally gets its values before it joins the world.
  tally->StartTally({Score, TimeBonus, Bonus});
  List->AddMover(tally);
}

void TTimeOver::Draw() {
  if (List == nullptr) return;
  // The swing shrinks evenly from 64 px to 32 at 750 ms and 0 at 1500 ms, so the banner stands
  // still for the second half of its 3 s.
  const int32_t amplitude =
      std::max(64 - SafeRound(static_cast<long double>(Age()) / 1500.0L * 64.0L), 0);
  for (int32_t i = 0; i < 32; ++i) {
    // The banner is drawn as 32 strips one pixel high, each shifted by its own phase. Pos.Z only
    // feeds this phase: its movement makes the wave run, and 64 px of it is one full cycle.
    const long double phase = static_cast<long double>(WrapAdd(Pos.Z, i)) / 32.0L * kPi;
    const int32_t x = SafeRound(SafeSin(phase) * static_cast<long double>(amplitude)) + (320 - 96) / 2;
    DrawImage(Image, List->BackBuffer.get(), x, (200 - 32) / 2 + i,
              MakeRect(SheetX, SheetY + i, SheetX + 96, SheetY + i + 1), true, false, 1.0, 0);
  }
}
