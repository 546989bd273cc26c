// The software mixer: RIFF WAVE parsing into 16-bit samples, and 64 channels
// mixed into a 16-bit stereo stream with saturation. Independent of SDL, so
// that tests can render buffers directly.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::sdl {

// A wave converted once: 16-bit signed samples, interleaved when stereo.
struct WaveData {
  int32_t rate = 0;          // frames per second
  int32_t channels = 0;      // 1 or 2
  int32_t blockAlign = 0;    // bytes per frame in the file (positions are in these bytes)
  std::vector<int16_t> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Parses a RIFF WAVE file image (PCM, 8 or 16 bits, mono or stereo, any
// rate). Throws plat::Exception naming `name` and the fault.
std::shared_ptr<const WaveData> ParseWave(const uint8_t* data, size_t size, const std::string& name);

// Amplitude factor of a volume in hundredths of a decibel: 10^(v/2000), in
// 1/65536 units (65536 at 0 dB).
int32_t GainQ16(int32_t hundredthsDb);

class Mixer {
 public:
  static constexpr int kChannels = 64;
  explicit Mixer(int32_t outputRate);

  int32_t OutputRate() const { return outputRate_; }
  // Channel operations (index 0..63; others are ignored or false).
  void Attach(int ch, std::shared_ptr<const WaveData> wave);  // stops and rewinds
  void SetFrequencyRatio(int ch, float ratio);
  void Stop(int ch);
  void SetPosition(int ch, int32_t bytes);
  void Play(int ch, bool loop);
  bool SetVolume(int ch, int32_t hundredthsDb);  // false (and no change) outside -10000..0
  bool IsPlaying(int ch) const;
  int32_t Volume(int ch) const;

  // Renders `frames` stereo frames (interleaved L, R) of every playing channel.
  void Mix(int16_t* out, size_t frames);

 private:
  struct Channel {
    std::shared_ptr<const WaveData> wave;
    float ratio = 1.0f;
    int32_t volume = 0;
    int32_t gain = 65536;
    uint64_t pos = 0;   // frame position, 32.32 fixed point
    uint64_t step = 0;  // advance per output frame, 32.32
    bool playing = false, loop = false;
  };
  void UpdateStep(Channel& c);
  mutable std::mutex mutex_;
  int32_t outputRate_;
  Channel channels_[kChannels];
  std::vector<int32_t> acc_;
};

}  // namespace plat::sdl
