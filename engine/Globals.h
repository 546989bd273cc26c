// Program-wide globals, folders, options and start-up tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/IntStack.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Sound.h"

class TGameClass;

// Components (published at game start).
extern plat::IDisplay* GameDD;
extern plat::ISound* GameDS;
extern plat::IInput* GameDI;
extern plat::IInput* GameDI2;  // never set

// Program folder (with a trailing separator) and the eight data folders.
extern std::string ExePath;
extern std::string GraphicsDir, SoundDir, MusicDir, OtherDir, TextDir, EnemyDir, SaveDir, MapDir;

// Options.
extern bool FullScreenOpt;
extern bool AlphaOpt;
extern bool BGMOpt;
extern bool SoundOpt;
extern bool EnlargeOpt;
extern bool SoftwareFlipOpt;
extern bool ShowFPS;
// 0 Punch, 1 Kick, 2 Guard, 3 Jump, 4 Throw, 5 Start, 6 Left, 7 Up, 8 Right, 9 Down, 10 Button6.
extern std::array<int16_t, 11> KeyAssign;

// Game state.
extern TGameClass* CurrentGame;
// The codes of the modes to come: an observer of the stack its owner (the
// form while it lives) points it at; null when there is none.
extern TIntStack* ModeStack;
extern int32_t GameSpeed;  // tenths, 10 = normal
extern bool Started;
extern int32_t SelectedChara;
extern float LevelFactor;
extern std::string ReplayFileName;
constexpr int32_t ReplayVersion = 103;
extern int32_t Scale;
extern int32_t ShotNo;

// Start-up tables.
extern std::array<float, 1024> SinTab;  // sin(i*pi/512); cosine of a is SinTab[(a + 256) & 1023]
extern std::array<int32_t, 1024> SinTabInt;
extern std::array<int32_t, 1024> CosTabInt;
extern std::array<std::string, 256> SkillNames;

constexpr int kPoseDrawRecordSize = 44;
constexpr int kPoseHitRecordSize = 82;
constexpr int kPoseFileSize = 256 * kPoseDrawRecordSize + 256 * kPoseHitRecordSize;  // 32,256
// Raw pose records of "drawpos.drf" (layouts decoded by the fighting character).
extern std::array<std::array<uint8_t, kPoseDrawRecordSize>, 256> PoseDrawTable;
extern std::array<std::array<uint8_t, kPoseHitRecordSize>, 256> PoseHitTable;

constexpr int kLevelCount = 50;
constexpr int kLevelFileSize = kLevelCount * 7 * 4;  // 1,400
extern std::array<int32_t, kLevelCount> LevelExpNeed;
extern std::array<std::array<int32_t, 3>, kLevelCount> LevelStatInc;
extern std::array<std::array<int32_t, 3>, kLevelCount> LevelSpeedInc;

// Constant tables.
struct TStartPoint {
  int32_t X, Y, Z;
};
extern const std::array<TStartPoint, 3> StartPoints;
extern const std::array<const char*, 16> TalkFiles;
extern const std::array<int32_t, 4> FaceColours;
extern const std::array<int32_t, 5> CharGraphic;
extern const char* const ShadowImageFile;
extern const char* const DefaultChipFile;
extern const char* const PlayPaletteFile;
struct TScreenClip {
  int32_t Left, Top, Right, Bottom;
};
extern const TScreenClip ScreenClip;
// Character names for log lines by SelectedChara (CP932; the fifth empty).
const std::string& CharName(int32_t index);
// The 17 display names of the selection screen and the replay browser, by
// CharGraphic entry (CP932); "?" outside the table.
constexpr int32_t kCharDisplayNameCount = 17;
const std::string& CharDisplayName(int32_t index);

// Builds SinTab, SinTabInt and CosTabInt.
void BuildSinTables();
// Sets ExePath (a trailing separator is added when missing) and the eight folders.
void SetFolders(const std::string& exePath);
