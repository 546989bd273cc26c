// The 64-channel mixer on rendered buffers, the RIFF WAVE parser on broken
// files, and the SDL sound component on the dummy audio driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/sdl/Mixer.h"
#include "platform/sdl/SdlSound.h"
#include "tests/support/TempDir.h"
#include "tests/sdl/SdlTestEnv.h"

namespace {

using plat::sdl::Mixer;
using plat::sdl::WaveData;

// A RIFF WAVE image; `fmtLen` 16 for a plain PCM format chunk.
struct WavSpec {
  // The defaults describe plain 16-bit mono PCM. FmtChunk writes the fields unchecked, which lets
  // the tests put impossible values into a header.
  uint16_t tag = 1, channels = 1, bits = 16;
  uint32_t rate = 8000;
  // Signed so that -1 can mean "work it out"; any value from 0 up is written as given, as the 7 in
  // the alignment case is.
  int32_t blockAlign = -1;  // -1: consistent
  std::vector<uint8_t> data;
};

// RIFF numbers are little-endian, so the low byte goes first. Higher bits of x are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
// Low half first: 8000 is 0x1F40 and becomes 40 1F 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) { Put16(v, x & 0xFFFF); Put16(v, x >> 16); }
// Writes exactly four characters and no terminator, so "fmt " needs its trailing space.
void Tag(std::vector<uint8_t>& v, const char* t) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// The body is 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, which makes the chunk 24 with its header. The
// extensible test patches the size at offset 4 and appends to the end, so this layout must hold.
std::vector<uint8_t> FmtChunk(const WavSpec& s) {
  std::vector<uint8_t> c;
  Tag(c, "fmt ");
  Put32(c, 16);
  Put16(c, s.tag);
  Put16(c, s.channels);
  Put32(c, s.rate);
  // Bytes per frame: 2 channels of 16 bits give 4, one of 8 bits gives 1.
  uint32_t align = s.blockAlign >= 0 ? uint32_t(s.blockAlign) : uint32_t(s.channels * s.bits / 8);
  Put32(c, s.rate * align);
  Put16(c, align);
  Put16(c, s.bits);
  return c;
}

std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& d) {
  std::vector<uint8_t> c;
  Tag(c, "data");
  Put32(c, uint32_t(d.size()));
  c.insert(c.end(), d.begin(), d.end());
  return c;
}

