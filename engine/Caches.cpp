/*
 * Loads bitmaps, sound effects and music on first use, keeps them under their upper-cased names,
 * and plays the sounds; a small indexed colour table stands beside them. A request searches the
 * cache without regard to case and loads the file only when no entry matches. The lists own what
 * they load, so the plain pointers they hand out end with the entry. Music has channel 0, while an
 * effect's place in the wave list decides its channel. Load failures are logged, and failed effect
 * playback goes to the error file.
 */
#include "engine/Caches.h"

#include <cstdio>
#include <ctime>

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

constexpr const char* kErrorFile = "error.txt";

// Date and time as the Japanese short date and long time formats give them
// ("2024/05/01 9:03:07"); the time is left out at exactly midnight.
std::string DateTimeText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0)
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  else
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// key (upper-cased) is name upper-cased, compared without building it.
bool IsKeyOf(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  // Set after a CP932 lead byte. The byte that follows may lie in the range a to z yet be half of
  // a character, so it is compared unchanged: 0x83 0x61 keeps its 0x61, while a lone 0x61 becomes
  // 0x41.
  bool trail = false;
  for (size_t i = 0; i < name.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(name[i]);
    if (trail) trail = false;
    else if (plat::IsLeadByte(b)) trail = true;
    else if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
    if (static_cast<uint8_t>(key[i]) != b) return false;
  }
  return true;
}

// The entry of list under name (any case), or nullptr; nothing is allocated.
plat::IWave* Find(const std::vector<TSoundList::Entry>& list, const std::string& name) {
  for (const TSoundList::Entry& e : list)
    if (IsKeyOf(e.first, name)) return e.second.get();
  return nullptr;
}

// The entry is added only after LoadWave returns, so a load that throws leaves the list as it was.
// Growth of the vector moves the owning pointers, not the waves, so pointers given out earlier
// stay valid.
plat::IWave* LoadInto(std::vector<TSoundList::Entry>& list, const std::string& dir, const std::string& name) {
  if (plat::IWave* w = Find(list, name)) return w;
  if (!GameDS) return nullptr;
  std::string key = plat::UpperAscii(name);
  std::unique_ptr<plat::IWave> wave = GameDS->LoadWave(plat::ResolvePath(dir + key));
  list.emplace_back(key, std::move(wave));
  return list.back().second.get();
}

}  // namespace

// ---- TSurfaceList ----

TSurfaceList::TSurfaceList(TK5GL2DEngine* engine) : Engine(engine) {}

TSurfaceList::~TSurfaceList() { FreeSurfaces(); }

TK5GL2DSurface* TSurfaceList::GetSurface(const std::string& name) {
  // Called on every draw: neither the test nor the search allocates.
  if (!plat::FileExists(GraphicsDir, name)) return nullptr;
  for (const Entry& e : entries_)
    if (IsKeyOf(e.first, name)) return e.second.get();
  std::string key = plat::UpperAscii(name);
  if (!Engine) return nullptr;
  std::unique_ptr<TK5GL2DSurface> surface = Engine->CreateSurface(0, 0);
  if (!surface) return nullptr;
  try {
    surface->LoadFromFile(plat::ResolvePath(GraphicsDir + key));
    Engine->SetColorKeyFromTopLeft(surface.get());
  } catch (const std::exception&) {
    // The surface is still cached below, so a broken bitmap is logged once and not read again
    // until FreeSurfaces.
    WriteLog(plat::Cp932("ERR:ビットマップ") + key + plat::Cp932("が読み込めない"));
    // A bitmap cut short may have left rows behind: keep an empty surface.
    if (surface->GetWidth() != 0 || surface->GetHeight() != 0) {
      std::unique_ptr<TK5GL2DSurface> empty = Engine->CreateSurface(0, 0);
      if (empty) surface = std::move(empty);
    }
  }
  entries_.emplace_back(key, std::move(surface));
  return entries_.back().second.get();
}

// Logs a missing bitmap once per name in any case. FreeSurfaces does not clear this record, so the
// message is not repeated afterwards.
void TSurfaceList::ReportMissing(const std::string& name) {
  for (const std::string& k : missingReported_)
    if (IsKeyOf(k, name)) return;
  if (plat::FileExists(GraphicsDir, name)) return;
  missingReported_.push_back(plat::UpperAscii(name));
  WriteLog(plat::Cp932("ERR:ビットマップ") + name + plat::Cp932("が見つかりません"));
}

void TSurfaceList::FreeSurfaces() { entries_.clear(); }

// ---- TSoundList ----

TSoundList::TSoundList() = default;

TSoundList::~TSoundList() {
  FreeWaves();
  FreeBGMs();
}

plat::IWave* TSoundList::GetWave(const std::string& name) {
  if (!plat::FileExists(SoundDir, name)) return nullptr;
  return LoadInto(waves_, SoundDir, name);
}

