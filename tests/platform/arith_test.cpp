/*
 * Checks 32-bit arithmetic at its overflow and sign edges, then length-prefixed strings and
 * bounds-checked reads over raw bytes.
 */
#include <gtest/gtest.h>

#include "platform/Arith.h"
#include "platform/Bytes.h"
#include "platform/Errors.h"

TEST(Arith, WrapsLikeThe32BitOriginal) {
  EXPECT_EQ(plat::WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(plat::WrapMul(134775813, 134775813), int32_t(uint32_t(134775813u) * 134775813u));
  EXPECT_EQ(plat::WrapNeg(INT32_MIN), INT32_MIN);
}

TEST(Arith, ShrIsLogicalDivTruncatesModKeepsDividendSign) {
  EXPECT_EQ(plat::Shr(-2, 1), 0x7FFFFFFF);
  // All 32 bits are set; four survive the shift, giving 15, not an arithmetic shift's -1.
  EXPECT_EQ(plat::Shr(-1, 28), 15);
  EXPECT_EQ(plat::Div(-7, 2), -3);
  EXPECT_EQ(plat::Mod(-7, 2), -1);
  // The quotient 2^31 exceeds INT32_MAX, and the built-in division would be undefined here.
  EXPECT_EQ(plat::Div(INT32_MIN, -1), INT32_MIN);
}

TEST(Bytes, ShortStringClampsAnOversizedLengthByte) {
  uint8_t rec[6] = {200, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(plat::GetShortString(rec, 5), "abcde");
  uint8_t out[6];
  plat::PutShortString(out, 5, "toolongtext");
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(plat::GetShortString(out, 5), "toolo");
}

TEST(Bytes, ReaderRefusesToReadPastTheEnd) {
  uint8_t d[6] = {1, 0, 0, 0, 0xFF, 0xFF};
  plat::ByteReader r(d, sizeof d);
  EXPECT_EQ(r.I32(), 1);
  EXPECT_EQ(r.I16(), -1);
  // I32 and I16 consumed all six bytes, so one more throws.
  EXPECT_THROW(r.U8(), plat::EInOutError);
  EXPECT_THROW(r.Seek(7), plat::EInOutError);
}
