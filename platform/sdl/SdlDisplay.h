// Display and window on SDL2. The display keeps two 8-bit surfaces (back
// buffer and primary) of the mode's size and shows the primary through one
// streaming texture. Colours: in full screen the indices go through the
// display palette, which takes the colour table of every frame copied onto a
// display surface (so each mode's pictures show in their own colours) and
// entries 0..254 from UpdatePalette (fades); a palette update shows the frame
// again. Windowed, each frame's own colour table converts it as it is copied
// in, as onto a desktop-format surface. Every presentation places the
// picture by the size the renderer's output has at that moment (whole
// multiples, centred, black bars), so it follows the window however it got
// its size; mouse positions are mapped back through the same placement.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Window.h"
#include "platform/sdl/SdlContext.h"

namespace plat::sdl {

// 0x00RRGGBB look-up entries from a colour table or the display palette.
void ColorTableToXrgb(const RGBQuad* colors, uint32_t lut[256]);
void PaletteToXrgb(const PaletteEntry* palette, uint32_t lut[256]);
// Converts width x height indices to 32-bit pixels through lut: dst pixel =
// lut[index]. Rows are srcPitch bytes and dstPitchPixels pixels apart. Uses
// the processor's byte-permute instructions where it has them (and every lut
// entry is opaque), else ConvertIndicesScalar; both give the same pixels.
void ConvertIndices(const uint8_t* src, int32_t srcPitch, int32_t width, int32_t height,
                    const uint32_t lut[256], uint32_t* dst, int32_t dstPitchPixels);
void ConvertIndicesScalar(const uint8_t* src, int32_t srcPitch, int32_t width, int32_t height,
                          const uint32_t lut[256], uint32_t* dst, int32_t dstPitchPixels);
// Whether ConvertIndices has its vector form on this processor.
bool ConvertIndicesIsVector();
// Where a frameW x frameH picture goes in an output of outW x outH pixels:
// the largest whole multiple of it that fits (shrunk with its aspect kept
// when not even one does), centred; empty when either size is.
SDL_Rect FrameRect(int outW, int outH, int frameW, int frameH);

class SdlDisplay : public IDisplay {
 public:
  explicit SdlDisplay(SdlContext& ctx);
  ~SdlDisplay() override;

  bool ChangeFullScreenMode(int32_t width, int32_t height, int32_t bitCount) override;
  bool ChangeWindowMode(int32_t width, int32_t height) override;
  bool IsFullScreen() const override { return fullScreen_; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void ClearBackBuffer() override;
  void Flip() override;
  void UpdatePalette(const PaletteEntry* entries255) override;
  void BltFrame(DisplaySurface target, const Image8& frame) override;
  bool SaveBMP(DisplaySurface source, const std::string& fileName) override;
  void SetSystemMemory(bool on) override { systemMemory_ = on; }

  // Shows the primary surface again (window exposed or resized).
  void Reshow();
  // Window coordinates of the mouse to pixels of the frame as presented.
  void WindowToFrame(int32_t& x, int32_t& y) const;
  // Draws the primary surface into the renderer without presenting and reads
  // the window's pixels back (0xAARRGGBB, w x h of the output). For tests.
  bool ReadBack(std::vector<uint32_t>& pixels, int& w, int& h);
  // Presentation pacing (vsync, or a cap at the display's refresh rate). The
  // benchmark turns it off to measure the cost of a frame.
  void SetPacing(bool on) { pacing_ = on; }
  // The display's refresh rate (60 when it does not say), and whether the
  // renderer waits for the vertical blank.
  int RefreshRate() const;
  bool Vsync() const { return vsync_; }
  const PaletteEntry* Palette() const { return palette_; }
  SDL_Window* Window() const { return ctx_.window; }

 private:
  struct Surface {
    std::vector<uint8_t> indices;  // width x height
    RGBQuad colors[256]{};         // colour table of the last frame copied in
  };
  bool SetMode(int32_t width, int32_t height, bool fullScreen);
  // A bordered, resizable window of that client size, centred.
  void PlaceWindow(int32_t width, int32_t height);
  void CopyFrame(Surface& s, const Image8& frame);
  // Puts a picture into the texture: the primary's indices through the
  // display palette (full screen) or its colour table, or ready pixels.
  void UploadPrimary();
  void Upload(const uint32_t* pixels);
  void Show();
  // Where the frame goes in the renderer's output as it is now (its size
  // in outW x outH when asked).
  SDL_Rect Destination(int* outW = nullptr, int* outH = nullptr) const;
  void Render();
  void Pace();

  SdlContext& ctx_;
  SDL_Texture* texture_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  bool fullScreen_ = false;
  bool systemMemory_ = false;
  bool pacing_ = true;
  bool vsync_ = false;
  Surface back_, primary_;
  std::vector<uint32_t> backRgb_;  // the windowed (desktop-format) back buffer
  PaletteEntry palette_[256]{};
  std::vector<uint32_t> scratch_;  // when the texture cannot be locked
  std::chrono::steady_clock::time_point lastPresent_{};
};

class SdlWindow : public IWindow {
 public:
  explicit SdlWindow(SdlContext& ctx) : ctx_(ctx) {}
  bool PollEvent(WindowEvent& e) override;
  void WaitEvent(uint32_t timeoutMs) override;
  bool IsActive() const override;
  void SetCaption(const std::string& cp932) override;
  void ShowCursor(bool show) override;
  void Minimize() override;
  void SetStayOnTop(bool on) override;

  // Translates one SDL event; false when it means nothing to the game.
  bool Translate(const SDL_Event& ev, WindowEvent& out);

 private:
  SdlContext& ctx_;
};

}  // namespace plat::sdl
