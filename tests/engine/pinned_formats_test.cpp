// File layouts pinned byte for byte: the replay header and a frame record,
// the map block's fields and one placement record, the high-score file. The
// fixtures are raw bytes written out here at the layouts' offsets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "engine/DataFileList.h"
#include "engine/ReplayFile.h"
#include "engine/ScoreFile.h"
#include "engine/StageMap.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Str(Bytes& b, size_t at, const char* s) {
  b[at] = uint8_t(std::strlen(s));
  std::memcpy(&b[at + 1], s, std::strlen(s));
}

Bytes Inflate(const std::string& file) {
  std::string packed = file;
  Bytes out(1 << 20);
  uLongf n = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())), Z_OK);
  out.resize(n);
  return out;
}
std::string Deflate(const Bytes& raw) {
  std::string out(compressBound(uLong(raw.size())), '\0');
  uLongf n = uLongf(out.size());
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION), Z_OK);
  out.resize(n);
  return out;
}

// Header: version 103, end clock 54321, 2 frames, reserved 0, map name
// "st2.map" (ShortString[64] at 16), character 3 at 84, start (300, -2, 200)
// at 88, score 123456 at 100, kills 17 at 104; frames of 16 bytes: 5 input
// bytes, 3 reserved, the step at 8, 4 reserved.
Bytes ReplayFixture() {
  Bytes b(128 + 2 * 16, 0);
  Le32(b, 0, 103);
  Le32(b, 4, 54321);
  Le32(b, 8, 2);
  Str(b, 16, "st2.map");
  Le32(b, 84, 3);
  Le32(b, 88, 300);
  Le32(b, 92, uint32_t(-2));
  Le32(b, 96, 200);
  Le32(b, 100, 123456);
  Le32(b, 104, 17);
  const uint8_t in0[5] = {0x08, 0x10, 0x00, 0x00, 0x01}, in1[5] = {0x04, 0x00, 0x20, 0x00, 0x08};
  std::memcpy(&b[128], in0, 5);
  Le32(b, 128 + 8, 16);
  std::memcpy(&b[144], in1, 5);
  Le32(b, 144 + 8, 80);
  return b;
}

TEST(PinnedFormats, ReplayHeaderAndFrameRecords) {
  testing_support::TempDir dir;
  // Reading the fixture.
  Bytes raw = ReplayFixture();
  Le32(raw, 12, 0xDEAD);  // the reserved word is zeroed after reading
  dir.Write("RE_000.rec", Deflate(raw));
  const TReplayData d = ReadReplayFile(dir / "RE_000.rec");
  EXPECT_EQ(d.Header.Version, 103u);
  EXPECT_EQ(d.Header.EndClock, 0);  // zeroed after reading, as the player does
  EXPECT_EQ(d.Header.FrameCount, 2);
  EXPECT_EQ(d.Header.Reserved12, 0);
  EXPECT_EQ(d.Header.MapName, "st2.map");
  EXPECT_EQ(d.Header.Character, 3);
  EXPECT_EQ(d.Header.StartPos[0], 300);
  EXPECT_EQ(d.Header.StartPos[1], -2);
  EXPECT_EQ(d.Header.StartPos[2], 200);
  EXPECT_EQ(d.Header.Score, 123456);
  EXPECT_EQ(d.Header.Kills, 17);
  ASSERT_EQ(d.Frames.size(), 2u);
  EXPECT_EQ(d.Frames[0].Input, (std::array<uint8_t, 5>{0x08, 0x10, 0x00, 0x00, 0x01}));
  EXPECT_EQ(d.Frames[0].Step, 16);
  EXPECT_EQ(d.Frames[1].Input, (std::array<uint8_t, 5>{0x04, 0x00, 0x20, 0x00, 0x08}));
  EXPECT_EQ(d.Frames[1].Step, 80);

  // Writing gives the fixture's bytes, one zlib stream.
  TReplayHeader h;
  h.Version = 103;
  h.EndClock = 54321;
  h.FrameCount = 2;
  h.MapName = "st2.map";
  h.Character = 3;
  h.StartPos[0] = 300;
  h.StartPos[1] = -2;
  h.StartPos[2] = 200;
  h.Score = 123456;
  h.Kills = 17;
  WriteReplayFile(dir / "RE_001.rec", h, d.Frames);
  EXPECT_EQ(Inflate(dir.Read("RE_001.rec")), ReplayFixture());
  uint8_t encoded[128];
  EncodeReplayHeader(h, encoded);
  const Bytes fixture = ReplayFixture();
  EXPECT_EQ(Bytes(encoded, encoded + 128), Bytes(fixture.begin(), fixture.begin() + 128));
}

