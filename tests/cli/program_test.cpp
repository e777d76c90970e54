// Runs the built bentcalc-cli as a shell would: real exit statuses, real
// standard streams (files, as when redirected), standard input for "--csv -".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"
#include "tests/support/named_rows.h"

namespace {

// The test's own environment, which the program inherits (used where the
// build writes PDFs).
[[maybe_unused]] void SetVariable(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name, value ? value->c_str() : "");  // an empty value removes it
#else
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
#endif
}

class Program : public testing::Test {
 protected:
  void SetUp() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() / ("bentcalc-cli-test-" + std::to_string(now));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The file's path in UTF-8, as the program's arguments and messages have it.
  std::string PathOf(const std::string& name) const {
    const std::u8string path = (dir_ / Utf8Path(name)).u8string();
    return std::string(path.begin(), path.end());
  }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(Utf8Path(PathOf(name)), std::ios::binary) << text;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the program with the arguments, standard input from stdinFile (empty:
  // the null device), and returns its exit status; out_ and err_ receive its
  // output. stdoutFile, when given, replaces the file out as standard output
  // (an empty name: standard output closed).
  int Run(const std::vector<std::string>& args, const std::string& stdinFile = "",
          const std::optional<std::string>& stdoutFile = std::nullopt) {
    std::filesystem::remove(Utf8Path(PathOf("out")));
    const int status =
        RunProgram(Utf8Path(BENTCALC_CLI_PATH), args, Utf8Path(stdinFile),
                   Utf8Path(stdoutFile.value_or(PathOf("out"))), Utf8Path(PathOf("err")));
    out_ = ReadFile(PathOf("out"));
    err_ = ReadFile(PathOf("err"));
    return status;
  }

  std::filesystem::path dir_;
  std::string out_, err_;
};

TEST_F(Program, OneCalculation) {
  EXPECT_EQ(Run({"--arc", "500", "--radius", "1000", "--thickness", "10"}), 0);
  EXPECT_EQ(out_,
            "arc=500.000\nchord=494.808\nradius=1000.000\nheight=31.088\ndegrees=28.648\n"
            "radians=0.5000\ncut=497.500\nthickness=10\n");
  EXPECT_EQ(err_, "");
}

TEST_F(Program, PdfTemplateWithoutADisplay) {
#ifndef BENTCALC_HAVE_PDF
  GTEST_SKIP() << "this build has no PDF writer (no Qt Gui)";
#else
  // No display, no platform chosen: the PDF is painted offscreen, and Qt's
  // notes about its set-up stay off standard error. The program inherits the
  // test's environment, so the variables are taken out here and put back after.
  const char* variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
  std::vector<std::pair<const char*, std::optional<std::string> > > saved;
  for (const char* name : variables) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    SetVariable(name, std::nullopt);
  }
  const std::string pdf = PathOf("t.pdf");
  const int status = Run({"sheet", "--chord", "1000", "--degrees", "90", "--glass", "6+1.52+6",
                          "--divisions", "8", "--format", "json", "--template", pdf});
  for (const auto& [name, value] : saved) {
    if (value) SetVariable(name, value);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(out_.starts_with("{")) << out_;
  EXPECT_TRUE(ReadFile(pdf).starts_with("%PDF-"));
  std::vector<std::string> names;  // and no temporary file beside it
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"err", "out", "t.pdf"}));
#endif
}

TEST_F(Program, PdfModuleIsLoadedOnlyForAPdf) {
#ifndef BENTCALC_PDF_MODULE_FILE
  GTEST_SKIP() << "the PDF writers are linked into the program (a static Qt) or not built";
#else
  // A copy of the program where its module is not: every other command runs,
  // a PDF is refused with status 69 naming the module, and nothing is written.
  const std::filesystem::path copy = dir_ / "bentcalc-cli";
  std::filesystem::copy_file(Utf8Path(BENTCALC_CLI_PATH), copy);
  const auto run = [&](const std::vector<std::string>& args) {
    const int status = RunProgram(copy, args, {}, Utf8Path(PathOf("out")), Utf8Path(PathOf("err")));
    out_ = ReadFile(PathOf("out"));
    err_ = ReadFile(PathOf("err"));
    return status;
  };
  EXPECT_EQ(run({"sheet", "--arc", "1000", "--radius", "800", "--template", PathOf("t.svg")}), 0)
      << err_;
  EXPECT_TRUE(ReadFile(PathOf("t.svg")).starts_with("<?xml"));
  const std::string pdf = PathOf("t.pdf");
  EXPECT_EQ(run({"sheet", "--arc", "1000", "--radius", "800", "--template", pdf}), 69);
  EXPECT_THAT(err_, testing::StartsWith(
                        "bentcalc-cli: PDF 模块无法加载 / the PDF module " BENTCALC_PDF_MODULE_FILE
                        " cannot be loaded (looked in "));
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(pdf)));
  // The program in the build folder finds its module beside it.
  EXPECT_EQ(Run({"sheet", "--arc", "1000", "--radius", "800", "--template", pdf}), 0) << err_;
  EXPECT_TRUE(ReadFile(pdf).starts_with("%PDF-"));
