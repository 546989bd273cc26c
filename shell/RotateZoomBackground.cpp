/*
 * Draws a turning, tiled texture behind the other objects, pixel by pixel. Move treats the mover's
 * position as animation state: X gives the scroll, Y the zoom and Z the angle. Draw turns these
 * into a start point and a step for each screen row and copies texture bytes along that line.
 */
#include "shell/RotateZoomBackground.h"

#include "engine/Globals.h"
#include "platform/Arith.h"

using plat::WrapAdd;
using plat::WrapMul;

TRotZoomer::TRotZoomer(TMoverList* list) : TMover(list) {
  MapCollision = false;
  SpeedX = 64;
  SpeedY = 0;
  SpeedZ = 32;
  SetSize(320, 240, 0);
  SetPosition(TPos3{160, 64, 100});
  DirX = DirY = DirZ = 1;
  Layer = -100000;
  Texture = list ? list->GetSurface("tex5.bmp") : nullptr;
}

void TRotZoomer::Move() {
  TMover::Move();
  if (List) LastUpdate = List->Time;
  // FixedPos counts thousandths: a Delta of 20 at SpeedX 64 adds 1280, which is 1.28 units of
  // Pos.X.
  VX = WrapMul(WrapMul(Delta, SpeedX), DirX);
  VY = WrapMul(WrapMul(Delta, SpeedY), DirY);
  VZ = WrapMul(WrapMul(Delta, SpeedZ), DirZ);
  FixedPos.X = WrapAdd(FixedPos.X, VX);
  FixedPos.Y = WrapAdd(FixedPos.Y, VY);
  FixedPos.Z = WrapAdd(FixedPos.Z, VZ);
  if (FixedPos.X == 0) FixedPos.X = 1;
  if (FixedPos.Y == 0) FixedPos.Y = 1;
  if (FixedPos.Z == 0) FixedPos.Z = 1;
  Pos = TPos3{FixedPos.X / 1000, FixedPos.Y / 1000, FixedPos.Z / 1000};
  U = Pos.X;
  V = Pos.X;
  Angle = Pos.Z;
  Zoom = Pos.Y;
  // Testing DirY as well keeps the direction from flipping again while Zoom is still past the
  // limit. The constructor's SpeedY of 0 makes VY 0, so this matters once another speed is set.
  if (Zoom >= 256 && DirY == 1) DirY = -1;
  if (Zoom <= 16 && DirY == -1) DirY = 1;
}

bool TRotZoomer::TextureUsable() {
  bool ok = Texture && Texture->HasPixelStore() && Texture->GetBitCount() == 8 && Texture->GetWidth() >= 256 &&
            Texture->GetHeight() >= 128;
  if (!ok && !warned_) {
    warned_ = true;
    WriteLog("ERR:tex5.bmp");
  }
  return ok;
}

void TRotZoomer::Draw() {
  if (!List || !List->BackBuffer || !List->BackBuffer->HasPixelStore() || !TextureUsable()) return;
  const uint8_t* src = Texture->GetBits();
  const int32_t srcPitch = Texture->GetPitch();
  const int32_t pitch = List->BackBuffer->GetPitch();
  uint8_t* dst = List->BackBuffer->GetBits() + 32 * pitch;
  U &= 0x3FFF;
  V &= 0x1FFF;
  Angle &= 0x3FF;
  const int32_t c = CosTabInt[size_t(Angle)];
  const int32_t s = SinTabInt[size_t(Angle)];
  // The step per pixel, with 10 fraction bits. Zoom 64 leaves the table value as it is; 128
  // doubles the step, so the texture appears half as large.
  const int32_t dA = WrapMul(Zoom, s) >> 6;
  const int32_t dB = WrapMul(plat::WrapNeg(c), Zoom) >> 6;
  for (int32_t r = -99; r <= 100; ++r) {
    int32_t a = WrapAdd(WrapMul(WrapAdd(WrapMul(-160, s), WrapMul(r, c)), Zoom) >> 6, WrapMul(U, 1024));
    int32_t b = WrapAdd(WrapMul(WrapAdd(WrapMul(160, c), WrapMul(r, s)), Zoom) >> 6, WrapMul(V, 1024));
    for (int32_t x = 0; x < 320; ++x) {
      a = WrapAdd(a, dA);
      b = WrapAdd(b, dB);
      // The masks do the tiling and keep the read inside 256 x 128, which is why TextureUsable
      // insists on that size: column 300 reads 44, and column -1 reads 255.
      dst[x] = src[((b >> 10) & 255) + ((a >> 10) & 127) * srcPitch];
    }
    dst += pitch;
  }
}
