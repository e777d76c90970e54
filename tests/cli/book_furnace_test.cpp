// `bentcalc-cli book import --furnace` on both engines: every position checked
// against the furnace before the import; one that fails a limit refuses them
// all with status 9, each failing position named; a furnace file that cannot
// be read is 65 or 66 before the book is touched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/book/book_engines.h"
#include "tests/cli/cli_run.h"

namespace {

using book_test::TBookPlace;
using book_test::TEngineRow;
using cli_test::RunTool;
using cli_test::TRun;
using testing::HasSubstr;

// The furnace file the fixture writes for every test. min_radius takes the glass thickness in mm
// as a second key, so 6 mm glass needs 1000 mm and 8 mm glass needs 1300 mm. The name line comes
// back in the refusal's summary line.
constexpr const char* kFurnace =
    "name = 南线 South line\n"
    "process = tempered\n"
    "min_thickness = 5\n"
    "min_radius 6 = 1000\n"
    "min_radius 8 = 1300\n"
    "max_angle = 90\n";

class BookFurnaceTest : public testing::TestWithParam<TEngineRow> {
 protected:
  // place_ is built from the row's engine before the body runs, so Book() can pass its Location()
  // from the first call on.
  BookFurnaceTest() : place_(GetParam().engine) {
    // The pid and the test name give concurrent runs, and each test of each engine, their own
    // scratch directory; create_directories also makes any missing parent directories.
    scratch_ = std::filesystem::temp_directory_path() /
               ("bentcalc_book_furnace_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch_);
    furnace_ = (scratch_ / "south.txt").string();
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(furnace_, std::ios::binary) << kFurnace;
  }
  // Removes the scratch directory and the furnace file in it, whether or not the test's
  // expectations held.
  ~BookFurnaceTest() override { std::filesystem::remove_all(scratch_); }

  // Every command goes to this fixture's one book as the same user. An order added by one call is
  // therefore there for the next.
  TRun Book(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "book");
    args.insert(args.end(), {"--book", place_.Location(), "--user", "anna"});
    return RunTool(args, input);
  }

  TBookPlace place_;
  std::filesystem::path scratch_;
  std::string furnace_;
};

TEST_P(BookFurnaceTest, EveryPositionCheckedOnImport) {
  ASSERT_EQ(Book({"order", "add", "SO-1", "--customer", "A"}).status, 0);
  const std::string list =
      "mark,radius,degrees,profile,glass,count\n"
      "W1,1206,60,,6,2\n"
      "W2,1000,60,,6,1\n"
      "W3,,,L100 A1000/30 A500/20 A1000/30 L100,8,1\n"
      "W4,2000,120,,6,1\n";
  const TRun refused = Book({"import", "SO-1", "-", "--furnace", furnace_}, list);
  EXPECT_EQ(refused.status, 9);
  EXPECT_EQ(refused.out, "");
  // The expected 994 mm is 6 mm below W2's listed 1000, and 492 mm is 8 mm below W3's smallest arc
  // of 500; each is one glass thickness less. W1 is never named, and the summary counts 3 of 4.
  EXPECT_EQ(refused.err,
            "bentcalc-cli: book import: line 3 (W2): min_radius: 994 mm below 1000 mm for 6 mm "
            "tempered\n"
            "bentcalc-cli: book import: line 4 (W3): min_radius: 492 mm below 1300 mm for 8 mm "
            "tempered\n"
            "bentcalc-cli: book import: line 5 (W4): max_angle: 120° above 90°\n"
            "bentcalc-cli: book import: 3 of 4 positions fail the furnace 南线 South line: "
            "nothing imported\n");
  // Nothing was kept.
  const TRun show = Book({"show", "SO-1"});
  ASSERT_EQ(show.status, 0) << show.err;
  // W1 passes on its own yet is missing, so a single failure refuses the whole list.
  EXPECT_THAT(show.out, testing::Not(HasSubstr("W1")));

  // The same furnace with W1 alone imports. This header has no profile column, so the columns are
  // found by name.
  const TRun imported = Book({"import", "SO-1", "-", "--furnace", furnace_},
                             "mark,radius,degrees,glass,count\n"
                             "W1,1206,60,6,2\n");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_THAT(Book({"show", "SO-1"}).out, HasSubstr("W1"));
}

TEST_P(BookFurnaceTest, ABadFurnaceFileTouchesNothing) {
  ASSERT_EQ(Book({"order", "add", "SO-1", "--customer", "A"}).status, 0);
  // This file has a name but no process line.
  const std::string bad = (scratch_ / "bad.txt").string();
  std::ofstream(bad, std::ios::binary) << "name = B\n";
  const TRun malformed =
      Book({"import", "SO-1", "-", "--furnace", bad}, "mark,radius,degrees,glass\nW1,1206,60,6\n");
  EXPECT_EQ(malformed.status, 65);
  EXPECT_EQ(malformed.err, "bentcalc-cli: option '--furnace': " + bad +
                               ": no process = line (tempered, annealed or laminated)\n");
  // none.txt is never written, so opening it fails with 66 instead of the 65 for a file that
  // cannot be parsed.
  const std::string none = (scratch_ / "none.txt").string();
  const TRun missing =
      Book({"import", "SO-1", "-", "--furnace", none}, "mark,radius,degrees,glass\nW1,1206,60,6\n");
  EXPECT_EQ(missing.status, 66);
  // Neither failed import left W1 in the order.
  EXPECT_THAT(Book({"show", "SO-1"}).out, testing::Not(HasSubstr("W1")));
}

// Each instantiation is named after its engine, so a failure names the engine it ran on.
INSTANTIATE_TEST_SUITE_P(Engines, BookFurnaceTest, testing::ValuesIn(book_test::kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
