// The 2D library's abstract interfaces: the surface that holds an image with
// its drawing state, and the engine that draws shapes and images into
// surfaces. Surfaces are created through the engine, never directly.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gfx/Streams.h"
#include "gfx/Utils.h"
#include "platform/Pixels.h"
#include "platform/TextOut.h"

namespace k5 {

// Draw flags: the last argument of every drawing operation.
constexpr uint8_t dfOpaque = 1;     // images: every source pixel drawn, colour key ignored
constexpr uint8_t dfFill = 2;       // shapes: filled; images: silhouette in the source's Color
constexpr uint8_t dfRotate = 4;     // images: rotated by the source's Angle about its Center
constexpr uint8_t dfMirror = 8;     // images: mirrored left to right
constexpr uint8_t dfBlend = 16;     // blended with the target
constexpr uint8_t dfAdd = 32;       // added to the target
constexpr uint8_t dfMultiply = 64;  // multiplies the target

// A surface's span buffer: one entry per row, its length fixed by the surface.
using TK5SpanBuffer = std::span<int32_t>;

// Four corners of a quadrilateral (engine order P0..P3).
using TK5Quad = std::array<TPoint, 4>;

// Raised when a surface cannot be created or a bitmap cannot be read.
class EK5GL2DSurfaceException : public EK5Exception {
 public:
  using EK5Exception::EK5Exception;
  explicit EK5GL2DSurfaceException(const EK5Exception& e) : EK5Exception(e.Message()) {}
  // The bitmap file being read, set by LoadFromFile (empty for a stream).
  // Not part of the message, which keeps the library's own text.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }

 private:
  std::string fileName_;
};

// Program-wide palette record (the layout of a Win32 LOGPALETTE with 256 entries).
struct TK5LogPalette {
  uint16_t palVersion = 0x0300;
  uint16_t palNumEntries = 256;
  std::array<plat::PaletteEntry, 256> palPalEntry{};
};
// Stand-in for a GDI palette handle: 0 when none, a new number per palette made.
using TK5PaletteHandle = uintptr_t;

// The platform's text output used by every surface canvas; none by default
// (then surfaces have no canvas and text calls do nothing).
void SetTextRenderer(plat::ITextRenderer* renderer);
plat::ITextRenderer* GetTextRenderer();

class TK5GL2DSurface;

// Text drawing on a surface, in the manner of a GDI canvas on the surface's
// device context: a font (face, size, bold), a font colour ($00BBGGRR, mapped
// to the nearest entry of the pixel store's colour table) and a brush (solid:
// the text cell is first filled with the brush colour; clear: no background).
// Text is clipped to the surface, not to its clip rectangle.
class TK5Canvas {
 public:
  explicit TK5Canvas(TK5GL2DSurface& owner) : owner_(owner) {}
  // Back to a new canvas's state: default face, size 9, black text, solid white brush.
  void Reset();

  plat::FontSpec Font;                  // face (CP932; empty = default gothic), size in points, bold
  plat::ColorRef FontColor = 0;         // $00BBGGRR
  bool BrushClear = false;              // true: text without background
  plat::ColorRef BrushColor = 0xFFFFFF; // background colour while the brush is solid

  void SetFontName(std::string cp932Face) { Font.face = std::move(cp932Face); }
  void SetFontSize(int32_t points) { Font.size = points; }
  void SetFontColor(plat::ColorRef c) { FontColor = c; }
  void SetBrushClear(bool clear) { BrushClear = clear; }
  void SetBrushColor(plat::ColorRef c) { BrushColor = c; }

  // y is the top of the character cell; nothing happens without a pixel store or renderer.
  void TextOut(int32_t x, int32_t y, std::string_view cp932);
  int32_t TextWidth(std::string_view cp932);   // 0 without a renderer
  int32_t TextHeight(std::string_view cp932);  // 0 without a renderer

 private:
  TK5GL2DSurface& owner_;
};

// The abstract surface.
class TK5GL2DSurface {
 public:
  virtual ~TK5GL2DSurface() = default;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual TRect GetRect() = 0;
  virtual int32_t GetTransparentColor() = 0;
  virtual void SetTransparentColor(int32_t color) = 0;
  virtual int32_t GetPitch() = 0;
  virtual TRect GetClipRect() = 0;
  virtual void SetClipRect(const TRect& r) = 0;
  virtual uint8_t* GetBits() = 0;  // row 0 of the pixel store; nullptr without one
  virtual int32_t GetColor() = 0;
  virtual void SetColor(int32_t color) = 0;
  virtual double GetLevel() = 0;
  virtual void SetLevel(double level) = 0;
  virtual double GetAngle() = 0;
  virtual void SetAngle(double angle) = 0;
  virtual TPoint GetCenter() = 0;
  virtual void SetCenter(const TPoint& p) = 0;
  // The text canvas (stands in for the device context); nullptr while the
  // surface has no pixel store or no text renderer is set.
  virtual TK5Canvas* GetCanvas() = 0;
  // One offset into the pixel store per row.
  virtual const TK5IntegerDynArray& GetRowOffsets() = 0;
  // The span buffers of the shape and texture fillers: one entry per row.
  virtual TK5SpanBuffer GetSpanLeftX() = 0;
  virtual TK5SpanBuffer GetSpanLeftU() = 0;
  virtual TK5SpanBuffer GetSpanLeftV() = 0;
  virtual TK5SpanBuffer GetSpanRightX() = 0;
  virtual TK5SpanBuffer GetSpanRightU() = 0;
  virtual TK5SpanBuffer GetSpanRightV() = 0;
  virtual void Resize(int32_t w, int32_t h) = 0;
  virtual void ResetClipRect() = 0;
  virtual void Load(TK5Stream& stream) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void Save(TK5Stream& stream) = 0;
  virtual void SaveToFile(const std::string& fileName) = 0;

