// The input component on the real window under a (virtual) X server: a key
// tapped between two polls through the X test extension, and game pads
// plugged in and pulled out while frames run, through SDL's virtual
// joysticks, as the key manager sees them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/KeyManager.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/sdl/Xdotool.h"

namespace {

using namespace plat;
using namespace plat::sdl;
using sdl_test::Xdotool;

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    sdl_test::PrepareSdl();
    std::string error;
    // SDL now and then fails to reach the X server again after an earlier
    // platform of this process and falls back to its off-screen driver,
    // whose window never takes the focus: open it again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
      platform.reset();
      platform = CreateSdlPlatform(&error);
      if (!platform || std::string(SDL_GetCurrentVideoDriver()) == "x11") break;
      SDL_Delay(50);
    }
    if (!platform) GTEST_SKIP() << "no display: " << error;
    input = static_cast<SdlInput*>(platform->input.get());
    ASSERT_TRUE(platform->display->ChangeWindowMode(320, 240));
    window = static_cast<SdlDisplay*>(platform->display.get())->Window();
  }
  // Handles the window's events as the main loop does; calls seen for each.
  void Pump(const std::function<void(const WindowEvent&)>& seen = nullptr) {
    WindowEvent e;
    while (platform->window->PollEvent(e))
      if (seen) seen(e);
  }
  // No key assigned to any state: the pads alone drive them.
  void UnassignKeys() {
    for (int state = 0; state < kInputStateCount; ++state)
      for (int slot = 0; slot < kKeySlots; ++slot) input->SetKeyAssign(state, slot, 0);
  }
  // A frame of the game's polling at time t; t moves on by a frame.
  void Frame(TKeyManager& km, int32_t& t) {
    Pump();
    input->Update();
    km.Update(input->States(), t);
    t += 16;
  }
  // Takes the input focus: the window is alone on its server, but refuses
  // the focus until it is mapped, so it is asked again until it has it.
  bool Focus() {
    int polls = 0;
    return sdl_test::WaitUntil([&] {
      Pump();
      if (platform->window->IsActive()) return true;
      if (polls++ % 20 == 0) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
      }
      return false;
    });
  }
  std::unique_ptr<Platform> platform;
  SdlInput* input = nullptr;
  SDL_Window* window = nullptr;
};

TEST_F(SdlInputTest, AKeyTappedBetweenTwoPollsIsHeldAtTheNextAndReleasedAtTheOneAfter) {
  input->SetKeyAssign(IsButton(3), 2, 'Y');  // a key no other test program sends
  bool focused = false, done = false, held = false, releasedAfter = false;
  for (int attempt = 0; attempt < 5 && !done; ++attempt) {
    if (!Focus()) continue;
    focused = true;
    input->Update();
    if (StateOn(input->States(), IsButton(3))) continue;
    // Press and release with no delay between them.
    if (!Xdotool({"key", "--delay", "0", "y"})) GTEST_SKIP() << "xdotool cannot send keys";
    bool down = false, up = false;
    sdl_test::WaitUntil([&] {
      Pump([&](const WindowEvent& e) {
        if (e.vk != 'Y') return;
        if (e.type == WindowEvent::KeyDown) down = true;
        if (e.type == WindowEvent::KeyUp && down) up = true;
      });
      return down && up;
    });
    if (!(down && up) || !platform->window->IsActive()) continue;
    // Both events are in: the key is up again before the poll.
    ASSERT_FALSE(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_Y]);
    input->Update();
    held = StateOn(input->States(), IsButton(3));
    input->Update();
    releasedAfter = !StateOn(input->States(), IsButton(3));
    done = true;
  }
  if (!focused) GTEST_SKIP() << "the window never got the focus";
  ASSERT_TRUE(done) << "the key events never arrived";
  EXPECT_TRUE(held) << "a tap between polls shows as held at the next poll";
  EXPECT_TRUE(releasedAfter) << "and as released at the poll after";
}

