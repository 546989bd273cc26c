#include "platform/sdl/SdlShell.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"

extern char** environ;

namespace plat::sdl {
namespace {

// Unattended runs (tests driving the real window) never block on a box.
bool DialogsDisabled() { return std::getenv("SIDEBRAWL_NO_DIALOGS") != nullptr; }

class ChildOpening : public IShell::IOpening {
 public:
  explicit ChildOpening(pid_t pid) : pid_(pid) {}
  State Poll() override {
    if (state_ != State::Running) return state_;
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return state_;
    // Reaped elsewhere (r < 0): its status is unknown, so nobody is told of a failure.
    state_ = r < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? State::Opened : State::Failed;
    return state_;
  }

 private:
  pid_t pid_;
  State state_ = State::Running;
};

}  // namespace

bool DriverHasScreen(const char* driver) {
  if (!driver) return false;
  return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

bool SdlShell::PrepareBoxWindow() {
  if (DialogsDisabled() || !ctx_.window || !DriverHasScreen(SDL_GetCurrentVideoDriver())) return false;
  // A window not shown yet is shown by the box's display mode.
  if (SDL_GetWindowFlags(ctx_.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(ctx_.window);
  return true;
}

std::unique_ptr<IShell::IOpening> Spawn(const std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attr);
  // Its own session: a signal to the game's terminal does not reach the browser.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int err = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) return nullptr;
  return std::make_unique<ChildOpening>(pid);
}

std::unique_ptr<IShell::IOpening> SdlShell::OpenDocument(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  std::string p = path;
  if (p.empty() || p[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return nullptr;
    p = std::string(cwd) + "/" + p;
  }
  // An absolute path can never be taken for an option.
  if (auto o = Spawn({"xdg-open", p})) return o;
  return Spawn({"gio", "open", p});
}

}  // namespace plat::sdl
