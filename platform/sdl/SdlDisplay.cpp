/*
 * Shows 8-bit frames in an SDL window and turns SDL events into WindowEvents. BltFrame copies
 * indices and colours into a surface; the primary is shown at once, the back buffer on Flip. On
 * the way to the texture, indices become 32-bit pixels, through the display palette in full screen
 * and through the surface's own colours in a window. Render scales the texture to the output, and
 * Show adds the present and the pacing. Display and window meet in SdlContext, through which
 * window events make the display redraw and map mouse positions. SetMode has to succeed before
 * frames can be drawn.
 */
#include "platform/sdl/SdlDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Bmp8.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPlatform.h"

namespace plat::sdl {
namespace {
// Limits a mode to 16384 x 16384 pixels, which is 1 GiB at 4 bytes each.
constexpr int32_t kMaxSide = 16384;
}

// Red 0x12, green 0x34, blue 0x56 gives 0xFF123456. Without a table, index 0x80 becomes
// 0xFF808080, since multiplying by 0x010101 repeats the byte in all three channels.
void ColorTableToXrgb(const RGBQuad* colors, uint32_t lut[256]) {
  for (int i = 0; i < 256; ++i)
    lut[i] = colors ? 0xFF000000u | (uint32_t(colors[i].red) << 16) | (uint32_t(colors[i].green) << 8) |
                          colors[i].blue
                    : 0xFF000000u | uint32_t(i) * 0x010101u;
}

void PaletteToXrgb(const PaletteEntry* p, uint32_t lut[256]) {
  for (int i = 0; i < 256; ++i)
    lut[i] = 0xFF000000u | (uint32_t(p[i].red) << 16) | (uint32_t(p[i].green) << 8) | p[i].blue;
}

// srcPitch counts bytes, dstPitchPixels counts pixels. A width of 10 takes two steps of four, then
// pixels 8 and 9 singly.
void ConvertIndicesScalar(const uint8_t* src, int32_t srcPitch, int32_t width, int32_t height,
                          const uint32_t lut[256], uint32_t* dst, int32_t dstPitchPixels) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + ptrdiff_t(y) * srcPitch;
    uint32_t* d = dst + ptrdiff_t(y) * dstPitchPixels;
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      d[x] = lut[s[x]];
      d[x + 1] = lut[s[x + 1]];
      d[x + 2] = lut[s[x + 2]];
      d[x + 3] = lut[s[x + 3]];
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SB_CONVERT_VBMI 1
namespace {

// 64 pixels a step with the 64-byte permutes of AVX-512 VBMI: the table is
// held as three byte planes (blue, green, red) of 256 entries in registers;
// each plane is looked up with two 128-entry permutes chosen by the index's
// top bit, and the planes (with an opaque alpha) are interleaved into pixels.
// The interleave works within 16-byte lanes, so the indices are first put in
// the order that makes its output come out in pixel order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ConvertIndicesVbmi(
    const uint8_t* src, int32_t srcPitch, int32_t width, int32_t height, const uint32_t lut[256], uint32_t* dst,
    int32_t dstPitchPixels) {
  // Splitting the table by byte lets one lookup fetch a colour channel for 64 pixels. The table's
  // alpha is dropped here, which is why ConvertIndices checks it first.
  alignas(64) uint8_t planes[3][256];
  for (int i = 0; i < 256; ++i) {
    planes[0][i] = uint8_t(lut[i]);
    planes[1][i] = uint8_t(lut[i] >> 8);
    planes[2][i] = uint8_t(lut[i] >> 16);
  }
  __m512i t[3][4];
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 4; ++k) t[p][k] = _mm512_load_si512(planes[p] + 64 * k);
  // Byte 16 L + 4 j + i of the step takes pixel 16 j + 4 L + i.
  alignas(64) uint8_t order[64];
  // For example order[4] is 16 (l 0, j 1, i 0): bytes 4 to 7 of the first lane end up in the
  // second stored register, which holds pixels 16 to 31.
  for (int l = 0; l < 4; ++l)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) order[16 * l + 4 * j + i] = uint8_t(16 * j + 4 * l + i);
  const __m512i perm = _mm512_load_si512(order);
  const __m512i alpha = _mm512_set1_epi8(char(0xFF));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + ptrdiff_t(y) * srcPitch;
    uint32_t* d = dst + ptrdiff_t(y) * dstPitchPixels;
    int32_t x = 0;
    for (; x + 64 <= width; x += 64) {
      const __m512i idx = _mm512_maskz_permutexvar_epi8(~__mmask64(0), perm, _mm512_loadu_si512(s + x));
      // A two-table permute reads only the low 7 bits of an index, so bit 7 picks between the
      // lower and the upper half of the plane. Index 200 has it set: its low bits are 72, which is
      // entry 8 of t[p][3], and 192 + 8 is 200 again.
      const __mmask64 high = _mm512_movepi8_mask(idx);
      __m512i c[3];
      for (int p = 0; p < 3; ++p)
        c[p] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(t[p][0], idx, t[p][1]),
                                      _mm512_permutex2var_epi8(t[p][2], idx, t[p][3]));
      const __m512i bgLo = _mm512_unpacklo_epi8(c[0], c[1]), bgHi = _mm512_unpackhi_epi8(c[0], c[1]);
      const __m512i raLo = _mm512_unpacklo_epi8(c[2], alpha), raHi = _mm512_unpackhi_epi8(c[2], alpha);
      _mm512_storeu_si512(d + x, _mm512_unpacklo_epi16(bgLo, raLo));
      _mm512_storeu_si512(d + x + 16, _mm512_unpackhi_epi16(bgLo, raLo));
      _mm512_storeu_si512(d + x + 32, _mm512_unpacklo_epi16(bgHi, raHi));
      _mm512_storeu_si512(d + x + 48, _mm512_unpackhi_epi16(bgHi, raHi));
    }
    // The last width % 64 pixels go singly, so neither loads nor stores run past the row; a width
    // of 100 leaves 36.
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

