// Pictures of the demo data set: 8-bit bottom-up bitmaps with a full colour
// table, every one drawn here from shapes and the built-in pixel fonts.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/K5Utils.h"
#include "platform/Bmp8.h"
#include "tools/datagen/AssetNames.h"
#include "tools/datagen/BodyLayout.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/Palette.h"
#include "tools/datagen/Raster.h"
#include "tools/datagen/Sequences.h"

namespace datagen {

// ---------------------------------------------------------------------------
// Palettes

namespace {

// Components run from 0 to 255, red first. The palette entries take blue first, so Tables swaps
// the order when it fills them.
struct Rgb {
  int32_t r, g, b;
};

constexpr double kPi = 3.14159265358979323846;

// The limits are tested before rounding, so the cast to a byte cannot wrap.
uint8_t Clamp255(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : SafeRound(v)); }

// The two finished palettes and, for each ramp, the table from shade step to palette index. The
// drawing code works with steps and gets its indices here; the colours behind them matter only
// when a bitmap is written.
struct PaletteTables {
  Palette play{};
  Palette title{};
  std::array<uint8_t, 16> grey{};
  std::array<uint8_t, 10> skin{};
  std::array<uint8_t, 8> brown{};
  std::array<uint8_t, 6> slate{};
  std::array<std::array<uint8_t, 16>, 12> hue{};
};

// Colour of one of 12 hues, 30 degrees apart, at a brightness step. Steps 0-10 raise the colour
// from a tenth to full strength; steps 11-15 then mix in white, a sixth more each time. Hue 0 at
// step 10 is {255, 38, 38}; at step 15 the mix is five sixths white and gives {255, 219, 219}.
Rgb HueColour(int32_t hue, int32_t step) {
  // Full colour of the hue (HSV, saturation 0.85, value 1).
  double h = hue * 30.0 / 60.0, s = 0.85;
  // With h = hue / 2 the fraction f is 0 for even hues and 0.5 for odd ones. Hue 3 gives h = 1.5,
  // sector 1 and f = 0.5, so red is q = 0.575, green 1 and blue 0.15.
  int32_t sector = int32_t(std::floor(h)) % 6;
  double f = h - std::floor(h);
  double p = 1 - s, q = 1 - s * f, t = 1 - s * (1 - f);
  double r = 1, g = 1, b = 1;
  switch (sector) {
    case 0: r = 1; g = t; b = p; break;
    case 1: r = q; g = 1; b = p; break;
    case 2: r = p; g = 1; b = t; break;
    case 3: r = p; g = q; b = 1; break;
    case 4: r = t; g = p; b = 1; break;
    default: r = 1; g = p; b = q; break;
  }
  double k, white;
  if (step <= 10) {
    k = 0.10 + 0.90 * step / 10.0;
    white = 0;
  } else {
    k = 1;
    white = (step - 10) / 6.0;
  }
  auto ch = [&](double c) { return int32_t(Clamp255((c * k * (1 - white) + white) * 255.0)); };
  return {ch(r), ch(g), ch(b)};
}

// Builds everything once, on the first call, and hands out the same object from then on. Fixed
// colours are placed first, the ramps go into the entries left over, and the title palette is made
// last from the finished play palette.
const PaletteTables& Tables() {
  static const PaletteTables t = [] {
    PaletteTables p;
    std::array<Rgb, 256> c{};
    std::array<bool, 256> fixed{};
    // Also marks the entry as taken, so the ramps go around it and the colour keeps its named
    // index.
    auto put = [&](int32_t i, Rgb v) { c[size_t(i)] = v; fixed[size_t(i)] = true; };
    put(kPalKey, {0, 0, 0});
    put(kPalOutline, {24, 20, 32});
    put(kPalMessageBorder, {16, 24, 88});
    put(kPalLifeTop, {255, 224, 255});
    put(kPalArrival, {120, 220, 255});
    put(kPalGlow0, {255, 112, 48});
    put(kPalLifeBack, {40, 8, 8});
    put(kPalRed, {236, 40, 40});
    put(kPalFlashYellow, {255, 236, 150});
    put(kPalLevelUp, {255, 232, 40});
    put(kPalOrange, {255, 120, 24});
    put(kPalFlashGreen, {180, 255, 180});
    put(kPalGreen, {56, 216, 72});
    put(kPalNameBox, {48, 80, 200});
    put(kPalGlow3, {200, 96, 255});
    put(kPalEnemyArrival, {255, 96, 160});
    put(kPalCursor, {255, 255, 112});
    put(kPalLife6, {255, 176, 32});
    put(kPalLife4, {64, 112, 255});
    put(kPalLife5, {176, 64, 224});
    put(kPalGlow2, {64, 255, 160});
    put(kPalLife3, {48, 208, 232});
    put(kPalGlow1, {64, 160, 255});
    put(kPalNeverDrawn, {255, 255, 255});

    // The ramps fill the free entries in this order.
    std::vector<Rgb> ramp;
    // The ramp starts at 40 rather than at black, so the darkest grey can still be told from the
    // black of the key.
    static const int32_t greys[16] = {40, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 204, 216, 232, 244, 255};
    for (int32_t v : greys) ramp.push_back({v, v, v});
    static const Rgb skins[10] = {{92, 56, 40},    {120, 76, 52},   {150, 98, 68},   {176, 120, 84},
                                  {200, 144, 104}, {220, 166, 124}, {236, 186, 146}, {246, 204, 170},
                                  {252, 220, 192}, {255, 236, 216}};
    for (const Rgb& v : skins) ramp.push_back(v);
    static const Rgb browns[8] = {{48, 30, 18},   {72, 46, 26},   {96, 62, 34},   {122, 80, 44},
                                  {148, 100, 58}, {172, 124, 78}, {196, 150, 104}, {220, 180, 136}};
    for (const Rgb& v : browns) ramp.push_back(v);
    static const Rgb slates[6] = {{40, 46, 60},    {60, 70, 90},    {84, 96, 120},
                                  {110, 124, 150}, {140, 154, 178}, {172, 184, 204}};
    for (const Rgb& v : slates) ramp.push_back(v);
    for (int32_t h = 0; h < 12; ++h)
      for (int32_t s = 0; s < 16; ++s) ramp.push_back(HueColour(h, s));

    std::vector<uint8_t> slots;
    for (int32_t i = 0; i < 256; ++i)
      if (!fixed[size_t(i)]) slots.push_back(uint8_t(i));
    // 232 free entries for 232 ramp colours.
    size_t k = 0;
    // Colours go to free entries purely by position: 16 greys, 10 skins, 8 browns, 6 slates and 12
    // * 16 hues make 232. The loops below hand out the same entries, so they must take the ramps
    // in the order in which these were pushed. One more fixed entry would leave 231 slots, and the
    // last lookup would read past the end; a ramp colour has to go for it.
    for (size_t i = 0; i < slots.size() && i < ramp.size(); ++i) c[slots[i]] = ramp[i];
    for (int32_t i = 0; i < 16; ++i) p.grey[size_t(i)] = slots[k++];
    for (int32_t i = 0; i < 10; ++i) p.skin[size_t(i)] = slots[k++];
    for (int32_t i = 0; i < 8; ++i) p.brown[size_t(i)] = slots[k++];
    for (int32_t i = 0; i < 6; ++i) p.slate[size_t(i)] = slots[k++];
    for (int32_t h = 0; h < 12; ++h)
      for (int32_t s = 0; s < 16; ++s) p.hue[size_t(h)][size_t(s)] = slots[k++];

    for (int32_t i = 0; i < 256; ++i) {
      p.play[size_t(i)] = plat::RGBQuad{uint8_t(c[size_t(i)].b), uint8_t(c[size_t(i)].g), uint8_t(c[size_t(i)].r), 0};
    }
    // Title: the first 50 entries of the play palette, then the fire ramp.
    p.title = p.play;
    // Five colours from near black through red and orange to white. Neighbouring ones are mixed in
    // a straight line, giving four sections.
    static const Rgb stops[5] = {{14, 2, 4}, {140, 8, 0}, {240, 64, 0}, {255, 192, 24}, {255, 255, 255}};
    for (int32_t i = kHeatFirst; i <= kHeatLast; ++i) {
      // Runs from 0 at the first heat entry to 4 at the last. Each whole number is a colour stop,
      // and the fraction is the way to the next one.
      double t = double(i - kHeatFirst) / double(kHeatLast - kHeatFirst) * 4.0;
      // At the last entry t is exactly 4, and without the limit s + 1 would be 5, past the table.
      // With s = 3 and f = 1 the entry becomes pure white.
      int32_t s = std::min(int32_t(t), 3);
      double f = t - s;
      const Rgb& a = stops[s];
      const Rgb& b = stops[s + 1];
      p.title[size_t(i)] = plat::RGBQuad{Clamp255(a.b + (b.b - a.b) * f), Clamp255(a.g + (b.g - a.g) * f),
                                         Clamp255(a.r + (b.r - a.r) * f), 0};
    }
    // Entry 255 keeps its play colour, whatever the heat ramp has covered.
    p.title[255] = p.play[255];
    return p;
  }();
  return t;
}

}  // namespace

const Palette& PlayPalette() { return Tables().play; }
const Palette& TitlePalette() { return Tables().title; }
// The step is limited to the ramp in this and the next three functions, so callers may compute
// steps that overshoot. MakeFace does: skin step 8 asks for a highlight at step 10 and gets step
// 9.
uint8_t Grey(int32_t step) { return Tables().grey[size_t(std::clamp(step, 0, 15))]; }
uint8_t Skin(int32_t step) { return Tables().skin[size_t(std::clamp(step, 0, 9))]; }
uint8_t Brown(int32_t step) { return Tables().brown[size_t(std::clamp(step, 0, 7))]; }
uint8_t Slate(int32_t step) { return Tables().slate[size_t(std::clamp(step, 0, 5))]; }
// The hue goes round the colour wheel, the step does not: hue 13 is hue 1 and hue -1 is hue 11,
// while step 17 stays at 15. The extra + 12 is needed because % keeps the sign of a negative
// number.
uint8_t Hue(int32_t hue, int32_t step) {
  return Tables().hue[size_t(((hue % 12) + 12) % 12)][size_t(std::clamp(step, 0, 15))];
}

// ---------------------------------------------------------------------------
// Pixel fonts

namespace {

// Seven strings of five characters; '#' is a set pixel.
struct Glyph7 {
  char ch;
  const char* rows[7];
};

// Upper-case letters, digits and signs, plus the five small letters that "Rimoka" needs. There is
// no entry for the space: as with other characters that are missing here, DrawText5x7 draws
// nothing and moves on by one cell. New text in small letters needs its glyphs added first.
const Glyph7 kFont5x7[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
};

struct Glyph5 {
  char ch;
  const char* rows[5];
};

// Digits only, for pose tags and chip numbers. Other characters leave a 4-pixel gap.
const Glyph5 kFont3x5[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
};

}  // namespace

// Searches the table from the start and returns the glyph's seven rows, or null for a character
// without a glyph, which callers have to test. The rows live in the static table, so the pointer
// stays valid.
const char* const* Glyph5x7(char ch) {
  for (const Glyph7& g : kFont5x7)
    if (g.ch == ch) return g.rows;
  return nullptr;
}

const char* const* Glyph3x5(char ch) {
  for (const Glyph5& g : kFont3x5)
    if (g.ch == ch) return g.rows;
  return nullptr;
}

// Each set pixel becomes a block of scale x scale, and each character moves x on by 6 * scale,
// drawn or not. The result is that whole advance, with the gap after the last character: "AB" at
// scale 1 gives 12, while TextWidth5x7 gives 11.
int32_t DrawText5x7(Raster& r, int32_t x, int32_t y, std::string_view text, uint8_t c, int32_t scale) {
  int32_t x0 = x;
  for (char ch : text) {
    if (const char* const* g = Glyph5x7(ch))
      for (int32_t j = 0; j < 7; ++j)
        for (int32_t i = 0; i < 5; ++i)
          if (g[j][i] == '#') r.FillRect(x + i * scale, y + j * scale, scale, scale, c);
    x += 6 * scale;
  }
  return x - x0;
}

// The visible width, without the gap after the last character, as needed for centring. "SELECT" at
// scale 2 is 6 * 12 - 2 = 70. Empty text is 0 and not a negative width.
int32_t TextWidth5x7(std::string_view text, int32_t scale) {
  return text.empty() ? 0 : int32_t(text.size()) * 6 * scale - scale;
}

// Cells are 4 pixels apart, 3 for the glyph and 1 for the gap.
void DrawText3x5(Raster& r, int32_t x, int32_t y, std::string_view text, uint8_t c) {
  for (char ch : text) {
    if (const char* const* g = Glyph3x5(ch))
      for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 3; ++i)
          if (g[j][i] == '#') r.Set(x + i, y + j, c);
    x += 4;
  }
}

namespace {

// Text with a one-pixel outline in `border`, drawn keyed over what is there.
void DrawBorderedText(Raster& r, int32_t x, int32_t y, std::string_view text, uint8_t c, uint8_t border,
                      int32_t scale = 1) {
  // One more pixel on each side makes room for the border. The given x and y stay those of the
  // letters, which is why the copy below goes to x - 1, y - 1.
  int32_t tw = TextWidth5x7(text, scale) + 2, th = 7 * scale + 2;
  // The text is outlined in a raster of its own, so the border follows the letters alone and not
  // what is already in the target. Index 0 is the empty colour there, so neither text nor border
  // may use it.
  Raster t(tw, th, 0);
  DrawText5x7(t, 1, 1, text, c, scale);
  t.Outline(0, 0, tw, th, border, 0, true);
  r.Blit(t, x - 1, y - 1);
}

// Text whose rows are shaded from `ramp` top to bottom (scale >= 1).
void DrawRampText(Raster& r, int32_t x, int32_t y, std::string_view text, const std::vector<uint8_t>& ramp,
                  uint8_t border, int32_t scale) {
  int32_t tw = TextWidth5x7(text, scale) + 2, th = 7 * scale + 2;
  Raster t(tw, th, 0);
  // Index 1 is just a mark for "letter" here; the loop below turns it into the colour of each row.
  DrawText5x7(t, 1, 1, text, 1, scale);
  for (int32_t j = 0; j < th; ++j) {
    // Row 0 and the last row belong to the border, so j - 1 runs from -1 to 7 * scale and the
    // index has to be limited at both ends. At scale 2 with 7 colours, 14 rows share them, two
    // rows for each colour.
    uint8_t c = ramp[size_t(std::clamp((j - 1) * int32_t(ramp.size()) / (7 * scale), 0, int32_t(ramp.size()) - 1))];
    t.Replace(0, j, tw, 1, 1, c);
  }
  // The border comes after the recolouring. Drawn earlier, a border of index 1 would be taken for
  // letters.
  t.Outline(0, 0, tw, th, border, 0, true);
  r.Blit(t, x - 1, y - 1);
}

// Pixels are indices only, so the palette given here decides how a sheet looks: the same raster
// would show other colours under the title palette. The cast is needed because Image8 holds a
// pointer to non-const pixels. The raster has to outlive the encoding.
void WriteBmp(const std::string& path, const Raster& r, const Palette& pal) {
  plat::Image8 img;
  img.pixels = const_cast<uint8_t*>(r.px.data());
  img.width = r.w;
  img.height = r.h;
  img.pitch = r.w;
  img.colors = pal.data();
  WriteIfChanged(path, plat::EncodeBmp8(img));
}

Pt Add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt Scale(Pt a, double k) { return {a.x * k, a.y * k}; }
// Unit vector at angle a (degrees) from straight down, positive towards the
// figure's front (-x).
Pt Dir(double deg) {
  // With y growing downwards, 0 degrees gives (0, 1), straight down; 90 gives (-1, 0), to the
  // front; 180 gives (0, -1), straight up.
  double a = deg * kPi / 180.0;
  return {-std::sin(a), std::cos(a)};
}
// Rotation of the figure by deg degrees, positive tipping the head forward (-x).
Pt Rot(Pt p, double deg) {
  // Check of the sign: the point (0, -1) above the origin, turned by 90, goes to (-1, 0), in front
  // of it.
  double a = deg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  return {p.x * c + p.y * s, -p.x * s + p.y * c};
}

}  // namespace

// ---------------------------------------------------------------------------
// Heads and faces

