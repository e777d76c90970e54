#pragma once

// What the template tests share: a sheet solved as the window solves it, a
// scratch folder, and the output of a program run through the shell.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fpu.h"
#include "pane_sheet.h"
#include "solve_arc.h"
#include "template_drawing.h"

namespace drawing_test {

class TSilentDialogs final : public IArcDialogs {
 public:
  void ShowInformation(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

inline TPaneSheet SheetOf(const TArcValues& given, const TSheetOptions& options) {
  ResetFpu();
  TArcValues solved = given;
  TSilentDialogs dialogs;
  EXPECT_EQ(SolveArc(solved, dialogs), TSolveResult::Solved);
  return ComputePaneSheet(given, solved, options);
}

inline const TTemplateInfo kInfo{"2026-12-16", "bentcalc 1.0.0"};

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

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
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
