// sb_datagen ROOT: writes the demo data set into the game folder ROOT.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/datagen/DataGen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sb_datagen GAME_FOLDER\n");
    return 2;
  }
  std::string root = argv[1];
  if (root.back() != '/') root += '/';
  try {
    datagen::MakeDir(root);
    datagen::GenerateAll(root);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sb_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