namespace {

enum HairStyle : uint8_t { kHairShort, kHairSpiky, kHairLong, kHairBuzz, kHairCap, kHairMohawk, kHairPonytail,
                           kHairBald, kHairSlick };
enum Extra : uint8_t { kNoExtra, kHeadband, kShades, kBeard, kScar };

// The three shades of skin and hair are dark, main and light, in this order. An accent of 0 means
// that none was chosen, and DrawHead then takes a default for the hair tie and the shades.
struct FaceLook {
  uint8_t skin[3];
  uint8_t hair[3];
  HairStyle style;
  Extra extra;
  uint8_t accent;  // headband, cap or shades colour
};

// The dark and light skin shades lie two steps either side of the main one and stop at the ends of
// the ramp.
FaceLook MakeFace(int32_t skinStep, uint8_t h0, uint8_t h1, uint8_t h2, HairStyle style, Extra extra, uint8_t accent) {
  return FaceLook{{Skin(skinStep - 2), Skin(skinStep), Skin(skinStep + 2)}, {h0, h1, h2}, style, extra, accent};
}

// One row of face_s.bmp per FaceRow: 0, 4, 9, 1 the four player characters,
// 10 and 11 the opening actors, 12-15 the grunts, 16 and 17 the bosses, the
// rest other enemies.
const FaceLook& FaceRowLook(int32_t row) {
  // The position in this list is the row number, so a new look must not be put in between. There
  // are 18 entries, as many as kFaceRows. FaceSheet draws them all, and a BodyLook picks its head
  // from the same list, so body and face match. A row outside the list gives the nearest end.
  static const std::vector<FaceLook> rows = [] {
    std::vector<FaceLook> v;
    v.push_back(MakeFace(6, Brown(0), Brown(1), Brown(3), kHairSpiky, kHeadband, Hue(kRed, 9)));        // 0
    v.push_back(MakeFace(8, Hue(kMagenta, 5), Hue(kMagenta, 8), Hue(kMagenta, 12), kHairLong, kNoExtra, 0));  // 1
    v.push_back(MakeFace(5, Brown(1), Brown(2), Brown(4), kHairCap, kNoExtra, Hue(kBlue, 7)));           // 2
    v.push_back(MakeFace(6, Hue(kGreen, 4), Hue(kGreen, 7), Hue(kGreen, 10), kHairMohawk, kNoExtra, 0));  // 3
    v.push_back(MakeFace(7, Hue(kYellow, 6), Hue(kYellow, 9), Hue(kYellow, 12), kHairPonytail, kNoExtra, 0));  // 4
    v.push_back(MakeFace(4, Grey(0), Grey(1), Grey(3), kHairBald, kShades, Grey(0)));                    // 5
    v.push_back(MakeFace(6, Brown(2), Brown(3), Brown(5), kHairLong, kBeard, 0));                        // 6
    v.push_back(MakeFace(5, Grey(5), Grey(7), Grey(10), kHairBuzz, kScar, 0));                           // 7
    v.push_back(MakeFace(7, Hue(kRed, 5), Hue(kRed, 8), Hue(kOrange, 11), kHairShort, kNoExtra, 0));     // 8
    v.push_back(MakeFace(3, Grey(0), Grey(1), Grey(2), kHairBuzz, kNoExtra, 0));                          // 9
    v.push_back(MakeFace(7, Hue(kBlue, 4), Hue(kBlue, 7), Hue(kAzure, 10), kHairShort, kNoExtra, 0));    // 10
    v.push_back(MakeFace(6, Brown(0), Brown(2), Brown(3), kHairCap, kNoExtra, Hue(kRed, 7)));            // 11
    v.push_back(MakeFace(5, Brown(1), Brown(3), Brown(5), kHairShort, kShades, Grey(0)));                // 12
    v.push_back(MakeFace(6, Hue(kOrange, 6), Hue(kOrange, 9), Hue(kYellow, 11), kHairMohawk, kNoExtra, 0));  // 13
    v.push_back(MakeFace(4, Grey(1), Grey(3), Grey(5), kHairCap, kNoExtra, Slate(2)));                   // 14
    v.push_back(MakeFace(5, Grey(2), Grey(4), Grey(6), kHairBald, kBeard, 0));                           // 15
    v.push_back(MakeFace(5, Grey(9), Grey(12), Grey(15), kHairLong, kScar, 0));                          // 16
    v.push_back(MakeFace(4, Grey(0), Grey(1), Slate(1), kHairSlick, kShades, Hue(kRed, 5)));             // 17
    return v;
  }();
  return rows[size_t(std::clamp(row, 0, int32_t(rows.size()) - 1))];
}

// What the features of a head show. The first value is for heads on the body sheets;
// ColumnExpression does not return it.
enum Expression : uint8_t { kExprBody, kExprNormal, kExprShout, kExprHurt, kExprClosed, kExprDizzy, kExprTired };

// The three turned columns share the closed eyes and differ only in the angle that ColumnTurn
// gives. Columns without a case show the normal face.
Expression ColumnExpression(int32_t column) {
  switch (column) {
    case kFaceShout: return kExprShout;
    case kFaceHurt: return kExprHurt;
    case kFaceLying:
    case kFaceUpsideDown:
    case kFaceTipped: return kExprClosed;
    case kFaceDizzy: return kExprDizzy;
    case kFaceTired: return kExprTired;
    default: return kExprNormal;
  }
}

// These are the angles that QuarterTurn returns. PlacePose picks the face column by that angle, so
// a changed value here would turn the face differently from the head on the body.
double ColumnTurn(int32_t column) {
  switch (column) {
    case kFaceLying: return -90;
    case kFaceUpsideDown: return 180;
    case kFaceTipped: return 90;
    default: return 0;
  }
}

// Head centred at c, turned by `turn` degrees (a multiple of 90), k = size factor.
// Local coordinates: x towards the back, y down; the face looks to -x.
void DrawHead(Raster& r, Pt c, double turn, const FaceLook& f, Expression e, double k) {
  // Takes a point in head coordinates, scales it, turns it and moves it to the centre. As every
  // shape of the head is placed through such points, one description serves all turns and sizes.
  auto P = [&](double x, double y) { return Add(c, Rot({x * k, y * k}, turn)); };
  // As y points down, angles from 180 to 360 are the upper half: 180 is the front at (-6, 0), 270
  // the crown at (0, -6.5) and 360 the back.
  auto E = [&](double deg, double s) {  // point of the head ellipse scaled by s, angle from +x, y down
    double a = deg * kPi / 180.0;
    return P(6.0 * s * std::cos(a), 6.5 * s * std::sin(a));
  };
  auto poly = [&](const std::vector<Pt>& pts, uint8_t col) { r.Polygon(pts, col); };
  auto arc = [&](double from, double to, double s, std::vector<Pt>& out) {
    // Fourteen steps give 15 points with both ends included, so that a following point joins on
    // exactly at the end of the arc.
    int32_t n = 14;
    for (int32_t i = 0; i <= n; ++i) out.push_back(E(from + (to - from) * i / n, s));
  };
  auto line = [&](double x0, double y0, double x1, double y1, double w, uint8_t col) {
    r.Capsule(P(x0, y0), P(x1, y1), w * k, col);
  };

  // Hair that hangs behind the head goes first.
  if (f.style == kHairLong) {
    // Everything in this function is painted over what came before. Long hair and the ponytail
    // therefore come before the skin, which then covers their inner edge.
    poly({P(2, -5), P(7.2, -1), P(7.4, 7.5), P(2.5, 8.5), P(0.5, 3)}, f.hair[0]);
  } else if (f.style == kHairPonytail) {
    poly({P(4.5, -4.5), P(9.5, -1), P(10.5, 5.5), P(8, 6.5), P(5.5, 0.5)}, f.hair[1]);
    line(5.2, -3.2, 6.4, -1.8, 0.9, f.accent ? f.accent : Hue(kRed, 8));
  }
  // Skin.
  std::vector<Pt> head;
  arc(0, 360, 1.0, head);
  poly(head, f.skin[1]);
  // Jaw shadow and ear.
  line(-2.5, 5.4, 2.5, 5.6, 0.7, f.skin[0]);
  r.Disc(P(1.6, 0.6), 1.3 * k, f.skin[0]);

  // Hair on top.
  std::vector<Pt> h;
  // Each style starts with an arc a little larger than the skull, from the forehead over the crown
  // to the back, and closes it with points along the hairline.
  switch (f.style) {
    case kHairShort:
    case kHairLong:
    case kHairPonytail:
    case kHairSpiky: {
      // Starts just above the middle of the front and ends at 390, which is 30 degrees below the
      // middle of the back. These four styles share this cap; the long parts are already behind
      // the head, and the spikes are added on top.
      arc(192, 390, 1.13, h);
      h.push_back(P(3.0, 1.2));
      h.push_back(P(1.5, -2.2));
      h.push_back(P(-2.0, -3.6));
      h.push_back(P(-5.4, -2.4));
      poly(h, f.hair[1]);
      if (f.style == kHairSpiky) {
        poly({P(-5.5, -3.5), P(-8.5, -5.5), P(-3.5, -5.8)}, f.hair[1]);
        poly({P(-3, -6), P(-3.5, -9.8), P(0.5, -6.8)}, f.hair[1]);
        poly({P(0.5, -6.6), P(2.5, -10.2), P(4, -5.6)}, f.hair[1]);
        poly({P(4, -5), P(8, -6.5), P(6.5, -2)}, f.hair[1]);
      }
      line(-3.5, -5.6, 2.5, -6.2, 0.8, f.hair[2]);  // shine
      break;
    }
    case kHairBuzz: {
      arc(195, 380, 1.06, h);
      h.push_back(P(4.0, -0.5));
      h.push_back(P(-1.0, -4.2));
      h.push_back(P(-5.2, -3.0));
      poly(h, f.hair[1]);
      break;
    }
    case kHairCap: {
      // The crown is filled in the accent colour, and the peak reaches forward to x -10.2. Caps
      // therefore need an accent: with 0 there is no default, as there is for the shades.
      arc(190, 365, 1.12, h);
      h.push_back(P(6.5, -1.8));
      h.push_back(P(-6.4, -1.8));
      poly(h, f.accent);
      poly({P(-6.2, -2.6), P(-10.2, -1.8), P(-10.0, -0.9), P(-5.8, -1.2)}, f.accent);
      line(-4.5, -5.2, 2.0, -6.0, 0.8, f.hair[2]);
      poly({P(5.5, -1.6), P(6.9, -1.6), P(6.6, 2.5), P(5.0, 1.5)}, f.hair[1]);  // hair under the cap
      break;
    }
    case kHairMohawk: {
      // The sides are painted in the dark skin shade, as shaved; the crest above them is a
      // separate shape.
      arc(200, 370, 1.02, h);
      h.push_back(P(3.0, -2.0));
      h.push_back(P(-4.8, -3.2));
      poly(h, f.skin[0]);
      poly({P(-4.5, -5.2), P(-4.0, -9.8), P(1.0, -10.8), P(5.5, -8.5), P(6.0, -3.8), P(1.5, -6.0)}, f.hair[1]);
      line(-3.0, -8.8, 2.0, -9.6, 0.8, f.hair[2]);
      break;
    }
    case kHairSlick: {
      arc(200, 375, 1.1, h);
      h.push_back(P(4.5, 0.0));
      h.push_back(P(0.0, -3.8));
      h.push_back(P(-5.6, -3.0));
      poly(h, f.hair[1]);
      line(-4.0, -5.6, 4.5, -4.6, 0.6, f.hair[2]);
      break;
    }
    case kHairBald:
      line(-2.5, -5.0, 0.5, -5.6, 0.8, f.skin[2]);
      break;
  }
  // Over the hair, so the band stays visible; the second shape is its loose end at the back.
  if (f.extra == kHeadband) {
    poly({P(-6.4, -3.6), P(6.4, -3.2), P(6.4, -1.6), P(-6.4, -2.0)}, f.accent);
    poly({P(5.8, -3.0), P(10.0, -1.0), P(9.5, 1.5), P(6.0, -1.5)}, f.accent);
  }
  // Before the features, because the mouth has to show on top of the beard.
  if (f.extra == kBeard) poly({P(-5.6, 1.8), P(-4.8, 6.2), P(-1.0, 7.4), P(2.8, 5.0), P(1.0, 2.5), P(-2.5, 3.0)}, f.hair[1]);

  // Features on the front side.
  const uint8_t ink = kPalOutline;
  const uint8_t mouthCol = Hue(kRed, 5);
  switch (e) {
    case kExprBody:
      // Heads on the body sheets get a plain eye mark and no mouth or brow. The face cell with the
      // real expression is meant to lie over them at the offset from PoseCell.
      line(-3.2, -0.6, -3.2, 0.4, 0.55, ink);
      break;
    case kExprNormal:
      line(-3.4, -1.0, -3.4, 0.6, 0.6, ink);
      line(-4.6, -2.5, -2.2, -2.7, 0.5, f.hair[0]);
      line(-4.6, 3.6, -3.0, 3.6, 0.5, f.skin[0]);
      break;
    case kExprShout:
      line(-4.4, -1.4, -2.4, -0.3, 0.6, ink);
      line(-4.8, -2.9, -2.0, -1.8, 0.55, f.hair[0]);
      // Only the centre is turned, not the two radii. That is enough here, since the shouting face
      // is drawn with a turn of 0.
      r.Ellipse(c.x + Rot({-3.8 * k, 3.7 * k}, turn).x, c.y + Rot({-3.8 * k, 3.7 * k}, turn).y, 1.4 * k, 1.3 * k,
                mouthCol);
      break;
    case kExprHurt:
      line(-4.6, -1.8, -3.0, -0.6, 0.5, ink);
      line(-3.0, -0.6, -4.6, 0.5, 0.5, ink);
      line(-5.0, 3.2, -2.6, 4.2, 0.6, mouthCol);
      break;
    case kExprClosed:
      line(-4.6, -0.2, -2.6, -0.2, 0.5, ink);
      line(-4.6, 3.7, -3.2, 3.7, 0.5, f.skin[0]);
      break;
    case kExprDizzy: {
      // The eye is a ring with a dot in its middle. Set takes whole pixels, so the centre is
      // rounded down.
      Pt eye = P(-3.4, -0.4);
      r.Ring(eye.x, eye.y, 0.9 * k, 1.7 * k, ink);
      r.Set(int32_t(std::floor(eye.x)), int32_t(std::floor(eye.y)), ink);
      line(-5.0, 3.6, -4.0, 3.2, 0.5, mouthCol);
      line(-4.0, 3.2, -3.0, 3.8, 0.5, mouthCol);
      break;
    }
    case kExprTired:
      line(-4.6, -0.4, -2.4, -0.4, 0.6, ink);
      line(-4.6, -1.4, -2.4, -1.0, 0.45, f.skin[0]);
      r.Ellipse(c.x + Rot({-3.8 * k, 3.8 * k}, turn).x, c.y + Rot({-3.8 * k, 3.8 * k}, turn).y, 0.9 * k, 0.9 * k,
                mouthCol);
      // A drop of sweat beside the head, at the upper back.
      r.Disc(P(5.5, -6.0), 1.3 * k, Hue(kCyan, 12));
      break;
  }
  // The closed-eye columns go without shades, so that the shut lids can be seen. Heads on the
  // bodies get the thin strip of the next statement instead.
  if (f.extra == kShades && e != kExprClosed && e != kExprBody)
    poly({P(-6.3, -1.8), P(-1.2, -1.8), P(-1.6, 0.6), P(-5.8, 0.8)}, f.accent ? f.accent : Grey(0));
  if (f.extra == kShades && e == kExprBody) line(-5.6, -0.6, -1.8, -0.6, 0.9, f.accent ? f.accent : Grey(0));
  if (f.extra == kScar) line(-2.0, -3.6, -0.4, -1.0, 0.45, Hue(kRed, 6));
  // Nose.
  line(-6.1, 0.8, -6.1, 1.2, 0.55, f.skin[0]);
}

// ---------------------------------------------------------------------------
// Body poses

struct Limb {
  // BuildSkeleton adds the bend for an arm and subtracts it for a leg, so a positive bend folds
  // the elbow forwards and the knee backwards. An arm of {30, 120} has its forearm at 150 degrees,
  // up and forwards; a leg of {14, 8} has its shin at 6.
  double a, bend;  // upper segment from straight down (+ = forwards), lower segment bent from it
};

// The default values are the fighting stance, so a pose only states what differs from it. Limb
// angles are measured from the vertical and not from the torso: a change of lean moves the
// shoulder but leaves the arm's direction alone. The turn of the whole figure is applied last, to
// all joints.
struct PoseDef {
  double lean = 6;  // torso from upright, + = forwards
  double rot = 0;   // whole figure, + = tipping forwards
  Limb bArm{15, 110}, fArm{35, 95}, bLeg{-16, 6}, fLeg{14, 8};
  uint8_t face = kFaceNormal;
};

PoseDef Stance() { return PoseDef{}; }

// Only proposes the shouting face. MakePose decides by the list in IsStrikePose and takes it back
// for a pose that is not listed, such as 49.
PoseDef Strike(PoseDef p) {
  p.face = kFaceShout;
  return p;
}

// The deeper the crouch, the further the torso leans and the knees fold. A depth of 0.4 gives a
// lean of 17.6, a front thigh at 44 and a knee bend of 78. The hip is not lowered here: PlacePose
// puts the lowest pixel on the floor, and the folded legs bring the body down.
PoseDef Crouch(double depth) {  // depth 0..1
  PoseDef p;
  p.lean = 12 + 14 * depth;
  p.fLeg = {30 + 35 * depth, 50 + 70 * depth};
  p.bLeg = {0 + 18 * depth, 50 + 70 * depth};
  p.fArm = {40, 100};
  p.bArm = {25, 110};
  return p;
}

PoseDef Air() {
  PoseDef p;
  p.lean = 4;
  p.fLeg = {70, 110};
  p.bLeg = {15, 80};
  return p;
}

// The turn of -90 tips the figure backwards onto its back, with the head away from the front. The
// same angle makes PlacePose choose the lying face.
PoseDef Lying() {
  PoseDef p;
  p.rot = -90;
  p.lean = 0;
  p.fArm = {25, 15};
  p.bArm = {-15, 15};
  p.fLeg = {10, 12};
  p.bLeg = {2, 6};
  p.face = kFaceLying;
  return p;
}

// A curled body at any angle, negative ones turning backwards. The hurt face shows only while the
// angle rounds to no quarter turn, as in Tumble(30); beyond 45 degrees a turned face column takes
// its place.
PoseDef Tumble(double rot) {
  PoseDef p;
  p.rot = rot;
  p.lean = 10;
  p.fArm = {70, 90};
  p.bArm = {50, 100};
  p.fLeg = {75, 100};
  p.bLeg = {60, 110};
  p.face = kFaceHurt;
  return p;
}

// Poses whose hit record strikes: the strike poses of the attack sequences,
// and the thrown bodies 83 and 103.
bool IsStrikePose(int32_t p) {
  // This list decides two things at once: the shouting face in MakePose and the attacking flag in
  // PoseCell. A new striking pose has to be entered here, since drawing it through Strike is not
  // enough.
  static const int32_t kStrikes[] = {26,  27,  28,  32,  36,  38,  39,  42,  46,  54,  55,  56,  57,  58,  62,  63,
                                     65,  68,  69,  70,  77,  81,  83,  103, 113, 114, 115, 116, 117, 118, 121, 122,
                                     123, 129, 130, 140};
  for (int32_t s : kStrikes)
    if (s == p) return true;
  return false;
}

// Fists up in front of the chin: the stance of the kicks and punches.
PoseDef KickGuard() {
  // The forearms stand at 30 + 120 = 150 and 18 + 130 = 148 degrees, where 180 is straight up,
  // which brings the fists before the chin.
  PoseDef p;
  p.fArm = {30, 120};
  p.bArm = {18, 130};
  return p;
}
PoseDef PunchGuard() {
  PoseDef p = KickGuard();
  p.lean = 8;
  p.fLeg = {20, 10};
  p.bLeg = {-22, 6};
  return p;
}

PoseDef MakePoseShape(int32_t pose);

PoseDef MakePose(int32_t pose) {
  // The shape is made first and its face corrected afterwards. A hurt face stays even in a listed
  // pose, so the thrown bodies 83 and 103 do not shout.
  PoseDef p = MakePoseShape(pose);
  if (IsStrikePose(pose) && (p.face == kFaceNormal || p.face == kFaceShout)) p.face = kFaceShout;
  else if (p.face == kFaceShout) p.face = kFaceNormal;
  return p;
}

PoseDef MakePoseShape(int32_t pose) {
  PoseDef p = Stance();
  // The low three bits of the pose number give the step in a cycle of eight, 45 degrees each. Only
  // walking and running use it.
  const double ph = (pose & 7) * kPi / 4.0;
  switch (pose) {
    case 0: break;
    // One walking cycle, with the stance in the place of its step 0. The legs swing against each
    // other about 4 degrees, and the arms against the legs. At pose 2 the sine is 1: front thigh
    // 28, rear thigh -20, front arm 18. Each knee bends further only in its own half of the cycle,
    // where its cosine term is positive.
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      double s = std::sin(ph), c = std::cos(ph);
      p.lean = 5;
      p.fLeg = {4 + 24 * s, 8 + 22 * std::max(0.0, -c)};
      p.bLeg = {4 - 24 * s, 8 + 22 * std::max(0.0, c)};
      p.fArm = {30 - 12 * s, 95};
      p.bArm = {15 + 12 * s, 105};
      break;
    }
    // The walking cycle with wider swings and a stronger lean. Pose 8 is step 0, as 8 & 7 is 0;
    // pose 10 has the front thigh at 12 + 40 = 52 and the rear one at -28.
    case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: {
      double s = std::sin(ph), c = std::cos(ph);
      p.lean = 20;
      p.fLeg = {12 + 40 * s, 20 + 60 * std::max(0.0, -c)};
      p.bLeg = {12 - 40 * s, 20 + 60 * std::max(0.0, c)};
      p.fArm = {15 - 50 * s, 95};
      p.bArm = {15 + 50 * s, 95};
      break;
    }
    case 16: case 50: p = Crouch(0.4); break;
    case 17: case 51: p = Crouch(0.8); break;
    case 72: p = Crouch(1.0); break;
    case 18:
      p.lean = 0; p.fArm = {150, 20}; p.bArm = {125, 25}; p.fLeg = {8, 10}; p.bLeg = {-6, 20};
      break;
    case 19: p = Air(); break;
    case 20: p.lean = -12; p.fLeg = {28, 12}; p.bLeg = {-30, 22}; break;
    case 22:
      p.lean = -22; p.fArm = {-20, 40}; p.bArm = {-40, 35}; p.fLeg = {20, 15}; p.bLeg = {-8, 22}; p.face = kFaceHurt;
      break;
    case 23:
      p.lean = -30; p.fArm = {-45, 25}; p.bArm = {-60, 20}; p.fLeg = {24, 20}; p.bLeg = {-6, 25}; p.face = kFaceHurt;
      break;
    case 34: p.fLeg = {80, 110}; p.bLeg = {-5, 4}; p.lean = -8; break;
    case 35: p.fLeg = {55, 90}; p.bLeg = {-8, 4}; break;
    case 36:
      // Strike changes the face only, so the limbs not set after it stay those of the stance.
      p = Strike(p); p.fLeg = {92, 0}; p.bLeg = {-8, 2}; p.lean = -18; p.fArm = {60, 70}; p.bArm = {-30, 50};
      break;
    case 48: p = Crouch(0.9); p.fArm = {60, 80}; break;
    case 49:
      p = Strike(p); p.lean = 32; p.fLeg = {86, 0}; p.bLeg = {60, 135}; p.fArm = {20, 40}; p.bArm = {-10, 60};
      break;
    case 59: p = Crouch(0.6); p.fArm = {10, 135}; p.lean = 20; break;
    case 60: p = Crouch(0.9); p.fArm = {-10, 140}; p.lean = 24; break;
    case 61: p.fLeg = {20, 30}; p.bLeg = {-5, 20}; p.fArm = {120, 60}; p.lean = 5; break;
    case 62: p = Strike(p); p.fLeg = {6, 2}; p.bLeg = {-12, 4}; p.fArm = {170, 10}; p.bArm = {0, 60}; p.lean = -8; break;
    case 63: p = Strike(p); p.fLeg = {40, 80}; p.bLeg = {-10, 40}; p.fArm = {175, 5}; p.bArm = {10, 60}; p.lean = -6; break;
    case 65:
      p = Strike(p); p.lean = 45; p.fArm = {60, 100}; p.bArm = {40, 110}; p.fLeg = {30, 20}; p.bLeg = {-40, 10};
      break;
    case 66:
      // A turn of -40 stays within the 45 degrees up to which PlacePose treats a figure as
      // upright, so the head is not turned and the hurt face set next is the one shown.
      p.rot = -40; p.lean = -10; p.fArm = {-60, 20}; p.bArm = {-80, 20}; p.fLeg = {30, 10}; p.bLeg = {10, 20};
      p.face = kFaceHurt;
      break;
    case 67: p = Lying(); break;
    case 77: p = Strike(Crouch(0.6)); p.fArm = {75, 0}; p.lean = 25; break;
    case 78: p = Crouch(0.6); p.fArm = {-15, 130}; break;
    case 80: p = Air(); p.fArm = {140, 30}; p.bArm = {110, 30}; break;
    case 83:
      p = Tumble(100); p.fArm = {-60, 20}; p.bArm = {-90, 20}; p.fLeg = {20, 30}; p.bLeg = {-10, 40};
      break;
    case 85: case 86:
      p.lean = pose == 85 ? 20 : 26; p.fArm = {6, 8}; p.bArm = {-4, 8}; p.fLeg = {14, 18}; p.bLeg = {-8, 16};
      p.face = kFaceDizzy;
      break;
    case 87: p.lean = 0; p.fArm = {8, 15}; p.bArm = {-6, 15}; p.fLeg = {5, 2}; p.bLeg = {-5, 2}; break;
    // Poses 90-92 are one backward somersault in steps of 90 degrees. QuarterTurn makes -90, 180
    // and 90 of them, so the head passes through all three turned columns.
    case 90: p = Tumble(-70); break;
    case 91: p = Tumble(-160); break;
    case 92: p = Tumble(-250); break;
    case 98: p.face = kFaceHurt; p.fArm = {60, 30}; p.bArm = {40, 30}; p.lean = -10; break;
    case 99: p = Tumble(30); p.face = kFaceHurt; break;
    case 100: p = Tumble(180); break;
    case 101: p = Tumble(165); p.fLeg = {20, 10}; p.bLeg = {0, 10}; break;
    case 102: p = Tumble(-95); break;
    case 103: p = Tumble(180); p.fArm = {-40, 20}; p.bArm = {-70, 20}; p.fLeg = {10, 10}; p.bLeg = {-10, 15}; break;
    case 106: p.lean = -15; p.fLeg = {30, 20}; p.bLeg = {-20, 30}; break;
    case 107: p = Crouch(0.6); p.lean = -20; p.fLeg = {50, 80}; p.bLeg = {-10, 100}; break;
    // At -30 the head counts as upright, so the normal face shows instead of the hurt one that
    // Tumble sets. At -60, in the next pose, the lying column is chosen whatever the face says.
    case 108: p = Tumble(-30); p.face = kFaceNormal; break;
    case 109: p = Tumble(-60); p.face = kFaceNormal; break;
    case 110: p = Crouch(0.5); p.lean = -20; break;
    case 111: p.lean = -8; p.fLeg = {20, 14}; p.bLeg = {-22, 10}; break;
    case 112: case 119: p.fArm = {45, 100}; p.bArm = {30, 110}; p.lean = 8; break;
    // Left-over steps of two between these poses raise the fist a little each time: the front arm
    // stands at 84, 90 and 96 degrees. The poses in between punch with the rear arm at 86, 92 and
    // 98, so consecutive numbers change hands.
    case 113: case 115: case 117:
      p = Strike(p); p.fArm = {84 + (pose - 113) * 3.0, 0}; p.bArm = {30, 115}; p.lean = 12;
      break;
    case 114: case 116: case 118:
      p = Strike(p); p.bArm = {86 + (pose - 114) * 3.0, 0}; p.fArm = {40, 110}; p.lean = 16;
      break;
    case 125: p.lean = 15; p.fLeg = {40, 80}; p.bLeg = {-20, 70}; p.fArm = {30, 30}; p.bArm = {10, 30}; break;
    // One shape for two poses; only the tired face sets 134 apart.
    case 126: case 134:
      p.lean = 10; p.fLeg = {85, 85}; p.bLeg = {5, 95}; p.fArm = {40, 40}; p.bArm = {0, 30};
      p.face = pose == 134 ? kFaceTired : kFaceNormal;
      break;
    case 132:
      p.lean = -20; p.fLeg = {90, 0}; p.bLeg = {85, 10}; p.fArm = {-30, 10}; p.bArm = {-45, 10}; p.face = kFaceTired;
      break;
    case 133: p.lean = 0; p.fLeg = {90, 40}; p.bLeg = {85, 60}; p.fArm = {60, 30}; p.bArm = {-30, 10}; p.face = kFaceTired; break;
    case 135: case 136:
      p.lean = pose == 135 ? 30 : 36; p.fArm = {40, 20}; p.bArm = {30, 20}; p.fLeg = {20, 30}; p.bLeg = {-10, 30};
      p.face = kFaceTired;
      break;
    case 137: case 138: case 139:
      p.lean = pose == 137 ? -6 : pose == 138 ? 8 : 2; p.fArm = {-10, 20}; p.bArm = {20, 30};
      p.fLeg = {10, 10}; p.bLeg = {-10, 8}; p.face = kFaceDizzy;
      break;
    case 140: p = Strike(Air()); p.fArm = {175, 0}; p.fLeg = {50, 90}; p.bLeg = {0, 40}; break;
    case 141: p = Crouch(0.3); break;
    case 142: p = Crouch(0.6); p.lean = 20; break;
    case 143: case 144: p = Crouch(0.7); p.lean = 25; p.fArm = {45, 110}; break;
    case 145: p = Crouch(0.3); break;
    // Kicks (the kick button's chain, the rapid kicks, the kick specials):
    // the leg does the work, the fists stay up in a guard.
    case 24: p = KickGuard(); p.fLeg = {85, 110}; p.bLeg = {-4, 4}; p.lean = -6; break;  // knee up
    case 25: p = KickGuard(); p.fLeg = {55, 90}; p.bLeg = {-6, 4}; p.lean = -4; break;
    case 26: p = KickGuard(); p.fLeg = {88, 0}; p.bLeg = {-8, 2}; p.lean = -20; p.fArm = {40, 90}; break;
    case 27: p = KickGuard(); p.fLeg = {100, 0}; p.bLeg = {-16, 0}; p.lean = -34; p.bArm = {-35, 40}; break;
    case 28: p = KickGuard(); p.fLeg = {140, 0}; p.bLeg = {-10, 0}; p.lean = -36; p.bArm = {-45, 40}; break;
    case 29: p = KickGuard(); p.bLeg = {-45, 95}; p.fLeg = {4, 6}; p.lean = 14; break;  // turning, heel drawn up
    case 31: p = KickGuard(); p.bLeg = {50, 95}; p.fLeg = {0, 6}; p.lean = -8; break;
    case 32: p = KickGuard(); p.bLeg = {98, 0}; p.fLeg = {-10, 4}; p.lean = -32; p.fArm = {-20, 60}; break;
    case 33: p = KickGuard(); p.fLeg = {22, 22}; p.bLeg = {-16, 20}; break;
    case 37: p = KickGuard(); p.fLeg = {70, 100}; p.bLeg = {-6, 4}; p.lean = -6; break;
    case 38: p = KickGuard(); p.fLeg = {76, 0}; p.bLeg = {-8, 2}; p.lean = -18; break;
    case 39: p = KickGuard(); p.fLeg = {112, 4}; p.bLeg = {-10, 0}; p.lean = -28; break;
    case 56: p = KickGuard(); p.bLeg = {100, 8}; p.fLeg = {-6, 4}; p.lean = -28; p.fArm = {-15, 60}; break;
    // The shin ends up at 98 - 150 = -52 degrees, folded back under the level thigh, so the knee
    // is what reaches forward.
    case 57: p = KickGuard(); p.fLeg = {98, 150}; p.bLeg = {-10, 0}; p.lean = 6; p.fArm = {65, 60}; p.bArm = {55, 70}; break;
    case 58: p = KickGuard(); p.fLeg = {126, 8}; p.bLeg = {-8, 0}; p.lean = -32; break;
    case 68:  // sweep along the floor
      p = KickGuard(); p.lean = 30; p.bLeg = {55, 150}; p.fLeg = {86, 0}; p.fArm = {10, 40}; p.bArm = {-10, 60};
      break;
    case 69: p = KickGuard(); p.lean = 12; p.bLeg = {30, 110}; p.fLeg = {62, 8}; break;  // low kick
    case 120: p = KickGuard(); p.fLeg = {26, 10}; p.bLeg = {-26, 10}; p.lean = 0; break;
    case 121: p.lean = 20; p.bLeg = {45, 130}; p.fLeg = {82, 0}; p.fArm = {-40, 30}; p.bArm = {30, 40}; break;  // low spin
    case 122: p.fLeg = {100, 0}; p.bLeg = {-10, 0}; p.lean = -26; p.fArm = {-60, 20}; p.bArm = {50, 30}; break;
    case 123: p.bLeg = {100, 0}; p.fLeg = {-10, 0}; p.lean = -26; p.fArm = {60, 20}; p.bArm = {-50, 30}; break;
    case 128: p = Crouch(0.5); p.lean = 10; p.fArm = {50, 50}; p.bArm = {30, 60}; break;
    case 129: case 130:  // sliding kick, leaning back on one hand
      // Turn and lean add up for the torso, while the legs follow the turn alone. Both turns stay
      // under 45 degrees, so the head remains upright and the strike list gives it the shouting
      // face.
      p.rot = pose == 129 ? -30 : -40; p.lean = -20; p.fLeg = {90, 0}; p.bLeg = {60, 110};
      p.fArm = {-40, 10}; p.bArm = {-70, 10};
      break;
    case 131: p.rot = -20; p.lean = -10; p.fLeg = {80, 30}; p.bLeg = {60, 120}; p.fArm = {-30, 20}; p.bArm = {-60, 20}; break;
    // Punches (the punch button's chain, the rapid punches, the punch specials).
    case 40: p = PunchGuard(); break;
    case 42: p = PunchGuard(); p.fArm = {90, 0}; p.lean = 14; p.fLeg = {24, 10}; p.bLeg = {-24, 4}; break;  // jab
    case 43: p = PunchGuard(); p.fArm = {60, 70}; break;
    case 44: p = PunchGuard(); p.bArm = {-25, 125}; p.lean = 4; break;  // rear fist drawn back
    case 46: p = PunchGuard(); p.bArm = {92, 0}; p.fArm = {25, 125}; p.lean = 20; p.fLeg = {28, 12}; p.bLeg = {-28, 0}; break;
    case 47: p = PunchGuard(); p.bArm = {55, 70}; p.lean = 10; break;
    case 52: p = PunchGuard(); p.fArm = {55, 115}; p.lean = 0; break;  // hook wound up
    case 53: p = PunchGuard(); p.fArm = {40, 100}; p.lean = 10; break;
    case 54: p = PunchGuard(); p.fArm = {88, 35}; p.lean = 18; p.fLeg = {26, 12}; p.bLeg = {-26, 2}; break;
    case 55: p = PunchGuard(); p.fArm = {100, 12}; p.lean = 24; p.fLeg = {28, 14}; p.bLeg = {-30, 0}; break;
    case 70:  // flying punch
      p = Air(); p.fArm = {95, 0}; p.bArm = {-40, 60}; p.lean = 30; p.fLeg = {40, 60}; p.bLeg = {-20, 70};
      break;
    case 79: p = Air(); p.fLeg = {80, 120}; p.bLeg = {60, 120}; p.fArm = {40, 110}; p.bArm = {30, 120}; break;
    case 81:  // diving punch
      p.rot = 30; p.lean = 20; p.fArm = {108, 0}; p.bArm = {-30, 50}; p.fLeg = {-10, 40}; p.bLeg = {-30, 30};
      break;
    // Throws: the grab and heave of the first, the overhead throw of the
    // second. The held body shares 74-76 with its thrower.
    case 76: p.fArm = {75, 30}; p.bArm = {70, 35}; p.lean = 15; p.fLeg = {22, 10}; p.bLeg = {-22, 6}; break;
    // The arms lift from the waist in 74 to over shoulder height in 75, while the torso goes from
    // leaning forwards to leaning back.
    case 74: p.fArm = {60, 70}; p.bArm = {55, 75}; p.lean = 10; p.fLeg = {20, 14}; p.bLeg = {-18, 10}; break;
    case 75: p.fArm = {110, 40}; p.bArm = {105, 45}; p.lean = -20; p.fLeg = {20, 10}; p.bLeg = {-10, 15}; break;
    case 97: p.fArm = {80, 20}; p.bArm = {75, 25}; p.lean = 20; p.fLeg = {24, 10}; p.bLeg = {-24, 6}; break;
    case 94: p = Crouch(0.5); p.fArm = {100, 40}; p.bArm = {95, 45}; p.lean = -5; break;
    case 95: p.fArm = {160, 10}; p.bArm = {150, 15}; p.lean = -10; p.fLeg = {16, 10}; p.bLeg = {-16, 10}; break;
    // Angles above 180 point up and to the back: at 200 the arm has passed the vertical by 20
    // degrees, behind the head.
    case 96: p.fArm = {200, 10}; p.bArm = {195, 15}; p.lean = -26; p.fLeg = {20, 10}; p.bLeg = {-10, 14}; break;
    case 93: p = Crouch(0.3); p.fArm = {30, 40}; p.bArm = {20, 40}; break;
    default: break;  // unused poses and 146: the stance
  }
  return p;
}

