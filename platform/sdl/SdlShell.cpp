/*
 * Shows message boxes and hands documents to the desktop's opener programs. OpenDocument makes the
 * path absolute and passes it to SpawnDetached, which forks twice and waits only until the program
 * has been executed or has failed to, not until it ends.
 */
#include "platform/sdl/SdlShell.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace plat::sdl {
namespace {

// Unattended runs (tests driving the real window) never block on a dialog.
bool DialogsDisabled() { return std::getenv("SIDEBRAWL_NO_DIALOGS") != nullptr; }

SDL_Window* Parent(const SdlContext& ctx) { return ctx.shown ? ctx.window : nullptr; }

}  // namespace

IShell::Answer SdlShell::MessageBox(const std::string& caption, const std::string& text, Buttons buttons,
                                   Icon icon) {
  if (DialogsDisabled()) return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  // The box data keeps bare pointers into c and t, so both strings must live until the box has
  // closed.
  std::string c = Cp932ToUtf8(caption), t = Cp932ToUtf8(text);
  const SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
  };
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
  };
  SDL_MessageBoxData data{};
  data.flags = (icon == Icon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
               SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = Parent(ctx_);
  data.title = c.c_str();
  data.message = t.c_str();
  data.numbuttons = buttons == Buttons::YesNo ? 2 : 1;
  data.buttons = buttons == Buttons::YesNo ? yesNo : ok;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return Answer::Unavailable;
  if (buttons == Buttons::Ok) return Answer::Ok;
  // Closed without a button (-1): as "no".
  return pressed == 1 ? Answer::Yes : Answer::No;
}

bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The grandchild reports a failed exec through a close-on-exec pipe; the
  // child exits at once so that no zombie is left.
  int fds[2];
  // After a successful exec the write end closes by itself and the parent reads end of file (n ==
  // 0). A missing program makes the grandchild write ENOENT, so n is sizeof err and the result is
  // false.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    // A new session separates the program from the caller's controlling terminal.
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
      }
      execvp(argv[0], argv.data());
      int err = errno;
      ssize_t w = write(fds[1], &err, sizeof err);
      (void)w;
      // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise be run or flushed a second time.
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  // The parent's own copy of the write end has to go, or the read below would never see end of
  // file.
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    n = read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool SdlShell::OpenDocument(const std::string& path) {
  if (!FileExists(path)) return false;
  std::string p = path;
  if (p.empty() || p[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    p = std::string(cwd) + "/" + p;
  }
  // An absolute path can never be taken for an option.
  if (SpawnDetached({"xdg-open", p})) return true;
  // Reached only when xdg-open could not be started; a failure it reports through its own exit
  // status is not seen here.
  return SpawnDetached({"gio", "open", p});
}

}  // namespace plat::sdl