std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body;
  Tag(body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> v;
  Tag(v, "RIFF");
  // The size counts "WAVE" and the chunks but not the first 8 bytes. Four mono 16-bit samples give
  // 4 + 24 + 16 = 44 in a file of 52 bytes.
  Put32(v, uint32_t(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

std::vector<uint8_t> Wav(const WavSpec& s) { return Riff({FmtChunk(s), DataChunk(s.data)}); }

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> d;
  // The cast keeps the two's complement bits: -1000 becomes 0xFC18, stored as 18 FC.
  for (int16_t x : samples) Put16(d, uint16_t(x));
  return d;
}

// Builds the wave directly, so the mixer tests do not depend on the parser. blockAlign must match
// the sample size because positions are set in bytes.
std::shared_ptr<const WaveData> Mono(const std::vector<int16_t>& samples, int32_t rate = 8000) {
  auto w = std::make_shared<WaveData>();
  w->rate = rate;
  w->channels = 1;
  w->blockAlign = 2;
  w->samples = samples;
  return w;
}

// Mix writes interleaved stereo, hence two samples per frame, and the even ones are the left side.
// Each call moves the playing channels on, so successive calls hear successive parts of the wave.
std::vector<int16_t> Left(Mixer& m, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  m.Mix(out.data(), frames);
  std::vector<int16_t> l(frames);
  for (size_t i = 0; i < frames; ++i) l[i] = out[2 * i];
  return l;
}

// Starts at k rather than 0, so the first frame can be told from silence. n * k has to stay within
// 32767.
std::vector<int16_t> Ramp(int n, int k = 100) {
  std::vector<int16_t> v;
  for (int i = 0; i < n; ++i) v.push_back(int16_t((i + 1) * k));
  return v;
}

TEST(Mixer, VolumeIsTenToTheHundredthsOfDecibelsOverTwoThousand) {
  struct Case {
    int32_t v;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {-600, true}, {-2000, true}, {-4321, true}, {-10000, true}, {1, false}, {-10001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    Mixer m(8000);
    m.Attach(3, Mono(std::vector<int16_t>(64, 16000)));
    // Starts from a value other than 0, so that a refused volume can be told from one reset to the
    // default.
    ASSERT_TRUE(m.SetVolume(3, -300));
    EXPECT_EQ(m.SetVolume(3, c.v), c.accepted);
    int32_t v = c.accepted ? c.v : -300;  // a refused value changes nothing
    EXPECT_EQ(m.Volume(3), v);
    m.Play(3, false);
    std::vector<int16_t> l = Left(m, 8);
    // At -2000 the factor is 0.1, so 16000 becomes 1600; at -600 it is about 0.501, giving 8019.
    // The tolerance of 1 allows for fixed-point rounding.
    EXPECT_NEAR(l[4], 16000.0 * std::pow(10.0, v / 2000.0), 1.0);
  }
  EXPECT_EQ(plat::sdl::GainQ16(0), 65536);  // 0 dB is exact
}

TEST(Mixer, FrequencyRatioAndWaveRateResample) {
  std::vector<int16_t> ramp = Ramp(100);
  {
    Mixer m(8000);
    m.Attach(1, Mono(ramp));
    m.SetFrequencyRatio(1, 2.0f);
    m.Play(1, false);
    std::vector<int16_t> l = Left(m, 60);
    // Each output frame moves two wave frames on, so 100 frames are used up after 50. The rest is
    // silence and the channel stops by itself.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(l[size_t(i)], ramp[size_t(2 * i)]) << i;
    for (int i = 50; i < 60; ++i) EXPECT_EQ(l[size_t(i)], 0);
    EXPECT_FALSE(m.IsPlaying(1));
  }
  // Two ways to the same step of half a wave frame per output frame: half the ratio at the mixer's
  // rate, or the normal ratio with a wave of half the rate.
  for (auto [ratio, rate] : {std::pair{0.5f, 8000}, {1.0f, 4000}}) {
    SCOPED_TRACE(rate);
    Mixer m(8000);
    m.Attach(1, Mono(ramp, rate));
    m.SetFrequencyRatio(1, ratio);
    m.Play(1, false);
    std::vector<int16_t> l = Left(m, 210);
    // Stops at 99 because the last wave frame has no successor to interpolate towards.
    for (int i = 0; i < 99; ++i) {
      ASSERT_EQ(l[size_t(2 * i)], ramp[size_t(i)]);
      ASSERT_EQ(l[size_t(2 * i + 1)], (ramp[size_t(i)] + ramp[size_t(i + 1)]) / 2);  // linear in between
    }
    EXPECT_EQ(l[205], 0);
    EXPECT_FALSE(m.IsPlaying(1));
  }
}

TEST(Mixer, LoopStopRewindAndReplay) {
  std::vector<int16_t> ramp = Ramp(10);
  Mixer m(8000);
  m.Attach(0, Mono(ramp));
  m.Play(0, true);
  std::vector<int16_t> l = Left(m, 35);
  // The wave wraps three times and the mix ends at frame 5, where the replay after Stop picks up.
  for (int i = 0; i < 35; ++i) ASSERT_EQ(l[size_t(i)], ramp[size_t(i % 10)]);
  EXPECT_TRUE(m.IsPlaying(0));
  // Stop keeps the position; playing again goes on from there.
  m.Stop(0);
  EXPECT_FALSE(m.IsPlaying(0));
  EXPECT_EQ(Left(m, 4), std::vector<int16_t>(4, 0));
  m.Play(0, false);
  l = Left(m, 6);
  EXPECT_EQ(l[0], ramp[5]);
  EXPECT_EQ(l[4], ramp[9]);
  EXPECT_EQ(l[5], 0);  // played once to the end
  EXPECT_FALSE(m.IsPlaying(0));
  // Rewind in bytes of the file: frame 3 of a 16-bit mono wave is byte 6.
  m.SetPosition(0, 6);
  m.Play(0, false);
  EXPECT_EQ(Left(m, 1)[0], ramp[3]);
  // The one-shot is still playing here; the far position makes the next mix run out at once, which
  // finishes it.
  m.SetPosition(0, 1 << 30);  // past the end: nothing left to play
  EXPECT_EQ(Left(m, 2)[0], 0);
  // A finished one-shot starts again from the beginning.
  m.Play(0, false);
  EXPECT_EQ(Left(m, 1)[0], ramp[0]);
}

TEST(Mixer, VolumeAndRatioSurviveAWaveChangeWhichStopsAndRewinds) {
  Mixer m(8000);
  m.Attach(5, Mono(Ramp(20)));
  ASSERT_TRUE(m.SetVolume(5, -2000));
  m.SetFrequencyRatio(5, 2.0f);
  m.Play(5, true);
  // Moves the position to frame 14 at double rate. Without the rewind on Attach, the new wave
  // would start at other[14], about 1500 after the volume, instead of 100.
  Left(m, 7);
  std::vector<int16_t> other = Ramp(20, 1000);
  m.Attach(5, Mono(other));
  EXPECT_FALSE(m.IsPlaying(5));
  EXPECT_EQ(m.Volume(5), -2000);
  m.Play(5, false);
  std::vector<int16_t> l = Left(m, 3);
  EXPECT_NEAR(l[0], other[0] / 10.0, 1.0);
  EXPECT_NEAR(l[1], other[2] / 10.0, 1.0);  // still twice the rate
  // Detaching silences the channel; Play without a wave does nothing.
  m.Attach(5, nullptr);
  m.Play(5, false);
  EXPECT_FALSE(m.IsPlaying(5));
}

// The sum reaches 64 * 30000 = 1920000, far beyond 16 bits, so it has to be held wider and clipped
// once at the end.
TEST(Mixer, SixtyFourLoudChannelsSaturate) {
  Mixer m(8000);
  auto loud = Mono(std::vector<int16_t>(32, 30000));
  auto low = Mono(std::vector<int16_t>(32, -30000));
  for (int c = 0; c < Mixer::kChannels; ++c) {
    m.Attach(c, c < 32 ? loud : low);
    m.Play(c, false);
  }
  EXPECT_EQ(Left(m, 4), std::vector<int16_t>(4, 0));  // they cancel in the sum, not per channel
  // Attaching stops a channel, so each one needs Play again after its wave is set.
  for (int c = 32; c < Mixer::kChannels; ++c) m.Attach(c, loud), m.Play(c, false);
  for (int c = 0; c < 32; ++c) m.Attach(c, loud), m.Play(c, false);
  EXPECT_EQ(Left(m, 4), std::vector<int16_t>(4, 32767));
  for (int c = 0; c < Mixer::kChannels; ++c) m.Attach(c, low), m.Play(c, false);
  EXPECT_EQ(Left(m, 4), std::vector<int16_t>(4, -32768));
  // Out-of-range channels are ignored.
  m.Play(64, false);
  EXPECT_FALSE(m.IsPlaying(-1));
  EXPECT_FALSE(m.SetVolume(64, 0));
}

TEST(WaveParser, ConvertsEightAndSixteenBitMonoAndStereo) {
  WavSpec s8;
  s8.bits = 8;
  s8.data = {0, 128, 255};
  auto w = plat::sdl::ParseWave(Wav(s8).data(), Wav(s8).size(), "a.wav");
  // 8-bit samples are unsigned around 128 and become (x - 128) * 256: 0 gives -32768 and 255 gives
  // 32512.
  EXPECT_EQ(w->samples, (std::vector<int16_t>{-32768, 0, 32512}));
  EXPECT_EQ(w->blockAlign, 1);

  WavSpec st;
  st.channels = 2;
  st.rate = 22050;
  // Ten bytes at 4 bytes per frame: two whole frames and 2 bytes left over.
  st.data = Pcm16({1000, -1000, 2000, -2000, 77});  // a partial last frame is dropped
  std::vector<uint8_t> f = Wav(st);
  w = plat::sdl::ParseWave(f.data(), f.size(), "b.wav");
  EXPECT_EQ(w->rate, 22050);
  EXPECT_EQ(w->Frames(), 2u);
  // The mixer runs at the wave's own rate, so frames pass through without interpolation and can be
  // compared exactly.
  Mixer m(22050);
  m.Attach(0, w);
  m.Play(0, false);
  std::vector<int16_t> out(4);
  m.Mix(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 2000, -2000}));

  // An odd-sized chunk before the data is padded; a wrong RIFF size and the
  // extensible PCM format are accepted.
  std::vector<uint8_t> list;
  Tag(list, "LIST");
  // The size says 3 but four bytes follow, as the pad byte is not counted. A parser that skipped
  // only 3 would read the next header one byte off.
  Put32(list, 3);
  list.insert(list.end(), {'a', 'b', 'c', 0});
  WavSpec ext;
  ext.tag = 0xFFFE;
  std::vector<uint8_t> fmt = FmtChunk(ext);
  // The extension adds 2 + 2 + 4 + 16 = 24 bytes to the 16 already there. The 22 written next
  // counts what follows that field itself.
  fmt[4] = 40;
  Put16(fmt, 22);
  Put16(fmt, 16);
  Put32(fmt, 0);
  const uint8_t guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), guid, guid + 16);
  f = Riff({fmt, list, DataChunk(Pcm16({5, 6}))});
  // The header now claims 255 bytes where 76 follow.
  f[4] = 0xFF;
  w = plat::sdl::ParseWave(f.data(), f.size(), "c.wav");
  EXPECT_EQ(w->samples, (std::vector<int16_t>{5, 6}));
}