// A body sheet's look.
struct BodyLook {
  // In the three-shade fields, entry 0 is used for the limbs on the far side, entry 1 for the near
  // side and the torso, and entry 2 for highlights. The two-shade fields are far and near.
  uint8_t top[3];
  uint8_t legs[3];
  uint8_t shoes[2];
  uint8_t hands[2];  // 0 = bare (skin)
  uint8_t belt;
  bool bareArms;     // sleeveless
  bool longSleeves;  // forearms in the top's colour
  double bulk;       // limb thickness factor
  int32_t faceRow;   // head drawn on the body
};

// The arguments are in the order of the fields, and most of them are plain bytes, so the compiler
// does not notice two colours that were swapped. Zero for both hands means bare hands.
BodyLook MakeBody(uint8_t t0, uint8_t t1, uint8_t t2, uint8_t l0, uint8_t l1, uint8_t l2, uint8_t s0, uint8_t s1,
                  uint8_t h0, uint8_t h1, uint8_t belt, bool bare, bool sleeves, double bulk, int32_t faceRow) {
  return BodyLook{{t0, t1, t2}, {l0, l1, l2}, {s0, s1}, {h0, h1}, belt, bare, sleeves, bulk, faceRow};
}

// Joints relative to the hip, which is the origin. Names with b belong to the far limbs, drawn
// behind the torso, those with f to the near ones in front of it.
struct Skeleton {
  Pt hip, neck, shoulder, head;
  Pt bElbow, bHand, fElbow, fHand;
  Pt bKnee, bAnkle, bToe, fKnee, fAnkle, fToe;
  double headTurn;
};

