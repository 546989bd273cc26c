/*
 * Splits text into lines or comma-separated entries, and joins lines again for saving. Both
 * splitters first cut the text at a NUL.
 */
#include "platform/StringList.h"

#include <cstdint>

namespace plat {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    lines.emplace_back(text.substr(start, i - start));
    // CR then LF counts as one terminator, but LF then CR as two: "a\n\rb" gives "a", an empty
    // line and "b".
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> out;
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  // Reading past the end gives 0, which is neither blank nor above ' ', so the scanning loops stop
  // there without bound checks of their own.
  auto at = [&](size_t i) -> uint8_t { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
  auto isBlank = [](uint8_t c) { return c >= 1 && c <= ' '; };
  size_t p = 0;
  while (isBlank(at(p))) ++p;
  while (p < text.size()) {
    std::string s;
    if (at(p) == '"') {
      ++p;
      for (;;) {
        if (p >= text.size()) break;  // unterminated: the rest
        if (at(p) == '"') {
          if (at(p + 1) == '"') { s += '"'; p += 2; continue; }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      size_t start = p;
      while (at(p) > ' ' && at(p) != ',') ++p;
      s.assign(text.substr(start, p - start));
    }
    out.push_back(std::move(s));
    while (isBlank(at(p))) ++p;
    if (at(p) == ',') {
      // After "a," this reaches the end and the outer loop stops, so a last comma adds no empty
      // entry.
      do { ++p; } while (isBlank(at(p)));
    }
  }
  return out;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) { out += l; out += "\r\n"; }
  return out;
}

}  // namespace plat
