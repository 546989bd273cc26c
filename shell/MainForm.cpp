/*
 * Carries the program from the launcher window to shut-down. The TMainForm constructor fills the
 * launcher's controls and KeyAssign from the options file; StartGame copies the controls into the
 * engine's globals, loads the tables, pushes a first mode code and calls NextMode. After that
 * RunApplication alternates between window events and AppIdle, which runs CurrentGame and, once it
 * is finished, deletes it and lets NextMode pop the following code. The globals Started,
 * CurrentGame and ModeStack tie these steps together. Close only sets a flag that the loop tests;
 * the options are written later, by the destructor.
 */
#include "shell/MainForm.h"

#include <cstdio>
#include <ctime>

#include "engine/Utilities.h"
#include "engine/ScoreFile.h"
#include "engine/StaleTemps.h"
#include "engine/GameMode.h"
#include "engine/PlayerNotices.h"
#include "engine/Globals.h"
#include "gfx/EngineInterface.h"
#include "gfx/Utils.h"
#include "platform/Bytes.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "platform/VirtualKeys.h"
#include "shell/LauncherMessageBox.h"
#include "shell/ModeTable.h"

namespace {

// Log texts are CP932; literals are written in UTF-8.
std::string L(const char* utf8) { return plat::Cp932(utf8); }

// One row drives loading, saving and applying a key. KeyAssign is subscripted by index, not by the
// row's place in the table, so rows may stand in any order as long as their indices differ.
struct KeyName {
  const char* key;
  int index;     // KeyAssign entry
  int state;     // input state, -1 when not applied
  // Used by both LoadKeyConfig and ApplyKeyAssign, so a missing entry gives the same key in
  // KeyAssign and in the input object.
  int16_t def;
};
// With no "Kick" entry in the file, KeyAssign[1] becomes 98 and button 2 gets 98 in its key slots.
// "Start" is loaded and saved like the rest, but its state of -1 keeps it from the input object.
const KeyName kKeys[11] = {
    {"Punch", 0, plat::IsButton(1), 97}, {"Kick", 1, plat::IsButton(2), 98},
    {"Guard", 2, plat::IsButton(3), 99}, {"Jump", 3, plat::IsButton(4), 100},
    {"Throw", 4, plat::IsButton(5), 101}, {"Start", 5, -1, 13},
    {"Left", 6, plat::isLeft, 37},       {"Up", 7, plat::isUp, 38},
    {"Right", 8, plat::isRight, 39},     {"Down", 9, plat::isDown, 40},
    {"Button6", 10, plat::IsButton(6), 102},
};

}  // namespace

std::string SnapshotName(int32_t n) {
  // The longest int32_t takes 11 characters, so a name needs at most 20 bytes with its terminator.
  char name[32];
  std::snprintf(name, sizeof name, "snap%d.bmp", int(n));
  return name;
}

// The folder and the name are joined as they are, so dir must end with a separator. Gaps are
// filled: with snap0.bmp and snap2.bmp present the result is 1.
int32_t FirstFreeSnapshot(const std::string& dir) {
  int32_t n = 0;
  while (plat::FileExists(dir + SnapshotName(n))) ++n;
  return n;
}

std::string TimeOfDayText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // The hour is not padded, so five past nine reads 9:05:00.
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string ErrorTextForUser(const std::exception& e) {
  std::string text = e.what();
  // The pointer form of dynamic_cast yields null for other exception types, which then keep their
  // plain message.
  if (const auto* s = dynamic_cast<const EK5GL2DSurfaceException*>(&e); s && !s->FileName().empty())
    text += " (" + s->FileName() + ")";
  return text;
}

std::string ApplicationTitle() { return L("二代目 Ｒｉｍｏｋａ"); }

TMainForm::TMainForm(plat::Platform& platform, std::string exePath, std::vector<std::string> args)
    : modeFactory(CreateMode),
      platform_(platform),
      args_(std::move(args)),
      box_(std::make_unique<TLauncherMessageBox>(platform)) {
  box_->untitled = ApplicationTitle();
  // The loads below build their path from ExePath, so the folders are set before them.
  SetFolders(exePath);
  // Before anything is read or written: what an interrupted run left half-written.
  RemoveStaleTemporaries(kOptionsFile);
  modeStack_ = std::make_unique<TIntStack>();
  ModeStack = modeStack_.get();
  BuildArcTanTable();
  LoadOptions();
  LoadKeyConfig();
}

