// Ways to make the game's write of one file fail, for tests that may run as
// root (where a read-only folder does not stop a write). Each way names the
// system's cause the error must carry (strerror in the C locale).
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct WriteFailure {
  enum Way { ReadOnlyFolder, FolderInTheWay, DiskFull };
  Way way;
  const char* name;
  const char* cause;
  // The way leaves a file already at the name in place (its old content must survive).
  bool keepsOldFile;
};

inline std::vector<WriteFailure> WriteFailures() {
  return {
      {WriteFailure::ReadOnlyFolder, "read-only folder", "Permission denied", true},
      {WriteFailure::FolderInTheWay, "a folder at the file's name", "Is a directory", false},
      // The atomic write's temporary file leads to /dev/full: every write to it fails.
      {WriteFailure::DiskFull, "disk full", "No space left on device", true},
  };
}

// Arms failure f for the write of folder + file (folder ends in '/' and
// exists). False when this machine cannot (a process that writes to a
// read-only folder all the same, no /dev/full): the case is skipped then.
// Arming again renews a way a failed write used up (it removes the disk-full
// link with its temporary file).
inline bool ArmWriteFailure(const WriteFailure& f, const std::string& folder, const std::string& file) {
  switch (f.way) {
    case WriteFailure::ReadOnlyFolder: {
      if (::chmod(folder.c_str(), 0555) != 0) return false;
      const std::string probe = folder + ".probe";
      if (FILE* p = std::fopen(probe.c_str(), "w")) {
        std::fclose(p);
        std::remove(probe.c_str());
        ::chmod(folder.c_str(), 0755);
        return false;
      }
      return true;
    }
    case WriteFailure::FolderInTheWay:
      return ::mkdir((folder + file).c_str(), 0755) == 0;
    case WriteFailure::DiskFull:
      return ::access("/dev/full", W_OK) == 0 &&
             ::symlink("/dev/full", (folder + file + ".tmp" + std::to_string(::getpid())).c_str()) == 0;
  }
  return false;
}

// Undoes what keeps the folder from being removed or written again.
inline void DisarmWriteFailure(const WriteFailure& f, const std::string& folder, const std::string& file) {
  if (f.way == WriteFailure::ReadOnlyFolder) ::chmod(folder.c_str(), 0755);
  if (f.way == WriteFailure::FolderInTheWay) ::rmdir((folder + file).c_str());
  if (f.way == WriteFailure::DiskFull) std::remove((folder + file + ".tmp" + std::to_string(::getpid())).c_str());
}

// The lines of a CP932 run log (CR LF ends).
inline std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The "ERR:" lines of a run log that hold every one of parts.
inline size_t ErrLinesWith(const std::string& log, const std::vector<std::string>& parts) {
  size_t n = 0;
  for (const std::string& l : LogLines(log)) {
    if (l.rfind("ERR:", 0) != 0) continue;
    bool all = true;
    for (const std::string& p : parts) all = all && l.find(p) != std::string::npos;
    n += all;
  }
  return n;
}

}  // namespace testing_support
