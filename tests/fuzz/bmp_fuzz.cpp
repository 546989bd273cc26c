// The bitmap loaders of both surfaces take any bytes: a clear error or a
// surface that draws within its bounds, never a read outside the input.
#include <cstddef>
#include <cstdint>

#include "gfx/K5GL2D24BitsEngineUnit.h"
#include "gfx/K5GL2D8BitsTableEffectEngineUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto engine8 = MakeEngine8();
  static auto engine24 = MakeEngine24();
  for (TK5GL2DEngine* engine : {engine8.get(), engine24.get()}) {
    auto s = engine->CreateSurface(0, 0);
    auto dest = engine->CreateSurface(40, 30);
    for (int pass = 0; pass < 2; ++pass) {  // the second load reuses the surface
      TK5MemoryStream stream(data, size);
      try {
        s->Load(stream);
      } catch (const EK5GL2DSurfaceException&) {
      }
      engine->SetColorKeyFromTopLeft(s.get());
      s->SetLevel(0.5);
      s->SetAngle(0.7);
      s->SetCenter(TPoint{3, 2});
      TK5XYWHRect all{0, 0, s->GetWidth(), s->GetHeight()};
      engine->Draw(dest.get(), -2, 3, s.get(), all, 0);
      engine->Draw(dest.get(), 5, -1, s.get(), all, dfMirror | dfBlend);
      engine->Draw(dest.get(), 20, 15, s.get(), all, dfRotate);
      engine->StretchDraw(dest.get(), TK5XYWHRect{-3, 1, 47, 13}, s.get(), all, dfMirror);
    }
  }
  return 0;
}
