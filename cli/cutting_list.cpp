#include "cli/cutting_list.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/solved_curve.h"
#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/furnace_report.h"
#include "cli/list_columns.h"
#include "cli/pane_calculation.h"
#include "cli/profile_command.h"
#include "common/text_shorten.h"
#include "common/text_util.h"
#include "profile/profile_text.h"
#include "sheet/build_up.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"
#include "sheet/sheet_text.h"

namespace {

// The characters of a bad text that the message column quotes.
constexpr std::size_t kMessageQuoted = 200;

// The pane sheet's optional columns, each read as the sheet option of the same
// name reads its value (lengths in mm).
struct TSheetColumnInfo {
  std::string_view name;
  std::string_view caption;
  TSheetInput input;  // as ParseSheetOptions names it when its value is bad
  std::optional<std::string> TSheetOptionTexts::*text;
};
inline constexpr std::array<TSheetColumnInfo, 5> kSheetColumns = {{
    {"face", "基准面", TSheetInput::Face, &TSheetOptionTexts::face},
    {"glass", "玻璃结构", TSheetInput::Glass, &TSheetOptionTexts::glass},
    {"legs", "直边", TSheetInput::Legs, &TSheetOptionTexts::legs},
    {"pane_height", "玻璃高度", TSheetInput::PaneHeight, &TSheetOptionTexts::paneHeight},
    {"count", "数量", TSheetInput::Count, &TSheetOptionTexts::count},
}};

// The columns added when the header has a sheet column: the plies' cut
// lengths from the concave side ("a;b;c"), the weight of one pane and of all.
struct TSheetResultInfo {
  std::string_view name;
  std::string_view caption;
  std::string_view english;  // with its unit, for a workbook's header
};
inline constexpr std::array<TSheetResultInfo, 3> kSheetResults = {{
    {"ply_cuts", "各层下料量", "ply cuts (mm)"},
    {"weight_kg", "单片重量", "weight (kg)"},
    {"total_weight_kg", "总重量", "total weight (kg)"},
}};

// The profile column, read as --profile (lengths in mm): the row's curve in
// place of two quantities.
inline constexpr TSheetResultInfo kProfileColumn = {"profile", "截面", "profile"};

// Where each field and sheet column is in the input row, the output's extra
// columns, and the units of the input's columns.
struct TLayout {
  std::size_t inputColumns = 0;
  std::array<std::optional<std::size_t>, kFieldCount> column;
  std::array<std::optional<std::size_t>, kSheetColumns.size()> sheetColumn;
  std::optional<std::size_t> profileColumn;
  std::vector<TField> appended;
  bool sheet = false;              // the header has a sheet column: the sheet's results are added
  std::vector<std::string> names;  // each input column's header, trimmed, for messages
  std::vector<TColumnUnit> units;  // each input column's unit
  const TFurnace* furnace = nullptr;  // --furnace: every row's pane checked, its cell added
};

const TFieldInfo* FieldOfRole(std::string_view role) {
  for (const TFieldInfo& info : kFields) {
    if (info.name == role) return &info;
  }
  return nullptr;
}

const TSheetColumnInfo* SheetColumnOfRole(std::string_view role) {
  for (const TSheetColumnInfo& info : kSheetColumns) {
    if (info.name == role) return &info;
  }
  return nullptr;
}

// A field's unit in a workbook's header.
std::string_view FieldUnit(TField field) {
  return field == TField::Degrees ? "°" : field == TField::Radians ? "rad" : "mm";
}

// The header as the tool reads it: each column's role and unit; the output's
// columns. Throws EListError for a header the list cannot have.
TLayout ReadLayout(const std::vector<std::string>& header,
                   const std::vector<std::optional<TColumnRole>>& roles,
                   const std::vector<std::string>& unitTexts, long line, const TFurnace* furnace,
                   std::vector<TOutputColumn>& output) {
  TLayout layout;
  layout.furnace = furnace;
  layout.inputColumns = header.size();
  bool captions = false;
  std::vector<std::pair<std::string_view, std::size_t>> named;  // name, column
  for (std::size_t i = 0; i < header.size(); ++i) {
    layout.names.emplace_back(Trim(header[i]));
    layout.units.emplace_back();
    TOutputColumn out{header[i], header[i], false};
    if (!roles[i]) {
      output.push_back(std::move(out));
      continue;
    }
    const std::string_view role = roles[i]->name;
    for (const auto& [name, column] : named) {
      if (name == role) {
        throw EListError(line, i,
                         "the header names " + std::string(role) + " twice ('" + header[column] +
                             "' and '" + header[i] + "')");
      }
    }
    named.emplace_back(role, i);
    try {
      layout.units[i] = ReadColumnUnit(role, unitTexts[i]);
    } catch (const EColumnUnit& e) {
      throw EListError(line, i, "column '" + layout.names[i] + "': " + e.what());
    }
    if (const TFieldInfo* field = FieldOfRole(role)) {
      layout.column[FieldIndex(field->field)] = i;
      out.numeric = true;
    } else if (const TSheetColumnInfo* sheet = SheetColumnOfRole(role)) {
      layout.sheetColumn[static_cast<std::size_t>(sheet - kSheetColumns.data())] = i;
      layout.sheet = true;
      out.numeric = role == "pane_height" || role == "count";
    } else if (role == kProfileColumn.name) {
      layout.profileColumn = i;
      layout.sheet = true;
    }
    // A unit row's unit joins the header it stood under.
    if (!unitTexts[i].empty() && UnitOfHeader(header[i]).empty()) {
      out.csvHeader += " (" + unitTexts[i] + ")";
      out.workbookHeader = out.csvHeader;
    }
    captions = captions || roles[i]->chinese;
    output.push_back(std::move(out));
  }
  bool any = layout.profileColumn.has_value();
  for (const auto& column : layout.column) any = any || column.has_value();
  if (!any) {
    throw EListError(line, std::nullopt,
                     "the header names none of the columns arc, chord, radius, height, degrees, "
                     "radians, cut, thickness (弧长, 弦长, 半径, 拱高, 圆心角角度, 圆心角弧度, "
                     "下料量, 玻璃厚度)");
  }
  for (TField field : kPrintOrder) {
    if (layout.column[FieldIndex(field)]) continue;
    layout.appended.push_back(field);
    // Added columns follow the header's language.
    const TFieldInfo& info = FieldInfo(field);
    output.push_back({std::string(captions ? info.caption : info.name),
                      std::string(info.caption) + " / " + std::string(info.name) + " (" +
                          std::string(FieldUnit(field)) + ")",
                      true});
  }
  if (layout.sheet) {
    for (const TSheetResultInfo& info : kSheetResults) {
      output.push_back({std::string(captions ? info.caption : info.name),
                        std::string(info.caption) + " / " + std::string(info.english),
                        info.name != "ply_cuts"});
    }
  }
  if (furnace) output.push_back({captions ? "炉子" : "furnace", "炉子 / furnace", false});
  output.push_back({"status", "状态 / status", false});
  output.push_back({"message", "信息 / message", false});
  return layout;
}

// The options of the rows' sheet cells, parsed once for each run of rows that
// repeat them (a list's rows mostly share their glass, legs and height).
class TSheetOptionsCache {
 public:
  // The options of the row's sheet cells, or none when it leaves them all
  // empty; throws ESheetInput as ParseSheetOptions does.
  const TSheetOptions* Get(const TLayout& layout, const std::vector<std::string>& cells) {
    std::array<std::string_view, kSheetColumns.size()> row;
    for (std::size_t c = 0; c < kSheetColumns.size(); ++c) {
      if (layout.sheetColumn[c]) row[c] = Trim(cells[*layout.sheetColumn[c]]);
    }
    if (!valid_ || !std::equal(row.begin(), row.end(), texts_.begin())) Parse(row);
    return options_ ? &*options_ : nullptr;
  }

