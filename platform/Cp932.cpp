/*
 * Converts text between UTF-8 and CP932 through iconv, and handles CP932 byte strings without
 * converting them. Both directions share one loop that substitutes bad input and carries on, and
 * the UTF-32 form is decoded from the UTF-8 result. The string and path helpers step over
 * double-byte characters as pairs, because a trail byte can have the value of a letter or a
 * backslash.
 */
#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace plat {
namespace {

// Converts with iconv; invalid input sequences are replaced one byte at a time.
std::string Convert(const char* to, const char* from, std::string_view in, const char* replacement,
                    size_t badStep) {
  iconv_t cd = iconv_open(to, from);
  // Without a converter the input bytes come back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf.data(), dst);
    if (r == static_cast<size_t>(-1)) {
      // The output so far is already appended and src has moved on, so the loop resumes with the
      // whole buffer free.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated at the end): skip the bad input.
      out += replacement;
      size_t step = badStep;
      if (step > srcLeft) step = srcLeft;
      // For UTF-8 input skip a whole encoded character.
      if (badStep == 0) {
        // The bytes E3 81 82 give step 3 and so one replacement, not three.
        step = 1;
        while (step < srcLeft && (static_cast<uint8_t>(src[step]) & 0xC0) == 0x80) ++step;
      }
      src += step;
      srcLeft -= step;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", 0); }

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::u32string Cp932ToUtf32(std::string_view cp932) {
  std::string u8 = Cp932ToUtf8(cp932);
  std::u32string out;
  out.reserve(u8.size());
  for (size_t i = 0; i < u8.size();) {
    uint8_t c = static_cast<uint8_t>(u8[i]);
    char32_t cp;
    size_t n;
    // E3 81 82 has n = 3 and starts with cp = 3; the two trail bytes make it 0xC1, then 0x3042.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    if (i + n > u8.size()) break;
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(u8[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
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
