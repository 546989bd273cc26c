// Little-endian record readers and writers and the length-prefixed ShortString
// codec used by every data file of the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline float GetF32(const uint8_t* p) {
  uint32_t u = GetU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double GetF64(const uint8_t* p) {
  uint64_t u = uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

inline void PutU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
inline void PutF32(uint8_t* p, float f) { uint32_t u; std::memcpy(&u, &f, 4); PutU32(p, u); }
inline void PutF64(uint8_t* p, double d) {
  uint64_t u; std::memcpy(&u, &d, 8);
  PutU32(p, uint32_t(u)); PutU32(p + 4, uint32_t(u >> 32));
}

// ShortString[n]: one length byte, then n bytes of which the first `length`
// hold the text. A length byte above n is clamped to n.
inline std::string GetShortString(const uint8_t* p, size_t capacity) {
  size_t len = p[0];
  if (len > capacity) len = capacity;
  return std::string(reinterpret_cast<const char*>(p + 1), len);
}
// Writes capacity + 1 bytes: the length (clamped) and the text, zero-padded.
inline void PutShortString(uint8_t* p, size_t capacity, std::string_view s) {
  size_t len = s.size() < capacity ? s.size() : capacity;
  p[0] = uint8_t(len);
  std::memcpy(p + 1, s.data(), len);
  std::memset(p + 1 + len, 0, capacity - len);
}

// Sequential reader over a byte block; reading past the end throws EInOutError.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}
  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return size_ - pos_; }
  void Seek(size_t pos);
  void Skip(size_t n) { Need(n); pos_ += n; }
  const uint8_t* Take(size_t n) { Need(n); const uint8_t* p = data_ + pos_; pos_ += n; return p; }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return GetU16(Take(2)); }
  int16_t I16() { return GetI16(Take(2)); }
  uint32_t U32() { return GetU32(Take(4)); }
  int32_t I32() { return GetI32(Take(4)); }
  float F32() { return GetF32(Take(4)); }
  double F64() { return GetF64(Take(8)); }
  std::string ShortString(size_t capacity) { return GetShortString(Take(capacity + 1), capacity); }

 private:
  void Need(size_t n) const;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Appending writer into a byte vector.
class ByteWriter {
 public:
  std::vector<uint8_t>& Bytes() { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  uint8_t* Grow(size_t n) { size_t at = bytes_.size(); bytes_.resize(at + n); return bytes_.data() + at; }
  void U8(uint8_t v) { *Grow(1) = v; }
  void U16(uint16_t v) { PutU16(Grow(2), v); }
  void U32(uint32_t v) { PutU32(Grow(4), v); }
  void I32(int32_t v) { PutI32(Grow(4), v); }
  void F32(float v) { PutF32(Grow(4), v); }
  void F64(double v) { PutF64(Grow(8), v); }
  void Raw(const void* p, size_t n) { if (n) std::memcpy(Grow(n), p, n); }
  void Zeros(size_t n) { std::memset(Grow(n), 0, n); }
  void ShortString(size_t capacity, std::string_view s) { PutShortString(Grow(capacity + 1), capacity, s); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace plat
