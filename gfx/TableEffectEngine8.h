// 8-bit palettised surfaces and the engine whose blend, additive and multiply
// effects are precomputed tables; the program-wide palette they share.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/BaseEngine.h"

namespace k5 {

// Program-wide palette shared by every 8-bit engine and surface; starts as
// the grey ramp (entry i = (i, i, i, 0)), handle 0 until the first load.
TK5LogPalette& SharedLogPalette();
TK5PaletteHandle SharedPaletteHandle();
// Back to the grey ramp without handle (the state at program start).
void InitSharedPalette();

class TK5GL2D8BitsTableEffectSurface : public TK5GL2DBaseSurface {
 public:
  TK5GL2D8BitsTableEffectSurface(int32_t w, int32_t h);
  void Load(TK5Stream& stream) override;
  void Save(TK5Stream& stream) override;
};

class TK5GL2D8BitsTableEffectEngine : public TK5GL2DBaseEngine {
 public:
  static constexpr size_t kCubeSize = 32 * 32 * 32;
  static constexpr size_t kTableSize = 65536;
  static constexpr size_t kLevels = 16;

  TK5GL2D8BitsTableEffectEngine();

  bool LoadPaletteFromStream(TK5Stream& stream) override;
  bool SavePaletteToStream(TK5Stream& stream) override;
  bool SamePaletteInStream(TK5Stream& stream) override;
  bool LoadEffectFromStream(TK5Stream& stream) override;
  bool SaveEffectToStream(TK5Stream& stream) override;
  bool BuildEffectTables() override;
  TK5LogPalette* GetLogPalette() override;
  TK5PaletteHandle GetPaletteHandle() override;
  int32_t RGBToColor(uint8_t r, uint8_t g, uint8_t b) override;
  void ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) override;
  std::unique_ptr<TK5GL2DSurface> CreateSurface(int32_t w, int32_t h) override;

  void PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) override;
  int32_t GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) override;
  void LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) override;
  void FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) override;
  void FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) override;
  void Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
            uint8_t flags) override;
  void StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                   const TK5XYWHRect& srcRect, int32_t du, int32_t dv, uint8_t flags) override;
  void TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                    uint8_t flags) override;

  // Level n (0..15) for a level value: SafeRound(Level * 16) - 1, at most 15;
  // below 0 nothing is drawn.
  static int32_t LevelIndex(double level);
  // The table selected by the flags and level: nullptr for plain writing;
  // drawable false when nothing may be drawn.
  const uint8_t* GetEffectTable(double level, uint8_t flags, bool& drawable) const;

  using TColorCube = std::array<uint8_t, kCubeSize>;             // 32 x 32 x 32
  using TEffectTables = std::array<uint8_t, kLevels * kTableSize>;  // 16 x 65,536
  // The tables (zero until Setup loads or builds them).
  TColorCube& ColorCube() { return *colorCube_; }
  const TColorCube& ColorCube() const { return *colorCube_; }
  TEffectTables& BlendTables() { return *blendTables_; }
  const TEffectTables& BlendTables() const { return *blendTables_; }
  TEffectTables& AddTables() { return *addTables_; }
  const TEffectTables& AddTables() const { return *addTables_; }
  TEffectTables& MultiplyTables() { return *multiplyTables_; }
  const TEffectTables& MultiplyTables() const { return *multiplyTables_; }

 private:
  // The cache file's blocks, in file order.
  std::array<std::span<uint8_t>, 4> Blocks();

  std::unique_ptr<TColorCube> colorCube_;
  std::unique_ptr<TEffectTables> blendTables_, addTables_, multiplyTables_;
};

}  // namespace k5

using k5::TK5GL2D8BitsTableEffectEngine;
using k5::TK5GL2D8BitsTableEffectSurface;
