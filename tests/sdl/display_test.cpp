// The real window under a (virtual) X server: frames presented at scale 1
// and 2 are read back, full screen shows the display palette letterboxed,
// and window events arrive as virtual-key codes and logical mouse pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/sdl/SdlTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

using plat::DisplaySurface;

struct Frame {
  std::vector<uint8_t> pixels;
  plat::RGBQuad colors[256];
  plat::Image8 image;
  Frame(int w, int h) : pixels(size_t(w) * size_t(h)) {
    for (int i = 0; i < 256; ++i) colors[i] = plat::RGBQuad{uint8_t(255 - i), uint8_t(i * 7), uint8_t(i * 3 + 1), 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x / 3 + y * 5) % 23 + 1);
    image = plat::Image8{pixels.data(), w, h, w, colors};
  }
  uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(image.width) + size_t(x)]; }
};

uint32_t Argb(const plat::RGBQuad& q) { return 0xFF000000u | uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue; }
uint32_t Argb(const plat::PaletteEntry& p) { return 0xFF000000u | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue; }

class SdlDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read-back needs a real display server (./test provides a virtual one).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display server";
    sdl_test::PrepareSdl();
    Open(nullptr);
  }
  void Open(const char* renderDriver) {
    platform.reset();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    std::string error;
    platform = plat::sdl::CreateSdlPlatform(&error);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    if (!platform) GTEST_SKIP() << "no display: " << error;
    display = static_cast<plat::sdl::SdlDisplay*>(platform->display.get());
    display->SetPacing(false);
  }
  // Output pixels of what the window shows now.
  std::vector<uint32_t> Shown(int& w, int& h) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(display->ReadBack(px, w, h));
    return px;
  }
  std::unique_ptr<plat::Platform> platform;
  plat::sdl::SdlDisplay* display = nullptr;
};

TEST_F(SdlDisplayTest, WindowedFramesAtScaleOneAndTwoShowTheirOwnColourTable) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(display->ChangeWindowMode(scale * 320, scale * 240));
    EXPECT_FALSE(display->IsFullScreen());
    display->ClearBackBuffer();
    display->Flip();
    // Scale 1 copies the bordered 322x242 picture, cut at the surface.
    Frame f(scale == 1 ? 322 : 640, scale == 1 ? 242 : 480);
    display->BltFrame(DisplaySurface::BackBuffer, f.image);
    // Not shown before the flip.
    int w = 0, h = 0;
    std::vector<uint32_t> before = Shown(w, h);
    ASSERT_EQ(w, scale * 320);
    ASSERT_EQ(h, scale * 240);
    EXPECT_EQ(before[0] & 0xFFFFFFu, 0u);  // black; some drivers read back no alpha
    display->Flip();
    std::vector<uint32_t> px = Shown(w, h);
    int bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y) * size_t(w) + size_t(x)] != Argb(f.colors[f.At(x, y)])) ++bad;
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(SdlDisplayTest, FullScreenShowsThePaletteLetterboxedAndFadesWithoutNewFrames) {
  // Without a window manager (a bare virtual server) nobody resizes the X
  // window for full screen, so only the renderer's own output is meaningful:
  // the software renderer keeps it in memory.
  Open("software");
  if (!platform) return;
  ASSERT_TRUE(display->ChangeFullScreenMode(320, 240, 8));
  EXPECT_TRUE(display->IsFullScreen());
  plat::PaletteEntry pal[255];
  for (int i = 0; i < 255; ++i) pal[i] = plat::PaletteEntry{uint8_t(i), uint8_t(200 - i / 2), uint8_t(i ^ 0x55), 0};
  display->UpdatePalette(pal);
  Frame f(322, 242);
  f.pixels[0] = 255;  // entry 255 is the display's own (white)
  display->BltFrame(DisplaySurface::Primary, f.image);  // shown at once, no flip
  int w = 0, h = 0;
  std::vector<uint32_t> px = Shown(w, h);
  ASSERT_GE(w, 320);
  ASSERT_GE(h, 240);
  int s = std::min(w / 320, h / 240);
  int ox = (w - 320 * s) / 2, oy = (h - 240 * s) / 2;
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
  int bad = 0;
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 5) {
      uint8_t i = f.At(x, y);
      uint32_t want = i == 255 ? 0xFFFFFFFFu : Argb(pal[i]);
      // Every output pixel of the integer-scaled block.
      if (at(ox + x * s, oy + y * s) != want || at(ox + x * s + s - 1, oy + y * s + s - 1) != want) ++bad;
    }
  EXPECT_EQ(bad, 0);
  if (oy > 0) {
    EXPECT_EQ(at(w / 2, oy - 1), 0xFF000000u);
  }
  if (ox > 0) {
    EXPECT_EQ(at(ox - 1, h / 2), 0xFF000000u);
  }

  // A fade: only the palette changes, and the picture follows.
  for (int i = 0; i < 255; ++i) pal[i] = plat::PaletteEntry{uint8_t(i / 2), 0, 0, 0};
  display->UpdatePalette(pal);
  px = Shown(w, h);
  EXPECT_EQ(at(ox + 5 * s, oy + 7 * s), Argb(pal[f.At(5, 7)]));
  EXPECT_EQ(at(ox, oy), 0xFFFFFFFFu);

  // And back to a window.
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  EXPECT_FALSE(display->IsFullScreen());
  display->BltFrame(DisplaySurface::BackBuffer, f.image);
  display->Flip();
  px = Shown(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(at(5, 7), Argb(f.colors[f.At(5, 7)]));
}

