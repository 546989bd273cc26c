/*
 * Converts the score table to a fixed block of bytes and back, loads and saves it, and ranks new
 * scores. Loading a missing file writes the defaults at once through SaveScoreTable. A file that
 * is too short loads as defaults, and its bytes are copied aside only at the next save. FindRank
 * and InsertScore change nothing on disk, so the caller has to save afterwards.
 */
#include "engine/ScoreFile.h"

#include <cerrno>
#include <cstring>

#include "engine/Utilities.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"

TScoreTable DefaultScoreTable() {
  static const int32_t preset[6] = {100000, 80000, 60000, 50000, 40000, 20000};
  TScoreTable t;
  for (int i = 0; i < kScoreEntries; ++i) {
    t[size_t(i)].Name.fill(kBlankGlyph);
    t[size_t(i)].Score = i < 6 ? preset[i] : 0;
  }
  return t;
}

std::vector<uint8_t> EncodeScoreTable(const TScoreTable& t) {
  std::vector<uint8_t> out(kScoreFileSize);
  for (int i = 0; i < kScoreEntries; ++i) {
    uint8_t* e = out.data() + i * kScoreEntrySize;
    // The name fills bytes 0 to 7 of an entry and the score bytes 8 to 11: entry 2 has its name at
    // offset 24 and its score at 32.
    std::memcpy(e, t[size_t(i)].Name.data(), 8);
    plat::PutI32(e + 8, t[size_t(i)].Score);
  }
  return out;
}

TScoreTable DecodeScoreTable(const uint8_t* b) {
  TScoreTable t;
  for (int i = 0; i < kScoreEntries; ++i) {
    const uint8_t* e = b + i * kScoreEntrySize;
    std::memcpy(t[size_t(i)].Name.data(), e, 8);
    t[size_t(i)].Score = plat::GetI32(e + 8);
  }
  return t;
}

std::string DamagedScorePath(const std::string& path) {
  std::string candidate = path + ".bad";
  for (int32_t n = 1; plat::FileExists(candidate); ++n) candidate = path + ".bad" + std::to_string(n);
  return candidate;
}

void SaveScoreTable(const std::string& path, const TScoreTable& t) {
  const int64_t size = plat::FileSize(path);
  if (size > 0 && size < kScoreFileSize) {
    // The table shown was the default one: the scores the file may still hold
    // are not lost with it.
    const std::string aside = DamagedScorePath(path);
    // Must come before the overwrite below: an exception here leaves the short file in place.
    plat::WriteFileAtomic(aside, plat::ReadWholeFile(path));
    WriteLog(std::string(kScoreFileName) + " (" + std::to_string(size) + " bytes) kept as " +
             plat::ExtractFileName(aside));
  }
  plat::WriteFileAtomic(path, EncodeScoreTable(t));
}

TScoreTable LoadScoreTable(const std::string& path) {
  if (!plat::FileExists(path)) {
    TScoreTable t = DefaultScoreTable();
    SaveScoreTable(path, t);
    return t;
  }
  // Only the table's block is read: a longer file is not loaded whole.
  int64_t size = plat::FileSize(path);
  std::vector<uint8_t> d(kScoreFileSize);
  // size now takes the result of the read, so the checks below also cover a read that fails or
  // ends early.
  if (size >= kScoreFileSize) size = plat::ReadFileAt(path, 0, d.data(), d.size());
  if (size < 0) {
    // Saved first, since building the message could change errno.
    const int err = errno;
    throw plat::EFOpenError("Cannot open file \"" + path + "\". " + plat::SystemErrorText(err));
  }
  if (size < kScoreFileSize) {
    WriteLog("ERR:score.dat " + std::to_string(size) + " bytes");
    return DefaultScoreTable();
  }
  return DecodeScoreTable(d.data());
}

int32_t FindRank(const TScoreTable& t, int32_t score) {
  // Relies on descending order: 60000 against the default table passes index 2 and ranks 4.
  for (int i = 0; i < kScoreEntries; ++i)
    if (t[size_t(i)].Score < score) return i + 1;
  return kScoreEntries;
}

int32_t InsertScore(TScoreTable& t, const std::array<uint8_t, 8>& name, int32_t score) {
  int32_t rank = kScoreEntries;
  for (int i = 0; i < kScoreEntries; ++i) {
    if (t[size_t(i)].Score < score) {
      rank = i + 1;
      t[kScoreEntries - 1] = TScoreEntry{name, score};
      break;
    }
  }
  // With 70000 put into the default table, index 2 swaps it in from the end, and later passes
  // carry the displaced 60000 to index 3.
  for (int i = 0; i < kScoreEntries - 1; ++i)
    for (int j = i + 1; j < kScoreEntries; ++j)
      if (t[size_t(j)].Score > t[size_t(i)].Score) std::swap(t[size_t(i)], t[size_t(j)]);
  return rank;
}
