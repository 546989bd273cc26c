// The status panel, the next-area arrow and the input-pad display.
#include "actors/StatusPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "actors/Player.h"
#include "engine/Globals.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"

using plat::WrapAdd;
using plat::WrapMul;
using plat::WrapSub;

namespace {

TRect XYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return MakeRect(x, y, x + w, y + h); }

// The ring is the left half of a circle centred at column 24, row 24, so 24 columns are enough for
// 48 rows.
constexpr int32_t kRingRows = 48;
constexpr int32_t kRingColumns = 24;

}  // namespace

// ---- Status panel ----

TInfoClass::TInfoClass(TMoverList* list) : TMover(list) {
  Name = plat::Cp932("情報表示ウィンドウ");
  Layer = 90000000;
  // -1 marks a pixel outside the ring. It is filled in before the early returns, so the table is
  // valid even when no texture is loaded.
  for (auto& row : RingLookup) row.fill(-1);
  if (list == nullptr) return;
  Image = list->GetSurface(kSystemImageName);
  Digits = Image;
  RingTexture = list->GetSurface("tex4.bmp");
  if (RingTexture == nullptr || list->Engine == nullptr) return;
  const int32_t tw = RingTexture->GetWidth();
  const int32_t th = RingTexture->GetHeight();
  if (tw < 128 || th < 64) {
    RingTexture = nullptr;  // too small for the ring's rows 40..63 and 128 columns
    return;
  }
  // Same size as the texture, so DrawRing can store a rotated copy of it here.
  RingScratch = list->Engine->CreateSurface(tw, th);
  for (int32_t i = 0; i < kRingRows; ++i)
    for (int32_t j = 0; j < kRingColumns; ++j) {
      // Unrolls the ring once, so that drawing needs only a lookup. The pixel's angle selects a
      // texture column and its distance from the centre a row. With a height of 64, the pixel at
      // column 4, row 24 is 20 away and gives 64 / 24 * 20, row 53.
      const int32_t dx = j - 24, dy = 24 - i;
      const int32_t u = SafeRound(static_cast<long double>(Direction(int16_t(dx), int16_t(dy))) * tw / 1024.0L);
      const int32_t r =
          SafeRound(static_cast<long double>(th) / 24.0L * std::sqrt(static_cast<long double>(dx * dx + dy * dy)));
      // Row and column are packed in one number: row 53, column 10 is 6794, and DrawRing gets them
      // back with / 128 and % 128. The range test and the size check above keep every stored index
      // inside the texture.
      RingLookup[size_t(i)][size_t(j)] = (u >= 0 && u < 128 && r >= 40 && r < 64) ? r * 128 + u : -1;
    }
}

void TInfoClass::BeforeFree() {
  // Player and panel point at each other. This clears the player's side before the panel goes;
  // MoverFreed clears this side when the player goes first.
  if (Player != nullptr) Player->Info = nullptr;
  Player = nullptr;
}

void TInfoClass::MoverFreed(TMover* gone) {
  if (gone == Player) Player = nullptr;
  TMover::MoverFreed(gone);
}

void TInfoClass::Update() {
  TMover::Update();
  // Thousandths of a pixel, 32 px a second: a Delta of 16 takes off 512.
  RingScroll = WrapSub(RingScroll, WrapMul(32, Delta));
}

// Returns a reference to TimeBuffer, which the next call rewrites, so a caller that keeps the text
// has to copy it. TimeLeft is in milliseconds: 3725000 gives 3725 seconds, shown as 01, 02 and 05.
// Without a player the text is empty.
const std::string& TInfoClass::TimeText() const {
  static const std::string kPrefix = plat::Cp932("残り時間　");
  TimeBuffer.clear();
  if (Player == nullptr) return TimeBuffer;
  const int32_t t = Player->TimeLeft / 1000;
  TimeBuffer += kPrefix;
  TimeBuffer += IntToStrZero(t / 3600, 2);
  TimeBuffer += " : ";
  TimeBuffer += IntToStrZero((t / 60) % 60, 2);
  TimeBuffer += " \" ";
  TimeBuffer += IntToStrZero(t % 60, 2);
  return TimeBuffer;
}

