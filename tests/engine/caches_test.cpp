/*
 * Checks the sound and music cache, the surface cache and two small lists by what they return,
 * what the recording sound device saw and which lines reached the log files. The fixtures write
 * small files into a temporary game folder, ask for them in differing letter case, and compare
 * pointers, upper-case keys and entry counts to tell a cached answer from a fresh load. Sound
 * tests share the globals GameDS, SoundOpt and BGMOpt. In TSoundList, channel 0 carries music and
 * a cached wave at index k plays on channel k + 1.
 */
#include "engine/Caches.h"

#include <gtest/gtest.h>


#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "gfx/TableEffectEngine8.h"
#include "platform/Bmp8.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/headless/Headless.h"
#include "tests/support/GameFolderTest.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace {

// The length is given because the text holds zero bytes: built from the pointer alone, the string
// would end after five characters instead of 16.
const std::string kWave = std::string("RIFF\x24\0\0\0WAVEfmt ", 16);

// "2024/05/01 9:03:07" or, at midnight, "2024/05/01".
bool IsDateTime(const std::string& s) {
  auto digits = [&](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i)
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  if (s.size() < 10 || !digits(0, 4) || s[4] != '/' || !digits(5, 2) || s[7] != '/' || !digits(8, 2)) return false;
  if (s.size() == 10) return true;
  // With 18 characters h is 1 and with 19 it is 2. Lengths 11 to 16 wrap round to huge unsigned
  // values, which the test of h below rejects before h serves as an offset.
  size_t h = s.size() - 17;  // one or two hour digits
  return (h == 1 || h == 2) && s[10] == ' ' && digits(11, h) && s[11 + h] == ':' &&
         digits(12 + h, 2) && s[14 + h] == ':' && digits(15 + h, 2);
}

class SoundCache : public testing_support::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    // The global points into the fixture, which outlives the lists local to the test bodies.
    GameDS = &sound;
    SoundOpt = BGMOpt = true;
  }
  using Log = std::vector<std::string>;
  const Log& ChannelLog(int c) const { return sound.channels[c].log; }
  std::string RunLog() const { return dir.Read(kRunLog); }

  plat::headless::RecordingSound sound;
};

}  // namespace

TEST_F(SoundCache, SpellingsShareOneEntryAndMissingFilesAreNotCached) {
  dir.Write("sound/Hit.wav", kWave);
  TSoundList list;
  plat::IWave* a = list.GetWave("HIT.WAV");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(list.GetWave("hit.wav"), a);
  ASSERT_EQ(sound.loaded.size(), 1u);
  // The path has the spelling found on disk, not the one asked for, so the lookup ignores case and
  // then opens the real name.
  EXPECT_EQ(sound.loaded[0], dir.path() + "sound/Hit.wav");
  ASSERT_EQ(list.Waves().size(), 1u);
  EXPECT_EQ(list.Waves()[0].first, "HIT.WAV");

  EXPECT_EQ(list.GetWave("none.wav"), nullptr);
  EXPECT_EQ(list.Waves().size(), 1u);
  EXPECT_EQ(list.GetBGM("none.wav"), nullptr);
  EXPECT_TRUE(list.Musics().empty());
  // The whole log is compared, so this also shows that the missing wave above wrote nothing; only
  // the missing music is reported.
  EXPECT_EQ(RunLog(), plat::Cp932("ERR:BGMファイルnone.wavが見つかりません") + "\r\n");
}

TEST_F(SoundCache, CacheKeysUpperCaseAsciiOnly) {
  const std::string name = plat::Cp932("ソa.wav");  // "ソ" is 0x83 0x5C: a trail byte that is a backslash
  dir.Write("sound/" + name, kWave);
  TSoundList list;
  ASSERT_NE(list.GetWave(name), nullptr);
  EXPECT_EQ(list.Waves()[0].first, plat::Cp932("ソA.WAV"));
}

