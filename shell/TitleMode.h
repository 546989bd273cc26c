// The title screen (mode 1): a fire effect with the logo, the bottom message
// and the selected menu item burnt into it. The choice decides the next modes
// through the codes pushed when the title is freed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/KeyManager.h"
#include "engine/GameMode.h"
#include "engine/World.h"
#include "gfx/EngineInterface.h"

// The fire: a 320 x 240 picture in which each pixel takes the divided sum of
// the four neighbours of the pixel below it, less a scrolling cooler map.
class TTitleFire {
 public:
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;
  static constexpr int32_t kSums = 1024;
  static constexpr int32_t kCoolerOffset = 1078;  // pixel data of an 8-bit 320-wide bitmap
  static constexpr uint8_t kFloor = 50;           // coldest colour

  // Raises when "titlelogo.bmp" or "titlemessage.bmp" cannot be read, or
  // "cooler.bmp" is missing or short.
  explicit TTitleFire(TK5GL2DEngine* engine);
  ~TTitleFire();
  TTitleFire(const TTitleFire&) = delete;
  TTitleFire& operator=(const TTitleFire&) = delete;

  // Scroll the cooler, re-heat the logo (3 frames in 4) and the message, burn.
  void Step();
  // The burn alone (rows 0..237, columns 1..318), in place.
  void Burn();
  // ColumnDivide[c][k] := min(SafeRound(k / (divisor - 0.04 |c-160|^3 / 160^3)), 254).
  void BuildTables(double divisor);

  uint8_t Divide(int32_t column, int32_t sum) const {
    return ColumnDivide[size_t(column) * kSums + size_t(sum)];
  }

  TK5GL2DEngine* Engine = nullptr;  // not owned
  double Divisor = 0.0;
  int32_t RowOffset = 0;
  std::array<uint8_t, 256> HeatColour{};
  std::vector<uint8_t> ColumnDivide;  // [320][1024]
  std::vector<uint8_t> Cooler;        // 240 rows of 320, top row first; read as [x * 240 + q]
  std::unique_ptr<TK5GL2DSurface> Surface;
  std::unique_ptr<TK5GL2DSurface> Logo;
  std::unique_ptr<TK5GL2DSurface> Message;
};

class TTitle : public TGameClass {
 public:
  static constexpr int32_t kIdleLimit = 20000;  // ms without cursor movement
  static constexpr int32_t kCursorDemo = 4;
  static constexpr int32_t kCursorQuit = 255;
  static constexpr int32_t kBandHeight = 40;

  TTitle();
  // Pushes the next modes (and 255 while the play palette's effect cache is
  // missing), then frees the key manager, the fire and the world.
  ~TTitle() override;
  void Run() override;
  // One fire step, copied to the world's back buffer.
  void DrawFire();

  int32_t IdleSince = 0;
  bool DemoStarted = false;
  bool MenuActive = true;
  int32_t Cursor = 0;
  TK5GL2DSurface* MenuStrip = nullptr;  // cached by the world
  std::unique_ptr<TKeyManager> Keys;
  std::unique_ptr<TMoverList> Movers;
  std::unique_ptr<TTitleFire> Fire;
};
