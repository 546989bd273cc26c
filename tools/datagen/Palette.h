// The two palettes of the demo data set.
//
// Play palette (the colour table of SP05.bmp, carried by every play sheet):
// entry 0 is black and the colour key of every sheet, entry 1 the outline
// colour, entry 255 white and never drawn with. The entries the game names by
// number have fixed colours (kPal...); every other entry belongs to a ramp:
// a 16-step grey ramp from dark grey to white, a skin ramp, a brown ramp, a
// slate ramp, and twelve hue ramps of 16 steps each (dark, full colour,
// towards white).
//
// Title palette (titlelogo.bmp): entries 0-49 equal the play palette; 50-254
// are the fire ramp from near black through red, orange and yellow to white.
#pragma once
#include <array>
#include <cstdint>

#include "platform/Pixels.h"

namespace datagen {

using Palette = std::array<plat::RGBQuad, 256>;

// Entries with a meaning in the game.
constexpr uint8_t kPalKey = 0;           // black; colour key of every sheet
constexpr uint8_t kPalOutline = 1;       // near-black outlines
constexpr uint8_t kPalMessageBorder = 28;
constexpr uint8_t kPalLifeTop = 46;      // life-bar layers 7 and above
constexpr uint8_t kPalArrival = 47;
constexpr uint8_t kPalGlow0 = 50;        // selection glow, character 0
constexpr uint8_t kPalLifeBack = 51;
constexpr uint8_t kPalRed = 53;          // life-bar layer 1, defeat line
constexpr uint8_t kPalFlashYellow = 54;
constexpr uint8_t kPalLevelUp = 56;
constexpr uint8_t kPalOrange = 60;       // "next" line, negative gauge
constexpr uint8_t kPalFlashGreen = 63;
constexpr uint8_t kPalGreen = 68;        // HP bar, gauge, heal line, life-bar layer 2
constexpr uint8_t kPalNameBox = 72;
constexpr uint8_t kPalGlow3 = 77;
constexpr uint8_t kPalEnemyArrival = 80;
constexpr uint8_t kPalCursor = 88;
constexpr uint8_t kPalLife6 = 92;
constexpr uint8_t kPalLife4 = 107;
constexpr uint8_t kPalLife5 = 116;
constexpr uint8_t kPalGlow2 = 125;
constexpr uint8_t kPalLife3 = 147;
constexpr uint8_t kPalGlow1 = 162;
constexpr uint8_t kPalNeverDrawn = 255;  // white, not sent to the display

// Fire ramp of the title palette.
constexpr uint8_t kHeatFirst = 50;
constexpr uint8_t kHeatLast = 254;
constexpr uint8_t kTitleKey = 48;  // colour key of titlelogo.bmp and titlemessage.bmp

const Palette& PlayPalette();
const Palette& TitlePalette();

// Ramp entries of the play palette.
uint8_t Grey(int32_t step);               // 0 (dark grey) .. 15 (white)
uint8_t Skin(int32_t step);               // 0 (dark) .. 9 (pale)
uint8_t Brown(int32_t step);              // 0 .. 7
uint8_t Slate(int32_t step);              // 0 .. 5, bluish greys
uint8_t Hue(int32_t hue, int32_t step);   // hue 0..11 (30 degrees apart from red), step 0..15; 10 = full colour
enum HueName : int32_t { kRed, kOrange, kYellow, kLime, kGreen, kSea, kCyan, kAzure, kBlue, kViolet, kMagenta, kRose };

}  // namespace datagen