TEST_F(SoundCache, FirstPlaybackUsesChannelOneThenItsOwn) {
  dir.Write("sound/a.wav", kWave);
  dir.Write("sound/b.wav", kWave);
  TSoundList list;
  list.SetVolume(-300);
  list.PlaySound("a.wav", false);
  // A new wave goes through the full sequence: stop and rewind come before play so that it starts
  // from the beginning, and the volume is set again after play.
  EXPECT_EQ(ChannelLog(1), (Log{"volume", "ratio", "wave", "stop", "pos", "play", "volume"}));
  EXPECT_EQ(sound.channels[1].volume, -300);
  list.PlaySound("B.wav", true);  // new: channel 1 again, stopping a
  EXPECT_TRUE(sound.channels[1].looping);
  EXPECT_EQ(sound.channels[1].plays, 2);
  list.PlaySound("b.WAV", false);  // cached at index 1: channel 2
  EXPECT_EQ(sound.channels[2].plays, 1);
  EXPECT_EQ(static_cast<plat::headless::RecordingWave*>(sound.channels[2].wave)->path, dir.path() + "sound/b.wav");
  EXPECT_EQ(sound.loaded.size(), 2u);

  // Emptied so that the next comparison sees the calls of PlaySoundFreq alone; a.wav is cached at
  // index 0 and so uses channel 1.
  sound.channels[1].log.clear();
  list.PlaySoundFreq("a.wav", 1.5f);  // no stop, rewind or volume
  EXPECT_EQ(ChannelLog(1), (Log{"ratio", "wave", "play"}));
  EXPECT_FLOAT_EQ(sound.channels[1].ratio, 1.5f);
}

TEST_F(SoundCache, NothingIsLoadedOrPlayedWithSoundOff) {
  dir.Write("sound/a.wav", kWave);
  SoundOpt = false;
  TSoundList list;
  list.PlaySound("a.wav", false);
  list.PlaySoundFreq("a.wav", 2.0f);
  // An empty load list shows that the option is tested before the wave is loaded, not merely
  // before playback.
  EXPECT_TRUE(sound.loaded.empty());
  EXPECT_EQ(sound.channels[1].plays, 0);
}

TEST_F(SoundCache, FailedPlaybackGoesToErrorFileOrToTheCaller) {
  dir.Write("sound/bad.wav", "not a wave");
  TSoundList list;
  // The presence of error.txt picks the route: without it the exception reaches the caller, with
  // it the failure is appended there and swallowed.
  EXPECT_THROW(list.PlaySound("bad.wav", false), plat::EInOutError);  // no error.txt
  EXPECT_FALSE(dir.Exists("error.txt"));

  dir.Write("error.txt", "");
  EXPECT_NO_THROW(list.PlaySound("bad.wav", false));
  EXPECT_NO_THROW(list.PlaySoundFreq("BAD.wav", 1.0f));
  // A failed load adds no entry, so the count in the lines below is 0 and the second call fails
  // afresh.
  EXPECT_TRUE(list.Waves().empty());
  // Two lines: date and time, the message, a CR, the count of cached waves.
  const std::string tail = plat::Cp932(" : サウンドが再生できませんでした。") + "\rCount:0\r\n";
  std::string text = dir.Read("error.txt");
  // Each pass cuts one record off the front; the text left after two must be empty, which rules
  // out extra lines.
  for (int i = 0; i < 2; ++i) {
    size_t at = text.find(tail);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(IsDateTime(text.substr(0, at))) << text.substr(0, at);
    text = text.substr(at + tail.size());
  }
  EXPECT_EQ(text, "");
}

