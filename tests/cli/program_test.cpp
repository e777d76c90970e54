// Runs the built bentcalc-cli through the shell: real exit statuses, real
// standard streams, standard input for "--csv -".
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Program : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("bentcalc-cli-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the program with the arguments (already shell-quoted) and returns its
  // exit status; out_ and err_ receive its output.
  int RunProgram(const std::string& args, const std::string& stdinFile = "/dev/null",
                 const std::string& environment = "") {
    const std::string command = environment + " '" + BENTCALC_CLI_PATH + "' " + args + " <'" +
                                stdinFile + "' >'" + PathOf("out") + "' 2>'" + PathOf("err") + "'";
    const int raw = std::system(command.c_str());
    out_ = ReadFile(PathOf("out"));
    err_ = ReadFile(PathOf("err"));
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::filesystem::path dir_;
  std::string out_, err_;
};

TEST_F(Program, OneCalculation) {
  EXPECT_EQ(RunProgram("--arc 500 --radius 1000 --thickness 10"), 0);
  EXPECT_EQ(out_,
            "arc=500.000\nchord=494.808\nradius=1000.000\nheight=31.088\ndegrees=28.648\n"
            "radians=0.5000\ncut=497.500\nthickness=10\n");
  EXPECT_EQ(err_, "");
}

TEST_F(Program, PdfTemplateWithoutADisplay) {
#ifndef BENTCALC_HAVE_PDF
  GTEST_SKIP() << "this build has no PDF writer (no Qt Gui)";
#endif
  // No display, no platform chosen: the PDF is painted offscreen, and Qt's
  // notes about its set-up stay off standard error.
  const std::string pdf = PathOf("t.pdf");
  EXPECT_EQ(RunProgram("sheet --chord 1000 --degrees 90 --glass 6+1.52+6 --divisions 8 "
                       "--format json --template '" +
                           pdf + "'",
                       "/dev/null",
                       "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR"),
            0);
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(out_.starts_with("{")) << out_;
  EXPECT_TRUE(ReadFile(pdf).starts_with("%PDF-"));
  std::vector<std::string> names;  // and no temporary file beside it
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"err", "out", "t.pdf"}));
}

TEST_F(Program, ConversionErrorExits4) {
  EXPECT_EQ(RunProgram("--arc 1.2.3"), 4);
  EXPECT_EQ(err_, "'1.2.3' is not a valid floating point value.\n");
}

TEST_F(Program, PointIsTheSeparatorWhateverTheLocale) {
  EXPECT_EQ(RunProgram("--arc 500 --radius 1000.5 --degrees ''", "/dev/null"), 0);
  EXPECT_NE(out_.find("radius=1000.500\n"), std::string::npos);
}

TEST_F(Program, UsageErrorExits64) {
  EXPECT_EQ(RunProgram("--bogus"), 64);
  EXPECT_EQ(out_, "");
  EXPECT_TRUE(err_.starts_with("bentcalc-cli: unknown option '--bogus'\nusage: bentcalc-cli "));
}

TEST_F(Program, CsvFileAndStandardInputGiveTheSameList) {
  WriteFile("list.csv", "order,弧长,半径\r\n7,500,1000\r\n");
  EXPECT_EQ(RunProgram("--csv '" + PathOf("list.csv") + "'"), 0);
  const std::string fromFile = out_;
  EXPECT_EQ(fromFile,
            "\xEF\xBB\xBF"
            "order,弧长,半径,弦长,拱高,圆心角角度,圆心角弧度,下料量,玻璃厚度,status,message\r\n"
            "7,500.000,1000.000,494.808,31.088,28.648,0.5000,0.000,,solved,\r\n");
  EXPECT_EQ(err_, "");  // stderr is a file here: no progress line
  EXPECT_EQ(RunProgram("--csv -", PathOf("list.csv")), 0);
  EXPECT_EQ(out_, fromFile);
}

TEST_F(Program, MalformedCsvExits65) {
  WriteFile("bad.csv", "arc,radius\n500,1000,1\n");
  EXPECT_EQ(RunProgram("--csv '" + PathOf("bad.csv") + "'"), 65);
  EXPECT_EQ(err_, "bentcalc-cli: " + PathOf("bad.csv") + ":2: the row has 3 cells, the header 2\n");
}

}  // namespace
