// The key table (virtual-key codes of the options file to physical keys) and
// the game-controller mapping onto the input states, as tables; and the real
// keyboard through the X server's test extension when xdotool is there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/VirtualKeys.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/sdl/Xdotool.h"

namespace {

using namespace plat;
using namespace plat::sdl;
using sdl_test::Xdotool;

// Checks the lookups between virtual-key codes and scancodes in both directions, then the mapping
// of controller and joystick snapshots onto input states, and last real key presses sent to a
// window. The first three tests need no window or device: a snapshot goes in, and the states that
// come on are compared with a list. The last test builds a whole platform and has to gain the
// focus before it sends keys, so it skips when the display, the focus or xdotool is missing.
TEST(KeyMap, VirtualKeysReachTheirKeys) {
  struct Case {
    int32_t vk;
    SDL_Scancode sc;
  };
  const Case cases[] = {
      {'A', SDL_SCANCODE_A}, {'H', SDL_SCANCODE_H}, {'Z', SDL_SCANCODE_Z}, {'0', SDL_SCANCODE_0},
      {'9', SDL_SCANCODE_9}, {VK_NUMPAD0, SDL_SCANCODE_KP_0}, {97, SDL_SCANCODE_KP_1},  // keycfg.ini Punch
      {102, SDL_SCANCODE_KP_6}, {VK_NUMPAD9, SDL_SCANCODE_KP_9}, {VK_ADD, SDL_SCANCODE_KP_PLUS},
      {VK_LEFT, SDL_SCANCODE_LEFT}, {38, SDL_SCANCODE_UP}, {VK_RIGHT, SDL_SCANCODE_RIGHT},
      {40, SDL_SCANCODE_DOWN}, {VK_F1, SDL_SCANCODE_F1}, {VK_F4, SDL_SCANCODE_F4},
      {123, SDL_SCANCODE_F12}, {13, SDL_SCANCODE_RETURN}, {VK_SPACE, SDL_SCANCODE_SPACE},
      {27, SDL_SCANCODE_ESCAPE}, {VK_SHIFT, SDL_SCANCODE_LSHIFT}, {VK_CONTROL, SDL_SCANCODE_LCTRL},
      {VK_MENU, SDL_SCANCODE_LALT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    SDL_Scancode sc[2];
    // At least one rather than exactly one, because some codes have two keys: 13 gives RETURN in
    // slot 0 and KP_ENTER in slot 1. The assertion is fatal so that sc[0] is not read when nothing
    // was filled in.
    ASSERT_GE(ScancodesForVk(c.vk, sc), 1);
    EXPECT_EQ(sc[0], c.sc);
    EXPECT_EQ(VkFromScancode(c.sc), c.vk);
  }
  // Both physical keys of Shift, Ctrl, Alt and Enter.
  const std::pair<int32_t, SDL_Scancode> second[] = {{VK_SHIFT, SDL_SCANCODE_RSHIFT},
                                                     {VK_CONTROL, SDL_SCANCODE_RCTRL},
                                                     {VK_MENU, SDL_SCANCODE_RALT},
                                                     {VK_RETURN, SDL_SCANCODE_KP_ENTER}};
  for (auto [vk, key] : second) {
    SDL_Scancode sc[2];
    ASSERT_EQ(ScancodesForVk(vk, sc), 2);
    // The order of the slots is part of the contract: the left or main key comes first, the right
    // or keypad key second. Both lead back to the one code.
    EXPECT_EQ(sc[1], key);
    EXPECT_EQ(VkFromScancode(key), vk);
  }
  SDL_Scancode sc[2];
  // A code without a key gives a count of 0, and sc is then not to be read.
  EXPECT_EQ(ScancodesForVk(0, sc), 0);
  EXPECT_EQ(ScancodesForVk(255, sc), 0);
  EXPECT_EQ(VkFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  // No physical key is listed twice.
  std::set<int> seen;
  // insert().second is false for a scancode already in the set. A duplicate would leave the way
  // back from key to code with two answers.
  for (const KeyMapping& m : KeyTable()) EXPECT_TRUE(seen.insert(m.scancode).second) << m.vk;
}

// Takes a plain function pointer, so the lambdas in the case table cannot capture. Snapshot and
// state set both start fresh, so nothing carries over from one case to the next.
StateSet Controller(void (*set)(ControllerSnapshot&)) {
  ControllerSnapshot c;
  set(c);
  StateSet s{};
  MapController(c, s);
  return s;
}

// Lists the states in ascending number. The comparison with an expected vector depends on order,
// so the tables must name their states in that order too.
std::vector<int> On(const StateSet& s) {
  std::vector<int> v;
  for (int n = 0; n < kInputStateCount; ++n)
    if (StateOn(s, n)) v.push_back(n);
  return v;
}

// Negative Y is up, as SDL reports it. A deflection of 1638 still counts as centred on both axes
// and 1700 does not. Half of a trigger's travel is about 16384, so 20000 presses and 16000 does
// not.
TEST(PadMap, ControllerSticksPadsAndButtons) {
  using V = std::vector<int>;
  struct Case {
    const char* what;
    void (*set)(ControllerSnapshot&);
    V states;
  };
  const Case cases[] = {
      {"centred", [](ControllerSnapshot&) {}, V{}},
      {"inside the dead zone", [](ControllerSnapshot& c) { c.leftX = 1638; c.leftY = -1638; }, V{}},
      {"just past it", [](ControllerSnapshot& c) { c.leftX = 1700; c.leftY = -1700; }, V{isUp, isRight}},
      {"full left down", [](ControllerSnapshot& c) { c.leftX = -32768; c.leftY = 32767; }, V{isDown, isLeft}},
      {"d-pad", [](ControllerSnapshot& c) {
         c.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP] = c.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT] = true;
       }, V{isUp, isLeft}},
      {"A B X Y", [](ControllerSnapshot& c) {
         c.buttons[SDL_CONTROLLER_BUTTON_A] = c.buttons[SDL_CONTROLLER_BUTTON_B] = true;
         c.buttons[SDL_CONTROLLER_BUTTON_X] = c.buttons[SDL_CONTROLLER_BUTTON_Y] = true;
       }, V{IsButton(1), IsButton(2), IsButton(3), IsButton(4)}},
      {"shoulders", [](ControllerSnapshot& c) {
         // The left trigger case below also expects Button 5, so the shoulder and the trigger on
         // that side share a state.
         c.buttons[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] = c.buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] = true;
       }, V{IsButton(5), IsButton(6)}},
      {"triggers past half", [](ControllerSnapshot& c) { c.triggerLeft = 20000; c.triggerRight = 16000; }, V{IsButton(5)}},
      {"start confirms, back cancels", [](ControllerSnapshot& c) {
         c.buttons[SDL_CONTROLLER_BUTTON_START] = c.buttons[SDL_CONTROLLER_BUTTON_BACK] = true;
       }, V{IsButton(7), IsButton(8)}},
  };
  for (const Case& c : cases) EXPECT_EQ(On(Controller(c.set)), c.states) << c.what;
  // The raw range is lopsided by one, yet both ends must land exactly on the symmetric limits.
  EXPECT_EQ(ScaleAxis(-32768), -kAxisRange);
  EXPECT_EQ(ScaleAxis(32767), kAxisRange);
}

