// Lines the player is told in the game when a file of theirs was not saved (a
// replay, the scores, a screenshot). A line waits until a screen shows it:
// the title's message window, or the ranking after the name entry. A play's
// own message window never takes one: the play waits on its lines, and a
// replay must not depend on whether a file could be written. The log line
// with the cause is written by the caller.
#pragma once
#include <string>
#include <vector>

class TMoverList;

// The lines, in UTF-8 source form (told as plat::Cp932 of them).
inline constexpr const char* kReplayNotSavedText = "リプレイを保存できませんでした";
inline constexpr const char* kScoresNotSavedText = "スコアを保存できませんでした";
inline constexpr const char* kScreenshotNotSavedText = "スクショを保存できませんでした";

// Queues a CP932 line; a line that is already waiting is not queued twice.
void TellPlayer(const std::string& line);
// The waiting lines, oldest first; none wait afterwards.
std::vector<std::string> TakePlayerNotices();
bool PlayerNoticesWaiting();
// Moves the waiting lines into the world's message window when the window is
// running (it exists, is active and enabled) and shown. showWindow also shows
// the window of a world that shows none (the title's). True when lines moved.
bool ShowPlayerNotices(TMoverList& world, bool showWindow = false);
