// The title's "cooler.bmp" takes any bytes: a short file fails the fire's
// constructor with its error; the rows of a whole one (the input laid over
// the file) burn the fire without a read outside its tables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Utilities.h"
#include "platform/Errors.h"
#include "shell/TitleMode.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kRows = size_t(TTitleFire::kWidth) * TTitleFire::kHeight;
  constexpr size_t kWhole = size_t(TTitleFire::kCoolerOffset) + kRows;
  // One fire made from a whole file; its tables take long to build, so the
  // later whole files are read into it the way its constructor reads them.
  static std::unique_ptr<TTitleFire> fire = [] {
    Put("graphics/titlelogo.bmp", worldfx::Bitmap(320, 48, [](int32_t x, int32_t y) { return uint8_t((x * y) & 255); }));
    Put("graphics/titlemessage.bmp", worldfx::Bitmap(320, 16, [](int32_t x, int32_t) { return uint8_t(x & 255); }));
    Put("graphics/cooler.bmp", std::string(kWhole, '\x01'));
    return std::make_unique<TTitleFire>(World().w->Engine.get());
  }();
  if (size == 0) return 0;
  if (data[0] & 1) {
    // As it stands: a short file raises before the tables are built.
    Put("graphics/cooler.bmp", data + 1, size - 1);
    try {
      TTitleFire other(World().w->Engine.get());
      other.Step();
    } catch (const plat::Exception&) {
    }
    return 0;
  }
  std::string file(kWhole, '\0');
  if (size > 1)
    for (size_t i = 0; i < kWhole; ++i) file[i] = char(data[1 + i % (size - 1)]);
  Put("graphics/cooler.bmp", file);
  std::vector<uint8_t> rows(kRows);
  ReadFileBlock(rows.data(), int32_t(rows.size()), GraphicsDir + "cooler.bmp", TTitleFire::kCoolerOffset);
  for (int32_t r = 0; r < TTitleFire::kHeight; ++r)
    std::copy_n(rows.begin() + std::ptrdiff_t(r) * TTitleFire::kWidth, TTitleFire::kWidth,
                fire->Cooler.begin() + std::ptrdiff_t(TTitleFire::kHeight - 1 - r) * TTitleFire::kWidth);
  fire->RowOffset = data[size - 1];
  fire->Step();
  return 0;
}
