#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <locale.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/Cp932.h"
#include "platform/Errors.h"

namespace plat {
namespace {

struct AtomicCounts {
  std::atomic<uint64_t> tests{0}, stats{0}, opens{0}, listings{0};
} gCalls;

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

// ---- The resolver's folder cache ----
//
// Each folder the resolver has looked into keeps its listing with the
// folder's device, inode and modification time. A test stats the folder
// once and reads the listing again only when one of those changed, so a file
// created, renamed or removed is seen at the next test. A listing read
// within kSettleNs of the folder's last change is not trusted (time stamps
// can be as coarse as two seconds): it is read again at every test until the
// folder has been quiet for that long.

constexpr int64_t kSettleNs = 2'000'000'000;

enum class Kind : uint8_t { Missing, File, Folder, Other };

struct Entry {
  std::string name;
  Kind kind = Kind::Other;
};

struct Folder {
  std::string path;  // as given to the system: "." or "/" or a/b
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime {};
  bool trusted = false;
  bool read = false;
  std::vector<Entry> entries;  // sorted as ListDirectory sorts
};

// A folder as spelt by a caller, and what it resolved to.
struct SpeltFolder {
  std::string resolved;       // the output form ("" for the current folder)
  Folder* folder = nullptr;   // null when it does not exist
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

std::mutex gCacheMutex;
std::unordered_map<std::string, std::unique_ptr<Folder>, StringHash, std::equal_to<>> gFolders;
std::unordered_map<std::string, SpeltFolder, StringHash, std::equal_to<>> gSpelt;

// ASCII letters compared without case; a byte after a CP932 lead byte is
// compared as it stands (the order of UpperAscii), without allocating.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  bool ta = false, tb = false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    const uint8_t ox = x, oy = y;
    if (ta) ta = false;
    else if (IsLeadByte(ox)) ta = true;
    else if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
    if (tb) tb = false;
    else if (IsLeadByte(oy)) tb = true;
    else if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SortsBefore(const std::string& a, const std::string& b) {
  const int c = CompareNoCase(a, b);
  return c != 0 ? c < 0 : a < b;
}

int64_t Nanos(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

Kind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

bool ReadListing(Folder& f, const struct stat& st) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  DIR* h = CountedOpendir(f.path.c_str());
  if (h == nullptr) return false;
  f.entries.clear();
  while (dirent* e = ::readdir(h)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    Entry entry;
    entry.name = e->d_name;
    if (e->d_type == DT_REG) {
      entry.kind = Kind::File;
    } else if (e->d_type == DT_DIR) {
      entry.kind = Kind::Folder;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // What a link points to is taken now; a link changed in place is not seen.
      struct stat es;
      const std::string full = (f.path == "/" ? std::string() : f.path) + "/" + entry.name;
      entry.kind = CountedStat(full.c_str(), &es) == 0 ? KindOf(es) : Kind::Other;
    }
    f.entries.push_back(std::move(entry));
  }
  ::closedir(h);
  std::sort(f.entries.begin(), f.entries.end(), [](const Entry& a, const Entry& b) { return SortsBefore(a.name, b.name); });
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.mtime = st.st_mtim;
  f.trusted = Nanos(st.st_mtim) + kSettleNs <= Nanos(now);
  f.read = true;
  return true;
}

// The folder's listing, brought up to date with one stat; null when the path
// is no longer a folder.
Folder* Current(Folder& f) {
  struct stat st;
  if (CountedStat(f.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    f.read = false;
    return nullptr;
  }
  if (f.read && f.trusted && st.st_dev == f.dev && st.st_ino == f.ino && st.st_mtim.tv_sec == f.mtime.tv_sec &&
      st.st_mtim.tv_nsec == f.mtime.tv_nsec)
    return &f;
  return ReadListing(f, st) ? &f : nullptr;
}

Folder& FolderAt(const std::string& systemPath) {
  auto it = gFolders.find(systemPath);
  if (it == gFolders.end()) {
    auto f = std::make_unique<Folder>();
    f->path = systemPath;
    it = gFolders.emplace(systemPath, std::move(f)).first;
  }
  return *it->second;
}

// The entry of a folder matching name: the exact spelling, else the first
// that matches ignoring ASCII case in the listing's order.
const Entry* Find(const Folder& f, std::string_view name) {
  auto it = std::lower_bound(f.entries.begin(), f.entries.end(), name,
                             [](const Entry& e, std::string_view n) { return CompareNoCase(e.name, n) < 0; });
  const Entry* first = nullptr;
  for (; it != f.entries.end() && CompareNoCase(it->name, name) == 0; ++it) {
    if (it->name == name) return &*it;
    if (first == nullptr) first = &*it;
  }
  return first;
}

// A folder path in the resolver's form (no trailing separator, "" for the
// current folder) as given to the system.
const char* SystemPath(const std::string& dir) { return dir.empty() ? "." : dir.c_str(); }

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out != "/") out += '/';
  out.append(name);
  return out;
}

bool Exists(const std::string& p) {
  struct stat st;
  return CountedLstat(p.c_str(), &st) == 0;
}

// The spelling on disk of comp inside dir: the exact one when it exists, else
// the first match ignoring ASCII case in dir's listing; false when none.
bool Spell(const std::string& dir, const std::string& comp, std::string& name) {
  if (Exists(Join(dir, comp))) {
    name = comp;
    return true;
  }
  Folder* parent = Current(FolderAt(SystemPath(dir)));
  const Entry* e = parent != nullptr ? Find(*parent, comp) : nullptr;
  if (e == nullptr) return false;
  name = e->name;
  return true;
}

// Resolves the components of a folder from the start; a component that is
// not there ends the resolution and the rest is kept as spelt.
SpeltFolder ResolveFolder(std::string_view spelt) {
  const std::vector<std::string> parts = SplitComponents(spelt);
  const bool absolute = !spelt.empty() && (spelt[0] == '/' || spelt[0] == '\\');
  std::string dir = absolute ? "/" : "";
  bool resolving = true;
  for (const std::string& comp : parts) {
    if (comp.empty()) continue;
    std::string name = comp;
    if (resolving && comp != "." && comp != ".." && !Spell(dir, comp, name)) resolving = false;
    dir = Join(dir, name);
  }
  SpeltFolder r;
  r.resolved = dir;
  if (resolving) r.folder = Current(FolderAt(SystemPath(dir)));
  return r;
}

// The position of the last separator of p ('\' or '/', never a CP932 trail
// byte); npos when there is none.
size_t LastSeparator(std::string_view p) {
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(p[i]);
    if (IsLeadByte(b) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (b == '\\' || b == '/') at = i;
  }
  return at;
}

struct Lookup {
  Kind kind = Kind::Missing;
  std::string path;  // filled only when asked for
};

// The slow form, component by component: a name of "." or "..", or a path
// that ends in a separator.
Lookup ResolveGeneral(std::string_view path, bool wantPath) {
  const std::vector<std::string> parts = SplitComponents(path);
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::string out = absolute ? "/" : "";
  std::string dir = out;
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& comp = parts[i];
    const bool last = i + 1 == parts.size();
    if (comp.empty()) {
      if (last && !out.empty() && out.back() != '/') out += '/';
      continue;
    }
    std::string name = comp;
    if (resolving && comp != "." && comp != ".." && !Spell(dir, comp, name)) resolving = false;
    dir = Join(dir, name);
    out += name;
    if (!last) out += '/';
  }
  Lookup r;
  struct stat st;
  if (resolving) r.kind = CountedStat(SystemPath(dir), &st) == 0 ? KindOf(st) : Kind::Missing;
  if (wantPath) r.path = std::move(out);
  return r;
}

// name (no separator, not "." or "..") in the folder spelt so; the caller
// holds the cache's lock.
Lookup ResolveIn(std::string_view spelt, std::string_view name, bool wantPath) {
  auto it = gSpelt.find(spelt);
  Folder* folder = nullptr;
  if (it != gSpelt.end() && it->second.folder != nullptr) folder = Current(*it->second.folder);
  if (folder == nullptr) {
    // Not seen yet, gone, or missing last time: resolved again.
    SpeltFolder fresh = ResolveFolder(spelt);
    if (it == gSpelt.end()) it = gSpelt.emplace(std::string(spelt), std::move(fresh)).first;
    else it->second = std::move(fresh);
    folder = it->second.folder;
  }
  Lookup r;
  const Entry* e = folder != nullptr ? Find(*folder, name) : nullptr;
  if (e != nullptr) r.kind = e->kind;
  if (wantPath) r.path = Join(it->second.resolved, e != nullptr ? std::string_view(e->name) : name);
  return r;
}

// What path names, and (when asked) the path with each existing component
// spelt as on disk. A steady test costs one stat of the file's folder.
Lookup Resolve(std::string_view path, bool wantPath) {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  const size_t sep = LastSeparator(path);
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.empty() || name == "." || name == "..") return ResolveGeneral(path, wantPath);
  const std::string_view spelt = sep == std::string_view::npos ? std::string_view() : path.substr(0, sep == 0 ? 1 : sep);
  return ResolveIn(spelt, name, wantPath);
}