TEST_F(SoundCache, AWaveBeyondTheChannelsIsNeverPlayed) {
  TSoundList list;
  for (int i = 0; i < 64; ++i) {
    std::string n = "s" + std::to_string(i) + ".wav";
    dir.Write("sound/" + n, kWave);
    list.PlaySound(n, false);  // each new name plays on channel 1
  }
  ASSERT_EQ(list.Waves().size(), 64u);
  EXPECT_EQ(sound.channels[1].plays, 64);
  list.PlaySound("s62.wav", false);  // index 62: the last channel
  EXPECT_EQ(sound.channels[63].plays, 1);

  // Index 63 would need channel 64, one past the last, so the request fails through the same error
  // route as an unreadable wave.
  EXPECT_THROW(list.PlaySound("s63.wav", false), plat::EInOutError);
  dir.Write("error.txt", "");
  list.PlaySound("s63.wav", false);
  list.PlaySoundFreq("s63.wav", 1.0f);
  EXPECT_NE(dir.Read("error.txt").find("Count:64"), std::string::npos);
  EXPECT_EQ(sound.channels[1].plays, 64);
  EXPECT_EQ(sound.channels[63].plays, 1);
}

TEST_F(SoundCache, MusicIsNotRestartedWhilePlaying) {
  dir.Write("music/Stage1.wav", kWave);
  dir.Write("music/stage2.wav", kWave);
  TSoundList list;
  list.SetVolume(-100);
  list.PlayBGM("stage1.wav");
  const auto& ch0 = sound.channels[0];
  EXPECT_TRUE(ch0.looping);
  EXPECT_EQ(ch0.volume, -100);
  EXPECT_EQ(list.CurrentMusic(), "stage1.wav");
  list.PlayBGM("STAGE1.WAV");
  EXPECT_EQ(ch0.plays, 1);
  list.PlayBGM("stage2.wav");
  EXPECT_EQ(ch0.plays, 2);
  EXPECT_EQ(static_cast<plat::headless::RecordingWave*>(ch0.wave)->path, dir.path() + "music/stage2.wav");
  list.StopBGM();
  EXPECT_FALSE(ch0.playing);
  EXPECT_EQ(list.CurrentMusic(), "");
  // StopBGM emptied the current name, so the same music counts as new and starts again.
  list.PlayBGM("stage2.wav");
  EXPECT_EQ(ch0.plays, 3);
  EXPECT_EQ(list.Musics().size(), 2u);

  list.PlayBGM("none.wav");  // missing: nothing happens
  EXPECT_EQ(list.CurrentMusic(), "stage2.wav");
  BGMOpt = false;
  list.PlayBGM("stage1.wav");
  EXPECT_EQ(ch0.plays, 3);
}

TEST_F(SoundCache, CorruptMusicIsLoggedAndSkipped) {
  dir.Write("music/ok.wav", kWave);
  dir.Write("music/bad.wav", "garbage");
  TSoundList list;
  list.PlayBGM("ok.wav");
  EXPECT_NO_THROW(list.PlayBGM("bad.wav"));
  EXPECT_EQ(RunLog(), plat::Cp932("ERR:BGMファイルbad.wavが読み込めません") + "\r\n");
  EXPECT_TRUE(sound.channels[0].playing);  // the music before goes on
  EXPECT_EQ(list.Musics().size(), 1u);
  EXPECT_THROW(list.GetBGM("bad.wav"), plat::Exception);  // the cache itself reports it

  // The music still playing stays the current one: asking for it again does
  // not restart it, and the broken name is tried again when asked for.
  EXPECT_EQ(list.CurrentMusic(), "ok.wav");
  list.PlayBGM("ok.wav");
  EXPECT_EQ(sound.channels[0].plays, 1);
  list.PlayBGM("bad.wav");
  // Two lines for three attempts: GetBGM threw without logging, and each PlayBGM wrote one.
  EXPECT_EQ(RunLog(), plat::Cp932("ERR:BGMファイルbad.wavが読み込めません") + "\r\n" +
                          plat::Cp932("ERR:BGMファイルbad.wavが読み込めません") + "\r\n");
  dir.Write("music/bad.wav", kWave);  // mended
  list.PlayBGM("bad.wav");
  EXPECT_EQ(sound.channels[0].plays, 2);
  EXPECT_EQ(list.CurrentMusic(), "bad.wav");

  // Without music before, a failed load leaves none named.
  TSoundList fresh;
  dir.Write("music/bad2.wav", "garbage");
  fresh.PlayBGM("bad2.wav");
  EXPECT_EQ(fresh.CurrentMusic(), "");
}

