/*
 * Stands in for real devices with parts that take scripted input and note what they are asked to
 * do. A test fills public fields such as script, events or opener, runs code against the Platform
 * interfaces, then reads back the logs and last values. HeadlessPlatform builds the parts, hands
 * ownership to the base's slots and keeps typed pointers to the same objects.
 */
#include "platform/headless/Headless.h"

#include <algorithm>
#include <cstdio>

#include "platform/Bmp8.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace plat::headless {

// Counts the poll even while inactive, but an inactive poll takes nothing from script, so queued
// sets wait until active is true again.
void ScriptedInput::Update() {
  ++polls;
  states_ = {};
  if (!active) {
    DropKeyPresses();
    return;
  }
  if (!script.empty()) {
    states_ = script.front();
    script.pop_front();
  } else {
    states_ = idle;
  }
  // Held keys are applied after the scripted set, since the assignment above replaces states_
  // whole.
  ApplyKeys([&](int32_t vk) { return std::find(keysDown.begin(), keysDown.end(), vk) != keysDown.end(); });
}

bool RecordingDisplay::ChangeFullScreenMode(int32_t w, int32_t h, int32_t bpp) {
  calls.push_back("fullscreen:" + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp));
  fullScreen = true;
  width = w;
  height = h;
  return true;
}

bool RecordingDisplay::ChangeWindowMode(int32_t w, int32_t h) {
  calls.push_back("window:" + std::to_string(w) + "x" + std::to_string(h));
  fullScreen = false;
  width = w;
  height = h;
  return true;
}

void RecordingDisplay::ClearBackBuffer() { calls.push_back("clear"); }
void RecordingDisplay::Flip() { calls.push_back("flip"); }

void RecordingDisplay::UpdatePalette(const PaletteEntry* e) {
  calls.push_back("palette");
  // Entry 255 is not supplied, so palette[255] keeps its value.
  std::copy(e, e + 255, palette);
}

void RecordingDisplay::BltFrame(DisplaySurface target, const Image8& f) {
  calls.push_back(target == DisplaySurface::Primary ? "blt:primary" : "blt:back");
  ++frames;
  lastFrameWidth = f.width;
  lastFrameHeight = f.height;
  // Rows are packed without the pitch padding, so pixel (x, y) sits at y * width + x.
  lastFrame.assign(size_t(f.width) * size_t(f.height), 0);
  for (int32_t y = 0; y < f.height; ++y)
    std::copy(f.pixels + size_t(y) * size_t(f.pitch), f.pixels + size_t(y) * size_t(f.pitch) + f.width,
              lastFrame.begin() + std::ptrdiff_t(size_t(y) * size_t(f.width)));
  if (f.colors) lastFrameColors.assign(f.colors, f.colors + 256);
}

// Writes the last frame blitted to either surface; the source argument is not used.
bool RecordingDisplay::SaveBMP(DisplaySurface, const std::string& fileName) {
  calls.push_back("save:" + fileName);
  std::vector<RGBQuad> colors = lastFrameColors;
  colors.resize(256);
  Image8 img;
  img.pixels = lastFrame.data();
  img.width = lastFrameWidth;
  img.height = lastFrameHeight;
  img.pitch = lastFrameWidth;
  img.colors = colors.data();
  WriteFileAtomic(fileName, EncodeBmp8(img));
  return true;
}

bool RecordingChannel::SetVolume(int32_t v) {
  log.push_back("volume");
  // -10000 and 0 are accepted, 1 is refused; a refusal is still logged but keeps the old volume.
  if (v < -10000 || v > 0) return false;
  volume = v;
  return true;
}

RecordingSound::RecordingSound() {}

std::unique_ptr<IWave> RecordingSound::LoadWave(const std::string& path) {
  std::vector<uint8_t> d = ReadWholeFile(path);
  // Twelve bytes hold both tags and the size field between them, which is not checked.
  if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
      std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
    throw Exception("Not a RIFF WAVE file: " + path);
  loaded.push_back(path);
  auto w = std::make_unique<RecordingWave>();
  w->path = path;
  return w;
}

ISoundChannel* RecordingSound::Channel(int i) {
  if (i < 0 || i >= 64) return nullptr;
  return &channels[i];
}

namespace {

class ScriptedOpening : public IShell::IOpening {
 public:
  explicit ScriptedOpening(const ScriptedShell& shell) : shell_(shell) {}
  State Poll() override { return shell_.opener; }

 private:
  // Read at each poll, so changing opener also moves openings already handed out; the shell must
  // outlive them.
  const ScriptedShell& shell_;
};

}  // namespace

std::unique_ptr<IShell::IOpening> ScriptedShell::OpenDocument(const std::string& path) {
  opened.push_back(path);
  if (!openerStarts) return nullptr;
  return std::make_unique<ScriptedOpening>(*this);
}

bool QueueWindow::PollEvent(WindowEvent& e) {
  if (events.empty()) return false;
  e = events.front();
  events.pop_front();
  return true;
}

namespace {

// Puts a new T into slot and returns it, for the typed handle beside it.
template <class T, class Base>
T* Install(std::unique_ptr<Base>& slot) {
  auto made = std::make_unique<T>();
  // Taken before the move, which empties made; slot then owns the object.
  T* raw = made.get();
  slot = std::move(made);
  return raw;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() {
  fakeClock = Install<FakeClock>(clock);
  queueWindow = Install<QueueWindow>(window);
  recordingDisplay = Install<RecordingDisplay>(display);
  recordingSound = Install<RecordingSound>(sound);
  scriptedInput = Install<ScriptedInput>(input);
  nullText = Install<NullTextRenderer>(text);
  scriptedShell = Install<ScriptedShell>(shell);
}

}  // namespace plat::headless
