// Not fuzzed: scripts/fuzz.sh gives it one input of each kind of fault and
// requires each run to stop with the input saved, so that a fuzz build which
// would only print a report and go on fails the script. Inputs: "ub" (signed
// overflow), "heap" (a read past a heap block), "leak" (a block never freed).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
volatile int32_t Sink = 0;
char* volatile Lost = nullptr;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in == "ub") {
    const int32_t big = Sink + INT32_MAX;
    Sink = big + int32_t(size);
  } else if (in == "heap") {
    // A size the compiler cannot see, so that AddressSanitizer reports the
    // read (not UBSan's object-size check).
    volatile size_t n = size;
    char* block = new char[n]();
    Sink = block[n];
    delete[] block;
  } else if (in == "leak") {
    Lost = new char[16];
    Lost = nullptr;
  }
  return 0;
}
