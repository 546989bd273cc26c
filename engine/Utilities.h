// Utilities shared by the game: draw-flag builder, angles, integer vector
// arithmetic, text helpers, file functions, the run log and sound volumes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/EngineInterface.h"
#include "gfx/Utils.h"

constexpr const char* kRunLog = "RIMLOG.txt";

// ---- Draw switch and flags ----

// The draw wrappers act only while this is true (the world's render step sets it).
extern bool DrawEnabled;

// Effect codes taken by MakeDrawFlags and the wrappers.
constexpr uint8_t kEffectAdd = 2;
constexpr uint8_t kEffectBlend = 4;
constexpr uint8_t kEffectMultiply = 8;

// 8 when mirrored, 1 when not transparent; the effect bit (2 -> 32, 4 -> 16,
// 8 -> 64) only while the translucency option is on.
uint8_t MakeDrawFlags(bool transparent, bool mirror, uint8_t effect);

// ---- Draw wrappers: nothing happens while DrawEnabled is false, or without
// an engine or a surface. Rectangles are converted with RectToXYWH. ----

// Surface's colour := color; a filled rectangle (flags or 2).
void FillRectColor(TK5GL2DEngine* engine, TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags);
// Surface's level := level; FillRectColor with flags or MakeDrawFlags(false, false, effect).
void FillRectEffect(TK5GL2DEngine* engine, TK5GL2DSurface* surface, const TRect& r, int32_t color, double level,
                    uint8_t effect, uint8_t flags);
void StretchDrawSurface(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect,
                        const TRect& destRect, uint8_t flags);
void DrawSurface(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                 const TRect& srcRect, uint8_t flags);
// Source's level := level; DrawSurface with MakeDrawFlags(transparent, mirror, effect).
void DrawSurfaceEx(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                   const TRect& srcRect, bool transparent, bool mirror, double level, uint8_t effect);
// Source's centre and angle (radians) set; DrawSurface with flags or 4.
void DrawSurfaceRotated(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                        const TRect& srcRect, const TPoint& center, double angle, uint8_t flags);

// ---- Angles (1024 steps a turn, 0 = +x, 256 = +y) ----

constexpr long double kPi = 3.141592653589793238462643383279502884L;

extern std::array<int32_t, 1025> ArcTanTab;
void BuildArcTanTable();
// Angle 0..1023 of the vector (dx, dy); (0, 0) gives 0. One division and one
// table read; -32768 is outside the contract.
int16_t Direction(int16_t dx, int16_t dy);
// Angle of the vector (x, y) in radians, -pi..pi.
long double ArcTan2(long double y, long double x);

// ---- Integer vectors ----

struct TPos3 {
  int32_t X = 0, Y = 0, Z = 0;
};
inline bool operator==(const TPos3& a, const TPos3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

TPos3 MakePos3(int32_t x, int32_t y, int32_t z);
TPos3 MakeVec3(int32_t x, int32_t y, int32_t z);
bool SamePos3(const TPos3& a, const TPos3& b);
void ScalePos3(TPos3& p, int32_t k);
// Division toward zero; k = 0 leaves p unchanged.
void DivPos3(TPos3& p, int32_t k);
TPos3 Pos3DivXZ(const TPos3& p, float f);
TPos3 OffsetPos3(const TPos3& p, int32_t half, int32_t dz);
int32_t DistX(const TPos3& a, const TPos3& b);
int32_t DistZ(const TPos3& a, const TPos3& b);
int32_t ApproxDistXZ(const TPos3& a, const TPos3& b);
int32_t Distance3(const TPos3& a, const TPos3& b);
int32_t DistanceXZ(const TPos3& a, const TPos3& b);
int32_t Pos3Length(const TPos3& p);
int32_t MaxInt2(int32_t a, int32_t b);
int32_t MinInt2(int32_t a, int32_t b);
int32_t PointDistance(const TPoint& a, const TPoint& b);
TRect BoundsToRect(int32_t x, int32_t y, int32_t w, int32_t h);
int32_t RectWidthAbs(const TRect& r);
// Strict: rectangles that only touch do not overlap.
bool RectsOverlap(const TRect& a, const TRect& b);
// Whether the w x h box at screen (x, y) overlaps ScreenClip (strictly).
bool OnScreen(int32_t x, int32_t y, int32_t w, int32_t h);
// v lowered to max, then raised to min (min wins when min > max).
int32_t Clamp(int32_t v, int32_t max, int32_t min);

// ---- Text ----

// Decimal text of value after max(0, width - length) zeros; a minus sign
// counts in the length and follows the zeros.
std::string IntToStrZero(int32_t value, int32_t width);
// Full-width CP932 digits (bytes 130, 79 + d per digit). A negative value
// gets a full-width minus before the digits.
std::string IntToWideDigits(int32_t value);

// Text with a 1-pixel border in the canvas's font, without background.
// Align: 4 right-aligned in 320 pixels, then 1 centred, then 2 at x = 0 (the
// later test wins); otherwise at x. Nothing happens without a canvas.
void TextOutBordered(TK5Canvas* canvas, int32_t x, int32_t y, const std::string& text, plat::ColorRef textColor,
                     plat::ColorRef borderColor, uint8_t align);

// ---- Files ----

// Reads exactly size bytes at offset of fileName into buffer; throws
// plat::EInOutError when the file is missing or too short.
void ReadFileBlock(void* buffer, int32_t size, const std::string& fileName, int32_t offset);
// Lines of TextDir + the file-name part of name; throws plat::EFOpenError when missing.
std::vector<std::string> LoadTextList(const std::string& name);
// Lines of dir + the file-name part of name into lines (replacing them); false,
// lines untouched, when the file is missing or unreadable. Never throws.
bool TryLoadTextList(const std::string& dir, const std::string& name, std::vector<std::string>& lines);
// Appends the bare names of the files of dir whose extension is ext (ignoring
// case; "*" for any), sorted ignoring case. Folders and dot files are left out.
void ListFiles(std::vector<std::string>& list, const std::string& dir, const std::string& ext);
// The enemy's name in the data file EnemyDir + fileName (a short string of 32
// bytes at offset 204, its length clamped to the field and to the bytes
// read); "aodsfi" when the file does not exist.
std::string ReadEnemyName(const std::string& fileName);
constexpr int32_t kEnemyNameOffset = 204;
// Appends text + CR LF to ExePath + fileName, creating the file. Never throws:
// a line that cannot be written is dropped (said once on standard error).
void WriteLog(const std::string& text, const std::string& fileName = kRunLog);

// ---- Sound ----

// Every channel of GameDS gets the volume v (hundredths of a decibel).
void SetAllVolumes(int32_t v);
