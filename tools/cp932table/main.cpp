// cp932table OUT.cpp: writes the CP932 conversion table that platform/Cp932.cpp
// compiles in, as the C library's "CP932" converter maps every single byte,
// every lead/trail pair and every Unicode scalar. Exits non-zero, before
// writing, when the converter is missing, or when its encoding is not the
// inverse of its decoding under the rule platform/Cp932.cpp applies (the
// lowest code of a character, rows 0xED-0xEE last: IsSecondChoice);
// characters encoded but never decoded are listed, and so are the scalars the
// converter drops without a word.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Cp932Table.h"

namespace {

using plat::IsLeadByte;
using plat::cp932::IsSecondChoice;
using plat::cp932::IsTableCode;

constexpr uint32_t kNone = 0xFFFFFFFF;

// One converter of the C library, opened once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // All of `in` converted, or nothing when the converter stops on any of it.
  std::optional<std::string> Run(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[64];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(buf, dst);
  }

 private:
  iconv_t cd_;
};

// The one character the bytes decode to, or kNone.
uint32_t DecodeOne(Converter& dec, std::string_view bytes) {
  std::optional<std::string> u = dec.Run(bytes);
  if (!u || u->size() != 4) return kNone;
  uint32_t c = 0;
  for (int k = 3; k >= 0; --k) c = (c << 8) | static_cast<uint8_t>((*u)[k]);
  return c;
}

struct Run {
  uint32_t first, last, count;
  bool consecutive;
};

struct Table {
  std::vector<uint32_t> dec = std::vector<uint32_t>(0x10000, kNone);  // by code
  std::vector<Run> runs;
  std::vector<std::pair<uint32_t, uint32_t>> extras;  // character, code
  std::vector<std::pair<uint32_t, uint32_t>> dropped;  // first, last scalar
};

void ReadDecoding(Table& t) {
  Converter dec("UTF-32LE", "CP932");
  for (unsigned b = 0; b < 0x100; ++b) {
    t.dec[b] = DecodeOne(dec, std::string(1, static_cast<char>(b)));
    if ((t.dec[b] == kNone) != (IsLeadByte(b) || b == 0x80 || b == 0xA0 || b >= 0xFD))
      throw std::runtime_error("unexpected single byte " + std::to_string(b));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const uint32_t c = DecodeOne(dec, std::string_view(pair, 2));
      if (c != kNone && (c == 0 || c >= 0xFFFF || (c >= 0xD800 && c < 0xE000)))
        throw std::runtime_error("a pair decodes outside the BMP's characters");
      if (c != kNone && !IsTableCode(lead << 8 | trail))
        throw std::runtime_error("a pair with trail byte " + std::to_string(trail) + " decodes");
      t.dec[lead << 8 | trail] = c;
    }
  }
  // Each stretch of codes that decode is cut into runs: consecutive characters
  // for 16 codes or more make a run of their own, the rest are listed.
  constexpr uint32_t kLinearAtLeast = 16;
  std::vector<uint32_t> stretch;
  auto cut = [&] {
    for (size_t i = 0; i < stretch.size();) {
      size_t j = i + 1;
      while (j < stretch.size() && t.dec[stretch[j]] == t.dec[stretch[j - 1]] + 1) ++j;
      const bool linear = j - i >= kLinearAtLeast || (i == 0 && j == stretch.size());
      if (linear || i == 0 || t.runs.back().consecutive) {
        t.runs.push_back({stretch[i], stretch[j - 1], uint32_t(j - i), linear});
      } else {
        t.runs.back().last = stretch[j - 1];
        t.runs.back().count += uint32_t(j - i);
      }
      i = j;
    }
    stretch.clear();
  };
  for (uint32_t code = 0; code < 0x10000; ++code) {
    if (!IsTableCode(code)) continue;
    if (t.dec[code] != kNone) stretch.push_back(code);
    else cut();
  }
  cut();
}

// Checks the converter's encoding of every scalar against the rule and
// gathers the extras and the dropped scalars.
void ReadEncoding(Table& t) {
  std::vector<uint32_t> enc(0x10000, kNone);
  for (uint32_t code = 0; code < 0x10000; ++code) {
    const uint32_t c = t.dec[code];
    if (c == kNone) continue;
    if (enc[c] == kNone || (IsSecondChoice(enc[c]) && !IsSecondChoice(code))) enc[c] = code;
  }
  Converter cv("CP932", "UTF-32LE");
  for (uint32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const char in[4] = {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16), 0};
    std::optional<std::string> out = cv.Run(std::string_view(in, 4));
    const uint32_t ruled = c < 0x10000 ? enc[c] : kNone;
    if (out && out->empty()) {
      if (ruled != kNone) throw std::runtime_error("a decoded character is dropped: " + std::to_string(c));
      if (!t.dropped.empty() && t.dropped.back().second + 1 == c) t.dropped.back().second = c;
      else t.dropped.push_back({c, c});
      continue;
    }
    uint32_t code = kNone;
    if (out) {
      code = 0;
      for (char b : *out) code = (code << 8) | static_cast<uint8_t>(b);
      if (out->size() > 2 || c >= 0x10000) throw std::runtime_error("unexpected encoding of " + std::to_string(c));
    }
    if (ruled == code) continue;
    if (ruled != kNone) throw std::runtime_error("the rule picks another code for " + std::to_string(c));
    t.extras.push_back({c, code});
  }
}

