/*
 * Bounds checks that keep the reader's position within its block.
 */
#include "platform/Bytes.h"

#include "platform/Errors.h"

namespace plat {

void ByteReader::Seek(size_t pos) {
  if (pos > size_) throw EInOutError("Read beyond end of file");
  pos_ = pos;
}

// Compares with the remaining bytes, since pos_ + n could wrap for a huge n.
void ByteReader::Need(size_t n) const {
  if (n > size_ - pos_) throw EInOutError("Read beyond end of file");
}

}  // namespace plat
