#include "engine/ReplayFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Files.h"

namespace {

// Inflates at most `limit` bytes of the stream's output (all when limit < 0).
// A stream that is not zlib data, or is cut short before `need` bytes, throws.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, int64_t limit, const std::string& path) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EReplayError("zlib initialisation failed");
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  int rc = Z_OK;
  while (rc != Z_STREAM_END && (limit < 0 || int64_t(out.size()) < limit)) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw EReplayError("Replay data is damaged (" + std::string(rc == Z_BUF_ERROR ? "cut short" : "not zlib data") +
                         "): " + path);
    }
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // input exhausted mid-stream
  }
  inflateEnd(&z);
  if (limit >= 0 && int64_t(out.size()) > limit) out.resize(size_t(limit));
  return out;
}

}  // namespace

void EncodeReplayHeader(const TReplayHeader& h, uint8_t* o) {
  std::memset(o, 0, kReplayHeaderSize);
  plat::PutU32(o + 0, h.Version);
  plat::PutI32(o + 4, h.EndClock);
  plat::PutI32(o + 8, h.FrameCount);
  plat::PutI32(o + 12, h.Reserved12);
  plat::PutShortString(o + 16, 64, h.MapName);
  plat::PutI32(o + 84, h.Character);
  for (int i = 0; i < 3; ++i) plat::PutI32(o + 88 + 4 * i, h.StartPos[i]);
  plat::PutI32(o + 100, h.Score);
  plat::PutI32(o + 104, h.Kills);
}

TReplayHeader DecodeReplayHeader(const uint8_t* p) {
  TReplayHeader h;
  h.Version = plat::GetU32(p + 0);
  h.EndClock = plat::GetI32(p + 4);
  h.FrameCount = plat::GetI32(p + 8);
  h.Reserved12 = plat::GetI32(p + 12);
  h.MapName = plat::GetShortString(p + 16, 64);
  h.Character = plat::GetI32(p + 84);
  for (int i = 0; i < 3; ++i) h.StartPos[i] = plat::GetI32(p + 88 + 4 * i);
  h.Score = plat::GetI32(p + 100);
  h.Kills = plat::GetI32(p + 104);
  return h;
}

void WriteReplayFile(const std::string& path, const TReplayHeader& header, const std::vector<TReplayFrame>& frames) {
  std::vector<uint8_t> raw(size_t(kReplayHeaderSize) + frames.size() * kReplayFrameSize, 0);
  EncodeReplayHeader(header, raw.data());
  uint8_t* f = raw.data() + kReplayHeaderSize;
  for (const TReplayFrame& fr : frames) {
    std::memcpy(f, fr.Input.data(), 5);
    plat::PutI32(f + 8, fr.Step);
    f += kReplayFrameSize;
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw plat::EFOpenError("Cannot compress the replay " + path);
  packed.resize(size);
  plat::WriteFileAtomic(path, packed);
}

TReplayHeader ReadReplayHeader(const std::string& path) {
  std::vector<uint8_t> data = plat::ReadWholeFile(path);
  std::vector<uint8_t> raw = Inflate(data, kReplayHeaderSize, path);
  if (raw.size() < size_t(kReplayHeaderSize)) throw EReplayError("Replay header cut short: " + path);
  return DecodeReplayHeader(raw.data());
}

TReplayData ReadReplayFile(const std::string& path) {
  std::vector<uint8_t> data = plat::ReadWholeFile(path);
  // No more output than the header and every frame a 32-bit count can name.
  std::vector<uint8_t> head = Inflate(data, kReplayHeaderSize, path);
  if (head.size() < size_t(kReplayHeaderSize)) throw EReplayError("Replay header cut short: " + path);
  TReplayData r;
  r.Header = DecodeReplayHeader(head.data());
  if (r.Header.FrameCount < 0) throw EReplayError("Replay frame count is negative: " + path);
  // Far beyond any play (over 60 hours at 80 frames a second): refused before inflating.
  if (r.Header.FrameCount > kMaxReplayFrames) throw EReplayError("Replay frame count is too large: " + path);
  int64_t need = int64_t(kReplayHeaderSize) + int64_t(r.Header.FrameCount) * kReplayFrameSize;
  std::vector<uint8_t> raw = Inflate(data, need, path);
  if (int64_t(raw.size()) < need) throw EReplayError("Replay frames cut short: " + path);
  r.Header.Reserved12 = 0;
  r.Header.EndClock = 0;
  r.Frames.resize(size_t(r.Header.FrameCount));
  const uint8_t* f = raw.data() + kReplayHeaderSize;
  for (TReplayFrame& fr : r.Frames) {
    std::memcpy(fr.Input.data(), f, 5);
    fr.Step = plat::GetI32(f + 8);
    f += kReplayFrameSize;
  }
  return r;
}

std::string NumberedReplayName(int32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "RE_%03d.rec", n);
  return buf;
}

std::string NextReplayPath(const std::string& saveDir) {
  int32_t n = 0;
  while (plat::FileExists(saveDir + NumberedReplayName(n))) ++n;
  return saveDir + NumberedReplayName(n);
}