// Characters written as they are in the literal; the rest as \u escapes (so
// no editor's normalisation or invisible character can change the table).
bool Plain(uint32_t c) {
  return (c >= 0x0391 && c <= 0x03C9) || (c >= 0x0401 && c <= 0x0451) || (c >= 0x3001 && c <= 0x30FF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9F);
}

void AppendUtf8(std::string& s, uint32_t c) {
  if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  s += static_cast<char>(0x80 | (c & 0x3F));
}

std::string Hex(uint32_t v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%0*X", digits, v);
  return b;
}

// `items` as lines of at most `perLine` entries.
std::string Lines(const std::vector<std::string>& items, size_t perLine) {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) {
    s += i % perLine == 0 ? "    " : " ";
    s += items[i] + ",";
    if (i % perLine == perLine - 1 || i + 1 == items.size()) s += "\n";
  }
  return s;
}

std::string Source(const Table& t) {
  std::vector<std::string> linear, listed, extras, dropped;
  std::string chars;
  size_t listedCount = 0;
  for (const Run& r : t.runs) {
    if (r.consecutive) {
      linear.push_back("{" + Hex(r.first, 4) + ", " + Hex(r.last, 4) + ", " + Hex(t.dec[r.first], 4) + "}");
      continue;
    }
    listed.push_back("{" + Hex(r.first, 4) + ", " + Hex(r.last, 4) + "}");
    // Lines of 32 characters, each with the code of its first.
    uint32_t code = r.first, lineCode = 0;
    std::string line;
    for (uint32_t i = 0; i < r.count; ++i, ++code) {
      while (!IsTableCode(code)) ++code;
      if (i % 32 == 0) lineCode = code;
      const uint32_t c = t.dec[code];
      if (Plain(c)) AppendUtf8(line, c);
      else line += "\\u" + Hex(c, 4).substr(2);
      if (i % 32 == 31 || i + 1 == r.count) {
        chars += "    u\"" + line + "\"  // " + Hex(lineCode, 4) + "\n";
        line.clear();
      }
    }
    listedCount += r.count;
  }
  for (const auto& [c, code] : t.extras) extras.push_back("{" + Hex(c, 4) + ", " + Hex(code, 4) + "}");
  for (const auto& [first, last] : t.dropped) dropped.push_back("{" + Hex(first, 5) + ", " + Hex(last, 5) + "}");
  return "// CP932 <-> Unicode as the C library's \"CP932\" converter maps them.\n"
         "// Written by tools/cp932table (cp932table platform/Cp932Table.cpp): do not edit.\n"
         "#include \"platform/Cp932Table.h\"\n\n"
         "namespace plat::cp932 {\nnamespace {\n\n"
         "const LinearRun linearRuns[] = {\n" + Lines(linear, 3) + "};\n\n"
         "const ListedRun listedRuns[] = {\n" + Lines(listed, 4) + "};\n\n"
         "const char16_t listedChars[" + std::to_string(listedCount + 1) + "] =\n" + chars + ";\n\n"
         "const Extra extras[] = {\n" + Lines(extras, 4) + "};\n\n"
         "const ScalarRange dropped[] = {\n" + Lines(dropped, 4) + "};\n\n"
         "}  // namespace\n\n"
         "constinit const std::span<const LinearRun> kLinearRuns{linearRuns};\n"
         "constinit const std::span<const ListedRun> kListedRuns{listedRuns};\n"
         "constinit const std::u16string_view kListedChars{listedChars, " + std::to_string(listedCount) + "};\n"
         "constinit const std::span<const Extra> kExtras{extras};\n"
         "constinit const std::span<const ScalarRange> kDropped{dropped};\n\n"
         "}  // namespace plat::cp932\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp932table OUT.cpp\n");
    return 2;
  }
  try {
    Table t;
    ReadDecoding(t);
    ReadEncoding(t);
    const std::string src = Source(t);
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) throw std::runtime_error(std::string("cannot create ") + argv[1]);
    const bool ok = std::fwrite(src.data(), 1, src.size(), f) == src.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cp932table: %s\n", e.what());
    return 1;
  }
  return 0;
}
