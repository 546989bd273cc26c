// An 8-bit drawing buffer for the generated pictures: palette indices, top row
// first, with the few filled shapes the sheets are made of. Shapes are sampled
// at pixel centres, so the same call always sets the same pixels.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace datagen {

struct Pt {
  double x = 0, y = 0;
};

class Raster {
 public:
  Raster() = default;
  Raster(int32_t width, int32_t height, uint8_t fill = 0)
      : w(width), h(height), px(size_t(width) * size_t(height), fill) {}

  int32_t w = 0, h = 0;
  std::vector<uint8_t> px;

  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t Get(int32_t x, int32_t y) const { return Inside(x, y) ? px[size_t(y) * size_t(w) + size_t(x)] : 0; }
  void Set(int32_t x, int32_t y, uint8_t c) {
    if (Inside(x, y)) px[size_t(y) * size_t(w) + size_t(x)] = c;
  }

  void FillRect(int32_t x, int32_t y, int32_t rw, int32_t rh, uint8_t c) {
    for (int32_t j = std::max(y, 0); j < std::min(y + rh, h); ++j)
      for (int32_t i = std::max(x, 0); i < std::min(x + rw, w); ++i) px[size_t(j) * size_t(w) + size_t(i)] = c;
  }
  void FrameRect(int32_t x, int32_t y, int32_t rw, int32_t rh, uint8_t c) {
    FillRect(x, y, rw, 1, c);
    FillRect(x, y + rh - 1, rw, 1, c);
    FillRect(x, y, 1, rh, c);
    FillRect(x + rw - 1, y, 1, rh, c);
  }
  // Vertical gradient of palette indices from `top` to `bottom` rows (inclusive ramp list).
  void VGradient(int32_t x, int32_t y, int32_t rw, int32_t rh, const std::vector<uint8_t>& ramp) {
    if (ramp.empty() || rh <= 0) return;
    for (int32_t j = 0; j < rh; ++j) {
      size_t k = size_t(int64_t(j) * int64_t(ramp.size()) / rh);
      FillRect(x, y + j, rw, 1, ramp[k]);
    }
  }

  // Integer line, both ends included.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int32_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }

  // Every pixel whose centre lies within r of the segment a-b.
  void Capsule(Pt a, Pt b, double r, uint8_t c) {
    int32_t x0 = int32_t(std::floor(std::min(a.x, b.x) - r)), x1 = int32_t(std::ceil(std::max(a.x, b.x) + r));
    int32_t y0 = int32_t(std::floor(std::min(a.y, b.y) - r)), y1 = int32_t(std::ceil(std::max(a.y, b.y) + r));
    double vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
      for (int32_t x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
        double px_ = x + 0.5 - a.x, py_ = y + 0.5 - a.y;
        double t = len2 > 0 ? std::clamp((px_ * vx + py_ * vy) / len2, 0.0, 1.0) : 0.0;
        double ex = px_ - t * vx, ey = py_ - t * vy;
        if (ex * ex + ey * ey <= r * r) Set(x, y, c);
      }
  }
  void Disc(Pt c0, double r, uint8_t c) { Capsule(c0, c0, r, c); }

  // Filled axis-aligned ellipse.
  void Ellipse(double cx, double cy, double rx, double ry, uint8_t c) {
    if (rx <= 0 || ry <= 0) return;
    for (int32_t y = std::max(int32_t(std::floor(cy - ry)), 0); y <= std::min(int32_t(std::ceil(cy + ry)), h - 1); ++y)
      for (int32_t x = std::max(int32_t(std::floor(cx - rx)), 0); x <= std::min(int32_t(std::ceil(cx + rx)), w - 1); ++x) {
        double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        if (u * u + v * v <= 1.0) Set(x, y, c);
      }
  }
  // Ring between two radii (centre-sampled), optionally limited to x < limitX.
  void Ring(double cx, double cy, double r0, double r1, uint8_t c) {
    for (int32_t y = std::max(int32_t(cy - r1 - 1), 0); y <= std::min(int32_t(cy + r1 + 1), h - 1); ++y)
      for (int32_t x = std::max(int32_t(cx - r1 - 1), 0); x <= std::min(int32_t(cx + r1 + 1), w - 1); ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
        if (d >= r0 && d <= r1) Set(x, y, c);
      }
  }

