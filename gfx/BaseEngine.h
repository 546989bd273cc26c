// What the surfaces and engines share whatever the pixel format: the pixel
// store with its drawing state, the shapes, and the clipping and geometry of
// image drawing on top of eight pixel primitives.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/EngineInterface.h"
#include "platform/Arith.h"

namespace k5 {

// Largest width or height of a pixel store, and of its byte size.
constexpr int32_t kMaxSurfaceSide = 16384;
constexpr int64_t kMaxSurfaceBytes = int64_t(256) << 20;

class TK5GL2DBaseSurface : public TK5GL2DSurface {
 public:
  ~TK5GL2DBaseSurface() override;
  TK5GL2DBaseSurface(const TK5GL2DBaseSurface&) = delete;
  TK5GL2DBaseSurface& operator=(const TK5GL2DBaseSurface&) = delete;

  int32_t GetWidth() override { return Width; }
  int32_t GetHeight() override { return Height; }
  TRect GetRect() override { return TRect{0, 0, Width, Height}; }
  int32_t GetTransparentColor() override { return TransparentColor; }
  void SetTransparentColor(int32_t color) override { TransparentColor = color; }
  int32_t GetPitch() override { return Pitch; }
  TRect GetClipRect() override { return ClipRect; }
  void SetClipRect(const TRect& r) override;
  uint8_t* GetBits() override { return Bits; }
  int32_t GetColor() override { return Color; }
  void SetColor(int32_t color) override { Color = color; }
  double GetLevel() override { return Level; }
  void SetLevel(double level) override { Level = level; }
  double GetAngle() override { return Angle; }
  void SetAngle(double angle) override { Angle = angle; }
  TPoint GetCenter() override { return Center; }
  void SetCenter(const TPoint& p) override { Center = p; }
  TK5Canvas* GetCanvas() override;
  const TK5IntegerDynArray& GetRowOffsets() override { return RowOffsets; }
  TK5SpanBuffer GetSpanLeftX() override { return SpanLeftX; }
  TK5SpanBuffer GetSpanLeftU() override { return SpanLeftU; }
  TK5SpanBuffer GetSpanLeftV() override { return SpanLeftV; }
  TK5SpanBuffer GetSpanRightX() override { return SpanRightX; }
  TK5SpanBuffer GetSpanRightU() override { return SpanRightU; }
  TK5SpanBuffer GetSpanRightV() override { return SpanRightV; }
  void Resize(int32_t w, int32_t h) override;
  void ResetClipRect() override { ClipRect = TRect{0, 0, Width, Height}; }
  void LoadFromFile(const std::string& fileName) override;
  void SaveToFile(const std::string& fileName) override;

  bool HasPixelStore() override { return Bits != nullptr; }
  // The whole pixel store, rows with their padding (empty without one).
  std::span<uint8_t> PixelStore() { return Store; }
  // Bytes after each row's pixels up to the pitch.
  int32_t GetRowPadding() const { return RowPadding; }
  int32_t GetBitCount() override { return BitCount; }
  const plat::RGBQuad* GetColorTable() override;
  plat::Image8 GetImage8() override;

  // Releases the pixel store; size, clip rectangle and drawing state stay.
  virtual void FreeResources();
  static int32_t CalcPadding(int32_t w, int32_t bytesPerPixel);
  static int32_t CalcPitch(int32_t w, int32_t bytesPerPixel);

  // The colour table of the surface's bitmap header (256 entries for 8 bits,
  // none for 24); copied into the pixel store when one is created.
  std::vector<plat::RGBQuad>& HeaderColors() { return BitmapInfoColors; }

  // Steps of Resize after the size checks (also used by Load to make a fresh
  // store at an unchanged size): records the size, then makes the store or
  // raises the creation error (sizes over kMaxSurfaceSide or kMaxSurfaceBytes).
  void CreatePixelStore(int32_t w, int32_t h);

 protected:
  // A surface of bitCount bits per pixel, without a store until Resize.
  TK5GL2DBaseSurface(int32_t w, int32_t h, int32_t bitCount = 0);

 private:
  // Pixel store (stands in for the DIB section and its colour table).
  std::vector<uint8_t> Store;
  std::array<plat::RGBQuad, 256> StoreColors{};
  std::vector<plat::RGBQuad> BitmapInfoColors;
  uint8_t* Bits = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
  int32_t Pitch = 0;
  int32_t RowPadding = 0;
  TRect ClipRect{};
  int32_t Color = 0;
  int32_t TransparentColor = 0;
  double Angle = 0.0;
  TPoint Center{};
  double Level = 0.0;
  TK5IntegerDynArray SpanLeftX, SpanLeftU, SpanLeftV, SpanRightX, SpanRightU, SpanRightV;
  TK5IntegerDynArray RowOffsets;

