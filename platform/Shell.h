// Desktop services: message boxes and opening the help page.
#pragma once
#include <string>

namespace plat {

class IShell {
 public:
  virtual ~IShell() = default;
  // Yes/no question; texts are CP932. True for yes.
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
  // An error shown to the user (also always written to standard error).
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // A plain message with an OK button.
  virtual void ShowMessage(const std::string& caption, const std::string& text) { ShowError(caption, text); }
  // Opens a local file with the desktop's default handler; false on failure.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace plat
