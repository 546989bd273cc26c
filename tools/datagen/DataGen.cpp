/*
 * Creates the data folders and then runs the generators that fill them; the write helpers they
 * share leave a file alone when its bytes already match, and an old file that cannot be read
 * counts as different and is replaced.
 */
#include "tools/datagen/DataGen.h"

#include <sys/stat.h>

#include "platform/Files.h"

namespace datagen {

void WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (plat::FileExists(path)) {
    try {
      if (plat::ReadWholeFile(path) == bytes) return;
    } catch (...) {
    }
  }
  plat::WriteFileAtomic(path, bytes);
}

void WriteIfChanged(const std::string& path, const std::string& text) {
  WriteIfChanged(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void MakeDir(const std::string& path) { ::mkdir(path.c_str(), 0777); }

void GenerateAll(const std::string& root) {
  for (const char* d : {"graphics", "sound", "music", "other", "text", "enemy", "save", "map", "help"})
    MakeDir(root + d);
  GenerateStartupTables(root);
  GenerateHelp(root);
  GenerateMaps(root);
  GenerateImages(root);
  GenerateSounds(root);
  GenerateTexts(root);
  GenerateEnemies(root);
}

}  // namespace datagen
