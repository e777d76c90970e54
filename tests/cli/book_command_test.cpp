// `bentcalc-cli book` on both engines: a whole order's life, the statuses and
// messages, file names from marks, and the real program in several processes
// at once: a change refused after another process's, and an import killed
// half-way leaving the book as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/book/book_engines.h"
#include "tests/cli/cli_run.h"
#include "tests/support/named_rows.h"

namespace {

using book_test::TBookPlace;
using book_test::TEngineRow;
using cli_test::PythonAccepts;
using cli_test::RunTool;
using cli_test::TRun;
using testing::HasSubstr;
using testing::Not;

// The program started with args and its output sent to a file; its pid.
// appName names its PostgreSQL connection (libpq's PGAPPNAME).
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
            const std::string& appName = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!appName.empty()) setenv("PGAPPNAME", appName.c_str(), 1);
    std::vector<char*> argv;
    std::string program = BENTCALC_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string file = out.string();
    FILE* f = std::freopen(file.c_str(), "w", stdout);
    if (f == nullptr) _exit(127);
    dup2(fileno(stdout), 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BookCommandTest : public testing::TestWithParam<TEngineRow> {
 protected:
  BookCommandTest() : place_(GetParam().engine) {
    // One folder, whatever the test's name holds ("Case/Postgres").
    std::string name = "bentcalc_book_cli_" + std::to_string(::getpid()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    scratch_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_ / "work");
  }
  ~BookCommandTest() override { std::filesystem::remove_all(scratch_); }

  // `bentcalc-cli book ARGS --book BOOK --user USER`.
  TRun Book(std::vector<std::string> args, const std::string& input = "",
            const std::string& user = "anna") {
    args.insert(args.begin(), "book");
    args.insert(args.end(), {"--book", place_.Location(), "--user", user});
    return RunTool(args, input);
  }

  std::vector<std::string> ProgramArgs(std::vector<std::string> args, const std::string& user) {
    args.insert(args.begin(), "book");
    args.insert(args.end(), {"--book", place_.Location(), "--user", user});
    return args;
  }

  TBookPlace place_;
  std::filesystem::path scratch_;
};

constexpr const char* kList =
    "mark,arc,height,profile,ellipse,glass,count,remarks\n"
    "W2,1200,150,,,8,3,\n"
    "W3,,,L50 A700/90 L50,,6+1.52+6,1,edge polished\n"
    "W4,,,,\"2000,600\",10,2,\n";

TEST_P(BookCommandTest, AnOrdersWholeLifeOnTheCommandLine) {
  EXPECT_EQ(Book({"order", "add", "SO-2026-118", "--customer", "玻璃幕墙 Ltd"}).status, 0);
  const TRun added = Book({"position", "add", "SO-2026-118", "--mark", "W1", "--arc", "1000",
                           "--height", "200", "--glass", "6+1.52+6", "--quantity", "2"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_THAT(added.out, HasSubstr("SO-2026-118-01-2"));
  const TRun imported = Book({"import", "SO-2026-118", "-"}, kList);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "导入 / imported  SO-2026-118: 3 个位置 / positions, 6 块玻璃 / panes\n");

  EXPECT_EQ(Book({"status", "SO-2026-118-01-1", "cut"}).status, 0);
  EXPECT_EQ(Book({"status", "SO-2026-118-01-1", "bent"}).status, 0);
  const TRun check = Book({"check", "--pane", "SO-2026-118-01-1", "--divisions", "4", "--ordinates",
                           "0 157 200 157 0", "--inspector", "chen"});
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_THAT(check.out, HasSubstr("合格 PASS"));
  EXPECT_THAT(check.out, HasSubstr("SO-2026-118-01-1: passed"));

  const TRun show = Book({"show", "SO-2026-118", "--format", "json"});
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_TRUE(PythonAccepts(scratch_, show.out,
                            "p = d['positions']\n"
                            "assert [x['mark'] for x in p] == ['W1', 'W2', 'W3', 'W4']\n"
                            "assert p[0]['shape'] == {'kind': 'pair', 'arc': '1000', 'height': "
                            "'200'}\n"
                            "assert p[2]['shape']['profile'] == 'L50 A700/90 L50'\n"
                            "assert p[3]['shape']['ellipse'] == '2000,600'\n"
                            "assert p[2]['remarks'] == 'edge polished'\n"
                            "assert p[1]['glass'] == '8' and p[1]['quantity'] == 3\n"
                            "assert [x['id'] for x in p[1]['panes']] == "
                            "['SO-2026-118-02-1', 'SO-2026-118-02-2', 'SO-2026-118-02-3']\n"
                            "assert p[0]['panes'][0]['status'] == 'passed'\n"
                            "assert p[0]['panes'][0]['verdict'] == 'pass'\n"
                            "assert p[0]['panes'][1]['verdict'] is None\n"
                            "assert d['customer'] == '玻璃幕墙 Ltd'\n"));
  const TRun pane = Book({"pane", "SO-2026-118-01-1", "--format", "json"});
  ASSERT_EQ(pane.status, 0);
  EXPECT_TRUE(PythonAccepts(scratch_, pane.out,
                            "i = d['inspections']\n"
                            "assert len(i) == 1 and i[0]['verdict'] == 'pass'\n"
                            "assert i[0]['inspector'] == 'chen'\n"
                            "assert i[0]['record']['verdict'] == 'pass'\n"
                            "assert i[0]['record']['id'] == 'SO-2026-118-01-1'\n"
                            "assert i[0]['record']['order'] == 'SO-2026-118'\n"
                            "assert d['status'] == 'passed' and d['changed_by'] == 'anna'\n"));

  const TRun exported = Book({"export", "SO-2026-118", "--format", "json"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(PythonAccepts(scratch_, exported.out,
                            "p = d['positions']\n"
                            "s = p[0]['sheet']\n"
                            "assert abs(s['girths']['convex'] - 1000) < 1e-9\n"
                            "assert [round(x['cut'], 3) for x in s['plies']] == "
                            "[982.117, 988.509, 994.9]\n"
                            "assert all(x['sheet'] is not None for x in p)\n"
                            "assert p[0]['panes'][0]['verdict'] == 'pass'\n"));
  const TRun csv = Book({"export", "SO-2026-118", "--format", "csv"});
  EXPECT_THAT(csv.out, HasSubstr("SO-2026-118,1,W1,arc=1000 height=200,6+1.52+6,2,977.017,"
                                 "988.509,1000.000,883.872,982.117;988.509;994.900,,"
                                 "SO-2026-118-01-1,passed,pass\r\n"));

  const TRun list = Book({"list", "--format", "csv"});
  EXPECT_THAT(list.out, HasSubstr("SO-2026-118,玻璃幕墙 Ltd,open,,"));
  EXPECT_THAT(list.out, HasSubstr(",4,8,1,0\r\n"));
}

TEST_P(BookCommandTest, CheckKeepsEveryInspectionAndAFailSetsFailed) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  Book({"position", "add", "A1", "--mark", "W1", "--arc", "1000", "--height", "200", "--quantity",
        "1"});
  const std::vector<std::string> check = {"check", "--pane",      "A1-01-1",        "--divisions",
                                          "4",     "--ordinates", "0 140 200 150 0"};
  EXPECT_EQ(Book(check).status, 64);  // planned: not bent yet
  Book({"status", "A1-01-1", "cut"});
  Book({"status", "A1-01-1", "bent"});
  const TRun failed = Book(check);
  EXPECT_EQ(failed.status, 7) << failed.err;
  const TRun json = Book({"pane", "A1-01-1", "--format", "json"});
  EXPECT_TRUE(PythonAccepts(scratch_, json.out,
                            "assert d['status'] == 'failed' and d['verdict'] == 'fail'\n"
                            "assert d['inspections'][0]['record']['verdict'] == 'fail'\n"));
  // A measurement that cannot be read stores nothing.
  const TRun bad = Book({"check", "--pane", "A1-01-1", "--divisions", "4", "--ordinates", "1 2"});
  EXPECT_EQ(bad.status, 64);
  EXPECT_THAT(bad.err, HasSubstr("2 values for 5 stations"));
  EXPECT_EQ(Book({"pane", "A1-01-1", "--format", "csv"}).out.find("2,fail"), std::string::npos);
  EXPECT_EQ(Book({"check", "--pane", "A1-01-1", "--arc", "5"}).status, 64);
}

struct TStatusRow {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  const char* message;
};

TEST_P(BookCommandTest, EachFailureHasItsStatusAndMessage) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  Book({"position", "add", "A1", "--mark", "W1", "--arc", "1000", "--height", "200", "--quantity",
        "1"});
  const TStatusRow rows[] = {
      {"NoSuchOrder", {"show", "NOPE"}, "", 11, "bentcalc-cli: no order NOPE in the book\n"},
      {"NoSuchPane", {"pane", "A1-09-1"}, "", 11, "bentcalc-cli: no pane A1-09-1 in the book\n"},
      {"NoOrderToImportInto",
       {"import", "NOPE", "-"},
       "mark,arc,height\nW1,1000,200\n",
       11,
       "bentcalc-cli: no order NOPE in the book\n"},
      {"NoSuchState",
       {"status", "A1-01-1", "done"},
       "",
       64,
       "bentcalc-cli: book status: 'done' is not a pane's state: planned, cut, bent, inspected, "
       "passed, failed, remade\n"},
      {"MoveNotAllowed",
       {"status", "A1-01-1", "passed"},
       "",
       64,
       "bentcalc-cli: pane A1-01-1 is planned: it cannot become passed\n"},
      {"OldVersion",
       {"status", "A1-01-1", "cut", "--if-version", "7"},
       "",
       10,
       "bentcalc-cli: 已被 anna 于 "},
      {"OrderTwice",
       {"order", "add", "A1", "--customer", "Acme"},
       "",
       64,
       "bentcalc-cli: order A1 is in the book already\n"},
      {"MarkTwice",
       {"position", "add", "A1", "--mark", "W1", "--arc", "1", "--height", "0.1", "--quantity",
        "1"},
       "",
       64,
       "bentcalc-cli: position 'W1': order A1 has a position marked 'W1' already\n"},
      {"TooManyPieces",
       {"position", "add", "A1", "--mark", "W9", "--arc", "1000", "--height", "200", "--quantity",
        "10001"},
       "",
       64,
       "bentcalc-cli: position 'W9': the quantity 10001 is not from 1 to 10000\n"},
      {"TwoShapes",
       {"position", "add", "A1", "--mark", "W9", "--arc", "1000", "--profile", "L5", "--quantity",
        "1"},
       "",
       64,
       "bentcalc-cli: book position: give one shape"},
      {"RowGivesNoPane",
       {"import", "A1", "-"},
       "mark,radius,degrees,glass\nW5,10,90,6+1.52+6\n",
       5,
       "bentcalc-cli: line 2 (W5): build-up too thick"},
      {"RowNotSolvable",
       {"import", "A1", "-"},
       "mark,arc,height\nW5,abc,200\n",
       4,
       "bentcalc-cli: line 2 (W5): "},
      {"CsvWithoutMark",
       {"import", "A1", "-"},
       "arc,height\n1000,200\n",
       65,
       "bentcalc-cli: <stdin>:1: the header names no mark column (mark, 编号)\n"},
      {"BadFormat",
       {"list", "--format", "xml"},
       "",
       64,
       "bentcalc-cli: book list: option '--format': 'xml' is not text, csv or json\n"},
      {"UnknownSubcommand",
       {"delete"},
       "",
       64,
       "bentcalc-cli: book: unknown subcommand 'delete'\n"},
  };
  for (const TStatusRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TRun run = Book(row.args, row.input);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_THAT(run.err, testing::StartsWith(row.message));
  }
  // Nothing of the refused imports was kept.
  EXPECT_THAT(Book({"show", "A1", "--format", "csv"}).out, Not(HasSubstr("W5")));
}

// A mark names its files, and never a place outside the folder asked for.
TEST_P(BookCommandTest, SheetsNameFilesByMarkInsideTheFolderOnly) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  const std::string marks[] = {"W1",  "../../x", "/etc/passwd", "a\\b",
                               "CON", ".hidden", "北窗",        "w1"};
  for (const std::string& mark : marks) {
    const TRun run = Book({"position", "add", "A1", "--mark", mark, "--arc", "1000", "--height",
                           "200", "--quantity", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::filesystem::path out = scratch_ / "work" / "out";
  const TRun run = Book({"sheets", "A1", "--out", out.string(), "--template-format", "svg"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_)) {
    if (entry.is_regular_file()) {
      names.insert(std::filesystem::relative(entry.path(), scratch_).string());
    }
  }
  EXPECT_THAT(names,
              testing::UnorderedElementsAre(
                  "work/out/W1.txt", "work/out/W1.svg", "work/out/_.._.._x.txt",
                  "work/out/_.._.._x.svg", "work/out/_etc_passwd.txt", "work/out/_etc_passwd.svg",
                  "work/out/a_b.txt", "work/out/a_b.svg", "work/out/_CON.txt", "work/out/_CON.svg",
                  "work/out/_.hidden.txt", "work/out/_.hidden.svg", "work/out/北窗.txt",
                  "work/out/北窗.svg", "work/out/w1~8.txt", "work/out/w1~8.svg"));
  EXPECT_THAT(Read(out / "W1.txt"), HasSubstr("弧长 / arc"));
  EXPECT_THAT(Read(out / "W1.svg"), HasSubstr("<svg"));
}

// Another process changes the pane after this one read it: the change based
// on the old version is refused, naming who changed it and when.
TEST_P(BookCommandTest, AChangeAfterAnotherProcessesIsRefused) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  Book({"position", "add", "A1", "--mark", "W1", "--arc", "1000", "--height", "200", "--quantity",
        "1"});
  const TRun read = Book({"pane", "A1-01-1", "--format", "json"});
  ASSERT_THAT(read.out, HasSubstr("\"version\": 1"));
  const pid_t other = Spawn(ProgramArgs({"status", "A1-01-1", "cut"}, "bo"), scratch_ / "bo");
  ASSERT_EQ(Wait(other), 0) << Read(scratch_ / "bo");
  const TRun mine = Book({"status", "A1-01-1", "cut", "--if-version", "1"});
  EXPECT_EQ(mine.status, 10);
  EXPECT_THAT(mine.err, testing::MatchesRegex(
                            "bentcalc-cli: 已被 bo 于 20[0-9-]+T[0-9:]+Z 修改，请重新读取 / pane "
                            "A1-01-1 was changed by bo at 20[0-9-]+T[0-9:]+Z \\(version 2; this "
                            "change was based on version 1\\); read it again\n"));
  EXPECT_THAT(Book({"pane", "A1-01-1"}).out, HasSubstr("bo"));
}

// Another process changes the position after this one read it: the change
// based on the old version is refused with status 10, naming who and when;
// fewer pieces than panes already cut are refused with status 64.
TEST_P(BookCommandTest, APositionChangedByAnotherProcessIsRefused) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  Book({"position", "add", "A1", "--mark", "W1", "--arc", "1000", "--height", "200", "--quantity",
        "2"});
  const TRun read = Book({"show", "A1", "--format", "json"});
  ASSERT_THAT(read.out, HasSubstr("\"quantity\": 2, \"remarks\": null, \"version\": 1"));
  const pid_t other =
      Spawn(ProgramArgs({"position", "set", "A1", "W1", "--quantity", "3", "--glass", "8"}, "bo"),
            scratch_ / "bo");
  ASSERT_EQ(Wait(other), 0) << Read(scratch_ / "bo");
  const TRun mine =
      Book({"position", "set", "A1", "W1", "--remarks", "polished", "--if-version", "1"});
  EXPECT_EQ(mine.status, 10);
  EXPECT_THAT(mine.err,
              testing::MatchesRegex(
                  "bentcalc-cli: 已被 bo 于 20[0-9-]+T[0-9:]+Z 修改，请重新读取 / position "
                  "A1/W1 was changed by bo at 20[0-9-]+T[0-9:]+Z \\(version 2; this change was "
                  "based on version 1\\); read it again\n"));
  const TRun show = Book({"show", "A1", "--format", "json"});
  EXPECT_TRUE(PythonAccepts(scratch_, show.out,
                            "p = d['positions'][0]\n"
                            "assert p['quantity'] == 3 and p['glass'] == '8'\n"
                            "assert p['remarks'] is None and p['changed_by'] == 'bo'\n"
                            "assert [x['id'] for x in p['panes']] == "
                            "['A1-01-1', 'A1-01-2', 'A1-01-3']\n"));

  const TRun again = Book({"position", "set", "A1", "W1", "--remarks", "polished", "--if-version",
                           "2", "--format", "csv"});
  EXPECT_EQ(again.status, 0) << again.err;
  Book({"status", "A1-01-3", "cut"});
  Book({"status", "A1-01-2", "cut"});
  const TRun fewer = Book({"position", "set", "A1", "W1", "--quantity", "1"});
  EXPECT_EQ(fewer.status, 64);
  EXPECT_EQ(fewer.err,
            "bentcalc-cli: position A1/W1: 2 of its 3 panes are past planned: it cannot have "
            "fewer than 2 pieces\n");
  EXPECT_EQ(Book({"position", "set", "A1", "W1", "--quantity", "2"}).status, 0);
  EXPECT_THAT(Book({"show", "A1", "--format", "csv"}).out, Not(HasSubstr("A1-01-1")));
  EXPECT_EQ(Book({"position", "set", "A1", "W9", "--quantity", "2"}).status, 11);
  EXPECT_EQ(Book({"position", "set", "A1", "W1"}).status, 64);
  EXPECT_EQ(Book({"position", "set", "A1", "W1", "--glass", "x+y"}).status, 64);
}

// `check --pane` inspects every shape the book holds against its own design:
// a profile's pass and fail, an ellipse's and a drawing's chain's, each
// record stored with its verdict and the pane's status set by it.
TEST_P(BookCommandTest, CheckInspectsEveryShapeAgainstTheBooksDesign) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  const std::filesystem::path dxf = scratch_ / "arc.dxf";
  std::ofstream(dxf, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nARC\n8\nCURVE\n10\n0\n20\n0\n40\n1000\n50\n60\n51\n"
         "120\n0\nENDSEC\n0\nEOF\n";
  const std::vector<std::vector<std::string> > positions = {
      {"--mark", "P1", "--profile", "L50 A700/90 L50", "--glass", "6"},
      {"--mark", "P2", "--profile", "L50 A700/90 L50", "--glass", "6"},
      {"--mark", "E1", "--ellipse", "2000,600", "--fit-tolerance", "0.2"},
      {"--mark", "D1", "--dxf", dxf.string(), "--layer", "CURVE"}};
  for (std::vector<std::string> p : positions) {
    p.insert(p.begin(), {"position", "add", "A1"});
    p.insert(p.end(), {"--quantity", "1"});
    ASSERT_EQ(Book(p).status, 0) << Book(p).err;
  }
  struct TShapeRow {
    const char* name;
    const char* pane;
    const char* ordinates;
    int status;
    const char* verdict;
    double chord;  // the design's, as the record gives it
  };
  const TShapeRow rows[] = {
      {"ProfilePasses", "A1-01-1", "0 188.214 240.381 188.214 0", 0, "pass", 1060.660},
      {"ProfileFails", "A1-02-1", "0 160 240.381 188.214 0", 7, "fail", 1060.660},
      {"EllipseFails", "A1-03-1", "0 400 500 400 0", 7, "fail", 2000},
      {"DrawingFails", "A1-04-1", "0 50 60 50 0", 7, "fail", 1000},
  };
  for (const TShapeRow& row : rows) {
    SCOPED_TRACE(row.name);
    Book({"status", row.pane, "cut"});
    Book({"status", row.pane, "bent"});
    const TRun check = Book({"check", "--pane", row.pane, "--divisions", "4", "--ordinates",
                             row.ordinates, "--inspector", "chen"});
    EXPECT_EQ(check.status, row.status) << check.err;
    EXPECT_THAT(check.out,
                HasSubstr(std::string(row.pane) + ": " + (row.status == 0 ? "passed" : "failed")));
    const TRun pane = Book({"pane", row.pane, "--format", "json"});
    EXPECT_TRUE(PythonAccepts(scratch_, pane.out,
                              "i = d['inspections']\n"
                              "assert len(i) == 1 and i[0]['verdict'] == '" +
                                  std::string(row.verdict) +
                                  "'\n"
                                  "r = i[0]['record']\n"
                                  "assert r['verdict'] == i[0]['verdict'] and r['id'] == '" +
                                  row.pane + "'\n" + "assert abs(r['design']['chord'] - " +
                                  std::to_string(row.chord) + ") < 1e-3\n"));
  }
}

// Several processes writing at once all get through, one after the other.
TEST_P(BookCommandTest, ProcessesWritingAtOnceQueue) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  std::string list = "mark,arc,height,count\n";
  for (int i = 0; i < 8; ++i) list += "W" + std::to_string(i) + ",1000,200,1\n";
  ASSERT_EQ(Book({"import", "A1", "-"}, list).status, 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 8; ++i) {
    const std::string order = "B" + std::to_string(i);
    const std::filesystem::path file = scratch_ / (order + ".csv");
    std::ofstream(file) << list;
    pids.push_back(Spawn(ProgramArgs({"status", "A1-0" + std::to_string(i + 1) + "-1", "cut"},
                                     "u" + std::to_string(i)),
                         scratch_ / ("s" + std::to_string(i))));
    pids.push_back(Spawn(ProgramArgs({"order", "add", order, "--customer", "C"}, "v"),
                         scratch_ / ("o" + std::to_string(i))));
  }
  for (std::size_t i = 0; i < pids.size(); ++i) {
    EXPECT_EQ(Wait(pids[i]), 0) << Read(scratch_ / ((i % 2 ? "o" : "s") + std::to_string(i / 2)));
  }
  const TRun show = Book({"show", "A1", "--format", "csv"});
  for (int i = 1; i <= 8; ++i) {
    EXPECT_THAT(show.out, HasSubstr("A1-0" + std::to_string(i) + "-1,cut,"));
  }
  EXPECT_THAT(Book({"list", "--format", "csv"}).out, HasSubstr("B7,C,open"));
}

// An import killed in the middle of its transaction leaves the book as it
// was: no position of it, and the book opens and takes the import again.
TEST_P(BookCommandTest, AnImportKilledHalfWayLeavesTheBookAsItWas) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  const std::filesystem::path file = scratch_ / "big.csv";
  {
    std::ofstream csv(file);
    csv << "mark,arc,height,glass,count\n";
    for (int i = 0; i < 10000; ++i) csv << "P" << i << ",1000,200,6+1.52+6,40\n";
  }
  // Its connection told from the other tests' on the same cluster.
  const std::string appName = "bentcalc_killed_" + std::to_string(::getpid());
  const pid_t pid =
      Spawn(ProgramArgs({"import", "A1", file.string()}, "anna"), scratch_ / "out", appName);
  // Killed once it is writing inside its transaction.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool writing = false;
  std::unique_ptr<IDatabase> watcher;
  if (GetParam().engine == TEngine::Postgres) watcher = place_.Open();
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    if (GetParam().engine == TEngine::Sqlite) {
      std::error_code ignored;
      writing =
          std::filesystem::file_size(place_.Location() + "-wal", ignored) > 2'000'000 && !ignored;
    } else {
      writing = !watcher
                     ->Query(
                         "SELECT 1 FROM pg_stat_activity WHERE application_name = ? AND "
                         "backend_xid IS NOT NULL",
                         std::vector<TDbValue>{appName})
                     .empty();
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(writing) << Read(scratch_ / "out");
  kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), -SIGKILL);  // it did not get to the end
  const TRun show = Book({"show", "A1", "--format", "json"});
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_THAT(show.out, HasSubstr("\"positions\": []"));
  if (GetParam().engine == TEngine::Sqlite) {
    const std::vector<TDbRow> check = place_.Open()->Query("PRAGMA integrity_check");
    EXPECT_EQ(check.at(0).at(0), "ok");
  }
  std::ofstream(file) << "mark,arc,height,count\nW1,1000,200,2\n";
  EXPECT_EQ(Book({"import", "A1", file.string()}).status, 0);
  EXPECT_THAT(Book({"show", "A1", "--format", "csv"}).out, HasSubstr("A1-01-2"));
}