bool HasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

}  // namespace
#endif

bool ConvertIndicesIsVector() {
#if defined(SB_CONVERT_VBMI)
  return HasVbmi();
#else
  return false;
#endif
}

void ConvertIndices(const uint8_t* src, int32_t srcPitch, int32_t width, int32_t height, const uint32_t lut[256],
                    uint32_t* dst, int32_t dstPitchPixels) {
#if defined(SB_CONVERT_VBMI)
  if (HasVbmi()) {
    // The vector form writes an opaque alpha; a table with another alpha
    // takes the scalar form.
    uint32_t alpha = 0xFF000000u;
    // ANDing the entries keeps 0xFF000000 only if every one is opaque.
    for (int i = 0; i < 256; ++i) alpha &= lut[i];
    if (alpha == 0xFF000000u) {
      ConvertIndicesVbmi(src, srcPitch, width, height, lut, dst, dstPitchPixels);
      return;
    }
  }
#endif
  ConvertIndicesScalar(src, srcPitch, width, height, lut, dst, dstPitchPixels);
}

// Centres the frame at the largest whole multiple that fits: 640x480 in 1920x1080 gives factor 2,
// so 1280x960 at (320, 60). An empty size on either side gives an empty rectangle.
SDL_Rect FrameRect(int outW, int outH, int frameW, int frameH) {
  if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return SDL_Rect{0, 0, 0, 0};
  const int s = std::min(outW / frameW, outH / frameH);
  int w = frameW * s, h = frameH * s;
  if (s < 1) {
    // The frame doesn't fit at full size, so the tighter side is filled and the other follows the
    // aspect ratio. A 640x480 frame in 600x480 compares 288000 <= 307200, giving width 600, height
    // 450 and a y offset of 15.
    if (int64_t(outW) * frameH <= int64_t(outH) * frameW) {
      w = outW;
      h = int(int64_t(frameH) * outW / frameW);
    } else {
      h = outH;
      w = int(int64_t(frameW) * outH / frameH);
    }
  }
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

SdlDisplay::SdlDisplay(SdlContext& ctx) : ctx_(ctx) {
  // Shown only until the first frame is copied in: every frame's colour table
  // then sets all 256 entries (UpdatePalette sets 0..254).
  palette_[255] = PaletteEntry{255, 255, 255, 0};
  ctx_.display = this;
  SDL_RendererInfo info;
  // The renderer has to exist by now for its vsync flag to be noticed.
  if (ctx_.renderer && SDL_GetRendererInfo(ctx_.renderer, &info) == 0)
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

// Must run while the renderer is alive, since destroying a renderer also frees its textures. The
// context entry is cleared only if no other display has registered since.
SdlDisplay::~SdlDisplay() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (ctx_.display == this) ctx_.display = nullptr;
}

// Switches the window first, then the texture, then the surfaces. width_, height_ and fullScreen_
// change after the last step that can return false, and before UploadPrimary and Render, which
// depend on them.
bool SdlDisplay::SetMode(int32_t width, int32_t height, bool fullScreen) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !ctx_.window || !ctx_.renderer)
    return false;
  if (fullScreen) {
    // Full screen is a request to the window manager. Where none acts on it
    // (a bare X server) the window keeps its size and place while SDL takes
    // it for the display's, so it is first given the display's bounds itself,
    // borderless: it then covers the display whether the request is granted
    // or not.
    int index = SDL_GetWindowDisplayIndex(ctx_.window);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      SDL_SetWindowBordered(ctx_.window, SDL_FALSE);
      SDL_SetWindowPosition(ctx_.window, bounds.x, bounds.y);
      SDL_SetWindowSize(ctx_.window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(ctx_.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log(std::string("ERR:full screen refused: ") + SDL_GetError());
      // Undoes the borderless window set above. Without an earlier mode there is no old size to go
      // back to, so the requested one is used.
      PlaceWindow(width_ > 0 ? width_ : width, height_ > 0 ? height_ : height);
      return false;
    }
  } else {
    SDL_SetWindowFullscreen(ctx_.window, 0);
    PlaceWindow(width, height);
  }
  // The new texture is made before the old one goes, so a failure leaves texture_ valid.
  if (!texture_ || width != width_ || height != height_) {
    SDL_Texture* t =
        SDL_CreateTexture(ctx_.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!t) {
      Log(std::string("ERR:display texture: ") + SDL_GetError());
      return false;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = t;
  }
  // New surfaces for a new size; a switch at the same size (F4) keeps the
  // picture, shown in the new mode's colours at once.
  if (width != width_ || height != height_) {
    size_t n = size_t(width) * size_t(height);
    for (Surface* s : {&back_, &primary_}) {
      s->indices.assign(n, 0);
      s->colors[0] = RGBQuad{};
    }
    backRgb_.assign(n, 0xFF000000u);
    scratch_.clear();
  }
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  SDL_ShowCursor(fullScreen ? SDL_DISABLE : SDL_ENABLE);
  // Only the first successful switch shows the window; IsActive reports false until then.
  if (!ctx_.shown) {
    SDL_ShowWindow(ctx_.window);
    SDL_RaiseWindow(ctx_.window);
    ctx_.shown = true;
  }
  UploadPrimary();
  Render();
  SDL_RenderPresent(ctx_.renderer);
  return true;
}

// Restores the border that full screen took off. The size is set before the position because
// centring uses the current size.
void SdlDisplay::PlaceWindow(int32_t width, int32_t height) {
  SDL_SetWindowBordered(ctx_.window, SDL_TRUE);
  SDL_SetWindowResizable(ctx_.window, SDL_TRUE);
  SDL_SetWindowSize(ctx_.window, width, height);
  SDL_SetWindowPosition(ctx_.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool SdlDisplay::ChangeFullScreenMode(int32_t width, int32_t height, int32_t) {
  return SetMode(width, height, true);
}

bool SdlDisplay::ChangeWindowMode(int32_t width, int32_t height) { return SetMode(width, height, false); }

void SdlDisplay::ClearBackBuffer() {
  std::fill(back_.indices.begin(), back_.indices.end(), uint8_t(0));
  // Kept in step with the indices, because Flip in a window uploads backRgb_ and not the indices.
  std::fill(backRgb_.begin(), backRgb_.end(), 0xFF000000u);
  back_.colors[0] = RGBQuad{};  // black, as the desktop-format surface shows it
}

void SdlDisplay::Flip() {
  // Copied, not swapped, so the back buffer keeps its picture for further drawing.
  primary_.indices = back_.indices;
  std::memcpy(primary_.colors, back_.colors, sizeof primary_.colors);
  // Full screen must convert now, with the current palette; in a window CopyFrame has already
  // converted the pixels.
  if (fullScreen_) UploadPrimary();
  else Upload(backRgb_.data());
  Show();
}

void SdlDisplay::UpdatePalette(const PaletteEntry* entries255) {
  if (!entries255) return;
  // Entry 255 stays as it was. In a window the palette is stored but changes nothing on screen.
  std::copy(entries255, entries255 + 255, palette_);
  if (fullScreen_) {  // fades change only the palette
    UploadPrimary();
    Show();
  }
}

void SdlDisplay::CopyFrame(Surface& s, const Image8& f) {
  // Only the overlap is copied, from the top left corner: an 800x600 frame on a 640x480 surface
  // loses its right and bottom parts, a smaller one leaves the remaining indices alone.
  int32_t w = std::min(f.width, width_), h = std::min(f.height, height_);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(s.indices.data() + size_t(y) * size_t(width_), f.pixels + size_t(y) * size_t(f.pitch), size_t(w));
  uint32_t lut[256];
  ColorTableToXrgb(f.colors, lut);  // a frame without a table is a grey ramp
  for (int i = 0; i < 256; ++i) {
    s.colors[i] = RGBQuad{uint8_t(lut[i]), uint8_t(lut[i] >> 8), uint8_t(lut[i] >> 16), 0};
    // The display palette takes the frame's colours: what a mode draws shows
    // in its own colours whatever palette an earlier mode (or its fade) left.
    palette_[i] = PaletteEntry{s.colors[i].red, s.colors[i].green, s.colors[i].blue, 0};
  }
  // The primary is converted in UploadPrimary instead, since its colours depend on the mode at
  // that time.
  if (&s == &back_) ConvertIndices(f.pixels, f.pitch, w, h, lut, backRgb_.data(), width_);
}

void SdlDisplay::BltFrame(DisplaySurface target, const Image8& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width || width_ <= 0) return;
  if (target == DisplaySurface::Primary) {
    CopyFrame(primary_, frame);
    UploadPrimary();
    Show();
  } else {
    CopyFrame(back_, frame);
  }
}

bool SdlDisplay::SaveBMP(DisplaySurface source, const std::string& fileName) {
  if (width_ <= 0) return false;
  Surface& s = source == DisplaySurface::Primary ? primary_ : back_;
  RGBQuad colors[256];
  // The file gets the colours the screen uses: the palette in full screen, whichever surface is
  // asked for, else the surface's own table.
  if (fullScreen_) {
    for (int i = 0; i < 256; ++i) colors[i] = RGBQuad{palette_[i].blue, palette_[i].green, palette_[i].red, 0};
  } else {
    std::memcpy(colors, s.colors, sizeof colors);
  }
  Image8 img{s.indices.data(), width_, height_, width_, colors};
  WriteFileAtomic(fileName, EncodeBmp8(img));
  return true;
}

// Repeats the last uploaded picture without Pace, so the event handling that calls it doesn't
// sleep.
void SdlDisplay::Reshow() {
  if (!texture_) return;
  Render();
  SDL_RenderPresent(ctx_.renderer);
}

void SdlDisplay::UploadPrimary() {
  if (!texture_ || width_ <= 0) return;
  uint32_t lut[256];
  if (fullScreen_) PaletteToXrgb(palette_, lut);
  else ColorTableToXrgb(primary_.colors, lut);
  void* locked = nullptr;
  int pitch = 0;
  // Straight into the texture's memory where the renderer lends it.
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) == 0 && locked && pitch >= width_ * 4 && pitch % 4 == 0) {
    ConvertIndices(primary_.indices.data(), width_, width_, height_, lut, static_cast<uint32_t*>(locked), pitch / 4);
    SDL_UnlockTexture(texture_);
    return;
  }
  // The lock worked but the pitch didn't suit; the texture must be unlocked before
  // SDL_UpdateTexture fills it.
  if (locked) SDL_UnlockTexture(texture_);
  scratch_.resize(size_t(width_) * size_t(height_));
  ConvertIndices(primary_.indices.data(), width_, width_, height_, lut, scratch_.data(), width_);
  Upload(scratch_.data());
}

