// Desktop services: the system's message box and opening the help page.
#pragma once
#include <string>

namespace plat {

class IShell {
 public:
  enum class Buttons { Ok, YesNo };
  enum class Icon { Information, Error };
  // Unavailable: the system could not show a box (no answer was given).
  enum class Answer { Ok, Yes, No, Unavailable };

  virtual ~IShell() = default;
  // Shows a modal box and waits for its answer; texts are CP932.
  virtual Answer MessageBox(const std::string& caption, const std::string& text, Buttons buttons, Icon icon) = 0;
  // Opens a local file with the desktop's default handler; false on failure.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace plat
