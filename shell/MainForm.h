// The launcher window TMainForm: options file, game start, the idle-time main
// loop, mode dispatch, function keys, the exception handler and shut-down.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/IntStack.h"
#include "platform/Platform.h"
#include "shell/LauncherMessageBox.h"

class TGameClass;

constexpr const char* kOptionsFile = "keycfg.ini";

class TMainForm {
 public:
  // The launcher's controls (check boxes and the hidden difficulty box).
  struct Controls {
    bool chDoEnlarge = false;
    bool chDoAlpha = true;
    bool chPlaySound = true;
    bool chPlayBGM = true;
    bool chFull = true;
    bool chUseDI = true;
    bool cbUseSystem = true;
    int32_t cbGameLevel = 1;  // item index 0..4
  };

  // Form creation: folders, mode stack, arctangent table, options, key config.
  // args are the command-line arguments after the program name.
  TMainForm(plat::Platform& platform, std::string exePath, std::vector<std::string> args);
  // Shut-down sequence.
  ~TMainForm();

  void LoadOptions();
  void SaveOptions();
  void LoadKeyConfig();
  void SaveKeyConfig();
  void ApplyKeyAssign();
  void ApplyOptions();
  void HideControls();
  void SetScreenMode(bool fullScreen);
  // The start-up tables, read into their globals (also by the replay checker).
  static void LoadLevelTable();
  void ClearHighScores();
  static void LoadSkillNames();
  static void LoadPoseTables();

  // Button handlers.
  void StartGame();
  void CloseButton();       // apply options, then close
  void ClearScoresButton(); // confirm, then ClearHighScores
  // Starts the desktop's opener for the help page; its failure is told in a
  // box once it has ended with a status other than 0 (PollOpenings).
  void HelpButton();
  // Polls the started openers (the message loop does, between events). One
  // still running helpWaitMs after its start counts as opened (a browser may
  // take its time to come up); it is still reaped when it ends.
  void PollOpenings();
  bool OpeningsPending() const { return !openings_.empty(); }
  uint32_t helpWaitMs = 1500;

  // One idle step of the main loop (installed by StartGame).
  void AppIdle();
  // Pops a code and creates its mode, or ends the program.
  void NextMode();
  // An exception that escaped a handler: log, tell the user, close.
  void AppException(const std::exception& e);
  // A message box in the window (then the launcher is painted again), or on
  // standard error and in the run log where the window cannot be seen (not
  // again when `reported`). Texts are CP932; an empty caption shows the
  // application title.
  TLauncherMessageBox::Answer MessageBox(const std::string& caption, const std::string& text,
                                         TLauncherMessageBox::Buttons buttons, bool reported = false);
  TLauncherMessageBox& Box() { return *box_; }
  // The form's key handler (function keys). Keys typed into the open key
  // dialog belong to that dialog and do nothing here.
  void FormKeyDown(int32_t vk, bool alt);
  // Closes the form: the message loop ends and the form is destroyed.
  void Close() { terminated_ = true; }

  bool Terminated() const { return terminated_; }
  bool IdleInstalled() const { return idleInstalled_; }
  int ExitCode() const { return exitCode_; }
  Controls& controls() { return controls_; }
  plat::Platform& platform() { return platform_; }
  // Creates the mode of a listed code (defaults to the mode table).
  std::function<TGameClass*(int32_t)> modeFactory;
  // The launcher's controls before the game start: events after the form's
  // key handler, and a repaint when something may have changed.
  std::function<void(const plat::WindowEvent&)> launcherEvent;
  std::function<void()> launcherPaint;
  // True while the key-configuration dialog is open: it takes every key
  // (set by the launcher that owns the dialog; like launcherEvent, called only
  // while the message loop runs).
  std::function<bool()> keyDialogOpen;
  // Headless runs: RunApplication returns when it would wait for an event.
  bool returnWhenIdle = false;

 private:
  plat::Platform& platform_;
  std::vector<std::string> args_;
  Controls controls_;
  std::unique_ptr<TLauncherMessageBox> box_;
  struct Opening {
    std::unique_ptr<plat::IShell::IOpening> opener;
    uint32_t started = 0;
    bool counted = false;  // taken as opened while it still runs
  };
  std::vector<Opening> openings_;
  // The codes of the modes to come; ModeStack observes it while the form lives.
  std::unique_ptr<TIntStack> modeStack_;
  bool terminated_ = false;
  bool idleInstalled_ = false;
  int exitCode_ = 0;
};

// Runs the message loop until the form closes: events go to the form's key
// handler, the idle step runs once the game has started, and an exception
// reaches the form's exception handler.
void RunApplication(TMainForm& form);
// Screenshot names: Format("snap%d.bmp", n). F11 takes the first n from 0
// whose file is not in the folder, as replays take the first free RE_nnn, so
// earlier screenshots are never replaced.
std::string SnapshotName(int32_t n);
int32_t FirstFreeSnapshot(const std::string& dir);
// Time of day as text (H:MM:SS), for the exception log line.
std::string TimeOfDayText();
// An exception's message as the user is told it: a bitmap that failed to
// load is named after the message.
std::string ErrorTextForUser(const std::exception& e);
// The application title, the caption of boxes without one of their own.
std::string ApplicationTitle();
