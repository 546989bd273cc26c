/*
 * Keeps a surface's pixel memory, with the row and span tables sized to it, and moves it to and
 * from files and text drawing. Resize checks a request, frees the old store and has
 * CreatePixelStore build the new one; drawing needs that step first, since the constructor
 * allocates nothing. A null Bits means there is no store, and the colour table, image and canvas
 * getters then return null or an empty image. Text goes through one renderer shared by all
 * surfaces, set with SetTextRenderer.
 */
#include <new>

#include "gfx/BaseEngine.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace k5 {

TK5GL2DBaseSurface::TK5GL2DBaseSurface(int32_t, int32_t, int32_t bitCount) : BitCount(bitCount) {}

// During destruction the virtual call resolves to this class's FreeResources, so an override in a
// derived class is not run from here.
TK5GL2DBaseSurface::~TK5GL2DBaseSurface() { FreeResources(); }

int32_t TK5GL2DBaseSurface::CalcPadding(int32_t w, int32_t bytesPerPixel) {
  // The outer mask turns a padding of 4 into 0: 4 bytes give 4 - 0 = 4, then 0; 15 bytes give 4 -
  // 3 = 1.
  return int32_t((4u - ((uint32_t(w) * uint32_t(bytesPerPixel)) & 3u)) & 3u);
}

int32_t TK5GL2DBaseSurface::CalcPitch(int32_t w, int32_t bytesPerPixel) {
  return int32_t(uint32_t(w) * uint32_t(bytesPerPixel) + uint32_t(CalcPadding(w, bytesPerPixel)));
}

// Each edge is cut on one side only, so a rectangle wholly outside ends up inverted: 150..200 on a
// width of 100 becomes Left 150, Right 100.
void TK5GL2DBaseSurface::SetClipRect(const TRect& r) {
  ClipRect = r;
  if (ClipRect.Left < 0) ClipRect.Left = 0;
  if (ClipRect.Right > Width) ClipRect.Right = Width;
  if (ClipRect.Top < 0) ClipRect.Top = 0;
  if (ClipRect.Bottom > Height) ClipRect.Bottom = Height;
}

void TK5GL2DBaseSurface::Resize(int32_t w, int32_t h) {
  // An unchanged size keeps the pixels and the clip rectangle, and returns before the checks
  // below.
  if (w == Width && h == Height) return;
  if (w <= 0 || h <= 0) {
    throw EK5GL2DSurfaceException(plat::Cp932("Surfaceに不正なサイズが指定されました in TK5GL2DBaseSurface.Resize"));
  }
  if (BitCount <= 0) {
    throw EK5GL2DSurfaceException(plat::Cp932("Surfaceに不正な色数が指定されました in TK5GL2DBaseSurface.Resize"));
  }
  FreeResources();
  CreatePixelStore(w, h);
}

void TK5GL2DBaseSurface::CreatePixelStore(int32_t w, int32_t h) {
  Width = w;
  Height = h;
  int32_t bpp = BitCount / 8;
  // Sizes in 64 bits: a bitmap header can ask for anything. The byte count
  // only within the side cap, where it cannot overflow.
  int64_t pitch64 = (int64_t(w) * bpp + 3) & ~int64_t(3);
  RowPadding = int32_t(pitch64 - int64_t(w) * bpp);
  Pitch = pitch64 <= INT32_MAX ? int32_t(pitch64) : 0;
  bool tooLarge = w > kMaxSurfaceSide || h > kMaxSurfaceSide;
  const int64_t bytes = tooLarge ? 0 : pitch64 * int64_t(h);
  tooLarge = tooLarge || bytes > kMaxSurfaceBytes;
  if (!tooLarge) {
    try {
      Store.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
      tooLarge = true;
    }
  }
  if (tooLarge) {
    Store.clear();
    Store.shrink_to_fit();
    errno = ENOMEM;
    throw EK5GL2DSurfaceException(EK5Exception::CreateLastError(
        plat::Cp932("Surfaceの生成でCreateDIBSectionが失敗しました in TK5GL2DBaseSurface.Resize")));
  }
  // Bits points into Store, so pointers handed out earlier are stale once a store is freed or
  // rebuilt.
  Bits = Store.data();
  StoreColors = {};
  // Colours are copied only here; later changes to the header colours do not reach an existing
  // store.
  for (size_t i = 0; i < BitmapInfoColors.size() && i < StoreColors.size(); ++i) StoreColors[i] = BitmapInfoColors[i];
  RowOffsets.assign(size_t(h), 0);
  // The product fits 32 bits because the whole store is capped at kMaxSurfaceBytes.
  for (int32_t y = 0; y < h; ++y) RowOffsets[size_t(y)] = y * Pitch;
  SpanLeftX.assign(size_t(h), 0);
  SpanLeftU.assign(size_t(h), 0);
  SpanLeftV.assign(size_t(h), 0);
  SpanRightX.assign(size_t(h), 0);
  SpanRightU.assign(size_t(h), 0);
  SpanRightV.assign(size_t(h), 0);
  ResetClipRect();
}

