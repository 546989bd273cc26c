// Key-configuration dialog: binds keyboard keys to the four directions, punch,
// kick and guard in KeyAssign; the set button writes the options file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Name of a virtual-key code as the dialog shows it; "Unknown" for keys that
// cannot be assigned (CP932).
std::string KeyName(uint16_t key);

class TfmKeyCfg {
 public:
  // A speed button: its KeyAssign entry and its place in the 240x200 client area.
  struct SpeedButton {
    const char* name;
    int32_t tag;
    int32_t x, y;
    bool down = false;
  };
  static constexpr int kButtonCount = 7;
  static constexpr int32_t kWidth = 240, kHeight = 200;

  TfmKeyCfg();

  // Shows the dialog (the launcher is disabled while it is shown).
  void FormShow();
  // Closes it (the launcher is enabled again).
  void FormClose();
  bool Visible() const { return visible_; }

  // Click on speed button i (0..6): selects or releases it.
  void btUpClick(int i);
  // A key pressed while the dialog has focus.
  void FormKeyDown(uint16_t key);
  void btSetCfgClick();
  void btCancelClick();
  void btHelpClick();

  const std::string& Caption() const { return caption_; }
  const std::string& StKey() const { return stKey_; }
  bool PushButtonsEnabled() const { return pushEnabled_; }
  int SelectedButton() const { return selected_; }  // -1 when none
  SpeedButton& Button(int i) { return buttons_[i]; }

  // Wiring to the launcher and the platform.
  std::function<void()> saveKeyConfig;           // TMainForm.SaveKeyConfig
  std::function<void(bool)> setLauncherEnabled;  // disable while shown
  std::function<void(const std::string&)> showMessage;
  std::function<void()> showHelp;

 private:
  SpeedButton buttons_[kButtonCount];
  int selected_ = -1;
  bool visible_ = false;
  bool pushEnabled_ = true;
  std::string caption_;
  std::string stKey_;
};
