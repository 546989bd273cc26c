// sb_datagen ROOT: writes the demo data set into the game folder ROOT.
// sb_datagen --corpus DIR: writes the fuzz targets' seeds into DIR.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/datagen/DataGen.h"

int main(int argc, char** argv) {
  const bool corpus = argc == 3 && std::string(argv[1]) == "--corpus";
  if (argc != 2 && !corpus) {
    std::fprintf(stderr, "usage: sb_datagen GAME_FOLDER | --corpus DIR\n");
    return 2;
  }
  std::string root = argv[argc - 1];
  if (root.back() != '/') root += '/';
  try {
    datagen::MakeDir(root);
    if (corpus) datagen::GenerateFuzzCorpus(root);
    else datagen::GenerateAll(root);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sb_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
