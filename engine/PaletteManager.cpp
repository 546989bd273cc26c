/*
 * Keeps two 256-colour palettes: BasePalette as loaded and WorkPalette as shown. Loading fills
 * both but does not reach the display until Apply is called. A fade computes each step from
 * BasePalette, so rounding does not build up, and holds the caller in its loop until the time is
 * over.
 */
#include "engine/PaletteManager.h"

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "gfx/Utils.h"
#include "platform/Arith.h"
#include "platform/Platform.h"

namespace {
constexpr int32_t kBmpColorTableOffset = 54;
}  // namespace

TPal::TPal(plat::IDisplay* display) : Display(display) {}

void TPal::LoadBMPPalette(const std::string& fileName, TPaletteEntries& entries) {
  uint8_t table[256 * 4];
  ReadFileBlock(table, sizeof table, fileName, kBmpColorTableOffset);
  for (size_t i = 0; i < 256; ++i) {
    // The BMP colour table stores each entry as blue, green, red and a spare byte.
    entries[i].red = table[i * 4 + 2];
    entries[i].green = table[i * 4 + 1];
    entries[i].blue = table[i * 4 + 0];
    entries[i].flags = 1;
  }
}

void TPal::LoadFromBMP(const std::string& fileName) {
  TPaletteEntries e;
  LoadBMPPalette(fileName, e);
  BasePalette = e;
  WorkPalette = e;
}

void TPal::Apply() {
  if (!Display) return;
  Display->UpdatePalette(WorkPalette.data());
}

int32_t TPal::GetColor(int32_t i) const {
  if (i < 0 || i > 255) return 0;
  const plat::PaletteEntry& e = WorkPalette[size_t(i)];
  return int32_t(plat::Rgb(e.red, e.green, e.blue));
}

void TPal::FadeOut(int32_t color, int32_t ms) { Fade(color, ms, true); }
void TPal::FadeIn(int32_t color, int32_t ms) { Fade(color, ms, false); }

void TPal::Fade(int32_t color, int32_t ms, bool out) {
  // Besides skipping the fade, this keeps ms from being zero in the divisions below.
  if (!FullScreenOpt || ms <= 0) return;
  const int32_t target[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  const uint32_t start = plat::TimeGetTime();
  for (;;) {
    // The unsigned difference stays right when the millisecond timer wraps past zero.
    int32_t e = int32_t(plat::TimeGetTime() - start);
    if (e >= ms) break;
    long double part = static_cast<long double>(e) / static_cast<long double>(ms);
    SetAllVolumes(out ? SafeRound(part * -2000.0L) : SafeRound(part * 2000.0L - 2000.0L));
    const int32_t left = ms - e;
    for (size_t i = 0; i < 256; ++i) {
      const plat::PaletteEntry& b = BasePalette[i];
      const int32_t base[3] = {b.red, b.green, b.blue};
      int32_t v[3];
      for (int c = 0; c < 3; ++c) {
        int32_t from = out ? target[c] : base[c];
        int32_t to = out ? base[c] : target[c];
        // The weight left / ms falls from 1 to 0, so each channel starts at "to" and moves towards
        // "from". Fading out from base 200 to target 0 over 1000 ms gives 0 + 200 * 750 / 1000 =
        // 150 after 250 ms.
        v[c] = from + plat::Div(plat::WrapMul(to - from, left), ms);
      }
      WorkPalette[i].red = uint8_t(v[0]);
      WorkPalette[i].green = uint8_t(v[1]);
      WorkPalette[i].blue = uint8_t(v[2]);
    }
    Apply();
  }
}
