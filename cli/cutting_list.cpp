#include "cli/cutting_list.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/solved_curve.h"
#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "cli/furnace_report.h"
#include "cli/pane_calculation.h"
#include "cli/profile_command.h"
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
};
inline constexpr std::array<TSheetResultInfo, 3> kSheetResults = {{
    {"ply_cuts", "各层下料量"},
    {"weight_kg", "单片重量"},
    {"total_weight_kg", "总重量"},
}};

// The profile column, read as --profile (lengths in mm): the row's curve in
// place of two quantities.
inline constexpr TSheetResultInfo kProfileColumn = {"profile", "截面"};

struct THeaderName {
  std::string_view name;  // empty: no column of the tool's
  const TFieldInfo* field = nullptr;
  const TSheetColumnInfo* sheet = nullptr;
  bool caption = false;
};

// A header cell as a field or a sheet column: its English name in any case or
// its caption, blanks around either ignored.
THeaderName MatchHeader(std::string_view cell) {
  const std::string_view text = Trim(cell);
  for (const TFieldInfo& info : kFields) {
    if (EqualsIgnoringAsciiCase(text, info.name)) return {info.name, &info, nullptr, false};
    if (text == info.caption) return {info.name, &info, nullptr, true};
  }
  for (const TSheetColumnInfo& info : kSheetColumns) {
    if (EqualsIgnoringAsciiCase(text, info.name)) return {info.name, nullptr, &info, false};
    if (text == info.caption) return {info.name, nullptr, &info, true};
  }
  if (EqualsIgnoringAsciiCase(text, kProfileColumn.name)) return {kProfileColumn.name};
  if (text == kProfileColumn.caption) return {kProfileColumn.name, nullptr, nullptr, true};
  return {};
}

// Where each field and sheet column is in the input row, and the output's
// extra columns.
struct TLayout {
  std::size_t inputColumns = 0;
  std::array<std::optional<std::size_t>, kFieldCount> column;
  std::array<std::optional<std::size_t>, kSheetColumns.size()> sheetColumn;
  std::optional<std::size_t> profileColumn;
  std::vector<TField> appended;
  bool sheet = false;  // the header has a sheet column: the sheet's results are added
  const TFurnace* furnace = nullptr;  // --furnace: every row's pane checked, its cell added
};

