/*
 * Turns a cutting list's rows into TPositionInput records. The first row is the header, which
 * ReadHeader maps to a TLayout of cell indexes. Each later row that is not blank is read through
 * that layout by ReadRow. The header must name a mark column and some shape column, and each row
 * must then give exactly one shape. Texts are kept trimmed but not parsed, except the count, which
 * is checked and converted here.
 */
#include "cli/book_import.h"

#include <array>
#include <optional>

#include "calc/fields.h"
#include "cli/csv_reader.h"
#include "common/text_util.h"

namespace {

// The columns besides the geometric quantities; Size is no column but the count that sizes
// TLayout::column.
enum class TColumn {
  Mark,
  Profile,
  Ellipse,
  FitTolerance,
  Face,
  Glass,
  Thickness,
  Legs,
  PaneHeight,
  Count,
  Remarks,
  Size
};

struct TColumnInfo {
  std::string_view name;
  std::string_view caption;
  TColumn column;
};

// A header cell matches an entry by its English name in any ASCII case or by its exact caption.
// Count has two entries, so count, quantity and 数量 all fill one slot, and a header naming two of
// them is refused as naming it twice.
constexpr std::array<TColumnInfo, 12> kColumns = {{
    {"mark", "编号", TColumn::Mark},
    {"profile", "截面", TColumn::Profile},
    {"ellipse", "椭圆", TColumn::Ellipse},
    {"fit_tolerance", "拟合公差", TColumn::FitTolerance},
    {"face", "基准面", TColumn::Face},
    {"glass", "玻璃结构", TColumn::Glass},
    {"thickness", "玻璃厚度", TColumn::Thickness},
    {"legs", "直边", TColumn::Legs},
    {"pane_height", "玻璃高度", TColumn::PaneHeight},
    {"count", "数量", TColumn::Count},
    {"quantity", "数量", TColumn::Count},
    {"remarks", "备注", TColumn::Remarks},
}};

// The header cell index of each column, empty where the header lacks it; field is indexed by
// FieldIndex, and only geometric fields are ever set.
struct TLayout {
  std::array<std::optional<std::size_t>, static_cast<std::size_t>(TColumn::Size)> column;
  std::array<std::optional<std::size_t>, kFieldCount> field;
};

// Gives an empty text both for a column the header lacks and for a row shorter than the header, so
// short rows read as blank cells.
std::string Cell(const std::vector<std::string>& cells, const std::optional<std::size_t>& at) {
  if (!at || *at >= cells.size()) return "";
  return std::string(Trim(cells[*at]));
}

// A cell is tried against geometric fields, then kColumns, then the thickness words, and the last
// match picks the slot; cells that match nothing are ignored.
TLayout ReadHeader(const std::vector<std::string>& header, long line) {
  TLayout layout;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string_view text = Trim(header[i]);
    std::optional<std::size_t>* slot = nullptr;
    for (const TFieldInfo& info : kFields) {
      if (info.kind == TFieldKind::Geometric &&
          (EqualsIgnoringAsciiCase(text, info.name) || text == info.caption)) {
        slot = &layout.field[FieldIndex(info.field)];
      }
    }
    for (const TColumnInfo& info : kColumns) {
      if (EqualsIgnoringAsciiCase(text, info.name) || text == info.caption) {
        slot = &layout.column[static_cast<std::size_t>(info.column)];
      }
    }
    if (text == "玻璃厚度" || EqualsIgnoringAsciiCase(text, "thickness")) {
      slot = &layout.column[static_cast<std::size_t>(TColumn::Thickness)];
    }
    if (slot == nullptr) continue;
    // A second cell for a slot already filled throws rather than letting one column win silently.
    if (slot->has_value()) {
      throw ECsvError(line, "the header names '" + std::string(text) + "' twice");
    }
    *slot = i;
  }
  if (!layout.column[static_cast<std::size_t>(TColumn::Mark)]) {
    throw ECsvError(line, "the header names no mark column (mark, 编号)");
  }
  // One geometric column is enough here; whether a row has exactly two quantities is checked per
  // row in ReadRow.
  bool shape = layout.column[static_cast<std::size_t>(TColumn::Profile)].has_value() ||
               layout.column[static_cast<std::size_t>(TColumn::Ellipse)].has_value();
  for (const auto& f : layout.field) shape = shape || f.has_value();
  if (!shape) {
    throw ECsvError(line,
                    "the header names no shape: two of arc, chord, radius, height, degrees, "
                    "radians, or profile, or ellipse");
  }
  return layout;
}

