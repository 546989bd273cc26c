/*
 * Moves bytes between a caller's buffer and either a growing vector or a read-only C file. Each
 * stream keeps its own position, advanced by the bytes moved. Seek only records a position; the
 * file stream defers the real seek to the next Read, and skips it when the file already stands
 * there.
 */
#include "gfx/Streams.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace k5 {

size_t TK5MemoryStream::Read(void* buffer, size_t count) {
  if (pos_ >= bytes_.size()) return 0;
  size_t left = static_cast<size_t>(bytes_.size() - pos_);
  size_t n = count < left ? count : left;
  if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

size_t TK5MemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  uint64_t end = pos_ + count;
  // After a seek past the end, the gap before the new data is filled with zero bytes.
  if (end > bytes_.size()) bytes_.resize(static_cast<size_t>(end));
  std::memcpy(bytes_.data() + pos_, buffer, count);
  pos_ = end;
  return count;
}

TK5FileStream::TK5FileStream(std::string_view fileName) {
  std::string path = plat::ResolvePath(fileName);
  file_ = std::fopen(path.c_str(), "rb");
  struct stat st;
  // On some platforms fopen succeeds on a directory, hence the file type test.
  if (file_ == nullptr || ::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::string why = file_ == nullptr ? std::strerror(errno) : "Not a regular file";
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    throw plat::EFOpenError("Cannot open file \"" + std::string(fileName) + "\". " + why);
  }
  size_ = static_cast<uint64_t>(st.st_size);
}

TK5FileStream::~TK5FileStream() {
  if (file_ != nullptr) std::fclose(file_);
}

size_t TK5FileStream::Read(void* buffer, size_t count) {
  if (count == 0 || pos_ >= size_) return 0;
  if (filePos_ != pos_) {
    if (::fseeko(file_, static_cast<off_t>(pos_), SEEK_SET) != 0) return 0;
    filePos_ = pos_;
  }
  size_t n = std::fread(buffer, 1, count, file_);
  pos_ += n;
  filePos_ = pos_;
  return n;
}

void TK5FileStream::Seek(uint64_t position) { pos_ = position; }

}  // namespace k5
