// The bitmap loaders of both surfaces take any bytes: a clear error or a
// surface that draws within its bounds, never a read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Bytes.h"

namespace {

// A well-formed small header (sizes and pixel offset from the first input
// bytes) followed by the input, so that short inputs reach the pixel rows too.
std::vector<uint8_t> WithHeader(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(54 + 1024, 0);
  uint8_t b0 = size > 0 ? data[0] : 0, b1 = size > 1 ? data[1] : 0, b2 = size > 2 ? data[2] : 0;
  plat::PutU32(&out[10], uint32_t(1078 + (b2 & 15)));
  plat::PutU32(&out[14], 40);
  plat::PutI32(&out[18], 1 + b0 % 64);
  plat::PutI32(&out[22], 1 + b1 % 48);
  plat::PutU16(&out[28], 8);
  out.insert(out.end(), data, data + size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto engine8 = MakeEngine8();
  static auto engine24 = MakeEngine24();
  std::vector<uint8_t> framed = WithHeader(data, size);
  for (TK5GL2DEngine* engine : {engine8.get(), engine24.get()}) {
    auto s = engine->CreateSurface(0, 0);
    auto dest = engine->CreateSurface(40, 30);
    for (int pass = 0; pass < 2; ++pass) {  // the raw input, then the framed one
      TK5MemoryStream stream = pass == 0 ? TK5MemoryStream(data, size) : TK5MemoryStream(framed);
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
