// The high-score file "score.dat": 256 entries of 12 bytes, best first.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kScoreEntries = 256;
constexpr int32_t kScoreEntrySize = 12;
constexpr int32_t kScoreFileSize = kScoreEntries * kScoreEntrySize;  // 3,072
constexpr uint8_t kBlankGlyph = 42;
constexpr const char* kScoreFileName = "score.dat";

struct TScoreEntry {
  std::array<uint8_t, 8> Name{};  // glyph codes of the name-entry alphabet
  int32_t Score = 0;
};
using TScoreTable = std::array<TScoreEntry, kScoreEntries>;

// Scores 100000, 80000, 60000, 50000, 40000, 20000, then zeros; blank names.
TScoreTable DefaultScoreTable();
std::vector<uint8_t> EncodeScoreTable(const TScoreTable& t);
TScoreTable DecodeScoreTable(const uint8_t* bytes3072);

// Writes all 3,072 bytes through a temporary file renamed into place. A file
// there that is shorter than a table (damaged, read as the defaults) is first
// copied aside to the first free of path + ".bad", ".bad1", ".bad2", ...
void SaveScoreTable(const std::string& path, const TScoreTable& t);
// The table of the file; a missing file is created with the default table.
// Throws plat::EFOpenError naming the file and the system's cause when it
// cannot be read or created.
// A longer file is read for its first 3,072 bytes. A shorter one is damaged:
// one "ERR:" line and the default table; the file is left as it is.
TScoreTable LoadScoreTable(const std::string& path);
// Where SaveScoreTable keeps a damaged file: the first free of path + ".bad",
// path + ".bad1", path + ".bad2", ...
std::string DamagedScorePath(const std::string& path);

// 1 + the index of the first entry whose score is below the new score; 256
// when there is none (an equal score ranks below the existing entries).
int32_t FindRank(const TScoreTable& t, int32_t score);
// Puts (name, score) in place of entry 255 when it ranks, then sorts the table
// descending by the exchange sort of the name entry; returns the rank (256 =
// not ranked, table unchanged).
int32_t InsertScore(TScoreTable& t, const std::array<uint8_t, 8>& name, int32_t score);
