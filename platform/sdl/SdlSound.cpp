/*
 * Connects the sound channels to one software mixer that the SDL audio callback drains. The
 * constructor tries the default device, then the dummy driver, and binds the channels last.
 * LoadWave parses a file into shared data, which a channel attaches to the mixer.
 */
#include "platform/sdl/SdlSound.h"

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/sdl/SdlPlatform.h"

namespace plat::sdl {

void SdlChannel::SetWaveData(IWave* wave) {
  auto* w = dynamic_cast<SdlWave*>(wave);
  mixer_->Attach(index_, w ? w->data : nullptr);
}

SdlSound::SdlSound() {
  if (!Open()) {
    // No usable device: the dummy driver consumes the stream silently.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!Open()) Log("ERR:no audio output (" + why + "); sound is silent");
  }
  // The channels call the mixer without a null check, so one is made even when both attempts
  // failed.
  if (!mixer_) mixer_ = std::make_unique<Mixer>(44100);
  for (int i = 0; i < Mixer::kChannels; ++i) channels_[i].Bind(mixer_.get(), i);
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

bool SdlSound::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlSound::Callback;
  want.userdata = this;
  // The mixer must exist before the callback can run.
  mixer_.reset();
  // Only the rate may differ from the request, so the stream stays 16-bit stereo, as Callback
  // assumes.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (dev == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_LockAudioDevice(dev);
  mixer_ = std::make_unique<Mixer>(have.freq);
  device_ = dev;
  SDL_UnlockAudioDevice(dev);
  const char* d = SDL_GetCurrentAudioDriver();
  driver_ = d ? d : "";
  return true;
}

SdlSound::~SdlSound() {
  if (device_) {
    // Closing the device ends the callbacks before mixer_ is destroyed with the other members.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlSound::Callback(void* self, Uint8* stream, int len) {
  auto* s = static_cast<SdlSound*>(self);
  if (!s->mixer_) {
    SDL_memset(stream, 0, size_t(len));
    return;
  }
  // A stereo 16-bit frame takes 4 bytes: a 4096-byte stream is 1024 frames.
  s->mixer_->Mix(reinterpret_cast<int16_t*>(stream), size_t(len) / 4);
}

std::unique_ptr<IWave> SdlSound::LoadWave(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  return std::make_unique<SdlWave>(ParseWave(bytes.data(), bytes.size(), path));
}

ISoundChannel* SdlSound::Channel(int i) {
  if (i < 0 || i >= Mixer::kChannels) return nullptr;
  return &channels_[i];
}

}  // namespace plat::sdl
