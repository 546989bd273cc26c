// replaycheck: records a scripted play through the story mode, or plays a
// replay through the replay mode, headless on a fake clock, and prints one
// line per frame (the frame number and a hash of the world) and a digest.
//
//   replaycheck record [--root DIR] [--save DIR] [--stage 1..3] [--chara 0..4]
//                      [--level 0..4] [--seed N] [--frames N] [--style fight|passive|idle]
//                      [--explore MS] [--detail]
//   replaycheck play FILE.rec [--root DIR] [--level 0..4] [--detail]
//
// --level is the difficulty setting (default 1): a recording stores it, and
// playback takes the file's (the setting serves files without one).
// --explore MS lets the script stroll for MS of game time before it makes
// for the exit; --detail adds the hashed fields under every line.
//
// Line n is the world after frame n (taken as frame n + 1 polls its input,
// so after the spawning between the two frames). Recording prints the lines
// of the frames its replay file holds, so a recording and its playback give
// the same lines. The summary goes to stderr.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/Boss.h"
#include "engine/ReplayFile.h"
#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "gfx/Utils.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "shell/MainForm.h"
#include "shell/ModeTable.h"
#include "shell/ReplayMode.h"
#include "shell/StoryMode.h"
#include "tools/replaycheck/ScriptedPlay.h"
#include "tools/replaycheck/WorldHash.h"

