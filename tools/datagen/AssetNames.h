// Names of the generated pictures and sounds, for the load lists and tests.
#pragma once
#include <string>
#include <vector>

namespace datagen {

// Sheets a story world loads up front (LoadBMP.txt), lower-case with ".bmp".
std::vector<std::string> StorySheetNames();
// Every picture written into graphics/.
std::vector<std::string> AllSheetNames();
// Every sound effect written into sound/ (SoundList1.txt), with ".wav".
std::vector<std::string> SoundEffectNames();
// Every music file written into music/, with ".wav".
std::vector<std::string> MusicNames();

}  // namespace datagen