void SdlDisplay::Upload(const uint32_t* pixels) {
  if (texture_ && width_ > 0) SDL_UpdateTexture(texture_, nullptr, pixels, width_ * 4);
}

SDL_Rect SdlDisplay::Destination(int* outW, int* outH) const {
  int w = 0, h = 0;
  // On failure a 0 x 0 output makes FrameRect return an empty rectangle, and Render then only
  // clears.
  if (SDL_GetRendererOutputSize(ctx_.renderer, &w, &h) != 0) w = h = 0;
  if (outW) *outW = w;
  if (outH) *outH = h;
  return FrameRect(w, h, width_, height_);
}

void SdlDisplay::Render() {
  if (!texture_) return;
  // The size the output has now, whatever the last mode switch asked for.
  const SDL_Rect dest = Destination();
  // Clearing paints the black bars round the picture; it is needed each time because the back
  // buffer's content isn't defined after a present.
  SDL_SetRenderDrawColor(ctx_.renderer, 0, 0, 0, 255);
  SDL_RenderClear(ctx_.renderer);
  if (dest.w > 0 && dest.h > 0) SDL_RenderCopy(ctx_.renderer, texture_, nullptr, &dest);
}

// Window units can differ from output pixels on high-density displays. With a 960x540 window,
// 1920x1080 output and 640x480 frame, x 480 becomes pixel 960, and (960 - 320) * 640 / 1280 is
// 320. If a needed size is empty, x and y stay as given.
void SdlDisplay::WindowToFrame(int32_t& x, int32_t& y) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(ctx_.window, &ww, &wh);
  const SDL_Rect d = Destination(&ow, &oh);
  if (ww <= 0 || wh <= 0 || d.w <= 0 || d.h <= 0) return;
  // Window points to output pixels to frame pixels; outside the picture the
  // values fall outside the frame.
  auto map = [](int32_t v, int window, int output, int origin, int extent, int frame) {
    double px = double(v) * output / window;
    // floor keeps positions just outside from landing inside: -0.5 becomes -1, where a cast alone
    // would give 0.
    return int32_t(std::floor((px - origin) * frame / extent));
  };
  x = map(x, ww, ow, d.x, d.w, width_);
  y = map(y, wh, oh, d.y, d.h, height_);
}

