// Sound on SDL2: the 64-channel mixer fed by the SDL audio callback. Without
// an audio device SDL's dummy driver runs the same code silently.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/Sound.h"
#include "platform/sdl/Mixer.h"

namespace plat::sdl {

class SdlWave : public IWave {
 public:
  explicit SdlWave(std::shared_ptr<const WaveData> d) : data(std::move(d)) {}
  std::shared_ptr<const WaveData> data;  // shared with the channels that play it
};

class SdlChannel : public ISoundChannel {
 public:
  SdlChannel() = default;
  void Bind(Mixer* m, int index) { mixer_ = m; index_ = index; }
  void SetWaveData(IWave* wave) override;
  void SetFrequencyRatio(float ratio) override { mixer_->SetFrequencyRatio(index_, ratio); }
  void Stop() override { mixer_->Stop(index_); }
  void SetPosition(int32_t pos) override { mixer_->SetPosition(index_, pos); }
  void Play() override { mixer_->Play(index_, false); }
  void PlayLooping() override { mixer_->Play(index_, true); }
  bool SetVolume(int32_t v) override { return mixer_->SetVolume(index_, v); }
  bool IsPlaying() const override { return mixer_->IsPlaying(index_); }

 private:
  Mixer* mixer_ = nullptr;
  int index_ = 0;
};

class SdlSound : public ISound {
 public:
  // Opens the default audio device, or the dummy driver when there is none.
  SdlSound();
  ~SdlSound() override;
  std::unique_ptr<IWave> LoadWave(const std::string& path) override;
  int ChannelCount() const override { return Mixer::kChannels; }
  ISoundChannel* Channel(int i) override;
  Mixer& mixer() { return *mixer_; }
  const char* DriverName() const { return driver_.c_str(); }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  bool Open();
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;
  SdlChannel channels_[Mixer::kChannels];
  std::string driver_;
};

}  // namespace plat::sdl
