// Utilities: file, text and run-log functions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kRunLog = "RIMLOG.txt";

// Reads exactly size bytes at offset of fileName into buffer; throws
// plat::EInOutError when the file is missing or too short.
void ReadFileBlock(void* buffer, int32_t size, const std::string& fileName, int32_t offset);
// Lines of TextDir + the file-name part of name; throws plat::EFOpenError when missing.
std::vector<std::string> LoadTextList(const std::string& name);
// Appends text + CR LF to ExePath + fileName, creating the file. Never throws:
// a line that cannot be written is dropped (said once on standard error).
void WriteLog(const std::string& text, const std::string& fileName = kRunLog);
