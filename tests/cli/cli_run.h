#pragma once

// What the command line's tests share: the whole tool run in memory, and a
// JSON text read by the build machine's Python.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/cli/run_program.h"

namespace cli_test {

struct TRun {
  int status = 0;
  std::string out, err;
};

// `bentcalc-cli ARGS`, its standard input the text input.
inline TRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  TRun run;
  run.status = RunCommandLine(args, in, out, err, false);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Python's json module on the text, then the checks (Python statements on the
// parsed object d), with scratch files in dir; true when it read it and every
// assert held. What Python wrote to its standard error fails the test.
inline bool PythonAccepts(const std::filesystem::path& dir, const std::string& json,
                          const std::string& checks) {
  const std::string jsonPath = (dir / "out.json").string();
  const std::string scriptPath = (dir / "check.py").string();
  std::ofstream(jsonPath, std::ios::binary) << json;
  std::ofstream(scriptPath, std::ios::binary)
      << "import json, math, sys\n"
         "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      << checks;
  const int status =
      RunProgram("/usr/bin/python3", {scriptPath, jsonPath}, "", dir / "out", dir / "err");
  std::ifstream err(dir / "err");
  std::stringstream text;
  text << err.rdbuf();
  EXPECT_EQ(text.str(), "");
  return status == 0;
}

}  // namespace cli_test
