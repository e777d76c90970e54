/*
 * Runs the sheet command. It parses the arguments into option texts, then checks every option that
 * needs no curve: units, sheet options, format, template, paper request and furnace file. It then
 * takes one of three paths: a DXF chain, a --profile or --ellipse profile, or two curve quantities
 * solved as a pane. Each path computes a sheet, writes the template and --report files, checks the
 * furnace, prints text, CSV or JSON, and may add a workbook. Exceptions from every path fall
 * through to RunSheetCommand's handlers, which word each kind on err and map it to an exit status.
 */
#include "cli/sheet_command.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "calc/errors.h"
#include "calc/fpu.h"
#include "calc/solved_curve.h"
#include "cli/dxf_command.h"
#include "cli/exit_status.h"
#include "cli/furnace_report.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/pdf_module.h"
#include "cli/profile_command.h"
#include "cli/profile_report.h"
#include "cli/sheet_report.h"
#include "cli/table_workbook.h"
#include "common/text_util.h"
#include "cli/template_failure.h"
#include "drawing/profile_drawing.h"
#include "drawing/sheet_paper.h"
#include "drawing/template_file.h"
#include "furnace/furnace_check.h"
#include "inspect/inspection.h"
#include "inspect/inspection_record.h"
#include "sheet/pane_sheet.h"

