// Image and sound caches of a world, and the small lists of colours and frames.
// Resources are addressed by bare file names within their folder, loaded on
// first use and keyed by the upper-cased name (ASCII letters only).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gfx/EngineInterface.h"
#include "platform/Sound.h"

// Images of the graphics folder, created through the world's engine.
class TSurfaceList {
 public:
  using Entry = std::pair<std::string, std::unique_ptr<TK5GL2DSurface>>;

  explicit TSurfaceList(TK5GL2DEngine* engine);
  virtual ~TSurfaceList();
  TSurfaceList(const TSurfaceList&) = delete;
  TSurfaceList& operator=(const TSurfaceList&) = delete;

  // Cached surface of GraphicsDir + name, colour-keyed from its top-left
  // pixel; nullptr when the file does not exist. A bitmap that cannot be read
  // is logged once and stays cached as an empty surface.
  virtual TK5GL2DSurface* GetSurface(const std::string& name);
  // Logs "ERR:" naming a bitmap that is not in the graphics folder, once per
  // name (any case) for the life of the cache: every object drawing from the
  // same missing sheet shares the one line.
  void ReportMissing(const std::string& name);
  void FreeSurfaces();

  const std::vector<Entry>& Entries() const { return entries_; }
  TK5GL2DEngine* Engine;

 private:
  std::vector<Entry> entries_;
  std::vector<std::string> missingReported_;  // upper-cased names; kept by FreeSurfaces
};

// Sound effects and music. Channel 0 of GameDS carries the music, channel
// k + 1 the wave at index k of Waves; a wave without a channel (index 63 and
// beyond) takes the failure path of PlaySound. Freeing a wave leaves the
// channels alone, so a sound that is playing goes on (the SDL component
// shares a wave's data with the channels that hold it).
class TSoundList {
 public:
  using Entry = std::pair<std::string, std::unique_ptr<plat::IWave>>;

  TSoundList();
  virtual ~TSoundList();
  TSoundList(const TSoundList&) = delete;
  TSoundList& operator=(const TSoundList&) = delete;

  // Cached wave of SoundDir + name, loading it on first use; nullptr when the
  // file does not exist. A load failure throws (nothing is cached).
  virtual plat::IWave* GetWave(const std::string& name);
  // The same for MusicDir; a missing file is logged and gives nullptr.
  virtual plat::IWave* GetBGM(const std::string& name);

  // Plays a sound effect on its channel. Failures append a line to
  // ExePath + "error.txt" when that file exists; otherwise they throw.
  void PlaySound(const std::string& name, bool loop);
  void PlaySoundFreq(const std::string& name, float ratio);
  // Loops a music on channel 0 unless it is the one playing. A music that
  // cannot be loaded is logged and skipped: the music playing before goes on
  // and stays the current one.
  void PlayBGM(const std::string& name);
  void StopBGM();
  void SetVolume(int32_t v);

  void FreeWaves();
  void FreeBGMs();

  const std::vector<Entry>& Waves() const { return waves_; }
  const std::vector<Entry>& Musics() const { return musics_; }
  int32_t Volume() const { return volume_; }
  const std::string& CurrentMusic() const { return currentMusic_; }

 private:
  // k + 1 for the last wave cached under name at index k; 1 when none.
  int EffectChannel(const std::string& name) const;
  void ReportPlayFailure();
  // The effect path shared by PlaySound and PlaySoundFreq: nothing without
  // the option, the device or the file; else the channel of name gets the
  // ratio and the wave, and start(channel) plays it. Failures are reported.
  template <class Start>
  void PlayEffect(const std::string& name, float ratio, Start start);

  std::vector<Entry> waves_;
  std::vector<Entry> musics_;
  int32_t volume_ = 0;
  std::string currentMusic_;
};

// Colours ($00BBGGRR), one per message-window line.
class TRGBList {
 public:
  int32_t AddColor(int32_t c);
  // White ($FFFFFF) when the index is outside the list.
  int32_t GetColor(int32_t i) const;
  void DeleteColor(int32_t i);
  void FreeColors() { colors_.clear(); }
  int32_t Count() const { return int32_t(colors_.size()); }

 private:
  std::vector<int32_t> colors_;
};

// Frame indexes of an animation.
class TAniDataList {
 public:
  void AddFrame(int32_t f) { frames_.push_back(f); }
  void AddFrames(std::span<const int32_t> frames) { frames_.insert(frames_.end(), frames.begin(), frames.end()); }
  void AddFrames(std::initializer_list<int32_t> frames) { frames_.insert(frames_.end(), frames.begin(), frames.end()); }
  void FreeFrames() { frames_.clear(); }
  int32_t Count() const { return int32_t(frames_.size()); }
  int32_t operator[](int32_t i) const { return frames_[size_t(i)]; }
  const std::vector<int32_t>& Frames() const { return frames_; }

 private:
  std::vector<int32_t> frames_;
};
