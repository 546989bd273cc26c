// The replay file: one zlib stream holding a 128-byte header and 16-byte frame
// records (input state set and frame step), in the save folder as RE_nnn.rec.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

constexpr int32_t kReplayHeaderSize = 128;
constexpr int32_t kReplayFrameSize = 16;
// The longest play a replay holds: twice the stage's time limit at one frame
// a millisecond (a frame step is whole milliseconds; the display caps the
// frame rate well below that). A recording stops growing there.
constexpr int32_t kMaxReplayPlayMs = 1200000;
constexpr int32_t kMaxReplayFrames = kMaxReplayPlayMs;
// zlib expands its input at most about 1,032 times: a file of n bytes cannot
// hold more than this many bytes of replay.
constexpr int64_t kMaxInflateRatio = 1032;

struct TReplayHeader {
  uint32_t Version = 0;
  int32_t EndClock = 0;
  int32_t FrameCount = 0;
  int32_t Reserved12 = 0;
  std::string MapName;  // CP932, at most 64 bytes
  int32_t Character = 0;
  int32_t StartPos[3] = {0, 0, 0};
  int32_t Score = 0;
  int32_t Kills = 0;
  // Difficulty of the play (byte 108, in the reserved tail): the game level
  // + 1, or 0 when not recorded (an older file: played at the current level).
  uint8_t Level = 0;
};

struct TReplayFrame {
  std::array<uint8_t, 5> Input{};
  int32_t Step = 0;
};

// A replay file that cannot be read: not zlib data, cut short, or holding a
// count that does not fit its data.
class EReplayError : public plat::Exception {
 public:
  using plat::Exception::Exception;
};

void EncodeReplayHeader(const TReplayHeader& h, uint8_t* out128);
TReplayHeader DecodeReplayHeader(const uint8_t* in128);

// Writes header and frames as one zlib stream at the default level, through a
// temporary file renamed into place. Throws plat::EFOpenError when the file
// cannot be written (the old file, if any, is kept).
void WriteReplayFile(const std::string& path, const TReplayHeader& header, const std::vector<TReplayFrame>& frames);

// Reads a whole replay through one decompression pass. The reserved word at
// 12 and EndClock are zeroed after reading, as the player does. Throws
// plat::EFOpenError when the file cannot be opened and EReplayError when its
// content is not a whole replay: a frame count that is negative, beyond
// kMaxReplayFrames or beyond what the file's size can hold is refused right
// after the header, before any frame is inflated or allocated; a file larger
// than any replay is not read.
struct TReplayData {
  TReplayHeader Header;
  std::vector<TReplayFrame> Frames;
};
TReplayData ReadReplayFile(const std::string& path);
// Only the header (the replay browser's need); the same errors.
TReplayHeader ReadReplayHeader(const std::string& path);
// True when bytes are a replay ReadReplayFile accepts and also whole: its
// zlib stream ends right after the last frame record and no byte follows the
// stream. The header is stored in *header then (when given). Frames are
// checked without being kept; data the reader refuses gives false, not an
// exception.
bool IsWholeReplayStream(const std::vector<uint8_t>& bytes, TReplayHeader* header = nullptr);
// The size of the largest file a replay can be; a larger file is never read.
int64_t LargestReplayFile();

// Game levels 0..4 (the options' GameLevel) and their difficulty factors.
constexpr int32_t kGameLevels = 5;
inline float GameLevelFactor(int32_t level) { return static_cast<float>(level) * 0.5f + 0.5f; }
// The header's level byte for a difficulty factor: the level + 1, or 0 when
// the factor is none of the levels' factors.
inline uint8_t ReplayLevelByte(float levelFactor) {
  for (int32_t level = 0; level < kGameLevels; ++level)
    if (GameLevelFactor(level) == levelFactor) return uint8_t(level + 1);
  return 0;
}

// "RE_" + n with at least three digits + ".rec".
std::string NumberedReplayName(int32_t n);
// Save folder + the first free RE_nnn.rec.
std::string NextReplayPath(const std::string& saveDir);