  // Even-odd fill of a polygon, sampled at pixel centres.
  void Polygon(const std::vector<Pt>& p, uint8_t c) {
    if (p.size() < 3) return;
    double ymin = p[0].y, ymax = p[0].y;
    for (const Pt& q : p) { ymin = std::min(ymin, q.y); ymax = std::max(ymax, q.y); }
    std::vector<double> xs;
    for (int32_t y = std::max(int32_t(std::floor(ymin)), 0); y <= std::min(int32_t(std::ceil(ymax)), h - 1); ++y) {
      double sy = y + 0.5;
      xs.clear();
      for (size_t i = 0; i < p.size(); ++i) {
        const Pt& a = p[i];
        const Pt& b = p[(i + 1) % p.size()];
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        int32_t xa = int32_t(std::ceil(xs[i] - 0.5)), xb = int32_t(std::floor(xs[i + 1] - 0.5));
        for (int32_t x = std::max(xa, 0); x <= std::min(xb, w - 1); ++x) px[size_t(y) * size_t(w) + size_t(x)] = c;
      }
    }
  }

  // Background pixels (value bg) next to a non-background pixel, within the
  // rectangle, become c. Diagonal neighbours count when `diagonal` is set.
  void Outline(int32_t x, int32_t y, int32_t rw, int32_t rh, uint8_t c, uint8_t bg = 0, bool diagonal = false) {
    std::vector<uint8_t> mark(size_t(rw) * size_t(rh), 0);
    for (int32_t j = 0; j < rh; ++j)
      for (int32_t i = 0; i < rw; ++i) {
        int32_t X = x + i, Y = y + j;
        if (!Inside(X, Y) || Get(X, Y) != bg) continue;
        auto solid = [&](int32_t a, int32_t b) {
          return a >= x && b >= y && a < x + rw && b < y + rh && Inside(a, b) && Get(a, b) != bg;
        };
        bool n = solid(X - 1, Y) || solid(X + 1, Y) || solid(X, Y - 1) || solid(X, Y + 1);
        if (!n && diagonal) n = solid(X - 1, Y - 1) || solid(X + 1, Y - 1) || solid(X - 1, Y + 1) || solid(X + 1, Y + 1);
        if (n) mark[size_t(j) * size_t(rw) + size_t(i)] = 1;
      }
    for (int32_t j = 0; j < rh; ++j)
      for (int32_t i = 0; i < rw; ++i)
        if (mark[size_t(j) * size_t(rw) + size_t(i)]) Set(x + i, y + j, c);
  }

  // Copies a rectangle of src; with `keyed` the pixels equal to key are skipped.
  void Blit(const Raster& src, int32_t sx, int32_t sy, int32_t bw, int32_t bh, int32_t dx, int32_t dy,
            bool keyed = true, uint8_t key = 0) {
    for (int32_t j = 0; j < bh; ++j)
      for (int32_t i = 0; i < bw; ++i) {
        if (!src.Inside(sx + i, sy + j)) continue;
        uint8_t v = src.Get(sx + i, sy + j);
        if (keyed && v == key) continue;
        Set(dx + i, dy + j, v);
      }
  }
  void Blit(const Raster& src, int32_t dx, int32_t dy, bool keyed = true, uint8_t key = 0) {
    Blit(src, 0, 0, src.w, src.h, dx, dy, keyed, key);
  }

  // Replaces every pixel of value `from` inside the rectangle.
  void Replace(int32_t x, int32_t y, int32_t rw, int32_t rh, uint8_t from, uint8_t to) {
    for (int32_t j = std::max(y, 0); j < std::min(y + rh, h); ++j)
      for (int32_t i = std::max(x, 0); i < std::min(x + rw, w); ++i)
        if (px[size_t(j) * size_t(w) + size_t(i)] == from) px[size_t(j) * size_t(w) + size_t(i)] = to;
  }
};

// Deterministic noise for textures and sounds (a 32-bit LCG).
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : s_(seed) {}
  uint32_t Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return s_ >> 8;
  }
  int32_t Below(int32_t n) { return n > 0 ? int32_t(Next() % uint32_t(n)) : 0; }
  double Unit() { return double(Next() & 0xFFFFFF) / double(0x1000000); }  // [0, 1)
  double Signed() { return Unit() * 2.0 - 1.0; }                           // [-1, 1)

 private:
  uint32_t s_;
};

// A 5 x 7 pixel font for the labels drawn into the sheets, and a 3 x 5 one for
// tiny numbers. Unknown characters are blank.
const char* const* Glyph5x7(char ch);  // 7 rows of 5 characters ('#' = ink), or nullptr
const char* const* Glyph3x5(char ch);  // 5 rows of 3 characters, digits only

// Text in the 5 x 7 font, each glyph scale x scale pixels per dot, advancing
// (5 + 1) * scale per character. Returns the width drawn.
int32_t DrawText5x7(Raster& r, int32_t x, int32_t y, std::string_view text, uint8_t c, int32_t scale = 1);
int32_t TextWidth5x7(std::string_view text, int32_t scale = 1);
// Digits in the 3 x 5 font, advancing 4 pixels per character.
void DrawText3x5(Raster& r, int32_t x, int32_t y, std::string_view text, uint8_t c);

}  // namespace datagen
