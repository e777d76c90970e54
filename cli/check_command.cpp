/*
 * Runs the `check` command. It builds the design sheet of the measured face, reads tolerances and
 * a measurement, inspects the pane and prints the record as text, CSV or JSON, and can also write
 * a PDF sheet and a workbook. RunCheckCommand fixes the order. First come the options, the format
 * and the mark texts. Then the tolerances, which may read standard input, then the design (one arc
 * from two curve quantities, or a profile from --profile, --ellipse or --dxf), then the
 * measurement. Failures travel as the local EOptionValue, EInputFile and EStop, or as library
 * exceptions. RunCheckCommand's handlers turn each one into one line on err and an exit status.
 * The verdict sets the status of a finished run.
 */
#include "cli/check_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>

#include "calc/errors.h"
#include "calc/fpu.h"
#include "calc/solved_curve.h"
#include "cli/check_report.h"
#include "cli/csv_reader.h"
#include "cli/dxf_command.h"
#include "cli/exit_status.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/pdf_module.h"
#include "cli/points_csv.h"
#include "cli/profile_command.h"
#include "cli/table_workbook.h"
#include "common/text_util.h"
#include "drawing/template_drawing.h"
#include "drawing/template_file.h"
#include "inspect/inspect_pane.h"
#include "inspect/inspection_record.h"
#include "profile/ellipse_arch.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

