// The desktop platform on SDL2: one window with an 8-bit presentation path,
// keyboard and game controllers, a 64-channel software mixer, FreeType text
// and the desktop's message boxes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace plat::sdl {

// Creates the window (hidden until the first mode change) and every component.
// nullptr and a reason in *error when the video system cannot start.
std::unique_ptr<plat::Platform> CreateSdlPlatform(std::string* error);

// Receives the platform's one-line diagnostics ("ERR:..."); stderr by default.
using LogHook = std::function<void(const std::string&)>;
void SetLogHook(LogHook hook);
void Log(const std::string& line);

}  // namespace plat::sdl
