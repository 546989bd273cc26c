/*
 * Runs the screen before the game as two widget panels in one window: the options, and the key
 * configuration that takes their place while its dialog is visible. The constructor builds both
 * panels, fills the check boxes from the form and gives the dialog its callbacks. HandleEvent then
 * routes events by which panel is in front, the click handlers call the form or the dialog, and
 * Paint draws the front panel. The check boxes and the form's controls are separate copies,
 * matched up only by LoadControls and StoreControls. Once Started is set, events and painting are
 * ignored.
 */
#include "shell/Launcher.h"

#include <utility>

#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "platform/VirtualKeys.h"
#include "shell/LauncherRenderer.h"
#include "shell/MainForm.h"

namespace {

// Callers pass the caption as the UTF-8 of the source text; the control holds it in CP932.
TControl Make(TControl::Kind kind, const char* name, const char* caption, int32_t x, int32_t y, int32_t w,
              int32_t h) {
  TControl c;
  c.kind = kind;
  c.name = name;
  c.caption = plat::Cp932(caption);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  return c;
}

TControl Check(const char* name, const char* caption, int32_t x, int32_t y, int32_t w) {
  return Make(TControl::CheckBox, name, caption, x, y, w, 16);
}

TControl Push(const char* name, const char* caption, int32_t x, int32_t y, int32_t w, int32_t h) {
  TControl c = Make(TControl::Button, name, caption, x, y, w, h);
  c.centred = true;
  return c;
}

}  // namespace

// The order matters: LoadControls finds the check boxes by name and uses the results directly, so
// BuildPanel must have run. The callbacks capture this, and the one placed in the form may be
// called only while the launcher exists.
TLauncher::TLauncher(TMainForm& form, plat::Platform& platform)
    : form_(form), platform_(platform), renderer_(std::make_unique<LauncherRenderer>(platform)) {
  BuildPanel();
  BuildKeyPanel();
  LoadControls();
  keyCfg_.saveKeyConfig = [this] { form_.SaveKeyConfig(); };
  keyCfg_.setLauncherEnabled = [this](bool on) { panel_.SetEnabled(on); };
  // A box with no caption of its own.
  keyCfg_.showMessage = [this](const std::string& m) {
    form_.MessageBox("", m, TLauncherMessageBox::Buttons::Ok);
  };
  keyCfg_.showHelp = [this] { form_.HelpButton(); };
  form_.keyDialogOpen = [this] { return keyCfg_.Visible(); };
}

// Defined here, where LauncherRenderer is a complete type, because the unique_ptr has to delete it
// and the header only declares the class.
TLauncher::~TLauncher() = default;

void TLauncher::BuildPanel() {
  TControl head = Make(TControl::Label, "Label2", "－－ゲームの設定－－", 0, 4, kWidth, 16);
  head.bold = true;
  head.centred = true;
  head.background = plat::Rgb(255, 255, 255);
  panel_.Add(head);
  panel_.Add(Check("chDoEnlarge", "高解像度モード", 2, 24, 124));
  panel_.Add(Check("chDoAlpha", "半透明処理を行う", 2, 42, 124));
  panel_.Add(Check("chPlaySound", "効果音を鳴らす", 2, 60, 124));
  panel_.Add(Check("chPlayBGM", "BGMを鳴らす", 2, 78, 124));
  panel_.Add(Check("chFull", "フルスクリーンモード", 128, 24, 138));
  panel_.Add(Check("chUseDI", "DirectInputを使う", 128, 42, 138));
  panel_.Add(Check("cbUseSystem", "システムメモリを使う", 128, 60, 138));
  // A bold coloured button that stores the check boxes before its action.
  auto addStoring = [this](TControl control, plat::ColorRef color, void (TMainForm::*action)()) {
    TControl& c = panel_.Add(std::move(control));
    c.bold = true;
    c.textColor = color;
    // action is captured by value because the click comes after this function has returned. The
    // store runs first, so the form acts on the boxes as they are ticked now.
    c.onClick = [this, action] {
      StoreControls();
      (form_.*action)();
    };
  };
  addStoring(Push("bStart", "ゲームをはじめる", 4, 100, 128, 26), plat::Rgb(255, 0, 0), &TMainForm::StartGame);
  // Add returns the control held by the panel, so the handler is set on that one. The key, help
  // and clear buttons store nothing: changed ticks stay in the panel until start or close.
  panel_.Add(Push("btKeyCfg", "キーコンフィグ", 136, 100, 128, 22)).onClick = [this] { OpenKeyDialog(); };
  panel_.Add(Push("btHelp", "ヘルプ", 136, 128, 62, 22)).onClick = [this] { form_.HelpButton(); };
  addStoring(Push("btClose", "終わる", 202, 128, 62, 22), plat::Rgb(0, 128, 0), &TMainForm::CloseButton);
  TControl& clear = panel_.Add(Push("Button1", "ハイスコアのクリア", 4, 132, 128, 20));
  clear.textColor = plat::Rgb(255, 0, 0);
  clear.onClick = [this] { form_.ClearScoresButton(); };
  panel_.SetFocus(-1);
  panel_.MoveFocus(1);
}

