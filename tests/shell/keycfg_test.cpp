// The key-configuration dialog's names, selection and capture rules.
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "platform/Cp932.h"
#include "shell/KeyConfigDialog.h"

namespace {

// Checks the names of key codes and drives the key dialog directly through its handlers, with no
// window behind it. The dialog edits the global KeyAssign as keys arrive, while saving, messages
// and enabling the launcher go through hooks that the fixture turns into a counter, a list and a
// flag. A test usually selects an entry, feeds in key codes and then looks at the array, the
// captions and those records.
TEST(KeyName, Table) {
  struct Case { uint16_t key; const char* want; } cases[] = {
      {9, "タブ"}, {13, "リターン"}, {32, "スペース"}, {37, "←"}, {40, "↓"}, {46, "ディリート"},
      {47, "/"}, {48, "0"}, {57, "9"}, {64, "@"}, {65, "A"}, {92, "\\"}, {94, "^"},
      {96, "0（テンキー）"}, {101, "5（テンキー）"}, {105, "9（テンキー）"},
      {58, "Unknown"}, {95, "Unknown"}, {106, "Unknown"}, {112, "Unknown"}, {0, "Unknown"}};
  for (const Case& c : cases) EXPECT_EQ(plat::Cp932ToUtf8(KeyName(c.key)), c.want) << c.key;
}

class KeyCfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyAssign = {97, 98, 99, 100, 101, 13, 37, 38, 39, 40, 102};
    dlg.saveKeyConfig = [this] { ++saves; };
    dlg.showMessage = [this](const std::string& m) { messages.push_back(plat::Cp932ToUtf8(m)); };
    dlg.setLauncherEnabled = [this](bool on) { launcherEnabled = on; };
    // Comes after the hooks are set, because showing the dialog already disables the launcher
    // through one of them.
    dlg.FormShow();
  }
  TfmKeyCfg dlg;
  int saves = 0;
  bool launcherEnabled = true;
  std::vector<std::string> messages;
};

TEST_F(KeyCfgTest, PunchThenAIsBoundAndReenablesThePushButtons) {
  EXPECT_FALSE(launcherEnabled);
  // The button number is not the index in KeyAssign: 4 edits entry 0, and 1 edits entry 6 further
  // down.
  dlg.btUpClick(4);  // punch
  EXPECT_FALSE(dlg.PushButtonsEnabled());
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.StKey()), "1（テンキー）");
  dlg.FormKeyDown('A');
  EXPECT_EQ(KeyAssign[0], 65);
  EXPECT_EQ(dlg.StKey(), "A");
  EXPECT_TRUE(dlg.PushButtonsEnabled());
  dlg.FormKeyDown('B');  // still selected: rebinds the same entry
  EXPECT_EQ(KeyAssign[0], 66);
  dlg.btSetCfgClick();
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(dlg.Visible());
  EXPECT_TRUE(launcherEnabled);
}

TEST_F(KeyCfgTest, UnknownKeyChangesOnlyTheCaptionAndIsRefused) {
  dlg.btUpClick(0);  // up
  dlg.FormKeyDown(112);  // F1
  // The caption gives the code in hexadecimal, padded with a blank to two places: 112 is 70 and 13
  // is " D".
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.Caption()), "押されたキー：70");
  EXPECT_EQ(messages, (std::vector<std::string>{"そのキーは登録できません。"}));
  EXPECT_EQ(KeyAssign[7], 38);
  dlg.FormKeyDown(9);
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.Caption()), "押されたキー： 9");
  dlg.FormKeyDown(13);
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.Caption()), "押されたキー： D");
}

TEST_F(KeyCfgTest, KeyBeforeAnySelectionChangesOnlyTheCaption) {
  auto before = KeyAssign;
  dlg.FormKeyDown('Q');
  EXPECT_EQ(KeyAssign, before);
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.Caption()), "押されたキー：51");
}

TEST_F(KeyCfgTest, PushButtonsIgnoredWhileSelectedAndCancelWritesNothing) {
  dlg.btUpClick(1);
  dlg.btCancelClick();  // disabled while the toggle is down
  EXPECT_TRUE(dlg.Visible());
  dlg.btUpClick(1);  // released again
  EXPECT_TRUE(dlg.PushButtonsEnabled());
  dlg.btUpClick(1);
  dlg.FormKeyDown(96 + 4);
  dlg.btCancelClick();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(KeyAssign[6], 100);  // edited, kept in memory
  // Shown again, the dialog reads the edited value back from KeyAssign, so cancelling saves
  // nothing but does not restore the old key either.
  dlg.FormShow();
  dlg.btUpClick(1);
  EXPECT_EQ(plat::Cp932ToUtf8(dlg.StKey()), "4（テンキー）");
}

}  // namespace
