// Sound component: 64 channels; channel 0 carries the music. A wave is loaded
// once from a RIFF WAVE file and attached to channels; volume (hundredths of a
// decibel) and frequency ratio belong to the channel and survive a wave change.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class IWave {
 public:
  virtual ~IWave() = default;
};

class ISoundChannel {
 public:
  virtual ~ISoundChannel() = default;
  // Attaches a wave (nullptr detaches); stops and rewinds the channel.
  virtual void SetWaveData(IWave* wave) = 0;
  virtual void SetFrequencyRatio(float ratio) = 0;
  virtual void Stop() = 0;
  virtual void SetPosition(int32_t pos) = 0;
  virtual void Play() = 0;
  virtual void PlayLooping() = 0;
  // -10000..0; values outside are refused and change nothing.
  virtual bool SetVolume(int32_t hundredthsDb) = 0;
  virtual bool IsPlaying() const = 0;
};

class ISound {
 public:
  virtual ~ISound() = default;
  // Loads a RIFF WAVE file; throws plat::Exception when it cannot be read.
  virtual std::unique_ptr<IWave> LoadWave(const std::string& path) = 0;
  virtual int ChannelCount() const = 0;
  // Channel i, or nullptr outside 0..ChannelCount()-1.
  virtual ISoundChannel* Channel(int i) = 0;
};

}  // namespace plat
