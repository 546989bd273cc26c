// State shared by the SDL components of one platform: the window, its
// renderer, and the components that react to window events.
#pragma once
#include <SDL.h>

namespace plat::sdl {

class SdlDisplay;
class SdlInput;

struct SdlContext {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SdlDisplay* display = nullptr;  // re-shows the frame when the window is exposed
  SdlInput* input = nullptr;      // opens and closes hot-plugged controllers
  bool focused = false;
  bool shown = false;
};

}  // namespace plat::sdl