namespace {

// Printed on err after a usage error, after the one-line message.
constexpr std::string_view kCheckUsage =
    "usage: bentcalc-cli check [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--profile TEXT | --ellipse SPAN,RISE "
    "[--fit-tolerance MM] | --dxf FILE [--layer NAME] [--chain N] [--allow-corners]] "
    "[--face convex|concave|mid] [--glass 6+1.52+6] [--legs A[,B]] "
    "[--stations STEP | --divisions N] [--ordinates \"y1 y2 ...\" | --points FILE] "
    "[--measured-chord MM] [--measured-height MM] [--measured-girth MM] [--tolerances FILE] "
    "[--shape-tolerance MM] [--radius-tolerance MM] [--chord-tolerance MM] "
    "[--height-tolerance MM] [--girth-tolerance MM] [--coverage SHARE] [--format text|csv|json] "
    "[--id MARK] [--order TEXT] [--inspector NAME] [--report FILE.pdf] [--workbook FILE.xlsx]\n";

constexpr std::string_view kCheckHelp =
    "  bentcalc-cli check [曲线两项|截面] [测量] [选项] / [two curve options|profile] "
    "[measurement]\n"
    "                    [options]\n"
    "\n"
    "检验：弯好的玻璃与设计比较。单弧：由实测点求最佳拟合圆（几何最小二乘），把设计圆\n"
    "（半径不变）放到测点上；组合截面：把设计面移动、转动到测点上（法向距离最小二乘）。\n"
    "求每点的法向偏差（凸侧为正）与测量覆盖设计面的比例；各项与公差比较，给出结论。\n"
    "Inspection of a bent pane against its design. One arc: the best-fit circle of\n"
    "the measured points (geometric least squares) and the design circle of its own\n"
    "radius placed on them; a compound face: the design face moved and turned onto\n"
    "the points (least squares of their normal distances). Every point's normal\n"
    "deviation (positive on the convex side), how much of the design face the\n"
    "points cover; each check against its tolerance, and the verdict.\n"
    "\n"
    "  --arc, --chord, --radius, --height, --degrees, --radians TEXT\n"
    "                    设计曲线两项，同 sheet / two of the design's quantities\n"
    "  --profile TEXT, --ellipse SPAN,RISE [--fit-tolerance MM]\n"
    "                    组合截面或椭圆拱，代替曲线两项，同 sheet / a compound profile or\n"
    "                    an elliptical arch instead of two quantities, as in sheet\n"
    "  --dxf FILE [--layer NAME] [--chain N] [--allow-corners] [--fit-tolerance MM]\n"
    "                    客户图纸中的曲线，同 sheet --dxf / a drawing's chain, as in\n"
    "                    sheet --dxf\n"
    "  --face convex|concave|mid\n"
    "                    所给尺寸及测量所在的面，默认凸面 / the face the design's\n"
    "                    measures belong to and that was measured (default convex)\n"
    "  --glass 6 | 6+1.52+6\n"
    "                    玻璃结构，同 sheet / the build-up, as in sheet\n"
    "  --legs A | A,B    单弧两端直边，同 sheet；卷尺弧长含直边 / straight legs at\n"
    "                    one arc's ends, as in sheet; the tape's girth runs over them\n"
    "  --stations STEP | --divisions N\n"
    "                    测点位置，同 sheet 的矢高表 / the stations, as sheet's ordinates\n"
    "  --ordinates \"y1 y2 ...\"\n"
    "                    各测点处实测矢高（距设计面弦的高度），未测写 - / the\n"
    "                    measured heights above the design face's chord at the\n"
    "                    stations, `-` for a station not measured\n"
    "  --points FILE     实测点 CSV（列 x,y，任意坐标系，至少 3 点，至多 100000\n"
    "                    点），- 为标准输入 / measured points, CSV with columns x,y in\n"
    "                    any plane frame (3 to 100000 points); `-` standard input\n"
    "  --measured-chord MM, --measured-height MM, --measured-girth MM\n"
    "                    卷尺实测弦长、拱高、弧长 / a tape's chord, height, girth\n"
    "                    (数字可带指数 / numbers may carry an exponent: 1.5e3)\n"
    "  --tolerances FILE 公差文件，每行 name = value（shape radius chord height\n"
    "                    girth，mm；coverage 比例），# 为注释；默认值见\n"
    "                    default_tolerances.txt / the tolerance file, one `name =\n"
    "                    value` a line (coverage a share), # comments; without it the\n"
    "                    built-in default_tolerances.txt\n"
    "  --shape-tolerance MM, --radius-tolerance MM, --chord-tolerance MM,\n"
    "  --height-tolerance MM, --girth-tolerance MM\n"
    "                    改写单项公差 / one tolerance over the file's\n"
    "  --coverage SHARE  合格所需的覆盖比例（0 到 1，默认 0.8）/ the share of the girth\n"
    "                    a passing measurement covers (above 0, at most 1; default 0.8)\n"
    "  --format text|csv|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
    "  --report FILE.pdf A4 检验单（含二维码）/ the A4 inspection sheet with a QR code\n"
    "  --workbook FILE.xlsx\n"
    "                    另写检验结果为工作簿 / also write the results as a workbook\n"
    "  --id MARK, --order TEXT, --inspector NAME\n"
    "                    编号、订单、检验员，写入报告与检验单（编号、检验员至多 64 字节，\n"
    "                    订单至多 200 字节，不可含控制字符）/ the pane mark, order and\n"
    "                    inspector, in the report and on the sheet (mark and inspector\n"
    "                    at most 64 bytes, order 200, no control characters)\n"
    "\n"
    "退出码：0 全部合格；7 超差；8 测量未覆盖玻璃，结论不完整；64 选项错误或无测量；\n"
    "65 点或公差文件有误（行号），无测点，或点不成圆（少于 3 点、共线）；66 文件打不开；\n"
    "69 本版本不能写 PDF 或工作簿；73 检验单无法写入；74 工作簿无法写入。Exit status: 0\n"
    "every check passes; 7 out of tolerance; 8 the measurement does not cover the pane\n"
    "(verdict incomplete); 64 a bad option or nothing measured; 65 a points or tolerance\n"
    "file that cannot be read (its line), no measured points, or points that give no\n"
    "circle (fewer than 3, on a line); 66 a file that cannot be opened; 69 this build\n"
    "writes no PDF or no workbook; 73 the report cannot be written; 74 the workbook\n"
    "cannot be written.\n";

using TToleranceOptions = std::array<std::optional<std::string>, kToleranceCount>;

// Each optional stays empty when its option is absent; ParseArgs fills the fields through pointers
// to them.
struct TCheckArgs {
  TPaneTexts curve;
  std::string firstQuantity;  // the first of the curve's options given, for messages
  TSheetOptionTexts sheet;
  TProfileTexts profile;
  TDxfTexts dxf;
  std::optional<std::string> ordinates, points;
  std::optional<std::string> measuredChord, measuredHeight, measuredGirth;
  std::optional<std::string> tolerancesFile, coverage;
  TToleranceOptions tolerances;
  std::optional<std::string> format, report, workbook, id, order, inspector;
  bool help = false;
};

TCheckArgs ParseArgs(const std::vector<std::string>& args) {
  TCheckArgs parsed;
  TSheetOptionTexts& s = parsed.sheet;
  TToleranceOptions& t = parsed.tolerances;
  using N = TToleranceName;
  // The slot is indexed by the enum's value, so the tolerance array's order must follow
  // TToleranceName.
  auto tol = [&](N n) { return &t[static_cast<std::size_t>(n)]; };
  // These pointers point into parsed and are used only by the ParseCurveOptions call below, before
  // parsed is returned.
  const TNamedSlot options[] = {
      {"face", &s.face},
      {"glass", &s.glass},
      {"legs", &s.legs},
      {"stations", &s.stations},
      {"divisions", &s.divisions},
      {"profile", &parsed.profile.profile},
      {"ellipse", &parsed.profile.ellipse},
      {"fit-tolerance", &parsed.profile.fitTolerance},
      {"dxf", &parsed.dxf.file},
      {"layer", &parsed.dxf.layer},
      {"chain", &parsed.dxf.chain},
      {"ordinates", &parsed.ordinates},
      {"points", &parsed.points},
      {"measured-chord", &parsed.measuredChord},
      {"measured-height", &parsed.measuredHeight},
      {"measured-girth", &parsed.measuredGirth},
      {"tolerances", &parsed.tolerancesFile},
      {"shape-tolerance", tol(N::Shape)},
      {"radius-tolerance", tol(N::Radius)},
      {"chord-tolerance", tol(N::Chord)},
      {"height-tolerance", tol(N::Height)},
      {"girth-tolerance", tol(N::Girth)},
      {"coverage", &parsed.coverage},
      {"format", &parsed.format},
      {"report", &parsed.report},
      {"workbook", &parsed.workbook},
      {"id", &parsed.id},
      {"order", &parsed.order},
      {"inspector", &parsed.inspector},
  };
  const TSwitch switches[] = {{"--help", &parsed.help},
                              {"-h", &parsed.help},
                              {"--allow-corners", &parsed.dxf.allowCorners}};
  // This call also fills the curve quantities and records the first curve option given, which
  // ProfileDesign and ReadProfileInput use to reject mixing curve quantities with a profile or
  // drawing.
  ParseCurveOptions(args, switches, options, parsed.curve, &parsed.firstQuantity);
  return parsed;
}

// A bad option value: one line, status 64, no usage.
struct EOptionValue {
  std::string what;
};

// This gives, for example, "option '--format': 'xml' is not text, csv or json"; the value is
// shortened by ShortText.
[[noreturn]] void BadValue(std::string_view option, std::string_view value, std::string_view why) {
  throw EOptionValue{"option '--" + std::string(option) + "': '" + ShortText(value) + "' " +
                     std::string(why)};
}

// A file or measurement that cannot be used as what it should be: status 65
// or 66.
struct EInputFile {
  TExitStatus status;
  std::string what;
};

// The run ends with status and the line, as it stands (a calculation's
// message, or none).
struct EStop {
  TExitStatus status;
  std::string line;
};

// The check's option of each sheet input it takes; the stations belong to the
// measured face, so that face's option answers for both.
std::string OptionOf(TSheetInput input) {
  // Face, PaneHeight and any other input map to --face, because the ordinate face is taken from
  // --face in RunCheckCommand.
  switch (input) {
    case TSheetInput::Glass:
      return "--glass";
    case TSheetInput::Legs:
      return "--legs";
    case TSheetInput::Stations:
      return "--stations";
    case TSheetInput::Divisions:
      return "--divisions";
    default:
      return "--face";
  }
}

// "option '--glass': '6+1.52' is not ...", as `sheet` words it.
std::string SheetInputMessage(const ESheetInput& e) {
  // Other inputs named inside the reason are quoted the same way, for example "'--face'".
  return "option '" + OptionOf(e.Input()) + "': " + e.Reason(TUnits::Mm, [](TSheetInput other) {
    return "'" + OptionOf(other) + "'";
  });
}

enum class TFormat { Text, Csv, Json };

// When the option is absent the format is text; the match is exact, so "JSON" is rejected.
TFormat ParseFormat(const std::optional<std::string>& text) {
  if (!text || *text == "text") return TFormat::Text;
  if (*text == "csv") return TFormat::Csv;
  if (*text == "json") return TFormat::Json;
  BadValue("format", *text, "is not text, csv or json");
}

// When the option is absent there is no tape figure. A number that is Beyond is reported in the
// reader's own words. The !(value > 0) test also rejects NaN, so "0", "-5" and "abc" all give "is
// not a length in mm above 0".
std::optional<double> TapeFigure(std::string_view option, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const TNumberReading reading = ReadNumber(Trim(*text));
  if (reading.fault == TNumberFault::Beyond) {
    BadValue(option, *text, NumberFaultText(reading.fault));
  }
  if (!reading.value || !(*reading.value > 0)) {
    BadValue(option, *text, "is not a length in mm above 0");
  }
  return reading.value;
}

// The texts that go onto the sheet and into its QR code: bounded, and no
// control characters (a line break in a mark would add a line to the QR
// code's text).
std::string MarkText(std::string_view option, const std::optional<std::string>& text,
                     std::size_t limit) {
  if (!text) return "";
  if (text->size() > limit) {
    BadValue(option, *text, "is longer than " + std::to_string(limit) + " bytes");
  }
  // The position is reported from one, so a control character at index 0 reads "byte 1". The value
  // is escaped first so the message itself carries no raw control character.
  if (const std::size_t bad = ControlCharacterAt(*text); bad != std::string::npos) {
    BadValue(option, EscapeControls(*text),
             "holds a control character (byte " + std::to_string(bad + 1) + ")");
  }
  return *text;
}

// The file's bytes, or standard input's for "-"; at most limit bytes.
std::string ReadInput(const std::string& file, std::istream& in, std::size_t limit) {
  // When the name is "-", the caller's stream is read instead of a file.
  std::istream* stream = &in;
  std::ifstream opened;
  if (file != "-") {
    // The name's bytes are taken as UTF-8 for the path.
    const std::filesystem::path path(std::u8string(file.begin(), file.end()));
    std::error_code ignored;
    // A directory is refused with EISDIR's text instead of being opened; the error code from the
    // test is ignored, which counts as "not a directory".
    const bool directory = std::filesystem::is_directory(path, ignored);
    if (!directory) opened.open(path, std::ios::binary);
    if (directory || !opened) {
      throw EInputFile{TExitStatus::CannotOpen,
                       "cannot open '" + file + "': " + std::strerror(directory ? EISDIR : errno)};
    }
    stream = &opened;
  }
  std::string bytes;
  char buffer[8192];
  // The loop also takes the last, partial chunk: read fails at end of file, but gcount still holds
  // the bytes it got.
  while (stream->read(buffer, sizeof buffer) || stream->gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream->gcount()));
    // The size is checked after each chunk, so exactly limit bytes are accepted, while one byte
    // more stops the read with status 65.
    if (bytes.size() > limit) {
      throw EInputFile{TExitStatus::MalformedInput,
                       "'" + file + "': longer than " + std::to_string(limit) + " bytes"};
    }
  }
  return bytes;
}

