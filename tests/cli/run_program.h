#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs program with args, each one argument as it stands (UTF-8, no shell in
// between), its standard input read from in (empty: the null device) and its
// standard output and error written to the files out and err. Returns the exit
// status; -1 when it could not be started or did not exit normally.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& in, const std::filesystem::path& out,
               const std::filesystem::path& err);

// A path from UTF-8 bytes, on every platform.
inline std::filesystem::path Utf8Path(const std::string& bytes) {
  return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}