std::string ResolveImpl(std::string_view path) { return Resolve(path, true).path; }

// Writes all of [data, data + size) to fd, retrying interrupted writes: 0, or
// the errno of the write that failed.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

std::string SystemErrorText(int err) {
  // The run log is CP932: the C locale's texts are plain ASCII whatever
  // locale the process runs in.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (c != locale_t(0)) return ::strerror_l(err, c);
  return "error " + std::to_string(err);
}

std::string ResolvePath(std::string_view path) {
  ++gCalls.tests;
  return ResolveImpl(path);
}

bool FileExists(std::string_view path) {
  ++gCalls.tests;
  return Resolve(path, false).kind == Kind::File;
}

bool FileExists(std::string_view dir, std::string_view name) {
  const size_t sep = LastSeparator(dir);
  if (dir.empty() || sep != dir.size() - 1 || name.empty() || name == "." || name == ".." ||
      LastSeparator(name) != std::string_view::npos) {
    std::string path(dir);
    path.append(name);
    return FileExists(path);
  }
  ++gCalls.tests;
  std::lock_guard<std::mutex> lock(gCacheMutex);
  const std::string_view spelt = dir.size() == 1 ? dir : dir.substr(0, dir.size() - 1);
  return ResolveIn(spelt, name, false).kind == Kind::File;
}