// The file's or the built-in defaults' values are read first; each --X-tolerance option then
// replaces its value, and --coverage replaces the coverage. A file that cannot be parsed gives 65,
// and a bad option value gives 64.
TTolerances ReadTolerances(const TCheckArgs& args, std::istream& in) {
  TTolerances tolerances;
  try {
    if (args.tolerancesFile) {
      const std::string text = ReadInput(*args.tolerancesFile, in, kMaxTolerancesBytes);
      tolerances = ParseTolerances(text, *args.tolerancesFile);
    } else {
      tolerances = ParseTolerances(DefaultTolerancesText(), kDefaultTolerancesName);
    }
  } catch (const ETolerancesFile& e) {
    throw EInputFile{TExitStatus::MalformedInput, e.Message()};
  }
  for (std::size_t i = 0; i < kToleranceCount; ++i) {
    if (!args.tolerances[i]) continue;
    // This rebuilds the option's name for the message, for example "shape-tolerance".
    const std::string option =
        std::string(ToleranceNameText(static_cast<TToleranceName>(i))) + "-tolerance";
    tolerances.values[i] = ParseToleranceValue(*args.tolerances[i]);
    if (!tolerances.values[i])
      BadValue(option, *args.tolerances[i], ToleranceValueFault(*args.tolerances[i]));
  }
  if (args.coverage) {
    tolerances.coverage = ParseCoverage(*args.coverage);
    if (!tolerances.coverage) BadValue("coverage", *args.coverage, kCoverageFault);
  }
  return tolerances;
}

