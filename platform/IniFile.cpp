/*
 * Keeps an INI file in memory as a list of text lines and searches that list again on every read
 * and write, with no parsed table beside it. The constructor fills the list, the read methods find
 * a section line and then a key line below it, and the write methods replace or insert a single
 * line. Integers and booleans pass through the string methods. Changes reach the disk only when
 * Save is called.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/StringList.h"

namespace plat {
namespace {

// The cast to uint8_t matters: where char is signed, CP932 bytes from 0x80 up would be negative,
// compare below ' ' and be cut off.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<uint8_t>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<uint8_t>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Text after the first ']' is ignored, so "[ Main ] x" yields "Main". A null name asks only
// whether the line is a header.
bool IsSectionLine(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = Trim(t.substr(1, close - 1));
  return true;
}

// Parses a decimal or $hex integer as the original's StrToIntDef did.
bool ParseInt(const std::string& text, int32_t* out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '-' || t[i] == '+') { neg = t[i] == '-'; ++i; }
  int base = 10;
  if (i < t.size() && t[i] == '$') { base = 16; ++i; }
  else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) { base = 16; i += 2; }
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checking after each digit keeps v small enough that the next multiplication cannot overflow
    // int64_t. The decimal limit is one above INT32_MAX so that -2147483648 can get through.
    if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
  }
  if (neg) v = -v;
  // Refuses +2147483648, which the loop let pass. Hex skips this test and wraps to 32 bits, so
  // $FFFFFFFF gives -1.
  if (base == 10 && (v > INT32_MAX || v < INT32_MIN)) return false;
  *out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  try {
    if (FileExists(path_)) {
      std::vector<uint8_t> d = ReadWholeFile(path_);
      // A NUL byte would end the text there, and the next save would drop
      // every line after it: NUL bytes are left out, the lines kept.
      const size_t before = d.size();
      d.erase(std::remove(d.begin(), d.end(), uint8_t(0)), d.end());
      nulBytes_ = before - d.size();
      lines_ = SplitLines(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    }
  } catch (const Exception&) {
    lines_.clear();
    nulBytes_ = 0;
  }
}

// With duplicate sections the first one wins, for reads and writes alike.
int IniFile::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (IsSectionLine(lines_[i], &name) && SameTextAscii(name, section)) return int(i);
  return -1;
}

// Stops at the next header, so a key of a later section is never returned. A commented line such
// as ";a=1" has the key ";a" and does not match "a".
int IniFile::FindKey(int sectionLine, const std::string& key) const {
  for (size_t i = size_t(sectionLine) + 1; i < lines_.size(); ++i) {
    if (IsSectionLine(lines_[i], nullptr)) break;
    size_t eq = lines_[i].find('=');
    if (eq == std::string::npos) continue;
    if (SameTextAscii(Trim(lines_[i].substr(0, eq)), key)) return int(i);
  }
  return -1;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  int s = FindSection(section);
  if (s < 0) return def;
  int k = FindKey(s, key);
  if (k < 0) return def;
  const std::string& l = lines_[size_t(k)];
  // Splits at the first '=', as FindKey does, so "a = b=c" reads as "b=c".
  return Trim(l.substr(l.find('=') + 1));
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  int32_t v;
  // v is set only when ParseInt succeeds, and is read only then. A missing key ends in def just as
  // unparsable text does.
  return ParseInt(ReadString(section, key, ""), &v) ? v : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  std::string line = key + "=" + value;
  int s = FindSection(section);
  if (s < 0) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
    return;
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    // The whole line is replaced, so the key takes the caller's spelling and any blanks around '='
    // go.
    lines_[size_t(k)] = line;
    return;
  }
  // After the section's last non-blank line.
  size_t at = size_t(s) + 1;
  // With a header at 0, a key at 1, a blank at 2 and the next header at 3, at becomes 2 and the
  // new key goes above the blank. In an empty section it stays right below the header.
  for (size_t i = at; i < lines_.size() && !IsSectionLine(lines_[i], nullptr); ++i)
    if (!Trim(lines_[i]).empty()) at = i + 1;
  lines_.insert(lines_.begin() + std::ptrdiff_t(at), line);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  // Lines that are neither a section, a key, a comment nor blank are dropped,
  // so a damaged file is written back clean.
  std::vector<std::string> kept;
  for (const std::string& l : lines_) {
    std::string t = Trim(l);
    // The tests run on the trimmed copy, but the line is kept with its original indentation.
    if (t.empty() || t[0] == ';' || t[0] == '#' || IsSectionLine(l, nullptr) || t.find('=') != std::string::npos)
      kept.push_back(l);
  }
  return JoinLinesCrLf(kept);
}

// Lines dropped by Text stay in lines_, since saving does not alter the object.
void IniFile::Save() const {
  std::string t = Text();
  WriteFileAtomic(path_, t.data(), t.size());
}

}  // namespace plat
