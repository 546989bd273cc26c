// Value helpers of the 2D library used by the whole game: rounding,
// truncation and trigonometry computed in extended precision under the
// default rounding mode, whatever the caller left in the floating-point unit;
// points and rectangles; the library's exception base; its log hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace k5 {

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
// Out-of-range values saturate; NaN gives 0.
int32_t SafeRound(long double value);
// Integer part towards zero; out-of-range values saturate; NaN gives 0.
int32_t SafeTrunc(long double value);
long double SafeCos(long double radians);
long double SafeSin(long double radians);

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom exclusive.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The rectangle of every engine call.
struct TK5XYWHRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const TK5XYWHRect&, const TK5XYWHRect&) = default;
};

// Resizable array of 32-bit integers; surfaces hand out references to their own.
using TK5IntegerDynArray = std::vector<int32_t>;

inline TPoint MakePoint(int32_t x, int32_t y) { return TPoint{x, y}; }
inline TRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRect{left, top, right, bottom};
}
inline TK5XYWHRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return TK5XYWHRect{x, y, w, h}; }
TK5XYWHRect RectToXYWH(const TRect& r);

// Text of the calling thread's last system error (errno).
std::string LastErrorText();

// The library's exception base; messages are CP932 byte strings.
class EK5Exception : public plat::Exception {
 public:
  using plat::Exception::Exception;
  // Msg + CR LF + "LastError: " + LastErrorText().
  static EK5Exception CreateLastError(const std::string& msg);
};

// Where the library's log lines go ("ERR:..." lines of the cache writer).
// Without a sink they go to standard error.
using LogSink = std::function<void(const std::string&)>;
void SetLogSink(LogSink sink);
void LogLine(const std::string& text);

// Debug output (build timings): written to standard error while the
// environment variable K5_DEBUG is set, or to the debug sink when one is set.
void SetDebugSink(LogSink sink);
void DebugOutput(const std::string& text);

}  // namespace k5

using k5::EK5Exception;
using k5::MakePoint;
using k5::MakeRect;
using k5::MakeXYWH;
using k5::RectToXYWH;
using k5::SafeCos;
using k5::SafeRound;
using k5::SafeSin;
using k5::SafeTrunc;
using k5::TK5IntegerDynArray;
using k5::TK5XYWHRect;
