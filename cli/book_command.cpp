/*
 * Runs the `bentcalc-cli book` subcommands against an order book kept in an SQLite file or on a
 * PostgreSQL server. RunBookCommand picks the subcommand from the first one or two words and hands
 * the remaining arguments to one handler. Each handler parses its options and checks most of them,
 * and any input files, before it makes a TSession. It then calls TOrderBook and reports the result
 * as text, CSV or JSON through CheckOutput. Most failures travel as exceptions that RunBookCommand
 * turns into one message on err and an exit status. A build without BENTCALC_HAVE_BOOK keeps only
 * the help.
 */
#include "cli/book_command.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "cli/exit_status.h"
#include "cli/long_options.h"
#include "cli/pdf_module.h"

#ifdef BENTCALC_HAVE_BOOK
#include "book/book_schema.h"
#include "book/order_book.h"
#include "book/postgres_database.h"
#include "book/sha256.h"
#include "book/sqlite_database.h"
#include "cli/book_import.h"
#include "cli/book_report.h"
#include "cli/book_shapes.h"
#include "cli/check_command.h"
#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/dxf_command.h"
#include "cli/furnace_report.h"
#include "cli/json_text.h"
#include "cli/profile_report.h"
#include "cli/sheet_report.h"
#include "cli/table_workbook.h"
#include "cli/template_failure.h"
#include "cli/text_table.h"
#include "common/text_util.h"
#include "drawing/profile_drawing.h"
#include "drawing/template_drawing.h"
#include "drawing/template_file.h"
#include "furnace/furnace_check.h"
#include "inspect/inspection.h"
#include "profile/profile_text.h"
#endif

namespace {

// The full bilingual help, printed for `book --help` in both builds and returned by BookHelp.
constexpr std::string_view kBookHelp =
    "  bentcalc-cli book 子命令 [参数] [选项] / SUBCOMMAND [arguments] [options]\n"
    "\n"
    "订单簿：客户的订单、每个位置（编号、形状、玻璃结构、数量）与每块玻璃的状态和检验。\n"
    "The order book: a shop's orders, their positions (mark, shape, build-up,\n"
    "quantity), and every pane's status and inspections, in one SQLite file or a\n"
    "PostgreSQL server shared by the shop. Each command is one transaction.\n"
    "\n"
    "  order add NUMBER --customer NAME [--due DATE]\n"
    "                    新订单 / a new order (NUMBER: 1-40 of A-Z a-z 0-9 - _ .)\n"
    "  position add ORDER --mark M 形状 / shape [--face F] [--glass G] [--legs A[,B]]\n"
    "                    [--pane-height H] --quantity N [--remarks TEXT]\n"
    "                    新位置，形状同 sheet：曲线两项、--profile、--ellipse（可带\n"
    "                    --fit-tolerance）或 --dxf FILE [--layer] [--chain] / a position,\n"
    "                    its shape as sheet takes it: two quantities, --profile,\n"
    "                    --ellipse, or a drawing's chain (--dxf, kept with its SHA-256)\n"
    "  position set ORDER MARK [--quantity N] [--face F] [--glass G] [--legs A[,B]]\n"
    "                    [--pane-height H] [--remarks TEXT] [--if-version N]\n"
    "                    改位置的选项（空值清除）；加数量添计划中的玻璃，减数量只删\n"
    "                    计划中的玻璃；--if-version：仅当位置仍为此版本 / change a\n"
    "                    position's options (an empty one clears it): more pieces add\n"
    "                    planned panes, fewer remove planned ones only; only if the\n"
    "                    position is still at version N\n"
    "  import ORDER FILE.csv [--furnace FILE]\n"
    "                    由下料单 CSV 导入位置（列 mark/编号、曲线两项或 profile、\n"
    "                    ellipse、face、glass、legs、pane_height、count/数量、remarks/备注），\n"
    "                    全部导入或全不导入 / positions from a cutting list's CSV, all or\n"
    "                    none; --furnace：每个位置先查炉子的限制，有一个不合格则全不\n"
    "                    导入（退出码 9）/ every position checked against the furnace\n"
    "                    first: one that fails a limit refuses them all (status 9)\n"
    "  list              全部订单 / every order\n"
    "  show ORDER        订单的位置与玻璃 / the order's positions and panes\n"
    "  pane ID           一块玻璃及其全部检验 / one pane and all its inspections\n"
    "  status ID STATE [--if-version N]\n"
    "                    改状态 planned cut bent inspected passed failed remade；\n"
    "                    --if-version：仅当玻璃仍为此版本 / only if the pane is still at\n"
    "                    version N (what the user last read)\n"
    "  sheets ORDER --out DIR [--template-format pdf|svg|dxf] [--paper P]\n"
    "                    每个位置的下料单（编号.txt）和 1:1 样板（编号.pdf）写入 DIR /\n"
    "                    every position's pane sheet and 1:1 template, named by mark\n"
    "  check --pane ID [测量与公差，同 check / the measurement and tolerances as check\n"
    "                    takes them] [--if-version N]\n"
    "                    按订单簿中的设计检验，存检验记录并设状态 passed/failed /\n"
    "                    inspect against the book's design, store the record, set the\n"
    "                    pane's status by the verdict (exit 0 pass, 7 fail)\n"
    "  export ORDER      每个位置的下料数据与每块玻璃的状态和最后结论 / every\n"
    "                    position's sheet figures, each pane's status and last verdict\n"
    "\n"
    "  --book URL|FILE   订单簿：SQLite 文件，或 postgresql://user@host/db（密码只经\n"
    "                    PGPASSFILE 或服务文件，绝不写在命令行上）；默认 BENTCALC_BOOK，\n"
    "                    再默认 $XDG_DATA_HOME/bentcalc/book.sqlite（Windows：\n"
    "                    %APPDATA%\\bentcalc\\book.sqlite）/ the book: an SQLite file or a\n"
    "                    PostgreSQL URL (the password only from PGPASSFILE or a service\n"
    "                    file); default BENTCALC_BOOK, else the user's SQLite book\n"
    "  --user NAME       记录修改者，默认 BENTCALC_USER 或登录名 / who makes the change\n"
    "                    (default BENTCALC_USER, else the login name)\n"
    "  --format text|csv|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
    "\n"
    "上限 / bounds: 每个订单至多 10000 个位置，每个位置至多 10000 块；编号至多 40 字，\n"
    "客户名 200 字，备注 2000 字 / at most 10000 positions an order, 10000 pieces a\n"
    "position; a mark of at most 40 characters, a customer 200, remarks 2000.\n"
    "退出码 / exit status: 10 他人已修改 / another user changed the row since (who and\n"
    "when named); 11 没有此订单、位置或玻璃 / no such order, position or pane; 64 选项或\n"
    "数值错误 / a bad option or value; 65 订单簿损坏或版本更新 / a damaged book or one of\n"
    "a newer schema, a CSV that is no list; 66 打不开 / cannot be opened or reached;\n"
    "69 本版本没有订单簿 / this build has no order book; 74 写不进 / cannot be written.\n";

// A one-line synopsis. It follows the message for a missing or unknown subcommand and for an
// EUsageError, but not for an EBookUsage.
constexpr std::string_view kBookUsage =
    "usage: bentcalc-cli book order add NUMBER --customer NAME | position add ORDER --mark M "
    "... --quantity N | position set ORDER MARK ... | import ORDER FILE.csv [--furnace FILE] | "
    "list | show ORDER | pane ID | status ID STATE | "
    "sheets ORDER --out DIR | check --pane ID ... | export ORDER  [--book URL|FILE] "
    "[--user NAME] [--format text|csv|json]\n";

}  // namespace