constexpr double kTorso = 14, kNeckToHead = 6.5, kUpperArm = 8.5, kForearm = 8, kThigh = 10.5, kShin = 10,
                 kFoot = 4.5;

// Rounds a turn to the nearest quarter, because faces exist only at those angles. The angle is
// first brought into the range above -180 up to 180: -250 becomes 110 and then 90, 165 becomes
// 180. Exactly 45 still counts as upright, and exactly 135 as 90.
double QuarterTurn(double deg) {
  double q = std::fmod(deg, 360.0);
  if (q > 180) q -= 360;
  if (q <= -180) q += 360;
  if (q > 135 || q < -135) return 180;
  if (q > 45) return 90;
  if (q < -45) return -90;
  return 0;
}

Skeleton BuildSkeleton(const PoseDef& d) {
  Skeleton s{};
  // Dir measures from straight down, so 180 - lean is the way up. A lean of 6 gives 174 degrees,
  // slightly in front of the vertical.
  Pt up = Dir(180 - d.lean);  // upwards, leaning forwards
  s.hip = {0, 0};
  s.neck = Scale(up, kTorso);
  s.shoulder = Scale(up, kTorso - 2);
  // The head sits half a pixel forward of the torso's line.
  s.head = Add(s.neck, Add(Scale(up, kNeckToHead), {-0.5, 0}));
  // The forearm adds the bend to the angle of the upper arm; the leg below subtracts it. That
  // difference is what makes elbows and knees fold in opposite directions.
  auto arm = [&](const Limb& l, Pt& elbow, Pt& hand) {
    elbow = Add(s.shoulder, Scale(Dir(l.a), kUpperArm));
    hand = Add(elbow, Scale(Dir(l.a + l.bend), kForearm));
  };
  auto leg = [&](const Limb& l, Pt& knee, Pt& ankle, Pt& toe) {
    knee = Scale(Dir(l.a), kThigh);
    ankle = Add(knee, Scale(Dir(l.a - l.bend), kShin));
    // The foot stands at a right angle to the shin, pointing forwards: under a vertical shin it
    // lies along Dir(90), which is (-1, 0).
    toe = Add(ankle, Scale(Dir(l.a - l.bend + 90), kFoot));
  };
  arm(d.bArm, s.bElbow, s.bHand);
  arm(d.fArm, s.fElbow, s.fHand);
  leg(d.bLeg, s.bKnee, s.bAnkle, s.bToe);
  leg(d.fLeg, s.fKnee, s.fAnkle, s.fToe);
  // The hip is the centre of the turn and needs none itself. A joint missing from this list would
  // stay behind when the figure tips over, so a new one has to be added here.
  for (Pt* p : {&s.neck, &s.shoulder, &s.head, &s.bElbow, &s.bHand, &s.fElbow, &s.fHand, &s.bKnee, &s.bAnkle, &s.bToe,
                &s.fKnee, &s.fAnkle, &s.fToe})
    *p = Rot(*p, d.rot);
  // Rounded to whole pixels because PoseCell hands out whole offsets for the face cell. With a
  // fraction left in, the head on the body and the face over it could be a pixel apart.
  s.head = {double(SafeRound(s.head.x)), double(SafeRound(s.head.y))};
  s.headTurn = QuarterTurn(d.rot);
  return s;
}

// Where a pose sits in its cell and which face column belongs to it. Both are the same for all
// body sheets.
struct Placement {
  int32_t dx, dy;  // cell position of the hip
  uint8_t faceColumn;
};

// Draws the figure (without outline) with its hip at `o`.
void DrawFigureAt(Raster& cell, const PoseDef& d, const Skeleton& s, const BodyLook& look, const FaceLook& face,
                  Pt o) {
  auto at = [&](Pt p) { return Add(p, o); };
  const double k = look.bulk;
  auto cap = [&](Pt a, Pt b, double r, uint8_t c) { cell.Capsule(at(a), at(b), r * k, c); };
  // A hand colour of 0 stands for bare skin. The test looks at the first entry only, so gloves
  // have to set both shades.
  auto handCol = [&](int32_t shade) { return look.hands[0] ? look.hands[shade] : face.skin[shade]; };
  auto drawArm = [&](Pt elbow, Pt hand, int32_t shade) {
    cap(s.shoulder, elbow, 2.6, look.bareArms ? face.skin[shade] : look.top[shade]);
    cap(elbow, hand, 2.3, look.longSleeves ? look.top[shade] : face.skin[shade]);
    cell.Disc(at(hand), 2.7 * k, handCol(shade));
  };
  auto drawLeg = [&](Pt knee, Pt ankle, Pt toe, int32_t shade) {
    cap(s.hip, knee, 3.5, look.legs[shade]);
    cap(knee, ankle, 3.0, look.legs[shade]);
    cap(ankle, toe, 2.0, look.shoes[shade]);
  };
  // Painted from back to front: far arm and leg, torso and belt, near leg, neck and head, near
  // arm. The near arm comes last so that raised fists show in front of the face. A different order
  // would put limbs on the wrong side of the body.
  drawArm(s.bElbow, s.bHand, 0);
  drawLeg(s.bKnee, s.bAnkle, s.bToe, 0);
  // Torso: a tapered block from the hip to the shoulders.
  Pt up = Rot(Dir(180 - d.lean), d.rot);
  // Check for an upright figure: up is (0, -1) and n becomes (1, 0), to the back.
  Pt n{-up.y, up.x};  // towards the back
  // A point on the torso, measured from the hip up along the spine and sideways from it. Only the
  // sideways part grows with the build, so heavy figures get broader and not taller.
  auto T = [&](double along, double side) { return at(Add(Scale(up, along), Scale(n, side * k))); };
  cell.Polygon({T(-1, 4.8), T(13, 5.6), T(15.5, 3), T(15.5, -3), T(13, -5.8), T(4, -5.4), T(-1, -4.8)}, look.top[1]);
  cell.Capsule(T(3, -3.6), T(12, -4.4), 1.0 * k, look.top[2]);
  cell.Disc(at(s.hip), 4.2 * k, look.legs[1]);
  cell.Capsule(T(1.5, -5.0), T(1.5, 5.0), 1.1 * k, look.belt);
  drawLeg(s.fKnee, s.fAnkle, s.fToe, 1);
  cell.Capsule(at(s.neck), at(s.head), 2.0 * k, face.skin[0]);
  // The head keeps size 1.0 for every build, since all sheets share one set of face cells.
  DrawHead(cell, at(s.head), s.headTurn, face, kExprBody, 1.0);
  drawArm(s.fElbow, s.fHand, 1);
}

// Where the hip goes in the cell: found from a reference silhouette (normal
// build, no hair) so that it stands on the bottom row with its outline; an
// upright figure has its hip at x 30, a tipped one is centred. Shared by
// every sheet, since one pose table serves them all.
Placement PlacePose(int32_t pose) {
  // Worked out for all poses on the first call and then read from the table. The index is not
  // checked, so callers must pass 0-159; PoseCell replaces other numbers first.
  static const std::vector<Placement> table = [] {
    std::vector<Placement> t;
    FaceLook bald = MakeFace(5, 2, 2, 2, kHairBald, kNoExtra, 2);
    BodyLook ref = MakeBody(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, false, true, 1.0, 0);
    for (int32_t p = 0; p < kPoseCount; ++p) {
      PoseDef d = MakePose(p);
      Skeleton s = BuildSkeleton(d);
      // With the hip in the middle there are 80 pixels to each side, more than limbs of these
      // lengths can reach, so the measured box is not cut off.
      Raster m(160, 160, 0);
      DrawFigureAt(m, d, s, ref, bald, {80, 80});
      // The outline widens the figure by a pixel, so it has to be there before measuring.
      m.Outline(0, 0, m.w, m.h, 1);
      int32_t minX = m.w, maxX = -1, maxY = -1;
      for (int32_t y = 0; y < m.h; ++y)
        for (int32_t x = 0; x < m.w; ++x)
          if (m.Get(x, y)) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
          }
      Placement pl{};
      // Puts the lowest pixel on row 55. If it was found at 104, it lies 24 below the hip, dy
      // becomes 31, and 31 + 24 = 55.
      pl.dy = kPoseCell - 1 - (maxY - 80);
      bool upright = std::fabs(d.rot) <= 45;
      // Upright poses keep one hip position, so the body does not jump sideways from frame to
      // frame. A tipped figure is centred by its box: from 60 to 110 the middle is 85, dx becomes
      // 28 - 5 = 23, and the box covers 3 to 53.
      pl.dx = upright ? 30 : 28 - ((minX + maxX + 1) / 2 - 80);
      // Shifts a figure that would stick out back into the cell. The right edge is tested last, so
      // it wins if both sides are too tight.
      if (minX - 80 + pl.dx < 0) pl.dx = 80 - minX;
      if (maxX - 80 + pl.dx > kPoseCell - 1) pl.dx = kPoseCell - 1 - (maxX - 80);
      // A turned head has one column per angle, with the eyes shut. Only an upright head can show
      // the pose's own expression. Comparing doubles exactly is fine here, as QuarterTurn returns
      // these very constants.
      if (s.headTurn == -90) pl.faceColumn = kFaceLying;
      else if (s.headTurn == 180) pl.faceColumn = kFaceUpsideDown;
      else if (s.headTurn == 90) pl.faceColumn = kFaceTipped;
      else pl.faceColumn = d.face;
      t.push_back(pl);
    }
    return t;
  }();
  return table[size_t(pose)];
}

void DrawFigure(Raster& cell, int32_t pose, const BodyLook& look) {
  PoseDef d = MakePose(pose);
  Skeleton s = BuildSkeleton(d);
  Placement pl = PlacePose(pose);
  // The hip comes from the shared table and not from this figure's own outline, so a broad build
  // or tall hair does not move it.
  DrawFigureAt(cell, d, s, look, FaceRowLook(look.faceRow), {double(pl.dx), double(pl.dy)});
  cell.Outline(0, 0, cell.w, cell.h, kPalOutline);
}

}  // namespace

// Runs through the same steps as DrawFigure, so the numbers fit the drawn sheet without being
// stored anywhere. Pose 37 is in column 5 of row 2, at (280, 112). A number outside 0-159 is
// answered as pose 0, with its cell and its flags.
PoseCellInfo PoseCell(int32_t pose) {
  int32_t p = (pose >= 0 && pose < kPoseCount) ? pose : 0;
  PoseDef d = MakePose(p);
  Skeleton s = BuildSkeleton(d);
  Placement pl = PlacePose(p);
  PoseCellInfo info{};
  info.left = (p % kPoseColumns) * kPoseCell;
  info.top = (p / kPoseColumns) * kPoseCell;
  // Position of the head in the body cell minus its position in the face cell, which gives where
  // the face cell's corner goes. The head was already rounded, so the cast loses nothing.
  info.faceX = int32_t(s.head.x) + pl.dx - kFaceHeadX;
  info.faceY = int32_t(s.head.y) + pl.dy - kFaceHeadY;
  info.faceColumn = pl.faceColumn;
  // Taken from the angle alone, so a body turning over in the air counts as lying too, for example
  // pose 90 at -70 degrees.
  info.lying = std::fabs(d.rot) >= 60;
  info.attacking = IsStrikePose(p);
  info.vulnerable = !((p >= 106 && p <= 111) || (p >= 141 && p <= 146) || (p >= 132 && p <= 136));
  return info;
}

// ---------------------------------------------------------------------------
// Body and face sheets