// The design as the inspection takes it: the sheet of the measured face (one
// arc's or a compound profile's), and why that face has no ordinates.
struct TCheckDesign {
  // Exactly one of arc and profile is set, by ArcDesign or by ProfileDesign. Stations()
  // dereferences profile whenever arc is unset.
  std::optional<TPaneSheet> arc;
  std::optional<TProfileSheet> profile;
  std::vector<std::vector<std::string>> sourceRows;  // the drawing it was read from
  bool stationsAsked = false;
  std::string noOrdinates;  // why the face has no ordinates, when it has none

  const std::vector<TStation>& Stations() const { return arc ? arc->stations : profile->stations; }
};

// An unsolved curve stops the run with its status's exit code. The calculation's message is
// printed as it stands, and nothing is printed when the message is empty.
TCheckDesign ArcDesign(const TCheckArgs& args, const TSheetOptions& options) {
  const TPaneResult curve = CalculatePane(args.curve);
  if (curve.status != TPaneStatus::Solved) {
    throw EStop{PaneStatusInfo(curve.status).exit, curve.message};
  }
  TCheckDesign design;
  design.arc = ComputePaneSheet(SolvedCurve(curve.records), options);
  // The face has stations only when --stations or --divisions was given.
  design.stationsAsked = design.arc->ordinatesNote != TOrdinatesNote::NotAsked;
  if (design.arc->ordinatesNote == TOrdinatesNote::OverHalfCircle) {
    design.noOrdinates = "the design's angle is above 180°: it has no ordinates";
  }
  return design;
}

