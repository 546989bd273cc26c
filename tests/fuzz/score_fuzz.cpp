// The high-score file takes any bytes: the table it gives is ranked, drawn by
// the name entry and the ranking view (names of any glyph codes), and a new
// score is inserted and saved, without a read outside a table or a sheet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/ScoreTally.h"
#include "engine/ScoreFile.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace fuzzsupport;

namespace {

// Saving over a short file keeps a copy of it beside, one more each run: the
// folder would gather thousands, and every file lookup lists them all.
void RemoveKeptCopies() {
  const std::string prefix = std::string(kScoreFileName) + ".bad";
  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(Env().dir.path() + "other"))
    if (e.path().filename().string().starts_with(prefix)) kept.push_back(e.path());
  for (const auto& p : kept) std::filesystem::remove(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    Put("graphics/fonts.bmp", worldfx::Bitmap(128, 64, [](int32_t x, int32_t y) { return uint8_t(x ^ y); }));
    return true;
  }();
  (void)once;
  const std::string path = OtherDir + kScoreFileName;
  Put("other/score.dat", data, size);
  TScoreTable t = LoadScoreTable(path);
  if (size >= size_t(kScoreFileSize)) {
    TScoreTable raw = DecodeScoreTable(data);
    if (EncodeScoreTable(raw) != std::vector<uint8_t>(data, data + kScoreFileSize)) std::abort();
  }
  const int32_t score = size >= 4 ? int32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24) : 1;
  const int32_t rank = FindRank(t, score);
  if (rank < 1 || rank > kScoreEntries) std::abort();
  std::array<uint8_t, 8> name{};
  for (size_t i = 0; i < 8; ++i) name[i] = i + 4 < size ? data[i + 4] : kBlankGlyph;
  InsertScore(t, name, score);

  Put("other/score.dat", data, size);
  WorldRun run;
  OpenWorld& world = run.world;
  TNameEntry* entry = new TNameEntry(world.w.get(), score);
  world.w->AddMover(entry);
  world.w->AddMover(new TRankingView(world.w.get(), rank));
  world.w->AddMover(new TRankingView2(world.w.get()));
  world.Step(40, false);
  world.Step(40, true);
  // Finishing writes the file (synced to disk, which is slow): only in runs
  // whose name starts with the end glyph.
  if (name[0] == 47) {
    entry->Finish();
    world.Step(40, true);
    RemoveKeptCopies();
  }
  return 0;
}
