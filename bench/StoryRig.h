// A story play for benchmarks: the demo data written into a temporary game
// folder, null platform components that allocate nothing per frame (the
// display converts each frame to 32-bit colour as a real one does), a fake
// clock, and a scripted input that walks the first stage's start map into
// its arena and fights there.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "bench/BenchFolder.h"
#include "engine/Utilities.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/World.h"
#include "gfx/EngineInterface.h"
#include "platform/Bytes.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlDisplay.h"
#include "shell/MainForm.h"
#include "shell/StoryMode.h"
#include "tools/datagen/DataGen.h"

namespace benchrig {

// Converts every frame from indices to 32-bit colour into its own buffer,
// as the SDL display does before it hands the frame to the renderer.
class ConvertingDisplay : public plat::IDisplay {
 public:
  bool ChangeFullScreenMode(int32_t w, int32_t h, int32_t) override { width = w; height = h; return true; }
  bool ChangeWindowMode(int32_t w, int32_t h) override { width = w; height = h; return true; }
  bool IsFullScreen() const override { return false; }
  int32_t Width() const override { return width; }
  int32_t Height() const override { return height; }
  void ClearBackBuffer() override {}
  void Flip() override { ++frames; }
  void UpdatePalette(const plat::PaletteEntry*) override {}
  void BltFrame(plat::DisplaySurface, const plat::Image8& f) override {
    const auto t0 = std::chrono::steady_clock::now();
    if (out.size() < size_t(f.width) * size_t(f.height)) out.resize(size_t(f.width) * size_t(f.height));
    if (f.colors != nullptr) plat::sdl::ColorTableToXrgb(f.colors, lut);
    plat::sdl::ConvertIndices(f.pixels, f.pitch, f.width, f.height, lut, out.data(), f.width);
    convertNs += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
    frameBytes = size_t(f.width) * size_t(f.height);
  }
  bool SaveBMP(plat::DisplaySurface, const std::string&) override { return false; }
  void SetSystemMemory(bool) override {}