namespace {


// Each pose is drawn and outlined in a raster of its own and then copied, so no limb or outline
// can run into the neighbouring cell. PoseCell works out left and top by the same formula, and the
// two have to stay in step.
Raster BodySheet(const BodyLook& look) {
  Raster sheet(kBodySheetWidth, kBodySheetHeight, kPalKey);
  for (int32_t p = 0; p < kPoseCount; ++p) {
    Raster cell(kPoseCell, kPoseCell, kPalKey);
    DrawFigure(cell, p, look);
    sheet.Blit(cell, (p % kPoseColumns) * kPoseCell, (p / kPoseColumns) * kPoseCell, false);
  }
  sheet.Set(0, 0, kPalKey);
  return sheet;
}

// The head is centred in its cell at the point that PoseCell subtracts, so a change of these
// constants moves both together. The turn and the expression come from the column, the look from
// the row.
Raster FaceSheet() {
  Raster sheet(kFaceColumns * kFaceCellW, kFaceRows * kFaceCellH, kPalKey);
  for (int32_t row = 0; row < kFaceRows; ++row)
    for (int32_t col = 0; col < kFaceColumns; ++col) {
      Raster cell(kFaceCellW, kFaceCellH, kPalKey);
      DrawHead(cell, {double(kFaceHeadX), double(kFaceHeadY)}, ColumnTurn(col), FaceRowLook(row),
               ColumnExpression(col), 1.0);
      cell.Outline(0, 0, cell.w, cell.h, kPalOutline);
      sheet.Blit(cell, col * kFaceCellW, row * kFaceCellH, false);
    }
  sheet.Set(0, 0, kPalKey);
  return sheet;
}

// Player characters 0-3: body sheet, face row, colour of the selection glow.
struct PlayerChar {
  // The face row has to be the one that PlayerLook gives the same character, or the portrait would
  // show another head than the body. The sheet name likewise belongs to the entry of kSheets that
  // draws this look.
  const char* sheet;
  int32_t faceRow;
  uint8_t glow;
};
const PlayerChar kPlayers[4] = {{"sp09.bmp", 0, kPalGlow0}, {"sp07.bmp", 4, kPalGlow1},
                                {"sp05.bmp", 9, kPalGlow2}, {"sp03.bmp", 1, kPalGlow3}};

// Numbers other than 0-2 get the look of the fourth character.
BodyLook PlayerLook(int32_t i) {
  switch (i) {
    case 0:  // jacket and jeans
      return MakeBody(Hue(kRed, 5), Hue(kRed, 7), Hue(kRed, 11), Hue(kBlue, 3), Hue(kBlue, 5), Hue(kBlue, 8),
                      Brown(1), Brown(3), 0, 0, Brown(0), false, true, 1.0, 0);
    case 1:  // short-sleeved gi, barefoot
      return MakeBody(Hue(kAzure, 5), Hue(kAzure, 8), Hue(kAzure, 12), Grey(9), Grey(12), Grey(14), Skin(5), Skin(7),
                      0, 0, Grey(0), false, false, 1.0, 4);
    case 2:  // tank top, gloves, boots
      return MakeBody(Hue(kGreen, 4), Hue(kGreen, 6), Hue(kGreen, 10), Grey(1), Grey(3), Grey(5), Brown(1), Brown(3),
                      Hue(kRed, 6), Hue(kRed, 9), Brown(1), true, false, 1.1, 9);
    default:  // light suit, white gloves
      return MakeBody(Hue(kViolet, 5), Hue(kViolet, 7), Hue(kViolet, 11), Hue(kMagenta, 3), Hue(kMagenta, 5),
                      Hue(kMagenta, 8), Hue(kRose, 6), Hue(kRose, 9), Grey(12), Grey(15), Hue(kYellow, 8), false,
                      false, 1.0, 1);
  }
}

BodyLook GruntLook() {
  return MakeBody(Slate(1), Slate(3), Slate(5), Hue(kBlue, 2), Hue(kBlue, 4), Hue(kBlue, 6), Grey(11), Grey(14), 0, 0,
                  Grey(0), false, true, 1.0, 12);
}

BodyLook BossLook() {
  return MakeBody(Hue(kRed, 2), Hue(kRed, 4), Hue(kRed, 7), Grey(0), Grey(1), Grey(3), Grey(0), Grey(1), 0, 0,
                  Hue(kYellow, 9), false, true, 1.1, 16);
}

// ---------------------------------------------------------------------------
// system.bmp

// A digit set: glyphs 0-9 (and more characters) side by side in cells of w x 10.
void DigitRow(Raster& r, int32_t x, int32_t y, int32_t w, std::string_view chars, uint8_t c, bool bordered) {
  // Plain digits get a shadow one pixel to the lower right, drawn first so that the digit covers
  // it; glyph and shadow together are 6 wide. Bordered digits are 5 + 2 = 7 wide and so need cells
  // of 8.
  for (size_t i = 0; i < chars.size(); ++i) {
    int32_t cx = x + int32_t(i) * w;
    if (bordered) {
      DrawBorderedText(r, cx + 1, y + 1, chars.substr(i, 1), c, kPalOutline);
    } else {
      DrawText5x7(r, cx + 1, y + 2, chars.substr(i, 1), kPalOutline);
      DrawText5x7(r, cx, y + 1, chars.substr(i, 1), c);
    }
  }
}

// Lists the shades from one step to the other, both included, upwards or downwards.
// HueRamp(kOrange, 13, 8) has 6 entries. DrawRampText puts the first entry at the top, so a
// falling range is bright above and dark below.
std::vector<uint8_t> HueRamp(int32_t hue, int32_t from, int32_t to) {
  std::vector<uint8_t> v;
  for (int32_t s = from; from <= to ? s <= to : s >= to; s += from <= to ? 1 : -1) v.push_back(Hue(hue, s));
  return v;
}

std::vector<uint8_t> GreyRamp(int32_t from, int32_t to) {
  std::vector<uint8_t> v;
  for (int32_t s = from; from <= to ? s <= to : s >= to; s += from <= to ? 1 : -1) v.push_back(Grey(s));
  return v;
}

// Centred ramp text in the rectangle.
void Label(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, std::string_view text,
           const std::vector<uint8_t>& ramp, int32_t scale) {
  // Centres by the size of the letters, with the border one pixel outside it. "LEVEL UP!" at scale
  // 2 is 106 wide, so in a field of 128 it starts 11 pixels in.
  int32_t tw = TextWidth5x7(text, scale), th = 7 * scale;
  DrawRampText(r, x + (w - tw) / 2, y + (h - th) / 2, text, ramp, kPalOutline, scale);
}

// A bust for the selection screen (30 x 32).
void Portrait(Raster& r, int32_t x, int32_t y, int32_t who) {
  const PlayerChar& pc = kPlayers[who];
  BodyLook look = PlayerLook(who);
  Raster p(30, 32, kPalKey);
  static const int32_t hues[4] = {kRed, kAzure, kGreen, kViolet};
  // A backdrop that gets lighter downwards, in six bands of up to 6 rows, steps 2 to 7.
  for (int32_t j = 0; j < 32; ++j) p.FillRect(0, j, 30, 1, Hue(hues[who], 2 + j / 6));
  p.Polygon({{1, 32}, {4, 25}, {12, 23}, {20, 23}, {27, 25}, {29, 32}}, look.top[1]);
  p.Capsule({9, 26}, {6, 32}, 1.0, look.top[2]);
  // The enlarged head gets a raster of its own so that the outline runs round the head alone and
  // not round backdrop and shoulders.
  Raster head(30, 32, kPalKey);
  DrawHead(head, {15, 16}, 0, FaceRowLook(pc.faceRow), kExprNormal, 1.75);
  head.Outline(0, 0, 30, 32, kPalOutline);
  p.Blit(head, 0, 0);
  p.FrameRect(0, 0, 30, 32, Grey(15));
  r.Blit(p, x, y, false);
}

// The ring lookup of the status panel: true where the experience ring shows.
bool RingPixel(int32_t row, int32_t col) {
  double dx = col - 24, dy = 24 - row;
  // Scales the distance so that 24 pixels become 64. The ring is 40 to 63, from about 15 pixels
  // out to the edge, and only in the left half. At row 24, column 4 is 20 pixels out, which gives
  // 53 and is inside; column 10 gives 37 and is not.
  int32_t rr = SafeRound(64.0L / 24.0L * std::sqrt(dx * dx + dy * dy));
  return col < 24 && rr >= 40 && rr < 64;
}

Raster SystemSheet() {
  // The blocks lie at fixed places and are painted one after the other, so a block that grows may
  // cover its neighbour.
  Raster r(368, 336, kPalKey);
  // Digit sets.
  DigitRow(r, 0, 10, 6, "0123456789", Grey(14), false);
  DigitRow(r, 0, 20, 8, "0123456789", Hue(kYellow, 10), true);
  DigitRow(r, 0, 30, 8, "0123456789/", Grey(15), true);
  DigitRow(r, 0, 50, 8, "0123456789", Hue(kGreen, 11), true);
  DrawBorderedText(r, 82, 51, "HP UP", Hue(kGreen, 11), kPalOutline);
  // Next-area arrow (pointing left) and its label.
  {
    Raster a(32, 32, kPalKey);
    a.Polygon({{2, 16}, {16, 3}, {16, 10}, {30, 10}, {30, 22}, {16, 22}, {16, 29}}, Hue(kYellow, 9));
    a.Polygon({{6, 16}, {15, 6.5}, {15, 12}, {28, 12}, {28, 15}, {6, 15}}, Hue(kYellow, 13));
    // Outlined on its own small raster before the copy, so the line follows the arrow and not
    // other parts of the sheet.
    a.Outline(0, 0, 32, 32, kPalOutline, 0, true);
    r.Blit(a, 96, 0);
    Label(r, 128, 0, 64, 18, "NEXT", HueRamp(kOrange, 13, 8), 2);
  }
  // Level-up banner with a few sparkles.
  Label(r, 192, 0, 128, 32, "LEVEL UP!", HueRamp(kYellow, 14, 8), 2);
  for (Pt sp : {Pt{197, 5}, Pt{314, 26}, Pt{310, 4}}) {
    r.Capsule({sp.x - 3, sp.y}, {sp.x + 3, sp.y}, 0.5, Hue(kYellow, 14));
    r.Capsule({sp.x, sp.y - 3}, {sp.x, sp.y + 3}, 0.5, Hue(kYellow, 14));
  }
  // Mash prompt, four frames: a button pressed again and again.
  for (int32_t f = 0; f < 4; ++f) {
    Raster m(32, 32, kPalKey);
    // The odd frames show the button pressed and the last two the word in yellow, so the four
    // frames are the four combinations.
    bool down = (f & 1) != 0;
    DrawBorderedText(m, 5, 1, "PUSH", f < 2 ? Grey(15) : Hue(kYellow, 12), kPalOutline);
    m.Ellipse(16, 24, 11, 5.5, Grey(3));
    m.Ellipse(16, down ? 22.5 : 20, 9, 5, Hue(kRed, 8));
    m.Ellipse(14, down ? 21.5 : 19, 4.5, 2, Hue(kRed, 12));
    if (!down) {
      m.Capsule({3, 12}, {6, 15}, 0.6, Grey(15));
      m.Capsule({29, 12}, {26, 15}, 0.6, Grey(15));
    }
    m.Outline(0, 0, 32, 32, kPalOutline);
    r.Blit(m, 192 + 32 * f, 32);
  }
  // Background tile of the name entry and the rankings.
  for (int32_t j = 0; j < 16; ++j)
    for (int32_t i = 0; i < 16; ++i) {
      // Stripes and dots both repeat every 8 pixels, so the 16 x 16 tile joins up with itself. The
      // dots lie on stripes and are therefore tested first.
      bool stripe = ((i + j) & 7) < 2;
      bool dot = (i & 7) == 4 && (j & 7) == 4;
      r.Set(192 + i, 64 + j, dot ? Hue(kAzure, 6) : stripe ? Hue(kBlue, 3) : Hue(kBlue, 2));
    }
  // Character faces of the selection screen.
  for (int32_t i = 0; i < 4; ++i) Portrait(r, 30 * i, 64, i);
  // "SELECT" and the time-over banner.
  Label(r, 192, 80, 96, 32, "SELECT", HueRamp(kCyan, 14, 8), 2);
  Label(r, 176, 112, 96, 16, "TIME", HueRamp(kRed, 13, 7), 2);
  Label(r, 176, 128, 96, 16, "OVER", HueRamp(kRed, 13, 7), 2);

  // Status panel: frame with the ring window, and the strip.
  {
    Raster f(48, 48, kPalKey);
    // The disc and the two rectangles together leave only the upper left corner round.
    f.Ellipse(24, 24, 24, 24, Slate(1));
    f.FillRect(24, 0, 24, 48, Slate(1));
    f.FillRect(0, 24, 24, 24, Slate(1));
    f.Ring(24, 24, 22.5, 24.5, Slate(4));
    f.Ring(24, 24, 13.5, 15.0, Slate(0));
    for (int32_t j = 0; j < 48; ++j)
      for (int32_t i = 0; i < 48; ++i) {
        double dx = i + 0.5 - 24, dy = j + 0.5 - 24, d = std::sqrt(dx * dx + dy * dy);
        if (i >= 24 && d >= 15 && d < 23.5) f.Set(i, j, (((i + j) >> 1) & 1) ? Slate(2) : Slate(1));
        // Opens the ring window by setting its pixels back to the key. It comes after the disc and
        // the rings, since those would fill the window again.
        if (RingPixel(j, i)) f.Set(i, j, kPalKey);
      }
    f.FillRect(34, 33, 14, 13, Slate(0));
    f.FillRect(34, 0, 14, 14, Slate(0));
    f.Set(0, 0, kPalKey);
    // Copied without a key test, so the window arrives as key pixels whatever was on the sheet
    // before.
    r.Blit(f, 0, 168, false);
    // The strip joins the frame at x 48, so positions in it are 48 less than in the whole panel:
    // (70, 3) there is (22, 3) here, inside the name plate.
    Raster s(320, 48, Slate(1));
    s.VGradient(0, 0, 320, 48, {Slate(2), Slate(2), Slate(1), Slate(1), Slate(1), Slate(0)});
    s.FillRect(0, 0, 320, 1, Slate(4));
    s.FillRect(0, 47, 320, 1, Grey(0));
    s.FillRect(0, 0, 14, 14, Slate(0));
    s.FillRect(17, 0, 112, 17, Slate(3));  // the name plate, under (70, 3) of the panel
    s.FillRect(18, 1, 110, 15, Slate(5));
    DrawBorderedText(s, 38, 19, "HP", Hue(kYellow, 11), kPalOutline);
    DrawBorderedText(s, 38, 31, "SP", Hue(kCyan, 11), kPalOutline);
    // Two gauges, each a light frame of 54 x 7 round a dark field of 52 x 5.
    for (int32_t by : {20, 33}) {
      s.FillRect(113, by - 1, 54, 7, Grey(15));
      s.FillRect(114, by, 52, 5, Grey(0));
    }
    DrawBorderedText(s, 192, 15, "SCORE", Grey(13), kPalOutline);
    s.FillRect(190, 25, 52, 12, Slate(0));
    r.Blit(s, 48, 168, false);
  }

  // Closing picture: a grinning skull.
  {
    Raster k(128, 64, kPalKey);
    k.Ellipse(30, 26, 20, 19, Grey(14));
    k.FillRect(18, 36, 24, 14, Grey(14));
    k.Ellipse(22, 26, 5.5, 6, Grey(0));
    k.Ellipse(38, 26, 5.5, 6, Grey(0));
    k.Polygon({{30, 31}, {27, 37}, {33, 37}}, Grey(2));
    for (int32_t t = 0; t < 5; ++t) k.FillRect(19 + 5 * t, 42, 4, 7, Grey(15));
    k.FillRect(18, 41, 24, 1, Grey(3));
    // The outline is drawn before the words, as these bring their own border.
    k.Outline(0, 0, 128, 64, kPalOutline, 0, true);
    DrawRampText(k, 62, 12, "SEE", GreyRamp(15, 9), kPalOutline, 2);
    DrawRampText(k, 62, 34, "YOU!", GreyRamp(15, 9), kPalOutline, 2);
    r.Blit(k, 0, 256);
  }
  // Tally labels.
  Label(r, 128, 256, 80, 16, "SCORE", HueRamp(kYellow, 14, 9), 2);
  Label(r, 128, 272, 80, 16, "TIME", HueRamp(kCyan, 14, 8), 2);
  Label(r, 128, 288, 80, 16, "BONUS", HueRamp(kOrange, 14, 8), 2);
  // Input pad and its lamps.
  {
    Raster p(56, 32, kPalKey);
    p.Ellipse(10, 18, 10, 13, Grey(6));
    p.Ellipse(46, 18, 10, 13, Grey(6));
    p.FillRect(10, 6, 36, 25, Grey(6));
    p.FillRect(12, 4, 8, 24, Grey(2));
    p.FillRect(4, 12, 24, 8, Grey(2));
    p.FillRect(12, 4, 8, 1, Grey(9));
    for (Pt b : {Pt{32, 20}, Pt{40, 16}, Pt{48, 12}}) p.Disc(b, 4, Grey(2));
    p.Outline(0, 0, 56, 32, kPalOutline);
    r.Blit(p, 208, 256);
    // A lamp fills an 8 x 8 cell, with a small bright spot towards the upper left.
    auto lamp = [&](int32_t x, int32_t y, uint8_t c, uint8_t hi) {
      r.Disc({x + 4.0, y + 4.0}, 3.6, c);
      r.Disc({x + 3.0, y + 3.0}, 1.2, hi);
    };
    lamp(208, 288, Hue(kYellow, 10), Hue(kYellow, 14));
    lamp(208, 296, Hue(kRed, 10), Hue(kRed, 14));
    lamp(216, 288, Hue(kAzure, 10), Hue(kAzure, 14));
    lamp(224, 288, Hue(kGreen, 10), Hue(kGreen, 14));
  }
  // Large digit sets A and B.
  for (int32_t d = 0; d < 10; ++d) {
    std::string ch(1, char('0' + d));
    // A digit at scale 2 is 10 wide, 12 with its border, and fills its cell exactly. The border
    // begins one pixel before the position given, hence the + 1 and row 321 for cells that start
    // at row 320.
    DrawRampText(r, 12 * d + 1, 321, ch, HueRamp(kYellow, 15, 9), kPalOutline, 2);
    DrawRampText(r, 120 + 12 * d + 1, 321, ch, HueRamp(kCyan, 15, 8), kPalOutline, 2);
  }
  r.Set(0, 0, kPalKey);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// effects.bmp: bright shapes on black, drawn additive or blended by the game.

namespace {

// Concentric glow: discs from the outside in along a hue ramp.
void Glow(Raster& r, double cx, double cy, double radius, int32_t hue, int32_t steps, int32_t top) {
  for (int32_t i = 0; i < steps; ++i) {
    double rr = radius * (1.0 - double(i) / steps);
    // The last and smallest disc has the shade top; each one outside it is two steps darker, but
    // not below 2. Five steps with top 16 give 8, 10, 12, 14 and 16, and whatever passes 15 is
    // drawn white.
    int32_t shade = top - (steps - 1 - i) * 2;
    r.Disc({cx, cy}, rr, shade > 15 ? Grey(15) : Hue(hue, std::max(shade, 2)));
  }
}

void Star(Raster& r, double cx, double cy, int32_t rays, double inner, double outer, double phase, uint8_t c) {
  std::vector<Pt> pts;
  for (int32_t i = 0; i < rays * 2; ++i) {
    // Even points lie on the outer radius and odd ones on the inner, so a star of 8 rays has 16
    // corners.
    double a = phase + kPi * i / rays, rad = (i & 1) ? inner : outer;
    pts.push_back({cx + std::cos(a) * rad, cy + std::sin(a) * rad});
  }
  r.Polygon(pts, c);
}

// Hit spark, four frames of 48 x 48 at (x, y).
void SparkStrip(Raster& r, int32_t x, int32_t y, int32_t hue, uint32_t seed) {
  // A fixed seed gives the same picture on each run. The numbers are drawn in sequence, so one
  // call more or less changes all sparks after it, in later frames too.
  Lcg rnd(seed);
  for (int32_t f = 0; f < 4; ++f) {
    double cx = x + 48 * f + 24, cy = y + 24;
    // The flash grows quickly, holds, and shrinks in the last frame, which is also darker and has
    // no bright core.
    double size = f == 0 ? 12 : f == 1 ? 20 : f == 2 ? 22 : 18;
    int32_t top = f < 2 ? 15 : f == 2 ? 12 : 8;
    Star(r, cx, cy, 8, size * 0.25, size, f * 0.2, Hue(hue, top - 4));
    Star(r, cx, cy, 4, size * 0.15, size * 0.8, 0.4 + f * 0.2, Hue(hue, top - 1));
    if (f < 3) r.Disc({cx, cy}, size * 0.22, top >= 12 ? Grey(15) : Hue(hue, top));
    for (int32_t i = 0; i < 6; ++i) {
      double a = rnd.Unit() * 2 * kPi, d = size * (0.6 + 0.5 * rnd.Unit());
      r.Disc({cx + std::cos(a) * d, cy + std::sin(a) * d}, 1.0, Hue(hue, top - 2));
    }
  }
}

void FlashStrip(Raster& r, int32_t x, int32_t y, uint32_t seed) {  // fire flash, 48 x 48 x 4
  Lcg rnd(seed);
  for (int32_t f = 0; f < 4; ++f) {
    double cx = x + 48 * f + 24, base = y + 44;
    for (int32_t t = 0; t < 7; ++t) {
      // Seven tongues side by side, 4.5 pixels apart with some jitter. Their height is 18 to 36
      // pixels and loses 3 with each frame, so the flash dies down.
      double ox = (t - 3) * 4.5 + rnd.Signed() * 2, hgt = 18 + rnd.Unit() * 18 - f * 3;
      r.Polygon({{cx + ox - 5, base}, {cx + ox + rnd.Signed() * 3, base - hgt}, {cx + ox + 5, base}},
                Hue(kOrange, 9 - f));
      r.Polygon({{cx + ox - 2.5, base}, {cx + ox, base - hgt * 0.6}, {cx + ox + 2.5, base}}, Hue(kYellow, 13 - f));
    }
    r.Ellipse(cx, base - 2, 14 - f, 3, Hue(kYellow, 14 - f));
  }
}

// Impact crescent, 48 x 48 x 4. The game mirrors it for a left-facing striker
// (the effect takes the opposite facing), so unmirrored it bulges to the right.
void SlashStrip(Raster& r, int32_t x, int32_t y, int32_t hue) {
  for (int32_t f = 0; f < 4; ++f) {
    // The shape is made by painting over with the key, which has to happen on a separate raster:
    // on the sheet itself it would wipe out what lies below.
    Raster c(48, 48, kPalKey);
    double rad = 10 + f * 5;
    int32_t top = 15 - f * 2;
    c.Ellipse(24, 24, rad, rad * 1.1, Hue(hue, top - 3));
    // Erasing an ellipse moved to the left leaves a crescent on the right. The next two lines do
    // the same again, smaller and brighter, inside it.
    c.Ellipse(24 - rad * 0.45, 24, rad * 0.8, rad * 1.05, kPalKey);
    c.Ellipse(24 + rad * 0.1, 24, rad * 0.55, rad * 0.75, Hue(hue, top));
    c.Ellipse(24 - rad * 0.25, 24, rad * 0.5, rad * 0.8, kPalKey);
    r.Blit(c, x + 48 * f, y);
  }
}

void RingStrip(Raster& r, int32_t x, int32_t y, int32_t hue) {  // expanding shock ring, 48 x 48 x 4
  for (int32_t f = 0; f < 4; ++f) {
    // The outer radius is 6, 11.5, 17 and 22.5, so the last ring still fits into half a cell of
    // 24.
    double rad = 6 + f * 5.5;
    int32_t top = 15 - f * 2;
    r.Ring(x + 48 * f + 24, y + 24, rad - 3, rad, Hue(hue, top - 3));
    r.Ring(x + 48 * f + 24, y + 24, rad - 1.5, rad - 0.5, Hue(hue, top));
    if (f == 0) r.Disc({x + 24.0, y + 24.0}, 4, Grey(15));
  }
}

void BoltStrip(Raster& r, int32_t x, int32_t y, int32_t hue, uint32_t seed) {  // crackling charge, 48 x 48 x 4
  Lcg rnd(seed);
  for (int32_t f = 0; f < 4; ++f) {
    double cx = x + 48 * f + 24, cy = y + 24;
    Glow(r, cx, cy, 9 - f, hue, 4, 14 - f);
    // Five random walks from the centre, each of four pieces that bend off a little from the last
    // direction. Four times 5.5 is 22 pixels at most, so a bolt stays within its 48-pixel cell.
    for (int32_t b = 0; b < 5; ++b) {
      double a = rnd.Unit() * 2 * kPi;
      Pt p{cx, cy};
      for (int32_t s = 0; s < 4; ++s) {
        a += rnd.Signed() * 0.8;
        Pt q{p.x + std::cos(a) * 5.5, p.y + std::sin(a) * 5.5};
        r.Capsule(p, q, 0.7, Hue(hue, 13 - f));
        p = q;
      }
    }
  }
}

void FireBallStrip(Raster& r, int32_t x, int32_t y, int32_t hue) {  // flying left, 32 x 32 x 4
  for (int32_t f = 0; f < 4; ++f) {
    // The ball sits left of the middle so that the tail has room on the right. The tail goes first
    // and the glow covers its beginning; its parts shift up and down in turn, and by frame, which
    // makes it flicker.
    double cx = x + 32 * f + 12, cy = y + 16;
    for (int32_t t = 0; t < 4; ++t) {
      double tx = cx + 5 + t * 4.5, wob = ((f + t) & 1) ? 1.5 : -1.5;
      r.Disc({tx, cy + wob}, 5.5 - t * 1.1, Hue(hue, 8 - t));
    }
    Glow(r, cx, cy, 8.5 + (f & 1), hue, 5, 16);
  }
}

void BurstStrip(Raster& r, int32_t x, int32_t y, int32_t hue, uint32_t seed) {  // spent ball, 32 x 32 x 8
  Lcg rnd(seed);
  for (int32_t f = 0; f < 8; ++f) {
    double cx = x + 32 * f + 16, cy = y + 16, rad = 3 + f * 1.7;
    int32_t top = 15 - f;
    if (f < 3) Glow(r, cx, cy, 7 - f * 2, hue, 3, 15);
    for (int32_t i = 0; i < 10; ++i) {
      // Ten sparks at even angles of 36 degrees, moved a little at random. They fly outwards while
      // getting smaller and darker; the core is gone after three frames.
      double a = i * kPi / 5 + rnd.Signed() * 0.2, d = rad * (0.8 + 0.3 * rnd.Unit());
      r.Disc({cx + std::cos(a) * d, cy + std::sin(a) * d}, std::max(2.2 - f * 0.2, 0.8), Hue(hue, top));
    }
  }
}

void ExplosionStrip(Raster& r, int32_t x, int32_t y, uint32_t seed) {  // 48 x 48 x 6
  Lcg rnd(seed);
  for (int32_t f = 0; f < 6; ++f) {
    double cx = x + 48 * f + 24, cy = y + 24, rad = 8 + f * 3.2;
    for (int32_t i = 0; i < 9; ++i) {
      double a = rnd.Unit() * 2 * kPi, d = rad * 0.5 * rnd.Unit();
      double br = rad * (0.45 + 0.25 * rnd.Unit());
      // The first four frames are fire, the last two are grey smoke.
      r.Disc({cx + std::cos(a) * d, cy + std::sin(a) * d}, br, f < 4 ? Hue(kOrange, 9 - f) : Grey(5 - f / 2));
    }
    if (f < 4) r.Disc({cx, cy}, rad * (0.6 - f * 0.12), f < 2 ? Grey(15) : Hue(kYellow, 14 - f));
    if (f < 3) Glow(r, cx, cy, rad * 0.45, kYellow, 3, 15);
  }
}

void FlameStrip(Raster& r, int32_t x, int32_t y, uint32_t seed) {  // hazard flame, 24 x 48 x 8
  Lcg rnd(seed);
  for (int32_t f = 0; f < 8; ++f) {
    double cx = x + 24 * f + 12, base = y + 46;
    // The sway takes one full turn over the eight frames and the height two, so apart from the
    // small jitter frame 7 leads back to frame 0.
    double sway = std::sin(f * kPi / 4) * 2.5;
    double hgt = 34 + 6 * std::sin(f * kPi / 2) + rnd.Signed() * 2;
    r.Polygon({{cx - 9, base}, {cx - 6, base - hgt * 0.5}, {cx + sway, base - hgt}, {cx + 6, base - hgt * 0.45},
               {cx + 9, base}},
              Hue(kRed, 9));
    r.Polygon({{cx - 6, base}, {cx - 3, base - hgt * 0.45}, {cx + sway * 0.7, base - hgt * 0.8},
               {cx + 4, base - hgt * 0.4}, {cx + 6, base}},
              Hue(kOrange, 11));
    r.Polygon({{cx - 3, base}, {cx + sway * 0.4, base - hgt * 0.5}, {cx + 3, base}}, Hue(kYellow, 14));
    r.Ellipse(cx, base - 1, 6, 2, Grey(15));
  }
}

Raster EffectsSheet() {
  // Strips are packed by size: four frames of 48 or eight of 24 fill the left 192 columns, the
  // fireballs of four times 32 the remaining 128. The explosion, 6 * 48 = 288 wide, starts at x 32
  // and ends at the right edge. Moving one strip means checking its neighbours.
  Raster r(320, 624, kPalKey);
  r.Ellipse(16, 4, 14, 3.5, Grey(0));  // shadow, drawn plain
  r.Ellipse(16, 4, 10, 2.4, kPalOutline);
  // Dust puff.
  r.Disc({8, 25}, 6.5, Grey(5));
  r.Disc({6.5, 23.5}, 4.5, Grey(8));
  r.Disc({5.5, 22.5}, 2.0, Grey(11));
  ExplosionStrip(r, 32, 0, 11);
  SparkStrip(r, 0, 48, kViolet, 21);
  SparkStrip(r, 0, 96, kYellow, 22);
  SparkStrip(r, 0, 144, kOrange, 23);
  FlashStrip(r, 0, 192, 24);
  SlashStrip(r, 0, 240, kAzure);
  RingStrip(r, 0, 288, kCyan);
  BoltStrip(r, 0, 336, kViolet, 25);
  SparkStrip(r, 0, 384, kRose, 26);
  FlameStrip(r, 0, 432, 27);
  RingStrip(r, 0, 480, kLime);
  FireBallStrip(r, 192, 48, kOrange);
  FireBallStrip(r, 192, 80, kAzure);
  FireBallStrip(r, 192, 112, kLime);
  FireBallStrip(r, 192, 144, kMagenta);
  Glow(r, 272, 184, 7.5, kYellow, 5, 15);  // lamp glow, 32 x 16
  r.Ellipse(272, 184, 15, 7, Hue(kYellow, 5));
  r.Ellipse(272, 184, 11, 5, Hue(kYellow, 8));
  r.Ellipse(272, 184, 6, 3, Hue(kYellow, 13));
  BurstStrip(r, 0, 528, kOrange, 31);
  BurstStrip(r, 0, 560, kAzure, 32);
  BurstStrip(r, 0, 592, kLime, 33);
  r.Set(0, 0, kPalKey);
  return r;
}

// ---------------------------------------------------------------------------
// OBJECTS.BMP: scenery, food and pick-ups, outlined like the figures.

void Outlined(Raster& sheet, int32_t x, int32_t y, int32_t w, int32_t h, const auto& draw) {
  // The callback draws in its own raster, with (0, 0) at the corner of the object. The outline is
  // then made for that object alone, and the keyed copy leaves the sheet untouched around it.
  Raster c(w, h, kPalKey);
  draw(c);
  c.Outline(0, 0, w, h, kPalOutline);
  sheet.Blit(c, x, y);
}

Raster ObjectsSheet() {
  Raster r(240, 288, kPalKey);
  // Post box on a pole (32 x 48).
  Outlined(r, 32, 0, 32, 48, [](Raster& c) {
    c.FillRect(14, 28, 4, 19, Grey(4));
    c.FillRect(6, 4, 20, 26, Hue(kRed, 8));
    c.Ellipse(16, 5, 10, 3.5, Hue(kRed, 10));
    c.FillRect(9, 12, 14, 2, Grey(1));
    c.FillRect(8, 18, 3, 10, Hue(kRed, 11));
    c.FillRect(8, 44, 16, 3, Grey(3));
  });
  // Trash box, intact to wrecked (24 x 32 x 4).
  for (int32_t f = 0; f < 4; ++f)
    Outlined(r, 64 + 24 * f, 0, 24, 32, [f](Raster& c) {
      // The damage adds up over the frames: the lid is on in frames 0 and 1, the dent appears from
      // 1, rubbish from 2, and in the last one the lid lies askew above the box.
      double tilt = f * 1.5;
      c.Polygon({{3 + tilt, 8.0 + f}, {21, 8.0 + f * 0.5}, {20, 31}, {4, 31}}, Hue(kBlue, 6));
      for (int32_t s = 0; s < 3; ++s) c.FillRect(7 + s * 4, 12 + f, 1, 16 - f, Hue(kBlue, 9));
      if (f < 2) c.Polygon({{1, 7.0 + f}, {23, 6.0 - f}, {23, 9.0 - f}, {1, 10.0 + f}}, Hue(kBlue, 9));
      if (f >= 1) c.Polygon({{10, 20}, {14, 17}, {13, 24}}, Hue(kBlue, 3));
      if (f >= 2) {
        c.Polygon({{0, 28}, {6, 22}, {9, 30}}, Brown(4));
        c.Disc({18, 28}, 2.5, Hue(kLime, 6));
      }
      if (f == 3) c.Polygon({{2, 2}, {12, 0}, {14, 4}, {4, 6}}, Hue(kBlue, 9));
    });
  // Roadside tree in a planter (32 x 48) and a tall thin one (16 x 64).
  Outlined(r, 160, 0, 32, 48, [](Raster& c) {
    c.FillRect(14, 26, 5, 16, Brown(2));
    for (Pt p : {Pt{16, 14}, Pt{9, 19}, Pt{23, 19}, Pt{16, 22}}) c.Disc(p, 8, Hue(kGreen, 5));
    for (Pt p : {Pt{13, 11}, Pt{8, 17}, Pt{20, 15}}) c.Disc(p, 3.5, Hue(kGreen, 8));
    c.FillRect(6, 40, 20, 7, Grey(8));
    c.FillRect(6, 40, 20, 2, Grey(11));
  });
  Outlined(r, 224, 64, 16, 64, [](Raster& c) {
    c.FillRect(7, 40, 3, 23, Brown(2));
    c.Ellipse(8, 22, 6.5, 20, Hue(kSea, 4));
    c.Ellipse(6.5, 18, 3, 13, Hue(kSea, 7));
  });
  // Shrubs (32 x 32 and 48 x 32).
  Outlined(r, 192, 0, 32, 32, [](Raster& c) {
    for (Pt p : {Pt{9, 22}, Pt{22, 21}, Pt{16, 14}}) c.Disc(p, 8.5, Hue(kLime, 4));
    for (Pt p : {Pt{12, 12}, Pt{20, 17}, Pt{7, 19}}) c.Disc(p, 3, Hue(kLime, 8));
    c.FillRect(3, 28, 26, 3, Brown(2));
  });
  Outlined(r, 32, 224, 48, 32, [](Raster& c) {
    for (Pt p : {Pt{10, 21}, Pt{24, 16}, Pt{37, 21}, Pt{24, 24}}) c.Disc(p, 9, Hue(kGreen, 4));
    for (Pt p : {Pt{19, 10}, Pt{31, 13}, Pt{8, 16}, Pt{40, 17}}) c.Disc(p, 3, Hue(kGreen, 8));
    for (Pt p : {Pt{14, 15}, Pt{33, 19}}) c.Disc(p, 1.5, Hue(kRose, 11));
  });
  // Bombs (16 x 16): unlit and lit.
  for (int32_t k = 0; k < 2; ++k)
    Outlined(r, 208, 32 + 16 * k, 16, 16, [k](Raster& c) {
      c.Disc({7.5, 9.5}, 5.5, Grey(1));
      c.Disc({5.5, 7.5}, 1.5, Grey(7));
      c.FillRect(9, 2, 3, 3, Grey(5));
      c.Capsule({11, 2}, {13.5, 0.5}, 0.6, Brown(5));
      if (k == 0) c.Disc({14, 1}, 1.2, Hue(kYellow, 13));
    });
  // Drinks: a can (HP 10) and a bottle (HP 20).
  Outlined(r, 32, 48, 16, 16, [](Raster& c) {
    c.FillRect(4, 3, 8, 12, Hue(kRed, 8));
    c.FillRect(4, 3, 8, 2, Grey(12));
    c.FillRect(4, 7, 8, 3, Grey(15));
    c.FillRect(5, 11, 2, 3, Hue(kRed, 11));
  });
  Outlined(r, 48, 48, 16, 16, [](Raster& c) {
    c.FillRect(6, 1, 4, 4, Hue(kCyan, 9));
    c.FillRect(4, 5, 8, 10, Hue(kCyan, 7));
    c.FillRect(4, 8, 8, 3, Hue(kAzure, 12));
    c.FillRect(5, 5, 1, 9, Hue(kCyan, 12));
  });
  // Meat on the bone (32 x 16).
  Outlined(r, 96, 64, 32, 16, [](Raster& c) {
    c.Capsule({3, 8}, {28, 8}, 1.6, Grey(14));
    c.Disc({3, 6.5}, 2.2, Grey(14));
    c.Disc({3, 9.5}, 2.2, Grey(14));
    c.Disc({28.5, 6.5}, 2.2, Grey(14));
    c.Disc({28.5, 9.5}, 2.2, Grey(14));
    c.Ellipse(16, 8, 9, 6.5, Brown(4));
    c.Ellipse(14, 6, 5, 3, Brown(6));
  });
  // Debris pieces (16 x 16 at x 144..192).
  for (int32_t k = 0; k < 4; ++k)
    Outlined(r, 144 + 16 * k, 48, 16, 16, [k](Raster& c) {
      uint8_t col = k == 0 ? Hue(kBlue, 6) : k == 1 ? Grey(9) : k == 2 ? Brown(4) : Hue(kRed, 7);
      c.Polygon({{2.0 + k, 4}, {13, 2.0 + k}, {11, 13}, {4, 11.0 - k}}, col);
      c.Capsule({4, 6}, {10, 5}, 0.6, Grey(14));
    });
  // Vending machine (56 x 72).
  Outlined(r, 32, 88, 56, 72, [](Raster& c) {
    c.FillRect(4, 2, 48, 68, Hue(kRed, 7));
    c.FillRect(4, 2, 48, 3, Hue(kRed, 10));
    c.FillRect(8, 8, 32, 30, Grey(14));
    for (int32_t row = 0; row < 3; ++row)
      for (int32_t i = 0; i < 5; ++i) {
        static const int32_t hues[5] = {kRed, kAzure, kYellow, kGreen, kOrange};
        // Adding the row shifts the colours by one place, so no can stands above another of its
        // own colour.
        c.FillRect(10 + i * 6, 10 + row * 10, 4, 7, Hue(hues[(i + row) % 5], 8));
        c.Set(12 + i * 6, 38 - 1 - (2 - row) * 10, kPalOutline);
      }
    c.FillRect(43, 10, 6, 14, Grey(3));
    c.FillRect(44, 12, 4, 2, Hue(kYellow, 12));
    c.FillRect(10, 46, 30, 9, Grey(1));
    c.FillRect(8, 62, 40, 6, Hue(kRed, 4));
  });
  // Phone box (56 x 72).
  Outlined(r, 160, 88, 56, 72, [](Raster& c) {
    c.FillRect(6, 2, 44, 68, Hue(kGreen, 5));
    c.FillRect(10, 10, 36, 54, Hue(kCyan, 12));
    c.Capsule({14, 14}, {24, 40}, 0.7, Grey(15));
    c.FillRect(26, 26, 12, 16, Hue(kGreen, 8));
    c.FillRect(28, 28, 8, 4, Grey(2));
    c.FillRect(6, 2, 44, 6, Hue(kGreen, 8));
    DrawText5x7(c, 17, 2, "TEL", Grey(15));
  });
  // Kerb stone (32 x 22) and concrete block (32 x 32).
  Outlined(r, 0, 192, 32, 22, [](Raster& c) {
    c.FillRect(1, 4, 30, 17, Grey(8));
    c.FillRect(1, 4, 30, 4, Grey(11));
    c.FillRect(15, 8, 1, 13, Grey(6));
  });
  Outlined(r, 32, 160, 32, 32, [](Raster& c) {
    c.FillRect(2, 6, 28, 25, Grey(7));
    c.Polygon({{2, 6}, {8, 1}, {31, 1}, {30, 6}}, Grey(10));
    c.Capsule({6, 14}, {12, 22}, 0.5, Grey(5));
  });
  // Road sign (32 x 48) and shop signboard (70 x 48).
  Outlined(r, 64, 160, 32, 48, [](Raster& c) {
    c.FillRect(15, 20, 3, 27, Grey(9));
    c.Disc({16, 11}, 10, Hue(kBlue, 8));
    c.Disc({16, 11}, 8, Hue(kBlue, 7));
    c.Polygon({{9, 11}, {16, 5}, {16, 9}, {23, 9}, {23, 13}, {16, 13}, {16, 17}}, Grey(15));
  });
  Outlined(r, 96, 208, 70, 48, [](Raster& c) {
    c.FillRect(8, 30, 3, 17, Grey(4));
    c.FillRect(59, 30, 3, 17, Grey(4));
    c.FillRect(2, 2, 66, 30, Hue(kYellow, 10));
    c.FillRect(5, 5, 60, 24, Hue(kOrange, 8));
    DrawBorderedText(c, 14, 10, "SHOP", Grey(15), kPalOutline, 2);
  });
  // Street lamp heads (32 x 16).
  for (int32_t x : {96, 128})
    Outlined(r, x, 160, 32, 16, [](Raster& c) {
      c.Polygon({{3, 9}, {8, 3}, {24, 3}, {29, 9}}, Grey(5));
      c.FillRect(6, 9, 20, 4, Hue(kYellow, 13));
      c.FillRect(14, 0, 4, 3, Grey(3));
    });
  // Bench (96 x 32).
  Outlined(r, 96, 176, 96, 32, [](Raster& c) {
    c.FillRect(4, 4, 88, 5, Brown(5));
    c.FillRect(4, 11, 88, 5, Brown(5));
    c.FillRect(2, 18, 92, 5, Brown(6));
    for (int32_t x : {8, 84}) c.FillRect(x, 4, 4, 27, Grey(3));
  });
  // Guard rails (48 x 32 and 128 x 32).
  for (int32_t k = 0; k < 2; ++k) {
    int32_t w = k == 0 ? 48 : 128;
    Outlined(r, k == 0 ? 0 : 48, 256, w, 32, [w](Raster& c) {
      // Posts stand 40 pixels apart: the short rail has them at 4 and 44, the long one at 4, 44,
      // 84 and 124. The limit w - 2 keeps a post from starting in the last two columns.
      for (int32_t x = 4; x < w - 2; x += 40) c.FillRect(x, 6, 4, 25, Grey(9));
      c.FillRect(1, 6, w - 2, 8, Grey(13));
      c.FillRect(1, 9, w - 2, 2, Grey(10));
      c.FillRect(1, 16, w - 2, 3, Grey(12));
    });
  }
  r.Set(0, 0, kPalKey);
  return r;
}

// ---------------------------------------------------------------------------
// trees.bmp: seven 128 x 128 trees with a 24-pixel trunk at the bottom centre.

Raster TreesSheet() {
  Raster r(256, 512, kPalKey);
  struct TreeKind {
    int32_t hue;
    int32_t dark, light;
    int32_t shape;  // 0 round, 1 cone, 2 wide
    uint32_t seed;
  };
  // Two trees to a row, so the seven take four rows and the eighth place stays empty. Each kind
  // has its own seed, so changing one tree does not alter the others.
  const TreeKind kinds[7] = {{kGreen, 4, 8, 0, 41}, {kLime, 4, 8, 2, 42}, {kSea, 3, 7, 1, 43}, {kRose, 8, 12, 0, 44},
                             {kOrange, 5, 9, 2, 45}, {kGreen, 3, 6, 1, 46}, {kYellow, 5, 9, 0, 47}};
  for (int32_t t = 0; t < 7; ++t) {
    const TreeKind& k = kinds[t];
    Lcg rnd(k.seed);
    Outlined(r, (t % 2) * 128, (t / 2) * 128, 128, 128, [&](Raster& c) {
      c.Polygon({{52, 127}, {55, 70}, {73, 70}, {76, 127}}, Brown(2));
      c.FillRect(58, 76, 3, 50, Brown(4));
      c.Capsule({64, 80}, {40, 58}, 3, Brown(2));
      c.Capsule({64, 76}, {88, 54}, 3, Brown(2));
      // The dark blobs of the whole crown come first and the light ones on top. Mixed in one pass,
      // later dark blobs would cover earlier highlights.
      for (int32_t layer = 0; layer < 2; ++layer) {
        int32_t n = layer == 0 ? 16 : 12;
        for (int32_t i = 0; i < n; ++i) {
          double px, py, rad;
          if (k.shape == 1) {
            // For the cone f is the way down from the tip: the spread to each side grows from 8 to
            // 42 pixels and the blobs from 10 to 16.
            double f = rnd.Unit();
            py = 10 + f * 70;
            px = 64 + rnd.Signed() * (8 + f * 34);
            rad = 10 + f * 6;
          } else {
            // Angle and distance are drawn evenly, so the blobs crowd towards the middle and the
            // crown is thin only at its rim.
            double a = rnd.Unit() * 2 * kPi, d = rnd.Unit();
            double sx = k.shape == 2 ? 50 : 38, sy = k.shape == 2 ? 30 : 36;
            px = 64 + std::cos(a) * d * sx;
            py = 46 + std::sin(a) * d * sy;
            rad = 13 + rnd.Unit() * 8;
          }
          if (layer == 0) c.Disc({px, py}, rad, Hue(k.hue, k.dark));
          else c.Disc({px - 3, py - 4}, rad * 0.45, Hue(k.hue, k.light));
        }
      }
    });
  }
  r.Set(0, 0, kPalKey);
  return r;
}

// ---------------------------------------------------------------------------
// fonts.bmp: 48 glyphs of 12 x 16 in rows of 21, three sets 48 rows apart.
// Codes 0-25 A-Z, 26-35 0-9, 36-41 . - ! ? & *, 42 blank, 43-45 / : +,
// 46 delete (arrow), 47 end ("OK").

Raster FontsSheet() {
  Raster r(252, 144, kPalKey);
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&* /:+";
  const std::vector<uint8_t> ramps[3] = {GreyRamp(15, 10), HueRamp(kYellow, 14, 8), HueRamp(kCyan, 15, 9)};
  for (int32_t set = 0; set < 3; ++set)
    for (int32_t code = 0; code < 48; ++code) {
      // Code 27 is in column 6 of row 1, at (72, 16), and in the second set 48 lower at (72, 64).
      // The 48 codes take three rows of 16, which is the distance between the sets.
      int32_t x = (code % 21) * 12, y = (code / 21) * 16 + set * 48;
      if (code < 46) {
        char ch = kChars[code];
        // The character is passed as a view of length 1, as a single char has no terminating zero.
        // The blank stays unpainted.
        if (ch != ' ') DrawRampText(r, x + 1, y + 1, std::string_view(&ch, 1), ramps[set], kPalOutline, 2);
      } else if (code == 46) {
        Raster g(12, 16, kPalKey);
        g.Polygon({{1.5, 8}, {6, 3}, {6, 6}, {10.5, 6}, {10.5, 10}, {6, 10}, {6, 13}}, ramps[set][1]);
        g.Outline(0, 0, 12, 16, kPalOutline);
        r.Blit(g, x, y);
      } else {
        DrawBorderedText(r, x + 1, y + 5, "OK", ramps[set][1], kPalOutline);
      }
    }
  r.Set(0, 0, kPalKey);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// MAP_CHIP01.bmp: 512 chips of 16 x 16, chip t at ((t mod 16) * 16, (t div 16) * 16).
// Index 0 is transparent: ground chips (layer 1) never use it, overlay chips
// (lines, windows, blocks, the exit stripes) are 0 around their shape.
//
//   0 empty            16 building wall      32 exit stripes (overlay)
//   1 asphalt          17 window (overlay)   33-36 arrows left/right/up/down (overlay)
//   2 kerb             18 crate (overlay)    37 cracks (overlay)
//   3 road line (ovl)  19 brick wall         38 puddle (overlay)
//   4 pavement tiles   20 shutter            39 leaves (overlay)
//   5 grass            21 door               40 litter (overlay)
//   6 dirt             22 shop awning        41 shadow (overlay)
//   7 gravel           23 roof tiles         42 flowers (overlay)
//   8 wooden floor     24 fence              43 manhole (overlay)
//   9 concrete         25 concrete wall      44 drain grate (overlay)
//  10 water            26 wooden wall        45 crosswalk bar (overlay)
//  11 brick pavement   27 glass wall         46 stones (overlay)
//  12 manhole road     28 tiled wall         47 kerb edge (overlay)
//  13 crosswalk        29 dark wall
//  14 sand             30 pipes
//  15 yellow tiles     31 air vent
// Chips 48-511: numbered placeholder ground textures, eight kinds in turn.

namespace {

void Speckle(Raster& r, int32_t x, int32_t y, uint32_t seed, const std::vector<uint8_t>& shades) {
  Lcg rnd(seed);
  for (int32_t j = 0; j < 16; ++j)
    for (int32_t i = 0; i < 16; ++i) {
      uint32_t v = rnd.Next() % 16;
      // Of 16 equally likely values 10 take the first shade, 4 the second and 2 the third. With
      // fewer shades given, the last one stands in; the list must not be empty.
      size_t k = v < 10 ? 0 : v < 14 ? 1 : 2;
      r.Set(x + i, y + j, shades[std::min(k, shades.size() - 1)]);
    }
}

void GroundChip(Raster& r, int32_t x, int32_t y, int32_t kind, int32_t variant, uint32_t seed) {
  auto px = [&](int32_t i, int32_t j, uint8_t c) { r.Set(x + i, y + j, c); };
  // A sheet row has 16 variants but there are 12 hues, so variants 12-15 use the first four hues
  // again.
  int32_t h = variant % 12;
  switch (kind) {
    case 0:  // asphalt-like speckle in a hue
      Speckle(r, x, y, seed, {Hue(h, 3), Hue(h, 2), Hue(h, 4)});
      break;
    case 1:  // square tiles
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) px(i, j, (i % 8 == 0 || j % 8 == 0) ? Hue(h, 4) : Hue(h, 7));
      break;
    case 2:  // bricks
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
          // Each second course is moved by 4, half a brick of 8. Both periods divide 16, so the
          // pattern goes on across neighbouring chips.
          bool mortar = j % 4 == 0 || ((i + (j / 4 % 2) * 4) % 8 == 0);
          px(i, j, mortar ? Grey(9) : Hue(h, 6));
        }
      break;
    case 3:  // planks
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) px(i, j, j % 5 == 0 ? Brown(1) : (i + j * 7) % 13 == 0 ? Brown(3) : Hue(h, 5));
      break;
    case 4:  // grass-like
      Speckle(r, x, y, seed, {Hue(h, 5), Hue(h, 4), Hue(h, 8)});
      break;
    case 5:  // waves
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) px(i, j, ((i + (j % 8 < 4 ? j : 8 - j)) % 8 == 0) ? Hue(h, 10) : Hue(h, 6));
      break;
    case 6:  // cobbles
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
          // Distance from the middle of an 8 x 8 cell, which lies between two pixels at 3.5. A
          // squared distance below 11 makes stones a little over 3 pixels in radius.
          double dx = (i % 8) - 3.5, dy = (j % 8) - 3.5;
          px(i, j, dx * dx + dy * dy < 11 ? Hue(h, 7) : Hue(h, 3));
        }
      break;
    default:  // metal plate
      for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) px(i, j, ((i + j) % 6 == 0 && (i - j + 16) % 6 == 0) ? Grey(12) : Slate(2 + h % 3));
      break;
  }
}

