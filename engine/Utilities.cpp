/*
 * Shared helpers for drawing, angles, integer vectors, text, files and sound. The draw wrappers
 * test DrawEnabled and their pointers, store colour, level or rotation on a surface, then hand the
 * call to the engine. Direction reads ArcTanTab, so BuildArcTanTable has to run first; until then
 * the table holds zeros. Vector arithmetic goes through the plat::Wrap functions, so large
 * coordinates wrap round instead of being undefined. File helpers differ in how they fail:
 * ReadFileBlock throws, TryLoadTextList returns false and WriteLog drops the line.
 */
#include "engine/Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Globals.h"
#include "gfx/Utils.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/StringList.h"

bool DrawEnabled = true;
std::array<int32_t, 1025> ArcTanTab{};

// ---- Draw flags ----

uint8_t MakeDrawFlags(bool transparent, bool mirror, uint8_t effect) {
  uint8_t flags = 0;
  if (mirror) flags += 8;
  if (!transparent) flags += 1;
  // With AlphaOpt off the picture is still drawn, just without the effect bit: mirrored, not
  // transparent and blended gives 8 + 1 + 16 = 25, or 9 with the option off. The code is compared
  // whole, so a sum of two codes sets no effect bit.
  if (AlphaOpt) {
    switch (effect) {
      case kEffectAdd: flags += 32; break;
      case kEffectBlend: flags += 16; break;
      case kEffectMultiply: flags += 64; break;
      default: break;
    }
  }
  return flags;
}

// ---- Draw wrappers ----

void FillRectColor(TK5GL2DEngine* engine, TK5GL2DSurface* surface, const TRect& r, int32_t color, uint8_t flags) {
  if (!DrawEnabled || !engine || !surface) return;
  surface->SetColor(color);
  engine->RectangleXYWH(surface, RectToXYWH(r), uint8_t(flags | dfFill));
}

void FillRectEffect(TK5GL2DEngine* engine, TK5GL2DSurface* surface, const TRect& r, int32_t color, double level,
                    uint8_t effect, uint8_t flags) {
  // Tested here as well as in FillRectColor, so that a skipped draw leaves the surface's level
  // alone.
  if (!DrawEnabled || !engine || !surface) return;
  // The level goes on the surface being filled, whereas DrawSurfaceEx sets it on the source. It
  // stays set after the call.
  surface->SetLevel(level);
  FillRectColor(engine, surface, r, color, uint8_t(flags | MakeDrawFlags(false, false, effect)));
}

void StretchDrawSurface(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, const TRect& srcRect,
                        const TRect& destRect, uint8_t flags) {
  if (!DrawEnabled || !engine || !src || !dest) return;
  engine->StretchDraw(dest, RectToXYWH(destRect), src, RectToXYWH(srcRect), flags);
}

void DrawSurface(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                 const TRect& srcRect, uint8_t flags) {
  if (!DrawEnabled || !engine || !src || !dest) return;
  engine->Draw(dest, x, y, src, RectToXYWH(srcRect), flags);
}

void DrawSurfaceEx(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                   const TRect& srcRect, bool transparent, bool mirror, double level, uint8_t effect) {
  if (!DrawEnabled || !engine || !src || !dest) return;
  src->SetLevel(level);
  DrawSurface(engine, src, dest, x, y, srcRect, MakeDrawFlags(transparent, mirror, effect));
}

void DrawSurfaceRotated(TK5GL2DEngine* engine, TK5GL2DSurface* src, TK5GL2DSurface* dest, int32_t x, int32_t y,
                        const TRect& srcRect, const TPoint& center, double angle, uint8_t flags) {
  if (!DrawEnabled || !engine || !src || !dest) return;
  // Centre and angle are kept on the source surface, and the dfRotate flag added below asks for a
  // rotated draw.
  src->SetCenter(center);
  src->SetAngle(angle);
  DrawSurface(engine, src, dest, x, y, srcRect, uint8_t(flags | dfRotate));
}

// ---- Angles ----

namespace {
void FillArcTan(int32_t from, int32_t to, int32_t value) {
  if (from < 0) from = 0;
  if (to > 1024) to = 1024;
  for (int32_t j = from; j <= to; ++j) ArcTanTab[size_t(j)] = value;
}
}  // namespace