void SdlDisplay::Show() {
  if (!texture_) return;
  Render();
  SDL_RenderPresent(ctx_.renderer);
  Pace();
}

int SdlDisplay::RefreshRate() const {
  SDL_DisplayMode mode;
  int index = ctx_.window ? SDL_GetWindowDisplayIndex(ctx_.window) : 0;
  // SDL reports 0 for an unknown rate; a value outside 24 to 500 falls back to 60, which also
  // keeps the division in Pace away from zero.
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate >= 24 &&
      mode.refresh_rate <= 500)
    return mode.refresh_rate;
  return 60;
}

void SdlDisplay::Pace() {
  using clock = std::chrono::steady_clock;
  clock::time_point now = clock::now();
  if (pacing_) {
    int hz = RefreshRate();
    // With vsync the present itself waits; the cap (slightly looser there, so
    // it never costs a vertical blank) catches drivers that ignore it.
    auto period = std::chrono::nanoseconds(1000000000LL / hz);
    // At 60 Hz the period is about 16.7 ms, or 15 ms with vsync.
    if (vsync_) period = period * 9 / 10;
    clock::time_point due = lastPresent_ + period;
    if (now < due && due - now <= period) {
      std::this_thread::sleep_until(due);
      now = clock::now();
    }
  }
  // Taken after the sleep, and also with pacing off, so the next period counts from this frame.
  lastPresent_ = now;
}

