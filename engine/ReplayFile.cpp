/*
 * Packs a play into one zlib stream and reads it back without trusting the counts it finds.
 * Writing lays header and frames out in one buffer, compresses it and replaces the file. Reading
 * goes through an Inflater that hands out the stream in order, so the header must be taken before
 * the frames. The size of the packed data bounds the frame count before any frame memory is
 * reserved. The full reader and the wholeness check share ReadStream, so they refuse the same
 * headers and frames.
 */
#include "engine/ReplayFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Files.h"

int64_t LargestReplayFile() {
  // Worst-case packed size of 128 + 1,200,000 * 16 = 19,200,128 bytes, worked out once.
  static const int64_t largest =
      int64_t(compressBound(uLong(kReplayHeaderSize + int64_t(kMaxReplayFrames) * kReplayFrameSize)));
  return largest;
}

namespace {

// One zlib decompression pass over a file's bytes, read in pieces.
class Inflater {
 public:
  Inflater(const std::vector<uint8_t>& in, const std::string& path) : path_(path) {
    if (inflateInit(&z_) != Z_OK) throw EReplayError("zlib initialisation failed");
    // zlib reads straight from the caller's vector, which must stay alive and unchanged as long as
    // this object is used.
    z_.next_in = const_cast<Bytef*>(in.data());
    z_.avail_in = static_cast<uInt>(in.size());
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Fills out[0, n) with the next n bytes of the stream; fewer are there when
  // the stream ends first (the count read is returned). Damaged data throws.
  size_t Read(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n && !ended_) {
      // avail_out is a 32-bit count on common platforms, so a large request is served in pieces of
      // at most 1 GiB.
      const size_t chunk = std::min<size_t>(n - done, 1u << 30);
      z_.next_out = out + done;
      z_.avail_out = static_cast<uInt>(chunk);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      // Counted before rc is looked at, because the call that reports the stream's end can also
      // deliver the last bytes.
      done += chunk - z_.avail_out;
      if (rc == Z_STREAM_END) {
        // The end is remembered, so later reads return 0 without calling inflate again.
        ended_ = true;
      } else if (rc == Z_BUF_ERROR || (rc == Z_OK && z_.avail_in == 0 && z_.avail_out != 0)) {
        throw EReplayError("Replay data is damaged (cut short): " + path_);
      } else if (rc != Z_OK) {
        throw EReplayError("Replay data is damaged (not zlib data): " + path_);
      }
    }
    return done;
  }

  // True when the stream ends here (no byte left in it) and no input follows
  // it. Damaged data throws as Read does.
  bool EndsHere() {
    uint8_t extra = 0;
    // Asking for one more byte drives inflate to the end of the stream and its checksum, which a
    // read stopping at the last frame may not have reached. Input left over after that means
    // something follows the stream.
    return Read(&extra, 1) == 0 && z_.avail_in == 0;
  }

 private:
  z_stream z_{};
  std::string path_;
  bool ended_ = false;
};

// The file's bytes; a file larger than any replay can be is not read.
std::vector<uint8_t> ReadReplayBytes(const std::string& path) {
  // The size is checked first so that an oversized file never gets loaded into memory.
  const int64_t size = plat::FileSize(path);
  if (size > LargestReplayFile()) throw EReplayError("Replay file is too large: " + path);
  return plat::ReadWholeFile(path);
}

TReplayHeader ReadHeader(Inflater& in, const std::string& path) {
  uint8_t head[kReplayHeaderSize];
  if (in.Read(head, sizeof head) < sizeof head) throw EReplayError("Replay header cut short: " + path);
  return DecodeReplayHeader(head);
}

// The header and frames of one replay stream (frames kept when `frames` is
// given); every refusal of ReadReplayFile throws.
TReplayHeader ReadStream(Inflater& in, size_t fileSize, const std::string& path, std::vector<TReplayFrame>* frames) {
  const TReplayHeader header = ReadHeader(in, path);
  const int32_t count = header.FrameCount;
  if (count < 0) throw EReplayError("Replay frame count is negative: " + path);
  if (count > kMaxReplayFrames) throw EReplayError("Replay frame count is beyond any play: " + path);
  // Computed in 64 bits. A file of 100 bytes can hold at most 103,200 bytes, so 6,442 frames pass
  // and 6,443 are refused.
  const int64_t need = int64_t(kReplayHeaderSize) + int64_t(count) * kReplayFrameSize;
  if (need > int64_t(fileSize) * kMaxInflateRatio)
    throw EReplayError("Replay frame count is more than the file can hold: " + path);
  if (frames != nullptr) frames->resize(size_t(count));
  // Decoded a block at a time: no second copy of the whole frame data.
  constexpr size_t kBlock = 4096;
  std::vector<uint8_t> raw(std::min(size_t(count), kBlock) * kReplayFrameSize);
  // 5,000 frames are read as blocks of 4,096 and 904; a count of 0 reads nothing.
  for (size_t first = 0; first < size_t(count); first += kBlock) {
    const size_t n = std::min(size_t(count) - first, kBlock);
    if (in.Read(raw.data(), n * kReplayFrameSize) < n * kReplayFrameSize)
      throw EReplayError("Replay frames cut short: " + path);
    if (frames == nullptr) continue;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* f = raw.data() + i * kReplayFrameSize;
      TReplayFrame& fr = (*frames)[first + i];
      // A record holds the input in bytes 0 to 4 and the step in bytes 8 to 11; the other bytes
      // are ignored.
      std::memcpy(fr.Input.data(), f, 5);
      fr.Step = plat::GetI32(f + 8);
    }
  }
  return header;
}

}  // namespace