namespace {

using replaycheck::Digest;

// Scripted input that reports every poll (one per frame step) before it
// hands out the next state set.
class PollingInput : public plat::headless::ScriptedInput {
 public:
  void Update() override {
    if (onPoll) onPoll();
    ScriptedInput::Update();
  }
  std::function<void()> onPoll;
};

// The game's globals and start-up tables on a headless platform, as the game
// start sets them up (no window, no fades, one-to-one scale).
class Headless {
 public:
  Headless(const std::string& root, int32_t level, int32_t chara) {
    auto in = std::make_unique<PollingInput>();
    input = in.get();
    hp.input = std::move(in);
    hp.scriptedInput = nullptr;
    SetFolders(root);
    GameDD = hp.display.get();
    GameDS = hp.sound.get();
    GameDI = input;
    plat::SetGlobalClock(hp.clock.get());
    k5::SetTextRenderer(hp.text.get());
    k5::SetLogSink([](const std::string& line) { WriteLog(line); });
    Started = true;
    Scale = 1;
    GameSpeed = 10;
    ShowFPS = false;
    AlphaOpt = SoundOpt = BGMOpt = true;
    FullScreenOpt = false;
    DrawEnabled = true;
    RandSeed = 0;
    SelectedChara = chara;
    LevelFactor = GameLevelFactor(level);
    BuildSinTables();
    BuildArcTanTable();
    TMainForm::LoadSkillNames();
    TMainForm::LoadPoseTables();
    TMainForm::LoadLevelTable();
    plat::CreateDirectory(SaveDir);
    ModeStack = &stack;
  }
  ~Headless() {
    CurrentGame = nullptr;
    ModeStack = nullptr;
    k5::SetLogSink(nullptr);
    k5::SetTextRenderer(nullptr);
    plat::SetGlobalClock(nullptr);
    GameDD = nullptr;
    GameDS = nullptr;
    GameDI = nullptr;
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  plat::headless::FakeClock& Clock() { return *hp.fakeClock; }

  plat::headless::HeadlessPlatform hp;
  PollingInput* input = nullptr;
  TIntStack stack;

};

struct Options {
  std::string command;
  std::string file;
  std::string root = SB_GAME_DIR;
  std::string save;
  int32_t stage = 1, chara = 0, level = 1, frames = 3000, explore = 0;
  uint32_t seed = 1;
  replaycheck::Style style = replaycheck::Style::Fight;
  bool detail = false;  // the hashed fields under every line
};

int Usage() {
  std::fprintf(stderr,
               "usage: replaycheck record [--root DIR] [--save DIR] [--stage 1..3] [--chara 0..4]\n"
               "                          [--level 0..4] [--seed N] [--frames N] [--style fight|passive|idle]\n"
               "                          [--explore MS] [--detail]\n"
               "       replaycheck play FILE.rec [--root DIR] [--level 0..4] [--detail]\n");
  return 2;
}

bool ParseInt(const std::string& s, long lo, long hi, long& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  o.command = argv[1];
  if (o.command != "record" && o.command != "play") return false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    auto number = [&](long lo, long hi, long& out) {
      std::string s;
      return value(s) && ParseInt(s, lo, hi, out);
    };
    long n = 0;
    std::string s;
    if (a == "--root") {
      if (!value(o.root)) return false;
    } else if (a == "--save") {
      if (!value(o.save)) return false;
    } else if (a == "--stage") {
      if (!number(1, 3, n)) return false;
      o.stage = int32_t(n);
    } else if (a == "--chara") {
      if (!number(0, kCharRows - 1, n)) return false;
      o.chara = int32_t(n);
    } else if (a == "--level") {
      if (!number(0, kGameLevels - 1, n)) return false;
      o.level = int32_t(n);
    } else if (a == "--seed") {
      if (!number(0, 0x7FFFFFFF, n)) return false;
      o.seed = uint32_t(n);
    } else if (a == "--frames") {
      if (!number(1, 1000000, n)) return false;
      o.frames = int32_t(n);
    } else if (a == "--explore") {
      if (!number(0, 600000, n)) return false;
      o.explore = int32_t(n);
    } else if (a == "--style") {
      if (!value(s)) return false;
      if (s == "fight") o.style = replaycheck::Style::Fight;
      else if (s == "passive") o.style = replaycheck::Style::Passive;
      else if (s == "idle") o.style = replaycheck::Style::Idle;
      else return false;
    } else if (a == "--detail") {
      o.detail = true;
    } else if (o.command == "play" && o.file.empty() && a.rfind("--", 0) != 0) {
      o.file = a;
    } else {
      return false;
    }
  }
  if (o.command == "play" && o.file.empty()) return false;
  return true;
}

void PrintLines(const std::vector<Digest>& after, int32_t count, const Digest& initial) {
  for (int32_t k = 0; k < count; ++k)
    std::printf("%s\n%s", replaycheck::FrameLine(k, after[size_t(k)].hash).c_str(), after[size_t(k)].detail.c_str());
  std::printf("%s\n", replaycheck::DigestLine(count > 0 ? after[size_t(count - 1)] : initial).c_str());
}

// What the input's poll does: the first poll digests the initial world, each
// later one appends the world after the frame before it; polls counts them.
std::function<void()> DigestEachPoll(TMoverList& world, bool detail, int32_t& polls, Digest& initial,
                                     std::vector<Digest>& after) {
  return [&world, detail, &polls, &initial, &after] {
    Digest d = replaycheck::DigestOf(world, polls);
    if (detail) d.detail = replaycheck::DescribeWorld(world);
    if (polls == 0) initial = d;
    else after.push_back(d);
    ++polls;
  };
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

int Record(const Options& o) {
  Headless env(o.root, o.level, o.chara);
  if (!o.save.empty()) {
    SaveDir = WithSlash(o.save);
    if (!plat::CreateDirectory(SaveDir)) {
      std::fprintf(stderr, "replaycheck: cannot create %s\n", SaveDir.c_str());
      return 1;
    }
  }
  const std::string path = NextReplayPath(SaveDir);
  const ModeEntry entry = LookUpMode(gmStage1 + o.stage - 1);
  std::vector<Digest> after;
  Digest initial;
  int32_t live = 0;
  std::string maps;
  bool bossSeen = false, bossBeaten = false, defeated = false;
  {
    auto mode = std::make_unique<TStory1Mode>();
    mode->StartStage(entry.mapName, entry.startPoint);
    TMoverList& world = *mode->Movers;
    int32_t polls = 0;
    env.input->onPoll = DigestEachPoll(world, o.detail, polls, initial, after);
    replaycheck::ScriptedPlay script(o.seed, o.style, o.explore);
    std::string mapName;
    for (; live < o.frames && !mode->Finished; ++live) {
      const replaycheck::View view = replaycheck::ViewOf(world);
      const replaycheck::ScriptFrame f = script.Next(view);
      env.input->Queue(f.input);
      env.Clock().now += uint32_t(f.step);
      mode->Run();
      if (world.Map && world.Map->MapName != mapName) {
        mapName = world.Map->MapName;
        maps += (maps.empty() ? "" : ">") + mapName;
      }
      bool boss = false, player = false;
      for (const TMover* m : world.Objects()) {
        if (dynamic_cast<const TBoss1*>(m) != nullptr) boss = true;
        if (const auto* p = dynamic_cast<const TTATPlayer*>(m)) {
          player = true;
          if (p->HP <= 0) defeated = true;
        }
      }
      if (boss) bossSeen = true;
      if (bossSeen && !boss && player) bossBeaten = true;
      if (!player) defeated = true;
    }
    env.input->onPoll = nullptr;
    CurrentGame = nullptr;
    mode.reset();  // the player writes the replay (unless it was written when it fell)
  }
  if (!plat::FileExists(path)) {
    std::fprintf(stderr, "replaycheck: no replay was written (%s)\n", path.c_str());
    return 1;
  }
  const TReplayHeader header = ReadReplayHeader(path);
  const int32_t written = header.FrameCount;
  if (written < 0 || size_t(written) > after.size()) {
    std::fprintf(stderr, "replaycheck: %s holds %d frames, %zu were played\n", path.c_str(), written, after.size());
    return 1;
  }
  PrintLines(after, written, initial);
  std::fprintf(stderr,
               "replaycheck: %s: %d frames written, %d played; maps %s; boss %s; %s; score %d, kills %d\n",
               path.c_str(), written, live, maps.c_str(), bossBeaten ? "beaten" : (bossSeen ? "met" : "not met"),
               defeated ? "player defeated" : "player standing", header.Score, header.Kills);
  return 0;
}

int Play(const Options& o) {
  Headless env(o.root, o.level, 0);
  const std::string dir = plat::ExtractFilePath(o.file);
  SaveDir = WithSlash(dir.empty() ? "./" : dir);
  ReplayFileName = plat::ExtractFileName(o.file);
  std::vector<TReplayFrame> frames;
  try {
    frames = ReadReplayFile(SaveDir + ReplayFileName).Frames;
  } catch (const plat::Exception& e) {
    std::fprintf(stderr, "replaycheck: %s: %s\n", o.file.c_str(), e.what());
    return 1;
  }
  const int32_t count = int32_t(frames.size());
  std::vector<Digest> after;
  Digest initial;
  bool ended = false;
  {
    auto mode = std::make_unique<TReplayMode>(false);
    if (mode->Finished) {
      std::fprintf(stderr, "replaycheck: %s could not be played (see the run log)\n", o.file.c_str());
      CurrentGame = nullptr;
      return 1;
    }
    TMoverList& world = *mode->Movers;
    int32_t polls = 0;
    env.input->onPoll = DigestEachPoll(world, o.detail, polls, initial, after);
    // The replay clock advances by the step of the frame due next (at least
    // 1 ms), so a step of the mode runs that frame, and with it the frames
    // that fit in the time the clock is ahead.
    const int64_t maxSteps = 4 * int64_t(count) + 1000;
    for (int64_t step = 0; step < maxSteps && !mode->Finished && polls <= count; ++step) {
      const int32_t due = polls < count ? frames[size_t(polls)].Step : 16;
      env.Clock().now += uint32_t(std::max(due, 1));
      mode->Run();
    }
    ended = mode->Finished;
    env.input->onPoll = nullptr;
    CurrentGame = nullptr;
    mode.reset();
  }
  const int32_t lines = std::min(count, int32_t(after.size()));
  PrintLines(after, lines, initial);
  std::fprintf(stderr, "replaycheck: %s: %d of %d frames played%s\n", o.file.c_str(), lines, count,
               ended ? ", then the replay mode ended" : "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return Usage();
  try {
    return o.command == "record" ? Record(o) : Play(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "replaycheck: %s\n", plat::Cp932ToUtf8(e.what()).c_str());
    return 1;
  }
}
