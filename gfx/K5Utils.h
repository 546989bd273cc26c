// Value helpers of the 2D library used by the whole game: rounding,
// truncation and trigonometry computed in extended precision under the
// default rounding mode, whatever the caller left in the floating-point unit.
#pragma once
#include <cstdint>

namespace k5 {

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
// Out-of-range values saturate; NaN gives 0.
int32_t SafeRound(long double value);
// Integer part towards zero; out-of-range values saturate; NaN gives 0.
int32_t SafeTrunc(long double value);
long double SafeCos(long double radians);
long double SafeSin(long double radians);

}  // namespace k5

using k5::SafeCos;
using k5::SafeRound;
using k5::SafeSin;
using k5::SafeTrunc;
