/*
 * Pins SafeRound and SafeTrunc at ties, out-of-range values, NaN and under a changed rounding
 * mode.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "gfx/Utils.h"

TEST(SafeRound, TiesGoToTheEvenNeighbour) {
  struct Case { long double v; int32_t want; } cases[] = {
      {2.5L, 2}, {3.5L, 4}, {-0.5L, 0}, {-1.5L, -2}, {0.49999L, 0}, {1e20L, INT32_MAX}, {-1e20L, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(SafeRound(c.v), c.want) << double(c.v);
  EXPECT_EQ(SafeRound(NAN), 0);
}

TEST(SafeRound, IgnoresTheCallersRoundingModeAndRestoresIt) {
  std::fesetround(FE_UPWARD);
  EXPECT_EQ(SafeRound(2.5L), 2);
  EXPECT_EQ(SafeTrunc(-2.7L), -2);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The rounding mode outlives the test, so later tests on this thread would inherit FE_UPWARD.
  std::fesetround(FE_TONEAREST);
}
