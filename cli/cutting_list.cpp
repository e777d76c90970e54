#include "cutting_list.h"

#include <chrono>
#include <optional>
#include <vector>

#include "csv_reader.h"
#include "csv_writer.h"
#include "pane_calculation.h"
#include "text_util.h"

namespace {

// The characters of a bad text that the message column quotes.
constexpr std::size_t kMessageQuoted = 200;

struct THeaderName {
  const TFieldInfo* field = nullptr;
  bool caption = false;
};

// A header cell as a quantity: its English name in any case or its caption,
// blanks around either ignored.
THeaderName MatchHeader(std::string_view cell) {
  const std::string_view name = Trim(cell);
  for (const TFieldInfo& info : kFields) {
    if (EqualsIgnoringAsciiCase(name, info.name)) return {&info, false};
    if (name == info.caption) return {&info, true};
  }
  return {};
}

// Where each quantity is in the input row, and the output's extra columns.
struct TLayout {
  std::size_t inputColumns = 0;
  std::array<std::optional<std::size_t>, kFieldCount> column;
  std::vector<TField> appended;
};

TLayout ReadLayout(const std::vector<std::string>& header, long line,
                   std::vector<std::string>& outputHeader) {
  TLayout layout;
  layout.inputColumns = header.size();
  bool captions = false;
  std::array<std::string, kFieldCount> namedAs;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const THeaderName match = MatchHeader(header[i]);
    if (match.field == nullptr) continue;
    const std::size_t q = FieldIndex(match.field->field);
    if (layout.column[q]) {
      throw ECsvError(line, "the header names " + std::string(match.field->name) + " twice ('" +
                                namedAs[q] + "' and '" + header[i] + "')");
    }
    layout.column[q] = i;
    namedAs[q] = header[i];
    captions = captions || match.caption;
  }
  bool any = false;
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
  outputHeader.emplace_back("status");
  outputHeader.emplace_back("message");
  return layout;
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
                   std::ostream& err, bool showProgress) {
  TCsvReader reader(in);
  TProgress progress(err, showProgress);
  try {
    std::vector<std::string> cells;
    if (!reader.ReadRecord(cells)) throw ECsvError(1, "the file has no header row");
    std::vector<std::string> output;
    const TLayout layout = ReadLayout(cells, reader.RecordLine(), output);

    TCsvWriter writer(out, reader.LineBreak().empty() ? "\r\n" : reader.LineBreak());
    writer.WriteByteOrderMark();
    writer.WriteRecord(output);

    while (reader.ReadRecord(cells)) {
      if (cells.size() > layout.inputColumns) {
        throw ECsvError(reader.RecordLine(), "the row has " + std::to_string(cells.size()) +
                                                 " cells, the header " +
                                                 std::to_string(layout.inputColumns));
      }
      cells.resize(layout.inputColumns);
      TPaneTexts given;
      for (std::size_t q = 0; q < kFieldCount; ++q) {
        if (layout.column[q]) given[q] = cells[*layout.column[q]];
      }
      TPaneResult result = CalculatePane(given, kMessageQuoted);
      for (std::size_t q = 0; q < kFieldCount; ++q) {
        if (layout.column[q]) cells[*layout.column[q]] = std::move(result.texts[q]);
      }
      for (TField field : layout.appended) cells.push_back(std::move(At(result.texts, field)));
      cells.emplace_back(PaneStatusInfo(result.status).name);
      cells.push_back(std::move(result.message));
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
  return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
}
