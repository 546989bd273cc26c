// Puts every program-wide global of engine/Globals.h back to its value at
// program start: components, folders, options, game state and the start-up
// tables. Fixtures call it before and after a test that sets any of them.
#pragma once
#include "engine/Globals.h"
#include "engine/PlayerNotices.h"

inline void ResetGlobals() {
  GameDD = nullptr;
  GameDS = nullptr;
  GameDI = nullptr;
  GameDI2 = nullptr;
  ExePath.clear();
  for (std::string* dir : {&GraphicsDir, &SoundDir, &MusicDir, &OtherDir, &TextDir, &EnemyDir, &SaveDir, &MapDir})
    dir->clear();
  FullScreenOpt = AlphaOpt = BGMOpt = SoundOpt = EnlargeOpt = false;
  SoftwareFlipOpt = true;
  ShowFPS = true;
  KeyAssign.fill(0);
  CurrentGame = nullptr;
  ModeStack = nullptr;
  GameSpeed = 0;
  Started = false;
  SelectedChara = 0;
  LevelFactor = 1.0f;
  ReplayFileName.clear();
  Scale = 1;
  ShotNo = 0;
  SinTab.fill(0.0f);
  SinTabInt.fill(0);
  CosTabInt.fill(0);
  for (std::string& name : SkillNames) name.clear();
  for (auto& record : PoseDrawTable) record.fill(0);
  for (auto& record : PoseHitTable) record.fill(0);
  LevelExpNeed.fill(0);
  for (auto& inc : LevelStatInc) inc.fill(0);
  for (auto& inc : LevelSpeedInc) inc.fill(0);
  TakePlayerNotices();
}
