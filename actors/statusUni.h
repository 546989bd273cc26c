// Display objects of the player: the status panel drawn into the top 48 rows
// of the compose surface, the blinking arrow toward the map's goal cell, and
// the input-pad display of replay playback.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/objectMan.h"

class TCustomPlayer;

constexpr const char* kSystemImageName = "system.bmp";

// Colours of the full gauge's flicker, picked by the table random.
inline constexpr std::array<int32_t, 4> GaugeFlashColours = {68, 63, 60, 54};

class TInfoClass : public TMover {
 public:
  explicit TInfoClass(TMoverList* list);
  // Unbinds the player.
  void BeforeFree() override;
  void MoverFreed(TMover* gone) override;
  // Inherited update; the ring scrolls 32 px a second.
  void Update() override;
  void Draw() override;

  // "残り時間　hh : mm " + '"' + " ss" of the bound player; empty without one.
  // Built in a buffer kept by the panel: drawing it allocates nothing.
  const std::string& TimeText() const;

  TK5GL2DSurface* Digits = nullptr;      // cache-owned
  TK5GL2DSurface* RingTexture = nullptr;  // cache-owned; used when at least 128 x 64
  std::unique_ptr<TK5GL2DSurface> RingScratch;
  int32_t RingScroll = 0;  // 1/1000 px
  std::array<std::array<int32_t, 24>, 48> RingLookup{};
  TCustomPlayer* Player = nullptr;

 private:
  mutable std::string TimeBuffer;
  void DrawRing();
  // Format(fmt, value) in glyphs of the set at (ox, oy) with glyph width w,
  // at xs[i], y; characters below '0' are skipped.
  void DrawNumber(const char* fmt, int32_t value, int32_t ox, int32_t oy, int32_t w, int32_t x0, int32_t step,
                  int32_t count, int32_t y);
};

class TNext : public TMover {
 public:
  explicit TNext(TMoverList* list);
  void SetTarget(const TPos3& p) { Target = p; }
  // Screen position toward the goal cell and the arrow's angle.
  void Move() override;
  void Animate() override {}
  void Draw() override;

  bool Visible = false;
  TPos3 Target{};
  double Angle = 0.0;  // radians
};

class TShowPad : public TMover {
 public:
  explicit TShowPad(TMoverList* list);
  void MoverFreed(TMover* gone) override;
  void Draw() override;

  TCustomPlayer* Player = nullptr;
  bool Shown = false;
};