TMainForm::~TMainForm() {
  WriteLog("");
  WriteLog(L("ゲームの終了処理開始..."));
  WriteLog(L("テンポラリサーフェースの開放成功"));
  // The running mode is deleted first, while ModeStack still points to a live stack.
  if (CurrentGame) {
    delete CurrentGame;
    CurrentGame = nullptr;
  }
  WriteLog(L("ゲームオブジェクトの開放成功"));
  // The global is cleared only if it still observes this form's stack; a pointer set by someone
  // else is left alone.
  if (ModeStack == modeStack_.get()) ModeStack = nullptr;
  modeStack_.reset();
  // An exception leaving a destructor would end the process, so a failed save is only logged.
  try {
    SaveOptions();
  } catch (const std::exception& e) {
    WriteLog("ERR:" + std::string(e.what()));
  }
  WriteLog(L("終了処理完了！！"));
  WriteLog(L("ゲームを終了します..."));
  WriteLog("------------------------------------------------");
  WriteLog("");
}

void TMainForm::LoadOptions() {
  plat::IniFile ini(ExePath + kOptionsFile);
  // Read first here: the damage is told once (the next save writes the file clean).
  if (ini.NulBytes() > 0)
    WriteLog(L("ERR:") + kOptionsFile + L("のNULバイト") + std::to_string(ini.NulBytes()) + L("個を取り除いて読みました"));
  // An absent entry takes the default given here, not the initialiser in Controls: chDoEnlarge
  // starts false there but becomes true without an entry.
  controls_.chDoEnlarge = ini.ReadBool("system", "doEnlarge", true);
  controls_.chDoAlpha = ini.ReadBool("system", "doAlpha", true);
  controls_.chPlaySound = ini.ReadBool("system", "doPlaySound", true);
  controls_.chPlayBGM = ini.ReadBool("system", "doPlayBGM", true);
  controls_.chFull = ini.ReadBool("system", "doFullScreen", true);
  controls_.chUseDI = ini.ReadBool("system", "doUseDI", true);
  controls_.cbUseSystem = ini.ReadBool("system", "doUseSystemMemory", true);
  SoftwareFlipOpt = ini.ReadBool("system", "SoftwareFlip", false);
  int32_t level = ini.ReadInteger("GameOption", "GameLevel", 1);
  // The difficulty divides enemy timings: keep it within the box's items.
  controls_.cbGameLevel = level < 0 ? 0 : (level > 4 ? 4 : level);
}

// The first four values come from the engine's globals, so a changed check box reaches the file
// only after ApplyOptions has copied it; CloseButton does that before closing. Toggles made with
// F1 to F3 during the game are saved for the same reason.
void TMainForm::SaveOptions() {
  plat::IniFile ini(ExePath + kOptionsFile);
  ini.WriteBool("system", "doEnlarge", EnlargeOpt);
  ini.WriteBool("system", "doAlpha", AlphaOpt);
  ini.WriteBool("system", "doPlaySound", SoundOpt);
  ini.WriteBool("system", "doPlayBGM", BGMOpt);
  // Before the start no full-screen choice was taken: the box is saved as shown.
  ini.WriteBool("system", "doFullScreen", Started ? FullScreenOpt : controls_.chFull);
  ini.WriteBool("system", "doUseDI", controls_.chUseDI);
  ini.WriteBool("system", "doUseSystemMemory", controls_.cbUseSystem);
  ini.WriteBool("system", "SoftwareFlip", SoftwareFlipOpt);
  ini.WriteInteger("GameOption", "GameLevel", controls_.cbGameLevel);
  ini.Save();
}

void TMainForm::LoadKeyConfig() {
  plat::IniFile ini(ExePath + kOptionsFile);
  for (const KeyName& k : kKeys)
    KeyAssign[size_t(k.index)] = static_cast<int16_t>(ini.ReadInteger("KeyAssign", k.key, k.def));
}

void TMainForm::SaveKeyConfig() {
  plat::IniFile ini(ExePath + kOptionsFile);
  for (const KeyName& k : kKeys) ini.WriteInteger("KeyAssign", k.key, KeyAssign[size_t(k.index)]);
  ini.Save();
}