TEST(WaveParser, BrokenFilesGiveAClearError) {
  WavSpec ok;
  ok.data = Pcm16({1, 2, 3, 4});
  std::vector<uint8_t> good = Wav(ok);
  auto with = [&](auto change) { WavSpec s = ok; change(s); return Wav(s); };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)); };
  std::vector<uint8_t> huge;
  Tag(huge, "LIST");
  // Close to the 32-bit limit, so adding it to an offset in 32 bits would wrap around and seem to
  // fit.
  Put32(huge, 0xFFFFFFF0u);
  std::vector<uint8_t> bigChunk = Riff({FmtChunk(ok), huge});
  std::vector<uint8_t> fmt14;
  Tag(fmt14, "fmt ");
  Put32(fmt14, 14);
  fmt14.resize(fmt14.size() + 14);
  std::vector<uint8_t> shortFmt = Riff({fmt14, DataChunk(ok.data)});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // The cuts follow the layout: 12 bytes of RIFF header, 8 of chunk header, then 10 of the 16
  // format bytes. Each case carries one fault, so the message it must give is unambiguous.
  const Case cases[] = {
      {"empty", {}, "not a RIFF WAVE"},
      {"riff only", cut(4), "not a RIFF WAVE"},
      {"not wave", [&] { auto v = good; v[8] = 'A'; return v; }(), "not a RIFF WAVE"},
      {"header only", cut(12), "no format chunk"},
      {"data first", Riff({DataChunk(ok.data), FmtChunk(ok)}), "before the format"},
      {"no data", Riff({FmtChunk(ok)}), "no data chunk"},
      {"format cut", cut(12 + 8 + 10), "format chunk is truncated"},
      {"format short", shortFmt, "too short"},
      {"float", with([](WavSpec& s) { s.tag = 3; }), "not PCM"},
      {"three channels", with([](WavSpec& s) { s.channels = 3; }), "3 channels"},
      {"no channels", with([](WavSpec& s) { s.channels = 0; }), "0 channels"},
      {"24 bits", with([](WavSpec& s) { s.bits = 24; }), "24 bits"},
      {"rate 0", with([](WavSpec& s) { s.rate = 0; }), "sample rate"},
      {"align", with([](WavSpec& s) { s.blockAlign = 7; }), "block alignment"},
      {"data cut", cut(good.size() - 1), "data chunk is truncated"},
      {"huge chunk", bigChunk, "past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      plat::sdl::ParseWave(c.bytes.data(), c.bytes.size(), "se.wav");
      ADD_FAILURE() << "accepted";
    } catch (const plat::Exception& e) {
      std::string m = e.what();
      // The message has to name the file as well as the fault.
      EXPECT_NE(m.find("se.wav"), std::string::npos) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
  }
  // Every prefix of a good file is refused or read, never read out of bounds.
  for (size_t n = 0; n < good.size(); ++n) {
    // A copy of exactly n bytes, so a read past the end leaves the allocation, where a memory
    // checker can notice it. Even one byte short must throw, since the data chunk then no longer
    // fits its stated size.
    std::vector<uint8_t> p = cut(n);
    EXPECT_THROW(plat::sdl::ParseWave(p.data(), p.size(), "p.wav"), plat::Exception) << n;
  }
}

