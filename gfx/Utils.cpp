/*
 * Rounds, truncates and computes sines and cosines independently of the caller's rounding mode,
 * and routes log and debug text. Rounded and truncated values pass through Saturate before they
 * become 32-bit integers. Both text channels keep their sink in a function-local static, which the
 * setters replace and the output functions consult on every call.
 */
#include "gfx/Utils.h"

#include <cfenv>
#include <cmath>

namespace k5 {
namespace {

// Runs f under round-to-nearest and restores the caller's mode and flags.
template <class F>
auto WithDefaultFpu(F f) {
  int mode = std::fegetround();
  std::fenv_t env;
  // Saves the environment, clears the flags and keeps floating-point exceptions from trapping
  // while f runs.
  std::feholdexcept(&env);
  std::fesetround(FE_TONEAREST);
  auto r = f();
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&env);
  std::fesetround(mode);
  return r;
}

// NaN fails both range comparisons, so it is tested first; the bounds keep the cast defined: 3e9
// gives INT32_MAX.
int32_t Saturate(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return INT32_MAX;
  if (v <= -2147483648.0L) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t SafeRound(long double value) {
  // nearbyintl depends on the rounding mode only and raises nothing: under
  // the default mode it needs no reset.
  if (std::fegetround() == FE_TONEAREST) return Saturate(std::nearbyintl(value));
  return WithDefaultFpu([&] { return Saturate(std::nearbyintl(value)); });
}

// Truncation does not depend on the floating-point mode.
int32_t SafeTrunc(long double value) { return Saturate(std::truncl(value)); }

long double SafeCos(long double radians) {
  return WithDefaultFpu([&] { return std::cos(radians); });
}

long double SafeSin(long double radians) {
  return WithDefaultFpu([&] { return std::sin(radians); });
}

}  // namespace k5

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace k5 {

// Unsigned subtraction wraps where signed would overflow; Left 30 and Right 10 give W -20.
TK5XYWHRect RectToXYWH(const TRect& r) {
  return TK5XYWHRect{r.Left, r.Top, int32_t(uint32_t(r.Right) - uint32_t(r.Left)),
                     int32_t(uint32_t(r.Bottom) - uint32_t(r.Top))};
}

std::string LastErrorText() { return std::strerror(errno); }

EK5Exception EK5Exception::CreateLastError(const std::string& msg) {
  return EK5Exception(msg + "\r\nLastError: " + LastErrorText());
}

namespace {
LogSink& TheLogSink() {
  static LogSink sink;
  return sink;
}
LogSink& TheDebugSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void SetLogSink(LogSink sink) { TheLogSink() = std::move(sink); }

void LogLine(const std::string& text) {
  if (TheLogSink()) {
    TheLogSink()(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void SetDebugSink(LogSink sink) { TheDebugSink() = std::move(sink); }

// A sink takes precedence over K5_DEBUG; with neither, the text is dropped.
void DebugOutput(const std::string& text) {
  if (TheDebugSink()) {
    TheDebugSink()(text);
  } else if (std::getenv("K5_DEBUG") != nullptr) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace k5
