// Byte streams read and written by the library's Load/Save operations: a
// memory stream and a read-only file stream. Reads and writes return the
// number of bytes moved; a short count is how a stream says it ran out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace k5 {

class TK5Stream {
 public:
  virtual ~TK5Stream() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Absolute position; positions past the end are allowed (reads there give 0 bytes).
  virtual void Seek(uint64_t position) = 0;
  virtual uint64_t Position() const = 0;
  virtual uint64_t Size() const = 0;
};

// Growable in-memory stream; writes past the end extend it.
class TK5MemoryStream : public TK5Stream {
 public:
  TK5MemoryStream() = default;
  explicit TK5MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  TK5MemoryStream(const void* data, size_t size)
      : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  void Seek(uint64_t position) override { pos_ = position; }
  uint64_t Position() const override { return pos_; }
  uint64_t Size() const override { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// A file opened read-only (the name is resolved case-insensitively); throws
// plat::EFOpenError when it cannot be opened. Writes move nothing.
class TK5FileStream : public TK5Stream {
 public:
  explicit TK5FileStream(std::string_view fileName);
  ~TK5FileStream() override;
  TK5FileStream(const TK5FileStream&) = delete;
  TK5FileStream& operator=(const TK5FileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  void Seek(uint64_t position) override;
  uint64_t Position() const override { return pos_; }
  uint64_t Size() const override { return size_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t pos_ = 0;
  uint64_t filePos_ = 0;
  uint64_t size_ = 0;
};

}  // namespace k5

using k5::TK5FileStream;
using k5::TK5MemoryStream;
using k5::TK5Stream;
