// Writing a template file: the format by extension, and every failure ends
// with one line naming the file and leaves no file behind (nor a temporary).
#include "drawing/template_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/drawing/drawing_test_files.h"

using namespace drawing_test;

namespace {

TTemplateDrawing Small() {
  TSheetOptions options;
  options.buildUp = {6};
  options.divisions = 4;
  return BuildTemplateDrawing(SheetOf({.bj = 150, .jd = 60}, options), kInfo);
}

const TPaper kA4{"A4", 210, 297, false};

// A stand-in for the PDF writer: the page count, so that the plan shows.
std::string FakePdf(const TTemplateDrawing&, const TPagePlan& plan) {
  return "%PDF pages " + std::to_string(plan.pages.size());
}

struct TFailRow {
  const char* name;
  std::string file;  // in the scratch folder
  TPdfRenderer pdf;
  ETemplateFile::TKind kind;
  std::string message;  // "<file>" stands for the full path
  friend void PrintTo(const TFailRow& row, std::ostream* os) { *os << row.name; }
};

class TemplateFileFails : public testing::TestWithParam<TFailRow> {};

TEST_P(TemplateFileFails, WithOneLineNamingTheFileAndNothingWritten) {
  const TFailRow& row = GetParam();
  TScratch scratch;
  std::filesystem::create_directory(scratch.Path("folder"));
  const std::string path = scratch.Path(row.file);
  std::string message = row.message;
  message.replace(message.find("<file>"), 6, path);
  try {
    WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, row.pdf);
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateFile& e) {
    EXPECT_EQ(e.Kind(), row.kind);
    EXPECT_EQ(e.Message(), message);
  }
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("folder")));
}

INSTANTIATE_TEST_SUITE_P(
    Template, TemplateFileFails,
    testing::Values(
        TFailRow{"UnknownExtension", "t.png", FakePdf, ETemplateFile::TKind::UnknownFormat,
                 "'<file>': not a template file name (.pdf, .svg or .dxf)"},
        TFailRow{"NoExtension", "template", FakePdf, ETemplateFile::TKind::UnknownFormat,
                 "'<file>': not a template file name (.pdf, .svg or .dxf)"},
        TFailRow{"NoSuchFolder", "no/such/t.svg", FakePdf, ETemplateFile::TKind::CannotWrite,
                 "cannot write '<file>': No such file or directory"},
        TFailRow{"PdfWithoutThePdfWriter", "t.pdf", nullptr, ETemplateFile::TKind::NoPdf,
                 "'<file>': this build writes no PDF (built without Qt Gui); use .svg or .dxf"}),
    [](const testing::TestParamInfo<TFailRow>& info) { return info.param.name; });

TEST(TemplateFile, FormatByExtensionInEitherCase) {
  TScratch scratch;
  for (const char* name : {"a.svg", "b.SVG", "c.dxf", "d.Dxf", "e.pdf", "f.PDF"}) {
    WriteTemplateFile(scratch.Path(name), TemplateFormatOf(scratch.Path(name)), Small(), kA4,
                      TOrientation::Auto, FakePdf);
  }
  EXPECT_EQ(scratch.Names(),
            (std::vector<std::string>{"a.svg", "b.SVG", "c.dxf", "d.Dxf", "e.pdf", "f.PDF"}));
  EXPECT_TRUE(ReadFile(scratch.Path("b.SVG")).starts_with("<?xml"));
  EXPECT_TRUE(ReadFile(scratch.Path("d.Dxf")).starts_with("999\n"));
  EXPECT_EQ(ReadFile(scratch.Path("f.PDF")), "%PDF pages 1");
}

TEST(TemplateFile, ReplacesAnOldFileWhole) {
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << std::string(100000, 'x');
  WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, FakePdf);
  const std::string text = ReadFile(path);
  EXPECT_TRUE(text.starts_with("<?xml"));
  EXPECT_TRUE(text.ends_with("</svg>\n"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

TEST(TemplateFile, NotARegularFileIsLeftAlone) {
  // Renaming over a device or a folder would replace it: refused instead.
  TScratch scratch;
  std::filesystem::create_directory(scratch.Path("t.svg"));
  for (const std::string& path :
       {scratch.Path("t.svg"), std::string("/dev/null"), std::string("/dev/full")}) {
    try {
      WriteFileAtomically(path, "bytes");
      ADD_FAILURE() << "no exception for " << path;
    } catch (const ETemplateFile& e) {
      EXPECT_EQ(e.Message(), "cannot write '" + path + "': not a regular file");
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("t.svg")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

TEST(TemplateFile, NoPermission) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which may write into a read-only folder; "
                    "the permission failure cannot be shown";
  }
  TScratch scratch;
  std::filesystem::create_directory(scratch.Path("locked"));
  chmod(scratch.Path("locked").c_str(), 0500);
  const std::string path = scratch.Path("locked/t.svg");
  try {
    WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, FakePdf);
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateFile& e) {
    EXPECT_EQ(e.Message(), "cannot write '" + path + "': Permission denied");
  }
  chmod(scratch.Path("locked").c_str(), 0700);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("locked")));
}

TEST(TemplateFile, DiskFullMidWayKeepsTheOldFileAndLeavesNoTemporary) {
  // A file size limit makes the write fail part way, as a full disk does
  // (/dev/full is no regular file and is refused before any write). The
  // limit is set in a child process so that the test's own output is free.
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << "old";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteFileAtomically(path, std::string(100000, 'x'));
    } catch (const ETemplateFile& e) {
      _exit(e.Message() == "cannot write '" + path + "': File too large" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: another message";
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

}  // namespace