// Fills the table for one eighth of a turn: index is the tangent times 1024, value the angle in
// steps of pi/512. Each step i overwrites the end point of the one before. Step 1 reaches index 6
// and step 2 index 13, so 0..5 hold 1 and 6..12 hold 2. Entry 0 ends as 1, which keeps 1024 - t in
// Direction at 1023 or less.
void BuildArcTanTable() {
  int32_t prev = 0;
  for (int32_t i = 0; i <= 128; ++i) {
    long double a = static_cast<long double>(i) * kPi / 512.0L;
    int32_t t = SafeRound(std::sin(a) / std::cos(a) * 1024.0L);
    if (t >= prev) FillArcTan(prev, t, i);
    prev = t;
  }
  // Makes sure the table is filled up to 1024, the index of an exact diagonal, whatever the last
  // rounding gave.
  FillArcTan(prev, 1024, 128);
}

int16_t Direction(int16_t dx, int16_t dy) {
  // Also keeps hi from being zero in the division below.
  if (dx == 0 && dy == 0) return 0;
  int32_t a = dx < 0 ? -int32_t(dx) : dx;
  int32_t b = dy < 0 ? -int32_t(dy) : dy;
  int32_t lo = a < b ? a : b;
  int32_t hi = a < b ? b : a;
  // Shorter side over longer side, so q stays within the table; the product is at most 32768 *
  // 1024 and fits 32 bits.
  int32_t q = lo * 1024 / hi;
  if (q > 1024) q = 1024;  // only for -32768, outside the contract
  int32_t t = ArcTanTab[size_t(q)];
  int32_t r;
  // t is the angle from the nearer axis, added to or taken from that axis's own angle; b < a means
  // the x axis is nearer. For (100, 50) q is 512 and t is 76, giving 76; (50, 100) gives 256 - 76
  // = 180 and (-100, 50) gives 512 - 76 = 436.
  if (dx > 0) {
    if (dy > 0) r = b < a ? t : 256 - t;
    else r = b < a ? 1024 - t : 768 + t;
  } else {
    if (dy > 0) r = b < a ? 512 - t : 256 + t;
    else r = b < a ? 512 + t : 768 - t;
  }
  return int16_t(r);
}

long double ArcTan2(long double y, long double x) { return std::atan2(y, x); }

// ---- Integer vectors ----

namespace {
using plat::Abs32;
int32_t Sq(int32_t v) { return plat::WrapMul(v, v); }
// The sum of squares has to stay below 2^31 for a true length. Two differences of 32,767 still fit
// (2,147,352,578); larger ones wrap before the root is taken.
int32_t RoundSqrt(int32_t sum) { return SafeRound(std::sqrt(static_cast<long double>(sum))); }
}  // namespace

TPos3 MakePos3(int32_t x, int32_t y, int32_t z) { return TPos3{x, y, z}; }
TPos3 MakeVec3(int32_t x, int32_t y, int32_t z) { return TPos3{x, y, z}; }
bool SamePos3(const TPos3& a, const TPos3& b) { return a == b; }

void ScalePos3(TPos3& p, int32_t k) {
  p.X = plat::WrapMul(p.X, k);
  p.Y = plat::WrapMul(p.Y, k);
  p.Z = plat::WrapMul(p.Z, k);
}

void DivPos3(TPos3& p, int32_t k) {
  if (k == 0) return;
  p.X = plat::Div(p.X, k);
  p.Y = plat::Div(p.Y, k);
  p.Z = plat::Div(p.Z, k);
}

// Leaves Y as it is and rounds through SafeRound, where DivPos3 divides all three and cuts toward
// zero.
TPos3 Pos3DivXZ(const TPos3& p, float f) {
  long double d = static_cast<long double>(f);
  return TPos3{SafeRound(static_cast<long double>(p.X) / d), p.Y, SafeRound(static_cast<long double>(p.Z) / d)};
}

TPos3 OffsetPos3(const TPos3& p, int32_t half, int32_t dz) {
  // half is halved again here: 32 moves X by 16.
  return TPos3{plat::WrapAdd(p.X, half / 2), p.Y, plat::WrapAdd(p.Z, dz)};
}

