/*
 * Turns CSV text holding several tables, separated by empty lines, into one workbook sheet. The
 * text is split at each blank line, each piece is read with TCsvReader, and the first table's
 * header row decides both the sheet's headings and which columns are written as numbers. Column
 * names are mapped to bilingual headings, with a unit suffix for lengths, before TSheetWriter
 * builds the workbook and it is written to the path atomically. A build without the workbook
 * writer only reports the failure.
 */
#include "cli/table_workbook.h"

#include <array>
#include <sstream>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/exit_status.h"
#include "drawing/template_file.h"
#ifdef BENTCALC_HAVE_XLSX_WRITER
#include "xlsx/writer/sheet_writer.h"
#endif

namespace {

// name is the CSV column name matched exactly; length marks a column whose heading gets " (in)" or
// " (mm)".
struct THeading {
  std::string_view name;
  std::string_view text;
  bool length;  // in the sheet's units
};
constexpr THeading kHeadings[] = {
    {"order", "订单 / order", false},
    {"position", "位置 / position", false},
    {"mark", "编号 / mark", false},
    {"shape", "形状 / shape", false},
    {"glass", "玻璃结构 / glass", false},
    {"quantity", "数量 / quantity", false},
    {"concave_girth", "凹面展开长 / concave girth", true},
    {"mid_girth", "中面展开长 / mid girth", true},
    {"convex_girth", "凸面展开长 / convex girth", true},
    {"chord", "弦长 / chord", true},
    {"ply_cuts", "各层下料量 / ply cuts", true},
    {"ply", "层 / ply", false},
    {"kind", "种类 / kind", false},
    {"thickness", "厚度 / thickness", true},
    {"radius", "半径 / radius", true},
    {"cut", "下料 / cut", true},
    {"area_m2", "面积 / area (m²)", false},
    {"weight_kg", "重量 / weight (kg)", false},
    {"segment", "段 / segment", false},
    {"length", "长度 / length", true},
    {"degrees", "角度 / degrees (°)", false},
    {"face", "面 / face", false},
    {"girth", "展开长 / girth", true},
    {"station", "点 / station", false},
    {"pane", "玻璃 / pane", false},
    {"status", "状态 / status", false},
    {"verdict", "结论 / verdict", false},
    {"check", "检查项 / check", false},
    {"measured", "实测 / measured", true},
    {"design", "设计 / design", true},
    {"deviation", "偏差 / deviation", true},
    {"tolerance", "公差 / tolerance", true},
    {"pass", "结果 / result", false},
    {"from_mid", "距中点 / from mid", true},
    {"design_y", "设计矢高 / design y", true},
    {"measured_y", "实测矢高 / measured y", true},
    {"point", "测点 / point", false},
    {"x", "x", true},
    {"y", "y", true},
    {"along", "沿展开长 / along", true},
};

// A name not in kHeadings is kept as it stands; for example "chord" with TUnits::In becomes "弦长 /
// chord (in)". Any unit other than In gets " (mm)".
std::vector<std::string> Headings(const std::vector<std::string>& names, TUnits units) {
  std::vector<std::string> headings;
  for (const std::string& name : names) {
    std::string heading = name;
    for (const THeading& h : kHeadings) {
      if (name != h.name) continue;
      heading = std::string(h.text);
      if (h.length) heading += units == TUnits::In ? " (in)" : " (mm)";
    }
    headings.push_back(std::move(heading));
  }
  return headings;
}

}  // namespace

int WriteTablesWorkbook(std::string_view csv, TUnits units, const std::string& path,
                        std::ostream& err, std::string_view sheetName) {
#ifdef BENTCALC_HAVE_XLSX_WRITER
  try {
    // The tables, each its lines up to an empty one.
    std::vector<std::vector<std::vector<std::string>>> tables;
    std::size_t at = 0;
    // For example "a\n1\n\nb\n2\n" gives the pieces "a\n1" (end 3, next at 5) and "b\n2\n"; after
    // the last piece at = end + 2 passes the size and ends the loop.
    while (at < csv.size()) {
      std::size_t end = csv.find("\n\n", at);
      if (end == std::string_view::npos) end = csv.size();
      std::istringstream in{std::string(csv.substr(at, end - at))};
      TCsvReader reader(in);
      std::vector<std::string> cells;
      tables.emplace_back();
      while (reader.ReadRecord(cells)) tables.back().push_back(cells);
      at = end + 2;
    }
    // Empty text, or a first table with no records, writes no file at all and still returns
    // success.
    if (tables.empty() || tables.front().empty()) return ExitCode(TExitStatus::Ok);
    const std::vector<std::string>& first = tables.front().front();
    // Texts stay texts even where they look like numbers (a build-up of "8").
    constexpr std::string_view kTexts[] = {"order", "mark",   "shape",   "glass", "ply_cuts",
                                           "pane",  "status", "verdict", "kind",  "face"};
    // Flags come from the first table's header only and are sized to at least 16, so later tables
    // reuse them by column position even where their column names differ.
    std::vector<bool> numeric(std::max<std::size_t>(first.size(), 16), true);
    for (std::size_t c = 0; c < first.size(); ++c) {
      for (std::string_view text : kTexts) numeric[c] = numeric[c] && first[c] != text;
    }
    TSheetWriter writer(std::string(sheetName), Headings(first, units), std::move(numeric));
    // The first table's heading row went to the writer's constructor; each later table is preceded
    // by an empty row and its own heading row, and index 0 is skipped as the header.
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (t > 0) {
        writer.WriteRow({});
        writer.WriteHeadingRow(Headings(tables[t].front(), units));
      }
      for (std::size_t r = 1; r < tables[t].size(); ++r) writer.WriteRow(tables[t][r]);
    }
    // The file is written only after every row is in; writer and file errors are caught below and
    // reported as an output error.
    WriteFileAtomically(path, writer.Finish());
  } catch (const EXlsxWriteError& e) {
    err << "bentcalc-cli: cannot write '" << path << "': " << e.what() << '\n';
    return ExitCode(TExitStatus::OutputError);
  } catch (const ETemplateFile& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::OutputError);
  }
  return ExitCode(TExitStatus::Ok);
#else
  (void)csv;
  (void)units;
  (void)sheetName;
  err << "bentcalc-cli: cannot write '" << path
      << "': this build writes no workbooks (built without libxlsxwriter)\n";
  // A build without the workbook writer reports through the NoPdfWriter status, whatever the path.
  return ExitCode(TExitStatus::NoPdfWriter);
#endif
}