// Key events as another keyboard layout sends them (letters moved, the digit
// row shifted): the window's event and the key-press latch give one code, the
// letter by its symbol, any other key by its position.
TEST_F(SdlInputTest, AKeyEventHasOneCodeInTheWindowAndInTheLatch) {
  input->SetActiveOnly(false);  // the latch alone, focused or not
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int32_t vk;
  } cases[] = {
      {SDLK_a, SDL_SCANCODE_Q, 'A'},           // AZERTY: "a" where QWERTY has Q
      {SDLK_q, SDL_SCANCODE_A, 'Q'},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},   // AZERTY's unshifted 1 key
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 97},      // numeric pad 1
      {SDLK_RETURN, SDL_SCANCODE_KP_ENTER, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    input->SetKeyAssign(IsButton(3), 2, c.vk);
    Pump();
    input->Update();
    ASSERT_FALSE(StateOn(input->States(), IsButton(3)));
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event ev{};
      ev.type = type;
      ev.key.windowID = SDL_GetWindowID(window);
      ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.key.keysym.sym = c.sym;
      ev.key.keysym.scancode = c.scancode;
      ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    // (Keys other test programs send on the same server are left out.)
    bool down = false, up = false;
    Pump([&](const WindowEvent& e) {
      if (e.vk != c.vk) return;
      if (e.type == WindowEvent::KeyDown) down = true;
      if (e.type == WindowEvent::KeyUp) up = true;
    });
    EXPECT_TRUE(down && up) << "the window's key events";
    input->Update();
    EXPECT_TRUE(StateOn(input->States(), IsButton(3))) << "the latched press";
    input->Update();
    EXPECT_FALSE(StateOn(input->States(), IsButton(3)));
  }
}

// A virtual game pad with SDL's standard controller layout.
struct Pad {
  int index = -1;
  SDL_Joystick* joystick = nullptr;
  bool Plug() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "sidebrawl test pad";
    index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return false;
    joystick = SDL_JoystickOpen(index);
    return joystick != nullptr;
  }
  void Unplug() {
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
  }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  // The button held let go and the next one held instead.
  void Switch(SDL_GameControllerButton held, SDL_GameControllerButton next) {
    Button(held, false);
    Button(next, true);
  }
  void Axis(SDL_GameControllerAxis a, int16_t v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
};

// One frame as the key manager sees it: direction code, key states of
// buttons 1..8 and the button code, e.g. "D3 B30000000 C0".
std::string Seen(const TKeyManager& km) {
  std::string s = "D" + std::to_string(km.DirCode) + " B";
  for (int i = 0; i < 8; ++i) s += char('0' + km.ButtonState(i));
  return s + " C" + std::to_string(km.ButtonCode);
}