// The design of --profile, --ellipse or --dxf.
TCheckDesign ProfileDesign(const TCheckArgs& args, const TSheetOptions& options) {
  TProfileInput input;
  TCheckDesign design;
  if (args.dxf.file) {
    // --dxf cannot go with --profile, --ellipse or any curve quantity. The message names the first
    // of these found; firstQuantity is empty when no curve option was given.
    const char* other = args.profile.profile   ? "--profile"
                        : args.profile.ellipse ? "--ellipse"
                                               : nullptr;
    const std::string with = other ? other : args.firstQuantity;
    if (!with.empty()) {
      throw EOptionValue{"option '--dxf': '" + ShortText(*args.dxf.file) + "' cannot go with '" +
                         with + "'"};
    }
    TDxfTexts texts = args.dxf;
    // --fit-tolerance is parsed into the profile texts, so it is copied across for the drawing.
    texts.fitTolerance = args.profile.fitTolerance;
    try {
      TDxfSheetInput dxf = ReadDxfInput(texts, TUnits::Mm);
      input.profile = std::move(dxf.profile);
      design.sourceRows = std::move(dxf.source.rows);
    } catch (const EDxfCommand& e) {
      // A drawing's fault keeps its own exit status.
      throw EStop{e.Status(), "bentcalc-cli: " + e.Message()};
    }
  } else {
    try {
      input = ReadProfileInput(args.profile, TUnits::Mm, args.firstQuantity);
    } catch (const EProfileOption& e) {
      throw EOptionValue{e.Message()};
    }
  }
  try {
    design.profile = ComputeProfileSheet(input.profile, options, input.ellipse);
  } catch (const EFaceThroughCentre& e) {
    throw EStop{
        TExitStatus::NoPane,
        "bentcalc-cli: " + FaceThroughCentreMessage(e, input.profile, TUnits::Mm, options.face)};
  }
  design.stationsAsked = design.profile->ordinatesNote != TProfileOrdinatesNote::NotAsked;
  if (design.profile->ordinatesNote == TProfileOrdinatesNote::NotAFunction) {
    design.noOrdinates =
        "the design face turns back past the vertical (or a line of it stands vertical): it has "
        "no ordinates";
  }
  return design;
}

