// File access for the data folders. Names in the game are spelt in several
// ways ("SP05.bmp", "SP05.BMP") and use '\' or '/' as separators: every test,
// open and create goes through ResolvePath, which finds the existing file whose
// name matches ignoring ASCII case. Files the game rewrites are replaced
// atomically (temporary file, then rename).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A path with separators normalised to '/', each existing component matched
// case-insensitively. Components that do not exist are kept as spelt.
std::string ResolvePath(std::string_view path);

bool FileExists(std::string_view path);       // a regular file
// The same for dir + name, without building the path when dir ends in a
// separator and name is a bare name (no allocation in the steady state).
bool FileExists(std::string_view dir, std::string_view name);
bool DirectoryExists(std::string_view path);  // a folder
bool CreateDirectory(std::string_view path);  // true when it exists afterwards
int64_t FileSize(std::string_view path);      // -1 when missing

// Whole file; throws EFOpenError when it cannot be opened or read.
std::vector<uint8_t> ReadWholeFile(std::string_view path);
// Reads up to size bytes at offset of a file: the count read, or -1 when the
// file cannot be opened, errno telling why (never throws).
int64_t ReadFileAt(std::string_view path, uint64_t offset, void* buffer, size_t size);
// Appends bytes, creating the file; false on any failure (never throws).
bool AppendToFile(std::string_view path, std::string_view bytes);
// Writes a whole file through a temporary file in the same folder, flushed and
// renamed over the old one, so a crash never leaves a truncated file.
// Throws EFOpenError on failure; the old file is kept then.
void WriteFileAtomic(std::string_view path, const void* data, size_t size);
inline void WriteFileAtomic(std::string_view path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomic(path, bytes.data(), bytes.size());
}
bool RemoveFile(std::string_view path);

struct DirEntry {
  std::string name;  // as stored on disk
  bool isDirectory = false;
};
// Entries of a folder, sorted by name ignoring ASCII case (ties by bytes), dot
// files left out. Empty when the folder does not exist.
std::vector<DirEntry> ListDirectory(std::string_view dir);

// Folder of the running executable, with a trailing '/'.
std::string ExecutableDir();

// File-system calls made by this module since the program started (for
// benchmarks): the tests asked of it (existence, size, path resolution),
// and the system calls they cost: stat family, opens, folder listings read.
struct FileCallCounts {
  uint64_t tests = 0;
  uint64_t stats = 0;
  uint64_t opens = 0;
  uint64_t listings = 0;
};
FileCallCounts FileCalls();

// The system's text for an errno value, in the C locale (ASCII), as the
// messages of this module end.
std::string SystemErrorText(int err);

}  // namespace plat
