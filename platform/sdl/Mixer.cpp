/*
 * Decodes RIFF WAVE images into 16-bit samples and mixes the playing channels into one stereo
 * stream. A wave is parsed once, shared read-only and attached to a channel; the control methods
 * then change that channel's state, and Mix reads it, moves its position on and stops it at the
 * end of an unlooped wave. One mutex guards the channels and the accumulator, so control calls and
 * Mix may run on different threads. Attach has to come before Play, which does nothing on a
 * channel without a wave.
 */
#include "platform/sdl/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Errors.h"

namespace plat::sdl {
namespace {

// Assembling the value byte by byte reads little-endian data on any host and at any alignment.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
  throw Exception("Cannot load the sound \"" + name + "\": " + why);
}

constexpr uint16_t kFormatPcm = 1, kFormatExtensible = 0xFFFE;
// The PCM sub-format GUID after its first two bytes (which hold the format tag).
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr size_t kBlock = 1024;  // frames mixed per pass

}  // namespace

std::shared_ptr<const WaveData> ParseWave(const uint8_t* data, size_t size, const std::string& name) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    Fail(name, "not a RIFF WAVE file");
  // The RIFF size is often wrong in the wild; the chunks themselves are checked.
  size_t end = size;
  // In 64 bits, so that a size field near 4 GiB does not wrap when 8 is added.
  uint64_t riffEnd = uint64_t(U32(data + 4)) + 8;
  // The size field can only shorten the range. A size of 0 gives 8, less than the header itself,
  // and is ignored in favour of the real size.
  if (riffEnd >= 12 && riffEnd < end) end = size_t(riffEnd);
  auto w = std::make_shared<WaveData>();
  int bits = 0;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* h = data + pos;
    uint64_t len = U32(h + 4);
    const uint8_t* body = h + 8;
    // Cannot underflow, since the loop condition guarantees 8 bytes for the chunk header.
    size_t avail = end - pos - 8;
    if (std::memcmp(h, "fmt ", 4) == 0 && !haveFormat) {
      if (len > avail) Fail(name, "the format chunk is truncated");
      if (len < 16) Fail(name, "the format chunk is too short");
      uint16_t tag = U16(body);
      if (tag == kFormatExtensible) {
        // The 40-byte minimum covers the last byte compared, at offset 26 + 14 - 1 = 39.
        if (len < 40 || U16(body + 24) != kFormatPcm || std::memcmp(body + 26, kPcmGuidTail, 14) != 0)
          Fail(name, "not PCM data");
      } else if (tag != kFormatPcm) {
        Fail(name, "not PCM data (format " + std::to_string(tag) + ")");
      }
      w->channels = U16(body + 2);
      uint32_t rate = U32(body + 4);
      w->blockAlign = U16(body + 12);
      bits = U16(body + 14);
      if (w->channels != 1 && w->channels != 2) Fail(name, std::to_string(w->channels) + " channels");
      if (bits != 8 && bits != 16) Fail(name, std::to_string(bits) + " bits per sample");
      if (rate == 0 || rate > 1000000) Fail(name, "sample rate " + std::to_string(rate));
      w->rate = int32_t(rate);
      // 16-bit stereo must give 4. This also rules out 0, by which the frame count and SetPosition
      // would otherwise divide.
      if (w->blockAlign != w->channels * bits / 8) Fail(name, "inconsistent block alignment");
      haveFormat = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFormat) Fail(name, "the data chunk comes before the format chunk");
      if (len > avail) Fail(name, "the data chunk is truncated");
      // A trailing partial frame is dropped: 10 bytes at 4 per frame give 2 frames.
      size_t frames = size_t(len) / size_t(w->blockAlign);
      size_t n = frames * size_t(w->channels);
      w->samples.resize(n);
      if (bits == 8) {
        // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (size_t i = 0; i < n; ++i) w->samples[i] = int16_t((int(body[i]) - 128) * 256);
      } else {
        for (size_t i = 0; i < n; ++i) w->samples[i] = int16_t(U16(body + 2 * i));
      }
      return w;
    }
    if (len > avail) Fail(name, "a chunk runs past the end of the file");
    // Chunks are padded to an even length: a body of 5 bytes takes up 6.
    pos += 8 + size_t(len) + size_t(len & 1);
  }
  Fail(name, haveFormat ? "no data chunk" : "no format chunk");
}

// -600 (-6 dB) gives 32846, about half. The lowest volume, -10000, rounds to 1 rather than 0.
int32_t GainQ16(int32_t v) {
  return int32_t(std::lround(65536.0 * std::pow(10.0, double(v) / 2000.0)));
}

Mixer::Mixer(int32_t outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100), acc_(kBlock * 2) {}

// The caller must hold mutex_. A 22050 Hz wave at ratio 1 on a 44100 Hz output advances half a
// frame per output frame, a step of 2147483648.
void Mixer::UpdateStep(Channel& c) {
  if (!c.wave) {
    c.step = 0;
    return;
  }
  // The rate range of the original sound system.
  double rate = std::clamp(double(c.wave->rate) * double(c.ratio), 100.0, 200000.0);
  c.step = uint64_t(std::llround(rate / double(outputRate_) * 4294967296.0));
}