TCheckDesign ReadDesign(const TCheckArgs& args, const TSheetOptions& options) {
  if (!args.dxf.file) {
    // --layer, --chain and --allow-corners without --dxf are usage errors, printed with the usage
    // text.
    for (const auto& [given, option] : {std::pair{args.dxf.layer.has_value(), "--layer"},
                                        std::pair{args.dxf.chain.has_value(), "--chain"},
                                        std::pair{args.dxf.allowCorners, "--allow-corners"}}) {
      if (given) throw EUsageError{"option '" + std::string(option) + "' needs --dxf"};
    }
  }
  // --dxf or any profile option selects the profile design; otherwise the curve quantities must
  // describe one arc.
  if (args.dxf.file || args.profile.Given()) return ProfileDesign(args, options);
  return ArcDesign(args, options);
}

std::string PointsName(const std::string& file) {
  return file == "-" ? "<stdin>" : file;
}

// The measurement: heights at the stations, or points from a file; the tape
// figures.
TPaneMeasurement ReadMeasurement(const TCheckArgs& args, const TCheckDesign& design,
                                 std::istream& in) {
  // The tape figures are always parsed, so a bad --measured-* value is reported even when points
  // are given.
  if (args.ordinates && args.points) {
    throw EUsageError{"options '--ordinates' and '--points' exclude each other"};
  }
  TPaneMeasurement measurement;
  measurement.tape = {TapeFigure("measured-chord", args.measuredChord),
                      TapeFigure("measured-height", args.measuredHeight),
                      TapeFigure("measured-girth", args.measuredGirth)};
  // The checks come in order: stations were asked for, the face has ordinates, the list parses,
  // its length equals the station count, and at least one station was measured.
  if (args.ordinates) {
    measurement.kind = TMeasurementKind::Heights;
    if (!design.stationsAsked) {
      throw EUsageError{"option '--ordinates' needs --stations or --divisions"};
    }
    if (!design.noOrdinates.empty()) {
      throw EOptionValue{"option '--ordinates': " + design.noOrdinates +
                         "; measure points (--points)"};
    }
    try {
      measurement.heights = ParseHeights(*args.ordinates);
    } catch (const EHeightList& e) {
      throw EOptionValue{"option '--ordinates': " + e.Message()};
    }
    const std::size_t stations = design.Stations().size();
    if (measurement.heights.size() != stations) {
      // The message reads, for example, "1 value for 5 stations".
      throw EOptionValue{"option '--ordinates': " + std::to_string(measurement.heights.size()) +
                         (measurement.heights.size() == 1 ? " value" : " values") + " for " +
                         std::to_string(stations) + " stations"};
    }
    if (std::none_of(measurement.heights.begin(), measurement.heights.end(),
                     [](const std::optional<double>& h) { return h.has_value(); })) {
      throw EInputFile{TExitStatus::MalformedInput, "option '--ordinates': no measured points"};
    }
  } else if (args.points) {
    measurement.kind = TMeasurementKind::Points;
    // A points file may be at most 64 MiB.
    const std::string bytes = ReadInput(*args.points, in, 64 * 1024 * 1024);
    std::istringstream stream(bytes);
    const std::string name = PointsName(*args.points);
    try {
      measurement.points = ReadPointsCsv(stream);
    } catch (const ECsvError& e) {
      // A CSV fault is reported as name:line: message, with "<stdin>" standing for "-".
      throw EInputFile{TExitStatus::MalformedInput,
                       name + ":" + std::to_string(e.Line()) + ": " + e.what()};
    }
    if (measurement.points.empty()) {
      throw EInputFile{TExitStatus::MalformedInput, name + ": no measured points"};
    }
  } else if (!measurement.tape.chord && !measurement.tape.height && !measurement.tape.girth) {
    throw EUsageError{
        "nothing measured: give --ordinates, --points or --measured-chord, --measured-height, "
        "--measured-girth"};
  }
  return measurement;
}

