#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "cli/console.h"

namespace {

// What the session changed, for the destructor and for the Ctrl+C handler
// (which Windows runs on a thread of its own).
std::atomic<UINT> gSavedOutputCp{0};
std::atomic<bool> gOutputCpChanged{false};
std::atomic<DWORD> gSavedErrMode{0};
std::atomic<bool> gErrModeChanged{false};

void RestoreConsole() {
  if (gOutputCpChanged.exchange(false)) SetConsoleOutputCP(gSavedOutputCp);
  if (gErrModeChanged.exchange(false)) {
    SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), gSavedErrMode);
  }
}

// Restores the console and lets the default handler end the process.
BOOL WINAPI RestoreOnBreak(DWORD) {
  RestoreConsole();
  return FALSE;
}

// GetConsoleMode succeeds only on a console: not on a pipe, a file or NUL
// (which _isatty takes for a terminal).
bool IsConsole(DWORD stdHandle, DWORD* mode = nullptr) {
  DWORD ignored = 0;
  return GetConsoleMode(GetStdHandle(stdHandle), mode != nullptr ? mode : &ignored) != 0;
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.pop_back();  // the terminating zero
  return bytes;
}

}  // namespace

TConsoleSession::TConsoleSession() {
  // The C runtime's text mode would write "\n" as "\r\n" and stop reading at a
  // Ctrl+Z: the streams carry the bytes the program means, as on Linux.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
    const UINT cp = GetConsoleOutputCP();
    if (cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
      gSavedOutputCp = cp;
      gOutputCpChanged = true;
    }
  }
  DWORD errMode = 0;
  if (IsConsole(STD_ERROR_HANDLE, &errMode) && !(errMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
      SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE),
                     errMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    gSavedErrMode = errMode;
    gErrModeChanged = true;
  }
  if (gOutputCpChanged || gErrModeChanged) SetConsoleCtrlHandler(RestoreOnBreak, TRUE);
}

TConsoleSession::~TConsoleSession() {
  // Everything written while the console still reads UTF-8.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  RestoreConsole();
  SetConsoleCtrlHandler(RestoreOnBreak, FALSE);
}

std::vector<std::string> TConsoleSession::Arguments(int, char**) const {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

bool TConsoleSession::StdoutIsTerminal() const {
  return IsConsole(STD_OUTPUT_HANDLE);
}

bool TConsoleSession::StderrIsTerminal() const {
  return IsConsole(STD_ERROR_HANDLE);
}
