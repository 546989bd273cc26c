/*
 * Holds the state of the key dialog without drawing it. Clicking a speed button selects an entry
 * of KeyAssign, and the next accepted key is written there at once; the set button adds only the
 * saving. KeyName doubles as the filter for acceptable keys, and the optional callbacks connect
 * the dialog to its owner.
 */
#include "shell/KeyConfigDialog.h"

#include <cstdio>

#include "engine/Globals.h"
#include "platform/Cp932.h"

std::string KeyName(uint16_t key) {
  switch (key) {
    case 9: return plat::Cp932("タブ");
    case 13: return plat::Cp932("リターン");
    case 16: return plat::Cp932("シフト");
    case 17: return plat::Cp932("コントロール");
    case 32: return plat::Cp932("スペース");
    case 37: return plat::Cp932("←");
    case 38: return plat::Cp932("↑");
    case 39: return plat::Cp932("→");
    case 40: return plat::Cp932("↓");
    case 45: return plat::Cp932("インサート");
    case 46: return plat::Cp932("ディリート");
    default: break;
  }
  // In these ranges the code is shown as the character of the same value, so 65 gives "A".
  if ((key >= 47 && key <= 57) || (key >= 64 && key <= 94)) return std::string(1, static_cast<char>(key));
  // Keypad digits are marked to tell them from the main row: 98 becomes '0' + 2, shown as "2" with
  // the keypad note.
  if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96)) + plat::Cp932("（テンキー）");
  return "Unknown";
}

TfmKeyCfg::TfmKeyCfg()
    : buttons_{{"up", 7, 168, 32},    {"left", 6, 136, 64}, {"right", 8, 200, 64}, {"down", 9, 168, 96},
               {"punch", 0, 8, 84},   {"kick", 1, 48, 76},  {"guard", 2, 88, 72}},
      caption_(plat::Cp932("キーコンフィグ")) {}

void TfmKeyCfg::FormShow() {
  visible_ = true;
  if (setLauncherEnabled) setLauncherEnabled(false);
}

void TfmKeyCfg::FormClose() {
  visible_ = false;
  if (setLauncherEnabled) setLauncherEnabled(true);
}

void TfmKeyCfg::btUpClick(int i) {
  if (i < 0 || i >= kButtonCount) return;
  // One group: at most one down; clicking the down one releases it.
  bool wasDown = buttons_[i].down;
  for (SpeedButton& b : buttons_) b.down = false;
  buttons_[i].down = !wasDown;
  selected_ = i;
  stKey_ = KeyName(static_cast<uint16_t>(KeyAssign[size_t(buttons_[i].tag)]));
  // While a button is down the push buttons are locked, until a key is accepted or the button is
  // released.
  pushEnabled_ = !buttons_[i].down;
}

void TfmKeyCfg::FormKeyDown(uint16_t key) {
  char buf[16];
  // The width of 2 pads with a blank: Tab gives " 9", A gives "41". The caption shows refused keys
  // as well.
  std::snprintf(buf, sizeof buf, "%2X", key);  // hexadecimal digits in upper case
  caption_ = plat::Cp932("押されたキー：") + buf;
  std::string name = KeyName(key);
  if (name == "Unknown") {
    if (showMessage) showMessage(plat::Cp932("そのキーは登録できません。"));
    return;
  }
  // With nothing selected yet, a valid key changes only the caption.
  if (selected_ >= 0) {
    KeyAssign[size_t(buttons_[selected_].tag)] = static_cast<int16_t>(key);
    stKey_ = name;
    pushEnabled_ = true;
  }
}

void TfmKeyCfg::btSetCfgClick() {
  if (!pushEnabled_) return;
  if (saveKeyConfig) saveKeyConfig();
  FormClose();
}

void TfmKeyCfg::btCancelClick() {
  if (!pushEnabled_) return;
  FormClose();
}

void TfmKeyCfg::btHelpClick() {
  if (!pushEnabled_) return;
  if (showHelp) showHelp();
}
