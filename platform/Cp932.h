// CP932 (Shift-JIS, Windows) byte strings: the form of every text inside the game.
// Conversion to Unicode happens only to draw; source literals are UTF-8 and are
// turned into CP932 by Cp932(). Both directions use a compiled-in table (the C
// library's "CP932" mapping), so no text depends on the machine's converters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// True for a byte that starts a double-byte character.
constexpr bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// UTF-8 to CP932. A character CP932 lacks, or bytes that are not well-formed
// UTF-8, become one '?' (with the continuation bytes after them); Unicode tag
// characters (U+E0000-U+E007F) are left out.
std::string Cp932(std::string_view utf8);
// CP932 to UTF-8; each byte that starts no character (a lead byte with a bad or
// missing trail byte too) becomes U+FFFD, and the next byte is read afresh.
std::string Cp932ToUtf8(std::string_view cp932);
// CP932 to UTF-32 code points, tolerant of broken bytes like Cp932ToUtf8.
std::u32string Cp932ToUtf32(std::string_view cp932);

// Upper-cases ASCII letters only; a trail byte of a double-byte character is never changed.
std::string UpperAscii(std::string_view cp932);
// Case-insensitive (ASCII) comparison of CP932 strings, trail bytes compared as they are.
bool SameTextAscii(std::string_view a, std::string_view b);
// Compares as unsigned bytes after ASCII upper-casing; <0, 0, >0.
int CompareTextAscii(std::string_view a, std::string_view b);

// Position after the last '\' or '/' that is not a trail byte (0 when none).
size_t FileNameStart(std::string_view cp932path);
// The file-name part of a path (folders dropped), trail-byte aware.
std::string ExtractFileName(std::string_view cp932path);
// The folder part of a path including its trailing separator.
std::string ExtractFilePath(std::string_view cp932path);

}  // namespace plat