#endif
}

TEST_F(Program, PdfTemplateWithoutItsFontIsRefused) {
#if !defined(BENTCALC_HAVE_PDF) || defined(_WIN32)
  GTEST_SKIP() << "no PDF writer, or no fontconfig to hide the font from";
#else
  // A fontconfig that knows only DejaVu, which has no Chinese: the labels
  // would print as boxes.
  WriteFile("fonts.conf",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>"
            "<dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>" +
                PathOf("cache") + "</cachedir></fontconfig>\n");
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("FONTCONFIG_FILE", PathOf("fonts.conf").c_str(), 1);
  const std::string pdf = PathOf("t.pdf");
  const int status =
      Run({"sheet", "--chord", "1000", "--degrees", "90", "--template", pdf, "--format", "csv"});
  if (saved) {
    setenv("FONTCONFIG_FILE", saved->c_str(), 1);
  } else {
    unsetenv("FONTCONFIG_FILE");
  }
  EXPECT_EQ(status, 72);
  EXPECT_EQ(err_, "bentcalc-cli: '" + pdf +
                      "': the font WenQuanYi Micro Hei is not installed (Debian: "
                      "fonts-wqy-microhei); the labels would not print\n");
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(pdf)));
#endif
}

TEST_F(Program, ConversionErrorExits4) {
  EXPECT_EQ(Run({"--arc", "1.2.3"}), 4);
  EXPECT_EQ(err_, "'1.2.3' is not a valid floating point value.\n");
}

TEST_F(Program, PointIsTheSeparatorWhateverTheLocale) {
  EXPECT_EQ(Run({"--arc", "500", "--radius", "1000.5", "--degrees", ""}), 0);
  EXPECT_NE(out_.find("radius=1000.500\n"), std::string::npos);
}

TEST_F(Program, UsageErrorExits64) {
  EXPECT_EQ(Run({"--bogus"}), 64);
  EXPECT_EQ(out_, "");
  EXPECT_TRUE(err_.starts_with("bentcalc-cli: unknown option '--bogus'\nusage: bentcalc-cli "));
}

TEST_F(Program, CsvFileAndStandardInputGiveTheSameList) {
  WriteFile("list.csv", "order,弧长,半径\r\n7,500,1000\r\n");
  EXPECT_EQ(Run({"--csv", PathOf("list.csv")}), 0);
  const std::string fromFile = out_;
  EXPECT_EQ(fromFile,
            "\xEF\xBB\xBF"
            "order,弧长,半径,弦长,拱高,圆心角角度,圆心角弧度,下料量,玻璃厚度,status,message\r\n"
            "7,500.000,1000.000,494.808,31.088,28.648,0.5000,0.000,,solved,\r\n");
  EXPECT_EQ(err_, "");  // stderr is a file here: no progress line
  EXPECT_EQ(Run({"--csv", "-"}, PathOf("list.csv")), 0);
  EXPECT_EQ(out_, fromFile);
}

TEST_F(Program, MalformedCsvExits65) {
  WriteFile("bad.csv", "arc,radius\n500,1000,1\n");
  EXPECT_EQ(Run({"--csv", PathOf("bad.csv")}), 65);
  EXPECT_EQ(err_, "bentcalc-cli: " + PathOf("bad.csv") + ":2: the row has 3 cells, the header 2\n");
}

// Bytes pass as they are: a Ctrl+Z does not end standard input (as it would in
// the Windows C runtime's text mode), LF line ends stay LF.
TEST_F(Program, StandardInputIsReadAsBytes) {
  WriteFile("list.csv", "note,arc,radius\n\x1A,500,1000\n");
  EXPECT_EQ(Run({"--csv", "-"}, PathOf("list.csv")), 0);
  EXPECT_EQ(out_,
            "\xEF\xBB\xBF"
            "note,arc,radius,chord,height,degrees,radians,cut,thickness,status,message\n"
            "\x1A,500.000,1000.000,494.808,31.088,28.648,0.5000,0.000,,solved,\n");
}

// Names are UTF-8 in the arguments and in the messages, on Windows too.
TEST_F(Program, FileNamesOutsideAscii) {
  WriteFile("下料单.csv", "弧长,半径\r\n500,1000\r\n");
  EXPECT_EQ(Run({"--csv", PathOf("下料单.csv")}), 0);
  EXPECT_NE(out_.find("\r\n500.000,1000.000,494.808,"), std::string::npos) << out_;
  EXPECT_EQ(Run({"--csv", PathOf("无.csv")}), 66);
  EXPECT_EQ(err_,
            "bentcalc-cli: cannot open '" + PathOf("无.csv") + "': No such file or directory\n");
}

