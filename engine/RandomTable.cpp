/*
 * Supplies the simulation's random numbers and remembers which map objects have been used. Seeding
 * fills a table from the shared generator, and later draws only read that table and move the
 * caller's index. Registry lookups build a key from map number and name, cut like the stored ones.
 */
#include "engine/RandomTable.h"

#include <cstdio>

#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "platform/Arith.h"

uint32_t RandSeed = 0;

int32_t RuntimeRandom(int32_t range) {
  RandSeed = RandSeed * 134775813u + 1u;
  // From seed 0 the first step gives 1 and the second 134775814; for range 100 these yield 0 and
  // 3.
  return int32_t(uint32_t((uint64_t(uint32_t(range)) * uint64_t(RandSeed)) >> 32));
}

void SeedRandomTable(TRandomTable& table, int32_t& index, int32_t seed) {
  RandSeed = uint32_t(seed);
  index = 0;
  for (int32_t& v : table) v = RuntimeRandom(kRandomTableRange);
}

int32_t DrawRandomTable(const TRandomTable& table, int32_t& index, int32_t n) {
  const int32_t i = index & (kRandomTableSize - 1);
  const int32_t result = n == 0 ? 0 : plat::Mod(table[size_t(i)], n);
  index = (i + 1) & (kRandomTableSize - 1);
  return result;
}

std::string UsedKeyText(const std::string& text) {
  return text.size() > size_t(kUsedKeyCapacity) ? text.substr(0, size_t(kUsedKeyCapacity)) : text;
}

std::string FormatUsedKey(int32_t number, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", int(number));
  return buf + text;
}

// The key is stored without adding a map number, so r.Key must already have the FormatUsedKey form
// that lookups search for.
bool TUsedList::AddEntry(const TUsedRecord& r) {
  const std::string key = UsedKeyText(r.Key);
  for (TUsedRecord& e : records_)
    if (e.Key == key) {
      e.Time = r.Time;
      return false;
    }
  records_.push_back(TUsedRecord{key, r.Time, r.Value});
  return true;
}

// The pointer leads into the vector, so an AddEntry that appends, or Clear, can invalidate it.
TUsedRecord* TUsedList::Find(int32_t mapNo, const std::string& key) {
  const std::string probe = UsedKeyText(FormatUsedKey(mapNo, key));
  TUsedRecord* found = nullptr;
  for (TUsedRecord& e : records_)
    if (e.Key == probe) found = &e;
  return found;
}

TUsedRecord* TUsedList::Find(const std::string& key) {
  return Find(CurrentGame != nullptr ? CurrentGame->MapNo : 0, key);
}

bool TUsedList::IsUsed(int32_t mapNo, const std::string& name, int32_t now) const {
  const std::string probe = UsedKeyText(FormatUsedKey(mapNo, name));
  // An entry aged exactly 180,000 ms no longer counts, but it stays stored and AddEntry can
  // refresh it.
  for (const TUsedRecord& e : records_)
    if (e.Key == probe && ((e.Value & 0xFF) == 0 || plat::WrapSub(now, e.Time) < kUsedExpiry)) return true;
  return false;
}

bool TUsedList::IsUsed(const std::string& name, int32_t now) const {
  return IsUsed(CurrentGame != nullptr ? CurrentGame->MapNo : 0, name, now);
}
