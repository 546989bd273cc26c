// The title's "cooler.bmp" takes any bytes: a short file fails the fire's
// constructor with its error; a whole one (the input laid over the pixel rows)
// burns the fire for some frames without a read outside its tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Errors.h"
#include "shell/titleUni.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OpenWorld* world = [] {
    Put("graphics/titlelogo.bmp", worldfx::Bitmap(320, 48, [](int32_t x, int32_t y) { return uint8_t((x * y) & 255); }));
    Put("graphics/titlemessage.bmp", worldfx::Bitmap(320, 16, [](int32_t x, int32_t) { return uint8_t(x & 255); }));
    return &World();
  }();
  if (size == 0) return 0;
  std::string file;
  if (data[0] & 1) {
    file = Str(data + 1, size - 1);  // as it stands: mostly short
  } else {
    // A whole file: header bytes, then the input repeated over the rows.
    const size_t need = size_t(TTitleFire::kCoolerOffset) + size_t(TTitleFire::kWidth) * TTitleFire::kHeight;
    file.assign(need, '\0');
    if (size > 1)
      for (size_t i = 0; i < need; ++i) file[i] = char(data[1 + i % (size - 1)]);
  }
  Put("graphics/cooler.bmp", file);
  try {
    TTitleFire fire(world->w->Engine.get());
    for (int i = 0; i < 3; ++i) fire.Step();
  } catch (const plat::Exception&) {
  }
  return 0;
}
