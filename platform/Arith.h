// Exact 32-bit integer arithmetic with the wrap-around semantics of the game's
// original integer type. Signed overflow is undefined in C++, so every
// computation that may overflow goes through these helpers.
#pragma once
#include <cstdint>

namespace plat {

constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Magnitude with the wrap: Abs32(INT32_MIN) is INT32_MIN.
constexpr int32_t Abs32(int32_t v) { return v < 0 ? WrapNeg(v) : v; }

// Logical right shift of the 32-bit pattern (C++ >> is arithmetic on negatives).
constexpr int32_t Shr(int32_t v, unsigned n) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) >> (n & 31u));
}
// Left shift of the 32-bit pattern, wrapping.
constexpr int32_t Shl(int32_t v, unsigned n) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << (n & 31u));
}

// Truncating division and remainder with the dividend's sign. INT32_MIN div -1
// wraps to INT32_MIN instead of trapping; division by zero yields 0 (callers
// that can divide by zero test for it first, as the game does).
constexpr int32_t Div(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapNeg(a);
  return a / b;
}
constexpr int32_t Mod(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

}  // namespace plat
