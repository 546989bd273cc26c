// The launcher in the game's own window: the option check boxes and buttons
// of TMainForm, and the key-configuration dialog shown as a modal panel.
#pragma once
#include <memory>

#include "platform/Platform.h"
#include "shell/Widgets.h"
#include "shell/KeyConfigDialog.h"

class LauncherRenderer;
class TMainForm;

class TLauncher {
 public:
  static constexpr int32_t kWidth = 268, kHeight = 160;

  TLauncher(TMainForm& form, plat::Platform& platform);
  ~TLauncher();

  // Opens the window at the launcher's size and draws it.
  void Show();
  // An event before the game start; keys reach the form's handler first.
  void HandleEvent(const plat::WindowEvent& e);
  // Draws the visible panel and presents it.
  void Paint();

  TPanel& Panel() { return panel_; }
  TPanel& KeyPanel() { return keyPanel_; }
  TfmKeyCfg& KeyDialog() { return keyCfg_; }
  // Pushes the check boxes into the form's controls and back.
  void StoreControls();
  void LoadControls();

 private:
  void BuildPanel();
  void BuildKeyPanel();
  void SyncKeyPanel();
  void OpenKeyDialog();
  void CloseKeyDialog();

  TMainForm& form_;
  plat::Platform& platform_;
  TPanel panel_;
  TPanel keyPanel_;
  TfmKeyCfg keyCfg_;
  std::unique_ptr<LauncherRenderer> renderer_;
};