void TLauncher::BuildKeyPanel() {
  // The toggles are added before anything else, so control i of the panel is speed button i.
  // SyncKeyPanel indexes by this; a control added ahead of them would shift the ticks.
  for (int i = 0; i < TfmKeyCfg::kButtonCount; ++i) {
    const TfmKeyCfg::SpeedButton& b = keyCfg_.Button(i);
    TControl t;
    t.kind = TControl::Toggle;
    t.name = b.name;
    t.x = b.x;
    t.y = b.y;
    t.w = 32;
    t.h = 32;
    t.glyph = i;
    // The dialog decides whether a click selects or releases the button, so the ticks are copied
    // back from it afterwards.
    t.onClick = [this, i] {
      keyCfg_.btUpClick(i);
      SyncKeyPanel();
    };
    keyPanel_.Add(t);
  }
  keyPanel_.Add(Make(TControl::Label, "Label1", "現在設定されているキー", 8, 128, 224, 14));
  TControl st = Make(TControl::StaticText, "stKey", "", 8, 144, 224, 18);
  st.centred = true;
  st.background = plat::Rgb(255, 255, 255);
  keyPanel_.Add(st);
  // The click may leave the dialog open, so the window returns to the launcher only once the
  // dialog is no longer visible.
  keyPanel_.Add(Push("btSetCfg", "設定する", 8, 170, 72, 22)).onClick = [this] {
    keyCfg_.btSetCfgClick();
    if (!keyCfg_.Visible()) CloseKeyDialog();
  };
  keyPanel_.Add(Push("btCancel", "キャンセル", 84, 170, 72, 22)).onClick = [this] {
    keyCfg_.btCancelClick();
    if (!keyCfg_.Visible()) CloseKeyDialog();
  };
  keyPanel_.Add(Push("btHelp", "ヘルプ", 160, 170, 72, 22)).onClick = [this] { keyCfg_.btHelpClick(); };
}

// Copies one way, from the dialog to its widgets, and so must follow any call that can change the
// dialog. The key text is assigned without conversion and has to be CP932 already.
void TLauncher::SyncKeyPanel() {
  for (int i = 0; i < TfmKeyCfg::kButtonCount; ++i) keyPanel_.Controls()[size_t(i)].checked = keyCfg_.Button(i).down;
  keyPanel_.Find("stKey")->caption = keyCfg_.StKey();
  for (const char* n : {"btSetCfg", "btCancel", "btHelp"}) keyPanel_.Find(n)->enabled = keyCfg_.PushButtonsEnabled();
}

