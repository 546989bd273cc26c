// sb_datagen ROOT: writes the demo data set into the game folder ROOT, and
// next to that folder the contact sheet of the fighters' pose sequences
// (pose_sequences.bmp, for looking at).
// sb_datagen --corpus DIR: writes the fuzz targets' seeds into DIR.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/datagen/DataGen.h"
#include "tools/datagen/Sequences.h"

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
    if (corpus) {
      datagen::GenerateFuzzCorpus(root);
    } else {
      datagen::GenerateAll(root);
      std::string parent = root.substr(0, root.size() - 1);
      size_t slash = parent.find_last_of('/');
      parent = slash == std::string::npos ? std::string() : parent.substr(0, slash + 1);
      datagen::WriteSequenceContactSheet(parent + "pose_sequences.bmp");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sb_datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