TEST(SdlSound, LoadsAndPlaysOnTheDummyDriver) {
  sdl_test::PrepareSdl();
  testing_support::TempDir dir;
  WavSpec s;
  s.rate = 44100;
  s.data = Pcm16(std::vector<int16_t>(441, 1000));  // 10 ms
  dir.Write("hit.wav", Wav(s));
  // The length is given because the text contains zero bytes; without it the string would end
  // after \x04.
  dir.Write("bad.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12));
  plat::sdl::SdlSound sound;
  EXPECT_EQ(sound.ChannelCount(), 64);
  EXPECT_EQ(sound.Channel(64), nullptr);
  EXPECT_EQ(sound.Channel(-1), nullptr);
  EXPECT_THROW(sound.LoadWave(dir / "bad.wav"), plat::Exception);
  EXPECT_THROW(sound.LoadWave(dir / "missing.wav"), plat::Exception);
  std::unique_ptr<plat::IWave> wave = sound.LoadWave(dir / "hit.wav");
  plat::ISoundChannel* ch = sound.Channel(1);
  ch->SetWaveData(wave.get());
  EXPECT_TRUE(ch->SetVolume(-500));
  ch->Play();
  // The wave may be freed while the channel still plays it.
  wave.reset();
  // The clip lasts a few milliseconds; the deadline only keeps a silent audio driver from hanging
  // the test.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ch->IsPlaying() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The channel stops when mixing reaches the end of the wave, so this also shows that the driver
  // asked for samples.
  EXPECT_FALSE(ch->IsPlaying()) << "the audio callback never ran (" << sound.DriverName() << ")";
}

}  // namespace
