/*
 * Boils a world down to a 64-bit hash and to text, so that two runs can be compared frame by
 * frame. DigestOf takes the hash from HashWorld and adds counters and the first player's figures;
 * FrameLine and DigestLine print them. DescribeWorld visits the same fields as HashWorld in the
 * same order, so the two have to change together, and a new field or another order changes the
 * hashes.
 */
#include "tools/replaycheck/WorldHash.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "actors/Fighter.h"
#include "actors/Player.h"
#include "actors/ScoreTally.h"
#include "actors/StatusPanel.h"
#include "engine/RandomTable.h"
#include "engine/World.h"

namespace replaycheck {

namespace {

class Fnv {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= b[i];
      h_ *= 0x100000001B3ULL;
    }
  }
  // Little-endian whatever the host.
  void I32(int32_t v) {
    // Going through unsigned gives negative values fixed bytes too: -1 feeds FF FF FF FF, and 258
    // feeds 02 01 00 00.
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    Bytes(b, 4);
  }
  void Text(const char* s) {
    // The length goes first so that neighbouring texts can't run together: "ab" then "c" feeds
    // other bytes than "a" then "bc".
    I32(int32_t(std::strlen(s)));
    Bytes(s, std::strlen(s));
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ULL;
};

// The ranking overlay follows the live keyboard and the input pad shows only
// in playback: both differ between a play and its playback by design and
// feed nothing back, so only their type and ID count.
bool LiveDisplay(const TMover* m) {
  return dynamic_cast<const TRankingView2*>(m) != nullptr || dynamic_cast<const TShowPad*>(m) != nullptr;
}

// The first in list order, alive or not; nullptr when there is none.
const TCustomPlayer* FirstPlayer(const TMoverList& world) {
  for (const TMover* m : world.Objects())
    if (const auto* p = dynamic_cast<const TCustomPlayer*>(m)) return p;
  return nullptr;
}

}  // namespace

uint64_t HashWorld(const TMoverList& world) {
  Fnv h;
  h.I32(world.Time);
  // Generator state goes in too, so an extra draw can show up before it has moved any object.
  h.I32(world.RandomIndex);
  h.I32(int32_t(RandSeed));
  h.I32(world.Count());
  for (const TMover* m : world.Objects()) {
    if (m == nullptr) {
      // A null slot keeps its place in the hash; -1 can't be taken for an object, whose record
      // starts with a name length of 0 or more.
      h.I32(-1);
      continue;
    }
    // Both compilers use the same (Itanium) mangled names.
    h.Text(typeid(*m).name());
    h.I32(m->ID);
    if (LiveDisplay(m)) continue;
    h.I32(m->FixedPos.X);
    h.I32(m->FixedPos.Y);
    h.I32(m->FixedPos.Z);
    h.I32(m->HP);
    h.I32(m->Dead ? 1 : 0);
    h.I32(m->Frame);
    if (const auto* c = dynamic_cast<const TChara*>(m)) {
      h.I32(c->State);
      h.I32(c->Pose);
      h.I32(c->Gauge);
    }
  }
  return h.Value();
}

std::string DescribeWorld(const TMoverList& world) {
  std::string out;
  char buf[256];
  std::snprintf(buf, sizeof buf, "  world time=%d random=%d seed=%u objects=%d\n", world.Time, world.RandomIndex,
                unsigned(RandSeed), world.Count());
  out += buf;
  for (const TMover* m : world.Objects()) {
    if (m == nullptr) {
      out += "  (nil)\n";
      continue;
    }
    if (LiveDisplay(m)) {
      std::snprintf(buf, sizeof buf, "  %s id=%d\n", typeid(*m).name(), m->ID);
      out += buf;
      continue;
    }
    std::snprintf(buf, sizeof buf, "  %s id=%d pos=%d,%d,%d hp=%d dead=%d frame=%d", typeid(*m).name(), m->ID,
                  m->FixedPos.X, m->FixedPos.Y, m->FixedPos.Z, m->HP, m->Dead ? 1 : 0, m->Frame);
    out += buf;
    if (const auto* c = dynamic_cast<const TChara*>(m)) {
      std::snprintf(buf, sizeof buf, " state=%d pose=%d gauge=%d", c->State, c->Pose, c->Gauge);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

Digest DigestOf(const TMoverList& world, int32_t frames) {
  Digest d;
  d.frames = frames;
  d.clock = world.Time;
  d.objects = world.Count();
  d.hash = HashWorld(world);
  // Without a player the defaults stay and d.player is false, which DigestLine prints as none and
  // dashes rather than as zeros.
  if (const TCustomPlayer* p = FirstPlayer(world)) {
    d.player = true;
    d.score = p->Score;
    d.kills = p->Kills;
    d.playerPos = p->Pos;
    d.playerHP = p->HP;
  }
  return d;
}

std::string FrameLine(int32_t frame, uint64_t hash) {
  char buf[48];
  // Zero padding keeps the hash at 16 digits: frame 7 with hash 0x1F gives "7 000000000000001f".
  std::snprintf(buf, sizeof buf, "%d %016" PRIx64, frame, hash);
  return buf;
}

std::string DigestLine(const Digest& d) {
  // The longer form needs at most 179 characters plus the terminator.
  char buf[256];
  if (d.player)
    std::snprintf(buf, sizeof buf,
                  "digest frames=%d clock=%d score=%d kills=%d player=%d,%d,%d hp=%d objects=%d hash=%016" PRIx64,
                  d.frames, d.clock, d.score, d.kills, d.playerPos.X, d.playerPos.Y, d.playerPos.Z, d.playerHP,
                  d.objects, d.hash);
  else
    std::snprintf(buf, sizeof buf,
                  "digest frames=%d clock=%d score=- kills=- player=none hp=- objects=%d hash=%016" PRIx64, d.frames,
                  d.clock, d.objects, d.hash);
  return buf;
}

}  // namespace replaycheck