// Available even without the order book, since kBookHelp is declared outside the
// BENTCALC_HAVE_BOOK block.
std::string_view BookHelp() {
  return kBookHelp;
}

#ifndef BENTCALC_HAVE_BOOK

// With no order book compiled in, --help or -h as the first word still prints the help with status
// Ok. Any other command, including an empty one, only reports that the build has no book.
int RunBookCommand(const std::vector<std::string>& args, std::istream&, std::ostream& out,
                   std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << "用法 / usage:\n" << kBookHelp;
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  err << "bentcalc-cli: 此版本没有订单簿 / this build has no order book (built without SQLite "
         "and libpq)\n";
  return ExitCode(TExitStatus::NoPdfWriter);
}

#else

namespace {

// A bad option value or command: one line, status 64.
struct EBookUsage {
  // The text printed after 'bentcalc-cli: book COMMAND: ', on a line of its own.
  std::string what;
  bool usage = false;  // also the usage line
};

// A command's arguments: the words before its first option, then the options.
struct TBookArgs {
  // Every argument before the first one that starts with '-'; a lone '-', meaning standard input,
  // still counts as a word.
  std::vector<std::string> words;
  // The options every subcommand takes. They stay unset when not given, so the environment's
  // defaults can apply.
  std::optional<std::string> book, user, format;
  bool help = false;
};

// Treats an unset variable and an empty one alike, as absent.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == 0) return std::nullopt;
  return std::string(value);
}

// The user's own book: $XDG_DATA_HOME/bentcalc/book.sqlite (else
// ~/.local/share/…), %APPDATA%\bentcalc\book.sqlite on Windows; its folder is
// made when missing.
std::string DefaultBook() {
#ifdef _WIN32
  const std::optional<std::string> base = Env("APPDATA");
  if (!base) throw EBookUsage{"no --book given, no BENTCALC_BOOK and no APPDATA"};
  const std::string dir = *base + "\\bentcalc";
#else
  std::optional<std::string> base = Env("XDG_DATA_HOME");
  if (!base) {
    const std::optional<std::string> home = Env("HOME");
    if (!home) throw EBookUsage{"no --book given, no BENTCALC_BOOK, no XDG_DATA_HOME and no HOME"};
    base = *home + "/.local/share";
  }
  const std::string dir = *base + "/bentcalc";
#endif
  std::error_code ignored;
  // The UTF-8 bytes are passed as a u8string, so a folder name outside ASCII keeps its characters
  // on Windows too. A failure to make the folder is not reported here.
  std::filesystem::create_directories(std::filesystem::path(std::u8string(dir.begin(), dir.end())),
                                      ignored);
#ifdef _WIN32
  return dir + "\\book.sqlite";
#else
  return dir + "/book.sqlite";
#endif
}

// The book's location comes from --book first, then BENTCALC_BOOK, then the user's default SQLite
// file, which can throw EBookUsage when no home folder is known. A location that IsPostgresUrl
// accepts opens PostgreSQL; any other is taken as an SQLite file name.
std::unique_ptr<IDatabase> OpenDatabase(const TBookArgs& args) {
  std::optional<std::string> location = args.book;
  if (!location) location = Env("BENTCALC_BOOK");
  if (!location) location = DefaultBook();
  if (IsPostgresUrl(*location)) return OpenPostgresDatabase(*location);
  return OpenSqliteDatabase(*location);
}

// Who is recorded as making the change: the first present of --user, BENTCALC_USER, USER and
// USERNAME, else 'unknown'. A --user given with an empty value still wins, because only the
// environment's empty values are dropped, by Env.
std::string UserOf(const TBookArgs& args) {
  for (const std::optional<std::string>& name :
       {args.user, Env("BENTCALC_USER"), Env("USER"), Env("USERNAME")}) {
    if (name) return *name;
  }
  return "unknown";
}

// A missing --format means text. Only the three exact lower-case names are taken, so 'JSON' is an
// EBookUsage.
TBookFormat FormatOf(const TBookArgs& args) {
  if (!args.format || *args.format == "text") return TBookFormat::Text;
  if (*args.format == "csv") return TBookFormat::Csv;
  if (*args.format == "json") return TBookFormat::Json;
  throw EBookUsage{"option '--format': '" + ShortText(*args.format) + "' is not text, csv or json"};
}

