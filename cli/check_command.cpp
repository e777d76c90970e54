#include "cli/check_command.h"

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
#include "cli/exit_status.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/points_csv.h"
#include "common/text_util.h"
#include "drawing/template_drawing.h"
#include "drawing/template_file.h"
#include "inspect/inspection_record.h"
#include "sheet/pane_sheet.h"
#ifdef BENTCALC_HAVE_INSPECTION_PDF
#include "inspect/pdf/inspection_pdf.h"
#endif

namespace {

constexpr std::string_view kCheckUsage =
    "usage: bentcalc-cli check [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--face convex|concave|mid] [--glass 6+1.52+6] "
    "[--stations STEP | --divisions N] [--ordinates \"y1 y2 ...\" | --points FILE] "
    "[--measured-chord MM] [--measured-height MM] [--measured-girth MM] [--tolerances FILE] "
    "[--shape-tolerance MM] [--radius-tolerance MM] [--chord-tolerance MM] "
    "[--height-tolerance MM] [--girth-tolerance MM] [--format text|csv|json] "
    "[--id MARK] [--order TEXT] [--inspector NAME] [--report FILE.pdf]\n";

constexpr std::string_view kCheckHelp =
    "  bentcalc-cli check [曲线两项] [测量] [选项] / [two curve options] [measurement] [options]\n"
    "\n"
    "检验：弯好的玻璃与设计比较。由实测点求最佳拟合圆（几何最小二乘），把设计圆\n"
    "（半径不变）放到测点上，求每点的法向偏差（凸侧为正）；各项与公差比较，给出结论。\n"
    "Inspection of a bent pane against its design: the best-fit circle of the\n"
    "measured points (geometric least squares), the design circle of its own radius\n"
    "placed on them, every point's normal deviation (positive on the convex side);\n"
    "each check against its tolerance, and the verdict.\n"
    "\n"
    "  --arc, --chord, --radius, --height, --degrees, --radians TEXT\n"
    "                    设计曲线两项，同 sheet / two of the design's quantities\n"
    "  --face convex|concave|mid\n"
    "                    所给尺寸及测量所在的面，默认凸面 / the face the design's\n"
    "                    measures belong to and that was measured (default convex)\n"
    "  --glass 6 | 6+1.52+6\n"
    "                    玻璃结构，同 sheet / the build-up, as in sheet\n"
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
    "  --tolerances FILE 公差文件，每行 name = value（shape radius chord height\n"
    "                    girth，mm），# 为注释；默认值见 default_tolerances.txt / the\n"
    "                    tolerance file, one `name = value` a line, # comments;\n"
    "                    without it the built-in default_tolerances.txt\n"
    "  --shape-tolerance MM, --radius-tolerance MM, --chord-tolerance MM,\n"
    "  --height-tolerance MM, --girth-tolerance MM\n"
    "                    改写单项公差 / one tolerance over the file's\n"
    "  --format text|csv|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
    "  --report FILE.pdf A4 检验单（含二维码）/ the A4 inspection sheet with a QR code\n"
    "  --id MARK, --order TEXT, --inspector NAME\n"
    "                    编号、订单、检验员，写入报告与检验单 / the pane mark, order\n"
    "                    and inspector, in the report and on the sheet\n"
    "\n"
    "退出码：0 全部合格；7 超差；64 选项错误或无测量；65 点或公差文件有误（行号），\n"
    "或点不成圆（少于 3 点、共线）；66 文件打不开；69 本版本不能写 PDF；73 检验单\n"
    "无法写入。Exit status: 0 every check passes; 7 out of tolerance; 64 a bad option\n"
    "or nothing measured; 65 a points or tolerance file that cannot be read (its\n"
    "line), or points that give no circle (fewer than 3, on a line); 66 a file that\n"
    "cannot be opened; 69 this build writes no PDF; 73 the report cannot be written.\n";

using TToleranceOptions = std::array<std::optional<std::string>, kToleranceCount>;

struct TCheckArgs {
  TPaneTexts curve;
  TSheetOptionTexts sheet;
  std::optional<std::string> ordinates, points;
  std::optional<std::string> measuredChord, measuredHeight, measuredGirth;
  std::optional<std::string> tolerancesFile;
  TToleranceOptions tolerances;
  std::optional<std::string> format, report, id, order, inspector;
  bool help = false;
};

TCheckArgs ParseArgs(const std::vector<std::string>& args) {
  TCheckArgs parsed;
  TSheetOptionTexts& s = parsed.sheet;
  TToleranceOptions& t = parsed.tolerances;
  using N = TToleranceName;
  auto tol = [&](N n) { return &t[static_cast<std::size_t>(n)]; };
  const TNamedSlot options[] = {
      {"face", &s.face},
      {"glass", &s.glass},
      {"stations", &s.stations},
      {"divisions", &s.divisions},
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
      {"format", &parsed.format},
      {"report", &parsed.report},
      {"id", &parsed.id},
      {"order", &parsed.order},
      {"inspector", &parsed.inspector},
  };
  const TSwitch switches[] = {{"--help", &parsed.help}, {"-h", &parsed.help}};
  ParseCurveOptions(args, switches, options, parsed.curve);
  return parsed;
}

// A bad option value: one line, status 64, no usage.
struct EOptionValue {
  std::string what;
};

[[noreturn]] void BadValue(std::string_view option, std::string_view value, std::string_view why) {
  throw EOptionValue{"option '--" + std::string(option) + "': '" + ShortText(value) + "' " +
                     std::string(why)};
}

// A file that cannot be read as what it should be: status 65 or 66.
struct EInputFile {
  TExitStatus status;
  std::string what;
};

// The check's option of each sheet input it takes; the stations belong to the
// measured face, so that face's option answers for both.
std::string OptionOf(TSheetInput input) {
  switch (input) {
    case TSheetInput::Glass:
      return "--glass";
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
  return "option '" + OptionOf(e.Input()) + "': " + e.Reason(TUnits::Mm, [](TSheetInput other) {
    return "'" + OptionOf(other) + "'";
  });
}

enum class TFormat { Text, Csv, Json };

TFormat ParseFormat(const std::optional<std::string>& text) {
  if (!text || *text == "text") return TFormat::Text;
  if (*text == "csv") return TFormat::Csv;
  if (*text == "json") return TFormat::Json;
  BadValue("format", *text, "is not text, csv or json");
}

std::optional<double> TapeFigure(std::string_view option, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::optional<double> value = ParseLength(Trim(*text));
  if (!value || !(*value > 0)) BadValue(option, *text, "is not a length in mm above 0");
  return value;
}

// The file's bytes, or standard input's for "-"; at most limit bytes.
std::string ReadInput(const std::string& file, std::istream& in, std::size_t limit) {
  std::istream* stream = &in;
  std::ifstream opened;
  if (file != "-") {
    const std::filesystem::path path(std::u8string(file.begin(), file.end()));
    std::error_code ignored;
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
  while (stream->read(buffer, sizeof buffer) || stream->gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream->gcount()));
    if (bytes.size() > limit) {
      throw EInputFile{TExitStatus::MalformedInput,
                       "'" + file + "': longer than " + std::to_string(limit) + " bytes"};
    }
  }
  return bytes;
}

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
    const std::string option =
        std::string(ToleranceNameText(static_cast<TToleranceName>(i))) + "-tolerance";
    tolerances.values[i] = ParseToleranceValue(*args.tolerances[i]);
    if (!tolerances.values[i])
      BadValue(option, *args.tolerances[i], "is not a length in mm above 0");
  }
  return tolerances;
}