TLayout ReadLayout(const std::vector<std::string>& header, long line, const TFurnace* furnace,
                   std::vector<std::string>& outputHeader) {
  TLayout layout;
  layout.furnace = furnace;
  layout.inputColumns = header.size();
  bool captions = false;
  std::vector<std::pair<std::string_view, std::size_t>> named;  // name, column
  for (std::size_t i = 0; i < header.size(); ++i) {
    const THeaderName match = MatchHeader(header[i]);
    if (match.name.empty()) continue;
    for (const auto& [name, column] : named) {
      if (name == match.name) {
        throw ECsvError(line, "the header names " + std::string(match.name) + " twice ('" +
                                  header[column] + "' and '" + header[i] + "')");
      }
    }
    named.emplace_back(match.name, i);
    if (match.field != nullptr) {
      layout.column[FieldIndex(match.field->field)] = i;
    } else if (match.sheet == nullptr) {
      layout.profileColumn = i;
      layout.sheet = true;
    } else {
      layout.sheetColumn[static_cast<std::size_t>(match.sheet - kSheetColumns.data())] = i;
      layout.sheet = true;
    }
    captions = captions || match.caption;
  }
  bool any = layout.profileColumn.has_value();
  for (const auto& column : layout.column) any = any || column.has_value();
  if (!any) {
    throw ECsvError(line,
                    "the header names none of the columns arc, chord, radius, height, degrees, "
                    "radians, cut, thickness (弧长, 弦长, 半径, 拱高, 圆心角角度, 圆心角弧度, "
                    "下料量, 玻璃厚度)");
  }

  outputHeader = header;
  for (TField field : kPrintOrder) {
    if (layout.column[FieldIndex(field)]) continue;
    layout.appended.push_back(field);
    // Added columns follow the header's language.
    const TFieldInfo& info = FieldInfo(field);
    outputHeader.emplace_back(captions ? info.caption : info.name);
  }
  if (layout.sheet) {
    for (const TSheetResultInfo& info : kSheetResults) {
      outputHeader.emplace_back(captions ? info.caption : info.name);
    }
  }
  if (furnace) outputHeader.emplace_back(captions ? "炉子" : "furnace");
  outputHeader.emplace_back("status");
  outputHeader.emplace_back("message");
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

// The message of a bad sheet cell: "column 'glass': '6+1.52' is not ...",
// the column as the header names it.
std::string CellMessage(const TLayout& layout, const std::vector<std::string>& header,
                        const ESheetInput& e) {
  for (std::size_t c = 0; c < kSheetColumns.size(); ++c) {
    if (layout.sheetColumn[c] && e.Input() == kSheetColumns[c].input) {
      // The value quoted as a number's is: its first kMessageQuoted characters.
      std::string message = e.Message();
      const std::string whole = "'" + e.Value() + "'";
      if (message.starts_with(whole)) {
        message.replace(0, whole.size(), "'" + Quoted(e.Value(), kMessageQuoted) + "'");
      }
      return "column '" + std::string(Trim(header[*layout.sheetColumn[c]])) + "': " + message;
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
    const TLayout& layout, const std::vector<std::string>& header, std::string_view profileText,
    const std::vector<std::string>& cells, TSheetOptionsCache& sheetOptions,
    std::array<std::string, kSheetResults.size()>& sheetCells, TFurnaceOutcome& furnace) {
  const std::string column(Trim(header[*layout.profileColumn]));
  auto error = [&](const std::string& value, const std::string& why) {
    return std::pair{TPaneStatus::Error, "column '" + column + "': '" + value + "' " + why};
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
    return error(std::string(profileText),
                 "cannot go with column '" + std::string(Trim(header[*at])) + "'");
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
bool ComputeRow(const TLayout& layout, const std::vector<std::string>& header,
                TSheetOptionsCache& sheetOptions, std::vector<std::string>& cells) {
  const std::string_view profileText =
      layout.profileColumn ? Trim(cells[*layout.profileColumn]) : std::string_view();
  if (!profileText.empty()) {
    std::array<std::string, kSheetResults.size()> sheetCells;
    std::pair<TPaneStatus, std::string> outcome;
    TFurnaceOutcome furnace;
    try {
      outcome =
          ComputeProfileRow(layout, header, profileText, cells, sheetOptions, sheetCells, furnace);
    } catch (const ESheetInput& e) {
      outcome = {TPaneStatus::Error, CellMessage(layout, header, e)};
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
    result.message = CellMessage(layout, header, e);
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

int RunCuttingList(std::istream& in, const std::string& inputName, std::ostream& out,
                   std::ostream& err, bool showProgress, const TFurnace* furnace) {
  TCsvReader reader(in);
  TProgress progress(err, showProgress);
  bool furnaceFails = false;
  try {
    std::vector<std::string> cells;
    if (!reader.ReadRecord(cells)) throw ECsvError(1, "the file has no header row");
    const std::vector<std::string> header = cells;
    std::vector<std::string> output;
    const TLayout layout = ReadLayout(header, reader.RecordLine(), furnace, output);

    TCsvWriter writer(out, reader.LineBreak().empty() ? "\r\n" : reader.LineBreak());
    TSheetOptionsCache sheetOptions;
    writer.WriteByteOrderMark();
    writer.WriteRecord(output);

    // A write that failed ends the run there: the rest would be lost as well.
    while (out && reader.ReadRecord(cells)) {
      if (cells.size() > layout.inputColumns) {
        throw ECsvError(reader.RecordLine(), "the row has " + std::to_string(cells.size()) +
                                                 " cells, the header " +
                                                 std::to_string(layout.inputColumns));
      }
      cells.resize(layout.inputColumns);
      if (ComputeRow(layout, header, sheetOptions, cells)) furnaceFails = true;
      writer.WriteRecord(cells);
      progress.Count();
    }
  } catch (const ECsvError& e) {
    out.flush();
    progress.Clear();
    err << "bentcalc-cli: " << inputName << ':' << e.Line() << ": " << e.what() << '\n';
    return ExitCode(TExitStatus::MalformedInput);
  }
  out.flush();
  progress.Clear();
  return CheckOutput(out, err,
                     ExitCode(furnaceFails ? TExitStatus::FurnaceLimit : TExitStatus::Ok));
}