int32_t DistX(const TPos3& a, const TPos3& b) { return Abs32(plat::WrapSub(a.X, b.X)); }
int32_t DistZ(const TPos3& a, const TPos3& b) { return Abs32(plat::WrapSub(a.Z, b.Z)); }

int32_t ApproxDistXZ(const TPos3& a, const TPos3& b) {
  int32_t dx = DistX(a, b), dz = DistZ(a, b);
  int32_t m = dx < dz ? dx : dz;
  // The longer side plus about half the shorter, without a root: 30 and 40 give 70 - 15 = 55,
  // where the exact distance is 50.
  return plat::WrapSub(plat::WrapAdd(dx, dz), m / 2);
}

int32_t Distance3(const TPos3& a, const TPos3& b) {
  int32_t dx = plat::WrapSub(a.X, b.X), dy = plat::WrapSub(a.Y, b.Y), dz = plat::WrapSub(a.Z, b.Z);
  return RoundSqrt(plat::WrapAdd(plat::WrapAdd(Sq(dx), Sq(dy)), Sq(dz)));
}

int32_t DistanceXZ(const TPos3& a, const TPos3& b) {
  int32_t dx = plat::WrapSub(a.X, b.X), dz = plat::WrapSub(a.Z, b.Z);
  return RoundSqrt(plat::WrapAdd(Sq(dx), Sq(dz)));
}

int32_t Pos3Length(const TPos3& p) { return RoundSqrt(plat::WrapAdd(plat::WrapAdd(Sq(p.X), Sq(p.Y)), Sq(p.Z))); }

int32_t PointDistance(const TPoint& a, const TPoint& b) {
  int32_t dx = plat::WrapSub(a.X, b.X), dy = plat::WrapSub(a.Y, b.Y);
  return RoundSqrt(plat::WrapAdd(Sq(dx), Sq(dy)));
}

TRect BoundsToRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  return MakeRect(x, y, plat::WrapAdd(x, w), plat::WrapAdd(y, h));
}

// The absolute value makes a rectangle with Left and Right swapped give the same width.
int32_t RectWidthAbs(const TRect& r) { return Abs32(plat::WrapSub(r.Left, r.Right)); }

bool RectsOverlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

bool OnScreen(int32_t x, int32_t y, int32_t w, int32_t h) {
  const TRect me = MakeRect(x, y, plat::WrapAdd(x, w), plat::WrapAdd(y, h));
  const TRect clip = MakeRect(ScreenClip.Left, ScreenClip.Top, ScreenClip.Right, ScreenClip.Bottom);
  return RectsOverlap(me, clip);
}

