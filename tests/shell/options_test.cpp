// The options file: defaults, round trip, broken files, and the key table
// the game start gives the input component.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/Globals.h"
#include "platform/IniFile.h"
#include "platform/headless/Headless.h"
#include "shell/MainForm.h"
#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailures.h"
#include "tools/datagen/DataGen.h"

namespace {

// Checks how the main form reads keycfg.ini into its controls and the KeyAssign table, writes both
// back, and hands the keys to the input component at game start. Most tests write a file first and
// then call NewForm, since the form reads the options while it is created. ApplyOptions comes
// before SaveOptions when a test saves by hand. The globals are reset around each test so that one
// file's values do not leak into the next.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    datagen::GenerateAll(dir.path());
  }
  void TearDown() override { ResetGlobals(); }
  std::unique_ptr<TMainForm> NewForm() {
    auto f = std::make_unique<TMainForm>(platform, dir.path(), std::vector<std::string>{});
    // No mode is ever built, so StartGame does its setup, including the key table and level
    // factor, and then ends the program.
    f->modeFactory = [](int32_t) -> TGameClass* { return nullptr; };
    return f;
  }
  testing_support::TempDir dir;
  plat::headless::HeadlessPlatform platform;
};

TEST_F(OptionsTest, DefaultsWithoutAFile) {
  auto f = NewForm();
  const TMainForm::Controls& c = f->controls();
  EXPECT_TRUE(c.chDoEnlarge && c.chDoAlpha && c.chPlaySound && c.chPlayBGM && c.chFull && c.chUseDI && c.cbUseSystem);
  EXPECT_EQ(c.cbGameLevel, 1);
  EXPECT_FALSE(SoftwareFlipOpt);
  // The table order is the one the file tests rely on: entry 0 is Punch and entry 1 is Kick.
  EXPECT_EQ(KeyAssign, (std::array<int16_t, 11>{97, 98, 99, 100, 101, 13, 37, 38, 39, 40, 102}));
}

TEST_F(OptionsTest, WrittenFileReadsBackTheSame) {
  dir.Write("keycfg.ini", "[KeyAssign]\r\nPunch=65\r\nKick=66\r\nmine=1\r\n[Mine]\r\nkeep=yes\r\n");
  {
    auto f = NewForm();
    // Filled by position, in the order in which the checks below read the fields; the last value
    // is the game level.
    f->controls() = {true, false, true, false, false, true, false, 3};
    f->ApplyOptions();
    f->SaveOptions();
  }
  // The first form is gone by now, so these values can only come from the file or the globals.
  auto g = NewForm();
  const TMainForm::Controls& c = g->controls();
  EXPECT_EQ(c.chDoEnlarge, true);
  EXPECT_EQ(c.chDoAlpha, false);
  EXPECT_EQ(c.chPlaySound, true);
  EXPECT_EQ(c.chPlayBGM, false);
  EXPECT_EQ(c.chFull, false);  // saved as the box shows before the start
  EXPECT_EQ(c.chUseDI, true);
  EXPECT_EQ(c.cbUseSystem, false);
  EXPECT_EQ(c.cbGameLevel, 3);
  EXPECT_EQ(KeyAssign[0], 65);
  EXPECT_EQ(KeyAssign[1], 66);
  plat::IniFile ini(dir / "keycfg.ini");
  EXPECT_EQ(ini.ReadString("Mine", "keep", ""), "yes");  // other sections and keys kept
  EXPECT_EQ(ini.ReadString("KeyAssign", "mine", ""), "1");
  EXPECT_EQ(ini.ReadString("system", "doAlpha", ""), "0");
}