// A drawing's chain is kept as the profile it reads as, with the file's name
// and its SHA-256 (checked by Python's hashlib); its sheet is the profile's.
TEST_P(BookCommandTest, ADrawingsChainIsKeptWithTheFilesHash) {
  Book({"order", "add", "A1", "--customer", "Acme"});
  const std::filesystem::path dxf = scratch_ / "arc.dxf";
  std::ofstream(dxf, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nARC\n8\nCURVE\n10\n0\n20\n0\n40\n1000\n50\n60\n51\n"
         "120\n0\nENDSEC\n0\nEOF\n";
  const TRun added = Book({"position", "add", "A1", "--mark", "D1", "--dxf", dxf.string(),
                           "--layer", "CURVE", "--glass", "6", "--quantity", "1"});
  ASSERT_EQ(added.status, 0) << added.err;
  const TRun exported = Book({"export", "A1", "--format", "json"});
  EXPECT_TRUE(PythonAccepts(scratch_, exported.out,
                            "import hashlib\n"
                            "p = d['positions'][0]\n"
                            "s = p['shape']\n"
                            "assert s['kind'] == 'drawing' and s['profile'] == 'A1000/60'\n"
                            "assert s['drawing']['file'] == 'arc.dxf'\n"
                            "assert s['drawing']['chain'] == 'layer CURVE'\n"
                            "assert s['drawing']['sha256'] == hashlib.sha256(open('" +
                                dxf.string() +
                                "', 'rb').read()).hexdigest()\n"
                                "assert abs(p['sheet']['girths']['convex'] - 1000 * math.pi / 3) "
                                "< 1e-6\n"));
  const TRun missing = Book({"position", "add", "A1", "--mark", "D2", "--dxf",
                             (scratch_ / "none.dxf").string(), "--quantity", "1"});
  EXPECT_EQ(missing.status, 66) << missing.err;
}

INSTANTIATE_TEST_SUITE_P(Engines, BookCommandTest, testing::ValuesIn(book_test::kEngines),
                         TRowName());

TEST(BookCommand, TheBookComesFromTheOptionTheEnvironmentOrTheUsersFolder) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("bentcalc_book_where_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  unsetenv("BENTCALC_BOOK");
  EXPECT_EQ(RunTool({"book", "order", "add", "D1", "--customer", "X"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "data" / "bentcalc" / "book.sqlite"));
  setenv("BENTCALC_BOOK", (dir / "env.sqlite").c_str(), 1);
  EXPECT_EQ(RunTool({"book", "order", "add", "E1", "--customer", "X"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "env.sqlite"));
  EXPECT_EQ(RunTool({"book", "show", "D1"}).status, 11);
  EXPECT_EQ(RunTool({"book", "show", "D1", "--book",
                     (dir / "data" / "bentcalc" / "book.sqlite").string()})
                .status,
            0);
  // A damaged file: refused with SQLite's reason, kept as it is.
  std::ofstream(dir / "bad.sqlite") << std::string(2048, 'x');
  const TRun bad = RunTool({"book", "list", "--book", (dir / "bad.sqlite").string()});
  EXPECT_EQ(bad.status, 65);
  EXPECT_THAT(bad.err, HasSubstr("file is not a database"));
  EXPECT_EQ(std::filesystem::file_size(dir / "bad.sqlite"), 2048u);
  // A server URL with a password is refused without showing it.
  const TRun secret =
      RunTool({"book", "list", "--book", "postgresql://anna:s3cret-word@localhost/shop"});
  EXPECT_EQ(secret.status, 66);
  EXPECT_THAT(secret.err, HasSubstr("the URL carries a password"));
  EXPECT_THAT(secret.err, Not(HasSubstr("s3cret")));
  unsetenv("BENTCALC_BOOK");
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(dir);
}

}  // namespace