// The words of the command, then its options into the common slots and
// the command's own.
TBookArgs ParseBookArgs(const std::vector<std::string>& args, std::size_t words,
                        std::span<const TNamedSlot> own, std::span<const TSwitch> switches = {}) {
  TBookArgs parsed;
  std::size_t i = 0;
  // Example: `show A1 --format json` gives the words {A1} and leaves {--format, json} for
  // ParseLongOptions. A word placed after the first option is not collected here; it goes with the
  // options.
  for (; i < args.size() && (!args[i].starts_with("-") || args[i] == "-"); ++i)
    parsed.words.push_back(args[i]);
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // The caller's switches are copied, and --help and -h are added, so every subcommand using this
  // parser accepts them.
  std::vector<TSwitch> allSwitches(switches.begin(), switches.end());
  allSwitches.push_back({"--help", &parsed.help});
  allSwitches.push_back({"-h", &parsed.help});
  // Names are compared without their dashes. The three common slots are looked up before the
  // command's own ones, and nullptr is returned for any other name.
  ParseLongOptions(rest, allSwitches, [&](std::string_view name) -> std::optional<std::string>* {
    if (name == "book") return &parsed.book;
    if (name == "user") return &parsed.user;
    if (name == "format") return &parsed.format;
    for (const auto& [option, slot] : own) {
      if (name == option) return slot;
    }
    return nullptr;
  });
  // With --help the word count is not checked, so `show --help` works without an order number.
  // Otherwise `pane` alone reports that the command takes 1, and `pane 5 6` names '6' as
  // unexpected.
  if (!parsed.help && parsed.words.size() != words) {
    throw EUsageError{parsed.words.size() < words
                          ? "a word is missing: the command takes " + std::to_string(words)
                          : "unexpected argument '" + parsed.words[words] + "'"};
  }
  return parsed;
}

// The --if-version number takes 1 to 18 decimal digits, with no sign or blanks. The largest,
// eighteen nines, stays below 2^63, so n cannot overflow. Leading zeros are accepted ('007' gives
// 7). An absent option means no version condition.
std::optional<std::int64_t> VersionOption(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::int64_t n = 0;
  if (text->empty() || text->size() > 18) {
    throw EBookUsage{"option '--if-version': '" + ShortText(*text) + "' is not a version"};
  }
  for (char c : *text) {
    if (c < '0' || c > '9') {
      throw EBookUsage{"option '--if-version': '" + ShortText(*text) + "' is not a version"};
    }
    n = n * 10 + (c - '0');
  }
  return n;
}

// The book opened for one command.
struct TSession {
  // clock is declared before book, and members are built in declaration order, so clock already
  // exists when it is passed to book's constructor. The database is opened here, once the caller's
  // own option checks have passed.
  explicit TSession(const TBookArgs& args) : book(OpenDatabase(args), clock, UserOf(args)) {}
  TSystemClock clock;
  TOrderBook book;
};

// "--quantity"'s whole number, 1 to kMaxQuantity (0 and a larger one the
// book refuses with its own message).
std::int64_t QuantityOption(const std::string& text) {
  // Takes digits only, after Trim. The bound is tested before each further digit, so the loop
  // cannot overflow. With a bound of 10000, '20000' is returned as 20000 for the book to refuse,
  // while '200000' reaches 20000 after five digits and is refused at its sixth. An empty or blank
  // value returns 0.
  std::int64_t quantity = 0;
  for (char c : Trim(text)) {
    if (c < '0' || c > '9' || quantity > kMaxQuantity) {
      throw EBookUsage{"option '--quantity': '" + ShortText(text) +
                       "' is not a whole number from 1 to " + std::to_string(kMaxQuantity)};
    }
    quantity = quantity * 10 + (c - '0');
  }
  return quantity;
}

// The order reported with its one position marked mark.
std::string PositionReport(TOrder order, const std::string& mark, TBookFormat format) {
  // order is taken by value, so dropping the other positions leaves the caller's copy alone. A
  // mark that matches none gives an order with no positions.
  std::erase_if(order.positions, [&](const TPosition& p) { return p.input.mark != mark; });
  return OrderReport(order, format);
}

// A row's shape checked as `sheet` computes it; the message names the row.
void CheckShape(const TPositionInput& row) {
  try {
    ComputePositionSheet(row);
  } catch (const EPositionShape& e) {
    const std::string where =
        row.line > 0 ? "line " + std::to_string(row.line) : "position '" + row.mark + "'";
    throw EPositionShape(e.Status(), where + " (" + row.mark + "): " + e.Message());
  }
}

std::string FileText(const std::string& file, std::size_t limit) {
  const std::filesystem::path path(std::u8string(file.begin(), file.end()));
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw EDatabase(EDatabase::TKind::CannotOpen, "cannot open '" + file + "': not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EDatabase(EDatabase::TKind::CannotOpen, "cannot open '" + file + "'");
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) {
      throw ECsvError(0, "'" + file + "' is longer than " + std::to_string(limit) + " bytes");
    }
  }
  return bytes;
}

// `order add NUMBER --customer NAME [--due DATE]`. The format is checked before the book opens, a
// missing --due is passed on as empty text, and the new order is read back from the book for the
// report.
int OrderAdd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> customer, due;
  const TNamedSlot own[] = {{"customer", &customer}, {"due", &due}};
  const TBookArgs parsed = ParseBookArgs(args, 1, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book order add NUMBER --customer NAME [--due DATE]\n";
    return CheckOutput(out, err, 0);
  }
  if (!customer) throw EUsageError{"option '--customer' is needed"};
  const TBookFormat format = FormatOf(parsed);
  TSession session(parsed);
  session.book.AddOrder(parsed.words[0], *customer, due.value_or(""));
  const TOrder order = session.book.Order(parsed.words[0]);
  out << OrderReport(order, format);
  return CheckOutput(out, err, 0);
}

