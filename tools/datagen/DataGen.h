// Writers of the free demo data set. Every file is made from code,
// deterministically: two runs write identical bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Writes the file only when its content differs (keeps timestamps stable).
void WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteIfChanged(const std::string& path, const std::string& text);
void MakeDir(const std::string& path);

// root is the game folder (with a trailing '/').
void GenerateStartupTables(const std::string& root);  // skills.txt, drawpos.drf, test.lv
void GenerateHelp(const std::string& root);           // help/helpindex.html
void GenerateMaps(const std::string& root);            // map/: stage start maps and their arenas
void GenerateImages(const std::string& root);          // graphics/: every sheet, both palettes
void GenerateSounds(const std::string& root);          // sound/ and music/: synthesised waves
void GenerateTexts(const std::string& root);           // text/: load lists, talks, enemy texts
void GenerateEnemies(const std::string& root);         // enemy/*.edf, the boss texts

// Every generator in order.
void GenerateAll(const std::string& root);

// Seeds of the fuzz targets under dir (with a trailing '/'), one folder each.
void GenerateFuzzCorpus(const std::string& dir);

}  // namespace datagen
