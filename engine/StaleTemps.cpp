/*
 * Finds temporaries left by interrupted writes and clears them, saving finished replays first.
 * RemoveStaleTemporaries walks four folders; for each entry SplitTempName takes the name apart,
 * the folder's own test says whether the game writes such a file, and WriterIsGone asks the system
 * about the process. A temporary goes only when all three agree. It must run before this process
 * writes any of these files, because a temporary carrying its own id counts as abandoned.
 */
#include "engine/StaleTemps.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "engine/ReplayFile.h"
#include "engine/ScoreFile.h"
#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

// The tail WriteFileAtomic adds to the name it writes.
constexpr std::string_view kTempTail = ".tmp";

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// prefix + digits + suffix, the name upper-cased.
bool NumberedName(const std::string& upper, std::string_view prefix, std::string_view suffix) {
  // The strict length test leaves room for at least one digit and keeps prefix and suffix from
  // overlapping: "RE_012.REC" has 10 characters, less 3 and 4, so "012" is tested.
  if (upper.size() <= prefix.size() + suffix.size() || !StartsWith(upper, prefix) || !EndsWith(upper, suffix))
    return false;
  return AllDigits(std::string_view(upper).substr(prefix.size(), upper.size() - prefix.size() - suffix.size()));
}

// The writer of a temporary is gone: no such process. This program has
// written nothing yet when it looks, so a temporary of its own id was left by
// an earlier process that had the same id.
bool WriterIsGone(int32_t pid) {
  if (pid == int32_t(::getpid())) return true;
  // Signal 0 delivers nothing and only tests for the process. Any error but ESRCH, such as EPERM
  // for another user's process, means it exists, so its file stays.
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

struct Folder {
  std::string dir;
  std::function<bool(const std::string& upperName)> writes;  // a file the game writes there
};

}  // namespace

bool SplitTempName(const std::string& file, std::string& name, int32_t& pid) {
  // The last ".tmp" counts: "a.tmp1.tmp22" gives "a.tmp1" and 22. name and pid are written only on
  // success.
  const size_t at = file.rfind(kTempTail);
  if (at == std::string::npos || at == 0) return false;
  const std::string_view digits = std::string_view(file).substr(at + kTempTail.size());
  // Ten digits at most keep stoll from overflowing; 9999999999 still gets through here and is
  // refused by the range test below.
  if (!AllDigits(digits) || digits.size() > 10) return false;
  const int64_t id = std::stoll(std::string(digits));
  if (id < 1 || id > 0x7FFFFFFF) return false;
  name = file.substr(0, at);
  pid = int32_t(id);
  return true;
}

bool IsCompleteReplay(const std::vector<uint8_t>& bytes) {
  TReplayHeader header;
  // header is looked at only after the stream check succeeds. A whole replay of another version
  // gives false too, so its temporary is removed, not recovered.
  return IsWholeReplayStream(bytes, &header) && header.Version == uint32_t(ReplayVersion);
}

TStaleTemps RemoveStaleTemporaries(const std::string& optionsFile) {
  const std::string options = plat::UpperAscii(optionsFile);
  const std::string score = plat::UpperAscii(kScoreFileName);
  // The tests receive upper-cased names, so their patterns are in capitals.
  const Folder folders[] = {
      {ExePath, [&](const std::string& n) { return n == options; }},
      {OtherDir, [&](const std::string& n) { return n == score || StartsWith(n, score + ".BAD"); }},
      {SaveDir,
       [](const std::string& n) { return NumberedName(n, "RE_", ".REC") || NumberedName(n, "SNAP", ".BMP"); }},
      {GraphicsDir, [](const std::string& n) { return EndsWith(n, ".PALETTE") || EndsWith(n, ".EFFECT"); }},
  };
  TStaleTemps result;
  for (const Folder& f : folders) {
    if (f.dir.empty()) continue;
    const std::string dir = plat::ResolvePath(f.dir);
    const std::string slashed = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (const plat::DirEntry& e : plat::ListDirectory(dir)) {
      std::string name;
      int32_t pid = 0;
      if (e.isDirectory || !SplitTempName(e.name, name, pid)) continue;
      const std::string upper = plat::UpperAscii(name);
      if (!f.writes(upper) || !WriterIsGone(pid)) continue;
      const std::string temp = slashed + e.name;
      if (f.dir == SaveDir && NumberedName(upper, "RE_", ".REC")) {
        try {
          // A file larger than any replay is removed unread.
          const std::vector<uint8_t> bytes =
              plat::FileSize(temp) <= LargestReplayFile() ? plat::ReadWholeFile(temp) : std::vector<uint8_t>{};
          // The copy is written before the temporary is removed. If writing throws, the handler's
          // continue skips the removal; an incomplete replay falls through to it.
          if (IsCompleteReplay(bytes)) {
            const std::string path = NextReplayPath(SaveDir);
            plat::WriteFileAtomic(path, bytes);
            const std::string kept = plat::ExtractFileName(path);
            result.Recovered.push_back(kept);
            WriteLog(plat::Cp932("書き込み途中のリプレイ") + e.name + plat::Cp932("を") + kept +
                     plat::Cp932("として保存しました"));
          }
        } catch (const std::exception& ex) {
          // Left for a later start rather than lost.
          WriteLog(plat::Cp932("ERR:リプレイ") + e.name + plat::Cp932("を保存できません: ") + ex.what());
          continue;
        }
      }
      if (plat::RemoveFile(temp)) {
        result.Removed.push_back(e.name);
        WriteLog(plat::Cp932("書き込み途中の一時ファイル") + e.name + plat::Cp932("を削除しました"));
      } else {
        WriteLog(plat::Cp932("ERR:一時ファイル") + e.name + plat::Cp932("を削除できません: ") + std::strerror(errno));
      }
    }
  }
  return result;
}