plat::IWave* TSoundList::GetBGM(const std::string& name) {
  if (!plat::FileExists(MusicDir + name)) {
    WriteLog(plat::Cp932("ERR:BGMファイル") + name + plat::Cp932("が見つかりません"));
    return nullptr;
  }
  return LoadInto(musics_, MusicDir, name);
}

int TSoundList::EffectChannel(const std::string& name) const {
  int k = 0;
  for (size_t i = waves_.size(); i-- > 0;) {
    if (IsKeyOf(waves_[i].first, name)) {
      k = int(i);
      break;
    }
  }
  // Channel 0 is left to the music: wave entry 0 plays on channel 1, entry 4 on channel 5.
  return k + 1;
}

void TSoundList::ReportPlayFailure() {
  std::string path = ExePath + kErrorFile;
  // The error file must already exist, as it is not created here. PlayEffect calls this from its
  // catch block, so an exception thrown here reaches the caller of the play method.
  if (!plat::FileExists(path)) throw plat::EInOutError("File not found: " + path);
  std::string line = DateTimeText() + " : " + plat::Cp932("サウンドが再生できませんでした。") + "\r" + "Count:" +
                     std::to_string(waves_.size()) + "\r\n";
  if (!plat::AppendToFile(path, line)) throw plat::EInOutError("I/O error: cannot write " + path);
}

template <class Start>
void TSoundList::PlayEffect(const std::string& name, float ratio, Start start) {
  if (!SoundOpt || !GameDS || !plat::FileExists(SoundDir, name)) return;
  try {
    int c = EffectChannel(name);
    // With 16 channels the last usable number is 15; the wave at entry 15 would need 16, so it
    // gets no channel and ends in ReportPlayFailure.
    plat::ISoundChannel* ch = c < GameDS->ChannelCount() ? GameDS->Channel(c) : nullptr;
    if (!ch) throw plat::Exception("no sound channel " + std::to_string(c));
    ch->SetFrequencyRatio(ratio);
    plat::IWave* wave = GetWave(name);
    ch->SetWaveData(wave);
    start(*ch);
  } catch (const std::exception&) {
    ReportPlayFailure();
  }
}

void TSoundList::PlaySound(const std::string& name, bool loop) {
  // The ratio 1.0 undoes a pitch that PlaySoundFreq may have left on the channel; Stop and
  // SetPosition make the sound start from its beginning.
  PlayEffect(name, 1.0f, [&](plat::ISoundChannel& ch) {
    ch.Stop();
    ch.SetPosition(0);
    if (loop) ch.PlayLooping();
    else ch.Play();
    ch.SetVolume(volume_);
  });
}

void TSoundList::PlaySoundFreq(const std::string& name, float ratio) {
  PlayEffect(name, ratio, [](plat::ISoundChannel& ch) { ch.Play(); });
}

void TSoundList::PlayBGM(const std::string& name) {
  if (!BGMOpt || !plat::FileExists(MusicDir + name)) return;
  // Asking for the current piece again, in any case, lets it play on instead of restarting it.
  if (plat::UpperAscii(currentMusic_) == plat::UpperAscii(name)) return;
  const std::string playing = currentMusic_;
  currentMusic_ = name;
  plat::IWave* wave = nullptr;
  try {
    wave = GetBGM(name);
  } catch (const std::exception&) {
    WriteLog(plat::Cp932("ERR:BGMファイル") + name + plat::Cp932("が読み込めません"));
    // Channel 0 goes on with the music before: it stays the current one, so
    // asking for it does not restart it, and the broken name is tried again.
    currentMusic_ = playing;
    return;
  }
  plat::ISoundChannel* ch = GameDS ? GameDS->Channel(0) : nullptr;
  if (!ch) return;
  ch->SetWaveData(wave);
  ch->SetVolume(volume_);
  ch->PlayLooping();
}

void TSoundList::StopBGM() {
  plat::ISoundChannel* ch = GameDS ? GameDS->Channel(0) : nullptr;
  if (!ch) return;
  ch->Stop();
  // Without this, PlayBGM would take the stopped piece for the current one and refuse to start it
  // again.
  currentMusic_.clear();
}

void TSoundList::SetVolume(int32_t v) {
  volume_ = v;
  SetAllVolumes(v);
}

void TSoundList::FreeWaves() {
  // Emptying the list also restarts the numbering, so effects loaded later take channels from 1
  // again.
  waves_.clear();
}

void TSoundList::FreeBGMs() {
  musics_.clear();
}

// ---- TRGBList ----

int32_t TRGBList::AddColor(int32_t c) {
  colors_.push_back(c);
  return int32_t(colors_.size()) - 1;
}

int32_t TRGBList::GetColor(int32_t i) const {
  // A bad index gives white instead of an error.
  if (i < 0 || size_t(i) >= colors_.size()) return 0xFFFFFF;
  return colors_[size_t(i)];
}

void TRGBList::DeleteColor(int32_t i) {
  if (i < 0 || size_t(i) >= colors_.size()) return;
  // Later colours move down by one: after deleting index 1, the colour that AddColor returned as 2
  // is found at 1.
  colors_.erase(colors_.begin() + i);
}