void TInfoClass::DrawRing() {
  int32_t empty = 0;
  if (Player != nullptr) {
    const int32_t l = Player->Level;
    // The bounds test guards the array index; a level outside the table counts as having no
    // requirement.
    const int32_t need = (l >= 1 && l <= kLevelCount) ? LevelExpNeed[size_t(l - 1)] : 0;
    // A level without a requirement shows a full ring; experience below 0 or
    // beyond the requirement shows an empty or a full one.
    if (need > 0)
      empty = 64 - SafeRound(std::clamp(static_cast<long double>(Player->Exp) / need * 64, 0.0L, 64.0L));
  }
  if (RingTexture == nullptr || !RingScratch || List == nullptr || !DrawEnabled) return;
  TK5GL2DEngine* engine = List->Engine.get();
  // The mask keeps the shift in 0..63 even though RingScroll runs negative: -1500 gives -1, which
  // becomes 63.
  const int32_t s = (RingScroll / 1000) & 63;
  // Copies the 64-column strip in rows 16..39 to rows 40..63 of the same texture, rotated by s.
  // With s at 10, columns 86..95 land at 32 and columns 32..85 follow at 42. Source and target
  // rows do not overlap, so the original strip survives for the next frame.
  DrawSurface(engine, RingTexture, RingTexture, 32, 40, MakeRect(96 - s, 16, 96, 40), 1);
  DrawSurface(engine, RingTexture, RingTexture, 32 + s, 40, MakeRect(32, 16, 96 - s, 40), 1);
  const int32_t tw = RingTexture->GetWidth(), th = RingTexture->GetHeight();
  const int32_t e = std::min(empty, tw);
  // Rotates the whole texture by e columns into the scratch surface. With a width of 128 and e at
  // 48, columns 80..127 land at 0 and columns 0..79 at 48. As RingLookup ties columns to angles,
  // this turns the ring by its empty share.
  DrawSurface(engine, RingTexture, RingScratch.get(), 0, 0, MakeRect(tw - e, 0, tw, th), 1);
  DrawSurface(engine, RingTexture, RingScratch.get(), e, 0, MakeRect(0, 0, tw - e, th), 1);
  TK5GL2DSurface* compose = List->ComposeSurface.get();
  uint8_t* dst = compose != nullptr ? compose->GetBits() : nullptr;
  const uint8_t* src = RingScratch->GetBits();
  if (dst == nullptr || src == nullptr) return;
  const int32_t dp = compose->GetPitch(), sp = RingScratch->GetPitch();
  for (int32_t i = 0; i < kRingRows && i < compose->GetHeight(); ++i)
    for (int32_t j = 0; j < kRingColumns && j < compose->GetWidth(); ++j) {
      const int32_t idx = RingLookup[size_t(i)][size_t(j)];
      if (idx < 0) continue;
      // Surfaces are read and written as one byte a pixel, so the value is copied without
      // conversion.
      dst[int64_t(i) * dp + j] = src[int64_t(idx / 128) * sp + idx % 128];
    }
}

void TInfoClass::DrawNumber(const char* fmt, int32_t value, int32_t ox, int32_t oy, int32_t w, int32_t x0,
                            int32_t step, int32_t count, int32_t y) {
  // Characters below '0' draw nothing but keep their place, so a blank-padded number stays
  // right-aligned; a minus sign is dropped the same way. count limits how many characters are
  // drawn, from the left. List is used unchecked, so callers must test it first, as Draw does.
  char text[32];
  std::snprintf(text, sizeof text, fmt, static_cast<int>(value));
  TK5GL2DSurface* compose = List->ComposeSurface.get();
  for (int32_t i = 0; i < count && text[i] != '\0'; ++i) {
    if (text[i] < '0') continue;
    const int32_t d = text[i] - '0';
    DrawImage(Digits, compose, x0 + i * step, y, XYWH(ox + d * w, oy, w, 10), true, false, 1.0, 0);
  }
}

