// The list of 52-byte records of a map file's object placement block: an
// Int32 count followed by that many records.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bytes.h"

constexpr size_t kMapObjectRecSize = 52;
constexpr size_t kMapObjectNameCapacity = 32;

// One placement record (52 bytes).
struct TMapObjectRec {
  int32_t Kind = 0;     // offset 0
  std::string Name;     // offset 4, ShortString[32]
  int32_t X = 0;        // offset 40, pixels
  int32_t Y = 0;        // offset 44 (height, 0 = ground)
  int32_t Z = 0;        // offset 48
  friend bool operator==(const TMapObjectRec&, const TMapObjectRec&) = default;
};

using TDataFileRecord = std::array<uint8_t, kMapObjectRecSize>;

// Decodes a raw record; the name's length byte is clamped to 32.
TMapObjectRec DecodeMapObjectRec(const TDataFileRecord& raw);
// Encodes a record; padding bytes and the unused name tail are zero.
TDataFileRecord EncodeMapObjectRec(const TMapObjectRec& rec);

class TDataFileList {
 public:
  // Frees the records; when the file exists, reads the count and the records
  // from byte `offset` on. A file shorter than offset + 4 gives no records.
  void LoadFromFile(const std::string& name, int32_t offset);
  // Frees the records and reads the count and the records from the stream's
  // position; on return the stream stands just past the last record read.
  // A count beyond the records the stream holds (or below 0) is clamped to
  // them, with one "ERR:" log line naming `source`.
  void LoadFromStream(plat::ByteReader& stream, const std::string& source = std::string());
  void FreeRecords() { records_.clear(); }

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  const TDataFileRecord& Items(int32_t i) const { return records_[size_t(i)]; }
  TMapObjectRec Record(int32_t i) const { return DecodeMapObjectRec(records_[size_t(i)]); }

 private:
  std::vector<TDataFileRecord> records_;
};
