// A hash of a world's simulated state, and a digest line of the play: what a
// replay must reproduce bit for bit, in a form two runs can compare line by
// line.
#pragma once
#include <cstdint>
#include <string>

#include "engine/funcs.h"

class TMoverList;

namespace replaycheck {

// FNV-1a (64 bits) of the game clock, the table random's index, the runtime
// generator's seed, and for every object in list order: its type, ID, fixed
// position, HP, dead flag and animation frame, and for fighters their state,
// pose and gauge. The ranking overlay and the input pad, which follow the
// live keyboard or show only in playback, count by type and ID alone.
uint64_t HashWorld(const TMoverList& world);

// The hashed fields as text: one line for the world, one per object (to find
// where two runs part).
std::string DescribeWorld(const TMoverList& world);

struct Digest {
  int32_t frames = 0;  // frames played
  int32_t clock = 0;   // the world's game clock, ms
  bool player = false;  // a player object is in the world
  int32_t score = 0, kills = 0;
  TPos3 playerPos{};
  int32_t playerHP = 0;
  int32_t objects = 0;
  uint64_t hash = 0;
  std::string detail;  // DescribeWorld, when asked for
};
Digest DigestOf(const TMoverList& world, int32_t frames);

// "<frame> <hash>"
std::string FrameLine(int32_t frame, uint64_t hash);
// "digest frames=... clock=... score=... kills=... player=x,y,z hp=... objects=... hash=..."
std::string DigestLine(const Digest& d);

}  // namespace replaycheck
