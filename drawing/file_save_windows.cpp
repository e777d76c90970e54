// Saving a file as a careful editor does, on Windows: through a temporary
// file beside the target, then ReplaceFileW (which keeps the old file's
// attributes and security) or, for a new file, MoveFileExW.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "drawing/template_file.h"
#include "drawing/template_file_detail.h"

namespace {

// Every failure leaves as a CannotWrite ETemplateFile whose message names the path as the caller
// gave it.
[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw ETemplateFile(ETemplateFile::TKind::CannotWrite, "cannot write '" + path + "': " + reason);
}

// A first call with no buffer gives the UTF-16 length, and the second fills a string of that size.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// The reasons as the C library words them elsewhere.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    // Any other code is shown by its number.
    default:
      return "Windows error " + std::to_string(error);
  }
}

// A slash at 0 keeps the root; a bare name gives ".", so the temporary goes in the current folder.
std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

namespace template_detail {

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::function<void()>& beforeRename) {
  const std::wstring file = Wide(path);
  // A missing file and one whose attributes cannot be read are both treated as new.
  const DWORD attributes = GetFileAttributesW(file.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    CannotWrite(path, "not a regular file");
  }
  // Refused here, before a temporary exists, so nothing is left beside the file.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    CannotWrite(path, "the file is write-protected (no permission to write it)");
  }

  static std::atomic<unsigned> counter{0};
  std::wstring temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Names come from the process id and a counter shared by all calls. An existing name moves on to
  // the next number, up to 100 tries, and any other error stops the loop at once.
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Folder(file) + L"\\.bentcalc-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter++);
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Creating the temporary was denied while the target exists, so the folder refuses new files
    // even though a plain write to the file might work.
    if (exists && error == ERROR_ACCESS_DENIED) {
      CannotWrite(path,
                  "the file may be written but its folder may not (Permission denied): the "
                  "save writes a new file beside the old one");
    }
    CannotWrite(path, Reason(error));
  }
  DWORD error = 0;
  while (!bytes.empty() && error == 0) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so at most 1 << 30 bytes go per call. A call that writes
    // nothing ends the loop.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
    }
    bytes.remove_prefix(written);
  }
  // The data is flushed before the close, so it is on disk before any name points at it.
  if (error == 0 && !FlushFileBuffers(handle)) error = GetLastError();
  if (!CloseHandle(handle) && error == 0) error = GetLastError();
  // beforeRename runs only once the temporary is complete and closed, just before it takes the
  // target's place.
  if (error == 0 && beforeRename) beforeRename();
  if (error == 0) {
    // Without MOVEFILE_REPLACE_EXISTING, a file that appeared after the attribute check makes the
    // move fail instead of being overwritten.
    const bool moved =
        exists ? ReplaceFileW(file.c_str(), temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) error = GetLastError();
  }
  // The temporary is deleted before the throw on any failure.
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    CannotWrite(path, Reason(error));
  }
}

}  // namespace template_detail

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  template_detail::WriteFileAtomically(path, bytes, {});
}