void TInfoClass::Draw() {
  if (List == nullptr) return;
  TK5GL2DSurface* compose = List->ComposeSurface.get();
  // The ring comes first because it writes straight into the compose surface; drawn later it would
  // overwrite the panel image placed over the same corner.
  DrawRing();
  DrawImage(Image, compose, 0, 0, XYWH(0, 168, 48, 48), true, false, 1.0, 0);
  DrawImage(Image, compose, 48, 0, XYWH(48, 168, 320, 48), false, false, 1.0, 0);
  if (Player != nullptr) {
    TCustomPlayer& p = *Player;
    // Bars are 50 px long at full: 30 of 100 gives 15. A maximum of 0 gives an empty bar and
    // avoids the division.
    const int32_t hpW = p.MaxHP != 0 ? SafeRound(static_cast<long double>(p.HP) / p.MaxHP * 50) : 0;
    FillRect(compose, XYWH(163, 21, hpW, 4), 68, 0);
    const int32_t g = p.GaugeMax != 0 ? SafeRound(static_cast<long double>(p.Gauge) / p.GaugeMax * 50) : 0;
    // A negative gauge is drawn to the right as well, by its size, and differs only in colour: -20
    // of 100 is 10 px in colour 60.
    const TRect bar = MakeRect(163, 34, 163 + std::abs(g), 38);
    FillRect(compose, bar, g < 0 ? 60 : 68, 0);
    if (p.Gauge == p.GaugeMax) {
      // The mask leaves 0..3, so a full gauge is repainted in a randomly picked colour on each
      // draw.
      const int32_t k = List->Random(100) & 3;
      FillRect(compose, bar, GaugeFlashColours[size_t(k)], 0);
    }
    DrawNumber("%3d", p.HP, 0, 30, 8, 100, 8, 3, 18);
    DrawNumber("%3d", p.MaxHP, 0, 30, 8, 132, 8, 3, 18);
    DrawNumber("%3d", p.Gauge, 0, 30, 8, 100, 8, 3, 30);
    DrawNumber("%3d", p.GaugeMax, 0, 30, 8, 132, 8, 3, 30);
    // Fills the 8 px gap between the two numbers: three digits from 100 end at 124 and the maximum
    // starts at 132.
    DrawImage(Digits, compose, 124, 30, XYWH(80, 30, 8, 10), true, false, 1.0, 0);
    DrawImage(Digits, compose, 124, 18, XYWH(80, 30, 8, 10), true, false, 1.0, 0);
    DrawNumber("%2d", p.Level, 0, 20, 8, 36, 8, 2, 35);
    DrawNumber("%4d", p.Exp, 0, 10, 6, 36, 6, 4, 2);
    DrawNumber("%8d", p.Score, 0, 10, 6, 240, 6, 8, 26);
    DrawImage(List->GetSurface("face_s.bmp"), compose, 12, 12, p.FaceRect, true, false, 1.0, 0);
    if (DrawEnabled && compose != nullptr) {
      TK5Canvas* c = compose->GetCanvas();
      if (c != nullptr) {
        c->SetFontSize(8);
        TextOutBordered(c, 70, 3, CharName(p.CharacterRow), 0x000000, 0xCCCCCC, 0);
      }
    }
  }
  // The time goes to the back buffer, not the compose surface, and stands outside the player test
  // because TimeText handles a missing player.
  TK5GL2DSurface* back = List->BackBuffer.get();
  if (DrawEnabled && back != nullptr) {
    TK5Canvas* c = back->GetCanvas();
    if (c != nullptr) {
      c->SetFontSize(9);
      TextOutBordered(c, 0, 8, TimeText(), 0x00FFFF, 0x404040, 4);
    }
  }
}

