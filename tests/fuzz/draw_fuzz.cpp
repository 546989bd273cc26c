// Image draws with positions, rectangles, corners, angles and centres taken
// from the input, into both engines: nothing is written outside the target's
// clip rectangle and nothing is read outside the source (ASan).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx/Engine24.h"
#include "gfx/TableEffectEngine8.h"

namespace {

struct Input {
  const uint8_t* p;
  const uint8_t* end;
  // Bytes are taken low first, and zeros stand in once the input runs out, so an operation cut
  // short still gets all its arguments.
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p < end ? *p++ : 0) << (8 * i);
    return int32_t(v);
  }
  uint8_t U8() { return p < end ? *p++ : 0; }
  // Small values most of the time, the whole range when the tag says so.
  int32_t Coord() {
    // A clear top bit gives -40 to 87 from one byte: 0x2B is 43, hence 3, the clip's left edge. A
    // set top bit spends four more bytes on a full-range value.
    const uint8_t tag = U8();
    if (tag & 0x80) return I32();
    return int32_t(tag & 0x7f) - 40;
  }
  // Braced initialisers evaluate left to right, so the input bytes map to the fields in a fixed
  // order.
  TK5XYWHRect Rect() { return TK5XYWHRect{Coord(), Coord(), Coord(), Coord()}; }
  TPoint Point() { return TPoint{Coord(), Coord()}; }
};

constexpr int kW = 40, kH = 30;
// Right and Bottom are exclusive, which leaves a guarded border of three columns on either side,
// two rows above and three below.
constexpr TRect kClip{3, 2, 37, 27};

// Every byte outside the clip rectangle still holds the guard value.
void CheckGuard(TK5GL2DSurface& d) {
  const int bpp = d.GetBitCount() / 8;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (x >= kClip.Left && x < kClip.Right && y >= kClip.Top && y < kClip.Bottom) continue;
      for (int b = 0; b < bpp; ++b)
        if (d.GetBits()[y * d.GetPitch() + x * bpp + b] != 0xEE) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto e8 = std::make_unique<TK5GL2D8BitsTableEffectEngine>();
  static auto e24 = std::make_unique<TK5GL2D24BitsEngine>();
  static std::unique_ptr<TK5GL2DSurface> src[2], dest[2];
  // The surfaces outlive a run, so the source pattern is written once and must stay unchanged by
  // draws.
  if (!src[0]) {
    TK5GL2DBaseEngine* es[2] = {e8.get(), e24.get()};
    for (int i = 0; i < 2; ++i) {
      src[i] = es[i]->CreateSurface(13, 9);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < src[i]->GetPitch(); ++x) src[i]->GetBits()[y * src[i]->GetPitch() + x] = uint8_t(x * 7 + y);
      dest[i] = es[i]->CreateSurface(kW, kH);
    }
  }
  TK5GL2DBaseEngine* engines[2] = {e8.get(), e24.get()};
  for (int i = 0; i < 2; ++i) {
    // Each engine restarts at the first byte and so replays the same operations.
    Input in{data, data + size};
    TK5GL2DBaseEngine* e = engines[i];
    TK5GL2DSurface* s = src[i].get();
    TK5GL2DSurface* d = dest[i].get();
    // The target still holds the last run's pixels, so the guard is laid again before drawing.
    std::memset(d->GetBits(), 0xEE, size_t(d->GetPitch()) * kH);
    d->SetClipRect(kClip);
    // Levels run from 0 to about 1.99, with byte 128 giving 1.0.
    s->SetLevel(double(in.U8()) / 128.0);
    s->SetTransparentColor(in.U8());
    while (in.p < in.end) {
      const uint8_t op = in.U8();
      const uint8_t flags = in.U8();
      switch (op % 6) {
        case 0: {
          // Read into locals first, because the order in which call arguments are evaluated is
          // unspecified.
          const int32_t x = in.Coord(), y = in.Coord();
          e->Draw(d, x, y, s, in.Rect(), uint8_t(flags & ~dfRotate));
          break;
        }
        case 1: {
          const TK5XYWHRect dr = in.Rect();
          e->StretchDraw(d, dr, s, in.Rect(), uint8_t(flags & ~dfRotate));
          break;
        }
        case 2: {
          // Thousandths: 700 becomes 0.7. The angle and centre stay on the source afterwards.
          s->SetAngle(double(in.I32()) / 1000.0);
          s->SetCenter(in.Point());
          const int32_t x = in.Coord(), y = in.Coord();
          e->Draw(d, x, y, s, in.Rect(), uint8_t(flags | dfRotate));
          break;
        }
        case 3: {
          s->SetAngle(double(in.I32()) / 1000.0);
          s->SetCenter(in.Point());
          const TK5XYWHRect dr = in.Rect();
          e->StretchDraw(d, dr, s, in.Rect(), uint8_t(flags | dfRotate));
          break;
        }
        case 4: {
          const TK5Quad q{in.Point(), in.Point(), in.Point(), in.Point()};
          // Unlike the cases above, the flags pass unmasked, dfRotate included.
          e->DrawQuad(d, q, s, in.Rect(), flags);
          break;
        }
        default: {
          const TK5Quad q{in.Point(), in.Point(), in.Point(), in.Point()};
          const TK5Quad uv{in.Point(), in.Point(), in.Point(), in.Point()};
          e->DrawQuadUV(d, q, s, uv, flags);
          break;
        }
      }
    }
    // One check covers the whole sequence, since no operation restores the guard.
    CheckGuard(*d);
  }
  return 0;
}
