// Included once by each SDL test program: keeps the sanitizer runs about this
// code. The system's D-Bus library (loaded by SDL) keeps a buffer for good,
// and OpenGL drivers, unloaded at exit, leave allocations the leak checker
// cannot attribute; sanitizer builds therefore draw with SDL's software
// renderer, which the presentation path uses in the same way.
#pragma once
#include <SDL.h>

#include <cstdlib>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace sdl_test {

// Environment for a test that opens the SDL platform.
inline void PrepareSdl() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#if defined(__SANITIZE_ADDRESS__)
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);  // or SDL probes OpenGL for the window surface
#endif
}

// Polls until the state is reached; false when it never was. The bound only
// ends the wait on a program that is broken: a loaded machine reaches the
// state later, never the wait's end first.
inline bool WaitUntil(const std::function<bool()>& reached, Uint32 boundMs = 30000) {
  const Uint64 end = SDL_GetTicks64() + boundMs;
  while (!reached()) {
    if (SDL_GetTicks64() >= end) return false;
    SDL_Delay(5);
  }
  return true;
}

}  // namespace sdl_test
