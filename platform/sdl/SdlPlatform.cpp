/*
 * Builds the SDL platform step by step and routes its log lines. CreateSdlPlatform starts SDL,
 * makes the window and renderer, then constructs the components, several of which are given the
 * one SdlContext inside the platform object. Log and SetLogHook share the hook under one mutex, so
 * lines may come from different threads.
 */
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/Cp932.h"
#include "platform/sdl/FtText.h"
#include "platform/sdl/SdlContext.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlShell.h"
#include "platform/sdl/SdlSound.h"

namespace plat::sdl {
namespace {

std::mutex gLogMutex;
LogHook gLogHook;

// Owns SDL and the shared context; takes the components down before them.
struct SdlPlatform : Platform {
  SdlContext ctx;
  // The component pointers belong to the base class, which is destroyed after ctx. Resetting them
  // here lets their destructors still use ctx, the window and SDL.
  ~SdlPlatform() override {
    shell.reset();
    text.reset();
    input.reset();
    sound.reset();
    display.reset();
    window.reset();
    clock.reset();
    if (ctx.renderer) SDL_DestroyRenderer(ctx.renderer);
    if (ctx.window) SDL_DestroyWindow(ctx.window);
    SDL_Quit();
  }
};

}  // namespace

void SetLogHook(LogHook hook) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLogHook = std::move(hook);
}

void Log(const std::string& line) {
  // The lock is held while the hook runs, so a hook must not call Log or SetLogHook itself: the
  // mutex is not recursive.
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gLogHook) gLogHook(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

std::unique_ptr<plat::Platform> CreateSdlPlatform(std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<plat::Platform> {
    if (error) *error = why;
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "sidebrawl");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
  // From here an early return destroys p, which takes down whatever exists so far and quits SDL.
  // The error text has already been copied by then.
  auto p = std::make_unique<SdlPlatform>();
  // Controllers are optional: without the subsystem the keyboard still works.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
  p->ctx.window = SDL_CreateWindow("二代目 Rimoka", SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_HIDDEN);
  if (!p->ctx.window) return fail(SDL_GetError());
  p->ctx.renderer = SDL_CreateRenderer(p->ctx.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!p->ctx.renderer) p->ctx.renderer = SDL_CreateRenderer(p->ctx.window, -1, SDL_RENDERER_SOFTWARE);
  if (!p->ctx.renderer) return fail(SDL_GetError());
  // Keys are read as keys: no input-method composition may swallow them.
  SDL_StopTextInput();
  p->clock = std::make_unique<SystemClock>();
  p->window = std::make_unique<SdlWindow>(p->ctx);
  p->display = std::make_unique<SdlDisplay>(p->ctx);
  p->sound = std::make_unique<SdlSound>();
  p->input = std::make_unique<SdlInput>(p->ctx);
  p->text = std::make_unique<FtTextRenderer>();
  p->shell = std::make_unique<SdlShell>(p->ctx);
  return p;
}

}  // namespace plat::sdl
