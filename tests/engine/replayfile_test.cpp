// The replay file: layout, round trip, naming, and damaged files refused cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "engine/ReplayFile.h"
#include "platform/Bytes.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::TempDir;

TReplayHeader SampleHeader() {
  TReplayHeader h;
  h.Version = 103;
  h.EndClock = 12345;
  h.FrameCount = 3;
  h.MapName = "test03a.map";
  h.Character = 2;
  h.StartPos[0] = 480;
  h.StartPos[2] = 400;
  h.Score = 7700;
  h.Kills = 9;
  return h;
}

std::string Deflate(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

TEST(ReplayFile, HeaderLayoutOffsets) {
  uint8_t b[kReplayHeaderSize];
  EncodeReplayHeader(SampleHeader(), b);
  EXPECT_EQ(plat::GetU32(b + 0), 103u);
  EXPECT_EQ(plat::GetI32(b + 8), 3);
  EXPECT_EQ(b[16], 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 17), 11), "test03a.map");
  EXPECT_EQ(plat::GetI32(b + 84), 2);
  EXPECT_EQ(plat::GetI32(b + 88), 480);
  EXPECT_EQ(plat::GetI32(b + 96), 400);
  EXPECT_EQ(plat::GetI32(b + 100), 7700);
  EXPECT_EQ(plat::GetI32(b + 104), 9);
  for (int i = 108; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
  // The difficulty goes into byte 108 of the reserved tail.
  TReplayHeader h = SampleHeader();
  h.Level = 5;
  EncodeReplayHeader(h, b);
  EXPECT_EQ(b[108], 5);
  for (int i = 109; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(DecodeReplayHeader(b).Level, 5);
  // Levels 0..4 are factors 0.5..2.5; other factors are not recorded.
  EXPECT_EQ(ReplayLevelByte(0.5f), 1);
  EXPECT_EQ(ReplayLevelByte(1.0f), 2);
  EXPECT_EQ(ReplayLevelByte(2.5f), 5);
  EXPECT_EQ(ReplayLevelByte(0.0f), 0);
  EXPECT_EQ(ReplayLevelByte(1.75f), 0);
}

TEST(ReplayFile, RoundTripZeroesTheClockAndTheReservedWord) {
  TempDir d;
  std::vector<TReplayFrame> frames(3);
  for (int i = 0; i < 3; ++i) {
    frames[size_t(i)].Input = {uint8_t(i), 0x10, 0, 0, uint8_t(0xF0 | i)};
    frames[size_t(i)].Step = 16 + i;
  }
  TReplayHeader h = SampleHeader();
  h.Reserved12 = 77;
  WriteReplayFile(d / "RE_000.rec", h, frames);
  TReplayData r = ReadReplayFile(d / "RE_000.rec");
  EXPECT_EQ(r.Header.EndClock, 0);
  EXPECT_EQ(r.Header.Reserved12, 0);
  EXPECT_EQ(r.Header.MapName, "test03a.map");
  ASSERT_EQ(r.Frames.size(), 3u);
  EXPECT_EQ(r.Frames[2].Input, (std::array<uint8_t, 5>{2, 0x10, 0, 0, 0xF2}));
  EXPECT_EQ(r.Frames[2].Step, 18);
  EXPECT_EQ(ReadReplayHeader(d / "RE_000.rec").EndClock, 12345);
}

TEST(ReplayFile, FirstFreeNumberIsUsed) {
  TempDir d;
  d.Write("RE_000.rec", "");
  d.Write("RE_002.rec", "");
  EXPECT_EQ(NextReplayPath(d.path()), d / "RE_001.rec");
  EXPECT_EQ(NumberedReplayName(1000), "RE_1000.rec");
}

TEST(ReplayFile, DamagedFilesAreRefusedWithAClearError) {
  TempDir d;
  std::vector<uint8_t> raw(kReplayHeaderSize + 2 * kReplayFrameSize, 0);
  TReplayHeader h = SampleHeader();
  h.FrameCount = 2;
  EncodeReplayHeader(h, raw.data());
  std::string good = Deflate(raw);
  auto withCount = [&](int32_t n) {
    std::vector<uint8_t> r = raw;
    plat::PutI32(r.data() + 8, n);
    return Deflate(r);
  };
  struct Case { const char* what; std::string bytes; } cases[] = {
      {"empty", ""},
      {"not zlib", "this is not a replay at all"},
      {"stream cut short", good.substr(0, good.size() / 2)},
      {"header only", Deflate(std::vector<uint8_t>(raw.begin(), raw.begin() + 60))},
      {"more frames than data", withCount(3)},
      {"negative count", withCount(-1)},
      {"absurd count", withCount(0x7FFFFFFF)},
      {"count beyond any play", withCount(kMaxReplayFrames + 1)},
      // 1,032 bytes out per byte in is all zlib can give: a 100-odd-byte
      // file cannot hold a million frames, whatever its header says.
      {"count beyond the file", withCount(1000000)},
  };
  for (const Case& c : cases) {
    d.Write("bad.rec", c.bytes);
    EXPECT_THROW(ReadReplayFile(d / "bad.rec"), EReplayError) << c.what;
  }
  // The count beyond the file is refused by its bound, before any frame is
  // inflated or allocated.
  d.Write("bad.rec", withCount(1000000));
  try {
    ReadReplayFile(d / "bad.rec");
    ADD_FAILURE() << "read";
  } catch (const EReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the file can hold"), std::string::npos) << e.what();
  }
  // Too large a file for any replay is not read at all.
  d.Write("huge.rec", "");
  std::filesystem::resize_file(d / "huge.rec", uintmax_t(kMaxReplayFrames) * kReplayFrameSize + (1u << 20));
  EXPECT_THROW(ReadReplayFile(d / "huge.rec"), EReplayError);
  EXPECT_THROW(ReadReplayHeader(d / "huge.rec"), EReplayError);
  d.Write("ok.rec", good);
  EXPECT_EQ(ReadReplayFile(d / "ok.rec").Frames.size(), 2u);
  EXPECT_THROW(ReadReplayFile(d / "missing.rec"), plat::EFOpenError);
}

TEST(ReplayFile, TheLongestPlayAtTheHighestCompressionIsRead) {
  // kMaxReplayFrames frames of zeros: the most a file can hold, packed as
  // tightly as zlib packs.
  TempDir d;
  std::vector<uint8_t> raw(size_t(kReplayHeaderSize) + size_t(kMaxReplayFrames) * kReplayFrameSize, 0);
  TReplayHeader h = SampleHeader();
  h.FrameCount = kMaxReplayFrames;
  EncodeReplayHeader(h, raw.data());
  plat::PutI32(raw.data() + raw.size() - 8, 80);  // the last frame's step
  d.Write("long.rec", Deflate(raw));
  const TReplayData r = ReadReplayFile(d / "long.rec");
  ASSERT_EQ(r.Frames.size(), size_t(kMaxReplayFrames));
  EXPECT_EQ(r.Frames.back().Step, 80);
  EXPECT_EQ(r.Frames.front().Step, 0);
}

}  // namespace
