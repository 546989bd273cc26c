// Desktop services: whether the game's window can show a box to someone, and
// opening the help page with the desktop's default handler.
#pragma once
#include <memory>
#include <string>

namespace plat {

class IShell {
 public:
  // A started opener of a document, polled without blocking.
  class IOpening {
   public:
    enum class State { Running, Opened, Failed };
    virtual ~IOpening() = default;
    // Running until the opener has ended; then Opened on exit status 0,
    // Failed on any other status or a signal.
    virtual State Poll() = 0;
  };

  virtual ~IShell() = default;
  // Readies the game's window for a box drawn in it (a minimised window is
  // brought back); false where nothing drawn in it can be seen: a video
  // driver that draws nowhere, or an unattended run.
  virtual bool PrepareBoxWindow() = 0;
  // Starts the desktop's opener for a local file; nullptr when the file is
  // missing or no opener could be started.
  virtual std::unique_ptr<IOpening> OpenDocument(const std::string& path) = 0;
};

}  // namespace plat
