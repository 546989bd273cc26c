// Random numbers of the simulation and the registry of used map objects.
//
// The runtime generator is the 32-bit linear congruential generator
// seed := seed * 134775813 + 1 (mod 2^32); a draw in a range is the high
// 32 bits of range * seed. It has one program-wide state, starting from 0 and
// set only when a world's table is re-seeded.
//
// The table random of a world is 4,096 values of the runtime generator drawn
// once by SeedRandomTable and then read in turn: replays see the same numbers
// whatever else used the runtime generator in between.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- Runtime generator ----

extern uint32_t RandSeed;
// Advances RandSeed, then returns (uint32(range) * RandSeed) shr 32: 0..range-1
// for a positive range, 0 for range 0.
int32_t RuntimeRandom(int32_t range);

// ---- Table random ----

constexpr int32_t kRandomTableSize = 4096;
constexpr int32_t kRandomTableRange = 0x2FFFFFF;  // 50,331,647
using TRandomTable = std::array<int32_t, kRandomTableSize>;

// RandSeed := seed; index := 0; every entry drawn from the runtime generator
// in the range kRandomTableRange, in table order.
void SeedRandomTable(TRandomTable& table, int32_t& index, int32_t seed);
// 0 for n = 0, else table[index] mod n (0..|n|-1, the entries are not
// negative); the index advances (and 4095) in both cases.
int32_t DrawRandomTable(const TRandomTable& table, int32_t& index, int32_t n);

// ---- Used-object registry ----

constexpr int32_t kUsedKeyCapacity = 32;  // the key is a ShortString[32]
constexpr int32_t kUsedExpiry = 180000;   // ms of game time a temporary entry lasts

// One entry: the key text, the game time it was made or last refreshed, and
// 0 = used for good, any other value = used for a while (only the low byte
// is tested).
struct TUsedRecord {
  std::string Key;  // at most kUsedKeyCapacity bytes
  int32_t Time = 0;
  int32_t Value = 0;
};

// The text stored in a ShortString[32]: the first 32 bytes.
std::string UsedKeyText(const std::string& text);
// Format("%3d%s", [number, text]): the number right-aligned in three characters.
std::string FormatUsedKey(int32_t number, const std::string& text);

class TUsedList {
 public:
  // Appends a copy of r (its key cut to 32 bytes) and returns true; when a
  // record with the same key exists, only that record's Time is refreshed
  // (its Value stays) and the result is false.
  bool AddEntry(const TUsedRecord& r);
  // The last record whose key is Format("%3d%s", [mapNo, key]) (cut to 32
  // bytes like every stored key); nullptr when none.
  TUsedRecord* Find(int32_t mapNo, const std::string& key);
  // The same with the MapNo of CurrentGame (0 without a current mode).
  TUsedRecord* Find(const std::string& key);
  // Some record's key is Format("%3d%s", [mapNo, name]) (cut to 32 bytes) and
  // its Value's low byte is 0, or now - its Time < 180,000 ms.
  bool IsUsed(int32_t mapNo, const std::string& name, int32_t now) const;
  // The same with the MapNo of CurrentGame (0 without a current mode).
  bool IsUsed(const std::string& name, int32_t now) const;
  void Clear() { records_.clear(); }

  int32_t Count() const { return int32_t(records_.size()); }
  const TUsedRecord& operator[](int32_t i) const { return records_[size_t(i)]; }

 private:
  std::vector<TUsedRecord> records_;
};