 private:
  void Parse(const std::array<std::string_view, kSheetColumns.size()>& row) {
    valid_ = false;
    options_.reset();
    TSheetOptionTexts texts;
    bool any = false;
    for (std::size_t c = 0; c < kSheetColumns.size(); ++c) {
      texts_[c] = row[c];
      if (row[c].empty()) continue;
      texts.*kSheetColumns[c].text = std::string(row[c]);
      any = true;
    }
    if (any) options_ = ParseSheetOptions(texts);
    valid_ = true;
  }

  std::array<std::string, kSheetColumns.size()> texts_;  // the cells last parsed, trimmed
  std::optional<TSheetOptions> options_;
  bool valid_ = false;  // false before the first parse and after one that threw
};

// How a row's message names a cell: in a CSV by its column's header
// ("column 'glass'"), in a workbook by its place ("订单!F7").
using TCellLabel = std::function<std::string(std::size_t column)>;

// The message of a bad sheet cell: "column 'glass': '6+1.52' is not ...".
std::string CellMessage(const TLayout& layout, const TCellLabel& label, const ESheetInput& e) {
  for (std::size_t c = 0; c < kSheetColumns.size(); ++c) {
    if (layout.sheetColumn[c] && e.Input() == kSheetColumns[c].input) {
      // The value quoted as a number's is: its first kMessageQuoted characters.
      std::string message = e.Message();
      const std::string whole = "'" + e.Value() + "'";
      if (message.starts_with(whole)) {
        message.replace(0, whole.size(), "'" + Quoted(e.Value(), kMessageQuoted) + "'");
      }
      return label(*layout.sheetColumn[c]) + ": " + message;
    }
  }
  return e.Message();
}

// The sheet's added cells: ply cuts, weight of one pane, of all panes.
std::array<std::string, kSheetResults.size()> SheetCells(const TPaneSheet& sheet) {
  std::array<std::string, kSheetResults.size()> cells;
  for (const TPly& ply : sheet.plies) {
    if (!cells[0].empty()) cells[0] += ';';
    cells[0] += LengthText(ply.cut, TUnits::Mm);
  }
  if (sheet.weightKg) cells[1] = DecimalText(*sheet.weightKg, 3);
  if (sheet.totalWeightKg) cells[2] = DecimalText(*sheet.totalWeightKg, 3);
  return cells;
}

std::array<std::string, kSheetResults.size()> SheetCells(const TProfileSheet& sheet) {
  std::array<std::string, kSheetResults.size()> cells;
  for (const TPly& ply : sheet.plies) {
    if (!cells[0].empty()) cells[0] += ';';
    cells[0] += FormatFieldNumber(ply.cut, "0.000");
  }
  if (sheet.weightKg) cells[1] = FormatFieldNumber(*sheet.weightKg, "0.000");
  if (sheet.totalWeightKg) cells[2] = FormatFieldNumber(*sheet.totalWeightKg, "0.000");
  return cells;
}

// A row's furnace cell, and whether a limit fails.
struct TFurnaceOutcome {
  std::string cell;
  bool fails = false;
};

template <class TSheet>
TFurnaceOutcome CheckRow(const TLayout& layout, const TSheet& sheet) {
  if (!layout.furnace) return {};
  const TFurnaceCheck check = CheckFurnace(*layout.furnace, sheet);
  return {FurnaceCell(check, TUnits::Mm), !check.Pass()};
}

// A row with a profile: its sheet, no calculation; the quantity cells must be
// empty but for the thickness, which stands for a missing build-up. Returns
// the status and message.
std::pair<TPaneStatus, std::string> ComputeProfileRow(
    const TLayout& layout, const TCellLabel& label, std::string_view profileText,
    const std::vector<std::string>& cells, TSheetOptionsCache& sheetOptions,
    std::array<std::string, kSheetResults.size()>& sheetCells, TFurnaceOutcome& furnace) {
  const std::string column = label(*layout.profileColumn);
  auto error = [&](const std::string& value, const std::string& why) {
    return std::pair{TPaneStatus::Error, column + ": '" + ShortenedText(value) + "' " + why};
  };
  std::optional<double> thickness;
  for (const TFieldInfo& info : kFields) {
    const std::optional<std::size_t>& at = layout.column[FieldIndex(info.field)];
    if (!at || Trim(cells[*at]).empty()) continue;
    if (info.field == TField::Thickness) {
      try {
        thickness = ParseFieldNumber(Trim(cells[*at]));
      } catch (const Exception&) {
      }
      continue;
    }
    return error(std::string(profileText), "cannot go with column '" + layout.names[*at] + "'");
  }
  TProfile profile;
  try {
    profile = ReadProfile(profileText);
  } catch (const EProfileText& e) {
    if (e.Fault() == TSegmentFault::Empty || e.Fault() == TSegmentFault::TooManySegments) {
      return error(std::string(profileText), std::string(e.Why()));
    }
    return error(e.Segment(),
                 "(segment " + std::to_string(e.Index()) + ") " + std::string(e.Why()));
  }
  TSheetOptions options;
  if (const TSheetOptions* cached = sheetOptions.Get(layout, cells)) options = *cached;
  if (options.buildUp.empty() && thickness && *thickness > 0) options.buildUp = {*thickness};
  try {
    const TProfileSheet sheet = ComputeProfileSheet(profile, options);
    sheetCells = SheetCells(sheet);
    furnace = CheckRow(layout, sheet);
  } catch (const EFaceThroughCentre& e) {
    return {TPaneStatus::Error, FaceThroughCentreMessage(e, profile, TUnits::Mm, options.face)};
  }
  return {TPaneStatus::Solved, ""};
}

// One row: the window's calculation and, with sheet cells or a furnace, the
// pane sheet of its curve. A bad sheet cell is the row's error; the
// calculation is not run. Returns whether a furnace limit fails.
bool ComputeRow(const TLayout& layout, const TCellLabel& label, TSheetOptionsCache& sheetOptions,
                std::vector<std::string>& cells) {
  const std::string_view profileText =
      layout.profileColumn ? Trim(cells[*layout.profileColumn]) : std::string_view();
  if (!profileText.empty()) {
    std::array<std::string, kSheetResults.size()> sheetCells;
    std::pair<TPaneStatus, std::string> outcome;
    TFurnaceOutcome furnace;
    try {
      outcome =
          ComputeProfileRow(layout, label, profileText, cells, sheetOptions, sheetCells, furnace);
    } catch (const ESheetInput& e) {
      outcome = {TPaneStatus::Error, CellMessage(layout, label, e)};
    } catch (const EMathError& e) {
      outcome = {TPaneStatus::Error, ErrorDisplayText(e.Message())};
    }
    if (outcome.first != TPaneStatus::Solved) sheetCells = {}, furnace = {};
    for (std::size_t i = 0; i < layout.appended.size(); ++i) cells.emplace_back();
    for (std::string& cell : sheetCells) cells.push_back(std::move(cell));
    if (layout.furnace) cells.push_back(std::move(furnace.cell));
    cells.emplace_back(PaneStatusInfo(outcome.first).name);
    cells.push_back(std::move(outcome.second));
    return furnace.fails;
  }
  TPaneTexts given;
  for (std::size_t q = 0; q < kFieldCount; ++q) {
    if (layout.column[q]) given[q] = std::move(cells[*layout.column[q]]);
  }
  TPaneResult result;
  std::array<std::string, kSheetResults.size()> sheetCells;
  TFurnaceOutcome furnace;
  try {
    const TSheetOptions* options = sheetOptions.Get(layout, cells);
    result = CalculatePane(given, kMessageQuoted);
    if ((options || layout.furnace) && result.status == TPaneStatus::Solved) {
      const TSolvedCurve curve = SolvedCurve(result.records);
      TSheetOptions rowOptions = options ? *options : TSheetOptions{};
      rowOptions.buildUp = BuildUpOrOnePly(rowOptions.buildUp, result.records.read.blhd);
      const TPaneSheet sheet = ComputePaneSheet(curve, rowOptions);
      sheetCells = SheetCells(sheet);
      furnace = CheckRow(layout, sheet);
    }
  } catch (const ESheetInput& e) {
    result = TPaneResult{};
    result.texts = given;
    result.status = TPaneStatus::Error;
    result.message = CellMessage(layout, label, e);
  } catch (const ESheetGeometry& e) {
    result.status = TPaneStatus::Error;
    result.message = e.Message();
    sheetCells = {}, furnace = {};
  } catch (const EMathError& e) {
    result.status = TPaneStatus::Error;
    result.message = ErrorDisplayText(e.Message());
    sheetCells = {}, furnace = {};
  }
  for (std::size_t q = 0; q < kFieldCount; ++q) {
    if (layout.column[q]) cells[*layout.column[q]] = std::move(result.texts[q]);
  }
  for (TField field : layout.appended) cells.push_back(std::move(At(result.texts, field)));
  if (layout.sheet) {
    for (std::string& cell : sheetCells) cells.push_back(std::move(cell));
  }
  if (layout.furnace) cells.push_back(std::move(furnace.cell));
  cells.emplace_back(PaneStatusInfo(result.status).name);
  cells.push_back(std::move(result.message));
  return furnace.fails;
}

// A length in mm as a text the calculation reads: 15 significant digits.
std::string MmText(double mm) {
  std::array<char, 64> buffer;
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), mm,
                                 std::chars_format::general, 15)
                       .ptr;
  return std::string(buffer.data(), end);
}