// Reads the codes from the options file, not from KeyAssign, so an edited KeyAssign takes effect
// here only after SaveKeyConfig.
void TMainForm::ApplyKeyAssign() {
  plat::IInput* in = platform_.input.get();
  if (!in) return;
  plat::IniFile ini(ExePath + kOptionsFile);
  for (const KeyName& k : kKeys) {
    if (k.state < 0) continue;
    int32_t vk = ini.ReadInteger("KeyAssign", k.key, k.def);
    // The same key goes into each slot, replacing what was there. Extra keys must therefore be set
    // after this call.
    for (int slot = 0; slot < plat::kKeySlots; ++slot) in->SetKeyAssign(k.state, slot, vk);
  }
}

void TMainForm::ApplyOptions() {
  EnlargeOpt = controls_.chDoEnlarge;
  AlphaOpt = controls_.chDoAlpha;
  BGMOpt = controls_.chPlayBGM;
  SoundOpt = controls_.chPlaySound;
  if (platform_.input) platform_.input->SetUseDirectInput(controls_.chUseDI);
  if (platform_.display) platform_.display->SetSystemMemory(controls_.cbUseSystem);
  // These two have no control behind them: each call puts them back to the same values.
  ShowFPS = true;
  GameSpeed = 10;
}

// The launcher's controls stop drawing and taking input once Started is set.
void TMainForm::HideControls() {}

// Scale must be set beforehand: 2 gives 640 x 480, 1 gives 320 x 240. FullScreenOpt is not changed
// here, so the choice made at the start stays the one SaveOptions writes.
void TMainForm::SetScreenMode(bool fullScreen) {
  plat::IDisplay* dd = platform_.display.get();
  if (!dd) return;
  if (fullScreen) {
    if (platform_.window) platform_.window->SetStayOnTop(true);
    dd->ChangeFullScreenMode(Scale * 320, Scale * 240, 8);
  } else {
    if (platform_.window) platform_.window->SetStayOnTop(false);
    dd->ChangeWindowMode(Scale * 320, Scale * 240);
  }
  if (platform_.window) platform_.window->ShowCursor(!fullScreen);
}

// A record is 28 bytes: the experience at 0, three stat increases from 4, three speed increases
// from 16. Record 2 starts at byte 56 and its speed values at 72, 76 and 80. The buffer must hold
// kLevelCount such records.
void TMainForm::LoadLevelTable() {
  uint8_t buf[kLevelFileSize];
  ReadFileBlock(buf, kLevelFileSize, OtherDir + "test.lv", 0);
  for (int i = 0; i < kLevelCount; ++i) {
    const uint8_t* r = buf + i * 28;
    LevelExpNeed[size_t(i)] = plat::GetI32(r);
    for (int k = 0; k < 3; ++k) {
      LevelStatInc[size_t(i)][size_t(k)] = plat::GetI32(r + 4 + 4 * k);
      LevelSpeedInc[size_t(i)][size_t(k)] = plat::GetI32(r + 16 + 4 * k);
    }
  }
}

void TMainForm::ClearHighScores() { SaveScoreTable(OtherDir + kScoreFileName, DefaultScoreTable()); }

void TMainForm::LoadSkillNames() {
  std::vector<std::string> lines = LoadTextList("skills.txt");
  std::string joined;
  // Lines are joined with nothing between them, so a line must end with a comma if its last name
  // ends there: "a,b" followed by "c" gives "a" and "bc".
  for (const std::string& l : lines) joined += l;
  std::vector<std::string> names = plat::SplitCommaText(joined);
  // All 256 entries are written: a short list leaves empty names at the end, and names beyond the
  // 256th are dropped.
  for (size_t n = 0; n < 256; ++n) SkillNames[n] = n < names.size() ? names[n] : std::string();
}

// The file holds 256 draw records followed by 256 hit records, so the hit block is read from an
// offset equal to the size of the draw block.
void TMainForm::LoadPoseTables() {
  std::vector<uint8_t> draw(256 * kPoseDrawRecordSize), hit(256 * kPoseHitRecordSize);
  ReadFileBlock(draw.data(), int32_t(draw.size()), OtherDir + "drawpos.drf", 0);
  ReadFileBlock(hit.data(), int32_t(hit.size()), OtherDir + "drawpos.drf", int32_t(draw.size()));
  for (size_t i = 0; i < 256; ++i) {
    std::copy_n(draw.begin() + std::ptrdiff_t(i * kPoseDrawRecordSize), kPoseDrawRecordSize, PoseDrawTable[i].begin());
    std::copy_n(hit.begin() + std::ptrdiff_t(i * kPoseHitRecordSize), kPoseHitRecordSize, PoseHitTable[i].begin());
  }
}

