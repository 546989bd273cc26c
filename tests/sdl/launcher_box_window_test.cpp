// A message box drawn in the real window (where the system has no box of
// its own): the window shows the box at its size, answers a click or a key,
// and gets the launcher's size back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/K5GL2DEngineUnit.h"
#include "platform/Cp932.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"
#include "shell/LauncherMessageBox.h"
#include "tests/sdl/SdlTestEnv.h"

namespace {

// Queues one synthetic event for the window. The type decides which member of the event union is
// filled: a key event ignores x and y, and anything else is treated as a left button event. SDL
// copies the event into its queue, so the local variable may go.
void Push(SDL_Window* w, Uint32 type, int x, int y, SDL_Keycode sym = 0, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN) {
  SDL_Event ev{};
  ev.type = type;
  if (type == SDL_KEYDOWN) {
    ev.key.windowID = SDL_GetWindowID(w);
    ev.key.keysym.sym = sym;
    ev.key.keysym.scancode = sc;
  } else {
    ev.button.windowID = SDL_GetWindowID(w);
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
  }
  SDL_PushEvent(&ev);
}

TEST(LauncherBoxInTheWindow, ShowsTheBoxAnswersAClickOrEnterAndGivesTheWindowBack) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display server";
  sdl_test::PrepareSdl();
  std::string error;
  auto platform = plat::sdl::CreateSdlPlatform(&error);
  if (!platform) GTEST_SKIP() << "no display: " << error;
  // The renderer belongs to the platform, but the drawing code keeps the pointer globally. The
  // last line of the test clears it before the platform is destroyed.
  k5::SetTextRenderer(platform->text.get());
  auto* display = static_cast<plat::sdl::SdlDisplay*>(platform->display.get());
  display->SetPacing(false);
  ASSERT_TRUE(display->ChangeWindowMode(268, 160));
  SDL_Window* w = display->Window();

  TLauncherMessageBox box(*platform);
  int waits = 0, shownW = 0, shownH = 0;
  std::vector<uint32_t> shown;
  // ShowInWindow blocks until there is an answer, so the test acts from inside its loop through
  // this hook. On the first wait the box is already drawn: its pixels are copied, then "no" is
  // clicked at its centre.
  box.beforeWait = [&] {
    if (++waits == 1) {
      ASSERT_TRUE(display->ReadBack(shown, shownW, shownH));
      TControl* no = box.Panel().Find("no");
      ASSERT_NE(no, nullptr);
      Push(w, SDL_MOUSEBUTTONDOWN, no->x + no->w / 2, no->y + no->h / 2);
      Push(w, SDL_MOUSEBUTTONUP, no->x + no->w / 2, no->y + no->h / 2);
    } else if (waits > 500) {
      // After 500 waits Escape ends the box. The check on waits below then reports the failure,
      // even if the answer happens to match.
      Push(w, SDL_KEYDOWN, 0, 0, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);  // never hang
    }
  };
  EXPECT_EQ(box.ShowInWindow(plat::Cp932("確認"), plat::Cp932("ハイスコアをクリアしますか？"), TLauncherMessageBox::Buttons::YesNo),
            TLauncherMessageBox::Answer::No);
  EXPECT_LT(waits, 500);
  EXPECT_EQ(shownW, box.Width());
  EXPECT_EQ(shownH, box.Height());
  EXPECT_EQ(std::string(SDL_GetWindowTitle(w)), "確認");
  // The face colour of the launcher around the text, the button's black frame.
  ASSERT_EQ(shown.size(), size_t(shownW) * size_t(shownH));
  // Index width + 1 is the pixel at x = 1, y = 1, inside the box's corner. The mask drops the top
  // byte, leaving only the colour to compare.
  EXPECT_EQ(shown[size_t(shownW) + 1] & 0xFFFFFF, 0xD4D0C8u);
  TControl* yes = box.Panel().Find("yes");
  ASSERT_NE(yes, nullptr);
  // The middle of the button's top row, where the frame is drawn and no caption gets in the way.
  EXPECT_EQ(shown[size_t(yes->y) * size_t(shownW) + size_t(yes->x + yes->w / 2)] & 0xFFFFFF, 0u);
  // Back at the launcher's size.
  EXPECT_EQ(display->Width(), 268);
  EXPECT_EQ(display->Height(), 160);

  waits = 0;
  // The same box object is shown a second time, so the counter restarts and the hook is replaced.
  // The old hook would click "no" again.
  box.beforeWait = [&] {
    if (++waits == 1) Push(w, SDL_KEYDOWN, 0, 0, SDLK_RETURN, SDL_SCANCODE_RETURN);
    else if (waits > 500) Push(w, SDL_KEYDOWN, 0, 0, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  };
  EXPECT_EQ(box.ShowInWindow("", plat::Cp932("そのキーは登録できません。"), TLauncherMessageBox::Buttons::YesNo),
            TLauncherMessageBox::Answer::Yes)
      << "Enter answers the first button";
  EXPECT_LT(waits, 500);
  k5::SetTextRenderer(nullptr);
}

}  // namespace
