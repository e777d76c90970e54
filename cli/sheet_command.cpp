#include "cli/sheet_command.h"

#include <array>
#include <optional>
#include <utility>

#include "calc/fpu.h"
#include "cli/exit_status.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/sheet_report.h"
#include "common/utf8_path.h"
#include "drawing/template_file.h"
#include "sheet/pane_sheet.h"
#ifdef BENTCALC_HAVE_PDF
#include "drawing/pdf/template_paint.h"
#endif

namespace {

constexpr std::string_view kSheetUsage =
    "usage: bentcalc-cli sheet [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--face convex|concave|mid] [--glass 6+1.52+6] "
    "[--legs A[,B]] [--stations STEP | --divisions N] [--ordinate-face FACE] "
    "[--pane-height H] [--count N] [--units mm|in] [--format text|csv|json] "
    "[--template FILE [--paper A4|A3|A2|A1|A0|roll:WIDTH] "
    "[--orientation portrait|landscape|auto]]\n";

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
    "  --face convex|concave|mid\n"
    "                    所给尺寸所在的面，默认凸面 / the face the given measures\n"
    "                    belong to (default convex, as the window assumes)\n"
    "  --glass 6 | 6+1.52+6\n"
    "                    玻璃结构，从凹面起，玻璃与胶片交替 / the build-up from the\n"
    "                    concave side, glass and interlayer alternating (odd count)\n"
    "  --legs A | A,B    两端直边长度（A 为两端相同）/ straight tangent legs at the\n"
    "                    two ends (A alone: both ends; A,0 for a J-bend)\n"
    "  --stations STEP   矢高表：自弦中点向两端每隔 STEP 一点，含两端 / ordinates\n"
    "                    every STEP along the chord from its midpoint, ends included\n"
    "  --divisions N     矢高表：弦长 N 等分（1 至 10000）/ ordinates at N equal\n"
    "                    parts of the chord (1 to 10000)\n"
    "  --ordinate-face convex|concave|mid\n"
    "                    矢高表所用的面，默认为基准面 / the face of the ordinates\n"
    "                    (default: the given face)\n"
    "  --pane-height H   玻璃高度（沿弯曲轴的直边），用于面积和重量 / the straight\n"
    "                    edge along the bend axis, for area and weight\n"
    "  --count N         数量，默认 1 / number of panes (default 1)\n"
    "  --units mm|in     长度单位，默认 mm（1 in = 25.4 mm）/ the unit of every length\n"
    "                    read and written (default mm)\n"
    "  --format text|csv|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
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
    "\n"
    "玻璃 2.5 kg/(m²·mm)，胶片 1.07 kg/(m²·mm)。Glass 2.5, interlayer 1.07 kg per m²\n"
    "per mm of thickness.\n"
    "退出码另有 5：玻璃结构比曲线允许的厚（内弧半径 ≤ 0），或圆心角不在 0° 至 360°。\n"
    "Exit status 5: the build-up is thicker than the curve allows (concave radius\n"
    "<= 0), or the central angle is not above 0 and at most 360 degrees.\n"
    "样板 / template: 6 图太大（卷纸页长超过 5080 mm，或超过 500 页）/ the drawing is\n"
    "too large (a roll page beyond 5080 mm, or more than 500 pages); 64 未知扩展名、\n"
    "纸张或方向 / an unknown extension, paper or orientation; 69 本版本不能写 PDF /\n"
    "this build writes no PDF; 73 无法写入文件 / the file cannot be written (no such\n"
    "folder, no permission, disk full). 失败时不留半个文件 / no half-written file is\n"
    "left behind.\n";

enum class TFormat { Text, Csv, Json };

struct TSheetArgs {
  TPaneTexts curve;
  TSheetOptionTexts sheet;
  std::optional<std::string> format;
  std::optional<std::string> templateFile;
  std::optional<std::string> paper;
  std::optional<std::string> orientation;
  bool help = false;
};

TSheetArgs ParseArgs(const std::vector<std::string>& args) {
  TSheetArgs parsed;
  // The curve's quantities only: the cutting fields are the sheet's business.
  std::array<std::optional<std::string>, kFieldCount> curve;
  TSheetOptionTexts& s = parsed.sheet;
  const std::pair<std::string_view, std::optional<std::string>*> options[] = {
      {"face", &s.face},
      {"glass", &s.glass},
      {"legs", &s.legs},
      {"stations", &s.stations},
      {"divisions", &s.divisions},
      {"ordinate-face", &s.ordinateFace},
      {"pane-height", &s.paneHeight},
      {"count", &s.count},
      {"units", &s.units},
      {"format", &parsed.format},
      {"template", &parsed.templateFile},
      {"paper", &parsed.paper},
      {"orientation", &parsed.orientation},
  };
  const TSwitch switches[] = {{"--help", &parsed.help}, {"-h", &parsed.help}};
  ParseLongOptions(args, switches, [&](std::string_view name) -> std::optional<std::string>* {
    for (const TFieldInfo& info : kFields) {
      if (info.kind == TFieldKind::Geometric && name == info.name) {
        return &curve[FieldIndex(info.field)];
      }
    }
    for (const auto& [option, slot] : options) {
      if (name == option) return slot;
    }
    return nullptr;
  });
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (curve[i]) parsed.curve[i] = *curve[i];
  }
  return parsed;
}

