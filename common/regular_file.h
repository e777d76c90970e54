#pragma once

// Opening a file to read that must be a regular file: a FIFO, a device or a
// socket could keep a reader waiting for ever, a folder has no bytes.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// Opens path into stream (binary) when it names a regular file, following
// links; else leaves stream closed and returns why, in English: "is not a
// regular file (a FIFO, device or socket)", or the system's reason ("Is a
// directory", "No such file or directory"). Empty once opened.
inline std::string OpenRegularFile(const std::filesystem::path& path, std::ifstream& stream) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!error && std::filesystem::is_directory(status)) {
    return std::generic_category().message(EISDIR);
  }
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "is not a regular file (a FIFO, device or socket)";
  }
  stream.open(path, std::ios::binary);
  if (!stream) {
    const int code = errno != 0 ? errno : ENOENT;
    return std::generic_category().message(code);
  }
  return {};
}