// ---- Next-area arrow ----

TNext::TNext(TMoverList* list) : TMover(list) {
  Layer = 5000;
  if (list != nullptr) Image = list->GetSurface(kSystemImageName);
}

void TNext::Move() {
  if (List == nullptr) return;
  LastUpdate = List->Time;
  const TMAP* map = Map();
  if (map == nullptr) return;
  const int32_t gc = map->Block.GoalColumn, gr = map->Block.GoalRow;
  // Cells are 16 px: a Target.X of 100 gives 128 / 16, column 8.
  const int32_t a = WrapAdd(Target.X, 28) / 16;
  const int32_t b = WrapAdd(Target.Z, 50) / 16;
  // The goal's screen position is clamped so that the arrow waits at the edge while the goal is
  // out of view: column 40 with the map scrolled 200 px gives 440, held at 256.
  const int32_t x = std::min(std::max(WrapSub(WrapMul(gc, 16), map->ScrollX / 1000), 0), 256);
  const int32_t z = std::min(std::max(WrapSub(WrapMul(gr, 16), map->ScrollY / 1000), 8), 96);
  if (a != gc && b != gr)
    Angle = static_cast<double>(ArcTan2(static_cast<long double>(b - gr), static_cast<long double>(a - gc)));
  Pos = TPos3{x, Target.Y, z};
  FixedPos.X = x * 1000;
  FixedPos.Z = z * 1000;
}

// Blinks on the time stored by Move: hidden for the first 256 ms of every 1024 and shown for the
// other 768.
void TNext::Draw() {
  // Stopped with the play (the score tally has begun): not shown over the tally.
  if (!Visible || !Active || (LastUpdate & 1023) < 256 || List == nullptr) return;
  TK5GL2DSurface* back = List->BackBuffer.get();
  DrawImageRotated(Image, back, Pos.X + 24, Pos.Z + 32, XYWH(96, 0, 32, 32), TPoint{16, 16}, Angle,
                   MakeDrawFlags(true, false, 0));
  DrawImage(Image, back, Pos.X, Pos.Z, XYWH(128, 0, 64, 18), true, false, 1.0, 0);
}

// ---- Input-pad display ----

TShowPad::TShowPad(TMoverList* list) : TMover(list) {
  Layer = 50000000;
  if (list != nullptr) Image = list->GetSurface(kSystemImageName);
}

void TShowPad::MoverFreed(TMover* gone) {
  // Draw reads the player's keys, so the pointer must be dropped as soon as the player is freed.
  if (gone == Player) Player = nullptr;
  TMover::MoverFreed(gone);
}

void TShowPad::Draw() {
  if (Player == nullptr || !Shown || List == nullptr || !Player->Keys) return;
  const uint8_t bits = Player->Keys->States[0];
  TK5GL2DSurface* back = List->BackBuffer.get();
  DrawImage(Image, back, 132, 160, XYWH(208, 256, 56, 32), true, false, 0.75, kEffectBlend);
  struct Lamp {
    int32_t Bit, SrcX, SrcY, X, Y;
  };
  // Each entry is a bit of the key state, the lamp's source corner and its place on the screen,
  // inside the pad image drawn above. A state of 20 has bits 2 and 4 set and lights the lamps at
  // (136, 172) and (160, 176).
  static constexpr Lamp lamps[] = {{2, 208, 288, 136, 172}, {3, 208, 288, 152, 172}, {0, 208, 288, 144, 172},
                                   {1, 208, 288, 144, 180}, {4, 208, 296, 160, 176}, {5, 216, 288, 168, 172},
                                   {6, 224, 288, 176, 168}};
  for (const Lamp& l : lamps)
    if ((bits >> l.Bit) & 1) DrawImage(Image, back, l.X, l.Y, XYWH(l.SrcX, l.SrcY, 8, 8), true, false, 1.0, 0);
}
