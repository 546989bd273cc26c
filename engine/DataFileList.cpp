/*
 * Loads placement records and converts them between raw bytes and fields. LoadFromFile finds the
 * block and LoadFromStream reads it; both empty the list first, so a failed load leaves no old
 * records behind. The list keeps raw bytes, which are decoded anew on each Record call.
 */
#include "engine/DataFileList.h"

#include <cstdio>

#include "engine/Utilities.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

// The name takes a length byte and 32 characters, bytes 4 to 36; 37 to 39 are padding before X.
// EncodeMapObjectRec must use the same offsets.
TMapObjectRec DecodeMapObjectRec(const TDataFileRecord& raw) {
  TMapObjectRec rec;
  rec.Kind = plat::GetI32(raw.data() + 0);
  rec.Name = plat::GetShortString(raw.data() + 4, kMapObjectNameCapacity);
  rec.X = plat::GetI32(raw.data() + 40);
  rec.Y = plat::GetI32(raw.data() + 44);
  rec.Z = plat::GetI32(raw.data() + 48);
  return rec;
}

TDataFileRecord EncodeMapObjectRec(const TMapObjectRec& rec) {
  TDataFileRecord raw{};
  plat::PutI32(raw.data() + 0, rec.Kind);
  plat::PutShortString(raw.data() + 4, kMapObjectNameCapacity, rec.Name);
  plat::PutI32(raw.data() + 40, rec.X);
  plat::PutI32(raw.data() + 44, rec.Y);
  plat::PutI32(raw.data() + 48, rec.Z);
  return raw;
}

void TDataFileList::LoadFromFile(const std::string& name, int32_t offset) {
  FreeRecords();
  if (!plat::FileExists(name)) return;
  std::vector<uint8_t> data = plat::ReadWholeFile(name);
  plat::ByteReader reader(data);
  // An offset equal to the file size passes here and is caught by the four-byte test in
  // LoadFromStream.
  if (offset < 0 || size_t(offset) > data.size()) {
    WriteLog(plat::Cp932("ERR:") + name + plat::Cp932("の配置データがありません"));
    return;
  }
  reader.Seek(size_t(offset));
  LoadFromStream(reader, name);
}

void TDataFileList::LoadFromStream(plat::ByteReader& stream, const std::string& source) {
  FreeRecords();
  if (stream.Remaining() < 4) {
    stream.Skip(stream.Remaining());
    WriteLog(plat::Cp932("ERR:") + source + plat::Cp932("の配置データがありません"));
    return;
  }
  const int32_t count = stream.I32();
  const size_t available = stream.Remaining() / kMapObjectRecSize;
  size_t n = count < 0 ? 0 : size_t(count);
  // A count of 10 with 120 bytes left is cut to 2 and logged as "10 -> 2"; the last 16 bytes stay
  // unread. A negative count gives 0.
  if (count < 0 || n > available) {
    if (n > available) n = available;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d -> %zu", count, n);
    WriteLog(plat::Cp932("ERR:") + source + plat::Cp932("の配置数を切り詰めました ") + numbers);
  }
  records_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = stream.Take(kMapObjectRecSize);
    std::copy(p, p + kMapObjectRecSize, records_[i].begin());
  }
}
