/*
 * Picks the colour-table index with the smallest squared RGB distance to a colour; the table must
 * hold 256 entries.
 */
#include "platform/TextOut.h"

namespace plat {

uint8_t NearestColorIndex(const RGBQuad* colors, ColorRef color) {
  int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
  int best = 0;
  int bestD = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = colors[i].red - r, dg = colors[i].green - g, db = colors[i].blue - b;
    int d = dr * dr + dg * dg + db * db;
    // The largest distance is 3 * 255 * 255 = 195075, below the starting value, so entry 0 is
    // always accepted first.
    if (d < bestD) { bestD = d; best = i; }
  }
  return uint8_t(best);
}

}  // namespace plat
