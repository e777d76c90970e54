/*
 * Builds a one-sheet .xlsx with libxlsxwriter in constant-memory mode, writing to a temporary file
 * and returning its bytes from Finish. Rows are held back until kMeasuredRows have come, or until
 * Finish, because column widths must be set before any cell and are measured from those rows. In
 * columns flagged numeric, a cell whose text reads as a number is written as a number with a
 * format keeping its decimals. The order is the constructor, any number of WriteRow or
 * WriteHeadingRow calls, then Finish; the destructor discards the file if the workbook was never
 * closed.
 */
#include "xlsx/writer/sheet_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/text_util.h"
#include "common/utf8.h"

namespace {

// The library takes char paths, so the path's UTF-8 form is copied into a std::string byte for
// byte.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A column's width in Excel's characters: East Asian characters take two.
double DisplayWidth(std::string_view text) {
  double width = 0;
  ForEachUtf8Character(text, [&](TUtf8Character c) {
    // Each character counts one, or two inside these ranges; "订单" measures 4 and "Ab" measures 2.
    width += (c.code >= 0x1100 &&
              (c.code <= 0x115F || (c.code >= 0x2E80 && c.code <= 0xA4CF) ||
               (c.code >= 0xAC00 && c.code <= 0xD7A3) || (c.code >= 0xF900 && c.code <= 0xFAFF) ||
               (c.code >= 0xFE30 && c.code <= 0xFE4F) || (c.code >= 0xFF00 && c.code <= 0xFF60) ||
               (c.code >= 0xFFE0 && c.code <= 0xFFE6)))
                 ? 2
                 : 1;
  });
  return width;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" in two bytes counts
  // 1.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void Check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    // Every failing library call becomes an EXlsxWriteError naming the step and the library's
    // message.
    throw EXlsxWriteError(std::string(what) + ": " + lxw_strerror(error));
  }
}

}  // namespace

// The whole text must be an optional sign, digits with an optional fraction, and an optional
// exponent that has digits; spaces, "inf" or hex fail. "-12.50" gives -12.5 with 2 decimals, ".5"
// gives 1, "1e3" gives 0, "." and "1e" fail.
bool ReadShownNumber(std::string_view text, TShownNumber& number) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0, decimals = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits, ++decimals;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != text.size()) return false;
  // std::from_chars takes a leading '-' but not a '+', so a '+' is stepped over; text is not empty
  // here because digits is above zero.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // An exponent beyond a double's range, as in "1e400", fails here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return false;
  }
  number.value = value;
  // Decimals are capped at 15, so at most 16 decimal formats are ever made.
  number.decimals = static_cast<int>(std::min<std::size_t>(decimals, 15));
  return true;
}

struct TSheetWriter::TState {
  std::filesystem::path file;
  std::string tmpdir;
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* headerFormat = nullptr;
  std::vector<lxw_format*> decimalFormats;  // indexed by decimals, made as needed
  std::vector<std::string> header;
  std::vector<bool> numeric;
  std::vector<std::vector<std::string>> heldBack;
  std::vector<bool> heldBackHeading;
  bool started = false;
  lxw_row_t row = 0;

  // One format per decimal count, made on first use and reused; 3 gives "0.000" and 0 gives "0".
  lxw_format* DecimalFormat(int decimals) {
    if (decimalFormats.size() <= static_cast<std::size_t>(decimals)) {
      decimalFormats.resize(static_cast<std::size_t>(decimals) + 1, nullptr);
    }
    lxw_format*& format = decimalFormats[static_cast<std::size_t>(decimals)];
    if (format == nullptr) {
      format = workbook_add_format(workbook);
      const std::string code =
          decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
      format_set_num_format(format, code.c_str());
    }
    return format;
  }

  // Writes one row at row: empty texts are skipped, leaving blank cells; numeric columns whose
  // text reads as a number get a number, and everything else is written as text.
  void Put(const std::vector<std::string>& cells, lxw_format* textFormat = nullptr) {
    if (cells.size() > kMaxColumns) throw EXlsxWriteError("a row of more than 16,384 cells");
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::string& text = cells[c];
      if (text.empty()) continue;
      const auto column = static_cast<lxw_col_t>(c);
      TShownNumber number;
      if (c < numeric.size() && numeric[c] && ReadShownNumber(text, number)) {
        Check(worksheet_write_number(sheet, row, column, number.value,
                                     DecimalFormat(number.decimals)),
              "a number could not be written");
        continue;
      }
      // The limit counts characters, not bytes, matching the sheet's own bound.
      if (CharacterCount(text) > kMaxTextCharacters) {
        throw EXlsxWriteError("a cell of more than 32,767 characters, which no sheet holds");
      }
      Check(worksheet_write_string(sheet, row, column, ValidUtf8(text).c_str(), textFormat),
            "a text could not be written");
    }
    // The row advances even when every cell was empty, so a blank row stays a gap in the sheet.
    ++row;
  }

  // Sets the columns' widths from the header and the rows held back, then
  // writes them (in constant-memory mode nothing may come before the widths).
  void Start() {
    started = true;
    std::vector<double> widths(header.size(), 0);
    auto measure = [&](const std::vector<std::string>& cells) {
      if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
      }
    };
    measure(header);
    for (const auto& cells : heldBack) measure(cells);
    for (std::size_t c = 0; c < widths.size(); ++c) {
      // A column measuring 10 gets 10 × 1.1 + 3 = 14; a short or empty column still gets 8.
      const double width = std::clamp(widths[c] * 1.1 + 3, 8.0, kMaxWidth);
      Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                 nullptr),
            "a column could not be set");
    }
    // Freezes the first row, so the header stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    Put(header, headerFormat);
    for (std::size_t r = 0; r < heldBack.size(); ++r) {
      Put(heldBack[r], heldBackHeading[r] ? headerFormat : nullptr);
    }
    // Held-back rows are written once; afterwards Write sends each row straight to Put.
    heldBack.clear();
    heldBackHeading.clear();
  }
};

