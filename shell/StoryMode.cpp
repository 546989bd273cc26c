/*
 * Runs a live stage on the shared play world. After construction StartStage must load the map and
 * start the recording; Run then advances the game by one frame a call.
 */
#include "shell/StoryMode.h"

#include "engine/Utilities.h"
#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "shell/PlayWorld.h"

TStory1Mode::TStory1Mode() {
  OpenPlay(false);
  WriteLog(CharName(SelectedChara) + plat::Cp932("でゲーム開始"));
  Movers->LoadPalette("SP05.bmp");
}

TStory1Mode::~TStory1Mode() { ClosePlay(); }

void TStory1Mode::StartStage(const std::string& mapName, uint8_t startPoint) {
  if (Player && Movers->Map) {
    const std::string& saved = Player->SaveRecord.SavedMap;
    // A saved map that still exists skips this block, so the player's position and resume point
    // are not overwritten by the start point.
    if (saved.empty() || !plat::FileExists(MapDir + saved)) {
      Movers->Map->LoadMap(mapName);
      // An index past the table falls back to the first start point.
      const TStartPoint& sp = StartPoints[startPoint < StartPoints.size() ? startPoint : 0];
      Player->SetPosition(TPos3{sp.X, sp.Y, sp.Z});
      Player->EntryPos = {sp.X, sp.Y, sp.Z};
      Player->SaveRecord.ResumePoint = {sp.X, sp.Z};
      Player->ReloadMapObjects();
      Player->SaveRecord.SavedMap = Movers->Map->MapName.substr(0, 32);
      Player->CompleteArea();
    }
    Player->SetTimeLimit(600000);
  }
  if (Movers->Map && !Movers->Map->Block.MusicName.empty()) Movers->PlayMusic(Movers->Map->Block.MusicName);
  if (Player) Player->StartRecording();
}

void TStory1Mode::Run() {
  // Must come first, as SpawnEnemies relies on Player.
  FindPlayer();
  SpawnEnemies();
  Movers->FrameStep(true);
}
