#pragma once

// What the tests of the template files share: a scratch folder, and the
// output of a program run through the shell (the independent readers).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/utf8_path.h"
#include "tests/drawing/drawing_test_support.h"

namespace drawing_test {

// A folder of its own for each test, removed afterwards.
class TScratch {
 public:
  TScratch() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    dir_ = std::filesystem::temp_directory_path() /
           ("bentcalc-drawing-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& Dir() const { return dir_; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path dir_;
};

// A comma-decimal locale for the process: de_DE.UTF-8 if the system has it,
// otherwise compiled into folder with localedef (Debian's locales package).
// False when neither works.
inline bool SetGermanLocale(const std::string& folder) {
#ifdef _WIN32
  // The Windows C runtime names its locales by language and country.
  (void)folder;
  return std::setlocale(LC_ALL, "de-DE") != nullptr ||
         std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
#else
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) return true;
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", folder.c_str(), 1);
  const bool set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return set;
#endif
}

inline constexpr const char kNoGermanLocale[] =
    "no de_DE.UTF-8 locale, and localedef could not make one (install Debian's locales "
    "package): the comma-decimal case is not shown";

// The path is UTF-8 text, as the programs take it (a Chinese name on Windows too).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The standard output of a shell command; fails the test on a non-zero status.
inline std::string Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// The lines of a text, each split at blanks.
inline std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> record;
    std::string word;
    while (words >> word) record.push_back(word);
    if (!record.empty()) records.push_back(record);
  }
  return records;
}

}  // namespace drawing_test