  // True while the surface has a pixel store.
  virtual bool HasPixelStore() = 0;
  // Bits per pixel: 8 or 24.
  virtual int32_t GetBitCount() = 0;
  // The pixel store's colour table (256 entries, taken when the store was
  // created); nullptr without a store or for a surface without colour table.
  virtual const plat::RGBQuad* GetColorTable() = 0;
  // An 8-bit view of the pixel store for the display or text output; all
  // zero/null without a store or for a 24-bit surface.
  virtual plat::Image8 GetImage8() = 0;
};

// The abstract engine. S, Dest and Src are surfaces; colours are Int32 (the
// 8-bit engine uses the low byte, a palette index).
class TK5GL2DEngine {
 public:
  virtual ~TK5GL2DEngine() = default;
  virtual void Pixel(TK5GL2DSurface* s, int32_t x, int32_t y, uint8_t flags) = 0;
  virtual void Line(TK5GL2DSurface* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t flags) = 0;
  virtual void Rectangle(TK5GL2DSurface* s, const TRect& r, uint8_t flags) = 0;
  virtual void RectangleXYWH(TK5GL2DSurface* s, const TK5XYWHRect& r, uint8_t flags) = 0;
  virtual void Circle(TK5GL2DSurface* s, int32_t cx, int32_t cy, int32_t radius, uint8_t flags) = 0;
  virtual void Quad(TK5GL2DSurface* s, const TK5Quad& points, uint8_t flags) = 0;
  virtual void Draw(TK5GL2DSurface* dest, int32_t x, int32_t y, TK5GL2DSurface* src,
                    const TK5XYWHRect& srcRect, uint8_t flags) = 0;
  virtual void StretchDraw(TK5GL2DSurface* dest, const TK5XYWHRect& destRect, TK5GL2DSurface* src,
                           const TK5XYWHRect& srcRect, uint8_t flags) = 0;
  virtual void DrawQuad(TK5GL2DSurface* dest, const TK5Quad& points, TK5GL2DSurface* src,
                        const TK5XYWHRect& srcRect, uint8_t flags) = 0;
  virtual void DrawQuadUV(TK5GL2DSurface* dest, const TK5Quad& points, TK5GL2DSurface* src,
                          const TK5Quad& srcPoints, uint8_t flags) = 0;
  // Palette and effect tables from the bitmap Source, with the two cache
  // files; True only when the cached tables were loaded.
  virtual bool Setup(const std::string& source, const std::string& paletteCache,
                     const std::string& effectCache) = 0;
  virtual bool LoadPaletteFromStream(TK5Stream& stream) = 0;
  virtual bool LoadPaletteFromFile(const std::string& fileName) = 0;
  virtual bool SavePaletteToStream(TK5Stream& stream) = 0;
  virtual bool SavePaletteToFile(const std::string& fileName) = 0;
  virtual bool SamePaletteInStream(TK5Stream& stream) = 0;
  virtual bool SamePaletteInFile(const std::string& fileName) = 0;
  virtual bool LoadEffectFromStream(TK5Stream& stream) = 0;
  virtual bool LoadEffectFromFile(const std::string& fileName) = 0;
  virtual bool SaveEffectToStream(TK5Stream& stream) = 0;
  virtual bool SaveEffectToFile(const std::string& fileName) = 0;
  virtual bool BuildEffectTables() = 0;
  virtual TK5LogPalette* GetLogPalette() = 0;  // nullptr for the 24-bit engine
  virtual TK5PaletteHandle GetPaletteHandle() = 0;
  virtual void SetPixel(TK5GL2DSurface* s, int32_t x, int32_t y, int32_t color) = 0;
  virtual int32_t GetPixel(TK5GL2DSurface* s, int32_t x, int32_t y) = 0;
  virtual int32_t RGBToColor(uint8_t r, uint8_t g, uint8_t b) = 0;
  virtual void ColorToRGB(int32_t color, uint8_t& r, uint8_t& g, uint8_t& b) = 0;
  // A new surface of the engine's pixel depth, owned by the caller.
  virtual std::unique_ptr<TK5GL2DSurface> CreateSurface(int32_t w, int32_t h) = 0;
  virtual void SetColorKeyFromTopLeft(TK5GL2DSurface* s) = 0;
  virtual void CalcRotatedQuad(int32_t x, int32_t y, TK5GL2DSurface* src, const TK5XYWHRect& srcRect,
                               uint8_t flags, TK5Quad& points) = 0;
};

// Engine factories: 8 bits per pixel with table effects, or 24 bits.
std::unique_ptr<TK5GL2DEngine> MakeEngine8();
std::unique_ptr<TK5GL2DEngine> MakeEngine24();

}  // namespace k5

using k5::dfAdd;
using k5::dfBlend;
using k5::dfFill;
using k5::dfMirror;
using k5::dfMultiply;
using k5::dfOpaque;
using k5::dfRotate;
using k5::EK5GL2DSurfaceException;
using k5::MakeEngine24;
using k5::MakeEngine8;
using k5::TK5Canvas;
using k5::TK5GL2DEngine;
using k5::TK5GL2DSurface;
using k5::TK5LogPalette;
using k5::TK5PaletteHandle;
using k5::TK5Quad;
using k5::TPoint;
using k5::TRect;