// The names tie panel and form together: a check box renamed in BuildPanel must be renamed here
// and in LoadControls too.
void TLauncher::StoreControls() {
  TMainForm::Controls& c = form_.controls();
  c.chDoEnlarge = panel_.Find("chDoEnlarge")->checked;
  c.chDoAlpha = panel_.Find("chDoAlpha")->checked;
  c.chPlaySound = panel_.Find("chPlaySound")->checked;
  c.chPlayBGM = panel_.Find("chPlayBGM")->checked;
  c.chFull = panel_.Find("chFull")->checked;
  c.chUseDI = panel_.Find("chUseDI")->checked;
  c.cbUseSystem = panel_.Find("cbUseSystem")->checked;
}

void TLauncher::LoadControls() {
  const TMainForm::Controls& c = form_.controls();
  panel_.Find("chDoEnlarge")->checked = c.chDoEnlarge;
  panel_.Find("chDoAlpha")->checked = c.chDoAlpha;
  panel_.Find("chPlaySound")->checked = c.chPlaySound;
  panel_.Find("chPlayBGM")->checked = c.chPlayBGM;
  panel_.Find("chFull")->checked = c.chFull;
  panel_.Find("chUseDI")->checked = c.chUseDI;
  panel_.Find("cbUseSystem")->checked = c.cbUseSystem;
}

// FormShow comes first so that the widgets and the title are taken from the opened dialog. Nothing
// is drawn here; the panel appears at the next Paint.
void TLauncher::OpenKeyDialog() {
  keyCfg_.FormShow();
  SyncKeyPanel();
  if (platform_.display) platform_.display->ChangeWindowMode(TfmKeyCfg::kWidth, TfmKeyCfg::kHeight);
  if (platform_.window) platform_.window->SetCaption(keyCfg_.Caption());
}

// Restores the launcher's title and its size, 268 x 160 after the dialog's 240 x 200. The dialog
// must already be closed, or Paint would go on drawing the key panel in the launcher's window.
void TLauncher::CloseKeyDialog() {
  if (platform_.display) platform_.display->ChangeWindowMode(kWidth, kHeight);
  if (platform_.window) platform_.window->SetCaption(plat::Cp932("二代目 Rimoka"));
}

void TLauncher::Show() {
  if (platform_.window) platform_.window->SetCaption(plat::Cp932("二代目 Rimoka"));
  if (platform_.display) platform_.display->ChangeWindowMode(kWidth, kHeight);
  Paint();
}

void TLauncher::HandleEvent(const plat::WindowEvent& e) {
  if (Started) return;
  // The dialog is modal: nothing gets past this block to the option panel. Quit closes only the
  // dialog, and Escape is passed to it as a key like the others.
  if (keyCfg_.Visible()) {
    // Every key is captured by the dialog, Tab, Enter and Space included.
    if (e.type == plat::WindowEvent::KeyDown) {
      keyCfg_.FormKeyDown(static_cast<uint16_t>(e.vk));
      SyncKeyPanel();
      if (platform_.window) platform_.window->SetCaption(keyCfg_.Caption());
    } else if (e.type == plat::WindowEvent::Quit) {
      keyCfg_.FormClose();
      CloseKeyDialog();
    } else {
      keyPanel_.HandleEvent(e);
    }
    return;
  }
  // Escape counts as closing the window. Both take the same steps as the btClose button, storing
  // the ticks before the form's close action.
  if (e.type == plat::WindowEvent::Quit || (e.type == plat::WindowEvent::KeyDown && e.vk == plat::VK_ESCAPE)) {
    StoreControls();
    form_.CloseButton();
    return;
  }
  panel_.HandleEvent(e);
}

void TLauncher::Paint() {
  if (Started || !renderer_) return;
  // The caption too: a message box drawn in the window shows its own.
  if (platform_.window) platform_.window->SetCaption(keyCfg_.Visible() ? keyCfg_.Caption() : plat::Cp932("二代目 Rimoka"));
  if (keyCfg_.Visible()) renderer_->Draw(keyPanel_, TfmKeyCfg::kWidth, TfmKeyCfg::kHeight);
  else renderer_->Draw(panel_, kWidth, kHeight);
}