Raster ChipSheet() {
  Raster r(256, 512, kPalKey);
  // Chip 35 is in column 3 of row 2, at (48, 32).
  auto X = [](int32_t t) { return (t % 16) * 16; };
  auto Y = [](int32_t t) { return (t / 16) * 16; };
  auto at = [&](int32_t t, int32_t i, int32_t j, uint8_t c) { r.Set(X(t) + i, Y(t) + j, c); };
  // Only runs over the 16 x 16 positions. The number given here has no effect: the one passed to
  // at() inside the callback decides which chip is painted, so the two must be kept equal by hand.
  auto each = [&](int32_t t, const auto& f) {
    for (int32_t j = 0; j < 16; ++j)
      for (int32_t i = 0; i < 16; ++i) f(i, j);
    (void)t;
  };
  // 1 asphalt, 2 kerb, 3 road line.
  Speckle(r, X(1), Y(1), 101, {Grey(2), Grey(1), Grey(4)});
  // The kerb uses the seed and shades of the asphalt chip, so the road part of it shows the same
  // grain. The manhole chip does so too.
  Speckle(r, X(2), Y(2), 101, {Grey(2), Grey(1), Grey(4)});
  r.FillRect(X(2), Y(2), 16, 9, Grey(10));
  r.FillRect(X(2), Y(2), 16, 2, Grey(12));
  r.FillRect(X(2), Y(2) + 9, 16, 2, Grey(6));
  // Joints every 8 pixels, at the same places in each kerb chip, so a row of them looks evenly
  // spaced.
  for (int32_t i = 0; i < 16; i += 8) r.FillRect(X(2) + i, Y(2), 1, 9, Grey(7));
  r.FillRect(X(3), Y(3) + 6, 16, 4, Grey(15));
  // 4 pavement tiles, 5 grass, 6 dirt, 7 gravel.
  each(4, [&](int32_t i, int32_t j) { at(4, i, j, (i % 8 == 7 || j % 8 == 7) ? Grey(6) : ((i / 8 + j / 8) % 2 ? Grey(9) : Grey(10))); });
  Speckle(r, X(5), Y(5), 105, {Hue(kLime, 5), Hue(kGreen, 4), Hue(kLime, 8)});
  Speckle(r, X(6), Y(6), 106, {Brown(3), Brown(2), Brown(5)});
  Speckle(r, X(7), Y(7), 107, {Grey(7), Grey(5), Grey(11)});
  // 8 wooden floor, 9 concrete, 10 water, 11 brick pavement.
  each(8, [&](int32_t i, int32_t j) { at(8, i, j, j % 4 == 3 ? Brown(2) : ((i + (j / 4) * 5) % 16 == 0 ? Brown(3) : Brown(5))); });
  Speckle(r, X(9), Y(9), 109, {Grey(8), Grey(7), Grey(9)});
  each(10, [&](int32_t i, int32_t j) { at(10, i, j, ((i + (j % 8 < 4 ? j % 4 : 3 - j % 4)) % 8 == 0 && j % 4 == 1) ? Hue(kAzure, 12) : Hue(kAzure, 5)); });
  each(11, [&](int32_t i, int32_t j) {
    bool mortar = j % 4 == 3 || (i + (j / 4 % 2) * 4) % 8 == 7;
    at(11, i, j, mortar ? Brown(6) : Hue(kRed, 5));
  });
  // 12 manhole on asphalt, 13 crosswalk, 14 sand, 15 yellow tiles.
  Speckle(r, X(12), Y(12), 101, {Grey(2), Grey(1), Grey(4)});
  r.Disc({X(12) + 8.0, Y(12) + 8.0}, 6.5, Grey(5));
  r.Ring(X(12) + 8.0, Y(12) + 8.0, 5.0, 6.5, Grey(3));
  for (int32_t k = 0; k < 3; ++k) r.FillRect(X(12) + 4, Y(12) + 5 + 3 * k, 8, 1, Grey(3));
  each(13, [&](int32_t i, int32_t j) { at(13, i, j, (i % 8) < 5 ? Grey(15) : Grey(2)); });
  Speckle(r, X(14), Y(14), 114, {Hue(kYellow, 8), Hue(kOrange, 8), Hue(kYellow, 11)});
  each(15, [&](int32_t i, int32_t j) { at(15, i, j, (i % 4 == 0 || j % 4 == 0) ? Hue(kYellow, 6) : Hue(kYellow, 9)); });
  // 16 wall, 17 window, 18 crate.
  each(16, [&](int32_t i, int32_t j) { at(16, i, j, j == 15 ? Brown(4) : (i == 0 ? Brown(5) : Brown(6))); });
  r.FillRect(X(17) + 2, Y(17) + 2, 12, 12, Grey(3));
  r.FillRect(X(17) + 3, Y(17) + 3, 10, 10, Hue(kAzure, 9));
  r.FillRect(X(17) + 8, Y(17) + 3, 1, 10, Grey(3));
  r.Capsule({X(17) + 4.5, Y(17) + 10.5}, {X(17) + 7.5, Y(17) + 4.5}, 0.6, Hue(kAzure, 13));
  r.FillRect(X(18) + 1, Y(18) + 1, 14, 14, kPalOutline);
  r.FillRect(X(18) + 2, Y(18) + 2, 12, 12, Brown(4));
  r.FillRect(X(18) + 2, Y(18) + 7, 12, 1, Brown(2));
  r.Capsule({X(18) + 3.0, Y(18) + 3.0}, {X(18) + 13.0, Y(18) + 13.0}, 0.7, Brown(6));
  // 19-31 more walls.
  each(19, [&](int32_t i, int32_t j) { at(19, i, j, (j % 4 == 3 || (i + (j / 4 % 2) * 4) % 8 == 7) ? Grey(7) : Hue(kRed, 4)); });
  each(20, [&](int32_t i, int32_t j) { at(20, i, j, j % 3 == 0 ? Grey(5) : Grey(9)); });
  each(21, [&](int32_t i, int32_t j) { at(21, i, j, (i == 0 || i == 15 || j == 0) ? Brown(1) : (i == 12 && j == 8) ? Hue(kYellow, 11) : Brown(3)); });
  each(22, [&](int32_t i, int32_t j) { at(22, i, j, j > 11 ? Grey(1) : ((i / 4) % 2 ? Hue(kRed, 8) : Grey(15))); });
  each(23, [&](int32_t i, int32_t j) { at(23, i, j, ((i + (j / 4 % 2) * 2) % 4 == 0 || j % 4 == 3) ? Slate(0) : Slate(2)); });
  each(24, [&](int32_t i, int32_t j) { at(24, i, j, (i % 4 == 1 || j == 4 || j == 11) ? Grey(11) : Grey(3)); });
  Speckle(r, X(25), Y(25), 125, {Grey(9), Grey(8), Grey(10)});
  r.FillRect(X(25), Y(25) + 15, 16, 1, Grey(6));
  each(26, [&](int32_t i, int32_t j) { at(26, i, j, i % 4 == 0 ? Brown(2) : Brown(4)); });
  each(27, [&](int32_t i, int32_t j) { at(27, i, j, (i % 8 == 0 || j % 8 == 0) ? Grey(4) : ((i + j) % 9 == 0 ? Hue(kCyan, 13) : Hue(kCyan, 7))); });
  each(28, [&](int32_t i, int32_t j) { at(28, i, j, (i % 4 == 0 || j % 4 == 0) ? Grey(11) : Hue(kAzure, 11)); });
  Speckle(r, X(29), Y(29), 129, {Slate(0), Grey(0), Slate(1)});
  each(30, [&](int32_t i, int32_t j) { at(30, i, j, (i % 8 >= 2 && i % 8 <= 5) ? ((i % 8 == 3) ? Grey(12) : Grey(8)) : Brown(5)); });
  each(31, [&](int32_t i, int32_t j) { at(31, i, j, (i < 2 || i > 13 || j < 2 || j > 13) ? Grey(8) : (j % 3 == 0 ? Grey(2) : Grey(6))); });
  // 32 exit stripes: yellow bands with the floor showing between them.
  each(32, [&](int32_t i, int32_t j) {
    // Diagonals 0-2 are yellow and 3 is the dark edge; 4-7 are not painted and stay transparent.
    // The period of 8 divides 16, so the stripes run on into the next chip.
    int32_t d = (i + j) % 8;
    if (d < 3) at(32, i, j, Hue(kYellow, 10));
    else if (d == 3) at(32, i, j, kPalOutline);
  });
  // 33-36 arrows.
  for (int32_t a = 0; a < 4; ++a) {
    Raster g(16, 16, kPalKey);
    // One arrow pointing left serves for all four directions. Its points are moved so that the
    // chip's centre is the origin, changed, and moved back. The tip at (-6, 0) goes to (6, 0) for
    // right, (0, -6) for up and (0, 6) for down.
    std::vector<Pt> pts = {{2, 8}, {8, 2}, {8, 6}, {14, 6}, {14, 10}, {8, 10}, {8, 14}};
    for (Pt& q : pts) {
      Pt c{q.x - 8, q.y - 8};
      if (a == 1) c = {-c.x, c.y};
      if (a == 2) c = {c.y, c.x};
      if (a == 3) c = {c.y, -c.x};
      q = {c.x + 8, c.y + 8};
    }
    g.Polygon(pts, Grey(15));
    r.Blit(g, X(33 + a), Y(33 + a));
  }
  // 37-47 overlays.
  r.Line(X(37) + 2, Y(37) + 3, X(37) + 7, Y(37) + 8, Grey(0));
  r.Line(X(37) + 7, Y(37) + 8, X(37) + 6, Y(37) + 14, Grey(0));
  r.Line(X(37) + 7, Y(37) + 8, X(37) + 13, Y(37) + 10, Grey(0));
  r.Ellipse(X(38) + 8.0, Y(38) + 9.0, 7, 4, Hue(kAzure, 6));
  r.Ellipse(X(38) + 6.0, Y(38) + 8.0, 2.5, 1, Hue(kAzure, 12));
  for (Pt q : {Pt{4, 4}, Pt{11, 6}, Pt{6, 12}, Pt{12, 13}}) r.Ellipse(X(39) + q.x, Y(39) + q.y, 2.5, 1.5, Hue(kOrange, 7));
  r.FillRect(X(40) + 3, Y(40) + 5, 4, 3, Grey(14));
  r.FillRect(X(40) + 10, Y(40) + 10, 3, 4, Hue(kRed, 8));
  // Every second pixel in a checkerboard is dark and the others stay transparent, which darkens
  // the floor without any blending.
  each(41, [&](int32_t i, int32_t j) { if ((i + j) % 2 == 0) at(41, i, j, Grey(0)); });
  for (Pt q : {Pt{4, 5}, Pt{11, 4}, Pt{7, 11}, Pt{13, 12}}) {
    r.Disc({X(42) + q.x, Y(42) + q.y}, 1.6, Hue(kRose, 11));
    r.Set(X(42) + int32_t(q.x), Y(42) + int32_t(q.y), Hue(kYellow, 13));
  }
  r.Disc({X(43) + 8.0, Y(43) + 8.0}, 6.5, Grey(5));
  r.Ring(X(43) + 8.0, Y(43) + 8.0, 5.0, 6.5, Grey(3));
  r.FillRect(X(44) + 2, Y(44) + 4, 12, 8, Grey(1));
  for (int32_t i = 0; i < 5; ++i) r.FillRect(X(44) + 3 + i * 2, Y(44) + 5, 1, 6, Grey(7));
  r.FillRect(X(45), Y(45) + 4, 16, 8, Grey(15));
  for (Pt q : {Pt{4, 4}, Pt{10, 9}, Pt{5, 12}}) r.Ellipse(X(46) + q.x, Y(46) + q.y, 2.2, 1.6, Grey(8));
  r.FillRect(X(47), Y(47), 16, 3, Grey(12));
  // 48-511: numbered placeholders.
  for (int32_t t = 48; t < 512; ++t) {
    // The kind changes with the sheet row and the variant with the column: chip 100 is in row 6,
    // column 4, so it gets the cobbles in hue 4.
    int32_t kind = (t / 16) % 8, variant = t % 16;
    GroundChip(r, X(t), Y(t), kind, variant, 1000u + uint32_t(t));
    std::string n = std::to_string(t);
    // The number stands in the lower right corner on a dark field, which keeps it readable on
    // every texture. With three digits the field covers columns 3 to 15 and the digits begin at
    // column 4.
    r.FillRect(X(t) + 15 - 4 * int32_t(n.size()), Y(t) + 9, 4 * int32_t(n.size()) + 1, 7, kPalOutline);
    DrawText3x5(r, X(t) + 16 - 4 * int32_t(n.size()), Y(t) + 10, n, Grey(13));
  }
  return r;
}

