// Headless platform for tests and CI: a fake clock, scripted input, and a
// display, sound, shell and window that record what they were asked.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace plat::headless {

// Fake clock: returns `now`, then advances it by `step` on every read (fades
// spin on the clock, so a step > 0 keeps them finite).
class FakeClock : public IClock {
 public:
  explicit FakeClock(uint32_t start = 0, uint32_t step = 0) : now(start), step(step) {}
  uint32_t NowMs() override { uint32_t t = now; now += step; return t; }
  void Sleep(uint32_t ms) override { now += ms; ++sleeps; }
  uint32_t now;
  uint32_t step;
  int sleeps = 0;
};

// Scripted input: each Update() takes the next queued set; when the queue is
// empty the set `idle` is used. Keys set with PressKey are applied through the
// key table like a keyboard.
class ScriptedInput : public InputBase {
 public:
  void Update() override;
  void Queue(const StateSet& s) { script.push_back(s); }
  std::deque<StateSet> script;
  StateSet idle{};
  std::vector<int32_t> keysDown;  // virtual-key codes held
  bool active = true;
  int polls = 0;
};

class RecordingDisplay : public IDisplay {
 public:
  bool ChangeFullScreenMode(int32_t w, int32_t h, int32_t bpp) override;
  bool ChangeWindowMode(int32_t w, int32_t h) override;
  bool IsFullScreen() const override { return fullScreen; }
  int32_t Width() const override { return width; }
  int32_t Height() const override { return height; }
  void ClearBackBuffer() override;
  void Flip() override;
  void UpdatePalette(const PaletteEntry* entries255) override;
  void BltFrame(DisplaySurface target, const Image8& frame) override;
  bool SaveBMP(DisplaySurface source, const std::string& fileName) override;
  void SetSystemMemory(bool on) override { systemMemory = on; }

  bool fullScreen = false;
  int32_t width = 0, height = 0;
  bool systemMemory = false;
  std::vector<std::string> calls;        // "clear", "flip", "palette", "blt:primary", ...
  std::vector<uint8_t> lastFrame;        // indices of the last frame, width*height
  int32_t lastFrameWidth = 0, lastFrameHeight = 0;
  std::vector<RGBQuad> lastFrameColors;  // its colour table
  PaletteEntry palette[256]{};
  int frames = 0;
};

class RecordingWave : public IWave {
 public:
  std::string path;
};

class RecordingChannel : public ISoundChannel {
 public:
  void SetWaveData(IWave* w) override { wave = w; playing = false; position = 0; log.push_back("wave"); }
  void SetFrequencyRatio(float r) override { ratio = r; log.push_back("ratio"); }
  void Stop() override { playing = false; log.push_back("stop"); }
  void SetPosition(int32_t p) override { position = p; log.push_back("pos"); }
  void Play() override { playing = true; looping = false; ++plays; log.push_back("play"); }
  void PlayLooping() override { playing = true; looping = true; ++plays; log.push_back("loop"); }
  bool SetVolume(int32_t v) override;
  bool IsPlaying() const override { return playing; }

  IWave* wave = nullptr;
  float ratio = 1.0f;
  int32_t volume = 0;
  int32_t position = 0;
  bool playing = false, looping = false;
  int plays = 0;
  std::vector<std::string> log;
};

class RecordingSound : public ISound {
 public:
  RecordingSound();
  // Reads the file and checks the RIFF/WAVE tags; throws plat::Exception otherwise.
  std::unique_ptr<IWave> LoadWave(const std::string& path) override;
  int ChannelCount() const override { return 64; }
  ISoundChannel* Channel(int i) override;
  RecordingChannel channels[64];
  std::vector<std::string> loaded;  // paths loaded, in order
};

// Draws nothing; text width is 6 px per byte, height 12.
class NullTextRenderer : public ITextRenderer {
 public:
  void TextOut(Image8&, int32_t, int32_t, std::string_view cp932, const FontSpec&, ColorRef) override {
    drawn.emplace_back(cp932);
  }
  int32_t TextWidth(std::string_view cp932, const FontSpec&) override { return int32_t(cp932.size()) * 6; }
  int32_t TextHeight(std::string_view, const FontSpec&) override { return 12; }
  std::vector<std::string> drawn;
};

// Openers report `opener` whenever polled, so a test moves them on.
class ScriptedShell : public IShell {
 public:
  bool PrepareBoxWindow() override { return windowSeen; }
  std::unique_ptr<IOpening> OpenDocument(const std::string& path) override;
  bool windowSeen = true;  // false: as a video driver that draws nowhere
  bool openerStarts = true;
  IOpening::State opener = IOpening::State::Opened;
  std::vector<std::string> opened;
};

class QueueWindow : public IWindow {
 public:
  bool PollEvent(WindowEvent& e) override;
  void WaitEvent(uint32_t) override {}
  bool IsActive() const override { return active; }
  void SetCaption(const std::string& c) override { caption = c; }
  void ShowCursor(bool show) override { cursorShown = show; }
  void Minimize() override { minimized = true; }
  void SetStayOnTop(bool on) override { stayOnTop = on; }
  std::deque<WindowEvent> events;
  bool active = true, cursorShown = true, minimized = false, stayOnTop = false;
  std::string caption;
};

// A whole headless platform; the typed pointers reach the recording parts.
struct HeadlessPlatform : Platform {
  HeadlessPlatform();
  FakeClock* fakeClock;
  QueueWindow* queueWindow;
  RecordingDisplay* recordingDisplay;
  RecordingSound* recordingSound;
  ScriptedInput* scriptedInput;
  NullTextRenderer* nullText;
  ScriptedShell* scriptedShell;
};

}  // namespace plat::headless
