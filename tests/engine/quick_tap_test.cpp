// A key pressed and released between two polls of the input component is
// seen by the key manager: pressed at the next poll, released at the one
// after. Driven through the headless input's key table and press latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/KeyMan.h"
#include "platform/Input.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"

namespace {

// Between two polls: "+k" key k goes down, "-k" it comes up, "off"/"on" the
// window loses or regains the foreground.
using Between = std::vector<std::string>;

struct TapCase {
  const char* name;
  int32_t vk;
  std::vector<Between> polls;     // what happens before each poll
  std::vector<uint8_t> expected;  // key state at each poll
};

void Apply(plat::headless::ScriptedInput& in, const std::string& what, int32_t vk) {
  if (what == "off") in.active = false;
  else if (what == "on") in.active = true;
  else if (what == "+k") {
    if (std::find(in.keysDown.begin(), in.keysDown.end(), vk) == in.keysDown.end()) in.keysDown.push_back(vk);
    in.KeyPressed(vk);
  } else if (what == "-k") {
    in.keysDown.erase(std::remove(in.keysDown.begin(), in.keysDown.end(), vk), in.keysDown.end());
  }
}

TEST(QuickTap, KeyManagerSeesEveryPressBetweenPolls) {
  // Key states: 0 up, 1 held, 2 released, 3 pressed. Space is button 1 and
  // Left arrow the second key of Left in the key table.
  const TapCase cases[] = {
      {"tap between two polls", plat::VK_SPACE, {{}, {"+k", "-k"}, {}, {}}, {0, 3, 2, 0}},
      {"two taps between the same polls are one press", plat::VK_SPACE,
       {{}, {"+k", "-k", "+k", "-k"}, {}}, {0, 3, 2}},
      {"held across polls", plat::VK_SPACE, {{}, {"+k"}, {}, {"-k"}, {}}, {0, 3, 1, 2, 0}},
      {"released and pressed again while held stays held", plat::VK_SPACE,
       {{}, {"+k"}, {"-k", "+k"}, {"-k"}}, {0, 3, 1, 2}},
      {"tap while the window is in the background is dropped", plat::VK_SPACE,
       {{}, {"off", "+k", "-k"}, {"on"}, {}}, {0, 0, 0, 0}},
      {"tap of a direction key", plat::VK_LEFT, {{}, {"+k", "-k"}, {}}, {0, 3, 2}},
      {"a key bound to nothing sets nothing", 'Q', {{}, {"+k", "-k"}, {}}, {0, 0, 0}},
      {"a tap before the first poll is not the game's", plat::VK_SPACE, {{"+k", "-k"}, {}, {}}, {0, 0, 0}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::headless::ScriptedInput in;
    TKeyManager km(&in);
    std::vector<uint8_t> states;
    int32_t t = 0;
    for (const Between& between : c.polls) {
      for (const std::string& what : between) Apply(in, what, c.vk);
      in.Update();
      km.Update(in.States(), t);
      t += 16;
      states.push_back(c.vk == plat::VK_LEFT ? km.DirKeyState(0) : km.ButtonState(0));
    }
    EXPECT_EQ(states, c.expected);
  }
}

TEST(QuickTap, LatchKeepsOnlyCodesOfTheKeyTableRange) {
  plat::PressLatch latch;
  for (int32_t vk : {-1, 0, 256, 1000}) latch.Pressed(vk);
  for (int32_t vk : {-1, 0, 1, 255, 256, 1000}) EXPECT_FALSE(latch.Down(vk, false)) << vk;
  latch.Pressed(255);
  latch.Pressed(1);
  EXPECT_TRUE(latch.Down(255, false));
  EXPECT_TRUE(latch.Down(1, false));
  EXPECT_TRUE(latch.Down(7, true)) << "down now";
  latch.Clear();
  EXPECT_FALSE(latch.Down(255, false));
}

}  // namespace