using TInspectionPdfRenderer = std::function<std::string(const TInspectionRecord&)>;

// In a build without BENTCALC_HAVE_INSPECTION_PDF this returns an empty function, which
// WriteReport tests for.
TInspectionPdfRenderer PdfRenderer() {
#ifdef BENTCALC_HAVE_INSPECTION_PDF
  return [](const TInspectionRecord& record) {
    return PdfWriter<std::string(const TInspectionRecord&)>("inspection")(record);
  };
#else
  return {};
#endif
}

void WriteReport(const std::string& file, const TInspectionRecord& record) {
  std::string_view ext = file;
  // Only the last four bytes are compared, ignoring ASCII case, so "a.PDF" passes and a name
  // shorter than four bytes fails. The name is checked before the build, so a wrong name gives 64
  // even in a build without PDF.
  ext = ext.size() >= 4 ? ext.substr(ext.size() - 4) : "";
  if (!EqualsIgnoringAsciiCase(ext, ".pdf")) {
    throw EOptionValue{"option '--report': '" + ShortText(file) + "' is not a .pdf file name"};
  }
  const TInspectionPdfRenderer pdf = PdfRenderer();
  if (!pdf) {
    throw ETemplateFile(ETemplateFile::TKind::NoPdf,
                        "'" + file +
                            "': this build writes no inspection sheet PDF (built without Qt Gui or "
                            "libqrencode)");
  }
  // The whole PDF is rendered into memory before the file is written.
  WriteFileAtomically(file, pdf(record));
}

// Incomplete, and any value not listed, gives status 8.
TExitStatus VerdictStatus(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::Pass:
      return TExitStatus::Ok;
    case TVerdict::Fail:
      return TExitStatus::OutOfTolerance;
    case TVerdict::Incomplete:
      break;
  }
  return TExitStatus::Incomplete;
}

}  // namespace

std::string_view CheckHelp() {
  return kCheckHelp;
}

