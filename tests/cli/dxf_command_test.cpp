// `bentcalc-cli dxf FILE` and `sheet --dxf FILE` on the drawings ezdxf writes
// (tests/dxf/make_drawings.py): every refusal with its status and message,
// the sheet of a drawn J-bend equal to the typed one's, the listing of a
// customer's sheet, and the JSON read by Python's json module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/run_program.h"
#include "tests/dxf/dxf_drawings.h"
#include "tests/support/named_rows.h"

namespace {

using namespace dxf_test;

using cli_test::TRun;

// Each argument that ends in .dxf or .dwg and holds no slash or backslash becomes Drawing(arg), so
// "corner.dxf" turns into a path in the drawings' folder. A temp path such as the FIFO passes
// through unchanged. The rewrite goes by the suffix, not by whether the file exists, so
// "missing.dxf" also gets the folder prefix. The vector is taken by value, so the caller's list is
// left as it was.
TRun RunCli(std::vector<std::string> args) {
  for (std::string& arg : args) {
    // A bare name is one of the drawings.
    if ((arg.ends_with(".dxf") || arg.ends_with(".dwg")) &&
        arg.find_first_of("/\\") == std::string::npos) {
      arg = Drawing(arg);
    }
  }
  return cli_test::RunTool(args);
}

// One refusal: name becomes the test's suffix through TRowName, args are passed to RunCli, and
// status is the exit status the tool must return.
struct TFailRow {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;  // its first line, "@" for the drawings' folder
};

class DxfFails : public testing::TestWithParam<TFailRow> {};

// The expected message is completed before comparing: every '@' becomes DrawingsFolder(), the same
// folder RunCli prefixes to bare names. Only stderr's first line is compared, so any lines the
// tool adds after it are free to change. Nothing may reach stdout.
TEST_P(DxfFails, WithItsStatusAndMessage) {
  const TFailRow& row = GetParam();
  const TRun run = RunCli(row.args);
  std::string err = row.err;
  // Each pass searches again from the start of the string and replaces one '@', until none is
  // left.
  for (std::size_t at; (at = err.find('@')) != std::string::npos;) {
    err.replace(at, 1, DrawingsFolder());
  }
  EXPECT_EQ(run.status, row.status);
  // The +1 keeps the newline in the compared text. If stderr held no newline, npos + 1 wraps to 0
  // and the empty string is compared, so the row fails.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), err);
  EXPECT_EQ(run.out, "");
}

// Without a flag, corner.dxf and circle.dxf give status 5, and the build-up row gives 5 as well.
// Each "option" row expects 64. Empty, DWG, binary and unknown-unit files expect 65, and a file
// that cannot be opened expects 66.
INSTANTIATE_TEST_SUITE_P(
    Drawings, DxfFails,
    testing::Values(
        TFailRow{"Corner",
                 {"sheet", "--dxf", "corner.dxf"},
                 5,
                 "bentcalc-cli: '@/corner.dxf': chain 1 has a corner of 90.000° at (100.000, "
                 "0.000) between its pieces 1 (LINE) and 2 (LINE): bent glass has no corners "
                 "(--allow-corners reads them as tangent joints)\n"},
        TFailRow{"Circle",
                 {"sheet", "--dxf", "circle.dxf"},
                 5,
                 "bentcalc-cli: '@/circle.dxf': the drawing has no open chain: its one chain "
                 "is closed, and a pane has two ends\n"},
        TFailRow{
            "Empty", {"sheet", "--dxf", "empty.dxf"}, 65, "bentcalc-cli: '@/empty.dxf' is empty\n"},
        TFailRow{"Dwg",
                 {"sheet", "--dxf", "drawing.dwg"},
                 65,
                 "bentcalc-cli: '@/drawing.dwg' is a DWG drawing, not a DXF: save the drawing "
                 "as ASCII DXF and read that\n"},
        TFailRow{"Binary",
                 {"dxf", "binary.dxf"},
                 65,
                 "bentcalc-cli: '@/binary.dxf' is a binary DXF: save the drawing as ASCII DXF "
                 "and read that\n"},
        TFailRow{"Kilometres",
                 {"dxf", "jbend_kilometres.dxf"},
                 65,
                 "bentcalc-cli: '@/jbend_kilometres.dxf' states its units as $INSUNITS 7, which "
                 "is no length a pane is drawn in: set the drawing's units to millimetres (or "
                 "inches, feet, centimetres, metres) and save it again\n"},
        TFailRow{"Missing",
                 {"sheet", "--dxf", "missing.dxf"},
                 66,
                 "bentcalc-cli: cannot open '@/missing.dxf': No such file or directory\n"},
        TFailRow{"NoSuchLayer",
                 {"sheet", "--dxf", "title_block.dxf", "--layer", "GLASS"},
                 64,
                 "bentcalc-cli: '@/title_block.dxf': there is no chain on layer 'GLASS': the "
                 "chains are on layers 'CURVE', 'FRAME', 'TITLE'\n"},
        TFailRow{"NoSuchChain",
                 {"dxf", "title_block.dxf", "--chain", "9"},
                 64,
                 "bentcalc-cli: '@/title_block.dxf': there is no chain 9: the drawing has 6\n"},
        TFailRow{"ChainNoNumber",
                 {"sheet", "--dxf", "title_block.dxf", "--chain", "first"},
                 64,
                 "bentcalc-cli: option '--chain': 'first' is not a chain number such as 1\n"},
        TFailRow{"FineTolerance",
                 {"sheet", "--dxf", "spline_s.dxf", "--fit-tolerance", "0.001"},
                 64,
                 "bentcalc-cli: option '--fit-tolerance': '0.001' is not a tolerance of at "
                 "least 0.01 mm\n"},
        TFailRow{"LayerWithoutDxf",
                 {"sheet", "--radius", "700", "--degrees", "90", "--layer", "CURVE"},
                 64,
                 "bentcalc-cli: option '--layer' needs --dxf\n"},
        TFailRow{"WithAPair",
                 {"sheet", "--dxf", "jbend_plain.dxf", "--radius", "700"},
                 64,
                 "bentcalc-cli: option '--dxf': '@/jbend_plain.dxf' cannot go with '--radius'\n"},
        TFailRow{"WithAProfile",
                 {"sheet", "--dxf", "jbend_plain.dxf", "--profile", "L5"},
                 64,
                 "bentcalc-cli: option '--dxf': '@/jbend_plain.dxf' cannot go with "
                 "'--profile'\n"},
        TFailRow{"ListingWithoutFile",
                 {"dxf", "--layer", "CURVE"},
                 64,
                 "bentcalc-cli: the drawing's FILE is missing\n"},
        TFailRow{"BuildUpTooThick",
                 {"sheet", "--dxf", "three_centre_lwpolyline.dxf", "--glass", "900"},
                 5,
                 "bentcalc-cli: build-up too thick for the profile: segment 2 'A800/40' has R = "
                 "800.000 mm (convex face), T = 900.000 mm: a face would pass through its "
                 "centre\n"}),
    TRowName());

// The sheet's lines without those about the drawing.
std::string WithoutDrawingRows(const std::string& text) {
  // The text is read line by line and each line is kept with a "\n" appended, so a last line
  // without a newline gains one. For example, "图纸 / drawing  x\n段 / segment …" keeps only the 段
  // line.
  std::istringstream lines(text);
  std::string line, kept;
  while (std::getline(lines, line)) {
    bool drawing = false;
    // The labels end in a space. That makes "图纸 / drawing " not a prefix of "图纸单位 / drawing units
    // ", so each drawing row needs its own label.
    for (const char* label :
         {"图纸 / drawing ", "图纸单位 / drawing units ", "所取曲线 / chain ",
          "图中长度 / drawn length ", "起读端 / read from ", "跳过 / skipped "}) {
      // One match among the six labels is enough to drop the line.
      drawing = drawing || line.starts_with(label);
    }
    if (!drawing) kept += line + "\n";
  }
  return kept;
}

// Columns padded to the widest cell: compare the cells, not the blanks.
std::string Squeezed(const std::string& text) {
  // Only ' ' counts as blank; tabs and full-width spaces are kept as they are. For example, "a   b
  // \n  c" becomes "a b\nc".
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    // A run of spaces becomes one space only between two visible characters. Spaces at the start
    // of the text or a line, or just before a newline, are dropped.
    if (blank && !out.empty() && out.back() != '\n' && c != '\n') out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

#ifndef _WIN32
// A FIFO would keep the reader waiting for a writer: refused before it is
// opened, by the listing and the sheet alike.
TEST(DxfFails, OnAFileThatIsNoRegularFile) {
  // The FIFO is made in the test's temp folder.
  const std::filesystem::path fifo =
      std::filesystem::path(testing::TempDir()) / "bentcalc_drawing.fifo";
  // A FIFO left from an earlier run is removed first, because mkfifo fails on an existing path.
  std::filesystem::remove(fifo);
  // If mkfifo fails, the test stops here and the removal at the end is not reached.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both the listing and the sheet must give status 66 and the same message. Here the whole of
  // stderr is compared, not just its first line.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dxf", fifo.string()},
        std::vector<std::string>{"sheet", "--dxf", fifo.string()}}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.status, 66);
    EXPECT_EQ(run.err, "bentcalc-cli: cannot open '" + fifo.string() +
                           "': is not a regular file (a FIFO, device or socket)\n");
  }
  std::filesystem::remove(fifo);
}
#endif