void EncodeReplayHeader(const TReplayHeader& h, uint8_t* o) {
  // Bytes that no field covers, such as 109 to 127, are thereby stored as zero.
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
  o[108] = h.Level;
}

// Mirrors EncodeReplayHeader offset for offset, so the two must change together. Values are taken
// as stored; ReadStream checks FrameCount before using it.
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
  h.Level = p[108];
  return h;
}

void WriteReplayFile(const std::string& path, const TReplayHeader& header, const std::vector<TReplayFrame>& frames) {
  std::vector<uint8_t> raw(size_t(kReplayHeaderSize) + frames.size() * kReplayFrameSize, 0);
  // FrameCount is written as the caller set it, not taken from frames, so it must equal
  // frames.size() for the file to read back whole.
  EncodeReplayHeader(header, raw.data());
  uint8_t* f = raw.data() + kReplayHeaderSize;
  for (const TReplayFrame& fr : frames) {
    std::memcpy(f, fr.Input.data(), 5);
    plat::PutI32(f + 8, fr.Step);
    f += kReplayFrameSize;
  }
  // compressBound covers the worst case, so the buffer is large enough; compress2 then sets size
  // to the bytes really used, and packed is cut to that.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw plat::EFOpenError("Cannot compress the replay " + path);
  packed.resize(size);
  plat::WriteFileAtomic(path, packed);
}

TReplayHeader ReadReplayHeader(const std::string& path) {
  const std::vector<uint8_t> data = ReadReplayBytes(path);
  Inflater in(data, path);
  // Only the first 128 bytes are inflated, so damage further on goes unnoticed here.
  return ReadHeader(in, path);
}

TReplayData ReadReplayFile(const std::string& path) {
  const std::vector<uint8_t> data = ReadReplayBytes(path);
  Inflater in(data, path);
  TReplayData r;
  r.Header = ReadStream(in, data.size(), path, &r.Frames);
  r.Header.Reserved12 = 0;
  r.Header.EndClock = 0;
  return r;
}

bool IsWholeReplayStream(const std::vector<uint8_t>& bytes, TReplayHeader* header) {
  if (int64_t(bytes.size()) > LargestReplayFile()) return false;
  try {
    Inflater in(bytes, "replay data");
    const TReplayHeader h = ReadStream(in, bytes.size(), "replay data", nullptr);
    if (!in.EndsHere()) return false;
    // Written only after every check has passed; on a false result the caller's header is
    // untouched.
    if (header != nullptr) *header = h;
    return true;
  } catch (const EReplayError&) {
    return false;
  }
}

std::string NumberedReplayName(int32_t n) {
  char buf[32];
  // 7 gives RE_007.rec and 1234 gives RE_1234.rec, as the width is only a minimum.
  std::snprintf(buf, sizeof buf, "RE_%03d.rec", n);
  return buf;
}

std::string NextReplayPath(const std::string& saveDir) {
  // Gaps are filled: with 000 and 002 present the result is 001. The name is appended directly, so
  // saveDir must end with a separator. No file is created here, so a second call before the write
  // finds the same number.
  int32_t n = 0;
  while (plat::FileExists(saveDir + NumberedReplayName(n))) ++n;
  return saveDir + NumberedReplayName(n);
}
