// Comma-text and line splitting never read outside their input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plat::SplitCommaText(text);
  plat::SplitLines(text);
  return 0;
}