int32_t MaxInt2(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinInt2(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t Clamp(int32_t v, int32_t max, int32_t min) {
  if (v > max) v = max;
  if (v < min) v = min;
  return v;
}

// ---- Text ----

std::string IntToStrZero(int32_t value, int32_t width) {
  std::string digits = std::to_string(value);
  // The sign is part of digits, so -5 in width 4 becomes "00-5". Text already wide enough is
  // returned uncut.
  int32_t pad = width - int32_t(digits.size());
  return pad > 0 ? std::string(size_t(pad), '0') + digits : digits;
}

std::string IntToWideDigits(int32_t value) {
  std::string out;
  // Widened to 64 bits so that the lowest 32-bit value can be negated.
  int64_t v = value;
  if (v < 0) {
    out += "\x81\x7C";  // full-width minus
    v = -v;
  }
  for (char c : std::to_string(v)) {
    out += char(130);
    out += char(79 + (c - '0'));
  }
  return out;
}

void TextOutBordered(TK5Canvas* canvas, int32_t x, int32_t y, const std::string& text, plat::ColorRef textColor,
                     plat::ColorRef borderColor, uint8_t align) {
  if (!canvas) return;
  canvas->SetBrushClear(true);
  int32_t w = 0;
  // Only right-aligned and centred text needs measuring.
  if (align & (4 | 1)) w = canvas->TextWidth(text);
  if (align & 4) x = 320 - w;
  if (align & 1) x = (320 - w) / 2;
  if (align & 2) x = 0;
  canvas->SetFontColor(borderColor);
  // Four copies, each one pixel off, make the border; the text itself has to come last to lie on
  // top of them.
  canvas->TextOut(x + 1, y, text);
  canvas->TextOut(x - 1, y, text);
  canvas->TextOut(x, y + 1, text);
  canvas->TextOut(x, y - 1, text);
  canvas->SetFontColor(textColor);
  canvas->TextOut(x, y, text);
}

// ---- Files ----

void ReadFileBlock(void* buffer, int32_t size, const std::string& fileName, int32_t offset) {
  // Refused before the casts below, which would turn a negative number into a huge unsigned one.
  if (size < 0 || offset < 0) throw plat::EInOutError("I/O error: read beyond end of file " + fileName);
  // Only the block is read, not the whole file.
  const int64_t got = plat::ReadFileAt(fileName, uint64_t(offset), buffer, size_t(size));
  if (got < 0) throw plat::EInOutError("I/O error: Cannot open file \"" + fileName + "\"");
  if (got < int64_t(size)) throw plat::EInOutError("I/O error: read beyond end of file " + fileName);
}

std::vector<std::string> LoadTextList(const std::string& name) {
  std::string path = TextDir + plat::ExtractFileName(name);
  std::vector<uint8_t> data = plat::ReadWholeFile(path);
  return plat::SplitLines(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool TryLoadTextList(const std::string& dir, const std::string& name, std::vector<std::string>& lines) {
  try {
    std::vector<uint8_t> data = plat::ReadWholeFile(dir + plat::ExtractFileName(name));
    // Assigned only once the read has succeeded, so a failed read leaves the caller's lines as
    // they were.
    lines = plat::SplitLines(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ListFiles(std::vector<std::string>& list, const std::string& dir, const std::string& ext) {
  const bool any = ext == "*";
  const std::string suffix = "." + ext;
  for (const plat::DirEntry& e : plat::ListDirectory(plat::ResolvePath(dir))) {
    if (e.isDirectory) continue;
    if (!any) {
      // The name must be longer than the suffix: for "map", a file called just ".map" is passed
      // over, and the substr below cannot start before the name.
      if (e.name.size() <= suffix.size()) continue;
      if (!plat::SameTextAscii(std::string_view(e.name).substr(e.name.size() - suffix.size()), suffix)) continue;
    }
    list.push_back(e.name);
  }
}

std::string ReadEnemyName(const std::string& fileName) {
  std::string path = EnemyDir + fileName;
  if (!plat::FileExists(path)) return "aodsfi";
  std::vector<uint8_t> data = plat::ReadWholeFile(path);
  // An existing file too short to hold the length byte gives an empty name, not the fallback for a
  // missing file. Past this test avail is at least 1, so avail - 1 cannot wrap.
  if (data.size() <= size_t(kEnemyNameOffset)) return "";
  size_t avail = data.size() - size_t(kEnemyNameOffset);
  if (avail > 32) avail = 32;
  size_t len = data[size_t(kEnemyNameOffset)];
  if (len > 31) len = 31;
  // One of the available bytes is the length itself. A file of 210 bytes has 6 from offset 204, so
  // at most 5 characters are taken, starting at 205.
  if (len > avail - 1) len = avail - 1;
  return std::string(reinterpret_cast<const char*>(data.data()) + kEnemyNameOffset + 1, len);
}

void WriteLog(const std::string& text, const std::string& fileName) {
  static bool warned = false;
  std::string line = text + "\r\n";
  // The append is tried on every call, even after a failure, so logging resumes once the file can
  // be written; only the warning is limited to one.
  if (!plat::AppendToFile(ExePath + fileName, line) && !warned) {
    warned = true;
    std::fprintf(stderr, "sidebrawl: cannot write the log %s%s; log lines are dropped\n", ExePath.c_str(),
                 fileName.c_str());
  }
}

// ---- Sound ----

void SetAllVolumes(int32_t v) {
  // Without a sound object there is nothing to set, and channels that come back null are passed
  // over.
  if (!GameDS) return;
  for (int i = 0; i < GameDS->ChannelCount(); ++i) {
    if (plat::ISoundChannel* ch = GameDS->Channel(i)) ch->SetVolume(v);
  }
}