// A cutting list and a template in a folder whose name is Chinese with a
// blank, as a shop's Windows desktop has them: written where the name says,
// read back under it.
TEST_F(Program, FilesInAChineseFolder) {
  std::filesystem::create_directories(Utf8Path(PathOf("弯钢 模板")));
  WriteFile("弯钢 模板/加工单.csv", "编号,弧长,半径\r\nP1,500,1000\r\n");
  EXPECT_EQ(Run({"--csv", PathOf("弯钢 模板/加工单.csv")}), 0);
  EXPECT_NE(out_.find("\r\nP1,500.000,1000.000,494.808,"), std::string::npos) << out_;
#ifdef BENTCALC_HAVE_PDF
  const std::string name = "弯钢 模板/样板.pdf", magic = "%PDF-";
#else
  const std::string name = "弯钢 模板/样板.svg", magic = "<?xml";
#endif
  EXPECT_EQ(Run({"sheet", "--arc", "500", "--radius", "1000", "--template", PathOf(name)}), 0)
      << err_;
  EXPECT_TRUE(ReadFile(PathOf(name)).starts_with(magic));
  std::vector<std::string> names;  // under its own name, nothing else beside it
  for (const auto& e : std::filesystem::directory_iterator(Utf8Path(PathOf("弯钢 模板")))) {
    const std::u8string file = e.path().filename().u8string();
    names.emplace_back(file.begin(), file.end());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"加工单.csv", name.substr(name.find('/') + 1)}));
}

// A blank, a quote and backslashes reach the program as one argument each.
TEST_F(Program, ArgumentsPassAsTheyAre) {
  EXPECT_EQ(Run({"--arc", "1 \"2\\\" 3\\"}), 4);
  EXPECT_EQ(err_, "'1 \"2\\\" 3\\' is not a valid floating point value.\n");
}

enum class TLostStdout { DevFull, Closed };

const std::vector<std::string> kSheet = {"sheet", "--chord", "1000",    "--degrees",
                                         "90",    "--glass", "6+1.52+6"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct TLostOutputCase {
  const char* name;
  std::vector<std::string> args;  // {"csv"}: the list
  TLostStdout stdoutIs;
};

class LostOutput : public Program, public testing::WithParamInterface<TLostOutputCase> {};

TEST_P(LostOutput, Exits74WithOneLine) {
#ifdef _WIN32
  if (GetParam().stdoutIs == TLostStdout::DevFull) {
    GTEST_SKIP() << "Windows has no device that fails every write, as /dev/full does";
  }
#endif
  WriteFile("list.csv", "arc,radius\n500,1000\n");
  std::vector<std::string> args = GetParam().args;
  if (args == std::vector<std::string>{"csv"}) args = {"--csv", PathOf("list.csv")};
  EXPECT_EQ(Run(args, "", GetParam().stdoutIs == TLostStdout::DevFull ? "/dev/full" : ""), 74);
  EXPECT_EQ(err_, "bentcalc-cli: the output could not be written\n");
}

INSTANTIATE_TEST_SUITE_P(
    Program, LostOutput,
    testing::Values(
        TLostOutputCase{
            "OnePaneToDevFull", {"--arc", "500", "--radius", "1000"}, TLostStdout::DevFull},
        TLostOutputCase{
            "OnePaneToClosedStdout", {"--arc", "500", "--radius", "1000"}, TLostStdout::Closed},
        TLostOutputCase{"NotSolvableToDevFull", {"--arc", "500"}, TLostStdout::DevFull},
        TLostOutputCase{"HelpToDevFull", {"--help"}, TLostStdout::DevFull},
        TLostOutputCase{"HelpToClosedStdout", {"--help"}, TLostStdout::Closed},
        TLostOutputCase{"VersionToDevFull", {"--version"}, TLostStdout::DevFull},
        TLostOutputCase{"VersionToClosedStdout", {"--version"}, TLostStdout::Closed},
        TLostOutputCase{"CsvToDevFull", {"csv"}, TLostStdout::DevFull},
        TLostOutputCase{"CsvToClosedStdout", {"csv"}, TLostStdout::Closed},
        TLostOutputCase{"SheetToDevFull", kSheet, TLostStdout::DevFull},
        TLostOutputCase{"SheetToClosedStdout", kSheet, TLostStdout::Closed},
        TLostOutputCase{"SheetCsvToDevFull", With(kSheet, {"--format", "csv"}),
                        TLostStdout::DevFull},
        TLostOutputCase{"SheetJsonToClosedStdout", With(kSheet, {"--format", "json"}),
                        TLostStdout::Closed},
        TLostOutputCase{"SheetHelpToDevFull", {"sheet", "--help"}, TLostStdout::DevFull},
        TLostOutputCase{"ProfileSheetToDevFull",
                        {"sheet", "--profile", "L50 A700/90 L50"},
                        TLostStdout::DevFull},
        TLostOutputCase{"CheckToDevFull",
                        {"check", "--chord", "1000", "--degrees", "90", "--measured-chord", "1000"},
                        TLostStdout::DevFull}),
    TRowName());

}  // namespace
