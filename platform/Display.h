// Display component: sets the screen mode, clears, flips, loads the display
// palette, takes one finished frame per step and saves screenshots.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Pixels.h"

namespace plat {

enum class DisplaySurface { Primary, BackBuffer };

class IDisplay {
 public:
  virtual ~IDisplay() = default;
  // Exclusive-style full screen at width x height and 8 bits per pixel.
  virtual bool ChangeFullScreenMode(int32_t width, int32_t height, int32_t bitCount) = 0;
  // A window whose client area is width x height.
  virtual bool ChangeWindowMode(int32_t width, int32_t height) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Fills the back buffer with the back colour (0).
  virtual void ClearBackBuffer() = 0;
  // Shows the back buffer.
  virtual void Flip() = 0;
  // Writes display palette entries 0..254 (entry 255 is kept) and shows them.
  virtual void UpdatePalette(const PaletteEntry* entries255) = 0;
  // The per-frame copy: the picture is copied to (0, 0) of the surface, cut to
  // its size. On the primary surface it is shown at once.
  virtual void BltFrame(DisplaySurface target, const Image8& frame) = 0;
  // Writes the surface as a bitmap file (atomically); false when there is no
  // picture yet. A file that cannot be written throws plat::EFOpenError
  // naming the file and the system's cause.
  virtual bool SaveBMP(DisplaySurface source, const std::string& fileName) = 0;
  // Surface location option (system memory or not); no effect here but kept.
  virtual void SetSystemMemory(bool on) = 0;
};

}  // namespace plat