 private:
  std::unique_ptr<TK5Canvas> canvas_;
};

// Reads the 8-bit uncompressed bitmap at the start of a stream into s (the
// bitmap loading shared by the surfaces); storeRow puts one file row (y
// counted from the top) into the store; copyColors copies the file's colour
// table into the surface's header colours.
using StoreRowFn = void (*)(TK5GL2DBaseSurface& s, int32_t y, const uint8_t* row, const plat::RGBQuad* colors);
void LoadBitmap8(TK5GL2DBaseSurface& s, TK5Stream& stream, const char* where, bool copyColors, StoreRowFn storeRow);

class TK5GL2DBaseEngine : public TK5GL2DEngine {
 public:
  void Pixel(TK5GL2DSurface* s, int32_t x, int32_t y, uint8_t flags) override;
  void Line(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) override;
  void Rectangle(TK5GL2DSurface* s, const TRect& r, uint8_t flags) override;
  void RectangleXYWH(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) override;
  void Circle(TK5GL2DSurface* s, int32_t cx, int32_t cy, int32_t radius, uint8_t flags) override;
  void Quad(TK5GL2DSurface* s, const TK5Quad& points, uint8_t flags) override;
  void Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
            uint8_t flags) override;
  void StretchDraw(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                   const TK5XYWHRect& srcRect, uint8_t flags) override;
  void DrawQuad(TK5GL2DSurface* dest, const TK5Quad& points, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
                uint8_t flags) override;
  void DrawQuadUV(TK5GL2DSurface* dest, const TK5Quad& points, TK5GL2DSurface* src, const TK5Quad& srcPoints,
                  uint8_t flags) override;
  bool Setup(const std::string& source, const std::string& paletteCache, const std::string& effectCache) override;
  bool LoadPaletteFromFile(const std::string& fileName) override;
  bool SavePaletteToFile(const std::string& fileName) override;
  bool SamePaletteInFile(const std::string& fileName) override;
  bool LoadEffectFromFile(const std::string& fileName) override;
  bool SaveEffectToFile(const std::string& fileName) override;
  void SetPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color) override;
  int32_t GetPixel(TK5GL2DSurface* s, int32_t x, int32_t y) override;
  void SetColorKeyFromTopLeft(TK5GL2DSurface* s) override;
  void CalcRotatedQuad(int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect, uint8_t flags,
                       TK5Quad& points) override;

  // Pixel primitives; callers have clipped (see each engine).
  virtual void PutPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color, uint8_t flags) = 0;
  virtual int32_t GetPixelRaw(TK5GL2DSurface* s, int32_t x, int32_t y) = 0;
  virtual void LineRaw(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) = 0;
  virtual void FillRectRaw(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) = 0;
  virtual void FillSpans(TK5GL2DSurface* s, int32_t yTop, int32_t yBottom, uint8_t flags) = 0;
  virtual void Blit(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
                    uint8_t flags) = 0;
  // srcRect's X and Y are 16.16 fixed point, its W and H plain.
  virtual void StretchBlit(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                           const TK5XYWHRect& srcRect, int32_t du, int32_t dv, uint8_t flags) = 0;
  virtual void TextureSpans(TK5GL2DSurface* dest, int32_t yTop, int32_t yBottom, TK5GL2DSurface* src,
                            uint8_t flags) = 0;

  // Clipping helpers (public for tests).
  bool ClipLine(TK5GL2DSurface* s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
  bool ClipBlit(TK5GL2DSurface* dest, int32_t& x, int32_t& y, TK5GL2DSurface* src, TK5XYWHRect& srcRect,
                uint8_t flags);
  bool ClipStretch(TK5GL2DSurface* dest, TK5XYWHRect& destRect, TK5GL2DSurface* src, TK5XYWHRect& srcRect,
                   int32_t& du, int32_t& dv, uint8_t flags);

 protected:
  TK5GL2DBaseEngine() = default;

 private:
  void WalkSpanEdge(TK5GL2DSurface* s, int32_t xa, int32_t ya, int32_t xb, int32_t yb);
  void WalkTextureEdge(TK5GL2DSurface* dest, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t ua,
                       int32_t va, int32_t ub, int32_t vb);
  void TextureQuad(TK5GL2DSurface* dest, const TK5Quad& p, TK5GL2DSurface* src, const TK5Quad& uv,
                   uint8_t flags);
};

}  // namespace k5

using k5::TK5GL2DBaseEngine;
using k5::TK5GL2DBaseSurface;
