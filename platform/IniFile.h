// Windows-style INI file: sections and keys matched ignoring ASCII case;
// writing a value keeps every other line of the file as it was. Integers are
// read as the original did: a value that is not a number gives the default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class IniFile {
 public:
  // Reads the file when it exists (a missing or unreadable file is empty).
  // NUL bytes in it are left out; the lines around them are kept.
  explicit IniFile(std::string path);
  const std::string& Path() const { return path_; }
  // NUL bytes the file held (a damaged file): left out when it was read.
  size_t NulBytes() const { return nulBytes_; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  // "0" is false, any other number true; not a number gives the default.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Writes the file atomically; throws EFOpenError on failure.
  void Save() const;
  // The file's text as it would be saved (CR LF line ends); lines that are no
  // section, key, comment or blank line are left out.
  std::string Text() const;

 private:
  int FindSection(const std::string& section) const;           // line index or -1
  int FindKey(int sectionLine, const std::string& key) const;  // line index or -1
  std::string path_;
  std::vector<std::string> lines_;
  size_t nulBytes_ = 0;
};

}  // namespace plat