bool SdlDisplay::ReadBack(std::vector<uint32_t>& pixels, int& w, int& h) {
  if (!texture_ || !ctx_.renderer) return false;
  // Drawn afresh because the content after a present isn't defined, and read before the next
  // present for the same reason. The pixels have the output's size, bars included, not the
  // frame's.
  Render();
  if (SDL_GetRendererOutputSize(ctx_.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  pixels.assign(size_t(w) * size_t(h), 0);
  int rc = SDL_RenderReadPixels(ctx_.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  SDL_RenderPresent(ctx_.renderer);
  return rc == 0;
}

// Returns true when out holds an event for the caller. False means the event was handled here or
// isn't wanted; out is overwritten in either case.
bool SdlWindow::Translate(const SDL_Event& ev, WindowEvent& out) {
  out = WindowEvent{};
  SDL_Keymod mod = SDL_GetModState();
  out.alt = (mod & KMOD_ALT) != 0;
  out.shift = (mod & KMOD_SHIFT) != 0;
  out.ctrl = (mod & KMOD_CTRL) != 0;
  switch (ev.type) {
    case SDL_QUIT:
      out.type = WindowEvent::Quit;
      return true;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        // SDL usually follows the closing of the last window with SDL_QUIT, so a caller can get
        // Quit twice.
        case SDL_WINDOWEVENT_CLOSE:
          out.type = WindowEvent::Quit;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ctx_.focused = true;
          out.type = WindowEvent::FocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ctx_.focused = false;
          out.type = WindowEvent::FocusLost;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (ctx_.display) ctx_.display->Reshow();
          return false;
        default:
          return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int32_t vk = VkFromKeysym(ev.key.keysym);
      if (vk == 0) return false;
      out.type = ev.type == SDL_KEYDOWN ? WindowEvent::KeyDown : WindowEvent::KeyUp;
      out.vk = vk;
      // The event's own modifiers replace the current ones, which may have changed while it waited
      // in the queue.
      out.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
      out.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
      out.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
      // Repeats are skipped so that a held key queues one quit. The key press itself is still
      // returned, and Quit comes from a later PollEvent.
      if (out.type == WindowEvent::KeyDown && vk == VK_F4 && out.alt && !ev.key.repeat) {
        // Alt+F4 closes the window, as the system's default handler does.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::MouseDown : WindowEvent::MouseUp;
      out.x = ev.button.x;
      out.y = ev.button.y;
      if (ctx_.display) ctx_.display->WindowToFrame(out.x, out.y);
      out.button = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                   : ev.button.button == SDL_BUTTON_RIGHT ? 3 : 0;
      return out.button != 0;
    case SDL_MOUSEMOTION:
      out.type = WindowEvent::MouseMove;
      out.x = ev.motion.x;
      out.y = ev.motion.y;
      if (ctx_.display) ctx_.display->WindowToFrame(out.x, out.y);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
      // SDL gives a device index for added devices but an instance id for removed ones. A game
      // controller raises both the joystick and the controller event, so one device can be
      // announced twice.
      if (ctx_.input) ctx_.input->DeviceAdded(ev.type == SDL_CONTROLLERDEVICEADDED ? ev.cdevice.which : ev.jdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      if (ctx_.input) ctx_.input->DeviceRemoved(ev.type == SDL_CONTROLLERDEVICEREMOVED ? ev.cdevice.which : ev.jdevice.which);
      return false;
    default:
      return false;
  }
}

bool SdlWindow::PollEvent(WindowEvent& e) {
  SDL_Event ev;
  // Skips events that Translate keeps to itself, so false means the queue is empty.
  while (SDL_PollEvent(&ev)) {
    if (Translate(ev, e)) return true;
  }
  return false;
}

void SdlWindow::WaitEvent(uint32_t timeoutMs) {
  // A null event leaves the one that arrived in the queue for PollEvent. The clamp matters because
  // the parameter is an int, where 0xFFFFFFFF would become -1 and wait without end.
  SDL_WaitEventTimeout(nullptr, int(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs));
}

bool SdlWindow::IsActive() const {
  if (!ctx_.window || !ctx_.shown) return false;
  // focused follows events as they are polled, while the window flag can already show a focus
  // whose event is still queued.
  return ctx_.focused || (SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindow::SetCaption(const std::string& cp932) {
  if (ctx_.window) SDL_SetWindowTitle(ctx_.window, Cp932ToUtf8(cp932).c_str());
}

void SdlWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::Minimize() {
  if (ctx_.window) SDL_MinimizeWindow(ctx_.window);
}

void SdlWindow::SetStayOnTop(bool on) {
  if (ctx_.window) SDL_SetWindowAlwaysOnTop(ctx_.window, on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace plat::sdl