TEST(PadMap, PlainJoystickAxesHatAndThirtyTwoButtons) {
  using V = std::vector<int>;
  struct Case {
    const char* what;
    JoystickSnapshot j;
    V states;
  };
  // More buttons than there are states for them: 40 pressed, of which the first 32 may count.
  std::vector<bool> all(40, true);
  V allButtons;
  for (int n = 1; n <= 32; ++n) allButtons.push_back(IsButton(n));
  // An axis or button the device lacks counts as centred or released, so short lists are valid
  // input. Button indices start at 0 and states at 1: {true, false, true} gives Buttons 1 and 3.
  const Case cases[] = {
      {"no axes", JoystickSnapshot{}, V{}},
      {"one axis", JoystickSnapshot{{-20000}, SDL_HAT_CENTERED, {}}, V{isLeft}},
      {"two axes", JoystickSnapshot{{20000, 20000}, SDL_HAT_CENTERED, {}}, V{isDown, isRight}},
      {"hat", JoystickSnapshot{{}, SDL_HAT_RIGHTUP, {}}, V{isUp, isRight}},
      {"buttons 0 and 2", JoystickSnapshot{{}, SDL_HAT_CENTERED, {true, false, true}}, V{IsButton(1), IsButton(3)}},
      {"at most 32 buttons", JoystickSnapshot{{}, SDL_HAT_CENTERED, all}, allButtons},
  };
  for (const Case& c : cases) {
    StateSet s{};
    MapJoystick(c.j, s);
    EXPECT_EQ(On(s), c.states) << c.what;
    // Byte 4 holds states 32 to 39, and 0xF0 masks its upper four. A button beyond the 32nd that
    // was let through would show up here.
    EXPECT_EQ(s[4] & 0xF0, 0) << "states 36..39 stay clear";
  }
}

TEST(SdlInput, RealKeysThroughTheKeyTableOnlyWhileFocused) {
  sdl_test::PrepareSdl();
  std::string error;
  auto platform = CreateSdlPlatform(&error);
  if (!platform) GTEST_SKIP() << "no display: " << error;
  // Borrowed: the platform owns the input object and must outlive this pointer.
  auto* input = static_cast<SdlInput*>(platform->input.get());
  // Not shown yet: never active, nothing reported.
  input->Update();
  EXPECT_EQ(On(input->States()), std::vector<int>{});
  ASSERT_TRUE(platform->display->ChangeWindowMode(320, 240));
  SDL_Window* window = static_cast<SdlDisplay*>(platform->display.get())->Window();
  // Slots count from 0, so index 2 is the third one, called slot 3 in the message below.
  input->SetKeyAssign(IsButton(3), 2, 'G');
  WindowEvent e;
  // Drains the queue and drops the events. SDL brings its focus and keyboard state up to date
  // while events are pumped, so every wait below pumps before it looks.
  auto pump = [&] {
    while (platform->window->PollEvent(e)) {
    }
  };
  // The window is alone on its server: it takes the focus once mapped.
  int polls = 0;
  bool focused = sdl_test::WaitUntil([&] {
    pump();
    if (platform->window->IsActive()) return true;
    // Asks on polls 0, 20, 40 and so on, which leaves the server time to answer between requests.
    if (polls++ % 20 == 0) SDL_SetWindowInputFocus(window);
    return false;
  });
  if (!focused) GTEST_SKIP() << "the window never got the focus";
  if (!Xdotool({"keydown", "KP_8", "g"})) GTEST_SKIP() << "xdotool cannot send keys";
  // The keys stay down during the wait, so a slow poll cannot miss them; both states must be on in
  // the same update.
  bool seen = sdl_test::WaitUntil([&] {
    pump();
    input->Update();
    return StateOn(input->States(), isUp) && StateOn(input->States(), IsButton(3));
  });
  // Comes before the check, so the keys are let go whether or not they were seen.
  Xdotool({"keyup", "KP_8", "g"});
  EXPECT_TRUE(seen) << "numeric pad 8 (Up, default table) and G (Button3, slot 3)";
  // Released: the set empties.
  EXPECT_TRUE(sdl_test::WaitUntil([&] {
    pump();
    input->Update();
    return On(input->States()).empty();
  }));
}

}  // namespace
