#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Cp932.h"
#include "platform/Errors.h"

namespace plat {
namespace {

FileCallCounts gCalls;

int CountedStat(const char* p, struct stat* st) {
  ++gCalls.stats;
  return ::stat(p, st);
}
int CountedLstat(const char* p, struct stat* st) {
  ++gCalls.stats;
  return ::lstat(p, st);
}
int CountedOpen(const char* p, int flags, mode_t mode = 0) {
  ++gCalls.opens;
  return ::open(p, flags, mode);
}
int CountedFstat(int fd, struct stat* st) {
  ++gCalls.stats;
  return ::fstat(fd, st);
}
DIR* CountedOpendir(const char* p) {
  ++gCalls.listings;
  return ::opendir(p);
}

std::vector<std::string> SplitComponents(std::string_view p) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < p.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(p[i]);
    if (IsLeadByte(b) && i + 1 < p.size()) {
      cur += p[i];
      cur += p[++i];
      continue;
    }
    if (b == '\\' || b == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  parts.push_back(cur);
  return parts;
}

bool Exists(const std::string& p) {
  struct stat st;
  return CountedLstat(p.c_str(), &st) == 0;
}

}  // namespace

std::string ResolveImpl(std::string_view path) {
  std::vector<std::string> parts = SplitComponents(path);
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::string out = absolute ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& comp = parts[i];
    bool last = i + 1 == parts.size();
    if (comp.empty()) {
      if (last && !out.empty() && out.back() != '/') out += '/';
      continue;
    }
    std::string base = out.empty() ? "." : out;
    std::string name = comp;
    if (resolving && comp != "." && comp != ".." && !Exists((out.empty() ? "" : out) + comp)) {
      std::vector<DirEntry> entries = ListDirectory(base);
      bool found = false;
      for (const DirEntry& e : entries) {
        if (SameTextAscii(e.name, comp)) { name = e.name; found = true; break; }
      }
      if (!found) resolving = false;
    }
    out += name;
    if (!last) out += '/';
  }
  return out;
}

std::string ResolvePath(std::string_view path) {
  ++gCalls.tests;
  return ResolveImpl(path);
}

bool FileExists(std::string_view path) {
  ++gCalls.tests;
  struct stat st;
  return CountedStat(ResolveImpl(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  ++gCalls.tests;
  struct stat st;
  return CountedStat(ResolveImpl(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::string_view path) {
  std::string p = ResolveImpl(path);
  if (::mkdir(p.c_str(), 0777) == 0) return true;
  return DirectoryExists(p);
}

int64_t FileSize(std::string_view path) {
  ++gCalls.tests;
  struct stat st;
  if (CountedStat(ResolveImpl(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

std::vector<uint8_t> ReadWholeFile(std::string_view path) {
  std::string p = ResolveImpl(path);
  int fd = CountedOpen(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + std::string(path) + "\". " + std::strerror(errno));
  struct stat st;
  if (CountedFstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + std::string(path) + "\". Not a regular file");
  }
  std::vector<uint8_t> data;
  data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw EFOpenError("Cannot read file \"" + std::string(path) + "\". " + std::strerror(errno));
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
  std::string p = ResolveImpl(path);
  int fd = CountedOpen(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const char* d = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, d, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    d += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

void WriteFileAtomic(std::string_view path, const void* data, size_t size) {
  std::string p = ResolveImpl(path);
  std::string tmp = p + ".tmp" + std::to_string(::getpid());
  int fd = CountedOpen(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFOpenError("Cannot create file \"" + std::string(path) + "\". " + std::strerror(errno));
  const char* d = static_cast<const char*>(data);
  size_t left = size;
  int err = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, d, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    d += n;
    left -= static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), p.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    throw EFOpenError("Cannot write file \"" + std::string(path) + "\". " + std::strerror(err));
  }
}

bool RemoveFile(std::string_view path) { return ::unlink(ResolveImpl(path).c_str()) == 0; }

std::vector<DirEntry> ListDirectory(std::string_view dir) {
  std::vector<DirEntry> out;
  std::string d(dir.empty() ? "." : dir);
  DIR* h = CountedOpendir(d.c_str());
  if (!h) {
    std::string r = ResolveImpl(dir);
    if (r != d) h = CountedOpendir(r.c_str());
    if (!h) return out;
    d = r;
  }
  while (dirent* e = ::readdir(h)) {
    if (e->d_name[0] == '.') continue;
    DirEntry de;
    de.name = e->d_name;
    struct stat st;
    std::string full = d + (d.back() == '/' ? "" : "/") + de.name;
    de.isDirectory = CountedStat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(std::move(de));
  }
  ::closedir(h);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    int c = CompareTextAscii(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return out;
}

FileCallCounts FileCalls() { return gCalls; }

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

}  // namespace plat