TEST_F(SdlDisplayTest, SwitchingModeAtTheSameSizeKeepsThePicture) {
  Open("software");
  if (!platform) return;
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  plat::PaletteEntry pal[255];
  for (int i = 0; i < 255; ++i) pal[i] = plat::PaletteEntry{uint8_t(i), 9, 99, 0};
  display->UpdatePalette(pal);  // windowed: kept for full screen, not shown
  Frame f(322, 242);
  display->BltFrame(DisplaySurface::BackBuffer, f.image);
  display->Flip();
  int w = 0, h = 0;
  std::vector<uint32_t> px = Shown(w, h);
  EXPECT_EQ(px[size_t(7) * 320 + 5], Argb(f.colors[f.At(5, 7)]));
  ASSERT_TRUE(display->ChangeFullScreenMode(320, 240, 8));
  px = Shown(w, h);
  int s = std::min(w / 320, h / 240);
  int ox = (w - 320 * s) / 2, oy = (h - 240 * s) / 2;
  EXPECT_EQ(px[size_t(oy + 7 * s) * size_t(w) + size_t(ox + 5 * s)], Argb(pal[f.At(5, 7)]));
}

TEST_F(SdlDisplayTest, PresentationIsPacedByTheDisplay) {
  display->SetPacing(true);
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  Frame f(322, 242);
  const int frames = 20;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    display->BltFrame(DisplaySurface::BackBuffer, f.image);
    display->Flip();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Never faster than the refresh rate (less a tenth when vsync is trusted).
  double least = (frames - 1) * 0.9 / display->RefreshRate() * 0.95;
  EXPECT_GE(seconds, least) << display->RefreshRate() << " Hz";
}

