/*
 * Keeps one process-wide queue of notices, which TellPlayer fills and both TakePlayerNotices and
 * ShowPlayerNotices empty.
 */
#include "engine/PlayerNotices.h"

#include <algorithm>

#include "engine/MessageWindow.h"
#include "engine/World.h"

namespace {

// Single thread: the game's modes and the form's key handler.
std::vector<std::string> gWaiting;

}  // namespace

void TellPlayer(const std::string& line) {
  if (std::find(gWaiting.begin(), gWaiting.end(), line) == gWaiting.end()) gWaiting.push_back(line);
}

std::vector<std::string> TakePlayerNotices() {
  std::vector<std::string> lines;
  lines.swap(gWaiting);
  return lines;
}

bool PlayerNoticesWaiting() { return !gWaiting.empty(); }

bool ShowPlayerNotices(TMoverList& world, bool showWindow) {
  TMessageBox* box = world.MessageBox;
  // A window that cannot take the lines leaves them queued, so a later call can still show them.
  if (gWaiting.empty() || box == nullptr || !box->Active || !world.MessageBoxEnabled) return false;
  if (!world.PanelLayout && !world.ForceMessageBox) {
    if (!showWindow) return false;
    // Nothing here clears this flag again after the lines have moved.
    world.ForceMessageBox = true;
  }
  box->AddLines(TakePlayerNotices());
  return true;
}
