/*
 * Runs the bentcalc-cli command line. A first argument of sheet, check, book or dxf hands the
 * remaining arguments to that command. Otherwise long options are parsed into either one pane
 * calculation from field texts, or a cutting list read from CSV or an .xlsx workbook. Parsing
 * rejects conflicting options before anything runs; help and version are answered next, then the
 * floating-point state is reset and the calculation or list runs. Every path returns a process
 * exit code, and results written to out pass through CheckOutput so a failed write gets its own
 * code.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "calc/fpu.h"
#include "cli/book_command.h"
#include "cli/check_command.h"
#include "cli/cutting_list.h"
#include "cli/dxf_command.h"
#include "cli/long_options.h"
#include "cli/pane_calculation.h"
#include "cli/sheet_command.h"
#include "common/regular_file.h"
#include "furnace/furnace_file.h"
#include "licenses/components.h"

namespace {

// Written to err after the one-line message of a usage error.
constexpr std::string_view kUsage =
    "usage: bentcalc-cli [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--cut TEXT] [--thickness TEXT] | --csv FILE [--sheet NAME] "
    "[--columns LIST] [--output FILE] [--furnace FILE] | "
    "--help | --version\n";

// The full help; RunCommandLine appends each subcommand's own help after it.
constexpr std::string_view kHelp =
    "用法 / usage:\n"
    "  bentcalc-cli [--arc 文本] [--chord 文本] [--radius 文本] [--height 文本]\n"
    "               [--degrees 文本] [--radians 文本] [--cut 文本] [--thickness 文本]\n"
    "  bentcalc-cli --csv 文件 [--sheet 名称] [--columns 列表] [--output 文件]\n"
    "               [--furnace 文件]\n"
    "  bentcalc-cli sheet [选项]（见下 / see below）\n"
    "  bentcalc-cli check [选项]（见下 / see below）\n"
    "  bentcalc-cli dxf 文件 [选项]（见下 / see below）\n"
    "  bentcalc-cli book 子命令 [选项]（见下 / see below）\n"
    "\n"
    "弯钢计算：输入任意两项，计算其他项，与窗口中的“计算”相同。\n"
    "Bent-glass calculator: give any two of the six geometric quantities and get the\n"
    "others, exactly as the window's Calculate (计算) button gives them.\n"
    "\n"
    "  --arc TEXT        弧长 (mm) / arc length\n"
    "  --chord TEXT      弦长 (mm) / chord length\n"
    "  --radius TEXT     半径 (mm) / radius\n"
    "  --height TEXT     拱高 (mm) / arch height\n"
    "  --degrees TEXT    圆心角角度 / central angle in degrees\n"
    "  --radians TEXT    圆心角弧度 / central angle in radians\n"
    "  --cut TEXT        下料量 (mm) / cutting length (kept when no thickness is given)\n"
    "  --thickness TEXT  玻璃厚度 (mm) / glass thickness, for the cutting length\n"
    "  --csv FILE        逐行计算 CSV 下料单，\"-\" 为标准输入 /\n"
    "                    compute a CSV cutting list row by row, \"-\" for standard input;\n"
    "                    .xlsx 工作簿同样读取 / an .xlsx workbook is read the same way\n"
    "  --sheet NAME      工作簿中的工作表，默认第一个可见的 / the workbook's sheet, by\n"
    "                    default the first visible one\n"
    "  --columns LIST    按列字母指定列，如 \"mark=B,chord=D,degrees=E\" / the columns by\n"
    "                    letter where the headers are the customer's own\n"
    "  --output FILE     结果写入文件：.xlsx 为工作簿，其他为 CSV / write the results to\n"
    "                    FILE: a workbook for .xlsx, else CSV (standard output without)\n"
    "  --furnace FILE    --csv：每行查炉子的限制，加 furnace 列 / check every row's pane\n"
    "                    against the furnace file, adding the column furnace\n"
    "  --help            显示本说明 / show this help\n"
    "  --version         显示版本 / show the version\n"
    "\n"
    "未给出的项为空；小数点一律用“.”。\n"
    "A quantity not given is an empty field; the decimal separator is always \".\".\n"
    "\n"
    "输出：八行 名称=文本（arc, chord, radius, height, degrees, radians, cut, thickness），\n"
    "与窗口计算后各栏显示的一致；提示或错误信息写到标准错误。\n"
    "Output: eight lines name=text in that order, the fields as the window shows them\n"
    "afterwards; the window's message, if any, goes to standard error.\n"
    "\n"
    "CSV：首行为列名（英文名或窗口中的中文名），其他列原样保留；输出加上缺少的列\n"
    "以及 status 和 message 两列。\n"
    "CSV: the header row names the columns (the English names or the window's\n"
    "captions); other columns are kept as they are; the output adds the missing\n"
    "quantity columns and the columns status and message.\n"
    "列名也可用常见别名（编号/序号/mark、矢高、角度、弧度、厚度、高度、qty、备注…），\n"
    "可带单位（弦长(mm)、chord [in]，或列名下一行为单位行）；标题行可在列名之上。\n"
    "Headers may use the usual synonyms (mark, rise, angle, qty, remark...) and a\n"
    "unit (弦长(mm), chord [in], or a row of units below); title rows may stand\n"
    "above the header (within the first 20 rows).\n"
    "\n"
    "下料单列（可选）：face 基准面、glass 玻璃结构、legs 直边、pane_height 玻璃高度、\n"
    "count 数量，取值同 sheet 的选项（长度为 mm；无玻璃结构时以玻璃厚度为单层）。一行\n"
    "填了其中任何一列，输出加上 ply_cuts 各层下料量（\"a;b;c\"，自凹面起）、weight_kg\n"
    "单片重量和 total_weight_kg 总重量；某格数值不对，该行 status 为 error。\n"
    "Sheet columns (optional): face, glass, legs, pane_height, count (基准面, 玻璃结构,\n"
    "直边, 玻璃高度, 数量), read as the sheet's options of the same names (lengths in mm;\n"
    "without glass the row's thickness is the one ply). For a row with any of them the\n"
    "output fills ply_cuts (each ply's cut, \"a;b;c\" from the concave side), weight_kg\n"
    "(one pane, with pane_height) and total_weight_kg (count panes); a bad value in\n"
    "such a cell makes that row's status error, its message naming column and value.\n"
    "\n"
    "退出码 / exit status:\n"
    "  0  已求解 / solved\n"
    "  1  已知项不够 / not solvable (fewer than two quantities, or only the two angles)\n"
    "  2  已知项多于两项 / more than two quantities given\n"
    "  3  计算错误（找不到圆心角）/ no angle found\n"
    "  4  数值错误 / a text that is no number, or a floating-point fault\n"
    "  5  sheet：玻璃结构过厚或圆心角不可用 / sheet: the build-up is too thick for the\n"
    "     curve, or the angle is not above 0 and at most 360 degrees; dxf, sheet --dxf:\n"
    "     所取的链不能成为玻璃 / the drawing's chain gives no pane\n"
    "  6  sheet --template：图太大 / the drawing is too large for the paper (a roll page\n"
    "     beyond 5080 mm, or more than 500 pages)\n"
    "  7  check：超差 / check: the pane is out of tolerance\n"
    "  8  check：测量未覆盖玻璃，结论不完整 / check: the measurement does not cover the\n"
    "     pane (verdict incomplete)\n"
    "  9  --furnace（sheet、--csv、book import）：炉子的限制不合格 / a furnace limit\n"
    "     fails (or a figure it needs was not given)\n"
    "  10 book：他人已修改此行 / book: the row was changed by another user since it was\n"
    "     read (who and when named)\n"
    "  11 book：没有此订单、位置或玻璃 / book: no such order, position or pane\n"
    "  64 用法错误 / usage error\n"
    "  65 CSV 文件格式错误 / the CSV file is malformed, or not a workbook (.xls, .ods,\n"
    "     encrypted); dxf, sheet --dxf: 不是 ASCII DXF / the drawing is no ASCII DXF\n"
    "  66 无法打开文件 / the file cannot be opened\n"
    "  69 本版本不能写 PDF 或工作簿 / this build writes no PDF (built without Qt Gui) or no\n"
    "     .xlsx (built without libxlsxwriter); book：本版本没有订单簿 / book: this build\n"
    "     has no order book\n"
    "  70 内部错误 / an unexpected failure, such as exhausted memory\n"
    "  72 sheet --template：缺少 PDF 字体 / the PDF's font WenQuanYi Micro Hei is missing\n"
    "  73 无法写入样板文件 / the template file cannot be written\n"
    "  74 无法写出结果 / the output cannot be written\n";

// texts holds each field's text by field index, anyField records that any field option appeared,
// and each optional is set only when its option was given.
struct TOptions {
  TPaneTexts texts;
  bool anyField = false;
  std::optional<std::string> csv;
  std::optional<std::string> sheet;
  std::optional<std::string> columns;
  std::optional<std::string> output;
  std::optional<std::string> furnace;
  bool help = false;
  bool version = false;
};

// Field options land first in a local array of optionals, so a given option can be told from an
// absent one even when its text is empty. The lambda maps an option name to the slot that receives
// its value, and returns nullptr for a name it does not know.
TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions options;
  std::array<std::optional<std::string>, kFieldCount> fields;
  const TSwitch switches[] = {
      {"--help", &options.help}, {"-h", &options.help}, {"--version", &options.version}};
  ParseLongOptions(args, switches, [&](std::string_view name) -> std::optional<std::string>* {
    if (name == "csv") return &options.csv;
    if (name == "sheet") return &options.sheet;
    if (name == "columns") return &options.columns;
    if (name == "output") return &options.output;
    if (name == "furnace") return &options.furnace;
    for (const TFieldInfo& info : kFields) {
      if (name == info.name) return &fields[FieldIndex(info.field)];
    }
    return nullptr;
  });
  // A given field counts even when its text is empty, and its text replaces the default in texts.
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!fields[i]) continue;
    options.texts[i] = *fields[i];
    options.anyField = true;
  }
  // The checks run in this order, so only the first conflict is reported; e.g. --csv with --chord
  // fails here before --sheet is looked at.
  if (options.csv && options.anyField) {
    throw EUsageError{"option '--csv' takes no field options"};
  }
  for (const auto& [name, value] :
       {std::pair{"--sheet", &options.sheet}, std::pair{"--columns", &options.columns},
        std::pair{"--output", &options.output}}) {
    // --sheet, --columns and --output apply only to a cutting list, and each also refuses an empty
    // value.
    if (*value && !options.csv)
      throw EUsageError{"option '" + std::string(name) + "' needs '--csv'"};
    if (*value && (*value)->empty())
      throw EUsageError{"option '" + std::string(name) + "' is empty"};
  }
  if (options.furnace && !options.csv) {
    throw EUsageError{"option '--furnace' needs --csv (or the sheet command)"};
  }
  return options;
}

// Calculates one pane and prints name=text for each field in kPrintOrder. The status's exit code
// goes through CheckOutput, which can replace it when writing to out failed. The result's message
// goes to err only when the output did not fail.
int RunOne(const TPaneTexts& given, std::ostream& out, std::ostream& err) {
  const TPaneResult result = CalculatePane(given);
  std::string text;
  for (TField field : kPrintOrder) {
    text += FieldInfo(field).name;
    text += '=';
    text += At(result.texts, field);
    text += '\n';
  }
  out << text;
  const int status = CheckOutput(out, err, ExitCode(PaneStatusInfo(result.status).exit));
  if (status != ExitCode(TExitStatus::OutputError) && !result.message.empty()) {
    err << result.message << '\n';
  }
  return status;
}

// A stream's bytes already read, then the rest of it.
class TPrefixedBuffer : public std::streambuf {
 public:
  // The get area starts on the prefix's own storage; prefix_ is never changed afterwards, so those
  // pointers stay valid for the buffer's life.
  TPrefixedBuffer(std::string prefix, std::streambuf& rest)
      : prefix_(std::move(prefix)), rest_(rest) {
    setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
  }

 protected:
  // Called when the get area is used up. Once the prefix is exhausted, each call reads up to 64
  // KiB from rest into chunk_ and serves that; a read that yields nothing ends the stream. The
  // prefix is never served again after that.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::streamsize got = rest_.sgetn(chunk_, sizeof chunk_);
    if (got <= 0) return traits_type::eof();
    setg(chunk_, chunk_, chunk_ + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string prefix_;
  std::streambuf& rest_;
  // 1 << 16 is 65536 bytes held inside the object, which RunCsv keeps on its stack.
  char chunk_[1 << 16];
};

// Opens the list source, peeks at its first bytes to choose CSV or workbook reading, and hands the
// rows to RunCuttingList with the chosen output.
int RunCsv(const TOptions& options, const TFurnace* furnace, std::istream& in, std::ostream& out,
           std::ostream& err, bool showProgress) {
  const std::string& file = *options.csv;
  std::ifstream stream;
  std::istream* input = &in;
  if (file != "-") {
    // The name is UTF-8 on every platform (on Windows not the ANSI code page).
    const std::filesystem::path path(std::u8string(file.begin(), file.end()));
    // A directory would open as a stream that reads nothing, a FIFO wait.
    if (const std::string why = OpenRegularFile(path, stream); !why.empty()) {
      // OpenRegularFile returns an empty string on success and otherwise the reason, which is
      // shown with the file name before exit 66.
      err << "bentcalc-cli: cannot open '" << file << "': " << why << '\n';
      return ExitCode(TExitStatus::CannotOpen);
    }
    input = &stream;
  }
  // The name is used both in messages and in the workbook test below.
  const std::string name = file == "-" ? "<stdin>" : file;
  // The first bytes tell a workbook; they are read again after (standard
  // input cannot seek).
  std::string head(8, '\0');
  // Reads up to eight bytes; a shorter input leaves fewer, and the eof and fail flags this sets
  // are cleared unless the stream is bad.
  input->read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(input->gcount()));
  if (!input->bad()) input->clear();
  // From here all reading goes through rejoined, which returns the peeked bytes first and then the
  // rest of the same stream buffer, so the readers see the whole input.
  TPrefixedBuffer buffer(head, *input->rdbuf());
  std::istream rejoined(&buffer);
  input = &rejoined;
  const std::string_view first = head;
  // An absent --columns is passed as an empty text.
  const TListOptions listOptions{options.columns.value_or(""), showProgress, furnace};
  std::unique_ptr<IListOutput> output;
  // The output is chosen before the format is known: a file named by --output, with the sheet name
  // 下料单, or CSV on out.
  if (options.output) {
    output = ListFileOutput(*options.output, "下料单");
  } else {
    output = std::make_unique<TCsvOutput>(out);
  }
  // LooksLikeWorkbook decides from the name and the first bytes together.
  if (!LooksLikeWorkbook(name, first)) {
    // --sheet only applies to a workbook, so with CSV input it is a usage error, exit 64.
    if (options.sheet) {
      err << "bentcalc-cli: " << name << ": --sheet names a workbook's sheet; this is a CSV\n";
      return ExitCode(TExitStatus::UsageError);
    }
    TCsvRows rows(*input, name);
    return RunCuttingList(rows, *output, err, listOptions);
  }
  std::optional<TWorkbookRows> rows;
  // Errors opening the workbook arrive as EXlsxError and become exit 65, with the reader's
  // message.
  try {
    rows.emplace(*input, name, options.sheet.value_or(""));
  } catch (const EXlsxError& e) {
    err << "bentcalc-cli: " << name << ": " << e.what() << '\n';
    return ExitCode(TExitStatus::MalformedInput);
  }
  return RunCuttingList(*rows, *output, err, listOptions);
}

// The second line of --version: what the program is built with, as the About
// box and the licences folder name it (bundled parts go with their bundler).
std::string ComponentsLine() {
  // Lists the name and version of each component, comma-separated, except the program itself and
  // any component that is part of another (partOf set); if none are left it says none.
  std::string line = "组件 / components: ";
  bool first = true;
  for (const components::TComponent& c : components::kComponents) {
    if (c.name == "bentcalc" || !c.partOf.empty()) continue;
    if (!first) line += ", ";
    first = false;
    line.append(c.name).append(" ").append(c.version);
  }
  if (first) line += "无 / none";
  return line;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, bool showProgress) {
  // A subcommand is recognised only as the first argument and gets the arguments after it; sheet
  // and dxf are given no input stream.
  if (!args.empty() && args.front() == "sheet") {
    return RunSheetCommand({args.begin() + 1, args.end()}, out, err);
  }
  if (!args.empty() && args.front() == "check") {
    return RunCheckCommand({args.begin() + 1, args.end()}, in, out, err);
  }
  if (!args.empty() && args.front() == "book") {
    return RunBookCommand({args.begin() + 1, args.end()}, in, out, err);
  }
  if (!args.empty() && args.front() == "dxf") {
    return RunDxfCommand({args.begin() + 1, args.end()}, out, err);
  }
  TOptions options;
  // A usage error prints its message and kUsage to err and exits 64.
  try {
    options = ParseOptions(args);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  // --help wins over --version when both are given, and neither runs a calculation.
  if (options.help) {
    out << kHelp << "\n下料单 / pane sheet:\n"
        << SheetHelp() << "\n检验 / inspection:\n"
        << CheckHelp() << "\n图纸 / drawing:\n"
        << DxfHelp() << "\n订单簿 / order book:\n"
        << BookHelp();
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  if (options.version) {
    out << "bentcalc-cli " << BENTCALC_VERSION << '\n' << ComponentsLine() << '\n';
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  // The floating-point state is reset only for the calculation and the cutting list; the
  // subcommands have already returned above.
  ResetFpu();
  if (options.csv) {
    std::optional<TFurnace> furnace;
    // The furnace file is read only for a cutting list, since ParseOptions rejects --furnace
    // otherwise; a file that cannot be opened exits 66, any other error 65.
    if (options.furnace) {
      try {
        furnace = ReadFurnaceFile(*options.furnace);
      } catch (const EFurnaceFile& e) {
        err << "bentcalc-cli: option '--furnace': " << e.Message() << '\n';
        return ExitCode(e.CannotOpen() ? TExitStatus::CannotOpen : TExitStatus::MalformedInput);
      }
    }
    // The furnace is passed as a pointer, nullptr when none was given.
    return RunCsv(options, furnace ? &*furnace : nullptr, in, out, err, showProgress);
  }
  return RunOne(options.texts, out, err);
}