  int32_t width = 320, height = 240;
  std::vector<uint32_t> out;
  uint32_t lut[256]{};
  uint64_t convertNs = 0;
  size_t frameBytes = 0;
  int frames = 0;
};

class NullWave : public plat::IWave {};

class NullChannel : public plat::ISoundChannel {
 public:
  void SetWaveData(plat::IWave*) override {}
  void SetFrequencyRatio(float) override {}
  void Stop() override {}
  void SetPosition(int32_t) override {}
  void Play() override {}
  void PlayLooping() override {}
  bool SetVolume(int32_t) override { return true; }
  bool IsPlaying() const override { return false; }
};

class NullSound : public plat::ISound {
 public:
  std::unique_ptr<plat::IWave> LoadWave(const std::string&) override { return std::make_unique<NullWave>(); }
  int ChannelCount() const override { return 64; }
  plat::ISoundChannel* Channel(int i) override { return i >= 0 && i < 64 ? &channels[i] : nullptr; }
  NullChannel channels[64];
};

class NullText : public plat::ITextRenderer {
 public:
  void TextOut(plat::Image8&, int32_t, int32_t, std::string_view, const plat::FontSpec&, plat::ColorRef) override {}
  int32_t TextWidth(std::string_view s, const plat::FontSpec&) override { return int32_t(s.size()) * 6; }
  int32_t TextHeight(std::string_view, const plat::FontSpec&) override { return 12; }
};

// The input set of frame n of the script. First a stroll over the start map
// (right, punches, up, left, down, kicks, a jump, in a cycle of 240 frames),
// then right through its exit (column 77 and beyond) into the arena, then a
// fight there in the same cycle, leaning to the right.
constexpr int64_t kScriptStroll = 2400;  // frames of the stroll
constexpr int64_t kScriptWalk = 800;     // frames walking right to the exit
inline plat::StateSet ScriptState(int64_t n) {
  plat::StateSet s{};
  const bool stroll = n < kScriptStroll;
  int64_t t = n % 240;
  if (!stroll) {
    n -= kScriptStroll;
    if (n < kScriptWalk) {
      plat::SetState(s, plat::isRight, true);
      return s;
    }
    t = (n - kScriptWalk) % 240;
  }
  if (t < 60) plat::SetState(s, plat::isRight, true);
  if (t >= 60 && t < 90 && t % 6 == 0) plat::SetState(s, plat::IsButton(1), true);
  if (t >= 90 && t < 110) plat::SetState(s, plat::isUp, true);
  if (t >= 110 && t < (stroll ? 170 : 150)) plat::SetState(s, plat::isLeft, true);
  if (t >= 170 && t < 190) plat::SetState(s, plat::isDown, true);
  if (t >= 190 && t < 230 && t % 8 == 0) plat::SetState(s, plat::IsButton(2), true);
  if (t == 230) plat::SetState(s, plat::IsButton(4), true);
  return s;
}

// The script while live; nothing pressed otherwise (replay playback, whose
// world keys would speed up or end the replay).
class ScriptInput : public plat::InputBase {
 public:
  void Update() override { states_ = live ? ScriptState(frame++) : plat::StateSet{}; }
  int64_t frame = 0;
  bool live = true;
};

// The game folder with the demo data, the start-up tables and the globals.
class StoryRig {
 public:
  StoryRig() {
    dir = benchfolder::Open("sbstory.XXXXXX");
    datagen::GenerateAll(dir);
    plat::CreateDirectory(SaveDir);
    BuildSinTables();
    BuildArcTanTable();
    LoadTables();
    GameDD = &display;
    GameDS = &sound;
    GameDI = &input;
    plat::SetGlobalClock(&clock);
    k5::SetTextRenderer(&text);
    ModeStack = &stack;
    GameSpeed = 10;
    Scale = 1;
    AlphaOpt = true;
    SoundOpt = true;
    BGMOpt = true;
    FullScreenOpt = false;
    ShowFPS = true;
    DrawEnabled = true;
    RandSeed = 0;
    // A first play writes the palette and effect caches; then the folders
    // are dated back, as in a game folder installed a while ago (the file
    // resolver reads a folder again until it has been quiet for 2 s).
    mode = std::make_unique<TStory1Mode>();
    mode.reset();
    stack.Clear();
    Settle();
  }
  // Dates the game folder and its folders ten seconds back.
  void Settle() const {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2] = {now, now};
    times[0].tv_sec -= 10;
    times[1].tv_sec -= 10;
    utimensat(AT_FDCWD, dir.c_str(), times, 0);
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_directory()) utimensat(AT_FDCWD, e.path().c_str(), times, 0);
  }
  ~StoryRig() {
    mode.reset();
    plat::SetGlobalClock(nullptr);
    k5::SetTextRenderer(nullptr);
    ModeStack = nullptr;
    CurrentGame = nullptr;
    benchfolder::Close(dir);
  }
  StoryRig(const StoryRig&) = delete;
  StoryRig& operator=(const StoryRig&) = delete;

  // A new story play of the first stage at the given scale; the script
  // starts with its stroll, or at the walk to the exit.
  void Start(int32_t scale, bool stroll = false) {
    mode.reset();
    Scale = scale;
    input.frame = stroll ? 0 : kScriptStroll;
    mode = std::make_unique<TStory1Mode>();
    mode->StartStage("test03a.map", 0);
  }
  // One step of the story mode (16 ms of the clock).
  void Step() {
    clock.now += 16;
    mode->Run();
  }
  // Steps until the player stands on the arena (or n steps have passed).
  bool ReachArena(int n = 2000) {
    for (int i = 0; i < n; ++i) {
      Step();
      if (mode->Movers->Map->MapName == "arena1.map") return true;
    }
    return false;
  }
  int32_t Enemies() const {
    int32_t k = 0;
    for (TMover* m : mode->Movers->Objects()) k += dynamic_cast<TEnemy*>(m) != nullptr && !m->Dead ? 1 : 0;
    return k;
  }
  // Keeps the fight going for as long as a benchmark runs: nobody dies.
  void KeepAlive() {
    for (TMover* m : mode->Movers->Objects())
      if (auto* c = dynamic_cast<TChara*>(m); c != nullptr && !m->Dead && m->HP > 0) m->HP = m->MaxHP;
  }

  std::string dir;
  ConvertingDisplay display;
  NullSound sound;
  ScriptInput input;
  NullText text;
  plat::headless::FakeClock clock{1000, 0};
  TIntStack stack;
  std::unique_ptr<TStory1Mode> mode;

 private:
  static void LoadTables() {
    TMainForm::LoadLevelTable();
    TMainForm::LoadPoseTables();
  }
};

}  // namespace benchrig