// One row of a list whose columns may be in other units than mm: their cells
// converted to mm for the calculation, and its results back to the column's
// unit (a cell given stays as typed when the calculation kept it). With
// places, a text that is no number is named by its cell. Returns whether a
// furnace limit fails.
bool ComputeListRow(const TLayout& layout, const TCellLabel& label, bool places,
                    TSheetOptionsCache& sheetOptions, std::vector<std::string>& cells) {
  struct TTyped {
    std::size_t column;
    std::string typed, converted;
  };
  std::vector<TTyped> typed;
  for (std::size_t c = 0; c < layout.inputColumns; ++c) {
    if (layout.units[c].toMm == 1 || Trim(cells[c]).empty()) continue;
    try {
      const double value = ParseFieldNumber(Trim(cells[c]));
      std::string converted = MmText(value * layout.units[c].toMm);
      typed.push_back({c, std::exchange(cells[c], converted), converted});
    } catch (const Exception&) {
      // Left as typed: the calculation names it.
    }
  }
  const bool furnaceFails = ComputeRow(layout, label, sheetOptions, cells);
  for (const TFieldInfo& info : kFields) {
    const std::optional<std::size_t>& at = layout.column[FieldIndex(info.field)];
    if (!at || layout.units[*at].toMm == 1) continue;
    const auto given =
        std::find_if(typed.begin(), typed.end(), [&](const TTyped& t) { return t.column == *at; });
    std::string& cell = cells[*at];
    if (given != typed.end() && (info.mask.empty() || cell == given->converted)) {
      cell = given->typed;
      continue;
    }
    if (info.mask.empty() || cell.empty()) continue;
    try {
      cell = FormatFieldNumber(ParseFieldNumber(cell) / layout.units[*at].toMm, info.mask);
    } catch (const Exception&) {
    }
  }
  for (const TTyped& t : typed) {
    bool field = false;
    for (const auto& column : layout.column) field = field || column == t.column;
    if (!field) cells[t.column] = t.typed;
  }
  const std::string& status = cells[cells.size() - 2];
  std::string& message = cells.back();
  if (!places || status != PaneStatusInfo(TPaneStatus::Error).name) return furnaceFails;
  for (TField field : kReadOrder) {
    const std::optional<std::size_t>& at = layout.column[FieldIndex(field)];
    if (!at || Trim(cells[*at]).empty()) continue;
    try {
      ParseFieldNumber(Trim(cells[*at]));
    } catch (const Exception&) {
      const std::string place = label(*at);
      if (!message.starts_with(place)) message = place + ": " + message;
      return furnaceFails;
    }
  }
  return furnaceFails;
}

