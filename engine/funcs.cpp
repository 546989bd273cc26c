/*
 * Reads blocks and text lists from files and appends log lines: the readers load a whole file and
 * report failure by exception, while the log writer carries on after a failed append and warns
 * about the first one only.
 */
#include "engine/funcs.h"

#include <cstdio>
#include <cstring>

#include "engine/globalUni.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/StringList.h"

void ReadFileBlock(void* buffer, int32_t size, const std::string& fileName, int32_t offset) {
  std::vector<uint8_t> data;
  try {
    data = plat::ReadWholeFile(fileName);
  } catch (const plat::Exception& e) {
    throw plat::EInOutError("I/O error: " + e.Message());
  }
  // The sign tests come first, because a cast would turn a negative into a huge number; the 64-bit
  // sum then cannot wrap.
  if (size < 0 || offset < 0 || uint64_t(offset) + uint64_t(size) > data.size())
    throw plat::EInOutError("I/O error: read beyond end of file " + fileName);
  if (size > 0) std::memcpy(buffer, data.data() + offset, size_t(size));
}

std::vector<std::string> LoadTextList(const std::string& name) {
  std::string path = TextDir + plat::ExtractFileName(name);
  std::vector<uint8_t> data = plat::ReadWholeFile(path);
  return plat::SplitLines(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void WriteLog(const std::string& text, const std::string& fileName) {
  static bool warned = false;
  std::string line = text + "\r\n";
  if (!plat::AppendToFile(ExePath + fileName, line) && !warned) {
    warned = true;
    std::fprintf(stderr, "sidebrawl: cannot write the log %s%s; log lines are dropped\n", ExePath.c_str(),
                 fileName.c_str());
  }
}