// Each drawing must yield the same sheet as the profile "L300 A600/90 L150", typed with the same
// glass, division and height options.
TEST(DxfSheet, OfADrawnJBendIsTheTypedOnesSheet) {
  // These options are appended to both command lines, so only the curve's source differs between
  // the two runs.
  const std::vector<std::string> options = {"--glass", "6+1.52+6",      "--divisions",
                                            "6",       "--pane-height", "1200"};
  for (const char* file : {"jbend_turned.dxf", "jbend_nested_blocks.dxf", "jbend_inches.dxf"}) {
    std::vector<std::string> drawn = {"sheet", "--dxf", file};
    std::vector<std::string> typed = {"sheet", "--profile", "L300 A600/90 L150"};
    drawn.insert(drawn.end(), options.begin(), options.end());
    typed.insert(typed.end(), options.begin(), options.end());
    // Only the drawn run's status is asserted; the typed run is checked through its output alone.
    const TRun fromDrawing = RunCli(drawn), byHand = RunCli(typed);
    ASSERT_EQ(fromDrawing.status, 0) << fromDrawing.err;
    // The head's columns are as wide as its longest label; the rest byte for
    // byte.
    EXPECT_EQ(Squeezed(WithoutDrawingRows(fromDrawing.out)), Squeezed(byHand.out)) << file;
    // From the segment table on, the two outputs are compared unsqueezed, so that part must match
    // including its padding.
    const std::size_t from = fromDrawing.out.find("\n段 / segment"),
                      typedFrom = byHand.out.find("\n段 / segment");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(fromDrawing.out.substr(from), byHand.out.substr(typedFrom)) << file;
  }
}