// Parses by hand instead of through ParseBookArgs, because ParseCurveOptions must see the curve's
// quantities. That is why --book, --user and --format sit in this command's own slots and are
// copied into a TBookArgs further down.
int PositionAdd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TPaneTexts curve;
  std::optional<std::string> mark, profile, ellipse, fit, face, glass, legs, paneHeight, quantity,
      remarks, dxf, layer, chain, book, user, format;
  bool help = false, allowCorners = false;
  const TNamedSlot own[] = {{"mark", &mark},         {"profile", &profile},
                            {"ellipse", &ellipse},   {"fit-tolerance", &fit},
                            {"face", &face},         {"glass", &glass},
                            {"legs", &legs},         {"pane-height", &paneHeight},
                            {"quantity", &quantity}, {"remarks", &remarks},
                            {"dxf", &dxf},           {"layer", &layer},
                            {"chain", &chain},       {"book", &book},
                            {"user", &user},         {"format", &format}};
  std::vector<std::string> words;
  std::size_t i = 0;
  // The same word rule as ParseBookArgs: words end at the first argument starting with '-', except
  // a lone '-'.
  for (; i < args.size() && (!args[i].starts_with("-") || args[i] == "-"); ++i)
    words.push_back(args[i]);
  const TSwitch switches[] = {{"--help", &help}, {"-h", &help}, {"--allow-corners", &allowCorners}};
  // given flags, indexed by FieldIndex, which of the curve's fields appeared on the command line;
  // curve holds their texts.
  const std::array<bool, kFieldCount> given = ParseCurveOptions(
      {args.begin() + static_cast<std::ptrdiff_t>(i), args.end()}, switches, own, curve);
  if (help) {
    out << "用法 / usage: bentcalc-cli book position add ORDER --mark M [--arc … two of the "
           "curve's quantities | --profile TEXT | --ellipse SPAN,RISE [--fit-tolerance MM] | "
           "--dxf FILE [--layer NAME] [--chain N] [--allow-corners]] [--face F] [--glass G] "
           "[--legs A[,B]] [--pane-height H] --quantity N [--remarks TEXT]\n";
    return CheckOutput(out, err, 0);
  }
  if (words.size() != 1) throw EUsageError{"the command takes the order's number"};
  if (!mark) throw EUsageError{"option '--mark' is needed"};
  if (!quantity) throw EUsageError{"option '--quantity' is needed"};
  TBookArgs common;
  common.book = book;
  common.user = user;
  common.format = format;
  const TBookFormat outFormat = FormatOf(common);
  TPositionInput row;
  row.mark = *mark;
  std::vector<std::pair<std::string, std::string> > pair;
  // Only geometric fields count toward a pair, taken in kFields order. firstName and secondName
  // therefore follow that table's order, not the order on the command line.
  for (const TFieldInfo& info : kFields) {
    if (info.kind == TFieldKind::Geometric && given[FieldIndex(info.field)]) {
      pair.emplace_back(std::string(info.name), curve[FieldIndex(info.field)]);
    }
  }
  // Exactly one kind of shape must be given, and a pair needs exactly two quantities. For example,
  // --arc with --profile gives shapes 2, and --arc, --chord and --radius give a pair of three;
  // both are refused.
  const int shapes = (pair.empty() ? 0 : 1) + (profile ? 1 : 0) + (ellipse ? 1 : 0) + (dxf ? 1 : 0);
  if (shapes != 1 || (!pair.empty() && pair.size() != 2)) {
    throw EUsageError{
        "give one shape: two of --arc --chord --radius --height --degrees --radians, or "
        "--profile, --ellipse or --dxf"};
  }
  if (!pair.empty()) {
    row.kind = TShapeKind::Pair;
    row.firstName = pair[0].first;
    row.firstText = pair[0].second;
    row.secondName = pair[1].first;
    row.secondText = pair[1].second;
  } else if (profile) {
    row.kind = TShapeKind::Profile;
    row.profile = *profile;
  } else if (ellipse) {
    // The ellipse's SPAN,RISE text is kept in the profile field; kind tells it apart from a
    // profile.
    row.kind = TShapeKind::Ellipse;
    row.profile = *ellipse;
  } else {
    // The drawing's chain kept as the profile it reads as, with the file's
    // name and hash to tell a changed drawing.
    TDxfTexts texts;
    texts.file = dxf;
    texts.layer = layer;
    texts.chain = chain;
    texts.fitTolerance = fit;
    texts.allowCorners = allowCorners;
    // Reading the chain now makes a bad drawing fail before the book opens. What is stored is the
    // chain's profile text, in millimetres.
    const TDxfSheetInput input = ReadDxfInput(texts, TUnits::Mm);
    row.kind = TShapeKind::Drawing;
    row.profile = ProfileText(input.profile);
    // Only the file's name is kept, without its folder.
    row.drawingFile =
        std::filesystem::path(std::u8string(dxf->begin(), dxf->end())).filename().string();
    // The hash covers the file's bytes, up to 256 MiB, so a drawing changed later can be told from
    // the one stored.
    row.drawingHash = Sha256Hex(FileText(*dxf, 256u * 1024 * 1024));
    // Example: --layer CUT --chain 2 gives 'layer CUT, chain 2', --chain 2 alone gives 'chain 2',
    // and neither option gives empty text.
    row.drawingChain = (layer ? "layer " + *layer : std::string()) +
                       (chain ? (layer ? ", chain " : "chain ") + *chain : std::string());
    // The fit tolerance has already been used to read the drawing, so it is not stored again with
    // the row.
    fit.reset();
  }
  // Checked after the shape is chosen. With --profile and --layer, for instance, the shape is
  // valid, but --layer has no drawing to apply to.
  if ((layer || chain || allowCorners) && !dxf) {
    throw EUsageError{"options '--layer', '--chain' and '--allow-corners' need --dxf"};
  }
  row.fitTolerance = fit.value_or("");
  row.face = face.value_or("");
  row.glass = glass.value_or("");
  row.legs = legs.value_or("");
  row.paneHeight = paneHeight.value_or("");
  row.remarks = remarks.value_or("");
  // The quantity is parsed before the session opens, so a bad count never reaches the book.
  row.quantity = QuantityOption(*quantity);
  TSession session(common);
  // Goes in as a one-row list through the same call as `import`, with the same shape check. The
  // report then shows only this mark.
  session.book.ImportPositions(words[0], std::vector{row}, CheckShape);
  out << PositionReport(session.book.Order(words[0]), row.mark, outFormat);
  return CheckOutput(out, err, 0);
}

