// Desktop services: SDL message boxes and the desktop's default handler.
#pragma once
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/sdl/SdlContext.h"

namespace plat::sdl {

class SdlShell : public IShell {
 public:
  explicit SdlShell(SdlContext& ctx) : ctx_(ctx) {}
  Answer MessageBox(const std::string& caption, const std::string& text, Buttons buttons, Icon icon) override;
  bool OpenDocument(const std::string& path) override;

 private:
  SdlContext& ctx_;
};

// Starts argv[0] with the given arguments, detached, without a shell; true
// when the program could be executed.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace plat::sdl
