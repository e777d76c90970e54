/*
 * Runs RunCuttingList end to end on CSV lists held in memory, checking its exit status, its CSV
 * output and its one-line error text. RunList feeds the input through an istringstream under the
 * name list.csv and collects both output streams. CsvRecords reads the output back through the
 * tool's own reader, so cells can be compared after quoting. The cases cover header names in
 * English or Chinese, the figure columns added, each row's status and message, and malformed files
 * that stop with status 65. They also cover the pane-sheet columns for ply cuts and weight,
 * progress output, and status 74 when writing fails.
 */
#include "cli/cutting_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/csv_records.h"
#include "tests/cli/full_output.h"
#include "tests/support/named_rows.h"

namespace {

// Each successful output in these tests starts with this mark, whether or not the input had one.
constexpr const char* kBom = "\xEF\xBB\xBF";

struct TListRun {
  int status;
  std::string out;
  std::string err;
};

// The file name given is the one error lines quote, as in "bentcalc-cli: list.csv:3: ...".
TListRun RunList(const std::string& input, bool progress = false) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCuttingList(in, "list.csv", out, err, progress);
  return {status, out.str(), err.str()};
}

// Figure columns missing from the header are appended in a fixed order, then status and message.
// Given quantities are rewritten with three decimals, radians with four, while order and mark stay
// as typed. The second row has arc alone, so it is not-solvable and its figures come out as zeros.
TEST(CuttingList, KeepsOtherColumnsAndAddsTheMissingOnes) {
  const TListRun r = RunList(
      "order,arc,radius,mark\n"
      "1,500,1000,A1\n"
      "2,500,,B2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string(kBom) +
                       "order,arc,radius,mark,chord,height,degrees,radians,cut,thickness,status,"
                       "message\n"
                       "1,500.000,1000.000,A1,494.808,31.088,28.648,0.5000,0.000,,solved,\n"
                       "2,500.000,0.000,B2,0.000,0.000,0.000,0.0000,0.000,,not-solvable,"
                       "已知项不够，请重输！\n");
}

// Each mark is written quoted, with quotes doubled, into the first and fourth columns, and both
// must decode back unchanged, CR LF, padding and the empty cell included. The 12 cells are the
// four given, six added figure columns, status and message.
TEST(CuttingList, OtherCellsComeBackExactlyThroughQuoting) {
  const std::vector<std::string> marks = {"A,1",      "say \"hi\"", "line 1\r\nline 2",
                                          " padded ", "弯钢 ①",     ""};
  std::string input = "mark,arc,radius,note\r\n";
  for (const std::string& mark : marks) {
    std::string quoted = "\"";
    for (char c : mark) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    input += quoted + "\",500,1000," + quoted + "\"\r\n";
  }
  const TListRun r = RunList(input);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto records = CsvRecords(r.out);
  ASSERT_EQ(records.size(), marks.size() + 1);
  EXPECT_EQ(records[0].front(), "mark");  // the byte-order mark is not part of the name
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto& row = records[i + 1];
    ASSERT_EQ(row.size(), 12u);
    EXPECT_EQ(row[0], marks[i]);
    EXPECT_EQ(row[3], marks[i]);
    EXPECT_EQ(row[10], "solved");
  }
}

// With a Chinese header the added columns take Chinese names while status and message stay
// English, and the input's CR LF ends the output lines. Thickness 10 makes cut 497.500, where an
// empty thickness gives 0.000.
TEST(CuttingList, ChineseHeaderWithByteOrderMarkAndCrLf) {
  const TListRun r = RunList(std::string(kBom) +
                             "编号,弧长,半径,玻璃厚度\r\n"
                             "P1,500,1000,10\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBom) +
                       "编号,弧长,半径,玻璃厚度,弦长,拱高,圆心角角度,圆心角弧度,下料量,status,"
                       "message\r\n"
                       "P1,500.000,1000.000,10,494.808,31.088,28.648,0.5000,497.500,solved,\r\n");
}