// Each expected row must stand as a whole line between newlines, with its padding as printed. The
// path is Drawing()'s result, as RunCli passed it.
TEST(DxfSheet, SaysWhereTheCurveCameFrom) {
  const TRun run = RunCli({"sheet", "--dxf", "title_block.dxf", "--layer", "CURVE"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string path = Drawing("title_block.dxf");
  // The drawn length matches the listing's chain: 150 + 300 of line plus 600 × π/2 ≈ 942.478 of
  // arc gives 1392.478 mm.
  for (const std::string& line :
       {"图纸 / drawing            " + path,
        std::string("图纸单位 / drawing units  mm ($INSUNITS 4)"),
        std::string(
            "所取曲线 / chain          链 1 / chain 1，图层 / layer CURVE：此图层最长的开链 "
            "/ the longest open chain on the layer，3 段 / pieces"),
        std::string("图中长度 / drawn length   1392.478 mm"),
        std::string("起读端 / read from        (200.000, 300.000)"),
        std::string("跳过 / skipped            other chains 5, TEXT 3, DIMENSION 2, HATCH 1, "
                    "MTEXT 1, POINT 1")}) {
    EXPECT_NE(run.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.out;
  }
  // No units stated: read as millimetres, and said.
  const TRun bare = RunCli({"sheet", "--dxf", "jbend_no_units.dxf"});
  EXPECT_NE(bare.out.find("mm（未注明，按毫米读 / not stated: read as millimetres）"),
            std::string::npos)
      << bare.out;
  // Both ways: which end was read first.
  const TRun s = RunCli({"sheet", "--dxf", "s_curve_upside_down.dxf"});
  EXPECT_NE(s.out.find("起读端 / read from        (0.000, 0.000)；正反弯，自此端第一段圆弧按拱向 "
                       "/ bends both ways: the first arc from this end bends like the arch"),
            std::string::npos)
      << s.out;
}

// corner.dxf, which DxfFails refuses with status 5, gives status 0 with --allow-corners. The sheet
// then lists the corner's angle and point as read as tangent.
TEST(DxfSheet, ReportsCornersItWasAllowed) {
  const TRun run = RunCli({"sheet", "--dxf", "corner.dxf", "--allow-corners"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("尖角 / corners            90.000° (100.000, 0.000)（按相切读 / read as "
                         "tangent）"),
            std::string::npos)
      << run.out;
}

// Without --layer, the listing takes the longest open chain on any layer. That is chain 3 on
// TITLE, at 1800 mm, rather than the 1392.478 mm chain 5 on CURVE.
TEST(DxfListing, ListsTheChainsAndTheOneTheSheetTakes) {
  const TRun run = RunCli({"dxf", "title_block.dxf"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The rows are matched after Squeezed, so a single space here stands for any column padding.
  for (const char* line : {
           "1 FRAME 闭合 closed 1: LWPOLYLINE 14340.000 (0.000, 0.000) (0.000, 0.000)",
           "5 CURVE 开 open 3: LINE ARC LINE 1392.478 (200.000, 300.000) (1100.000, -450.000)",
           "sheet --dxf 所取 / takes 链 3 / chain 3，图层 / layer TITLE：最长的开链 / the "
           "longest open chain",
           "截面 / profile L1800",
       }) {
    EXPECT_NE(Squeezed(run.out).find(std::string("\n") + line + "\n"), std::string::npos)
        << line << "\n"
        << run.out;
  }
  // "curve" in lower case finds the layer CURVE.
  const TRun curve = RunCli({"dxf", "title_block.dxf", "--layer", "curve"});
  ASSERT_EQ(curve.status, 0) << curve.err;
  const std::string squeezed = Squeezed(curve.out);
  EXPECT_NE(squeezed.find("\n截面 / profile L300 A600/90 L150\n"), std::string::npos) << curve.out;
  // Piece 2 of that chain is its ARC.
  EXPECT_NE(squeezed.find("\n2 ARC "), std::string::npos) << curve.out;
  // Its length of 942.478 is 600 × π/2, and its ends are (500, 300) and (1100, -300).
  EXPECT_NE(squeezed.find(" 942.478 600.000 (500.000, 300.000) (1100.000, -300.000)\n"),
            std::string::npos)
      << curve.out;
  // A drawing without an open chain is listed; the listing says why none is
  // taken.
  const TRun circle = RunCli({"dxf", "circle.dxf"});
  EXPECT_EQ(circle.status, 0);
  EXPECT_NE(circle.out.find("sheet --dxf: -（'" + Drawing("circle.dxf") +
                            "': the drawing has no open chain"),
            std::string::npos)
      << circle.out;
}

TEST(DxfSheet, ReadsBackTheTemplatesOwnDrawing) {
  // The 1:1 template's DXF holds the given face on its layer ARC: read back,
  // it is the profile it was drawn from.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("bentcalc-dxf-template-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
       ".dxf");
  // One profile bends both ways (A-250/30) and one joins three arcs. Each must come back as
  // exactly the profile text it was drawn from.
  for (const char* profile : {"L40 A250/30 A-250/30 L40", "A1500/20 A800/40 A1500/20"}) {
    const TRun written =
        RunCli({"sheet", "--profile", profile, "--glass", "6+1.52+6", "--template", file.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    const TRun read = RunCli({"dxf", file.string(), "--layer", "ARC"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(Squeezed(read.out).find(std::string("\n截面 / profile ") + profile + "\n"),
              std::string::npos)
        << read.out;
  }
  std::filesystem::remove(file);
}

// Each test gets its own folder, named from the seed and the test's name, and the folder is
// removed in TearDown.
class DxfJsonParsed : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("bentcalc-dxf-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // This forwards the fixture's folder to cli_test::PythonAccepts. The check scripts below refer
  // to the parsed output as d and use math.
  bool PythonAccepts(const std::string& json, const std::string& checks) {
    return cli_test::PythonAccepts(dir_, json, checks);
  }

  std::filesystem::path dir_;
};

// The fitted arcs' girth, the sum of radius × radians, must be within 0.05 mm of the 2552.69 mm
// spline. It must also equal the convex face's girth to within 1e-6.
TEST_F(DxfJsonParsed, SheetOfASplineCarriesItsSourceAndFit) {
  const TRun run = RunCli({"sheet", "--dxf", "spline_fit_points.dxf", "--glass", "10",
                           "--fit-tolerance", "0.05", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
x = d['dxf']
assert x['drawing_units'] == {'name': 'mm', 'stated': True, 'insunits': 4}, x['drawing_units']
assert x['chain'] == {'number': 1, 'layer': 'CURVE', 'chosen_by': 'longest', 'pieces': 1}
assert abs(x['source_length'] - 2552.69) < 0.01, x['source_length']
assert x['fit']['tolerance'] == 0.05 and 0 < x['fit']['max_deviation'] <= 0.05, x['fit']
assert x['fit']['arcs'] == len(d['segments']), (x['fit'], len(d['segments']))
assert all(s['kind'] == 'arc' and s['radius'] > 0 for s in d['segments'])
girth = sum(s['radius'] * math.radians(s['degrees']) for s in d['segments'])
assert abs(girth - x['source_length']) < 0.05, girth
assert abs(d['faces']['convex']['girth'] - girth) < 1e-6
assert x['bends_both_ways'] is False and x['corners'] == [] and x['skipped'] == {}
assert d['ellipse'] is None
)")) << run.out;
}

// An R2000 drawing saved in code page 936: its layer 玻璃 is chosen as the
// user types it (UTF-8), listed and written as UTF-8, in JSON too, where
// nothing may be other than UTF-8.
TEST_F(DxfJsonParsed, ChineseLayerOfAGbkDrawing) {
  // The layer is typed in UTF-8 and must match the layer stored in the GBK drawing.
  const TRun run = RunCli({"dxf", "layers_gbk.dxf", "--layer", "玻璃"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string squeezed = Squeezed(run.out);
  for (const char* line :
       {"1 玻璃 开 open 3: LINE ARC LINE 1392.478 (200.000, 300.000) (1100.000, -450.000)",
        "sheet --dxf 所取 / takes 链 1 / chain 1，图层 / layer 玻璃：此图层最长的开链 / the "
        "longest open chain on the layer",
        "截面 / profile L300 A600/90 L150"}) {
    EXPECT_NE(squeezed.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                 << run.out;
  }
  // The sheet must take the same layer that the listing found.
  const TRun sheet = RunCli({"sheet", "--dxf", "layers_gbk.dxf", "--layer", "玻璃"});
  EXPECT_EQ(sheet.status, 0) << sheet.err;
  // The file's own name in GBK bytes too, as a GBK system names it.
  const std::string named = (dir_ / "\xB2\xA3.dxf").string();
  std::filesystem::copy_file(Drawing("layers_gbk.dxf"), named);
  const TRun json = RunCli({"dxf", named, "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  // The check asserts that the file's name reaches the JSON as two U+FFFD characters, while the
  // layer names arrive as UTF-8.
  EXPECT_TRUE(PythonAccepts(json.out, R"(
assert [c['layer'] for c in d['chains']] == ['框', '玻璃'], d['chains']
assert d['file'].endswith('/\ufffd\ufffd.dxf'), d['file']
)")) << json.out;
}

// With --units in, lengths are divided by 25.4. The ARC's radius is 600 / 25.4 ≈ 23.622, the
// curve's length is 1392.478 / 25.4 ≈ 54.822, and the taken line is 1800 / 25.4 ≈ 70.866.
TEST_F(DxfJsonParsed, ListingOfACustomersSheet) {
  const TRun run = RunCli({"dxf", "title_block.dxf", "--units", "in", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
assert d['units'] == 'in'
assert [c['layer'] for c in d['chains']] == ['FRAME', 'TITLE', 'TITLE', 'TITLE', 'CURVE', 'TITLE']
assert [c['closed'] for c in d['chains']] == [True, True, False, False, False, False]
curve = d['chains'][4]
assert [p['kind'] for p in curve['pieces']] == ['LINE', 'ARC', 'LINE']
assert abs(curve['pieces'][1]['radius'] - 600 / 25.4) < 1e-9
assert abs(curve['length'] - (450 + 300 * math.pi) / 25.4) < 1e-9
assert d['skipped'] == {'TEXT': 3, 'DIMENSION': 2, 'HATCH': 1, 'MTEXT': 1, 'POINT': 1}, d['skipped']
assert d['takes']['chain'] == 3 and d['takes']['chosen_by'] == 'longest'
assert d['takes']['segments'] == [{'kind': 'line', 'length': 1800 / 25.4}], d['takes']
)")) << run.out;
}

}  // namespace
