// Temporary files of writes that never finished. plat::WriteFileAtomic writes
// "name.tmpPID" (PID: the writer's process id) beside "name" and renames it
// into place; a program that dies in between leaves the temporary behind. At
// start the game removes those of the files it writes, and keeps a replay
// whose temporary is complete under the first free RE_nnn name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "name.tmpPID" split into the name and the process id (1..2^31 - 1); false
// for any other file name.
bool SplitTempName(const std::string& file, std::string& name, int32_t& pid);

// True when bytes are one whole zlib stream that holds a replay header of
// ReplayVersion with a FrameCount of 0 to kMaxReplayFrames and exactly that
// many frame records after it, and nothing follows the stream: a replay
// ReadReplayFile reads (IsWholeReplayStream).
bool IsCompleteReplay(const std::vector<uint8_t>& bytes);

struct TStaleTemps {
  std::vector<std::string> Removed;    // temporaries removed (file names)
  std::vector<std::string> Recovered;  // RE_nnn.rec names given to complete replays
};

// Cleans the folders of the files the game writes: ExePath (optionsFile),
// OtherDir ("score.dat" and its damaged copies), SaveDir (replays and
// screenshots) and GraphicsDir (palette and effect caches). A temporary whose
// writer is still running, or of a file the game does not write, is left
// alone. Each removal and recovery is logged; failures are logged and skipped.
TStaleTemps RemoveStaleTemporaries(const std::string& optionsFile);