TPositionInput ReadRow(const std::vector<std::string>& cells, const TLayout& layout, long line) {
  auto cell = [&](TColumn c) { return Cell(cells, layout.column[static_cast<std::size_t>(c)]); };
  TPositionInput row;
  row.line = line;
  row.mark = cell(TColumn::Mark);
  const std::string profile = cell(TColumn::Profile);
  const std::string ellipse = cell(TColumn::Ellipse);
  // Collected in kFields order under the field's own name, whatever the header's column order or
  // language.
  std::vector<std::pair<std::string, std::string>> pair;
  for (const TFieldInfo& info : kFields) {
    if (info.kind != TFieldKind::Geometric) continue;
    const std::string text = Cell(cells, layout.field[FieldIndex(info.field)]);
    if (!text.empty()) pair.emplace_back(std::string(info.name), text);
  }
  // Example: arc 1200 and radius 800 with no profile give one shape of two quantities, a Pair; arc
  // alone gives a pair of size 1 and throws; arc, radius and a profile give two shapes and throw.
  const int shapes = (profile.empty() ? 0 : 1) + (ellipse.empty() ? 0 : 1) + (pair.empty() ? 0 : 1);
  if (shapes != 1 || (!pair.empty() && pair.size() != 2)) {
    throw ECsvError(line, "the row needs one shape: two quantities (it has " +
                              std::to_string(pair.size()) + "), a profile or an ellipse");
  }
  if (!pair.empty()) {
    row.kind = TShapeKind::Pair;
    row.firstName = pair[0].first;
    row.firstText = pair[0].second;
    row.secondName = pair[1].first;
    row.secondText = pair[1].second;
  } else {
    row.kind = profile.empty() ? TShapeKind::Ellipse : TShapeKind::Profile;
    row.profile = profile.empty() ? ellipse : profile;
  }
  row.fitTolerance = cell(TColumn::FitTolerance);
  row.face = cell(TColumn::Face);
  row.glass = cell(TColumn::Glass);
  // The thickness column is read only when the glass cell is blank.
  if (row.glass.empty()) row.glass = cell(TColumn::Thickness);
  row.legs = cell(TColumn::Legs);
  row.paneHeight = cell(TColumn::PaneHeight);
  row.remarks = cell(TColumn::Remarks);
  const std::string count = cell(TColumn::Count);
  // A blank count keeps the quantity TPositionInput starts with.
  if (!count.empty()) {
    std::int64_t n = 0;
    for (char c : count) {
      // Only ASCII digits pass, so signs, spaces and decimals are refused; the bound is tested
      // before each further digit is appended.
      if (c < '0' || c > '9' || n > kMaxQuantity) {
        throw ECsvError(line, "count '" + count + "' is not a whole number from 1 to " +
                                  std::to_string(kMaxQuantity));
      }
      n = n * 10 + (c - '0');
    }
    row.quantity = n;
  }
  return row;
}

}  // namespace

std::vector<TPositionInput> ReadPositions(IListRows& rows) {
  std::vector<std::string> cells;
  try {
    if (!rows.Read(cells)) throw ECsvError(1, "the file is empty: no header");
    const TLayout layout = ReadHeader(cells, rows.Line());
    std::vector<TPositionInput> positions;
    while (rows.Read(cells)) {
      // Rows whose cells are all blank after trimming, rows with no cells among them, are skipped
      // and do not count toward kMaxPositions.
      bool blank = true;
      for (const std::string& c : cells) blank = blank && Trim(c).empty();
      if (blank) continue;
      // Tested before adding, so kMaxPositions rows are accepted and the next row that is not
      // blank throws with its own line.
      if (positions.size() == kMaxPositions) {
        throw ECsvError(rows.Line(), "more than " + std::to_string(kMaxPositions) +
                                         " positions: an order holds at most that many");
      }
      positions.push_back(ReadRow(cells, layout, rows.Line()));
    }
    return positions;
  } catch (const EListError& e) {
    throw ECsvError(e.Line(), e.what());
  }
}

std::vector<TPositionInput> ReadPositionsCsv(std::istream& in) {
  TCsvRows rows(in, "");
  return ReadPositions(rows);
}