TEST_F(SdlDisplayTest, AnySizeWorksForTheLauncherAndBadSizesAreRefused) {
  ASSERT_TRUE(display->ChangeWindowMode(268, 160));
  Frame f(268, 160);
  display->BltFrame(DisplaySurface::BackBuffer, f.image);
  display->Flip();
  int w = 0, h = 0;
  std::vector<uint32_t> px = Shown(w, h);
  ASSERT_EQ(w, 268);
  ASSERT_EQ(h, 160);
  EXPECT_EQ(px[size_t(159) * 268 + 267], Argb(f.colors[f.At(267, 159)]));
  // A smaller frame leaves the rest as it was; a frame without pixels is ignored.
  Frame small(10, 10);
  display->BltFrame(DisplaySurface::BackBuffer, small.image);
  plat::Image8 none{};
  display->BltFrame(DisplaySurface::BackBuffer, none);
  display->Flip();
  px = Shown(w, h);
  EXPECT_EQ(px[0], Argb(small.colors[small.At(0, 0)]));
  EXPECT_EQ(px[size_t(20) * 268 + 20], Argb(f.colors[f.At(20, 20)]));
  for (auto [bw, bh] : {std::pair{0, 240}, {320, -1}, {100000, 240}}) EXPECT_FALSE(display->ChangeWindowMode(bw, bh));
  EXPECT_EQ(display->Width(), 268);
}

TEST_F(SdlDisplayTest, SaveBmpWritesTheShownFrameAsEightBits) {
  testing_support::TempDir dir;
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  Frame f(322, 242);
  display->BltFrame(DisplaySurface::BackBuffer, f.image);
  display->Flip();
  ASSERT_TRUE(display->SaveBMP(DisplaySurface::BackBuffer, dir / "snap0.bmp"));
  std::vector<uint8_t> b = plat::ReadWholeFile(dir / "snap0.bmp");
  ASSERT_EQ(b.size(), 14u + 40 + 1024 + 320 * 240);
  EXPECT_EQ(b[28], 8);  // bits per pixel
  const uint8_t* table = b.data() + 54;
  const uint8_t* rows = table + 1024;
  uint8_t top = rows[size_t(239) * 320 + 7];  // bottom-up rows
  EXPECT_EQ(top, f.At(7, 0));
  EXPECT_EQ(table[4 * top + 2], f.colors[top].red);
  EXPECT_FALSE(display->SaveBMP(DisplaySurface::Primary, dir / "missing/x.bmp"));
}

TEST_F(SdlDisplayTest, EventsCarryVirtualKeysAndLogicalMousePixels) {
  ASSERT_TRUE(display->ChangeWindowMode(640, 480));
  plat::WindowEvent e;
  while (platform->window->PollEvent(e)) {
  }
  struct Key {
    SDL_Scancode sc;
    SDL_Keycode sym;
    int32_t vk;
  };
  const Key keys[] = {{SDL_SCANCODE_KP_8, SDLK_KP_8, plat::VK_NUMPAD8}, {SDL_SCANCODE_H, SDLK_h, 'H'},
                      {SDL_SCANCODE_F4, SDLK_F4, plat::VK_F4}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, plat::VK_RETURN}};
  for (const Key& k : keys) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = k.sc;
    ev.key.keysym.sym = k.sym;
    ev.key.windowID = SDL_GetWindowID(display->Window());
    SDL_PushEvent(&ev);
    bool got = false;
    // (Keys pressed for real by another test may arrive as well.)
    while (platform->window->PollEvent(e)) got |= e.type == plat::WindowEvent::KeyDown && e.vk == k.vk;
    EXPECT_TRUE(got) << k.vk;
  }
  // The window stretched by the user to twice its size: the mouse still
  // reports logical pixels of the 320x240 picture.
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  SDL_SetWindowSize(display->Window(), 640, 480);
  SDL_Delay(50);
  while (platform->window->PollEvent(e)) {
  }
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(display->Window());
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 101;
  click.button.y = 61;
  SDL_PushEvent(&click);
  bool clicked = false;
  while (platform->window->PollEvent(e))
    if (e.type == plat::WindowEvent::MouseDown) {
      EXPECT_EQ(e.button, 1);
      EXPECT_EQ(e.x, 50);
      EXPECT_EQ(e.y, 30);
      clicked = true;
    }
  EXPECT_TRUE(clicked);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  bool sawQuit = false;
  while (platform->window->PollEvent(e)) sawQuit |= e.type == plat::WindowEvent::Quit;
  EXPECT_TRUE(sawQuit);
}

}  // namespace
