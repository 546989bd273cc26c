// The compiled-in CP932 converter against the C library's "CP932" converter,
// in both directions, for every code and every scalar, and for broken input
// (replaced as the game always replaced it: '?' for a character or malformed
// UTF-8 sequence with its continuation bytes, U+FFFD for each byte that starts
// no CP932 code).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace {

// The C library's converter with the game's replacement rule, opened once.
class IconvReference {
 public:
  IconvReference(const char* to, const char* from, std::string replacement, bool utf8Input)
      : cd_(iconv_open(to, from)), replacement_(replacement), utf8Input_(utf8Input) {}
  ~IconvReference() {
    if (Open()) iconv_close(cd_);
  }
  IconvReference(const IconvReference&) = delete;
  IconvReference& operator=(const IconvReference&) = delete;
  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string operator()(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = buf.data();
      size_t dstLeft = buf.size();
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf.data(), dst);
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      out += replacement_;
      size_t step = 1;
      if (utf8Input_)
        while (step < srcLeft && (static_cast<uint8_t>(src[step]) & 0xC0) == 0x80) ++step;
      src += step;
      srcLeft -= step;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
  std::string replacement_;
  bool utf8Input_;
};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | c >> 6);
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | c >> 12);
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | c >> 18);
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

std::string Hex(std::string_view s) {
  std::string h;
  char b[4];
  for (char c : s) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<uint8_t>(c));
    h += b;
  }
  return h;
}

// Fixed pseudo-random bytes: the same every run.
std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

class Cp932Iconv : public testing::Test {
 protected:
  IconvReference toUtf8{"UTF-8", "CP932", "\xEF\xBF\xBD", false};
  IconvReference toUtf32{"UTF-32LE", "CP932", std::string("\xFD\xFF\0\0", 4), false};
  IconvReference toCp932{"CP932", "UTF-8", "?", true};

  void SetUp() override {
    ASSERT_TRUE(toUtf8.Open() && toUtf32.Open() && toCp932.Open()) << "the C library has no CP932 converter";
  }

  // Counts (and reports the first few of) the inputs where the directions differ.
  int decodeMismatches = 0, encodeMismatches = 0;
  void Decode(std::string_view in) {
    std::string u32;
    for (char32_t c : plat::Cp932ToUtf32(in)) u32 += {char(c), char(c >> 8), char(c >> 16), char(c >> 24)};
    const bool same = plat::Cp932ToUtf8(in) == toUtf8(in) && u32 == toUtf32(in);
    if (!same && ++decodeMismatches <= 5) ADD_FAILURE() << "decoding " << Hex(in.substr(0, 16));
  }
  void Encode(std::string_view in) {
    if (plat::Cp932(in) != toCp932(in) && ++encodeMismatches <= 5)
      ADD_FAILURE() << "encoding " << Hex(in.substr(0, 16));
  }
};

TEST_F(Cp932Iconv, EveryByteAndEveryPairDecodeAlike) {
  for (int b = 0; b < 0x100; ++b) Decode(std::string(1, char(b)));
  for (int lead = 0; lead < 0x100; ++lead)
    for (int trail = 0; trail < 0x100; ++trail) Decode(std::string{char(lead), char(trail)});
  // Runs of codes, broken pairs and lone lead bytes one after the other.
  for (uint32_t seed = 1; seed <= 64; ++seed) Decode(Bytes(1024, seed));
  EXPECT_EQ(decodeMismatches, 0);
}

TEST_F(Cp932Iconv, EveryScalarEncodesAlike) {
  for (char32_t c = 0; c < 0x110000; ++c)
    if (c < 0xD800 || c >= 0xE000) Encode(Utf8(c));
  EXPECT_EQ(encodeMismatches, 0);
  // Whatever decodes encodes to a code that decodes to it again.
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string utf8 = plat::Cp932ToUtf8(std::string{char(lead), char(trail)});
      if (utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;
      EXPECT_EQ(plat::Cp932ToUtf8(plat::Cp932(utf8)), utf8) << lead << " " << trail;
    }
}

TEST_F(Cp932Iconv, MalformedUtf8IsReplacedAlike) {
  // Every one- and two-byte string; three- and four-byte sequences with every
  // lead and second byte (surrogates, overlong forms, beyond U+10FFFF, cut short).
  for (int a = 0; a < 0x100; ++a) {
    Encode(std::string(1, char(a)));
    for (int b = 0; b < 0x100; ++b) {
      Encode(std::string{char(a), char(b)});
      if (a < 0xE0) continue;
      for (char c : {'\x80', '\xBF', 'A', '\xC3'}) {
        Encode(std::string{char(a), char(b), c});
        Encode(std::string{char(a), char(b), c, '\x80'});
        Encode(std::string{char(a), char(b), c, '\x80', '\x80'});
      }
    }
  }
  // Valid text with broken bytes among it.
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    std::string s = Bytes(512, seed);
    for (size_t i = 0; i < s.size(); i += 7) s.replace(i, 1, Utf8(0x3042 + (s[i] & 0x3F)));
    Encode(s);
  }
  EXPECT_EQ(encodeMismatches, 0);
}

}  // namespace