TEST_F(SdlInputTest, PadsPluggedInWhileFramesRunReachTheKeyManagerAndUnpluggingLosesOnlyTheirInput) {
  using A = SDL_GameControllerAxis;
  using B = SDL_GameControllerButton;
  struct Step {
    const char* what;
    std::function<void(Pad& one, Pad& two)> act;
    const char* seen;  // after the frame
  };
  // Key states: 0 up, 1 held, 2 released, 3 pressed; buttons 1 punch, 2 kick,
  // 7 confirm, 8 cancel. Direction codes: 1 up, 3 left, 4 right; button code
  // 0 punch, 1 kick, 31 none.
  const std::vector<Step> steps = {
      {"nothing plugged", [](Pad&, Pad&) {}, "D0 B00000000 C31"},
      {"pad one plugged in", [](Pad& one, Pad&) { ASSERT_TRUE(one.Plug()); }, "D0 B00000000 C31"},
      {"stick full left", [](Pad& one, Pad&) { one.Axis(A::SDL_CONTROLLER_AXIS_LEFTX, -32768); }, "D3 B00000000 C31"},
      {"stick inside the dead zone, d-pad up", [](Pad& one, Pad&) {
         one.Axis(A::SDL_CONTROLLER_AXIS_LEFTX, -1000);
         one.Button(B::SDL_CONTROLLER_BUTTON_DPAD_UP, true);
       }, "D1 B00000000 C31"},
      {"d-pad up let go, A: punch",
       [](Pad& one, Pad&) { one.Switch(B::SDL_CONTROLLER_BUTTON_DPAD_UP, B::SDL_CONTROLLER_BUTTON_A); }, "D0 B30000000 C0"},
      {"A let go, Start: confirm",
       [](Pad& one, Pad&) { one.Switch(B::SDL_CONTROLLER_BUTTON_A, B::SDL_CONTROLLER_BUTTON_START); }, "D0 B20000030 C31"},
      {"Start let go, Back: cancel",
       [](Pad& one, Pad&) { one.Switch(B::SDL_CONTROLLER_BUTTON_START, B::SDL_CONTROLLER_BUTTON_BACK); }, "D0 B00000023 C31"},
      {"Back let go; pad two plugged in, pad one holds A and d-pad right", [](Pad& one, Pad& two) {
         one.Button(B::SDL_CONTROLLER_BUTTON_BACK, false);
         ASSERT_TRUE(two.Plug());
         one.Button(B::SDL_CONTROLLER_BUTTON_A, true);
         one.Button(B::SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
       }, "D4 B30000002 C0"},
      {"pad two: B: kick with punch held", [](Pad&, Pad& two) { two.Button(B::SDL_CONTROLLER_BUTTON_B, true); },
       "D4 B13000000 C20"},
      {"held", [](Pad&, Pad&) {}, "D4 B11000000 C20"},
      {"pad one pulled out mid-play", [](Pad& one, Pad&) { one.Unplug(); }, "D0 B21000000 C31"},
      {"pad two's kick is still held", [](Pad&, Pad&) {}, "D0 B01000000 C31"},
      {"pad one plugged in again", [](Pad& one, Pad&) {
         ASSERT_TRUE(one.Plug());
       }, "D0 B01000000 C31"},
      {"its A presses again", [](Pad& one, Pad&) { one.Button(B::SDL_CONTROLLER_BUTTON_A, true); },
       "D0 B31000000 C20"},
  };
  const int before = input->DeviceCount();
  bool completed = false, focused = false;
  std::vector<std::string> seen;
  for (int attempt = 0; attempt < 5 && !completed; ++attempt) {
    if (!Focus()) continue;
    focused = true;
    Pad one, two;
    TKeyManager km(input);
    // Only the pads: other test programs on the same server send keys.
    UnassignKeys();
    seen.clear();
    bool active = true;
    int32_t t = 0;
    for (const Step& s : steps) {
      s.act(one, two);
      if (HasFatalFailure()) return;
      Frame(km, t);
      active = active && platform->window->IsActive();
      seen.push_back(Seen(km));
    }
    EXPECT_EQ(input->DeviceCount(), before + 2);
    if (one.joystick) one.Unplug();
    if (two.joystick) two.Unplug();
    Pump();
    EXPECT_EQ(input->DeviceCount(), before);
    completed = active;  // a run that lost the focus part way is tried again
  }
  if (!focused) GTEST_SKIP() << "the window never got the focus";
  ASSERT_TRUE(completed) << "the focus was lost in every run";
  ASSERT_EQ(seen.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(seen[i], steps[i].seen) << steps[i].what;
}

}  // namespace

namespace {

TEST_F(SdlInputTest, APlainJoystickWithoutAControllerLayoutDrivesTheKeyManagerToo) {
  // Axes 0 and 1 and hat 0 are the directions; button i is input button i + 1.
  struct Step {
    const char* what;
    std::function<void(SDL_Joystick*)> act;
    const char* seen;
  };
  const std::vector<Step> steps = {
      {"stick right", [](SDL_Joystick* j) { SDL_JoystickSetVirtualAxis(j, 0, 32767); }, "D4 B00000000 C31"},
      {"stick centred, hat up", [](SDL_Joystick* j) {
         SDL_JoystickSetVirtualAxis(j, 0, 0);
         SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_UP);
       }, "D1 B00000000 C31"},
      {"hat centred, button 0: punch", [](SDL_Joystick* j) {
         SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_CENTERED);
         SDL_JoystickSetVirtualButton(j, 0, 1);
       }, "D0 B30000000 C0"},
      {"button 6: confirm", [](SDL_Joystick* j) {
         SDL_JoystickSetVirtualButton(j, 0, 0);
         SDL_JoystickSetVirtualButton(j, 6, 1);
       }, "D0 B20000030 C31"},
      {"button 7: cancel", [](SDL_Joystick* j) {
         SDL_JoystickSetVirtualButton(j, 6, 0);
         SDL_JoystickSetVirtualButton(j, 7, 1);
       }, "D0 B00000023 C31"},
  };
  const int before = input->DeviceCount();
  bool completed = false, focused = false;
  std::vector<std::string> seen;
  for (int attempt = 0; attempt < 5 && !completed; ++attempt) {
    if (!Focus()) continue;
    focused = true;
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 8;
    d.nhats = 1;
    d.name = "sidebrawl test stick";
    int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(index)) << "a plain joystick";
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    TKeyManager km(input);
    UnassignKeys();
    Pump();
    EXPECT_EQ(input->DeviceCount(), before + 1);
    seen.clear();
    bool active = true;
    int32_t t = 0;
    for (const Step& s : steps) {
      s.act(j);
      Frame(km, t);
      active = active && platform->window->IsActive();
      seen.push_back(Seen(km));
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(j);
    Pump();
    input->Update();
    km.Update(input->States(), t);
    seen.push_back(Seen(km));
    EXPECT_EQ(input->DeviceCount(), before);
    completed = active;
  }
  if (!focused) GTEST_SKIP() << "the window never got the focus";
  ASSERT_TRUE(completed) << "the focus was lost in every run";
  ASSERT_EQ(seen.size(), steps.size() + 1);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(seen[i], steps[i].seen) << steps[i].what;
  EXPECT_EQ(seen.back(), "D0 B00000002 C31") << "pulled out: its cancel released";
}

}  // namespace