void TK5GL2DBaseSurface::FreeResources() {
  RowOffsets.clear();
  SpanLeftX.clear();
  SpanLeftU.clear();
  SpanLeftV.clear();
  SpanRightX.clear();
  SpanRightU.clear();
  SpanRightV.clear();
  Store.clear();
  Store.shrink_to_fit();
  Bits = nullptr;
}

const plat::RGBQuad* TK5GL2DBaseSurface::GetColorTable() {
  if (Bits == nullptr || BitmapInfoColors.empty()) return nullptr;
  return StoreColors.data();
}

plat::Image8 TK5GL2DBaseSurface::GetImage8() {
  plat::Image8 img;
  if (Bits == nullptr || BitCount != 8) return img;
  img.pixels = Bits;
  img.width = Width;
  img.height = Height;
  img.pitch = Pitch;
  img.colors = StoreColors.data();
  return img;
}

TK5Canvas* TK5GL2DBaseSurface::GetCanvas() {
  if (Bits == nullptr || BitCount != 8 || GetTextRenderer() == nullptr) return nullptr;
  // Made on first use and kept across resizes, which works because TextOut asks the surface for
  // its image on every call.
  if (!canvas_) canvas_ = std::make_unique<TK5Canvas>(*this);
  return canvas_.get();
}

void TK5GL2DBaseSurface::LoadFromFile(const std::string& fileName) {
  TK5FileStream stream(fileName);
  try {
    Load(stream);
  } catch (EK5GL2DSurfaceException& e) {
    // Caught by reference, so the rethrown exception carries the file name.
    e.SetFileName(plat::ResolvePath(fileName));
    throw;
  }
}

void TK5GL2DBaseSurface::SaveToFile(const std::string& fileName) {
  // Saving to memory first means a Save that throws leaves the file on disk untouched.
  TK5MemoryStream stream;
  Save(stream);
  plat::WriteFileAtomic(fileName, stream.Bytes());
}

// ---- text canvas ----

namespace {
plat::ITextRenderer*& TheTextRenderer() {
  static plat::ITextRenderer* renderer = nullptr;
  return renderer;
}
}  // namespace

void SetTextRenderer(plat::ITextRenderer* renderer) { TheTextRenderer() = renderer; }
plat::ITextRenderer* GetTextRenderer() { return TheTextRenderer(); }

void TK5Canvas::Reset() {
  Font = plat::FontSpec{};
  FontColor = 0;
  BrushClear = false;
  BrushColor = 0xFFFFFF;
}

void TK5Canvas::TextOut(int32_t x, int32_t y, std::string_view cp932) {
  plat::ITextRenderer* r = GetTextRenderer();
  if (r == nullptr) return;
  plat::Image8 img = owner_.GetImage8();
  if (img.pixels == nullptr || img.colors == nullptr) return;
  if (!BrushClear) {
    // Opaque background: the text cell in the brush colour, cut to the picture.
    int64_t w = r->TextWidth(cp932, Font), h = r->TextHeight(cp932, Font);
    uint8_t bg = plat::NearestColorIndex(img.colors, BrushColor);
    // With x = -5 and a text width of 20, columns 0 to 14 are filled; 64-bit sums keep x + w from
    // overflowing.
    int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int64_t x1 = int64_t(x) + w, y1 = int64_t(y) + h;
    if (x1 > img.width) x1 = img.width;
    if (y1 > img.height) y1 = img.height;
    for (int64_t yy = y0; yy < y1; ++yy)
      for (int64_t xx = x0; xx < x1; ++xx) img.pixels[yy * img.pitch + xx] = bg;
  }
  // Drawn after the background, which would otherwise cover the glyphs, and at the original, uncut
  // position.
  r->TextOut(img, x, y, cp932, Font, FontColor);
}

int32_t TK5Canvas::TextWidth(std::string_view cp932) {
  plat::ITextRenderer* r = GetTextRenderer();
  return r == nullptr ? 0 : r->TextWidth(cp932, Font);
}

int32_t TK5Canvas::TextHeight(std::string_view cp932) {
  plat::ITextRenderer* r = GetTextRenderer();
  return r == nullptr ? 0 : r->TextHeight(cp932, Font);
}

}  // namespace k5
