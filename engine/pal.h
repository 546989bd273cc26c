// Palette manager: a base palette loaded from a bitmap and a working palette
// sent to the display, with the blocking timed fades between the base palette
// and a single colour.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/Display.h"
#include "platform/Pixels.h"

using TPaletteEntries = std::array<plat::PaletteEntry, 256>;

class TPal {
 public:
  explicit TPal(plat::IDisplay* display);

  // Both palettes from the bitmap fileName (a full path); throws
  // plat::EInOutError for a missing or short file (palettes unchanged then).
  void LoadFromBMP(const std::string& fileName);
  // Working entries 0..254 to the display; entry 255 is never written.
  void Apply();
  // Colours are $00BBGGRR. Both do nothing unless in full-screen mode; they
  // spin on the millisecond clock for ms milliseconds and stop one step short.
  void FadeOut(int32_t color, int32_t ms);
  void FadeIn(int32_t color, int32_t ms);
  // Working entry i as $00BBGGRR; 0 outside 0..255.
  int32_t GetColor(int32_t i) const;

  // The 256 colour-table entries at byte 54 of a bitmap, as red, green, blue, flags 1.
  static void LoadBMPPalette(const std::string& fileName, TPaletteEntries& entries);

  plat::IDisplay* Display;
  TPaletteEntries BasePalette{};
  TPaletteEntries WorkPalette{};

 private:
  void Fade(int32_t color, int32_t ms, bool out);
};