namespace {

// Printed after the message of a usage error, but not with --help.
constexpr std::string_view kSheetUsage =
    "usage: bentcalc-cli sheet [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--profile TEXT | --ellipse SPAN,RISE "
    "[--fit-tolerance MM] | --dxf FILE [--layer NAME] [--chain N] [--allow-corners] "
    "[--fit-tolerance MM]] [--face convex|concave|mid] [--glass 6+1.52+6] "
    "[--legs A[,B]] [--stations STEP | --divisions N] [--ordinate-face FACE] "
    "[--pane-height H] [--count N] [--furnace FILE] [--units mm|in] [--format text|csv|json] "
    "[--workbook FILE.xlsx] [--template FILE [--paper A4|A3|A2|A1|A0|roll:WIDTH] "
    "[--orientation portrait|landscape|auto]] [--report FILE.pdf] [--id MARK] [--order TEXT]\n";

constexpr std::string_view kSheetHelp =
    "  bentcalc-cli sheet [曲线两项] [选项] / [two curve options] [options]\n"
    "\n"
    "下料单：由任意两项求出圆弧（与窗口“计算”相同），再给出凹面、中面、凸面，\n"
    "夹层玻璃每一层的下料量、直边、矢高表、面积和重量。\n"
    "Pane sheet: the curve from any two quantities, solved as the window solves it,\n"
    "then every face, each ply's flat cut, straight legs, ordinates, area and weight.\n"
    "\n"
    "  --arc, --chord, --radius, --height, --degrees, --radians TEXT\n"
    "                    曲线两项，同上 / two of the curve's quantities, as above\n"
    "  --profile TEXT    复合截面，代替曲线两项：L长度 为直段，A半径/角度 为圆弧，\n"
    "                    A-半径/角度 为反弧，以空格或逗号分隔，如 \"L50 A700/90 L50\" /\n"
    "                    a compound profile instead of two quantities: L<length> a\n"
    "                    straight, A<radius>/<degrees> an arc, A-<radius>/<degrees> a\n"
    "                    reverse arc, separated by spaces or commas\n"
    "  --ellipse SPAN,RISE\n"
    "                    椭圆拱，由对称的相切圆弧组成 / a half-elliptical arch of that\n"
    "                    span and rise, made of a symmetric chain of tangent arcs\n"
    "  --fit-tolerance MM\n"
    "                    椭圆拱的最大偏差，默认 0.5 mm / the largest deviation from the\n"
    "                    ellipse (default 0.5 mm, at least 0.01 mm); with --dxf, of the\n"
    "                    arcs fitted to splines and ellipses (default 0.1 mm)\n"
    "  --dxf FILE        客户的 ASCII DXF 图纸中的曲线，代替曲线两项（见 bentcalc-cli\n"
    "                    dxf）/ the curve of a customer's ASCII DXF drawing instead of\n"
    "                    two quantities (see bentcalc-cli dxf)\n"
    "  --layer NAME      --dxf：取此图层最长的开链 / the longest open chain on the layer\n"
    "  --chain N         --dxf：取 bentcalc-cli dxf 列出的第 N 条链 / chain N as\n"
    "                    bentcalc-cli dxf lists them (default: the longest open chain)\n"
    "  --allow-corners   --dxf：尖角按相切读并报告 / read corners as tangent joints and\n"
    "                    report them\n"
    "  --face convex|concave|mid\n"
    "                    所给尺寸所在的面，默认凸面 / the face the given measures\n"
    "                    belong to (default convex, as the window assumes)\n"
    "  --glass 6 | 6+1.52+6\n"
    "                    玻璃结构，从凹面起，玻璃与胶片交替 / the build-up from the\n"
    "                    concave side, glass and interlayer alternating (odd count)\n"
    "                    （至多 25 层，每层至少 0.1 mm）/ at most 25 plies, each at\n"
    "                    least 0.1 mm\n"
    "  --legs A | A,B    两端直边长度（A 为两端相同）/ straight tangent legs at the\n"
    "                    two ends (A alone: both ends; A,0 for a J-bend)\n"
    "  --stations STEP   矢高表：自弦中点向两端每隔 STEP 一点，含两端 / ordinates\n"
    "                    every STEP along the chord from its midpoint, ends included\n"
    "                    （至多 10001 点）/ at most 10001 stations\n"
    "  --divisions N     矢高表：弦长 N 等分（1 至 10000）/ ordinates at N equal\n"
    "                    parts of the chord (1 to 10000)\n"
    "  --ordinate-face convex|concave|mid\n"
    "                    矢高表所用的面，默认为基准面 / the face of the ordinates\n"
    "                    (default: the given face)\n"
    "  --pane-height H   玻璃高度（沿弯曲轴的直边），用于面积和重量 / the straight\n"
    "                    edge along the bend axis, for area and weight\n"
    "  --count N         数量，默认 1，至多 1000000000 / number of panes (default 1,\n"
    "                    at most 1000000000)\n"
    "  --furnace FILE    炉子文件：查弯炉的各项限制，加“炉子”一节 / a furnace file: the\n"
    "                    bending line's limits checked, a furnace section added\n"
    "                    (示例 / examples: share/bentcalc/furnaces/)\n"
    "  --units mm|in     长度单位，默认 mm（1 in = 25.4 mm）/ the unit of every length\n"
    "                    read and written (default mm)\n"
    "  --format text|csv|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
    "  --workbook FILE.xlsx\n"
    "                    另写各表为工作簿 / also write the tables as a workbook\n"
    "  --template FILE   另写 1:1 样板，格式按扩展名：.pdf、.svg、.dxf / also write the\n"
    "                    1:1 template, its format by the extension: .pdf (tiled pages\n"
    "                    with check bar and title block), .svg, .dxf (AutoCAD R12,\n"
    "                    layers ARC FACE2 CHORD ORDINATES TEXT, chord midpoint at 0,0)\n"
    "  --paper A4|A3|A2|A1|A0|roll:WIDTH\n"
    "                    PDF 纸张，默认 A4；roll:WIDTH 为绘图卷纸宽度，页长按需，\n"
    "                    最长 5080 mm / the PDF's paper (default A4); roll:WIDTH a\n"
    "                    plotter roll that wide, each page as long as needed up to\n"
    "                    5080 mm; larger drawings are tiled with 10 mm overlaps\n"
    "  --orientation portrait|landscape|auto\n"
    "                    纸张方向，默认 auto（页数少者）/ sheet orientation (default\n"
    "                    auto: the one with fewer pages; a roll ignores it)\n"
    "  --report FILE.pdf A4 加工单：各面、各层下料、直边、矢高、重量，编号、订单、数量、\n"
    "                    日期 / the A4 pane sheet: faces, ply cuts, legs, ordinates,\n"
    "                    weights, pane mark, order, quantity (--count) and date\n"
    "  --id MARK, --order TEXT\n"
    "                    玻璃编号与订单，写入加工单和样板标题栏（编号至多 64 字节，订单\n"
    "                    至多 200）/ the pane's mark and its order, on the pane sheet and\n"
    "                    in the template's title block (at most 64 and 200 bytes)\n"
    "\n"
    "玻璃 2.5 kg/(m²·mm)，胶片 1.07 kg/(m²·mm)。Glass 2.5, interlayer 1.07 kg per m²\n"
    "per mm of thickness.\n"
    "退出码另有 5：玻璃结构比曲线允许的厚（内弧半径 ≤ 0），或圆心角不在 0° 至 360°。\n"
    "Exit status 5: the build-up is thicker than the curve allows (concave radius\n"
    "<= 0), or the central angle is not above 0 and at most 360 degrees.\n"
    "--furnace: 9 炉子的限制有一项不合格（含未测）/ a furnace limit fails (or is not\n"
    "measured); 65 炉子文件有误 / the furnace file is malformed; 66 无法打开 / cannot be\n"
    "opened.\n"
    "样板 / template: 6 图太大（卷纸页长超过 5080 mm，或超过 500 页）/ the drawing is\n"
    "too large (a roll page beyond 5080 mm, or more than 500 pages); 64 未知扩展名、\n"
    "纸张或方向 / an unknown extension, paper or orientation; 69 本版本不能写 PDF /\n"
    "this build writes no PDF; 72 缺少字体 / the PDF's font WenQuanYi Micro Hei is\n"
    "missing; 73 无法写入文件 / the file cannot be written (no such folder, no\n"
    "permission, disk full). 失败时不留半个文件 / no half-written file is left behind.\n"
    "加工单 / --report: 64 不是 .pdf 文件名、编号或订单过长 / not a .pdf file name, a mark\n"
    "or order too long; 69、72、73 同样板 / as the template's.\n"
    "--dxf: 5 所取的链不能成为玻璃 / the chain gives no pane; 64 没有此图层或链 / no such\n"
    "layer or chain; 65 不是 ASCII DXF / not an ASCII DXF; 66 无法打开 / cannot be opened.\n";

enum class TFormat { Text, Csv, Json };

// The option of each sheet input, indexed by TSheetInput.
constexpr std::string_view kSheetInputOptions[] = {
    "--units",     "--face",          "--glass",       "--legs", "--stations",
    "--divisions", "--ordinate-face", "--pane-height", "--count"};

// Ties the table's length to TSheetInput::Count, so changing the enum without the table fails to
// compile.
static_assert(std::size(kSheetInputOptions) == static_cast<std::size_t>(TSheetInput::Count) + 1);

// The input's numeric value indexes kSheetInputOptions directly, so the enum order must match the
// table.
std::string OptionOf(TSheetInput input) {
  return std::string(kSheetInputOptions[static_cast<std::size_t>(input)]);
}

// "option '--glass': '6+1.52' is not ...", lengths in a message in units.
std::string OptionMessage(const ESheetInput& e, TUnits units) {
  // Reason gets the units and a callback that quotes another input's option, so a message can name
  // a conflicting option.
  return "option '" + OptionOf(e.Input()) +
         "': " + e.Reason(units, [](TSheetInput other) { return "'" + OptionOf(other) + "'"; });
}

// Only Paper is told apart; every other template input is reported as --orientation.
std::string OptionMessage(const ETemplateInput& e) {
  return std::string("option '") +
         (e.Input() == TTemplateInput::Paper ? "--paper" : "--orientation") + "': " + e.Message();
}

// A value of one of the command's own options that it cannot use.
class EOptionValue : public Exception {
 public:
  // Unlike EProfileOption, the value is quoted whole rather than shortened.
  EOptionValue(std::string_view option, const std::string& value, std::string_view why)
      : Exception("option '" + std::string(option) + "': '" + value + "' " + std::string(why)) {}
};

// Holds the raw texts of the options; parsing into units, formats, files and sheet options happens
// later in RunSheetCommand.
struct TSheetArgs {
  TPaneTexts curve;
  TSheetOptionTexts sheet;
  TProfileTexts profile;
  TDxfTexts dxf;
  std::string firstQuantity;  // the first of the curve's options given, for messages
  std::optional<std::string> units;
  std::optional<std::string> format;
  std::optional<std::string> templateFile;
  std::optional<std::string> workbook;  // the tables as .xlsx
  std::optional<std::string> paper;
  std::optional<std::string> orientation;
  std::optional<std::string> furnace;
  std::optional<std::string> report, id, order;
  bool help = false;
};

TSheetArgs ParseArgs(const std::vector<std::string>& args) {
  TSheetArgs parsed;
  TSheetOptionTexts& s = parsed.sheet;
  // Each named option's text goes into the slot it points to. ParseCurveOptions also fills
  // parsed.curve with the curve's quantities and records the first one given in firstQuantity. The
  // slots point into parsed and are used only within this call.
  const TNamedSlot options[] = {
      {"face", &s.face},
      {"glass", &s.glass},
      {"legs", &s.legs},
      {"stations", &s.stations},
      {"divisions", &s.divisions},
      {"ordinate-face", &s.ordinateFace},
      {"pane-height", &s.paneHeight},
      {"count", &s.count},
      {"units", &parsed.units},
      {"format", &parsed.format},
      {"template", &parsed.templateFile},
      {"workbook", &parsed.workbook},
      {"paper", &parsed.paper},
      {"orientation", &parsed.orientation},
      {"furnace", &parsed.furnace},
      {"report", &parsed.report},
      {"id", &parsed.id},
      {"order", &parsed.order},
      {"profile", &parsed.profile.profile},
      {"ellipse", &parsed.profile.ellipse},
      {"fit-tolerance", &parsed.profile.fitTolerance},
      {"dxf", &parsed.dxf.file},
      {"layer", &parsed.dxf.layer},
      {"chain", &parsed.dxf.chain},
  };
  // These take no value: --help, -h and --allow-corners.
  const TSwitch switches[] = {{"--help", &parsed.help},
                              {"-h", &parsed.help},
                              {"--allow-corners", &parsed.dxf.allowCorners}};
  ParseCurveOptions(args, switches, options, parsed.curve, &parsed.firstQuantity);
  return parsed;
}

TFormat ParseFormat(const std::optional<std::string>& text) {
  // A missing --format means text; the match is case-sensitive, so "JSON" throws.
  if (!text || *text == "text") return TFormat::Text;
  if (*text == "csv") return TFormat::Csv;
  if (*text == "json") return TFormat::Json;
  throw EOptionValue("--format", *text, "is not text, csv or json");
}

using TSheetPaperRenderer = std::function<std::string(const TSheetPaper&)>;

// The pane sheet's writer from the PDF module, loaded when first called.
TSheetPaperRenderer SheetPaperRenderer() {
#ifdef BENTCALC_HAVE_PDF
  // The name and signature must match the module table's sheet_paper entry, because that entry is
  // cast back to this function type.
  return [](const TSheetPaper& paper) {
    return PdfWriter<std::string(const TSheetPaper&)>("sheet_paper")(paper);
  };
#else
  // An empty function, which WriteSheetReport tests in order to report NoPdf.
  return {};
#endif
}

// What goes on paper besides the sheet: the title block's and the pane
// sheet's texts, and the pane sheet's file when --report asks for one.
struct TPaperRequest {
  TTemplateInfo info;
  std::optional<std::string> report;
};

// A mark or an order as typed, bounded and without control characters
// (which would break the title block's line).
std::string MarkText(std::string_view option, const std::optional<std::string>& text,
                     std::size_t limit) {
  // A missing text gives an empty mark. The length is checked in bytes before control characters,
  // and both messages quote the text with its controls escaped.
  if (!text) return "";
  if (text->size() > limit) {
    throw EOptionValue(option, ShortText(EscapeControls(*text)),
                       "is longer than " + std::to_string(limit) + " bytes");
  }
  // ControlCharacterAt counts from 0 and the message from 1, so a tab as the third byte is
  // reported as byte 3.
  if (const std::size_t bad = ControlCharacterAt(*text); bad != std::string::npos) {
    throw EOptionValue(option, EscapeControls(*text),
                       "holds a control character (byte " + std::to_string(bad + 1) + ")");
  }
  return *text;
}

TPaperRequest ParsePaperRequest(const TSheetArgs& args, TUnits units) {
  TPaperRequest request;
  // One info serves both the template's title block and the pane sheet, so both carry the same
  // date, version, mark and order.
  request.info = {TemplateDate(), "bentcalc " BENTCALC_VERSION, units,
                  MarkText("--id", args.id, kMaxMarkBytes),
                  MarkText("--order", args.order, kMaxOrderBytes)};
  if (args.report) {
    const std::string_view file = *args.report;
    // The last four bytes are compared without regard to case, so "pane.PDF" passes. A name
    // shorter than four bytes is compared as empty and fails, as "pdf" does.
    if (!EqualsIgnoringAsciiCase(file.size() >= 4 ? file.substr(file.size() - 4) : "", ".pdf")) {
      throw EOptionValue("--report", *args.report, "is not a .pdf file name");
    }
    request.report = *args.report;
  }
  return request;
}

// The pane sheet of --report, written whole or not at all.
template <class Sheet>
void WriteSheetReport(const TPaperRequest& request, const Sheet& sheet) {
  // Without --report nothing is written and no PDF writer is looked up.
  if (!request.report) return;
  const TSheetPaperRenderer pdf = SheetPaperRenderer();
  if (!pdf) {
    throw ETemplateFile(
        ETemplateFile::TKind::NoPdf,
        "'" + *request.report + "': this build writes no PDF (built without Qt Gui)");
  }
  try {
    // The whole PDF is rendered into a string before WriteFileAtomically is called. Its
    // ETemplateFile errors are thrown again with a prefix naming the pane sheet, keeping the kind
    // that sets the exit status.
    WriteFileAtomically(*request.report, pdf(BuildSheetPaper(sheet, request.info)));
  } catch (const ETemplateFile& e) {
    throw ETemplateFile(e.Kind(), "加工单 / the pane sheet: " + e.Message());
  }
}

struct TTemplateRequest {
  std::string file;
  TTemplateFormat format = TTemplateFormat::Pdf;
  TPaper paper;
  TOrientation orientation = TOrientation::Auto;
};

// --paper or --orientation without --template is a usage error. The paper defaults to A4 and is
// read with the units, and the orientation stays Auto unless it is given.
std::optional<TTemplateRequest> ParseTemplateRequest(const TSheetArgs& args, TUnits units) {
  if (!args.templateFile) {
    if (args.paper) throw EUsageError{"option '--paper' needs --template"};
    if (args.orientation) throw EUsageError{"option '--orientation' needs --template"};
    return std::nullopt;
  }
  TTemplateRequest request;
  request.file = *args.templateFile;
  request.format = TemplateFormatOf(request.file);
  request.paper = ParsePaper(args.paper.value_or("A4"), units);
  if (args.orientation) request.orientation = ParseOrientation(*args.orientation);
  return request;
}

// Ok, or FurnaceLimit when a limit of the furnace fails.
int FurnaceStatus(const std::optional<TFurnaceCheck>& check) {
  // Ok when there is no furnace or when every limit passes.
  return ExitCode(check && !check->Pass() ? TExitStatus::FurnaceLimit : TExitStatus::Ok);
}

// The furnace of --furnace, read before any sheet is made.
std::optional<TFurnace> ReadFurnace(const TSheetArgs& args) {
  if (!args.furnace) return std::nullopt;
  return ReadFurnaceFile(*args.furnace);
}

// The sheet of a profile read from the options, with the front end's lines
// about its source; what it throws as RunSheetCommand's.
int WriteProfileSheet(const TProfileInput& input, const TProfileSheetSource& source,
                      const TSheetOptions& options, TUnits units, TFormat format,
                      const std::optional<TTemplateRequest>& request, const TPaperRequest& paper,
                      const std::optional<std::string>& workbook,
                      const std::optional<TFurnace>& furnace, std::ostream& out,
                      std::ostream& err) {
  // Declared before the try so the catch can return NoPane while later code uses the result.
  TProfileSheet sheet;
  try {
    // A face passing through an arc's centre is reported here, with its segment and face, as
    // NoPane; every other exception propagates to RunSheetCommand.
    sheet = ComputeProfileSheet(input.profile, options, input.ellipse);
  } catch (const EFaceThroughCentre& e) {
    err << "bentcalc-cli: " << FaceThroughCentreMessage(e, input.profile, units, options.face)
        << '\n';
    return ExitCode(TExitStatus::NoPane);
  }
  // The units are set only after computing, since the profile and options are already in mm; the
  // writers read sheet.units.
  sheet.units = units;
  // The template and then the report are written before anything reaches out, so a failing file
  // ends the command with no sheet printed.
  if (request) {
    const TTemplateDrawing drawing = BuildProfileSheetDrawing(sheet, paper.info);
    WriteTemplateFile(request->file, request->format, drawing, request->paper, request->orientation,
                      TemplatePdfRenderer());
  }
  WriteSheetReport(paper, sheet);
  std::optional<TFurnaceCheck> check;
  if (furnace) check = CheckFurnace(*furnace, sheet);
  switch (format) {
    case TFormat::Text:
      out << ProfileSheetText(sheet, source);
      if (check) out << '\n' << FurnaceText(*furnace, *check, units);
      break;
    case TFormat::Csv:
      out << ProfileSheetCsv(sheet);
      if (check) out << '\n' << FurnaceCsv(*check, units);
      break;
    case TFormat::Json: {
      // A copy, so the furnace member is appended after the source's own members without changing
      // the caller's source.
      TProfileSheetSource withFurnace = source;
      if (check) withFurnace.jsonMembers += FurnaceJsonMember(*furnace, *check, units);
      out << ProfileSheetJson(sheet, withFurnace);
      break;
    }
  }
  if (workbook) {
    // The workbook is built from the CSV sections. A failing status is returned at once, ahead of
    // the furnace status and the output check.
    const int status = WriteTablesWorkbook(ProfileSheetCsv(sheet), units, *workbook, err);
    if (status != ExitCode(TExitStatus::Ok)) return status;
  }
  // The furnace's status comes last, so a failing limit still prints the whole sheet first.
  return CheckOutput(out, err, FurnaceStatus(check));
}

// The sheet of --profile or --ellipse; what it throws as RunSheetCommand's.
int RunProfileSheet(const TSheetArgs& parsed, const TSheetOptions& options, TUnits units,
                    TFormat format, const std::optional<TTemplateRequest>& request,
                    const TPaperRequest& paper, const std::optional<TFurnace>& furnace,
                    std::ostream& out, std::ostream& err) {
  TProfileInput input;
  try {
    // firstQuantity serves as pairOption, so any curve quantity given with --profile or --ellipse
    // is refused. Only EProfileOption is handled here; EUsageError and EEllipseFit go on to
    // RunSheetCommand.
    input = ReadProfileInput(parsed.profile, units, parsed.firstQuantity);
  } catch (const EProfileOption& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::UsageError);
  }
  // A typed or fitted profile has no source rows or JSON members.
  return WriteProfileSheet(input, {}, options, units, format, request, paper, parsed.workbook,
                           furnace, out, err);
}

