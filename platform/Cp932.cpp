#include "platform/Cp932.h"

#include <vector>

#include "platform/Cp932Table.h"

namespace plat {
namespace {

constexpr char16_t kNoChar = 0xFFFF;   // a code that decodes to nothing
constexpr uint16_t kNoCode = 0xFFFF;   // a character CP932 lacks
constexpr char32_t kReplacement = 0xFFFD;

// Both directions, built once from the compiled-in table.
struct Tables {
  std::vector<char16_t> dec = std::vector<char16_t>(0x10000, kNoChar);  // by code
  std::vector<uint16_t> enc = std::vector<uint16_t>(0x10000, kNoCode);  // by BMP character

  Tables() {
    for (const cp932::LinearRun& r : cp932::kLinearRuns) {
      char16_t c = r.start;
      for (uint32_t code = r.first; code <= r.last; ++code)
        if (cp932::IsTableCode(code)) dec[code] = c++;
    }
    size_t next = 0;
    for (const cp932::ListedRun& r : cp932::kListedRuns)
      for (uint32_t code = r.first; code <= r.last; ++code)
        if (cp932::IsTableCode(code) && next < cp932::kListedChars.size()) dec[code] = cp932::kListedChars[next++];
    for (uint32_t code = 0; code < dec.size(); ++code) {
      const char16_t c = dec[code];
      if (c == kNoChar) continue;
      if (enc[c] == kNoCode || (cp932::IsSecondChoice(enc[c]) && !cp932::IsSecondChoice(code))) enc[c] = uint16_t(code);
    }
    for (const cp932::Extra& e : cp932::kExtras) enc[e.ch] = e.code;
  }
};

const Tables& Table() {
  static const Tables t;
  return t;
}

bool IsDropped(char32_t c) {
  for (const cp932::ScalarRange& r : cp932::kDropped)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// The scalar of the well-formed UTF-8 sequence at s[i], and its length (0 when
// the bytes there are not one: overlong, a surrogate, beyond U+10FFFF, cut short).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c) {
  const uint8_t b = static_cast<uint8_t>(s[i]);
  size_t n;
  char32_t min;
  if (b < 0x80) { c = b; return 1; }
  if (b >= 0xC2 && b <= 0xDF) { n = 2; c = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { n = 4; c = b & 0x07; min = 0x10000; }
  else return 0;
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t t = static_cast<uint8_t>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return n;
}

// c is in the BMP: every character of the table is, and so is U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// Calls emit with the character of each code in order; a byte that starts no
// code (a lone or broken lead byte too) gives U+FFFD and decoding goes on with
// the byte after it.
template <class Emit>
void DecodeCp932(std::string_view s, Emit emit) {
  const Tables& t = Table();
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    if (IsLeadByte(b) && i + 1 < s.size()) {
      const char16_t c = t.dec[b << 8 | static_cast<uint8_t>(s[i + 1])];
      if (c != kNoChar) {
        emit(c);
        i += 2;
        continue;
      }
    }
    const char16_t c = t.dec[b];
    emit(c == kNoChar ? kReplacement : char32_t(c));
    ++i;
  }
}

}  // namespace

// A character CP932 lacks, or bytes that are not well-formed UTF-8, become one
// '?' together with the continuation bytes that follow.
std::string Cp932(std::string_view utf8) {
  const Tables& t = Table();
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    const size_t n = DecodeUtf8(utf8, i, c);
    const uint16_t code = n == 0 || c >= 0x10000 ? kNoCode : t.enc[c];
    if (code != kNoCode) {
      if (code > 0xFF) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
      i += n;
    } else if (n != 0 && IsDropped(c)) {
      i += n;
    } else {
      out += '?';
      for (++i; i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80;) ++i;
    }
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  DecodeCp932(cp932, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::u32string Cp932ToUtf32(std::string_view cp932) {
  std::u32string out;
  out.reserve(cp932.size());
  DecodeCp932(cp932, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    if (IsLeadByte(b)) { ++i; continue; }
    if (b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 32);
  }
  return out;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
  std::string ua = UpperAscii(a), ub = UpperAscii(b);
  size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = static_cast<uint8_t>(ua[i]), y = static_cast<uint8_t>(ub[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (ua.size() == ub.size()) return 0;
  return ua.size() < ub.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // Upper-casing keeps the length, so strings of unequal size can be rejected before a copy is
  // made.
  return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

size_t FileNameStart(std::string_view p) {
  size_t start = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(p[i]);
    // In 95 5C the second byte equals '\' but belongs to the character, so it must not count as a
    // separator.
    if (IsLeadByte(b)) { ++i; continue; }
    if (b == '\\' || b == '/') start = i + 1;
  }
  return start;
}

std::string ExtractFileName(std::string_view p) { return std::string(p.substr(FileNameStart(p))); }
std::string ExtractFilePath(std::string_view p) { return std::string(p.substr(0, FileNameStart(p))); }

}  // namespace plat