// Header names match after trimming blanks and ignoring case, and the output repeats them as
// written. With every quantity column present, only status and message are added. The row has
// fewer cells than the header, and the missing ones count as empty.
TEST(CuttingList, HeaderNamesIgnoreCaseAndBlanks) {
  const TListRun r = RunList(" Arc ,RADIUS,degrees,radians,chord,height,cut,Thickness\n500,1000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBom) +
                       " Arc ,RADIUS,degrees,radians,chord,height,cut,Thickness,status,message\n"
                       "500.000,1000.000,28.648,0.5000,494.808,31.088,0.000,,solved,\n");
}

// Two quantities solve, one is not-solvable and three are too-many. An arc of 1000 with a chord of
// 1100 is no-angle, a cell that is not a number is an error quoting it, and chord 1200 with radius
// 500 gives a floating-point error. Rows that do not solve keep their cells as given and leave the
// added ones empty, except not-solvable, which writes zeros. Thickness 3000 gives cut -250.000,
// written without an apostrophe, and the run still exits 0.
TEST(CuttingList, EachRowEndsInItsOwnStatus) {
  const TListRun r = RunList(
      "pane,arc,chord,radius,height,thickness\n"
      "solved,500,,1000,,3000\n"
      "not-solvable,500,,,,5\n"
      "too-many,1,2,3,,4\n"
      "no-angle,1000,1100,,,\n"
      "conversion,\"1,5\",,1000,,\n"
      "fault,,1200,500,,\n"
      "fewer-cells,500,,1000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            std::string(kBom) +
                "pane,arc,chord,radius,height,thickness,degrees,radians,cut,status,message\n"
                "solved,500.000,494.808,1000.000,31.088,3000,28.648,0.5000,-250.000,solved,\n"
                "not-solvable,500.000,0.000,0.000,0.000,5,0.000,0.0000,0.000,not-solvable,"
                "已知项不够，请重输！\n"
                "too-many,1,2,3,,4,,,,too-many,"
                "只要两个条件就行，请先清0再计算，是否现在清0？\n"
                "no-angle,1000,1100,,,,,,,no-angle,计算错误，请重输！\n"
                "conversion,\"1,5\",,1000,,,,,,error,"
                "\"'1,5' is not a valid floating point value.\"\n"
                "fault,,1200,500,,,,,,error,Invalid floating point operation.\n"
                "fewer-cells,500.000,494.808,1000.000,31.088,,28.648,0.5000,0.000,solved,\n");
}

// The mark gets an apostrophe and is quoted again with its quotes doubled. The arc cell =1+2 is
// written back as '=1+2, fails conversion and is repeated in the message. The cell -250.000 is a
// number, so it passes unprefixed.
TEST(CuttingList, FormulaLikeCellsAreShownAsText) {
  const TListRun r = RunList(
      "mark,arc,radius\n"
      "\"=HYPERLINK(\"\"x\"\")\",=1+2,1000\n"
      "-250.000,500,1000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBom) +
                       "mark,arc,radius,chord,height,degrees,radians,cut,thickness,status,message\n"
                       "\"'=HYPERLINK(\"\"x\"\")\",'=1+2,1000,,,,,,,error,"
                       "'=1+2' is not a valid floating point value.\n"
                       "-250.000,500.000,1000.000,494.808,31.088,28.648,0.5000,0.000,,solved,\n");
}

// A header with no rows still writes the completed header and exits 0.
TEST(CuttingList, HeaderOnlyGivesHeaderOnly) {
  const TListRun r = RunList("arc,radius\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBom) +
                       "arc,radius,chord,height,degrees,radians,cut,thickness,status,message\n");
}

std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

struct TMalformedCase {
  const char* name;
  std::string input;
  const char* err;
};

class MalformedList : public testing::TestWithParam<TMalformedCase> {};

