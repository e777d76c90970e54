/*
 * Implements the list outputs: CSV written straight to a stream, CSV gathered in a string stream
 * and written to its file in one step at Finish, and a one-sheet workbook whose writer exists only
 * where BENTCALC_HAVE_XLSX_WRITER is defined. Start must come before any Row, and Finish after the
 * last one. The workbook output keeps its first failure in error_, skips later rows once it is
 * set, and reports it at Finish, so Good turns false without an exception escaping.
 */
#include "cli/list_output.h"

#include "cli/exit_status.h"
#include "common/text_util.h"
#include "drawing/template_file.h"
#ifdef BENTCALC_HAVE_XLSX_WRITER
#include "xlsx/writer/sheet_writer.h"
#endif

// The writer is made here rather than in the constructor because the line break is known only now;
// Row before Start would use an empty optional. The byte-order mark precedes the header record.
void TCsvOutput::Start(const std::vector<TOutputColumn>& columns, const std::string& lineBreak) {
  writer_.emplace(out_, lineBreak);
  std::vector<std::string> header;
  header.reserve(columns.size());
  for (const TOutputColumn& column : columns) header.push_back(column.csvHeader);
  writer_->WriteByteOrderMark();
  writer_->WriteRecord(header);
}

int TCsvOutput::Finish(std::ostream& err) {
  return CheckOutput(out_, err, ExitCode(TExitStatus::Ok));
}

namespace {

// A template-file error from the atomic write becomes one line on err and OutputError; nothing is
// thrown past here.
int WriteFile(const std::string& path, std::string_view bytes, std::ostream& err) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const ETemplateFile& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::OutputError);
  }
  return ExitCode(TExitStatus::Ok);
}

}  // namespace

// When the buffered CSV failed, path_ is never written and CheckOutput judges the string stream
// instead; otherwise the whole collected text becomes the file.
int TCsvFileOutput::Finish(std::ostream& err) {
  if (!csv_.Good()) return CheckOutput(text_, err, ExitCode(TExitStatus::Ok));
  return WriteFile(path_, text_.view(), err);
}

#ifdef BENTCALC_HAVE_XLSX_WRITER
struct TWorkbookOutput::TWriter {
  std::unique_ptr<TSheetWriter> sheet;
};
#else
struct TWorkbookOutput::TWriter {};
#endif

TWorkbookOutput::TWorkbookOutput(std::string path, std::string sheetName)
    : path_(std::move(path)), sheetName_(std::move(sheetName)) {}

// Defined here, where TWriter is complete, so that the unique_ptr can destroy it.
TWorkbookOutput::~TWorkbookOutput() = default;

void TWorkbookOutput::Start(const std::vector<TOutputColumn>& columns, const std::string&) {
#ifdef BENTCALC_HAVE_XLSX_WRITER
  std::vector<std::string> header;
  std::vector<bool> numeric;
  for (const TOutputColumn& column : columns) {
    header.push_back(column.workbookHeader);
    numeric.push_back(column.numeric);
  }
  try {
    // If the sheet writer's constructor throws, writer_ holds a null sheet; this is sound only
    // because Row and Finish test error_ before touching it.
    writer_ = std::make_unique<TWriter>();
    writer_->sheet = std::make_unique<TSheetWriter>(sheetName_, header, std::move(numeric));
  } catch (const EXlsxWriteError& e) {
    error_ = e.what();
  }
#else
  (void)columns;
  // Without the writer, Start only records why: Row then does nothing, Good is false, and Finish
  // reports NoPdfWriter.
  error_ = "this build writes no workbooks (built without libxlsxwriter)";
#endif
}

void TWorkbookOutput::Row(const std::vector<std::string>& cells) {
#ifdef BENTCALC_HAVE_XLSX_WRITER
  if (!error_.empty()) return;
  try {
    writer_->sheet->WriteRow(cells);
  } catch (const EXlsxWriteError& e) {
    error_ = e.what();
  }
#else
  (void)cells;
#endif
}

int TWorkbookOutput::Finish(std::ostream& err) {
#ifdef BENTCALC_HAVE_XLSX_WRITER
  std::string bytes;
  if (error_.empty()) {
    try {
      // The sheet writer yields the workbook's bytes whole, and only after that is the file
      // written, so a failure here leaves no file.
      bytes = writer_->sheet->Finish();
    } catch (const EXlsxWriteError& e) {
      error_ = e.what();
    }
  }
  if (error_.empty()) return WriteFile(path_, bytes, err);
  err << "bentcalc-cli: cannot write '" << path_ << "': " << error_ << '\n';
  return ExitCode(TExitStatus::OutputError);
#else
  err << "bentcalc-cli: cannot write '" << path_ << "': " << error_ << '\n';
  return ExitCode(TExitStatus::NoPdfWriter);
#endif
}

// Only the last five characters are compared, in any ASCII case: "LIST.XLSX" matches, "list.xls"
// does not.
bool IsWorkbookName(std::string_view path) {
  return path.size() >= 5 && EqualsIgnoringAsciiCase(path.substr(path.size() - 5), ".xlsx");
}

std::unique_ptr<IListOutput> ListFileOutput(const std::string& path, const std::string& sheetName) {
  if (IsWorkbookName(path)) return std::make_unique<TWorkbookOutput>(path, sheetName);
  return std::make_unique<TCsvFileOutput>(path);
}
