// Desktop services on SDL: the window's visibility for boxes drawn in it, and
// the desktop's default handler started without a shell.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/sdl/SdlContext.h"

namespace plat::sdl {

class SdlShell : public IShell {
 public:
  explicit SdlShell(SdlContext& ctx) : ctx_(ctx) {}
  bool PrepareBoxWindow() override;
  // xdg-open with the absolute path as its one argument (gio open where
  // xdg-open cannot be started).
  std::unique_ptr<IOpening> OpenDocument(const std::string& path) override;

 private:
  SdlContext& ctx_;
};

// Whether a video driver shows its windows on a screen.
bool DriverHasScreen(const char* driver);

// Starts argv[0] (looked up on PATH) with the given arguments, without a
// shell, in a session of its own, standard input and output on /dev/null;
// nullptr when the program cannot be executed.
std::unique_ptr<IShell::IOpening> Spawn(const std::vector<std::string>& argv);

}  // namespace plat::sdl