// `position set ORDER MARK`: the options given replace the stored ones.
int PositionSet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> quantity, face, glass, legs, paneHeight, remarks, ifVersion;
  const TNamedSlot own[] = {{"quantity", &quantity},
                            {"face", &face},
                            {"glass", &glass},
                            {"legs", &legs},
                            {"pane-height", &paneHeight},
                            {"remarks", &remarks},
                            {"if-version", &ifVersion}};
  const TBookArgs parsed = ParseBookArgs(args, 2, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book position set ORDER MARK [--quantity N] [--face F] "
           "[--glass G] [--legs A[,B]] [--pane-height H] [--remarks TEXT] [--if-version N]\n"
           "  改位置的选项（空值清除）；加数量添计划中的玻璃，减数量只删计划中的玻璃 / the "
           "options given replace the position's (an empty one clears it); more pieces add "
           "planned panes, fewer remove planned ones only\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  TPositionChange change;
  // An absent option stays nullopt and leaves the stored value as it is; an option given with an
  // empty value is passed on as empty text.
  if (quantity) change.quantity = QuantityOption(*quantity);
  change.face = face;
  change.glass = glass;
  change.legs = legs;
  change.paneHeight = paneHeight;
  change.remarks = remarks;
  // At least one option must change something. --if-version alone is refused.
  if (!quantity && !face && !glass && !legs && !paneHeight && !remarks) {
    throw EUsageError{
        "nothing to change: give --quantity, --face, --glass, --legs, --pane-height or "
        "--remarks"};
  }
  const std::optional<std::int64_t> version = VersionOption(ifVersion);
  TSession session(parsed);
  // The shape check goes along with the change, as it does for an added position, together with
  // the optional version condition.
  session.book.ChangePosition(parsed.words[0], parsed.words[1], change, version, CheckShape);
  out << PositionReport(session.book.Order(parsed.words[0]), parsed.words[1], format);
  return CheckOutput(out, err, 0);
}

// The rows that fail a limit of the furnace, each as "line 3 (W2): <the
// failures>"; a row that gives no sheet is left for the import to refuse.
std::vector<std::string> FurnaceFailures(const TFurnace& furnace,
                                         const std::vector<TPositionInput>& rows) {
  // Every row is checked rather than stopping at the first failure, so all failing rows are listed
  // together.
  std::vector<std::string> failures;
  for (const TPositionInput& row : rows) {
    TPositionSheet sheet;
    try {
      sheet = ComputePositionSheet(row);
    } catch (const EPositionShape&) {
      // A row whose shape cannot be computed is skipped here; CheckShape refuses it during the
      // import.
      continue;
    }
    const TFurnaceCheck check =
        sheet.arch ? CheckFurnace(furnace, *sheet.arch) : CheckFurnace(furnace, *sheet.profile);
    if (check.Pass()) continue;
    const std::string where =
        row.line > 0 ? "line " + std::to_string(row.line) : "position '" + row.mark + "'";
    failures.push_back(where + " (" + row.mark + "): " + FurnaceCell(check, TUnits::Mm));
  }
  return failures;
}

int Import(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  std::optional<std::string> furnaceFile;
  const TNamedSlot own[] = {{"furnace", &furnaceFile}};
  const TBookArgs parsed = ParseBookArgs(args, 2, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book import ORDER FILE.csv|FILE.xlsx [--furnace FILE] "
           "(\"-\" "
           "标准输入 / standard input)\n";
    return CheckOutput(out, err, 0);
  }
  // The furnace read before the book is touched.
  std::optional<TFurnace> furnace;
  // Furnace file errors are reported here directly instead of being thrown: an unreadable file
  // gives CannotOpen, a malformed one MalformedInput.
  if (furnaceFile) {
    try {
      furnace = ReadFurnaceFile(*furnaceFile);
    } catch (const EFurnaceFile& e) {
      err << "bentcalc-cli: option '--furnace': " << e.Message() << '\n';
      return ExitCode(e.CannotOpen() ? TExitStatus::CannotOpen : TExitStatus::MalformedInput);
    }
  }
  const TBookFormat format = FormatOf(parsed);
  const std::string& file = parsed.words[1];
  std::vector<TPositionInput> rows;
  try {
    // '-' reads standard input, as CSV only. A named file goes through FileText's 256 MiB bound
    // first.
    if (file == "-") {
      rows = ReadPositionsCsv(in);
    } else {
      std::istringstream stream(FileText(file, 256u * 1024 * 1024));
      // LooksLikeWorkbook gets both the file's name and its first eight bytes.
      if (LooksLikeWorkbook(file, stream.view().substr(0, 8))) {
        // A customer's workbook: its first visible sheet, as the cutting list reads it.
        try {
          TWorkbookRows sheet(stream, file, "");
          rows = ReadPositions(sheet);
        } catch (const EXlsxError& e) {
          throw ECsvError(1, e.what());
        }
      } else {
        rows = ReadPositionsCsv(stream);
      }
    }
  } catch (const ECsvError& e) {
    // Puts the source before the line number, as in 'list.csv:12: …' or '<stdin>:12: …'.
    // RunBookCommand then gives status MalformedInput.
    throw ECsvError(e.Line(), (file == "-" ? std::string("<stdin>") : file) + ":" +
                                  std::to_string(e.Line()) + ": " + e.what());
  }
  // Runs before TSession, so a failing furnace leaves the book unopened with status FurnaceLimit.
  // For example, 2 failures among 40 rows print two lines and then '2 of 40 positions fail the
  // furnace …: nothing imported'.
  if (furnace) {
    const std::vector<std::string> failures = FurnaceFailures(*furnace, rows);
    if (!failures.empty()) {
      for (const std::string& failure : failures) {
        err << "bentcalc-cli: book import: " << failure << '\n';
      }
      err << "bentcalc-cli: book import: " << failures.size() << " of " << rows.size()
          << " positions fail the furnace " << furnace->name << ": nothing imported\n";
      return ExitCode(TExitStatus::FurnaceLimit);
    }
  }
  TSession session(parsed);
  // All rows go in one call, which the help describes as all or none.
  const std::vector<TPosition> added =
      session.book.ImportPositions(parsed.words[0], rows, CheckShape);
  std::int64_t panes = 0;
  // The total number of panes across the added positions, reported alongside their count.
  for (const TPosition& p : added) panes += static_cast<std::int64_t>(p.panes.size());
  switch (format) {
    case TBookFormat::Json:
      out << "{\"order\": " << JsonString(parsed.words[0]) << ", \"positions\": " << added.size()
          << ", \"panes\": " << panes << "}\n";
      break;
    case TBookFormat::Csv:
      // The CSV output ends its lines with CRLF, like the TCsvWriter used by Sheets.
      out << "order,positions,panes\r\n"
          << EncodeCsvCell(parsed.words[0]) << "," << added.size() << "," << panes << "\r\n";
      break;
    case TBookFormat::Text:
      out << "导入 / imported  " << parsed.words[0] << ": " << added.size()
          << " 个位置 / positions, " << panes << " 块玻璃 / panes\n";
      break;
  }
  return CheckOutput(out, err, 0);
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // `list` takes no word, so any word before the options is reported as unexpected.
  const TBookArgs parsed = ParseBookArgs(args, 0, {});
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book list\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  TSession session(parsed);
  out << OrderListReport(session.book.ListOrders(), format);
  return CheckOutput(out, err, 0);
}