void TMainForm::StartGame() {
  if (Started) return;
  // Set before any work, so a second call returns at once and MessageBox no longer repaints the
  // launcher over the game's window.
  Started = true;
  WriteLog(L("初期化開始..."));
  // SetScreenMode multiplies by this, so it has to be known before the display is switched.
  Scale = controls_.chDoEnlarge ? 2 : 1;
  idleInstalled_ = true;
  GameDD = platform_.display.get();
  GameDS = platform_.sound.get();
  GameDI = platform_.input.get();
  HideControls();
  ApplyOptions();
  BuildSinTables();
  // A screenshot or a replay is never lost for want of its folder.
  plat::CreateDirectory(SaveDir);
  LoadSkillNames();
  LoadPoseTables();
  LoadLevelTable();
  if (GameDD) GameDD->SetSystemMemory(controls_.cbUseSystem);
  FullScreenOpt = controls_.chFull;
  SetScreenMode(FullScreenOpt);
  AlphaOpt = controls_.chDoAlpha;
  WriteLog(L(">ディスプレーモードの設定完了"));
  ApplyKeyAssign();
  // The arrow keys go into slot 1 after ApplyKeyAssign has filled the slots; in the other order
  // they would be overwritten. They keep working as directions when the player has chosen other
  // keys.
  if (GameDI) {
    GameDI->SetKeyAssign(plat::isUp, 1, plat::VK_UP);
    GameDI->SetKeyAssign(plat::isDown, 1, plat::VK_DOWN);
    GameDI->SetKeyAssign(plat::isLeft, 1, plat::VK_LEFT);
    GameDI->SetKeyAssign(plat::isRight, 1, plat::VK_RIGHT);
  }
  WriteLog(L(">キーアサイン完了"));
  // The first clear is flipped to the screen; the second blanks the buffer that drawing continues
  // in.
  if (GameDD) {
    GameDD->ClearBackBuffer();
    GameDD->Flip();
    GameDD->ClearBackBuffer();
  }
  WriteLog(L(">テンポラリサーフェースの作成完了"));
  // Items 0 to 4 give 0.5, 1.0, 1.5, 2.0 and 2.5, so the factor is never zero.
  LevelFactor = static_cast<float>(controls_.cbGameLevel) * 0.5f + 0.5f;
  WriteLog(L("初期化完了!"));
  WriteLog("");
  // The first argument that does not begin with "--" names the replay; later ones are ignored.
  const std::string* replayArg = nullptr;
  for (const std::string& a : args_)
    if (a.rfind("--", 0) != 0) { replayArg = &a; break; }
  if (replayArg) {
    // Only the file name is kept, so a replay given with a path is still looked up in SaveDir. A
    // path that ends in a separator leaves no name and takes the failure branch.
    std::string name = plat::ExtractFileName(*replayArg);
    if (name.empty() || name == "." || name == ".." || !plat::FileExists(SaveDir + name)) {
      // Not a replay of the save folder: the replay player's failure path
      // (the program-ending code beneath, then the title).
      WriteLog(L("ERR:リプレイファイル") + name + L("が見つかりません"));
      ReplayFileName.clear();
      ModeStack->PushMany({gmQuit, gmTitle});
    } else {
      ReplayFileName = name;
      ModeStack->Push(gmReplay);
    }
  } else {
    ModeStack->Push(gmTitle);
  }
  // The first mode is constructed inside this call, so everything it reads must have been loaded
  // above.
  NextMode();
}

void TMainForm::CloseButton() {
  ApplyOptions();
  Close();
}

TLauncherMessageBox::Answer TMainForm::MessageBox(const std::string& caption, const std::string& text,
                                                  TLauncherMessageBox::Buttons buttons, bool reported) {
  // Copied at each call because the form's flag can change after the box was created.
  box_->returnWhenIdle = returnWhenIdle;
  TLauncherMessageBox::Answer a = box_->Show(caption, text, buttons, reported);
  // The box took over the window, so the launcher has to be drawn again, unless the game owns the
  // window by now.
  if (box_->LastInWindow() && !Started && launcherPaint) launcherPaint();
  return a;
}