TEST_F(OptionsTest, BrokenFileGivesDefaultsAndIsWrittenBackClean) {
  dir.Write("keycfg.ini", "\xFF\xFEgarbage\r\n[system]\r\ndoAlpha=yes\r\ndoPlayBGM=0\r\n%%%\r\n"
                          "[GameOption]\r\nGameLevel=9\r\n[KeyAssign]\r\nPunch=abc\r\n");
  auto f = NewForm();
  EXPECT_TRUE(f->controls().chDoAlpha);   // not a number: the default
  EXPECT_FALSE(f->controls().chPlayBGM);  // read
  EXPECT_EQ(f->controls().cbGameLevel, 4);  // clamped into 0..4
  EXPECT_EQ(KeyAssign[0], 97);
  // Saving writes the values in use, not the text that was read: "yes" becomes 1 and level 9
  // becomes 4.
  f->ApplyOptions();
  f->SaveOptions();
  std::string text = dir.Read("keycfg.ini");
  EXPECT_EQ(text.find("garbage"), std::string::npos);
  EXPECT_EQ(text.find("%%%"), std::string::npos);
  EXPECT_NE(text.find("doAlpha=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("GameLevel=4\r\n"), std::string::npos);
  // A form's shut-down leaves a keycfg.ini of its own, so this one must be gone before the loop
  // writes its files.
  f.reset();
  // Tries both ends of the range 0 to 4 and a value beyond each; a level outside it must still
  // give a usable factor.
  for (int32_t level : {-1, 0, 4, 7}) {
    dir.Write("keycfg.ini", "[GameOption]\r\nGameLevel=" + std::to_string(level) + "\r\n");
    auto g = NewForm();
    g->StartGame();
    EXPECT_GT(LevelFactor, 0.0f) << level;
    EXPECT_LE(LevelFactor, 2.5f) << level;
    // The form shuts down while its globals still exist; only then are they reset for the next
    // level.
    g.reset();
    ResetGlobals();
  }
}

TEST_F(OptionsTest, GameStartFillsAllThreeSlotsAndTheCursorKeysInSlotOne) {
  // Only three keys are given, so the others keep their defaults, such as 37 for left and 102 for
  // button 6.
  dir.Write("keycfg.ini", "[KeyAssign]\r\nPunch=90\r\nUp=87\r\nStart=32\r\n");
  auto f = NewForm();
  f->StartGame();
  plat::IInput& in = *platform.input;
  EXPECT_EQ(in.KeyAssign(plat::IsButton(1), 0), 90);
  EXPECT_EQ(in.KeyAssign(plat::IsButton(1), 1), 90);
  EXPECT_EQ(in.KeyAssign(plat::IsButton(1), 2), 90);
  EXPECT_EQ(in.KeyAssign(plat::isUp, 0), 87);
  EXPECT_EQ(in.KeyAssign(plat::isUp, 1), 38);  // cursor key
  EXPECT_EQ(in.KeyAssign(plat::isUp, 2), 87);
  EXPECT_EQ(in.KeyAssign(plat::isLeft, 0), 37);
  EXPECT_EQ(in.KeyAssign(plat::IsButton(6), 2), 102);
  // Start reaches no state: Space stays where the form's table had it, nowhere else.
  for (int s = 0; s < plat::kInputStateCount; ++s)
    for (int k = 0; k < 3; ++k) {
      // Button 1 is left out because its three slots were already checked above to hold 90.
      if (s != plat::IsButton(1)) {
        EXPECT_NE(in.KeyAssign(s, k), 32) << s << " " << k;
      }
    }
  // Each direction answers its configured key and its cursor key.
  auto* scripted = platform.scriptedInput;
  // Sets the keys held down; Update then turns them into states through the table that StartGame
  // filled.
  scripted->keysDown = {87};
  scripted->Update();
  EXPECT_TRUE(plat::StateOn(scripted->States(), plat::isUp));
  scripted->keysDown = {38};
  scripted->Update();
  EXPECT_TRUE(plat::StateOn(scripted->States(), plat::isUp));
  // Return is part of the default key table, but no input state answers to it.
  scripted->keysDown = {13};
  scripted->Update();
  EXPECT_EQ(scripted->States(), plat::StateSet{});
}

// NUL bytes in the options file (one, inside a line, a run of them): every
// line after them is read, and the save at the end of the run writes them
// all back (without the NULs); one "ERR:" line names the damage.
TEST_F(OptionsTest, NulBytesDropNoLineOnLoadAndSave) {
  const std::string tail = "[GameOption]\r\nGameLevel=3\r\n[KeyAssign]\r\nPunch=65\r\nLeft=74\r\n[Mine]\r\nkeep=yes\r\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one NUL between lines", "[system]\r\nSoftwareFlip=1\r\n" + std::string(1, '\0') + tail},
      {"a NUL inside a line", "[system]\r\nSoftware" + std::string(1, '\0') + "Flip=1\r\n" + tail},
      {"a run of NULs", "[system]\r\nSoftwareFlip=1\r\n" + std::string(512, '\0') + "\r\n" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetGlobals();
    dir.Write("keycfg.ini", c.text);
    dir.Write("RIMLOG.txt", "");
    {
      auto f = NewForm();
      EXPECT_EQ(f->controls().cbGameLevel, 3);
      EXPECT_EQ(KeyAssign[0], 65);
      EXPECT_EQ(KeyAssign[6], 74);
      EXPECT_TRUE(SoftwareFlipOpt);
    }  // the shut-down saves the options
    const std::string saved = dir.Read("keycfg.ini");
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    for (const char* line : {"SoftwareFlip=1\r\n", "GameLevel=3\r\n", "Punch=65\r\n", "Left=74\r\n", "[Mine]\r\nkeep=yes\r\n"})
      EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    const std::string log = dir.Read("RIMLOG.txt");
    EXPECT_EQ(testing_support::ErrLinesWith(log, {"keycfg.ini", "NUL"}), 1u) << log;
    EXPECT_EQ(testing_support::ErrLinesWith(log, {}), 1u) << log;
  }
}

// Options that cannot be saved at the end of the run: the log names the file
// and the system's cause, and the old file is kept as it was.
TEST_F(OptionsTest, FailedSaveIsLoggedWithItsCauseAndKeepsTheOldFile) {
  using testing_support::WriteFailure;
  const std::string old = "[system]\r\ndoAlpha=0\r\n[KeyAssign]\r\nPunch=65\r\n";
  for (const WriteFailure& w : testing_support::WriteFailures()) {
    SCOPED_TRACE(w.name);
    ResetGlobals();
    std::remove((dir / "keycfg.ini").c_str());
    if (w.keepsOldFile) dir.Write("keycfg.ini", old);
    dir.Write("RIMLOG.txt", "");
    {
      auto f = NewForm();
      if (!ArmWriteFailure(w, dir.path(), "keycfg.ini")) {
        std::printf("skipped: %s cannot be made here\n", w.name);
        continue;
      }
    }
    DisarmWriteFailure(w, dir.path(), "keycfg.ini");
    const std::string log = dir.Read("RIMLOG.txt");
    EXPECT_EQ(testing_support::ErrLinesWith(log, {"keycfg.ini\"", w.cause}), 1u) << log;
    if (w.keepsOldFile) {
      EXPECT_EQ(dir.Read("keycfg.ini"), old);
    }
  }
}

}  // namespace
