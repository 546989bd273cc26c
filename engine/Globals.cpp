/*
 * Holds the storage for the program-wide state and the fixed tables, plus the few functions that
 * fill or look up part of it. SetFolders derives the data folders from the program path and
 * BuildSinTables fills the three trigonometry tables, so both have to run before their results are
 * read. The two name lookups convert their text to CP932 on first use and return references that
 * stay valid afterwards.
 */
#include "engine/Globals.h"

#include <cmath>

#include "engine/Utilities.h"
#include "gfx/Utils.h"
#include "platform/Cp932.h"

plat::IDisplay* GameDD = nullptr;
plat::ISound* GameDS = nullptr;
plat::IInput* GameDI = nullptr;
plat::IInput* GameDI2 = nullptr;

std::string ExePath;
std::string GraphicsDir, SoundDir, MusicDir, OtherDir, TextDir, EnemyDir, SaveDir, MapDir;

bool FullScreenOpt = false;
bool AlphaOpt = false;
bool BGMOpt = false;
bool SoundOpt = false;
bool EnlargeOpt = false;
bool SoftwareFlipOpt = true;
bool ShowFPS = true;
std::array<int16_t, 11> KeyAssign{};

TGameClass* CurrentGame = nullptr;
TIntStack* ModeStack = nullptr;
// Stays 0 until a game mode is constructed; the TGameClass constructor sets it to 10.
int32_t GameSpeed = 0;
bool Started = false;
int32_t SelectedChara = 0;
float LevelFactor = 1.0f;
std::string ReplayFileName;
int32_t Scale = 1;
int32_t ShotNo = 0;

std::array<float, 1024> SinTab{};
std::array<int32_t, 1024> SinTabInt{};
std::array<int32_t, 1024> CosTabInt{};
std::array<std::string, 256> SkillNames;
std::array<std::array<uint8_t, kPoseDrawRecordSize>, 256> PoseDrawTable{};
std::array<std::array<uint8_t, kPoseHitRecordSize>, 256> PoseHitTable{};
// These three tables hold 1 + 3 + 3 = 7 integers per level, the figure kLevelFileSize is computed
// from.
std::array<int32_t, kLevelCount> LevelExpNeed{};
std::array<std::array<int32_t, 3>, kLevelCount> LevelStatInc{};
std::array<std::array<int32_t, 3>, kLevelCount> LevelSpeedInc{};

// Namespace-scope constants are private to their source file unless declared extern first, so
// these depend on the declarations in the included header to be visible elsewhere.
const std::array<TStartPoint, 3> StartPoints = {{{480, 0, 400}, {320, 0, 300}, {240, 0, 320}}};
const std::array<const char*, 16> TalkFiles = {
    "talk0.txt", "talk1.txt", "talk2.txt",  "talk3.txt",  "talk4.txt",  "talk5.txt",  "talk6.txt",  "talk7.txt",
    "talk8.txt", "talk9.txt", "talk10.txt", "talk11.txt", "talk12.txt", "talk13.txt", "talk14.txt", "talk15.txt"};
const std::array<int32_t, 4> FaceColours = {50, 162, 125, 77};
// Indexes into the CharDisplayName list. Entry 2 is 9, and CharDisplayName(9) is the same name as
// CharName(2); reordering either list breaks that link.
const std::array<int32_t, 5> CharGraphic = {0, 4, 9, 1, 2};
const char* const ShadowImageFile = "effect.bmp";
const char* const DefaultChipFile = "MAP_CHIP01.bmp";
const char* const PlayPaletteFile = "SP05.bmp";
const TScreenClip ScreenClip = {0, 0, 320, 192};

const std::string& CharName(int32_t index) {
  static const std::array<std::string, 5> names = {plat::Cp932("リモカ"), plat::Cp932("ツバキ"),
                                                   plat::Cp932("ジン"), plat::Cp932("ユズ"), ""};
  static const std::string empty;
  if (index < 0 || index >= 5) return empty;
  return names[size_t(index)];
}

const std::string& CharDisplayName(int32_t index) {
  // Built once by the lambda on the first call. The order is fixed by the indexes in CharGraphic,
  // so new names belong at the end, with the count raised to match.
  static const std::array<std::string, kCharDisplayNameCount> names = [] {
    const char* utf8[kCharDisplayNameCount] = {"リモカ", "ユズ", "ハヤテ", "ミオ", "ツバキ", "ゲンジ", "サクラ",
                                               "コテツ", "アカネ", "ジン", "シオン", "ライ", "マドカ", "ゴウ",
                                               "ヒビキ", "ナギ", "ボス"};
    std::array<std::string, kCharDisplayNameCount> a;
    for (int i = 0; i < kCharDisplayNameCount; ++i) a[size_t(i)] = plat::Cp932(utf8[i]);
    return a;
  }();
  static const std::string unknown = "?";
  if (index < 0 || index >= kCharDisplayNameCount) return unknown;
  return names[size_t(index)];
}

// One turn is 1024 entries, and the integer tables scale 1.0 to 1024. Entry 256 is a quarter turn:
// sine 1.0, or 1024 as an integer, and cosine 0. The integers are rounded from the long double
// values, not from the stored float, to avoid a second loss of precision.
void BuildSinTables() {
  for (int j = 0; j < 1024; ++j) {
    long double a = j * kPi / 512.0L;
    long double s = SafeSin(a), c = SafeCos(a);
    SinTab[size_t(j)] = static_cast<float>(s);
    SinTabInt[size_t(j)] = SafeRound(s * 1024.0L);
    CosTabInt[size_t(j)] = SafeRound(c * 1024.0L);
  }
}

void SetFolders(const std::string& exePath) {
  ExePath = exePath;
  // The empty test must come first, because back() on an empty string is undefined. Either slash
  // counts as a separator, so a path ending in a backslash is left as it is.
  if (ExePath.empty() || (ExePath.back() != '/' && ExePath.back() != '\\')) ExePath += '/';
  // The folders are copies built from ExePath at this moment; changing ExePath later does not move
  // them.
  GraphicsDir = ExePath + "graphics/";
  SoundDir = ExePath + "sound/";
  MusicDir = ExePath + "music/";
  OtherDir = ExePath + "other/";
  TextDir = ExePath + "text/";
  EnemyDir = ExePath + "enemy/";
  SaveDir = ExePath + "save/";
  MapDir = ExePath + "map/";
}