// ---------------------------------------------------------------------------
// Title pictures (title palette). Heat values 200-254 on the key.

// Stroke glyphs of the logo in a 16 x 16 design box.
struct Stroke {
  double x0, y0, x1, y1;
};
// Any number other than 0 and 1 gives the third glyph. The lists are static, so the returned
// reference stays valid.
const std::vector<Stroke>& KanjiStrokes(int32_t which) {
  static const std::vector<Stroke> ni = {{3.5, 4, 12.5, 4}, {1, 13, 15, 13}};
  static const std::vector<Stroke> dai = {{5.5, 0.8, 1.5, 7.5},   {3.6, 5, 3.6, 15.5}, {6.5, 5.2, 15.2, 4.6},
                                          {10, 0.8, 10.6, 8},     {10.6, 8, 13, 13},   {13, 13, 15.2, 15.2},
                                          {15.2, 15.2, 15.4, 12}, {12.6, 1.2, 14.2, 2.8}};
  static const std::vector<Stroke> me = {{3.5, 1, 3.5, 15.2}, {12.5, 1, 12.5, 15.2}, {3.5, 1, 12.5, 1},
                                         {3.5, 5.7, 12.5, 5.7}, {3.5, 10.4, 12.5, 10.4}, {3.5, 15.2, 12.5, 15.2}};
  return which == 0 ? ni : which == 1 ? dai : me;
}