int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Exactly one word, the order's number; an unknown order surfaces as an EBook from the book.
  const TBookArgs parsed = ParseBookArgs(args, 1, {});
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book show ORDER\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  TSession session(parsed);
  out << OrderReport(session.book.Order(parsed.words[0]), format);
  return CheckOutput(out, err, 0);
}

int Pane(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The pane's identifier is passed as text, as the user typed it.
  const TBookArgs parsed = ParseBookArgs(args, 1, {});
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book pane ID\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  TSession session(parsed);
  out << PaneReport(session.book.Pane(parsed.words[0]), format);
  return CheckOutput(out, err, 0);
}

int Status(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> ifVersion;
  const TNamedSlot own[] = {{"if-version", &ifVersion}};
  const TBookArgs parsed = ParseBookArgs(args, 2, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book status ID STATE [--if-version N]\n"
           "  STATE: planned cut bent inspected passed failed remade\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  // ParsePaneState gives nullopt for any word but the seven states. The word is checked before the
  // book opens.
  const std::optional<TPaneState> state = ParsePaneState(parsed.words[1]);
  if (!state) {
    throw EBookUsage{"'" + ShortText(parsed.words[1]) +
                     "' is not a pane's state: planned, cut, bent, inspected, passed, failed, "
                     "remade"};
  }
  const std::optional<std::int64_t> version = VersionOption(ifVersion);
  TSession session(parsed);
  session.book.SetPaneStatus(parsed.words[0], *state, version);
  // The pane is read back after the change, so the report shows its new state and version.
  out << PaneReport(session.book.Pane(parsed.words[0]), format);
  return CheckOutput(out, err, 0);
}

// A file name of the mark in the output folder: the characters a file name
// cannot hold on either system (separators, : * ? " < > |, control
// characters) become '_', as does a leading dot or blank; Windows' device
// names get a leading '_'. Nothing of the mark can reach another folder.
std::string FileNameOfMark(std::string_view mark) {
  // Example: 'W2/a' gives 'W2_a', 'A.' gives 'A_', '.x' gives '_.x', and an empty mark gives '_'.
  std::string name;
  for (char c : mark) {
    const auto u = static_cast<unsigned char>(c);
    const bool bad = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' ||
                     c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    name += bad ? '_' : c;
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.back() = '_';
  if (name.empty() || name.front() == '.' || name.front() == ' ') name.insert(0, "_");
  // The device test looks at the part before the first dot, trimmed and ignoring case. 'con.txt'
  // becomes '_con.txt' and 'LPT9' becomes '_LPT9'.
  std::string stem = name.substr(0, name.find('.'));
  static constexpr std::string_view kDevices[] = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
      "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  for (std::string_view device : kDevices) {
    if (EqualsIgnoringAsciiCase(Trim(stem), device)) {
      name.insert(0, "_");
      break;
    }
  }
  return name;
}

int Sheets(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> outDir, templateFormat, paper, orientation;
  const TNamedSlot own[] = {{"out", &outDir},
                            {"template-format", &templateFormat},
                            {"paper", &paper},
                            {"orientation", &orientation}};
  const TBookArgs parsed = ParseBookArgs(args, 1, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book sheets ORDER --out DIR [--template-format "
           "pdf|svg|dxf] [--paper A4|A3|A2|A1|A0|roll:WIDTH] [--orientation "
           "portrait|landscape|auto]\n";
    return CheckOutput(out, err, 0);
  }
  if (!outDir) throw EUsageError{"option '--out' is needed"};
  const TBookFormat format = FormatOf(parsed);
#ifdef BENTCALC_HAVE_PDF
  // The template format defaults to PDF when the build has the PDF writer, else to SVG.
  std::string extension = templateFormat.value_or("pdf");
#else
  std::string extension = templateFormat.value_or("svg");
#endif
  if (extension != "pdf" && extension != "svg" && extension != "dxf") {
    throw EBookUsage{"option '--template-format': '" + ShortText(extension) +
                     "' is not pdf, svg or dxf"};
  }
  // The format is chosen from a dummy file name carrying the extension, the way a template's file
  // name would choose it.
  const TTemplateFormat kind = TemplateFormatOf("x." + extension);
  // Paper defaults to A4 and orientation to Auto. Both are parsed before the book opens.
  const TPaper sheetPaper = ParsePaper(paper.value_or("A4"), TUnits::Mm);
  const TOrientation sheetOrientation =
      orientation ? ParseOrientation(*orientation) : TOrientation::Auto;
  TSession session(parsed);
  const TOrder order = session.book.Order(parsed.words[0]);
  const std::filesystem::path dir(std::u8string(outDir->begin(), outDir->end()));
  std::error_code error;
  // A failure to create the folder is not reported here. The is_directory test below catches it,
  // and also an --out that names an existing file.
  std::filesystem::create_directories(dir, error);
  if (!std::filesystem::is_directory(dir)) {
    throw ETemplateFile(ETemplateFile::TKind::CannotWrite,
                        "cannot write into '" + *outDir + "': not a folder");
  }
  // One info block is shared by every template written in this run.
  const TTemplateInfo info{TemplateDate(), "bentcalc " BENTCALC_VERSION, TUnits::Mm};
  std::set<std::string> used;
  std::vector<std::vector<std::string> > written;
  for (const TPosition& p : order.positions) {
    std::string name = FileNameOfMark(p.input.mark);
    // Two marks that make one name: the second gets its position's number.
    std::string lower = name;
    for (char& c : lower) c = ToAsciiLower(c);
    if (!used.insert(lower).second) {
      name += "~" + std::to_string(p.seq);
      lower += "~" + std::to_string(p.seq);
      used.insert(lower);
    }
    const std::string base =
        (dir / std::filesystem::path(std::u8string(name.begin(), name.end()))).string();
    // A position whose shape fails throws out of the loop; the files already written for earlier
    // positions are left in place.
    const TPositionSheet sheet = ComputePositionSheet(p.input);
    std::string text;
    if (sheet.arch) {
      text = SheetText(*sheet.arch, TUnits::Mm);
      WriteTemplateFile(base + "." + extension, kind, BuildTemplateDrawing(*sheet.arch, info),
                        sheetPaper, sheetOrientation, TemplatePdfRenderer());
    } else {
      text = ProfileSheetText(*sheet.profile);
      WriteTemplateFile(base + "." + extension, kind,
                        BuildProfileSheetDrawing(*sheet.profile, info), sheetPaper,
                        sheetOrientation, TemplatePdfRenderer());
    }
    WriteFileAtomically(base + ".txt", text);
    // Each row holds the position's number, its mark, and the two file names without their folder.
    written.push_back({std::to_string(p.seq), p.input.mark, name + ".txt", name + "." + extension});
  }
  if (format == TBookFormat::Json) {
    out << "{\"order\": " << JsonString(order.number) << ", \"files\": [";
    for (std::size_t i = 0; i < written.size(); ++i) {
      out << (i ? ", " : "") << "{\"position\": " << written[i][0]
          << ", \"mark\": " << JsonString(written[i][1])
          << ", \"sheet\": " << JsonString(written[i][2])
          << ", \"template\": " << JsonString(written[i][3]) << "}";
    }
    out << "]}\n";
  } else {
    // For CSV and text a header row is put first; the text headers are bilingual.
    written.insert(written.begin(),
                   format == TBookFormat::Csv
                       ? std::vector<std::string>{"position", "mark", "sheet", "template"}
                       : std::vector<std::string>{"位置 / position", "编号 / mark",
                                                  "下料单 / sheet", "样板 / template"});
    if (format == TBookFormat::Csv) {
      TCsvWriter writer(out, "\r\n");
      for (const auto& row : written) writer.WriteRecord(row);
    } else {
      out << Table(written);
    }
  }
  return CheckOutput(out, err, 0);
}

int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> workbook;
  const TNamedSlot own[] = {{"workbook", &workbook}};
  const TBookArgs parsed = ParseBookArgs(args, 1, own);
  if (parsed.help) {
    out << "用法 / usage: bentcalc-cli book export ORDER [--workbook FILE.xlsx]\n";
    return CheckOutput(out, err, 0);
  }
  const TBookFormat format = FormatOf(parsed);
  TSession session(parsed);
  const TOrder order = session.book.Order(parsed.words[0]);
  std::vector<TExportSheet> sheets;
  for (const TPosition& p : order.positions) {
    TExportSheet& s = sheets.emplace_back();
    // A shape error is kept in its row instead of stopping the export, so one bad position does
    // not stop the others from being listed.
    try {
      s.sheet = ComputePositionSheet(p.input);
    } catch (const EPositionShape& e) {
      s.error = e.Message();
    }
  }
  out << ExportReport(order, sheets, format);
  // The same rows as a workbook for the shop's spreadsheets.
  if (workbook) {
    // The workbook is built from the CSV form of the same report. Its non-zero status is returned
    // at once, after the report has already gone to out.
    const int status = WriteTablesWorkbook(ExportReport(order, sheets, TBookFormat::Csv),
                                           TUnits::Mm, *workbook, err);
    if (status != 0) return status;
  }
  return CheckOutput(out, err, 0);
}

// `check --pane ID`: the design from the book, the rest of the command line
// as `check` takes it; the check's JSON stored as the record.
int Check(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
          std::ostream& err) {
  std::optional<std::string> pane, book, user, format, ifVersion, inspector;
  std::vector<std::string> passed;
  bool help = false;
  // Parsed by hand: this command's own options are taken out, and every other argument passes to
  // `check` unchanged and in order. So '--stations 50' travels on as two arguments.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string>* slot = name == "--pane"         ? &pane
                                       : name == "--book"       ? &book
                                       : name == "--user"       ? &user
                                       : name == "--format"     ? &format
                                       : name == "--if-version" ? &ifVersion
                                       : name == "--inspector"  ? &inspector
                                                                : nullptr;
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (slot != nullptr) {
      // An option of this command given twice is refused. Its value comes from '--name=value', or
      // from the next argument unless that looks like an option.
      if (slot->has_value()) throw EUsageError{"option '" + name + "' given twice"};
      if (equals != std::string::npos) {
        *slot = arg.substr(equals + 1);
      } else if (i + 1 < args.size() && !LooksLikeOption(args[i + 1])) {
        *slot = args[++i];
      } else {
        throw EUsageError{"option '" + name + "' needs a value"};
      }
    } else {
      // These would set the design or the pane's identity, which this command takes from the book,
      // so giving them is refused.
      for (std::string_view own : {"--arc", "--chord", "--radius", "--height", "--degrees",
                                   "--radians", "--face", "--glass", "--id", "--order"}) {
        if (name == own) {
          throw EBookUsage{"option '" + name + "': the design and the pane come from the book"};
        }
      }
      passed.push_back(arg);
    }
  }
  if (help) {
    out << "用法 / usage: bentcalc-cli book check --pane ID [--stations STEP | --divisions N] "
           "[--ordinates \"y1 y2 ...\" | --points FILE] [--measured-chord MM] "
           "[--measured-height MM] [--measured-girth MM] [--tolerances FILE] [--report "
           "FILE.pdf] [--inspector NAME] [--if-version N]\n";
    return CheckOutput(out, err, 0);
  }
  if (!pane) throw EUsageError{"option '--pane' is needed"};
  TBookArgs common;
  common.book = book;
  common.user = user;
  common.format = format;
  // Called only to refuse a bad --format before the book opens; its result is not needed.
  FormatOf(common);
  const std::optional<std::int64_t> version = VersionOption(ifVersion);
  TSession session(common);
  const TPaneDetail detail = session.book.Pane(*pane);
  const TPositionInput& p = detail.position.input;
  // The check's arguments are the stored shape, its face and glass when set, the pane's code, its
  // order and the inspector, and then the user's own options.
  std::vector<std::string> checkArgs = ShapeOptions(p);
  if (!p.face.empty()) checkArgs.insert(checkArgs.end(), {"--face", p.face});
  if (!p.glass.empty()) checkArgs.insert(checkArgs.end(), {"--glass", p.glass});
  // --inspector when given, else the same user who is recorded as making the change.
  const std::string who = inspector.value_or(UserOf(common));
  checkArgs.insert(checkArgs.end(),
                   {"--id", detail.pane.code, "--order", detail.order, "--inspector", who});
  checkArgs.insert(checkArgs.end(), passed.begin(), passed.end());
  // Standard input is read once and given to both runs of the check.
  std::string input;
  {
    // Reads all of standard input, up to 64 MiB, because check runs twice and a stream can be read
    // only once.
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      input.append(buffer, static_cast<std::size_t>(in.gcount()));
      if (input.size() > 64u * 1024 * 1024) {
        throw EBookUsage{"standard input is longer than 67108864 bytes"};
      }
    }
  }
  std::vector<std::string> jsonArgs = checkArgs;
  // The first run always produces JSON, the form stored as the inspection record.
  jsonArgs.insert(jsonArgs.end(), {"--format", "json"});
  std::istringstream jsonIn(input);
  std::ostringstream json, checkErr;
  const int status = RunCheckCommand(jsonArgs, jsonIn, json, checkErr);
  // Only statuses 0, 7 and 8 are verdicts. Any other status, such as a usage error, prints check's
  // own errors and returns that status with nothing recorded.
  const std::string verdict = status == 0   ? "pass"
                              : status == 7 ? "fail"
                              : status == 8 ? "incomplete"
                                            : "";
  if (verdict.empty()) {
    err << checkErr.str();
    return status;
  }
  // The record is stored before any report is written. The verdict, the inspector and the JSON go
  // in together, under the optional version condition.
  session.book.RecordInspection(*pane, {verdict, who, json.str()}, version);
  if (format.value_or("text") == "json") {
    out << json.str();
  } else {
    // The report once more in the format asked for, without its PDF.
    std::vector<std::string> again;
    // Drops '--report FILE' and '--report=FILE', so the PDF the first run wrote is not written a
    // second time.
    for (std::size_t i = 0; i < checkArgs.size(); ++i) {
      if (checkArgs[i] == "--report") {
        ++i;
      } else if (!checkArgs[i].starts_with("--report=")) {
        again.push_back(checkArgs[i]);
      }
    }
    again.insert(again.end(), {"--format", *format == "csv" ? "csv" : "text"});
    std::istringstream againIn(input);
    std::ostringstream report, reportErr;
    RunCheckCommand(again, againIn, report, reportErr);
    out << report.str();
    if (format.value_or("text") == "text") {
      // The pane is read after the record, so the line shows the status and version the record
      // left.
      const TPaneDetail after = session.book.Pane(*pane);
      out << "\n订单簿 / book  " << after.pane.code << ": " << PaneStateName(after.pane.status)
          << "（版本 / version " << after.pane.version << "）\n";
    }
  }
  // The first run's status is returned, so a failed pane exits 7 even though its record was
  // stored.
  return CheckOutput(out, err, status);
}

}  // namespace

int RunBookCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  // No words at all is a usage error on err. --help or -h as the first word prints the full help
  // to out.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    if (args.empty()) {
      err << "bentcalc-cli: book: a subcommand is needed\n" << kBookUsage;
      return ExitCode(TExitStatus::UsageError);
    }
    out << "用法 / usage:\n" << kBookHelp;
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  }
  const std::string& command = args[0];
  // 'order' and 'position' need a second word: 'order' takes only 'add', and 'position' takes
  // 'add' or 'set'. `book order set`, for example, is refused here.
  const bool twoWords = command == "order" || command == "position";
  const bool known =
      args.size() >= 2 && (args[1] == "add" || (command == "position" && args[1] == "set"));
  if (twoWords && !known) {
    err << "bentcalc-cli: book " << command << ": the subcommand is '" << command
        << (command == "position" ? " add' or 'position set'\n" : " add'\n") << kBookUsage;
    return ExitCode(TExitStatus::UsageError);
  }
  // rest drops the one or two command words, so each handler sees only its own arguments.
  const std::vector<std::string> rest(args.begin() + (twoWords ? 2 : 1), args.end());
  try {
    if (command == "order") return OrderAdd(rest, out, err);
    if (command == "position") {
      return args[1] == "set" ? PositionSet(rest, out, err) : PositionAdd(rest, out, err);
    }
    if (command == "import") return Import(rest, in, out, err);
    if (command == "list") return List(rest, out, err);
    if (command == "show") return Show(rest, out, err);
    if (command == "pane") return Pane(rest, out, err);
    if (command == "status") return Status(rest, out, err);
    if (command == "sheets") return Sheets(rest, out, err);
    if (command == "check") return Check(rest, in, out, err);
    if (command == "export") return Export(rest, out, err);
    err << "bentcalc-cli: book: unknown subcommand '" << ShortText(command) << "'\n" << kBookUsage;
    return ExitCode(TExitStatus::UsageError);
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: book " << command << ": " << e.Message() << '\n' << kBookUsage;
    return ExitCode(TExitStatus::UsageError);
  } catch (const EBookUsage& e) {
    err << "bentcalc-cli: book " << command << ": " << e.what << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EConflict& e) {
    err << "bentcalc-cli: 已被 " << e.By() << " 于 " << e.At() << " 修改，请重新读取 / "
        << e.Message() << "; read it again\n";
    return ExitCode(TExitStatus::Conflict);
  } catch (const EBook& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(e.Kind() == EBook::TKind::NotFound ? TExitStatus::NotFound
                                                       : TExitStatus::UsageError);
  } catch (const EPositionShape& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(e.Status());
  } catch (const ECsvError& e) {
    err << "bentcalc-cli: " << e.what() << '\n';
    return ExitCode(TExitStatus::MalformedInput);
  } catch (const ESchemaTooNew& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::MalformedInput);
  } catch (const EDatabase& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    switch (e.Kind()) {
      case EDatabase::TKind::CannotOpen:
        return ExitCode(TExitStatus::CannotOpen);
      case EDatabase::TKind::Damaged:
        return ExitCode(TExitStatus::MalformedInput);
      case EDatabase::TKind::Busy:
      case EDatabase::TKind::Failed:
        break;
    }
    return ExitCode(TExitStatus::OutputError);
  } catch (const EDxfCommand& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(e.Status());
  } catch (const ETemplateInput& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (const EProfileText& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::UsageError);
  } catch (...) {
    return TemplateFailureExit(err);
  }
}

#endif
