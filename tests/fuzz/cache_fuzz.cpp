// The palette and effect cache readers take any bytes: True or False, never
// a read outside the input, never more than 256 palette entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/TableEffectEngine8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TK5GL2D8BitsTableEffectEngine engine;
  {
    TK5MemoryStream stream(data, size);
    engine.LoadPaletteFromStream(stream);
    if (engine.GetLogPalette()->palNumEntries > 256) std::abort();
  }
  {
    TK5MemoryStream stream(data, size);
    engine.SamePaletteInStream(stream);
  }
  {
    TK5MemoryStream stream(data, size);
    engine.LoadEffectFromStream(stream);
  }
  {
    // The effect reader on input that passes its magic check.
    TK5MemoryStream stream;
    stream.Write("K5GR8 1P Ef", 11);
    stream.Write(data, size);
    stream.Seek(0);
    engine.LoadEffectFromStream(stream);
  }
  return 0;
}
