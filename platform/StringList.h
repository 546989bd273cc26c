// Text splitting as the game's string lists do it, over CP932 bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Lines separated by CR, LF or CR LF; a final line without terminator is kept,
// nothing is added after a final terminator. A NUL byte ends the text.
std::vector<std::string> SplitLines(std::string_view text);

// Comma text: entries separated by commas; an unquoted entry also ends at the
// first byte <= ' '; blanks and control bytes around entries are skipped; a
// double-quoted entry may hold commas and blanks, "" standing for one quote;
// two commas in a row give an empty entry. A NUL byte ends the text.
std::vector<std::string> SplitCommaText(std::string_view text);

// Joins lines with CR LF after each, as a saved text file.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

}  // namespace plat