std::string BuildUp(const TPaneSheet& sheet) {
  if (sheet.plies.empty()) return "";
  std::string text;
  for (const TPly& ply : sheet.plies) {
    if (!text.empty()) text += " + ";
    text += Mm3(ply.thickness);
  }
  return text + " = " + Mm3(sheet.thickness) + " mm";
}

// The measurement into the record: heights at the stations, or points from a
// file; the tape figures.
void ReadMeasurement(const TCheckArgs& args, const TPaneSheet& sheet, std::istream& in,
                     TInspectionRecord& record) {
  if (args.ordinates && args.points) {
    throw EUsageError{"options '--ordinates' and '--points' exclude each other"};
  }
  record.tape = {TapeFigure("measured-chord", args.measuredChord),
                 TapeFigure("measured-height", args.measuredHeight),
                 TapeFigure("measured-girth", args.measuredGirth)};
  if (args.ordinates) {
    record.kind = TMeasurementKind::Heights;
    if (sheet.ordinatesNote == TOrdinatesNote::NotAsked) {
      throw EUsageError{"option '--ordinates' needs --stations or --divisions"};
    }
    if (sheet.ordinatesNote == TOrdinatesNote::OverHalfCircle) {
      throw EOptionValue{
          "option '--ordinates': the design's angle is above 180°: it has no "
          "ordinates; measure points (--points)"};
    }
    std::vector<std::optional<double>> heights;
    try {
      heights = ParseHeights(*args.ordinates);
    } catch (const EHeightList& e) {
      throw EOptionValue{"option '--ordinates': " + e.Message()};
    }
    if (heights.size() != sheet.stations.size()) {
      throw EOptionValue{"option '--ordinates': " + std::to_string(heights.size()) +
                         (heights.size() == 1 ? " value" : " values") + " for " +
                         std::to_string(sheet.stations.size()) + " stations"};
    }
    std::vector<double> fromMid;
    for (std::size_t i = 0; i < sheet.stations.size(); ++i) {
      fromMid.push_back(sheet.stations[i].fromMid);
      record.stations.push_back({sheet.stations[i].fromMid, sheet.stations[i].y, heights[i], {}});
    }
    record.points = StationPoints(fromMid, heights).points;
  } else if (args.points) {
    record.kind = TMeasurementKind::Points;
    const std::string bytes = ReadInput(*args.points, in, 64 * 1024 * 1024);
    std::istringstream stream(bytes);
    const std::string name = *args.points == "-" ? "<stdin>" : *args.points;
    try {
      record.points = ReadPointsCsv(stream);
    } catch (const ECsvError& e) {
      throw EInputFile{TExitStatus::MalformedInput,
                       name + ":" + std::to_string(e.Line()) + ": " + e.what()};
    }
  } else if (!record.tape.chord && !record.tape.height && !record.tape.girth) {
    throw EUsageError{
        "nothing measured: give --ordinates, --points or --measured-chord, --measured-height, "
        "--measured-girth"};
  }
}