void TMainForm::ClearScoresButton() {
  if (MessageBox(L("確認"), L("ハイスコアをクリアしますか？"), TLauncherMessageBox::Buttons::YesNo) ==
      TLauncherMessageBox::Answer::Yes)
    ClearHighScores();
}

namespace {

std::string HelpPage() { return plat::ResolvePath(ExePath + "help/helpindex.html"); }
std::string HelpFailedText() { return L("ヘルプページを開けませんでした。") + "\n" + HelpPage(); }

// Start times and ages must come from the same clock, so HelpButton and PollOpenings both ask
// here.
uint32_t NowMs(plat::Platform& p) { return p.clock ? p.clock->NowMs() : plat::TimeGetTime(); }

}  // namespace

void TMainForm::HelpButton() {
  if (!platform_.shell) return;
  std::unique_ptr<plat::IShell::IOpening> opener = platform_.shell->OpenDocument(HelpPage());
  if (!opener) {
    MessageBox("", HelpFailedText(), TLauncherMessageBox::Buttons::Ok);
    return;
  }
  openings_.push_back(Opening{std::move(opener), NowMs(platform_), false});
  // An opener that has already failed is told at once instead of on the next pass of the loop.
  PollOpenings();
}

void TMainForm::PollOpenings() {
  if (openings_.empty()) return;
  const uint32_t now = NowMs(platform_);
  // Failures are only counted during the walk and told after it, so nothing that runs while a box
  // is open can change openings_ under the iterator.
  int failed = 0;
  for (auto it = openings_.begin(); it != openings_.end();) {
    plat::IShell::IOpening::State s = it->opener->Poll();
    if (s == plat::IShell::IOpening::State::Running) {
      // Unsigned subtraction stays right when the millisecond counter wraps: started at 0xFFFFFF00
      // and polled at 0x00000100 is 512 ms.
      if (now - it->started >= helpWaitMs) it->counted = true;
      ++it;
      continue;
    }
    // A failure is silent once an earlier poll has seen the opener running past the limit, since
    // the page was then taken as opened.
    if (s == plat::IShell::IOpening::State::Failed && !it->counted) ++failed;
    it = openings_.erase(it);
  }
  // The page was asked for from the launcher: once the game runs in the
  // window, no box takes it over; the message is reported instead.
  for (int i = 0; i < failed; ++i) {
    if (Started) TLauncherMessageBox::Report("", HelpFailedText(), "");
    else MessageBox("", HelpFailedText(), TLauncherMessageBox::Buttons::Ok);
  }
}

void TMainForm::AppIdle() {
  if (!CurrentGame || !platform_.window || !platform_.window->IsActive()) return;
  CurrentGame->Run();
  // CurrentGame is tested again because Run may have cleared it.
  if (CurrentGame && CurrentGame->Finished) {
    TGameClass* g = CurrentGame;
    // The global is emptied before the delete, so nothing reached from the mode's destructor finds
    // a half-destroyed mode through it.
    CurrentGame = nullptr;
    delete g;
    NextMode();
  } else if (platform_.clock) {
    platform_.clock->Sleep(0);
  }
}

// A missing stack counts as gmQuit. A code that is not listed, or a factory that is empty or
// returns null, closes the form.
void TMainForm::NextMode() {
  int32_t code = ModeStack ? ModeStack->Pop() : gmQuit;
  ModeEntry entry = LookUpMode(code);
  TGameClass* mode = nullptr;
  if (entry.listed) {
    // A constructor that throws is unpublished by the mode's base class.
    CurrentGame = nullptr;
    mode = modeFactory ? modeFactory(code) : nullptr;
  }
  if (!mode) {
    Close();
    return;
  }
  CurrentGame = mode;
  // The stage starts only after CurrentGame is set, so code it runs can reach the mode through the
  // global. A mode with an empty map name starts without a stage.
  if (entry.mapName[0] != '\0') mode->StartStage(entry.mapName, entry.startPoint);
}

