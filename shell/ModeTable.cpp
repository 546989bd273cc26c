/*
 * Turns a mode code into the object that runs it. LookUpMode and CreateMode both search one table
 * through FindMode, so a code with a row there is known to both. NextMode calls LookUpMode first
 * to learn whether the code is listed and which map it needs, then creates the mode.
 */
#include "shell/ModeTable.h"

#include "engine/GameMode.h"
#include "shell/ReplayViewer.h"
#include "shell/ReplayMode.h"
#include "shell/StoryMode.h"
#include "shell/OpeningMode.h"
#include "shell/SelectionMode.h"
#include "shell/LoadingMode.h"
#include "shell/TitleMode.h"

namespace {

// One row per listed code: the story map and start point (none for the other
// modes) and how the mode is made.
struct ModeRow {
  int32_t code;
  const char* mapName;
  uint8_t startPoint;
  // Returns a new object that the caller must delete.
  TGameClass* (*make)();
};

// The three stages share one class and differ in map and start point. Modes without a map use ""
// and not null, because NextMode reads the first character.
const ModeRow kModeTable[] = {
    {gmTitle, "", 0, []() -> TGameClass* { return new TTitle(); }},
    {gmLoading, "", 0, []() -> TGameClass* { return new TLoadingMode(); }},
    {gmSelect, "", 0, []() -> TGameClass* { return new TSelectMode(); }},
    {gmStage1, "test03a.map", 0, []() -> TGameClass* { return new TStory1Mode(); }},
    {gmStage2, "yuzumise.map", 1, []() -> TGameClass* { return new TStory1Mode(); }},
    {gmStage3, "st2.map", 2, []() -> TGameClass* { return new TStory1Mode(); }},
    {gmReplay, "", 0, []() -> TGameClass* { return new TReplayMode(false); }},
    {gmDemo, "", 0, []() -> TGameClass* { return new TReplayMode(true); }},
    {gmOpening, "", 0, []() -> TGameClass* { return new TOpeningMode(); }},
    {gmReplayViewer, "", 0, []() -> TGameClass* { return new TReplayViewMode(); }},
};

const ModeRow* FindMode(int32_t code) {
  for (const ModeRow& row : kModeTable)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

ModeEntry LookUpMode(int32_t code) {
  const ModeRow* row = FindMode(code);
  // NextMode relies on this default entry counting as not listed.
  if (row == nullptr) return ModeEntry{};
  return ModeEntry{true, row->mapName, row->startPoint};
}

TGameClass* CreateMode(int32_t code) {
  const ModeRow* row = FindMode(code);
  // An unlisted code gives null, which NextMode treats as the end of the program.
  return row != nullptr ? row->make() : nullptr;
}