TFormat ParseFormat(const std::optional<std::string>& text) {
  if (!text || *text == "text") return TFormat::Text;
  if (*text == "csv") return TFormat::Csv;
  if (*text == "json") return TFormat::Json;
  throw ESheetOption("--format", *text, "is not text, csv or json");
}

TPdfRenderer PdfRenderer() {
#ifdef BENTCALC_HAVE_PDF
  return TemplatePdf;
#else
  return {};
#endif
}

struct TTemplateRequest {
  std::string file;
  TPaper paper;
  TOrientation orientation = TOrientation::Auto;
};

std::optional<TTemplateRequest> ParseTemplateRequest(const TSheetArgs& args, TUnits units) {
  if (!args.templateFile) {
    if (args.paper) throw EUsageError{"option '--paper' needs --template"};
    if (args.orientation) throw EUsageError{"option '--orientation' needs --template"};
    return std::nullopt;
  }
  TTemplateRequest request;
  request.file = *args.templateFile;
  TemplateFormatOf(request.file);
  request.paper = ParsePaper(args.paper.value_or("A4"), units);
  if (args.orientation) request.orientation = ParseOrientation(*args.orientation);
  return request;
}

TExitStatus TemplateFileStatus(ETemplateFile::TKind kind) {
  switch (kind) {
    case ETemplateFile::TKind::UnknownFormat:
      return TExitStatus::UsageError;
    case ETemplateFile::TKind::NoPdf:
      return TExitStatus::NoPdfWriter;
    case ETemplateFile::TKind::CannotWrite:
      break;
  }
  return TExitStatus::CannotCreate;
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
    err << "bentcalc-cli: " << e.what << '\n' << kSheetUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  if (parsed.help) {
    out << "用法 / usage:\n" << kSheetHelp;
    return ExitCode(TExitStatus::Ok);
  }
  try {
    const TSheetOptions options = ParseSheetOptions(parsed.sheet);
    const TFormat format = ParseFormat(parsed.format);
    const std::optional<TTemplateRequest> request = ParseTemplateRequest(parsed, options.units);
    ResetFpu();
    const TPaneResult curve = CalculatePane(parsed.curve);
    if (curve.status != TPaneStatus::Solved) {
      if (!curve.message.empty()) err << curve.message << '\n';
      return ExitCode(PaneStatusInfo(curve.status).exit);
    }
    const TPaneSheet sheet = ComputePaneSheet(curve.records.read, curve.records.solved, options);
    if (request) {
      const TTemplateDrawing drawing =
          BuildTemplateDrawing(sheet, {TemplateDate(), "bentcalc " BENTCALC_VERSION});
      WriteTemplateFile(PathFromUtf8(request->file), drawing, request->paper, request->orientation,
                        PdfRenderer());
    }
    switch (format) {
      case TFormat::Text:
        out << SheetText(sheet);
        break;
      case TFormat::Csv:
        out << SheetCsv(sheet);
        break;
      case TFormat::Json:
        out << SheetJson(sheet);
        break;
    }
    out << std::flush;
    return ExitCode(TExitStatus::Ok);
  } catch (const ESheetOption& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const ESheetGeometry& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::NoPane);
  } catch (const ETemplateSize& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::TemplateTooLarge);
  } catch (const ETemplateFile& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TemplateFileStatus(e.Kind()));
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.what << '\n' << kSheetUsage;
    return ExitCode(TExitStatus::UsageError);
  }
}