// Keeps "<n> panes" on a terminal's last line, at most ten times a second.
class TProgress {
 public:
  TProgress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~TProgress() { Clear(); }

  void Count() {
    ++done_;
    if (!enabled_ || done_ % 64 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    err_ << "\rbentcalc-cli: " << done_ << " panes" << std::flush;
  }

  void Clear() {
    if (!shown_) return;
    err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  long done_ = 0;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

namespace {

// The rows a header is looked for in: title rows may stand above it.
constexpr std::size_t kHeaderSearchRows = 20;

struct TRecord {
  long line;
  std::vector<std::string> cells;
};

bool IsNumberText(std::string_view text) {
  if (Trim(text).empty()) return false;
  try {
    ParseFieldNumber(Trim(text));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A unit row: its cells, where not empty, are all units, under a column of
// the tool's.
bool IsUnitRow(const std::vector<std::string>& cells,
               const std::vector<std::optional<TColumnRole>>& roles) {
  bool any = false;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (Trim(cells[c]).empty()) continue;
    if (!IsUnitText(cells[c])) return false;
    any = any || (c < roles.size() && roles[c]);
  }
  return any;
}

// The header among the first records and each column's role: the first
// record that names a quantity or a profile (or, with --columns, the
// first with a given column's cell not empty before the first row of
// numbers). Returns the header's index, or none when the columns are given
// and the list has no header row.
std::optional<std::size_t> FindHeader(
    const std::vector<TRecord>& records,
    const std::vector<std::pair<std::string_view, std::size_t>>& given,
    std::vector<std::optional<TColumnRole>>& roles) {
  if (!given.empty()) {
    roles.clear();
    for (const auto& [role, column] : given) {
      if (roles.size() <= column) roles.resize(column + 1);
      roles[column] = TColumnRole{role, false};
    }
    // The header is the last row above the first of numbers that is not a
    // unit row (title rows stand above it).
    std::optional<std::size_t> header;
    for (std::size_t r = 0; r < records.size(); ++r) {
      bool number = false, any = false;
      for (const auto& [role, column] : given) {
        if (column >= records[r].cells.size()) continue;
        const std::string& cell = records[r].cells[column];
        any = any || !Trim(cell).empty();
        number = number || (FieldOfRole(role) != nullptr && IsNumberText(cell));
      }
      if (number) break;
      if (any && !IsUnitRow(records[r].cells, roles)) header = r;
    }
    std::size_t width = header ? records[*header].cells.size() : 0;
    for (const auto& [role, column] : given) width = std::max(width, column + 1);
    roles.assign(width, std::nullopt);
    for (const auto& [role, column] : given) roles[column] = TColumnRole{role, false};
    return header;
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    roles.clear();
    bool quantity = false;
    for (const std::string& cell : records[r].cells) {
      roles.push_back(MatchColumnName(cell));
      if (roles.back() && (FieldOfRole(roles.back()->name) || roles.back()->name == "profile")) {
        quantity = true;
      }
    }
    if (quantity) return r;
  }
  roles.clear();
  for (const std::string& cell : records.front().cells) roles.push_back(MatchColumnName(cell));
  return 0;
}

}  // namespace

int RunCuttingList(IListRows& rows, IListOutput& output, std::ostream& err,
                   const TListOptions& options) {
  TProgress progress(err, options.showProgress);
  bool furnaceFails = false;
  try {
    std::vector<std::pair<std::string_view, std::size_t>> given;
    if (!options.columns.empty()) {
      try {
        given = ParseColumnsOption(options.columns);
      } catch (const EColumnUnit& e) {
        throw EListError(0, std::nullopt, std::string("--columns: ") + e.what());
      }
    }
    std::vector<TRecord> records;
    std::vector<std::string> cells;
    // A fault among the rows read ahead is raised once the rows above it are
    // written.
    std::exception_ptr fault;
    try {
      while (records.size() < kHeaderSearchRows && rows.Read(cells)) {
        records.push_back({rows.Line(), cells});
      }
    } catch (const EListError&) {
      fault = std::current_exception();
    }
    if (records.empty() && fault) std::rethrow_exception(fault);
    if (records.empty()) throw EListError(1, std::nullopt, "the file has no header row");
    std::vector<std::optional<TColumnRole>> roles;
    const std::optional<std::size_t> headerAt = FindHeader(records, given, roles);
    std::vector<std::string> header;
    std::size_t first = 0;  // the first record of panes
    long headerLine = records.front().line;
    if (headerAt) {
      header = records[*headerAt].cells;
      headerLine = records[*headerAt].line;
      first = *headerAt + 1;
    } else {
      // The given columns without a header row: named by the tool's names.
      for (std::size_t c = 0; c < roles.size(); ++c) {
        header.push_back(roles[c] ? std::string(roles[c]->name) : ColumnName(c));
      }
      while (first < records.size() && records[first].cells.size() > 0 &&
             !std::any_of(given.begin(), given.end(), [&](const auto& g) {
               return g.second < records[first].cells.size() && FieldOfRole(g.first) != nullptr &&
                      IsNumberText(records[first].cells[g.second]);
             })) {
        ++first;
      }
    }
    if (header.size() < roles.size()) header.resize(roles.size());
    roles.resize(header.size());
    std::vector<std::string> unitTexts(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (roles[c]) unitTexts[c] = UnitOfHeader(header[c]);
    }
    if (first < records.size() && IsUnitRow(records[first].cells, roles)) {
      const std::vector<std::string>& units = records[first].cells;
      for (std::size_t c = 0; c < header.size() && c < units.size(); ++c) {
        if (roles[c] && unitTexts[c].empty()) unitTexts[c] = std::string(Trim(units[c]));
      }
      ++first;
    }
    std::vector<TOutputColumn> columns;
    TLayout layout;
    try {
      layout = ReadLayout(header, roles, unitTexts, headerLine, options.furnace, columns);
    } catch (const EListError&) {
      if (fault) std::rethrow_exception(fault);
      throw;
    }
    TSheetOptionsCache sheetOptions;
    output.Start(columns, rows.LineBreak());

    const bool places = !rows.CellName(1, 0).empty();
    long line = 0;
    const TCellLabel label = [&](std::size_t column) {
      return places ? rows.CellName(line, column) : "column '" + layout.names[column] + "'";
    };
    auto compute = [&](std::vector<std::string>& row) {
      if (row.size() > layout.inputColumns) {
        throw EListError(line, layout.inputColumns,
                         "the row has " + std::to_string(row.size()) + " cells, the header " +
                             std::to_string(layout.inputColumns));
      }
      row.resize(layout.inputColumns);
      if (ComputeListRow(layout, label, places, sheetOptions, row)) furnaceFails = true;
      output.Row(row);
      progress.Count();
    };
    // A write that failed ends the run there: the rest would be lost as well.
    for (std::size_t r = first; r < records.size() && output.Good(); ++r) {
      line = records[r].line;
      compute(records[r].cells);
    }
    records.clear();
    if (fault && output.Good()) std::rethrow_exception(fault);
    while (!fault && output.Good() && rows.Read(cells)) {
      line = rows.Line();
      compute(cells);
    }
  } catch (const EListError& e) {
    progress.Clear();
    output.Abandon();
    err << "bentcalc-cli: " << (e.Line() > 0 ? rows.Where(e.Line(), e.Column()) + ": " : "")
        << e.what() << '\n';
    return ExitCode(TExitStatus::MalformedInput);
  }
  progress.Clear();
  const int status = output.Finish(err);
  if (status != ExitCode(TExitStatus::Ok)) return status;
  const std::string skipped = rows.Skipped();
  if (!skipped.empty())
    err << "bentcalc-cli: " << rows.Where(1, std::nullopt) << ": " << skipped << '\n';
  return ExitCode(furnaceFails ? TExitStatus::FurnaceLimit : TExitStatus::Ok);
}

int RunCuttingList(std::istream& in, const std::string& inputName, std::ostream& out,
                   std::ostream& err, bool showProgress, const TFurnace* furnace) {
  TCsvRows rows(in, inputName);
  TCsvOutput output(out);
  return RunCuttingList(rows, output, err, TListOptions{"", showProgress, furnace});
}
