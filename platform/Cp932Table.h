// The compiled-in CP932 conversion table (Cp932Table.cpp, written by tools/cp932table).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace plat::cp932 {

// A double-byte code's trail byte is 0x40-0x7E or 0x80-0xFC; a run of codes
// first .. last goes on across the codes with any other trail byte.
constexpr bool IsTableCode(uint32_t code) {
  const uint32_t trail = code & 0xFF;
  return code <= 0xFF || (trail >= 0x40 && trail <= 0xFC && trail != 0x7F);
}

// Rows 0xED-0xEE repeat characters of rows 0xFA-0xFC: they decode, but a
// character is encoded to the lowest of its codes outside these rows, and to
// the lowest of all only when it has no other.
constexpr bool IsSecondChoice(uint32_t code) { return (code >> 8) == 0xED || (code >> 8) == 0xEE; }

// The codes of first .. last decode to start, start + 1, ...
struct LinearRun {
  uint16_t first, last;
  char16_t start;
};
// The codes of first .. last decode to the next characters of kListedChars.
struct ListedRun {
  uint16_t first, last;
};
// A character that encodes to code but is not what code decodes to.
struct Extra {
  char16_t ch;
  uint16_t code;
};
// Scalars first .. last, which encode to nothing at all.
struct ScalarRange {
  char32_t first, last;
};

// Every code that decodes is in exactly one run, and every code of a run
// decodes; a single byte is a code < 0x100, a lead/trail pair lead * 0x100 + trail.
extern const std::span<const LinearRun> kLinearRuns;
extern const std::span<const ListedRun> kListedRuns;
extern const std::u16string_view kListedChars;
extern const std::span<const Extra> kExtras;
extern const std::span<const ScalarRange> kDropped;

}  // namespace plat::cp932