void Mixer::Attach(int ch, std::shared_ptr<const WaveData> wave) {
  if (ch < 0 || ch >= kChannels) return;
  // Takes over the previous wave and outlives the lock, so a large buffer is not freed while Mix
  // is waiting.
  std::shared_ptr<const WaveData> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel& c = channels_[ch];
    old = std::move(c.wave);
    c.wave = std::move(wave);
    c.playing = false;
    c.pos = 0;
    UpdateStep(c);
  }
}

void Mixer::SetFrequencyRatio(int ch, float ratio) {
  // A NaN would pass through the clamp in UpdateStep and has no valid rounding to a step.
  if (ch < 0 || ch >= kChannels || !std::isfinite(ratio)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  channels_[ch].ratio = ratio;
  UpdateStep(channels_[ch]);
}

// The position is kept, so a later Play resumes from here.
void Mixer::Stop(int ch) {
  if (ch < 0 || ch >= kChannels) return;
  std::lock_guard<std::mutex> lock(mutex_);
  channels_[ch].playing = false;
}

void Mixer::SetPosition(int ch, int32_t bytes) {
  if (ch < 0 || ch >= kChannels) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Channel& c = channels_[ch];
  if (!c.wave) {
    c.pos = 0;
    return;
  }
  // Positions count bytes of the source file, not of the converted samples: byte 10 at 4 bytes per
  // frame is frame 2.
  uint64_t frame = bytes <= 0 ? 0 : uint64_t(bytes) / uint64_t(c.wave->blockAlign);
  c.pos = std::min<uint64_t>(frame, c.wave->Frames()) << 32;
}

void Mixer::Play(int ch, bool loop) {
  if (ch < 0 || ch >= kChannels) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Channel& c = channels_[ch];
  if (!c.wave) return;
  c.playing = true;
  c.loop = loop;
}

bool Mixer::SetVolume(int ch, int32_t v) {
  if (ch < 0 || ch >= kChannels || v < -10000 || v > 0) return false;
  int32_t g = GainQ16(v);
  std::lock_guard<std::mutex> lock(mutex_);
  channels_[ch].volume = v;
  channels_[ch].gain = g;
  return true;
}

bool Mixer::IsPlaying(int ch) const {
  if (ch < 0 || ch >= kChannels) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_[ch].playing;
}

int32_t Mixer::Volume(int ch) const {
  if (ch < 0 || ch >= kChannels) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_[ch].volume;
}

// out must have room for 2 * frames samples.
void Mixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (frames > 0) {
    size_t n = std::min(frames, kBlock);
    std::fill(acc_.begin(), acc_.begin() + std::ptrdiff_t(2 * n), 0);
    for (Channel& c : channels_) {
      if (!c.playing || !c.wave) continue;
      const WaveData& w = *c.wave;
      uint64_t count = w.Frames();
      // An empty wave has no sample to read, and its zero length would be a divisor in the loop
      // wrap.
      if (count == 0) {
        c.playing = false;
        continue;
      }
      const int16_t* s = w.samples.data();
      bool stereo = w.channels == 2;
      uint64_t length = count << 32;
      for (size_t i = 0; i < n; ++i) {
        if (c.pos >= length) {
          if (!c.loop) {
            c.playing = false;
            c.pos = 0;
            break;
          }
          // The remainder keeps the fractional overshoot, so a loop does not drift, and it copes
          // with a step longer than the wave.
          c.pos %= length;
        }
        uint64_t idx = c.pos >> 32;
        int32_t frac = int32_t((c.pos >> 16) & 0xFFFF);
        // The last frame blends into the first when looping and into itself otherwise.
        uint64_t next = idx + 1 < count ? idx + 1 : (c.loop ? 0 : idx);
        int32_t l, r;
        if (stereo) {
          int32_t l0 = s[2 * idx], l1 = s[2 * next], r0 = s[2 * idx + 1], r1 = s[2 * next + 1];
          l = l0 + int32_t((int64_t(l1 - l0) * frac) >> 16);
          r = r0 + int32_t((int64_t(r1 - r0) * frac) >> 16);
        } else {
          int32_t m0 = s[idx], m1 = s[next];
          // Halfway between samples 0 and 1000, frac is 32768 and the result 500. The product can
          // exceed 32 bits, hence the 64-bit step.
          l = r = m0 + int32_t((int64_t(m1 - m0) * frac) >> 16);
        }
        acc_[2 * i] += int32_t((int64_t(l) * c.gain) >> 16);
        acc_[2 * i + 1] += int32_t((int64_t(r) * c.gain) >> 16);
        c.pos += c.step;
      }
    }
    // Clamping waits for the full sum: 30000 + 30000 - 30000 stays 30000, where clamping after
    // each addition would leave 2767. 64 full-scale channels fit easily in 32 bits.
    for (size_t i = 0; i < 2 * n; ++i) out[i] = int16_t(std::clamp(acc_[i], -32768, 32767));
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace plat::sdl
