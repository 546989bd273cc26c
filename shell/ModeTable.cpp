#include "shell/ModeTable.h"

#include "engine/GameMode.h"
#include "shell/ReplayViewer.h"
#include "shell/ReplayMode.h"
#include "shell/StoryMode.h"
#include "shell/OpeningMode.h"
#include "shell/SelectionMode.h"
#include "shell/LoadingMode.h"
#include "shell/TitleMode.h"

ModeEntry LookUpMode(int32_t code) {
  ModeEntry e;
  switch (code) {
    case gmTitle:
    case gmSelect:
    case gmReplay:
    case gmDemo:
    case gmOpening:
    case gmLoading:
    case gmReplayViewer:
      e.listed = true;
      break;
    case gmStage1:
      e = {true, "test03a.map", 0};
      break;
    case gmStage2:
      e = {true, "yuzumise.map", 1};
      break;
    case gmStage3:
      e = {true, "st2.map", 2};
      break;
    default:
      break;
  }
  return e;
}

TGameClass* CreateMode(int32_t code) {
  switch (code) {
    case gmTitle:
      return new TTitle();
    case gmLoading:
      return new TLoadingMode();
    case gmSelect:
      return new TSelectMode();
    case gmStage1:
    case gmStage2:
    case gmStage3:
      return new TStory1Mode();
    case gmReplay:
      return new TReplayMode(false);
    case gmDemo:
      return new TReplayMode(true);
    case gmOpening:
      return new TOpeningMode();
    case gmReplayViewer:
      return new TReplayViewMode();
    default:
      return nullptr;
  }
}