bool DirectoryExists(std::string_view path) {
  ++gCalls.tests;
  return Resolve(path, false).kind == Kind::Folder;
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
  if (fd < 0) {
    const int err = errno;
    throw EFOpenError("Cannot open file \"" + std::string(path) + "\". " + SystemErrorText(err));
  }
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
      const int err = errno;
      if (err == EINTR) continue;
      ::close(fd);
      throw EFOpenError("Cannot read file \"" + std::string(path) + "\". " + SystemErrorText(err));
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

int64_t ReadFileAt(std::string_view path, uint64_t offset, void* buffer, size_t size) {
  const std::string p = ResolveImpl(path);
  const int fd = CountedOpen(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, static_cast<uint8_t*>(buffer) + got, size - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  return int64_t(got);
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
  std::string p = ResolveImpl(path);
  int fd = CountedOpen(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

void WriteFileAtomic(std::string_view path, const void* data, size_t size) {
  std::string p = ResolveImpl(path);
  std::string tmp = p + ".tmp" + std::to_string(::getpid());
  int fd = CountedOpen(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    throw EFOpenError("Cannot create file \"" + std::string(path) + "\". " + SystemErrorText(err));
  }
  int err = WriteAll(fd, static_cast<const char*>(data), size);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), p.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    throw EFOpenError("Cannot write file \"" + std::string(path) + "\". " + SystemErrorText(err));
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

FileCallCounts FileCalls() {
  FileCallCounts c;
  c.tests = gCalls.tests.load(std::memory_order_relaxed);
  c.stats = gCalls.stats.load(std::memory_order_relaxed);
  c.opens = gCalls.opens.load(std::memory_order_relaxed);
  c.listings = gCalls.listings.load(std::memory_order_relaxed);
  return c;
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

}  // namespace plat