using TInspectionPdfRenderer = std::function<std::string(const TInspectionRecord&)>;

TInspectionPdfRenderer PdfRenderer() {
#ifdef BENTCALC_HAVE_INSPECTION_PDF
  return InspectionPdf;
#else
  return {};
#endif
}

void WriteReport(const std::string& file, const TInspectionRecord& record) {
  std::string_view ext = file;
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
  WriteFileAtomically(file, pdf(record));
}

}  // namespace

std::string_view CheckHelp() {
  return kCheckHelp;
}

int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  TCheckArgs parsed;
  try {
    parsed = ParseArgs(args);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kCheckUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  if (parsed.help) {
    out << "用法 / usage:\n" << kCheckHelp;
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  try {
    // The stations belong to the measured face.
    TSheetOptionTexts sheetTexts = parsed.sheet;
    sheetTexts.ordinateFace = parsed.sheet.face;
    const TSheetOptions options = ParseSheetOptions(sheetTexts);
    const TFormat format = ParseFormat(parsed.format);
    if (parsed.points == "-" && parsed.tolerancesFile == "-") {
      throw EUsageError{"options '--points' and '--tolerances' cannot both read standard input"};
    }
    const TTolerances tolerances = ReadTolerances(parsed, in);
    ResetFpu();
    const TPaneResult curve = CalculatePane(parsed.curve);
    if (curve.status != TPaneStatus::Solved) {
      if (!curve.message.empty()) err << curve.message << '\n';
      return ExitCode(PaneStatusInfo(curve.status).exit);
    }
    const TPaneSheet sheet = ComputePaneSheet(SolvedCurve(curve.records), options);
    TInspectionRecord record;
    record.id = parsed.id.value_or("");
    record.order = parsed.order.value_or("");
    record.inspector = parsed.inspector.value_or("");
    record.date = TemplateDate();
    record.program = "bentcalc " BENTCALC_VERSION;
    record.faceCaption = FaceCaption(sheet.face);
    record.faceName = FaceName(sheet.face);
    record.buildUp = BuildUp(sheet);
    const TFaceFigures& face = sheet.Face(sheet.face);
    record.design = {face.radius, sheet.radians, face.chord, face.height, face.arc};
    record.tolerances = tolerances;
    ReadMeasurement(parsed, sheet, in, record);
    try {
      record.result = Inspect({record.design, record.points, record.tape, tolerances});
    } catch (const EFitInput& e) {
      if (record.kind == TMeasurementKind::Heights) {
        throw EOptionValue{"option '--ordinates': " + e.Message()};
      }
      throw EInputFile{
          TExitStatus::MalformedInput,
          (*parsed.points == "-" ? std::string("<stdin>") : *parsed.points) + ": " + e.Message()};
    }
    if (record.result.checks.empty()) {
      throw EOptionValue{"nothing to check: no tolerance for what was measured"};
    }
    // Each measured station gets its point's deviation.
    if (record.kind == TMeasurementKind::Heights) {
      std::size_t next = 0;
      for (TStationRow& row : record.stations) {
        if (row.measuredY) row.deviation = record.result.deviation->d[next++];
      }
    }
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
    return CheckOutput(
        out, err, ExitCode(record.result.pass ? TExitStatus::Ok : TExitStatus::OutOfTolerance));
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
  } catch (const ETemplateFile& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(e.Kind() == ETemplateFile::TKind::NoPdf ? TExitStatus::NoPdfWriter
                                                            : TExitStatus::CannotCreate);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kCheckUsage;
    return ExitCode(TExitStatus::UsageError);
  }
}