namespace {

// A 3 x 2 bitmap whose top-left pixel is 7.
std::string SmallBitmap() {
  // Rows are three pixels padded to the four-byte stride passed below; the last 0 of each row is
  // filler.
  uint8_t pixels[2][4] = {{7, 1, 2, 0}, {3, 4, 5, 0}};
  plat::RGBQuad colors[256]{};
  plat::Image8 img{&pixels[0][0], 3, 2, 4, colors};
  std::vector<uint8_t> bmp = plat::EncodeBmp8(img);
  return std::string(bmp.begin(), bmp.end());
}

class SurfaceCache : public testing_support::GameFolderTest {
 protected:
  TK5GL2D8BitsTableEffectEngine engine;
};

}  // namespace

TEST_F(SurfaceCache, SpellingsShareOneColourKeyedSurface) {
  dir.Write("graphics/Chara.BMP", SmallBitmap());
  TSurfaceList list(&engine);
  TK5GL2DSurface* s = list.GetSurface("chara.bmp");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetWidth(), 3);
  EXPECT_EQ(s->GetHeight(), 2);
  EXPECT_EQ(s->GetTransparentColor(), 7);
  EXPECT_EQ(list.GetSurface("CHARA.bmp"), s);
  ASSERT_EQ(list.Entries().size(), 1u);
  EXPECT_EQ(list.Entries()[0].first, "CHARA.BMP");
  EXPECT_EQ(list.GetSurface("none.bmp"), nullptr);
  EXPECT_EQ(list.Entries().size(), 1u);
  EXPECT_EQ(dir.Read(kRunLog), "");
}

TEST_F(SurfaceCache, BrokenBitmapsAreCachedEmptyAndLoggedOnce) {
  std::string cut = SmallBitmap();
  // BMP files store the bottom row first, so the end of the file is the top row; three of its four
  // bytes are cut away.
  cut.resize(cut.size() - 3);  // the first row is missing
  dir.Write("graphics/cut.bmp", cut);
  dir.Write("graphics/junk.bmp", "not a bitmap");
  TSurfaceList list(&engine);
  for (const char* name : {"cut.bmp", "Junk.bmp"}) {
    TK5GL2DSurface* s = list.GetSurface(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->GetWidth(), 0);
    EXPECT_EQ(s->GetHeight(), 0);
    // The same pointer again means that the empty surface was cached, which is why the log below
    // has one line for each file.
    EXPECT_EQ(list.GetSurface(name), s);
  }
  EXPECT_EQ(dir.Read(kRunLog), plat::Cp932("ERR:ビットマップCUT.BMPが読み込めない\r\nERR:ビットマップJUNK.BMPが読み込めない\r\n"));
}

TEST(SmallLists, ColoursAndFrames) {
  TRGBList colors;
  EXPECT_EQ(colors.GetColor(0), 0xFFFFFF);
  EXPECT_EQ(colors.AddColor(0x0000FF), 0);
  EXPECT_EQ(colors.AddColor(0x00FF00), 1);
  EXPECT_EQ(colors.AddColor(0xFF0000), 2);
  EXPECT_EQ(colors.GetColor(5), 0xFFFFFF);
  EXPECT_EQ(colors.GetColor(-1), 0xFFFFFF);
  // With three colours the valid indexes are 0 to 2, so deleting 3 does nothing; deleting 0 then
  // moves the other two down.
  colors.DeleteColor(3);
  colors.DeleteColor(0);
  EXPECT_EQ(colors.Count(), 2);
  EXPECT_EQ(colors.GetColor(0), 0x00FF00);
  colors.FreeColors();
  EXPECT_EQ(colors.Count(), 0);

  TAniDataList frames;
  frames.AddFrame(4);
  frames.AddFrames({7, 1, 7});
  EXPECT_EQ(frames.Frames(), (std::vector<int32_t>{4, 7, 1, 7}));
  frames.FreeFrames();
  EXPECT_EQ(frames.Count(), 0);
}
