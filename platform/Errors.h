// Exceptions carry their message as a CP932 byte string, as the game's texts do.
#pragma once
#include <exception>
#include <string>

namespace plat {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// Failure of a file read or write (the original's input/output error).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// Failure to open or create a file stream.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace plat
