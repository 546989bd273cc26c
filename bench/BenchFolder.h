// A temporary game folder for the benchmarks that load files.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Globals.h"
#include "tests/support/GlobalsReset.h"

namespace benchfolder {

// Makes a folder from the mkdtemp pattern in the temporary directory, resets
// the globals and sets the game's folders to it; returns its path with a
// trailing slash.
inline std::string Open(const char* pattern) {
  std::string tmpl = (std::filesystem::temp_directory_path() / pattern).string();
  std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
  ResetGlobals();
  SetFolders(dir);
  return dir;
}

// Resets the globals and removes the folder.
inline void Close(const std::string& dir) {
  ResetGlobals();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace benchfolder
