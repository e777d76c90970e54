/*
 * Starts the program with CreateProcessW: the UTF-8 arguments are widened and quoted into one
 * command line, and the three standard handles are files opened as inheritable and passed through
 * the startup record. It waits without a time limit, takes the exit code and closes each handle it
 * opened, giving -1 when a file cannot be opened, the process cannot start or its code cannot be
 * read.
 */
#include <windows.h>

#include "tests/cli/run_program.h"

namespace {

// A first call measures the wide length and a second converts into a string of that size; empty
// input returns early, so a zero length never reaches the API.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

// One argument as the C runtime's command-line parser reads it back: quoted
// when empty or holding blanks or quotes, a quote escaped, and the backslashes
// before a quote (or before the closing one) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// Opening for write creates or truncates the file; opening for read fails on a missing file with
// INVALID_HANDLE_VALUE, which makes the run return -1.
HANDLE OpenInheritable(const std::wstring& name, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& in, const std::filesystem::path& out,
               const std::filesystem::path& err) {
  std::wstring line;
  AppendQuoted(line, program.wstring());
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  // No handle at all for a closed standard output.
  const HANDLE handles[3] = {OpenInheritable(in.empty() ? L"NUL" : in.wstring(), false),
                             out.empty() ? nullptr : OpenInheritable(out.wstring(), true),
                             OpenInheritable(err.wstring(), true)};
  int status = -1;
  if (handles[0] != INVALID_HANDLE_VALUE && handles[1] != INVALID_HANDLE_VALUE &&
      handles[2] != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    PROCESS_INFORMATION process{};
    // The child inherits the handles only because inheritance is TRUE both here and in their
    // security attributes.
    if (CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process)) {
      DWORD code = 0;
      if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
          GetExitCodeProcess(process.hProcess, &code)) {
        status = static_cast<int>(code);
      }
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  for (HANDLE h : handles) {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
  return status;
}