// The sheet of --dxf; what it throws as RunSheetCommand's.
int RunDxfSheet(const TSheetArgs& parsed, const TSheetOptions& options, TUnits units,
                TFormat format, const std::optional<TTemplateRequest>& request,
                const TPaperRequest& paper, const std::optional<TFurnace>& furnace,
                std::ostream& out, std::ostream& err) {
  // --profile is named before --ellipse, and either before a curve quantity, so "--dxf a.dxf
  // --ellipse 2000,600 --arc 10" reports --ellipse.
  const char* other = parsed.profile.profile   ? "--profile"
                      : parsed.profile.ellipse ? "--ellipse"
                                               : nullptr;
  const std::string with = other ? other : parsed.firstQuantity;
  if (!with.empty()) {
    err << "bentcalc-cli: option '--dxf': '" << *parsed.dxf.file << "' cannot go with '" << with
        << "'\n";
    return ExitCode(TExitStatus::UsageError);
  }
  TDxfTexts texts = parsed.dxf;
  // --fit-tolerance is parsed into the profile texts, but with --dxf it is handed to the DXF
  // reader as the tolerance of its fitted arcs.
  texts.fitTolerance = parsed.profile.fitTolerance;
  TDxfSheetInput dxf;
  try {
    dxf = ReadDxfInput(texts, units);
  } catch (const EDxfCommand& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    // EDxfCommand carries its own exit status, one of those the help lists for --dxf.
    return ExitCode(e.Status());
  }
  TProfileInput input;
  // Only the profile is taken, with no ellipse figures; dxf.source supplies the text rows and JSON
  // members.
  input.profile = dxf.profile;
  return WriteProfileSheet(input, dxf.source, options, units, format, request, paper,
                           parsed.workbook, furnace, out, err);
}

}  // namespace