TEST(PinnedFormats, MapBlockFieldsAndAPlacementRecord) {
  Bytes b(48560, 0);
  Str(b, 0, "Harbour");                      // Title, ShortString[35]
  Le32(b, 36 + 12 * 2 + 0, 640);             // ArrivalPoints[2]
  Le32(b, 36 + 12 * 2 + 4, uint32_t(-5));
  Le32(b, 36 + 12 * 2 + 8, 96);
  Str(b, 132 + 9 * 3, "arena2");             // ExitTargets[3], ShortString[8]
  const size_t cell = 204 + 20 * size_t(7 * 80 + 12);  // column 12, row 7
  Le32(b, cell + 0, 5);
  Le32(b, cell + 4, 510);
  Le32(b, cell + 8, 511);
  Le32(b, cell + 12, uint32_t(-1));
  b[cell + 17] = 1;                          // Attribute
  b[cell + 18] = 3;                          // Exit
  Le32(b, 48204, 12);                        // KillQuota
  b[48208] = 1;                              // BossLast
  Le32(b, 48212, 4);                         // MaxAlive
  Str(b, 48216, "stage1.wav");               // MusicName
  b[48282] = 2;                              // MapNumber
  b[48283] = 5;                              // AreaNumber
  Le32(b, 48284, 70);                        // GoalColumn
  Le32(b, 48288, 14);                        // GoalRow
  Str(b, 48296, "chips2");                   // ChipSheetName
  b[48362] = 9;                              // ClearNumber
  Le32(b, 48364 + 12 * 1 + 0, 20);           // SpawnPoints[1]
  Le32(b, 48364 + 12 * 1 + 8, 11);
  Le32(b, 48460 + 12 * 7 + 0, 33);           // BossPoints[7]
  Le32(b, 48460 + 12 * 7 + 4, 1);
  Le32(b, 48460 + 12 * 7 + 8, 22);

  TMapBlock m;
  DecodeMapBlock(b.data(), m);
  EXPECT_EQ(m.Title, "Harbour");
  EXPECT_EQ(m.ArrivalPoints[2].X, 640);
  EXPECT_EQ(m.ArrivalPoints[2].Y, -5);
  EXPECT_EQ(m.ArrivalPoints[2].Z, 96);
  EXPECT_EQ(m.ExitTargets[3], "arena2");
  EXPECT_EQ(m.ExitTargets[2], "");
  const TMapFileCell& c = m.Cell(12, 7);
  EXPECT_EQ(c.Tiles, (std::array<int32_t, 4>{5, 510, 511, -1}));
  EXPECT_EQ(c.Attribute, 1);
  EXPECT_EQ(c.Exit, 3);
  EXPECT_EQ(m.Cell(11, 7).Attribute, 0);
  EXPECT_EQ(m.KillQuota, 12);
  EXPECT_TRUE(m.BossLast);
  EXPECT_EQ(m.MaxAlive, 4);
  EXPECT_EQ(m.MusicName, "stage1.wav");
  EXPECT_EQ(m.MapNumber, 2);
  EXPECT_EQ(m.AreaNumber, 5);
  EXPECT_EQ(m.GoalColumn, 70);
  EXPECT_EQ(m.GoalRow, 14);
  EXPECT_EQ(m.ChipSheetName, "chips2");
  EXPECT_EQ(m.ClearNumber, 9);
  EXPECT_EQ(m.SpawnPoints[1].X, 20);
  EXPECT_EQ(m.SpawnPoints[1].Z, 11);
  EXPECT_EQ(m.BossPoints[7].X, 33);
  EXPECT_EQ(m.BossPoints[7].Y, 1);
  EXPECT_EQ(m.BossPoints[7].Z, 22);
  // Encoding the decoded block gives the same bytes (every other byte 0).
  Bytes again(48560, 0xAA);
  EncodeMapBlock(m, again.data());
  EXPECT_EQ(again, b);

  // A placement record: kind at 0, name ShortString[32] at 4, 3 bytes of
  // padding, position X, Y, Z at 40.
  Bytes rec(52, 0);
  Le32(rec, 0, 71);
  Str(rec, 4, "kanban_01");
  Le32(rec, 40, 400);
  Le32(rec, 44, uint32_t(-16));
  Le32(rec, 48, 150);
  TDataFileRecord raw{};
  std::memcpy(raw.data(), rec.data(), 52);
  const TMapObjectRec o = DecodeMapObjectRec(raw);
  EXPECT_EQ(o.Kind, 71);
  EXPECT_EQ(o.Name, "kanban_01");
  EXPECT_EQ(o.X, 400);
  EXPECT_EQ(o.Y, -16);
  EXPECT_EQ(o.Z, 150);
  const TDataFileRecord back = EncodeMapObjectRec(o);
  EXPECT_EQ(Bytes(back.begin(), back.end()), rec);
  // In a map file the count and the records follow the block at 48,560.
  Bytes file = b;
  file.resize(48560 + 4 + 52, 0);
  Le32(file, 48560, 1);
  std::memcpy(&file[48564], rec.data(), 52);
  EXPECT_EQ(EncodeMapFile(m, {o}, {}), file);
}

TEST(PinnedFormats, HighScoreFile) {
  // 256 entries of 12 bytes: 8 glyph codes, then the score.
  Bytes f(3072, 0);
  for (size_t e = 0; e < 256; ++e) std::memset(&f[e * 12], 42, 8);
  const uint32_t defaults[6] = {100000, 80000, 60000, 50000, 40000, 20000};
  for (size_t e = 0; e < 6; ++e) Le32(f, e * 12 + 8, defaults[e]);
  EXPECT_EQ(EncodeScoreTable(DefaultScoreTable()), f);

  const uint8_t name[8] = {0, 1, 2, 25, 47, 46, 42, 10};
  std::memcpy(&f[3 * 12], name, 8);
  Le32(f, 3 * 12 + 8, 55555);
  Le32(f, 255 * 12 + 8, uint32_t(-7));
  const TScoreTable t = DecodeScoreTable(f.data());
  EXPECT_EQ(t[3].Name, (std::array<uint8_t, 8>{0, 1, 2, 25, 47, 46, 42, 10}));
  EXPECT_EQ(t[3].Score, 55555);
  EXPECT_EQ(t[0].Score, 100000);
  EXPECT_EQ(t[5].Score, 20000);
  EXPECT_EQ(t[6].Score, 0);
  EXPECT_EQ(t[255].Score, -7);
  EXPECT_EQ(EncodeScoreTable(t), f);
  testing_support::TempDir dir;
  SaveScoreTable(dir / "score.dat", t);
  const std::string written = dir.Read("score.dat");
  EXPECT_EQ(Bytes(written.begin(), written.end()), f);
  EXPECT_EQ(LoadScoreTable(dir / "score.dat")[3].Score, 55555);
}

}  // namespace
