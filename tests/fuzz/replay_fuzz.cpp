// The replay reader refuses damaged files with its own error, never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/sb_replay_fuzz_" + std::to_string(getpid()) + ".rec";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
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