// Each malformed file exits 65 and writes one "bentcalc-cli: file:line: reason" line. A header
// problem names the header's line, a row problem names the record's first line, and reader errors
// pass on their ECsvError text.
TEST_P(MalformedList, Exits65WithOneLineNamingTheLine) {
  const TListRun r = RunList(GetParam().input);
  EXPECT_EQ(r.status, 65);
  EXPECT_EQ(r.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedList,
    testing::Values(
        TMalformedCase{"EmptyFile", "", "bentcalc-cli: list.csv:1: the file has no header row\n"},
        TMalformedCase{"EnglishAndChineseName", "弧长,mark,arc\n",
                       "bentcalc-cli: list.csv:1: the header names arc twice ('弧长' and 'arc')\n"},
        TMalformedCase{"SameNameInOtherCase", "radius,mark,Radius\n",
                       "bentcalc-cli: list.csv:1: the header names radius twice ('radius' and "
                       "'Radius')\n"},
        TMalformedCase{"HeaderAfterEmptyLines", "\n\ncut,下料量\n",
                       "bentcalc-cli: list.csv:3: the header names cut twice ('cut' and "
                       "'下料量')\n"},
        TMalformedCase{"NoQuantityInHeader", "500,1000\n600,1000\n",
                       "bentcalc-cli: list.csv:1: the header names none of the columns arc, chord, "
                       "radius, height, degrees, radians, cut, thickness (弧长, 弦长, 半径, 拱高, "
                       "圆心角角度, 圆心角弧度, 下料量, 玻璃厚度)\n"},
        TMalformedCase{"SheetColumnTwice", "arc,glass,玻璃结构\n",
                       "bentcalc-cli: list.csv:1: the header names glass twice ('glass' and "
                       "'玻璃结构')\n"},
        TMalformedCase{"OnlySheetColumns", "glass,legs\n6,50\n",
                       "bentcalc-cli: list.csv:1: the header names none of the columns arc, chord, "
                       "radius, height, degrees, radians, cut, thickness (弧长, 弦长, 半径, 拱高, "
                       "圆心角角度, 圆心角弧度, 下料量, 玻璃厚度)\n"},
        TMalformedCase{"MoreCellsThanHeader", "arc,radius\n500,1000\n500,1000,7\n",
                       "bentcalc-cli: list.csv:3: the row has 3 cells, the header 2\n"},
        TMalformedCase{"MoreCellsAfterMultiLineCell",
                       "mark,arc,radius\n\"a\nb\",500,1000\n1,2,3,4\n",
                       "bentcalc-cli: list.csv:4: the row has 4 cells, the header 3\n"},
        TMalformedCase{"UnclosedQuote", "arc,radius\n500,1000\n\"500,1000\n600,1000\n",
                       "bentcalc-cli: list.csv:3: a quoted cell is not closed\n"},
        TMalformedCase{"StrayQuote", "arc,radius\n5\"00,1000\n",
                       "bentcalc-cli: list.csv:2: a quote inside a cell that does not begin "
                       "with one\n"},
        TMalformedCase{"InvalidUtf8Row", "arc,radius\n500,1000\n\xFF,1000\n",
                       "bentcalc-cli: list.csv:3: the text is not UTF-8\n"},
        TMalformedCase{"GbkHeader", "\xBB\xA1\xB3\xA4,\xB0\xEB\xBE\xB6\n500,1000\n",
                       "bentcalc-cli: list.csv:1: the text is not UTF-8\n"},
        TMalformedCase{"CellOfAMegabyte",
                       "arc,radius\n500,1000\n" + std::string(1000000, '9') + ",1000\n",
                       "bentcalc-cli: list.csv:3: a cell is longer than 65536 bytes\n"},
        TMalformedCase{"RowOfAMillionCommas",
                       "arc,radius\n500,1000\n" + std::string(1000000, ',') + "\n",
                       "bentcalc-cli: list.csv:3: the row has more than 10000 cells\n"},
        TMalformedCase{"HeaderOfCellsAtTheirLimitOverTheRows",
                       "arc,radius," + Repeat(std::string(65536, 'x') + ",", 20) + "\n500,1000\n",
                       "bentcalc-cli: list.csv:1: the row's cells are longer than 1048576 bytes "
                       "together\n"},
        TMalformedCase{"NulByteInACell",
                       std::string("arc,radius\n500,1000\n5\0"
                                   "00,1000\n",
                                   30),
                       "bentcalc-cli: list.csv:3: a cell holds a NUL byte\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// text goes in the arc column, so it must fail conversion. quoted is what the message repeats
// between apostrophes.
struct TQuotedCase {
  const char* name;
  std::string text;    // the arc cell, no number
  std::string quoted;  // what the message quotes of it
};

class MessageQuote : public testing::TestWithParam<TQuotedCase> {};

// The message quotes at most 200 characters and adds an ellipsis when it cuts. It counts UTF-8
// characters, so a multi-byte character is never split: "1" plus 199 four-byte characters makes
// the 200. The cell itself is written back whole, even at 65536 bytes.
TEST_P(MessageQuote, QuotesTwoHundredCharactersAtMost) {
  const TListRun r = RunList("arc,radius\n" + GetParam().text + ",1000\n");
  EXPECT_EQ(r.status, 0);
  const auto records = CsvRecords(r.out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].back(), "'" + GetParam().quoted + "' is not a valid floating point value.");
  EXPECT_EQ(records[1][records[1].size() - 2], "error");
  EXPECT_EQ(records[1][0], GetParam().text);  // the cell itself comes back whole
}

std::string Times(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageQuote,
    testing::Values(
        TQuotedCase{"ShortTextWhole", "12x", "12x"},
        TQuotedCase{"TwoHundredCharactersWhole", std::string(200, 'x'), std::string(200, 'x')},
        TQuotedCase{"LongerTextCut", std::string(201, 'x'), std::string(200, 'x') + "…"},
        TQuotedCase{"ChineseCutAtACharacter", Times("弧", 300), Times("弧", 200) + "…"},
        TQuotedCase{"FourByteCharactersCutWhole", "1" + Times("\xF0\x9F\x98\x80", 250),
                    "1" + Times("\xF0\x9F\x98\x80", 199) + "…"},
        TQuotedCase{"CellAtTheLimit", std::string(65536, 'x'), std::string(200, 'x') + "…"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the pane sheet's columns ---------------------------------------------------

// The cells the sheet adds (ply cuts, weight of one pane, of all), then status
// and message: the last five of the output row.
struct TSheetCells {
  std::string plyCuts, weight, totalWeight, status, message;
  // The defaulted == compares the five fields in order. PrintTo lets gtest show both sides on one
  // line when they differ.
  friend bool operator==(const TSheetCells&, const TSheetCells&) = default;
  friend void PrintTo(const TSheetCells& c, std::ostream* os) {
    *os << '{' << c.plyCuts << " | " << c.weight << " | " << c.totalWeight << " | " << c.status
        << " | " << c.message << '}';
  }
};

struct TSheetRowCase {
  const char* name;
  std::string header;
  std::string row;
  TSheetCells expected;
};

class SheetColumns : public testing::TestWithParam<TSheetRowCase> {};

// Each row is given twice, so the second copy must come out identical to the first and a row's
// error must not end the list.
TEST_P(SheetColumns, AddPlyCutsAndWeightOrTheRowsError) {
  const TSheetRowCase& c = GetParam();
  const TListRun r = RunList(c.header + "\n" + c.row + "\n" + c.row + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto records = CsvRecords(r.out);
  ASSERT_EQ(records.size(), 3u);  // a row's error is not the file's: the next row is computed
  const auto& row = records[1];
  ASSERT_GE(row.size(), 5u);
  const std::size_t n = row.size();
  // The five cells are counted from the end because the number of columns before them depends on
  // the header.
  EXPECT_EQ((TSheetCells{row[n - 5], row[n - 4], row[n - 3], row[n - 2], row[n - 1]}), c.expected);
  EXPECT_EQ(records[2], row);
}

// The figures worked out by hand: a ply's cut is its mid radius times the
// angle plus both legs; weight = cut * height * thickness * 2.5 (glass) or
// 1.07 (interlayer) kg per m2 per mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetColumns,
    testing::Values(
        // Convex radius 500 / sin 45° = 707.107; plies at 696.587, 700.347,
        // 704.107; cut = r * pi / 2 + 100.
        TSheetRowCase{"LaminatedWithLegsAndWeight",
                      "chord,degrees,glass,legs,pane_height,count",
                      "1000,90,6+1.52+6,50,1200,10",
                      {"1194.196;1200.102;1206.008", "45.546", "455.459", "solved", ""}},
        // Without a glass cell the thickness is the one ply: the window's 下料量.
        TSheetRowCase{"ThicknessAsTheOnePly",
                      "arc,radius,thickness,legs",
                      "500,1000,10,0",
                      {"497.500", "", "", "solved", ""}},
        // Concave radius 1000 given: the ply's mid radius 1003, angle 0.5.
        TSheetRowCase{"ChineseColumnsConcaveFace",
                      "编号,弧长,半径,基准面,玻璃结构",
                      "P1,500,1000,concave,6",
                      {"501.500", "", "", "solved", ""}},
        // Mid face given: one ply of 10 has its mid radius at 1000.
        TSheetRowCase{"MidFaceUnequalLegs",
                      "radius,degrees,face,glass,legs",
                      "1000,90,mid,10,\"30,20\"",
                      {"1620.796", "", "", "solved", ""}},
        // 997 * pi / 2 = 1566.084 mm; 1.566084 m2 * 6 mm * 2.5 = 23.491 kg.
        TSheetRowCase{"WeightOfOneAndOfThree",
                      "radius,degrees,glass,pane_height,count",
                      "1000,90,6,1000,3",
                      {"1566.084", "23.491", "70.474", "solved", ""}},
        TSheetRowCase{"EmptySheetCellsAddNothing",
                      "arc,radius,glass,legs",
                      "500,1000, ,",
                      {"", "", "", "solved", ""}},
        TSheetRowCase{"CurveFailsFirst",
                      "arc,glass",
                      "500,6",
                      {"", "", "", "not-solvable", "已知项不够，请重输！"}},
        TSheetRowCase{"BuildUpTooThick",
                      "radius,degrees,glass",
                      "10,90,6+1.52+6",
                      {"", "", "", "error",
                       "build-up too thick for the curve: R = 10.000 mm (convex face), T = "
                       "13.520 mm, concave radius -3.520 mm"}},
        TSheetRowCase{"EvenBuildUp",
                      "radius,degrees,glass",
                      "1000,90,6+1.52",
                      {"", "", "", "error",
                       "column 'glass': '6+1.52' is not a build-up such as 6 or 6+1.52+6 (an odd "
                       "count of thicknesses, each above 0)"}},
        TSheetRowCase{"LongGlassCellQuotedAtTwoHundredCharacters",
                      "radius,degrees,glass",
                      "1000,90," + std::string(60000, 'x'),
                      {"", "", "", "error",
                       "column 'glass': '" + std::string(200, 'x') +
                           "…' is not a build-up such as 6 or 6+1.52+6 (an odd count of "
                           "thicknesses, each above 0)"}},
        TSheetRowCase{"LongChineseLegsCellCutAtACharacter",
                      "radius,degrees,legs",
                      "1000,90," + Times("直", 300),
                      {"", "", "", "error",
                       "column 'legs': '" + Times("直", 200) +
                           "…' is not one or two lengths such as 50 or 50,80 (each 0 or more)"}},
        TSheetRowCase{
            "unknown_face_named_as_the_header_names_it",
            "弧长,半径, 基准面 ",
            "500,1000,outer",
            {"", "", "", "error", "column '基准面': 'outer' is not convex, concave or mid"}},
        TSheetRowCase{"NegativeLeg",
                      "arc,radius,legs",
                      "500,1000,-5",
                      {"", "", "", "error",
                       "column 'legs': '-5' is not one or two lengths such as 50 or 50,80 (each 0 "
                       "or more)"}},
        TSheetRowCase{"ZeroPaneHeight",
                      "arc,radius,Pane_Height",
                      "500,1000,0",
                      {"", "", "", "error", "column 'Pane_Height': '0' is not above 0"}},
        TSheetRowCase{
            "fractional_count",
            "arc,radius,count",
            "500,1000,2.5",
            {"", "", "", "error", "column 'count': '2.5' is not a whole number of 1 or more"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sheet columns come after the figure columns and before status and message, named in the
// header's language. One sheet column in the header is enough to add all three.
TEST(CuttingList, SheetColumnsAddedInTheHeadersLanguageBeforeTheStatus) {
  const TListRun english = RunList("arc,radius,glass\n500,1000,6\n");
  EXPECT_TRUE(english.out.starts_with(std::string(kBom) +
                                      "arc,radius,glass,chord,height,degrees,radians,cut,"
                                      "thickness,ply_cuts,weight_kg,total_weight_kg,status,"
                                      "message\n"))
      << english.out;
  const TListRun chinese = RunList("弧长,半径,数量\n500,1000,2\n");
  EXPECT_TRUE(chinese.out.starts_with(std::string(kBom) +
                                      "弧长,半径,数量,弦长,拱高,圆心角角度,圆心角弧度,下料量,"
                                      "玻璃厚度,各层下料量,单片重量,总重量,status,message\n"))
      << chinese.out;
}

// Rows that repeat, change, blank or spoil their sheet cells from one to the
// next: each row comes out as it does in a list of its own.
TEST(CuttingList, EachRowsSheetCellsAreItsOwn) {
  const std::string header = "radius,degrees,thickness,glass,legs,pane_height,count";
  const std::vector<std::string> rows = {"1000,90,,6+1.52+6,50,1200,10",
                                         "1000,90,,6+1.52+6,50,1200,10",
                                         "1200,60,10,,50,1200,10",
                                         "1200,60,8,,50,1200,10",
                                         "1000,90,, 6+1.52+6 ,50,1200,10",
                                         "1000,90,,6+1.52,50,1200,10",
                                         "1000,90,,6+1.52,50,1200,10",
                                         "1000,90,,6+1.52+6,50,1200,10",
                                         "1000,90,,6+1.52+6,\"50,80\",1200,10",
                                         "1000,90,,6+1.52+6,50,,",
                                         "1000,90,,,,,",
                                         "10,90,,6+1.52+6,50,1200,10",
                                         "1000,90,,6+1.52+6,50,1200,0",
                                         "1000,90,,6+1.52+6,50,1200,10"};
  std::string list = header + "\n";
  for (const std::string& row : rows) list += row + "\n";
  // The whole list runs once and each row runs again alone. The rows repeat, change the thickness,
  // pad the glass with blanks, use an even build-up, give two legs, blank the sheet cells, make
  // the radius too small for the build-up or set count to zero.
  const auto all = CsvRecords(RunList(list).out);
  ASSERT_EQ(all.size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto alone = CsvRecords(RunList(header + "\n" + rows[i] + "\n").out);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(all[i + 1], alone[1]) << "row " << i + 1 << ": " << rows[i];
  }
}

// With a bad sheet cell the given cells are written unchanged (500, not 500.000) and every added
// cell is empty, even the figures that could be computed.
TEST(CuttingList, BadSheetCellLeavesTheRowAsGiven) {
  const TListRun r = RunList("arc,radius,count\n500,1000,0\n");
  EXPECT_EQ(r.out, std::string(kBom) +
                       "arc,radius,count,chord,height,degrees,radians,cut,thickness,ply_cuts,"
                       "weight_kg,total_weight_kg,status,message\n"
                       "500,1000,0,,,,,,,,,,error,column 'count': '0' is not a whole number of 1 "
                       "or more\n");
}

// The header and the one good row reach the output before the unclosed quote stops the run with
// 65.
TEST(CuttingList, RowsBeforeAMalformedOneAreWritten) {
  const TListRun r = RunList("arc,radius\n500,1000\n\"\n");
  EXPECT_EQ(r.status, 65);
  EXPECT_EQ(CsvRecords(r.out).size(), 2u);
}

// Progress goes to err only and leaves the output the same. With 200 rows the first report is at
// 64 panes and begins with a CR, so each report overwrites the last. The run ends with a CR and
// the ANSI erase-to-end-of-line sequence.
TEST(CuttingList, ProgressOnlyWhenAsked) {
  std::string input = "arc,radius\n";
  for (int i = 0; i < 200; ++i) input += "500,1000\n";
  const TListRun quiet = RunList(input, false);
  EXPECT_EQ(quiet.err, "");
  const TListRun shown = RunList(input, true);
  EXPECT_EQ(shown.out, quiet.out);
  EXPECT_TRUE(shown.err.starts_with("\rbentcalc-cli: 64 panes")) << shown.err;
  EXPECT_TRUE(shown.err.ends_with("\r\x1b[K")) << shown.err;  // the line is cleared at the end
}

// A row whose figures are not finite numbers is an error, not "solved" with
// INF cuts; the rows around it go on.
TEST(CuttingList, FiguresThatAreNotFiniteAreTheRowsError) {
  const TListRun r = RunList(
      "arc,radius,glass,legs,pane_height\n"
      "500,1000,6,1e308,\n"
      "500,1000,6,,1e308\n"
      "500,1000,6,,\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto records = CsvRecords(r.out);
  ASSERT_EQ(records.size(), 4u);
  // Indices into the 16-cell rows: the five given cells and six figure columns come first, then
  // ply_cuts at 11, the two weights, status at 14 and message at 15.
  const std::size_t cuts = 11, status = 14, message = 15;
  ASSERT_EQ(records[0][cuts], "ply_cuts");
  for (std::size_t row : {1, 2}) {
    EXPECT_EQ(records[row][cuts], "") << row;
    EXPECT_EQ(records[row][status], "error") << row;
    EXPECT_EQ(records[row][message], "Floating point overflow.") << row;
  }
  EXPECT_EQ(records[3][status], "solved");
  EXPECT_EQ(r.out.find("INF"), std::string::npos) << r.out;
}

// A leg of 1e308 with the profile overflows and becomes that row's error. The same profile with a
// 50 leg solves.
TEST(CuttingList, ProfileFiguresThatAreNotFiniteAreTheRowsError) {
  const TListRun r = RunList("profile,legs\nA500/90,1e308\nA500/90,50\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto records = CsvRecords(r.out);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].back(), "Floating point overflow.");
  EXPECT_EQ(records[1][records[1].size() - 2], "error");
  EXPECT_EQ(records[2][records[2].size() - 2], "solved");
}

// A disk that fills ends the list at the first write that failed: the rows
// after it are neither read nor computed.
TEST(CuttingList, StopsAtTheFirstWriteThatFailed) {
  std::string input = "arc,radius,glass,pane_height\n";
  for (int i = 0; i < 20000; ++i) input += "500,1000,6+1.52+6,1200\n";
  std::istringstream in(input);
  // After the run Written() must hold exactly 4096 bytes, and the run must exit 74 with the one
  // message below.
  TFullAfter full(4096);
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(RunCuttingList(in, "list.csv", out, err, false), 74);
  EXPECT_EQ(err.str(), "bentcalc-cli: the output could not be written\n");
  EXPECT_EQ(full.Written().size(), 4096u);
  // The reader takes the input 64 KiB at a time: it stopped within its first.
  EXPECT_FALSE(in.eof());
  EXPECT_LE(in.tellg(), 1 << 16);
  // Shows the check above means something: the input is longer than one block, so a position
  // within the first block proves reading stopped early.
  EXPECT_LT(1 << 16, static_cast<int>(input.size()));
}

}  // namespace