std::string_view SheetHelp() {
  return kSheetHelp;
}

int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TSheetArgs parsed;
  try {
    parsed = ParseArgs(args);
  } catch (const EUsageError& e) {
    // A parse error prints its message followed by the usage line.
    err << "bentcalc-cli: " << e.Message() << '\n' << kSheetUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  // --help takes precedence over every other option, and none of them is checked.
  if (parsed.help) {
    out << "用法 / usage:\n" << kSheetHelp;
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  // Every length read and written is in --units; the sheet works in mm.
  TUnits units = TUnits::Mm;
  // units is declared outside the try so the ESheetInput handler can word lengths in it; it stays
  // mm until --units parses.
  try {
    if (parsed.units) units = ParseUnits(*parsed.units);
    const TSheetOptions options = ParseSheetOptions(parsed.sheet, units);
    const TFormat format = ParseFormat(parsed.format);
    const std::optional<TTemplateRequest> request = ParseTemplateRequest(parsed, units);
    const TPaperRequest paper = ParsePaperRequest(parsed, units);
    // The furnace file is read after all option checks, so a bad option is reported before a file
    // error.
    const std::optional<TFurnace> furnace = ReadFurnace(parsed);
    // Runs once, before any of the three paths computes.
    ResetFpu();
    // --dxf takes precedence, and RunDxfSheet itself refuses --profile, --ellipse and any curve
    // quantity.
    if (parsed.dxf.file) {
      return RunDxfSheet(parsed, options, units, format, request, paper, furnace, out, err);
    }
    // Without --dxf, its sub-options are usage errors, checked in this order.
    for (const auto& [given, option] : {std::pair{parsed.dxf.layer.has_value(), "--layer"},
                                        std::pair{parsed.dxf.chain.has_value(), "--chain"},
                                        std::pair{parsed.dxf.allowCorners, "--allow-corners"}}) {
      if (given) throw EUsageError{"option '" + std::string(option) + "' needs --dxf"};
    }
    // Given() is also true for --fit-tolerance alone, which ReadProfileInput rejects with
    // EUsageError.
    if (parsed.profile.Given()) {
      return RunProfileSheet(parsed, options, units, format, request, paper, furnace, out, err);
    }
    const TPaneResult curve = CalculatePane(parsed.curve);
    // An unsolved curve exits with its own status's code, printing its message only when there is
    // one.
    if (curve.status != TPaneStatus::Solved) {
      if (!curve.message.empty()) err << curve.message << '\n';
      return ExitCode(PaneStatusInfo(curve.status).exit);
    }
    // ToMm(1, units) is 1 with mm and 25.4 with inches.
    const TPaneSheet sheet = ComputePaneSheet(SolvedCurve(curve.records, ToMm(1, units)), options);
    if (request) {
      const TTemplateDrawing drawing = BuildTemplateDrawing(sheet, paper.info);
      WriteTemplateFile(request->file, request->format, drawing, request->paper,
                        request->orientation, TemplatePdfRenderer());
    }
    WriteSheetReport(paper, sheet);
    std::optional<TFurnaceCheck> check;
    if (furnace) check = CheckFurnace(*furnace, sheet);
    switch (format) {
      case TFormat::Text:
        out << SheetText(sheet, units);
        if (check) out << '\n' << FurnaceText(*furnace, *check, units);
        break;
      case TFormat::Csv:
        out << SheetCsv(sheet, units);
        if (check) out << '\n' << FurnaceCsv(*check, units);
        break;
      case TFormat::Json:
        // JSON takes the furnace member as an argument, where text and CSV append a section after
        // the sheet.
        out << SheetJson(sheet, units, check ? FurnaceJsonMember(*furnace, *check, units) : "");
        break;
    }
    if (parsed.workbook) {
      const int status = WriteTablesWorkbook(SheetCsv(sheet, units), units, *parsed.workbook, err);
      if (status != ExitCode(TExitStatus::Ok)) return status;
    }
    return CheckOutput(out, err, FurnaceStatus(check));
  } catch (const ESheetInput& e) {
    err << "bentcalc-cli: " << OptionMessage(e, units) << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EFurnaceFile& e) {
    err << "bentcalc-cli: option '--furnace': " << e.Message() << '\n';
    // CannotOpen for an unopenable file, MalformedInput for any other fault of the furnace file.
    return ExitCode(e.CannotOpen() ? TExitStatus::CannotOpen : TExitStatus::MalformedInput);
  } catch (const ETemplateInput& e) {
    err << "bentcalc-cli: " << OptionMessage(e) << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EOptionValue& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EMathError& e) {
    // A figure of the sheet that is not a finite number: as a calculation's fault.
    err << ErrorDisplayText(e.Message()) << '\n';
    return ExitCode(TExitStatus::Error);
  } catch (const ESheetGeometry& e) {
    // MessageIn words its lengths in the chosen units.
    err << "bentcalc-cli: " << e.MessageIn(units) << '\n';
    return ExitCode(TExitStatus::NoPane);
  } catch (const EEllipseFit& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::NoPane);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kSheetUsage;
    return ExitCode(TExitStatus::UsageError);
  } catch (...) {
    // Anything else, including the template and report files' errors, is left to
    // TemplateFailureExit to word and map to a status.
    return TemplateFailureExit(err);
  }
}
