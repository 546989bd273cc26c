// The rotating, zooming, scrolling background of the selection screen and the
// replay browser: a 256 x 128 texture tiled endlessly and written straight
// into rows 32..231 of the world's back buffer.
#pragma once
#include <cstdint>

#include "engine/World.h"

class TRotZoomer : public TMover {
 public:
  explicit TRotZoomer(TMoverList* list);
  void Draw() override;
  void Move() override;

  int32_t U = 0;      // texture row origin (low 14 bits used)
  int32_t V = 0;      // texture column origin (low 13 bits used)
  int32_t Angle = 0;  // 1,024 steps a turn (low 10 bits used)
  int32_t Zoom = 0;   // 64ths
  TK5GL2DSurface* Texture = nullptr;  // owned by the image cache

  // The texture is usable: an 8-bit store at least 256 x 128 (missing or
  // smaller textures draw nothing, logged once).
  bool TextureUsable();

 private:
  bool warned_ = false;
};
