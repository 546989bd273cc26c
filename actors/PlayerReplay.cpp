// The recording player: every frame's input state set and frame step are
// recorded and written as a replay file when the player is freed; a replay is
// played back by feeding the recorded input to the player's key manager with
// the recorded steps forced on the world.
#include <algorithm>
#include <chrono>
#include <exception>
#include <random>

#include "actors/Player.h"
#include "actors/ScoreTally.h"
#include "actors/StatusPanel.h"
#include "engine/IntStack.h"
#include "engine/GameMode.h"
#include "engine/Globals.h"
#include "engine/PlayerNotices.h"
#include "platform/Arith.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"

using plat::Cp932;

namespace {

// An index below n from a source that differs from run to run. Not the
// runtime generator: the world has just re-seeded it, so it would pick the
// same file every time, and the simulation's generators stay untouched.
size_t DemoPick(size_t n) {
  uint64_t seed = 0;
  try {
    std::random_device device;
    seed = (uint64_t(device()) << 32) ^ device();
  } catch (const std::exception&) {
    seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::mt19937_64 source(seed);
  return std::uniform_int_distribution<size_t>(0, n - 1)(source);
}

}  // namespace

TTATPlayer::TTATPlayer(TMoverList* list) : TNormalPlayer(list) {}

void TTATPlayer::Start() {
  TNormalPlayer::Start();
  FrameIndex = 0;
  Playing = false;
  Recording = false;
  Frames.clear();
  StageTime = 0;
  Header.FrameCount = 0;
  Header.Reserved12 = 0;
  Header.EndClock = 0;
  if (List != nullptr) {
    ShowPad = new TShowPad(List);
    List->AddMover(ShowPad);
  }
}

void TTATPlayer::StartRecording() {
  Header.Character = SelectedChara;
  const TMAP* map = Map();
  Header.MapName = map != nullptr ? map->MapName.substr(0, 64) : std::string();
  Header.StartPos[0] = EntryPos[0];
  Header.StartPos[1] = EntryPos[1];
  Header.StartPos[2] = EntryPos[2];
  Header.Version = ReplayVersion;
  Header.Level = ReplayLevelByte(LevelFactor);
  FrameIndex = 0;
  Playing = false;
  Recording = true;
  if (List != nullptr) List->FixedDelta = false;
  ClearFrames();
}

void TTATPlayer::ReadInput() {
  if (Playing)
    PlayFrame();
  else
    RecordFrame();
}

void TTATPlayer::RecordFrame() {
  if (Frames.empty()) {
    Keys->Reset();
    if (List != nullptr) {
      List->SeedRandom(0);
      List->SetTime(0);
    }
  }
  const plat::StateSet s = GameDI != nullptr ? GameDI->States() : plat::StateSet{};
  Keys->Update(s, Now());
  // Beyond the longest play a file holds the recording stops growing (its
  // playback then ends there, as after an Escape).
  if (Frames.size() > size_t(kMaxReplayFrames)) return;
  TReplayFrame f;
  f.Input = s;
  f.Step = Delta;
  Frames.push_back(f);
}

void TTATPlayer::PlayFrame() {
  if (FrameIndex >= 0 && FrameIndex < int32_t(Frames.size())) {
    if (FrameIndex == 0) {
      Keys->Reset();
      if (List != nullptr) {
        List->SeedRandom(0);
        List->SetTime(0);
      }
    }
    Keys->Update(Frames[size_t(FrameIndex)].Input, Now());
    ++FrameIndex;
    return;
  }
  EndMode(500);
  if (ModeStack != nullptr) ModeStack->Push(gmTitle);
}

void TTATPlayer::PrepareReplayFrame() {
  if (List != nullptr && FrameIndex >= 0 && FrameIndex < int32_t(Frames.size()))
    List->SetDelta(Frames[size_t(FrameIndex)].Step);
}

void TTATPlayer::Control() {
  if (Playing && List != nullptr && List->Keys &&
      (List->Keys->ButtonState(6) == ksPressed || List->Keys->ButtonState(7) == ksPressed))
    EndMode(500);
  TNormalPlayer::Control();
}

void TTATPlayer::OnDeath() {
  if (Playing) {
    EndMode(1000);
    return;
  }
  if (!TimeOverFlag) BeginScoreTally();
}

void TTATPlayer::WriteReplay() {
  if (!Recording || Playing) return;
  const int32_t recorded = int32_t(Frames.size());
  Header.FrameCount = std::min(recorded > 0 ? recorded - 1 : 0, kMaxReplayFrames);
  Header.Reserved12 = 0;
  Header.EndClock = List != nullptr ? List->Time : 0;
  Header.Score = Score;
  Header.Kills = Kills;
  const std::vector<TReplayFrame> written(Frames.begin(), Frames.begin() + Header.FrameCount);
  const std::string path = NextReplayPath(SaveDir);
  try {
    WriteReplayFile(path, Header, written);
  } catch (const plat::Exception& e) {
    // Teardown goes on; no partial file is left (the writer renames a whole
    // file into place). The log names the file and the cause; the player is
    // told on the next screen that shows it (the ranking or the title).
    WriteLog(std::string("ERR:") + e.what());
    TellPlayer(Cp932(kReplayNotSavedText));
  }
}

void TTATPlayer::BeforeFree() {
  WriteReplay();
  if (LevelApplied) LevelFactor = SavedLevelFactor;
  LevelApplied = false;
  ClearFrames();
  if (ShowPad != nullptr) ShowPad->Player = nullptr;
  ShowPad = nullptr;
  TNormalPlayer::BeforeFree();
}

void TTATPlayer::MoverFreed(TMover* gone) {
  if (gone == ShowPad) ShowPad = nullptr;
  TNormalPlayer::MoverFreed(gone);
}

void TTATPlayer::FailLoad() {
  EndMode(1000);
  if (ModeStack != nullptr) ModeStack->Push(gmQuit);
}

bool TTATPlayer::TryLoadReplay(const std::string& path) {
  ShowRanking();
  const std::string file = plat::ResolvePath(path);
  if (!plat::FileExists(file)) return false;
  ClearFrames();
  TReplayData data;
  try {
    data = ReadReplayFile(file);
  } catch (const plat::Exception& e) {
    WriteLog(std::string("ERR:") + e.what());
    return false;
  }
  Header = data.Header;
  Frames = std::move(data.Frames);
  if (Header.Version != uint32_t(ReplayVersion)) {
    WriteLog(Cp932("ゲームのバージョンと、リプレイのバージョンが違うため、再生できません(") + path + ")");
    ClearFrames();
    return false;
  }
  // Values the writer never produces would overrun the character tables or
  // the animation: the replay is refused.
  const bool badStep = std::any_of(Frames.begin(), Frames.end(),
                                   [](const TReplayFrame& f) { return f.Step < 0 || f.Step > 80; });
  if (Header.Character < 0 || Header.Character >= kCharRows || badStep || !IsBareFileName(Header.MapName) ||
      Header.Level > kGameLevels) {
    WriteLog("ERR:Replay holds values out of range: " + path);
    ClearFrames();
    return false;
  }
  TMAP* map = Map();
  if (map == nullptr || List == nullptr) return false;
  try {
    map->LoadMap(Header.MapName);
  } catch (const plat::Exception& e) {
    WriteLog(std::string("ERR:") + e.what());
    ClearFrames();
    return false;
  }
  FrameIndex = 0;
  Playing = true;
  Recording = false;
  List->FixedDelta = true;
  // The enemies take their timings from the recorded difficulty (a file
  // without one plays at the current setting); BeforeFree restores it.
  if (Header.Level != 0) {
    if (!LevelApplied) SavedLevelFactor = LevelFactor;
    LevelApplied = true;
    LevelFactor = GameLevelFactor(Header.Level - 1);
  }
  SetupCharacter(Header.Character);
  // The gauge starts full for the recorded character's rate.
  GaugeBase = plat::WrapSub(LastAnimate, plat::WrapMul(GaugeMax, GaugeRate));
  SaveRecord.SavedMap = Header.MapName;
  SetPosition(TPos3{Header.StartPos[0], Header.StartPos[1], Header.StartPos[2]});
  EntryPos = {Header.StartPos[0], Header.StartPos[1], Header.StartPos[2]};
  ReloadMapObjects();
  CompleteArea();
  SetTimeLimit(kStageTime);
  if (!map->Block.MusicName.empty()) List->PlayMusic(map->Block.MusicName);
  return true;
}

void TTATPlayer::LoadReplay(const std::string& path) {
  if (!TryLoadReplay(path)) FailLoad();
}

void TTATPlayer::PlayRandomReplay() {
  std::vector<std::string> names;
  ListFiles(names, SaveDir, "rec");
  if (names.empty()) {
    EndMode(1000);
    if (ModeStack != nullptr) ModeStack->Push(gmTitle);
    return;
  }
  // A replay that cannot be played gives way to the next one at once; each
  // file is tried once, from a random first.
  const size_t first = DemoPick(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string path = SaveDir + names[(first + k) % names.size()];
    WriteLog("Qel Replay @ " + path);
    if (TryLoadReplay(path)) return;
  }
  FailLoad();
}

void TTATPlayer::AttachShowPad(TCustomPlayer* player, bool shown) {
  if (ShowPad == nullptr) return;
  ShowPad->Player = player;
  ShowPad->Shown = shown;
}

void TTATPlayer::ShowRanking() {
  if (RankingOverlay != nullptr) RankingOverlay->Visible = true;
}

void TTATPlayer::HideRanking() {
  if (RankingOverlay != nullptr) RankingOverlay->Visible = false;
}
