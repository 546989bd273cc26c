// The replay reader refuses damaged files with its own error, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ReplayFile.h"
#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::TempDir dir;  // removed at exit
  static const std::string path = dir / "RE_000.rec";
  dir.Write("RE_000.rec", std::string(reinterpret_cast<const char*>(data), size));
  try {
    ReadReplayFile(path);
  } catch (const EReplayError&) {
  }
  try {
    ReadReplayHeader(path);
  } catch (const EReplayError&) {
  }
  return 0;
}