void TMainForm::AppException(const std::exception& e) {
  // Full screen hides the cursor and keeps the window on top; both are undone before the box asks
  // for an answer.
  if (platform_.window) {
    platform_.window->SetStayOnTop(false);
    platform_.window->ShowCursor(true);
  }
  WriteLog(TimeOfDayText() + ":" + e.what());
  // The user is told once, on standard error and in a box where the window
  // can be seen; the window is minimised after the box, which is drawn in it.
  std::string text = ErrorTextForUser(e);
  std::fprintf(stderr, "sidebrawl: %s\n", plat::Cp932ToUtf8(text).c_str());
  try {
    // The last argument says the message has been reported, since the log line and standard error
    // were written above.
    MessageBox("", text, TLauncherMessageBox::Buttons::Ok, true);
  } catch (const std::exception&) {
    // No box after all: the message is on standard error and in the log.
  }
  if (platform_.window) platform_.window->Minimize();
  exitCode_ = 1;
  Close();
}

// Toggles made with F1 to F3 before the start do not last: ApplyOptions overwrites them from the
// check boxes.
void TMainForm::FormKeyDown(int32_t vk, bool alt) {
  if (keyDialogOpen && keyDialogOpen()) return;
  switch (vk) {
    case plat::VK_F1: AlphaOpt = !AlphaOpt; break;
    case plat::VK_F2: SoundOpt = !SoundOpt; break;
    case plat::VK_F3: BGMOpt = !BGMOpt; break;
    // Alt+F4 is the desktop's own key for closing a window, so only plain F4 switches the display.
    case plat::VK_F4:
      // No display to switch before the game has started.
      if (!alt && Started && GameDD) SetScreenMode(!GameDD->IsFullScreen());
      break;
    case plat::VK_F7: ShowFPS = !ShowFPS; break;
    case plat::VK_F8: SoftwareFlipOpt = !SoftwareFlipOpt; break;
    case plat::VK_F11:
      if (Started && GameDD) {
        // In full screen the frame on screen is the primary surface's.
        plat::DisplaySurface s = GameDD->IsFullScreen() ? plat::DisplaySurface::Primary : plat::DisplaySurface::BackBuffer;
        ShotNo = FirstFreeSnapshot(SaveDir);
        const std::string path = SaveDir + SnapshotName(ShotNo);
        // A false result and a platform exception both end as text here; empty means the picture
        // was saved. Other exceptions go on to the message loop's handler.
        std::string failure;
        try {
          if (!GameDD->SaveBMP(s, plat::ResolvePath(path))) failure = "No picture to save in \"" + path + "\"";
        } catch (const plat::Exception& e) {
          failure = e.what();
        }
        if (failure.empty()) {
          ++ShotNo;
        } else {
          WriteLog("ERR:" + failure);
          TellPlayer(L(kScreenshotNotSavedText));
        }
      }
      break;
    default: break;
  }
}

void RunApplication(TMainForm& form) {
  plat::Platform& p = form.platform();
  while (!form.Terminated()) {
    // The try block lies inside the loop, so a failure in any step reaches AppException, whose
    // Close then ends the loop through its condition.
    try {
      plat::WindowEvent ev;
      bool any = false;
      while (p.window && p.window->PollEvent(ev)) {
        any = true;
        if (ev.type == plat::WindowEvent::Quit) {
          // Before the start the launcher decides (its close box quits as the
          // quit button does); afterwards the window closes.
          if (Started) form.Close();
          else if (form.launcherEvent) form.launcherEvent(ev);
          else form.CloseButton();
          // A quit request has been dealt with above and must not reach launcherEvent a second
          // time.
          continue;
        }
        if (ev.type == plat::WindowEvent::KeyDown) form.FormKeyDown(ev.vk, ev.alt);
        // Started is read afresh for each event: if one starts the game, the events queued behind
        // it no longer go to the launcher.
        if (!Started && form.launcherEvent) form.launcherEvent(ev);
        if (form.Terminated()) break;
      }
      if (form.Terminated()) break;
      form.PollOpenings();
      if (form.Terminated()) break;
      // One repaint serves the whole batch of events, and none is made when no event came.
      if (!Started && any && form.launcherPaint) form.launcherPaint();
      if (form.IdleInstalled() && CurrentGame && p.window && p.window->IsActive()) {
        form.AppIdle();
      } else if (p.window) {
        // Nothing to run: wait for an event instead of spinning.
        if (form.returnWhenIdle) return;
        // The wait is bounded, so the loop comes round to PollOpenings even when no event arrives.
        p.window->WaitEvent(20);
        // With the game started and no mode left, nothing here would create another one, so the
        // loop ends.
        if (Started && !CurrentGame) break;
      } else {
        break;
      }
    } catch (const std::exception& e) {
      form.AppException(e);
    }
  }
}
