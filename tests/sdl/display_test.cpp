// The real window under a (virtual) X server: frames presented at scale 1
// and 2 are read back, full screen shows each frame in its own colours
// letterboxed and follows palette updates, the index-to-colour conversion
// matches the plain look-up, and window events arrive as virtual-key codes
// and logical mouse pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/Errors.h"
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

// The conversion, whichever form this processor runs, and its scalar form,
// against a plain look-up: every index in every position of a step, widths
// around the step of 64, padded rows, the bytes beside each row untouched,
// and a table that is not opaque.
TEST(ConvertIndices, EqualsThePlainLookUpForEveryWidthAndTable) {
  std::mt19937 rng(5);
  uint32_t opaque[256], seeThrough[256];
  for (int i = 0; i < 256; ++i) {
    opaque[i] = 0xFF000000u | (rng() & 0xFFFFFFu);
    seeThrough[i] = rng();
  }
  const int widths[] = {1, 3, 63, 64, 65, 127, 128, 130, 200, 320, 322, 640};
  for (auto* convert : {&plat::sdl::ConvertIndices, &plat::sdl::ConvertIndicesScalar})
    for (const uint32_t* lut : {opaque, seeThrough})
      for (int w : widths) {
        // 256 rows: every column (each position of a step and of the tail)
        // meets every index; noise beside the rows.
        const int h = 256, srcPitch = w + 7, dstPitch = w + 3;
        std::vector<uint8_t> src(size_t(srcPitch) * h);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(rng());
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) src[size_t(y * srcPitch + x)] = uint8_t(y + x * 37);
        std::vector<uint32_t> dst(size_t(dstPitch) * h, 0x12345678u), want = dst;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) want[size_t(y * dstPitch + x)] = lut[src[size_t(y * srcPitch + x)]];
        convert(src.data(), srcPitch, w, h, lut, dst.data(), dstPitch);
        ASSERT_EQ(dst, want) << "width " << w << (lut == opaque ? " opaque" : " see-through")
                             << (convert == &plat::sdl::ConvertIndices ? "" : " scalar");
      }
}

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

TEST_F(SdlDisplayTest, FullScreenShowsEachFrameInItsColoursLetterboxedAndFadesWithoutNewFrames) {
  // The software renderer keeps its output in memory: what is read back is
  // what was drawn, whatever the X server has shown yet.
  Open("software");
  if (!platform) return;
  ASSERT_TRUE(display->ChangeFullScreenMode(320, 240, 8));
  EXPECT_TRUE(display->IsFullScreen());
  // The palette an earlier mode's fade to black left behind.
  plat::PaletteEntry pal[255];
  for (int i = 0; i < 255; ++i) pal[i] = plat::PaletteEntry{uint8_t(i / 64), 0, 0, 0};
  display->UpdatePalette(pal);
  Frame f(322, 242);
  f.pixels[0] = 255;
  display->BltFrame(DisplaySurface::Primary, f.image);  // shown at once, no flip
  int w = 0, h = 0;
  std::vector<uint32_t> px = Shown(w, h);
  ASSERT_GE(w, 320);
  ASSERT_GE(h, 240);
  int s = std::min(w / 320, h / 240);
  int ox = (w - 320 * s) / 2, oy = (h - 240 * s) / 2;
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
  // Every output pixel of the integer-scaled block, in the frame's own colours.
  auto mismatches = [&](const Frame& shown, auto colourOf) {
    int bad = 0;
    for (int y = 0; y < 240; y += 7)
      for (int x = 0; x < 320; x += 5) {
        uint32_t want = colourOf(shown.At(x, y));
        if (at(ox + x * s, oy + y * s) != want || at(ox + x * s + s - 1, oy + y * s + s - 1) != want) ++bad;
      }
    return bad;
  };
  EXPECT_EQ(mismatches(f, [&](uint8_t i) { return Argb(f.colors[i]); }), 0);
  EXPECT_EQ(at(ox, oy), Argb(f.colors[255]));
  if (oy > 0) {
    EXPECT_EQ(at(w / 2, oy - 1), 0xFF000000u);
  }
  if (ox > 0) {
    EXPECT_EQ(at(ox - 1, h / 2), 0xFF000000u);
  }

  // A fade: only the palette changes (entries 0..254), and the picture follows.
  for (int i = 0; i < 255; ++i) pal[i] = plat::PaletteEntry{uint8_t(i / 2), 0, uint8_t(i), 0};
  display->UpdatePalette(pal);
  px = Shown(w, h);
  EXPECT_EQ(mismatches(f, [&](uint8_t i) { return i == 255 ? Argb(f.colors[255]) : Argb(pal[i]); }), 0);
  EXPECT_EQ(at(ox, oy), Argb(f.colors[255]));

  // The next frame brings its own colours again.
  Frame g(322, 242);
  for (int i = 0; i < 256; ++i) g.colors[i] = plat::RGBQuad{uint8_t(i), uint8_t(i / 3), 77, 0};
  display->BltFrame(DisplaySurface::Primary, g.image);
  px = Shown(w, h);
  EXPECT_EQ(mismatches(g, [&](uint8_t i) { return Argb(g.colors[i]); }), 0);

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
  display->UpdatePalette(pal);  // windowed: not shown
  Frame f(322, 242);
  display->BltFrame(DisplaySurface::BackBuffer, f.image);
  display->Flip();
  int w = 0, h = 0;
  std::vector<uint32_t> px = Shown(w, h);
  EXPECT_EQ(px[size_t(7) * 320 + 5], Argb(f.colors[f.At(5, 7)]));
  // Full screen: the same colours at once.
  ASSERT_TRUE(display->ChangeFullScreenMode(320, 240, 8));
  px = Shown(w, h);
  int s = std::min(w / 320, h / 240);
  int ox = (w - 320 * s) / 2, oy = (h - 240 * s) / 2;
  EXPECT_EQ(px[size_t(oy + 7 * s) * size_t(w) + size_t(ox + 5 * s)], Argb(f.colors[f.At(5, 7)]));
  // A fade there, then back to the window: the frame's own colours again.
  display->UpdatePalette(pal);
  px = Shown(w, h);
  EXPECT_EQ(px[size_t(oy + 7 * s) * size_t(w) + size_t(ox + 5 * s)], Argb(pal[f.At(5, 7)]));
  ASSERT_TRUE(display->ChangeWindowMode(320, 240));
  px = Shown(w, h);
  EXPECT_EQ(px[size_t(7) * 320 + 5], Argb(f.colors[f.At(5, 7)]));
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
  // A file that cannot be written is an error naming the file and the cause.
  try {
    display->SaveBMP(DisplaySurface::Primary, dir / "missing/x.bmp");
    ADD_FAILURE() << "no error for a missing folder";
  } catch (const plat::EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("missing/x.bmp\". No such file or directory"), std::string::npos) << e.what();
  }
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
  ASSERT_TRUE(sdl_test::WaitUntil([&] {
    while (platform->window->PollEvent(e)) {
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(display->Window()), &w, &h);
    return w == 640 && h == 480;
  }));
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