TSheetWriter::TSheetWriter(std::string_view sheetName, const std::vector<std::string>& header,
                           std::vector<bool> numeric)
    : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  s.header = header;
  s.numeric = std::move(numeric);
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) throw EXlsxWriteError("no temporary folder: " + error.message());
  std::random_device random;
  std::ostringstream name;
  // Two random values in hex make a name unlikely to clash with another writer's file.
  name << "bentcalc-" << std::hex << random() << random() << ".xlsx";
  s.file = folder / name.str();
  s.tmpdir = PathText(folder);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The library keeps this pointer, so tmpdir lives in TState as long as the workbook does.
  options.tmpdir = s.tmpdir.data();
  const std::string file = PathText(s.file);
  s.workbook = workbook_new_opt(file.c_str(), &options);
  if (s.workbook == nullptr) throw EXlsxWriteError("the workbook could not be started");
  // The same rows give the same bytes on every platform and at every time:
  // the document is dated as its zip entries are, 1980-01-01.
  lxw_doc_properties properties{};
  properties.created = 315532800;
  workbook_set_properties(s.workbook, &properties);
  const std::string sheet(sheetName);
  s.sheet = workbook_add_worksheet(s.workbook, sheet.c_str());
  // A throwing constructor never runs the destructor, so the workbook is closed and its file
  // removed here.
  if (s.sheet == nullptr) {
    workbook_close(s.workbook);
    std::filesystem::remove(s.file, error);
    throw EXlsxWriteError("the sheet '" + sheet + "' could not be added");
  }
  // Printed on A4 across, one page wide, the header on every page.
  worksheet_set_landscape(s.sheet);
  worksheet_set_paper(s.sheet, 9);
  worksheet_fit_to_pages(s.sheet, 1, 0);
  worksheet_repeat_rows(s.sheet, 0, 0);
  // Bold is used for the header and for every row written through WriteHeadingRow.
  s.headerFormat = workbook_add_format(s.workbook);
  format_set_bold(s.headerFormat);
}

TSheetWriter::~TSheetWriter() {
  // The workbook is still set only when Finish was not reached; the half-made file is closed and
  // removed.
  if (state_->workbook != nullptr) {
    workbook_close(state_->workbook);
    std::error_code ignored;
    std::filesystem::remove(state_->file, ignored);
  }
}

void TSheetWriter::WriteRow(const std::vector<std::string>& cells) {
  Write(cells, false);
}

void TSheetWriter::WriteHeadingRow(const std::vector<std::string>& cells) {
  Write(cells, true);
}

void TSheetWriter::Write(const std::vector<std::string>& cells, bool heading) {
  TState& s = *state_;
  // Rows already written and those still held back both count, so the limit holds before Start as
  // well.
  if (s.row + s.heldBack.size() > kMaxRows) {
    throw EXlsxWriteError("more than 1,048,575 rows, which no sheet holds");
  }
  if (!s.started) {
    s.heldBack.push_back(cells);
    s.heldBackHeading.push_back(heading);
    // Reaching kMeasuredRows held-back rows sets the widths and flushes them all.
    if (s.heldBack.size() >= kMeasuredRows) s.Start();
    return;
  }
  s.Put(cells, heading ? s.headerFormat : nullptr);
}

std::string TSheetWriter::Finish() {
  TState& s = *state_;
  // With fewer rows than kMeasuredRows, the widths come from every row written.
  if (!s.started) s.Start();
  const lxw_error error = workbook_close(s.workbook);
  // Cleared before anything can throw, so the destructor never closes the workbook a second time.
  s.workbook = nullptr;
  std::error_code ignored;
  if (error != LXW_NO_ERROR) {
    std::filesystem::remove(s.file, ignored);
    throw EXlsxWriteError(std::string("the workbook could not be written: ") + lxw_strerror(error));
  }
  std::ifstream in(s.file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A stream that reached its end still counts as read; the temporary file is removed whether or
  // not reading succeeded.
  const bool read = in.good() || in.eof();
  in.close();
  std::filesystem::remove(s.file, ignored);
  if (!read) throw EXlsxWriteError("the workbook's temporary file could not be read back");
  return std::move(bytes).str();
}