int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  TCheckArgs parsed;
  try {
    // Parse faults print the message and then the usage text, status 64.
    parsed = ParseArgs(args);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kCheckUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  if (parsed.help) {
    out << "用法 / usage:\n" << kCheckHelp;
    // Help goes to out and returns through CheckOutput, the same path as a normal result.
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  try {
    // The stations belong to the measured face.
    TSheetOptionTexts sheetTexts = parsed.sheet;
    // The ordinates are taken on the measured face, so the station options follow --face.
    sheetTexts.ordinateFace = parsed.sheet.face;
    const TSheetOptions options = ParseSheetOptions(sheetTexts);
    const TFormat format = ParseFormat(parsed.format);
    // Standard input can be consumed only once, so the points and the tolerances cannot both read
    // it.
    if (parsed.points == "-" && parsed.tolerancesFile == "-") {
      throw EUsageError{"options '--points' and '--tolerances' cannot both read standard input"};
    }
    TInspectionWho who;
    // The mark texts are validated before any file or standard input is read.
    who.id = MarkText("id", parsed.id, kMaxMarkBytes);
    who.order = MarkText("order", parsed.order, kMaxOrderBytes);
    who.inspector = MarkText("inspector", parsed.inspector, kMaxInspectorBytes);
    const TTolerances tolerances = ReadTolerances(parsed, in);
    // The floating-point state is reset before the design is computed, as in book_shapes.
    ResetFpu();
    const TCheckDesign design = ReadDesign(parsed, options);
    // The date and the program's version are stamped into the record after the design is built.
    who.date = TemplateDate();
    who.program = "bentcalc " BENTCALC_VERSION;
    const TPaneMeasurement measurement = ReadMeasurement(parsed, design, in);
    TInspectionRecord record;
    // A fault in the fit is reported against the measurement's source: the --ordinates option, or
    // the points file's name.
    try {
      record = design.arc ? InspectPane(*design.arc, design.arc->face, measurement, tolerances, who)
                          : InspectPane(*design.profile, design.profile->face, measurement,
                                        tolerances, who);
    } catch (const EFitInput& e) {
      throw EInputFile{TExitStatus::MalformedInput, (measurement.kind == TMeasurementKind::Heights
                                                         ? std::string("option '--ordinates'")
                                                         : PointsName(*parsed.points)) +
                                                        ": " + e.Message()};
    }
    record.sourceRows = design.sourceRows;
    // When no tolerance applies to what was measured, the run stops with 64 and prints nothing on
    // out.
    if (record.result.checks.empty()) {
      throw EOptionValue{"nothing to check: no tolerance for what was measured"};
    }
    // The PDF is written before any output, so a failed report leaves out empty.
    if (parsed.report) WriteReport(*parsed.report, record);
    switch (format) {
      case TFormat::Text:
        out << CheckText(record);
        break;
      case TFormat::Csv:
        out << CheckCsv(record);
        break;
      case TFormat::Json:
        out << CheckJson(record);
        break;
    }
    // The workbook is built from the same CSV text that --format csv prints; a non-zero status
    // from it is returned as it is.
    if (parsed.workbook) {
      const int status = WriteTablesWorkbook(CheckCsv(record), TUnits::Mm, *parsed.workbook, err,
                                             "检验 inspection");
      if (status != ExitCode(TExitStatus::Ok)) return status;
    }
    // The verdict gives 0 for pass, 7 for fail and 8 for incomplete.
    return CheckOutput(out, err, ExitCode(VerdictStatus(record.result.verdict)));
  } catch (const EStop& e) {
    // An EStop's line is printed as it stands, already prefixed where needed; an empty line prints
    // nothing.
    if (!e.line.empty()) err << e.line << '\n';
    return ExitCode(e.status);
  } catch (const EOptionValue& e) {
    err << "bentcalc-cli: " << e.what << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EInputFile& e) {
    err << "bentcalc-cli: " << e.what << '\n';
    return ExitCode(e.status);
  } catch (const ESheetInput& e) {
    err << "bentcalc-cli: " << SheetInputMessage(e) << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EMathError& e) {
    // A figure of the sheet that is not a finite number: as a calculation's fault.
    err << ErrorDisplayText(e.Message()) << '\n';
    return ExitCode(TExitStatus::Error);
  } catch (const ESheetGeometry& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::NoPane);
  } catch (const EEllipseFit& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::NoPane);
  } catch (const ETemplateFile& e) {
    // The file writer is the templates' too: the message says which file failed.
    const bool noPdf = e.Kind() == ETemplateFile::TKind::NoPdf;
    err << "bentcalc-cli: " << (noPdf ? "" : "检验单 / the inspection sheet: ") << e.Message()
        << '\n';
    return ExitCode(noPdf ? TExitStatus::NoPdfWriter : TExitStatus::CannotCreate);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kCheckUsage;
    return ExitCode(TExitStatus::UsageError);
  }
}