void HeatStrokes(Raster& r, double x, double y, double size, const std::vector<Stroke>& strokes) {
  double k = size / 16.0;
  // Three passes over all strokes, from wide and cooler to thin and hottest. Doing all passes for
  // one stroke before the next would let the wide rim of a later stroke cut through the bright
  // core of one it crosses.
  for (int32_t pass = 0; pass < 3; ++pass) {
    double w = (pass == 0 ? 1.5 : pass == 1 ? 1.05 : 0.5) * k;
    uint8_t c = pass == 0 ? 214 : pass == 1 ? 236 : 254;
    for (const Stroke& s : strokes) r.Capsule({x + s.x0 * k, y + s.y0 * k}, {x + s.x1 * k, y + s.y1 * k}, w, c);
  }
}

// Pixel-font text as heat: hottest at the top rows.
void HeatText(Raster& r, int32_t x, int32_t y, std::string_view text, int32_t scale, uint8_t hot, uint8_t cool) {
  int32_t tw = TextWidth5x7(text, scale), th = 7 * scale;
  Raster t(tw, th, 0);
  DrawText5x7(t, 0, 0, text, 1, scale);
  for (int32_t j = 0; j < th; ++j) {
    // Falls evenly from hot in the first row to cool in the last. With 254 and 214 at scale 7
    // there are 49 rows, and row 24 gets 254 - 40 * 24 / 48 = 234. The max keeps the divisor from
    // being 0.
    uint8_t c = uint8_t(hot - (hot - cool) * j / std::max(th - 1, 1));
    t.Replace(0, j, tw, 1, 1, c);
  }
  r.Blit(t, x, y);
}

// Heat pixels get a cooler rim one pixel wide, so the letters stand out of
// their own flames.
void CoolRim(Raster& r, uint8_t key, uint8_t heat) {
  // The rim is found on a mask, where 1 is a letter and 2 the new outline. Only the pixels marked
  // 2 are carried back, so the heat inside the letters is not changed.
  Raster m(r.w, r.h, 0);
  for (int32_t y = 0; y < r.h; ++y)
    for (int32_t x = 0; x < r.w; ++x)
      if (r.Get(x, y) != key) m.Set(x, y, 1);
  m.Outline(0, 0, m.w, m.h, 2, 0, true);
  for (int32_t y = 0; y < r.h; ++y)
    for (int32_t x = 0; x < r.w; ++x)
      if (m.Get(x, y) == 2) r.Set(x, y, heat);
}

Raster TitleLogo() {
  Raster r(320, 96, kTitleKey);
  const double size = 40;
  // Three glyphs of 40 and two gaps of 6 are 132 wide, so the row starts at 94 and runs to 226,
  // centred on 160.
  double x = 160 - (3 * size + 2 * 6) / 2;
  for (int32_t g = 0; g < 3; ++g) HeatStrokes(r, x + g * (size + 6), 2, size, KanjiStrokes(g));
  int32_t tw = TextWidth5x7("Rimoka", 7);
  HeatText(r, 160 - tw / 2, 46, "Rimoka", 7, 254, 214);
  // Last, so that the rim goes round glyphs and word together.
  CoolRim(r, kTitleKey, 96);
  return r;
}

Raster TitleMessage() {
  Raster r(320, 24, kTitleKey);
  HeatText(r, 160 - TextWidth5x7("PRESS PUNCH", 2) / 2, 2, "PRESS PUNCH", 2, 250, 212);
  Lcg rnd(7);
  for (int32_t i = 0; i < 320; ++i)
    for (int32_t j = 21; j < 24; ++j) r.Set(i, j, uint8_t(70 + rnd.Below(60) + (j - 21) * 10));
  return r;
}

Raster MenuStrip() {
  Raster r(200, 160, 0);
  const char* items[4] = {"STAGE 1", "STAGE 2", "STAGE 3", "REPLAY"};
  for (int32_t i = 0; i < 4; ++i) {
    // Four bands of 40 rows. The letters are 21 high, so starting 9 rows down centres them in the
    // band.
    int32_t tw = TextWidth5x7(items[i], 3);
    HeatText(r, (200 - tw) / 2, 40 * i + 9, items[i], 3, 254, 214);
  }
  return r;
}

// Cooling map of the title fire: values 0-4, smooth blobs.
Raster Cooler() {
  Raster r(320, 240, 0);
  Lcg rnd(1234);
  // The picture has 20 x 15 cells, and their corners need one more each way. With this size L is
  // not asked for a point past the last one.
  const int32_t gw = 21, gh = 16;  // lattice of 16-pixel cells
  std::vector<double> lattice(size_t(gw * gh));
  for (double& v : lattice) v = rnd.Unit();
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      double fx = x / 16.0, fy = y / 16.0;
      int32_t ix = int32_t(fx), iy = int32_t(fy);
      double tx = fx - ix, ty = fy - iy;
      // Flattens the blend near the lattice points, which hides the edges of the 16-pixel cells.
      tx = tx * tx * (3 - 2 * tx);
      ty = ty * ty * (3 - 2 * ty);
      auto L = [&](int32_t a, int32_t b) { return lattice[size_t((b % gh) * gw + (a % gw))]; };
      double v = (L(ix, iy) * (1 - tx) + L(ix + 1, iy) * tx) * (1 - ty) +
                 (L(ix, iy + 1) * (1 - tx) + L(ix + 1, iy + 1) * tx) * ty;
      // Smooth blobs plus fine noise, cut down to a whole number. A lattice value and a noise of
      // 0.5 each give 1.4 + 1.2 + 0.8 = 3.4, stored as 3.
      double n = 1.4 + v * 2.4 + rnd.Unit() * 1.6;
      r.Set(x, y, uint8_t(std::clamp(int32_t(n), 0, 4)));
    }
  return r;
}

// ---------------------------------------------------------------------------
// Textures and selection panels (play palette).

// Experience ring texture: rows 16-39 x columns 32-95 are the fill pattern,
// everything else the empty colour.
Raster RingTexture() {
  Raster r(128, 64, Grey(1));
  for (int32_t j = 0; j < 24; ++j)
    for (int32_t i = 0; i < 64; ++i) {
      // The stripes repeat every 16 columns, so the 64 columns join up with themselves. The shade
      // rises from 7 at the edges to 10 in the middle rows, which makes the ring look rounded.
      bool stripe = ((i + j) % 16) < 6;
      int32_t shade = 7 + (j < 12 ? j / 3 : (23 - j) / 3);
      r.Set(32 + i, 16 + j, stripe ? Hue(kCyan, shade + 3) : Hue(kAzure, shade));
    }
  // Repeats the 24 pattern rows directly below themselves, row 16 at row 40 and row 39 at row 63.
  // Source and target rows do not overlap, so copying within the same raster works.
  for (int32_t j = 40; j < 64; ++j) r.Blit(r, 32, 16 + (j - 40), 64, 1, 32, j, false);
  r.FillRect(0, 40, 32, 24, Grey(1));
  r.FillRect(96, 40, 32, 24, Grey(1));
  return r;
}

// Rotating background of the selection and the replay browser: tiles seamlessly.
Raster BackTexture() {
  Raster r(256, 128, 0);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      int32_t cx = x % 32 - 16, cy = y % 32 - 16;
      // Squares of 32 pixels in alternating colours repeat every 64, which divides both 256 and
      // 128, so the texture tiles without a seam.
      bool check = ((x / 32) + (y / 32)) % 2 == 0;
      bool diamond = std::abs(cx) + std::abs(cy) < 9;
      bool star = std::abs(cx) + std::abs(cy) < 3;
      uint8_t c = check ? Hue(kBlue, 3) : Hue(kBlue, 2);
      if (diamond) c = check ? Hue(kViolet, 4) : Hue(kViolet, 3);
      if (star) c = Hue(kAzure, 8);
      r.Set(x, y, c);
    }
  return r;
}

// Rounded plate with a border; corners are the key.
void Plate(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t border, uint8_t fill, int32_t radius) {
  std::vector<Pt> pts;
  auto corner = [&](double cx, double cy, double a0) {
    for (int32_t i = 0; i <= 6; ++i) {
      double a = (a0 + 90.0 * i / 6) * kPi / 180;
      pts.push_back({cx + std::cos(a) * radius, cy + std::sin(a) * radius});
    }
  };
  // The corners follow each other clockwise from the upper right. As y points down, 270 degrees is
  // up, and each quarter arc ends where the next straight edge starts. In another order the
  // outline would cross itself.
  corner(x + w - radius, y + radius, 270);
  corner(x + w - radius, y + h - radius, 0);
  corner(x + radius, y + h - radius, 90);
  corner(x + radius, y + radius, 180);
  r.Polygon(pts, border);
  std::vector<Pt> inner;
  for (Pt q : pts) {
    double cx = x + w / 2.0, cy = y + h / 2.0;
    // Each point moves 2 pixels towards the middle in both directions, which leaves a border 2
    // pixels wide.
    inner.push_back({q.x + (q.x < cx ? 2 : -2), q.y + (q.y < cy ? 2 : -2)});
  }
  r.Polygon(inner, fill);
}

Raster ProfileCard() {
  Raster r(180, 120, kPalKey);
  Plate(r, 0, 0, 180, 120, Grey(15), Slate(4), 8);
  r.FillRect(3, 3, 174, 20, Hue(kBlue, 5));
  r.FillRect(3, 22, 174, 1, Grey(15));
  // The plates hold the style and word lines (x 80, y 28 and 44) and the two
  // lines below (x 30, y 75 and 91), in the default face at size 10.
  Plate(r, 74, 24, 105, 40, Slate(2), Grey(13), 4);
  Plate(r, 24, 70, 155, 44, Slate(2), Grey(13), 4);
  DrawBorderedText(r, 10, 30, "STYLE", Grey(15), Slate(1));
  DrawBorderedText(r, 10, 46, "WORD", Grey(15), Slate(1));
  return r;
}

Raster PreviewStage() {
  Raster r(120, 80, kPalKey);
  Plate(r, 0, 0, 120, 80, Grey(14), Hue(kBlue, 2), 8);
  // A beam of light from above: each row starts further in and is narrower, from 60 pixels wide at
  // the top to 31 in the last row.
  for (int32_t j = 0; j < 60; ++j) r.FillRect(30 + j / 4, 4 + j, 60 - j / 2, 1, j < 40 ? Hue(kBlue, 3) : Hue(kBlue, 4));
  r.Ellipse(58, 66, 30, 7, Hue(kAzure, 5));
  r.Ellipse(58, 66, 22, 4.5, Hue(kAzure, 8));
  DrawBorderedText(r, 6, 5, "PLAYER", Hue(kYellow, 12), kPalOutline);
  return r;
}

// One output file: its name, the function that draws it and the palette it is stored with. The
// table of these is the single list behind both AllSheetNames and GenerateImages, so a new row is
// enough to have a picture written and named. The maker is a plain function pointer, so a lambda
// in the table cannot capture anything.
struct SheetMaker {
  const char* name;
  Raster (*make)();
  bool titlePalette;
};

// A small raster filled with the key.
Raster Placeholder() { return Raster(8, 8, kPalKey); }

// Sheets that are named by the game but never drawn get an 8 x 8 placeholder.
const SheetMaker kSheets[] = {
    {"sp09.bmp", [] { return BodySheet(PlayerLook(0)); }, false},
    {"sp07.bmp", [] { return BodySheet(PlayerLook(1)); }, false},
    {"sp05.bmp", [] { return BodySheet(PlayerLook(2)); }, false},
    {"sp03.bmp", [] { return BodySheet(PlayerLook(3)); }, false},
    {"sp_bn.bmp", [] { return BodySheet(GruntLook()); }, false},
    {"sp_b0.bmp", [] { return BodySheet(BossLook()); }, false},
    {"sp04.bmp", Placeholder, false},
    {"sp06.bmp", Placeholder, false},
    {"sp08.bmp", Placeholder, false},
    {"sp10.bmp", Placeholder, false},
    {"sp_bm.bmp", Placeholder, false},
    {"spbn.bmp", Placeholder, false},
    {"face_s.bmp", FaceSheet, false},
    {"system.bmp", SystemSheet, false},
    {"effects.bmp", EffectsSheet, false},
    {"objects.bmp", ObjectsSheet, false},
    {"trees.bmp", TreesSheet, false},
    {"fonts.bmp", FontsSheet, false},
    {"map_chip01.bmp", ChipSheet, false},
    {"tex4.bmp", RingTexture, false},
    {"tex5.bmp", BackTexture, false},
    {"panel.bmp", ProfileCard, false},
    {"panel2.bmp", PreviewStage, false},
    {"titlelogo.bmp", TitleLogo, true},
    {"titlemessage.bmp", TitleMessage, true},
    {"select2.bmp", MenuStrip, true},
    {"cooler.bmp", Cooler, true},
};

}  // namespace

// Looks 0-3 are the player characters and 5 is the boss; any other number gives the grunt.
// LegColoursOf has to follow the same numbering, or it would name the colours of another body.
Raster BodySheetOf(int32_t look) {
  if (look >= 0 && look < 4) return BodySheet(PlayerLook(look));
  return BodySheet(look == 5 ? BossLook() : GruntLook());
}

// Returns the dark, main and light shade of the legs, as palette indices.
std::vector<uint8_t> LegColoursOf(int32_t look) {
  BodyLook b = look >= 0 && look < 4 ? PlayerLook(look) : look == 5 ? BossLook() : GruntLook();
  return {b.legs[0], b.legs[1], b.legs[2]};
}

std::vector<std::string> AllSheetNames() {
  std::vector<std::string> names;
  for (const SheetMaker& s : kSheets) names.push_back(s.name);
  return names;
}

// A list of its own, not taken from kSheets, so a name changed there has to be changed here as
// well. The title pictures, the chips and the placeholders are not part of it.
std::vector<std::string> StorySheetNames() {
  return {"sp09.bmp", "sp07.bmp",  "sp05.bmp",  "sp03.bmp",    "sp_bn.bmp", "sp_b0.bmp", "face_s.bmp",
          "system.bmp", "effects.bmp", "objects.bmp", "trees.bmp", "fonts.bmp", "tex4.bmp"};
}

// Makes its folder itself, so it also works without GenerateAll as long as root exists. Each sheet
// is drawn, written and released before the next one, so only one finished sheet is held at a
// time.
void GenerateImages(const std::string& root) {
  const std::string g = root + "graphics/";
  MakeDir(g);
  for (const SheetMaker& s : kSheets) WriteBmp(g + s.name, s.make(), s.titlePalette ? TitlePalette() : PlayPalette());
}

}  // namespace datagen
