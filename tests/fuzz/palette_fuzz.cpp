// The palette manager's bitmap palette reader takes any bytes: 256 entries
// or its input/output error for a short file (palettes unchanged then).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/PaletteManager.h"
#include "platform/Errors.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  worldfx::WorldEnv& env = Env();
  static TPal pal(env.hp.display.get());
  Put("graphics/fz.bmp", data, size);
  const std::string path = GraphicsDir + "fz.bmp";
  TPaletteEntries entries{};
  try {
    TPal::LoadBMPPalette(path, entries);
  } catch (const plat::Exception&) {
  }
  const TPaletteEntries before = pal.BasePalette;
  try {
    pal.LoadFromBMP(path);
  } catch (const plat::Exception&) {
    if (std::memcmp(&before, &pal.BasePalette, sizeof before) != 0) std::abort();
  }
  pal.Apply();
  pal.FadeOut(int32_t(size), 0);
  pal.FadeIn(0x00FFFFFF, 0);
  for (int32_t i : {-1, 0, 254, 255, 256}) pal.GetColor(i);
  return 0;
}
