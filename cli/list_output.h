#pragma once

// Where a cutting list's results go: CSV to a stream (the bytes the tool has
// always written) or to a file, or a workbook file (.xlsx), each file written
// through the safe writer once complete.

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_writer.h"

// An output column: its header in a CSV (the input's own text, or the
// tool's name in the header's language), in a workbook (Chinese with English
// and the unit for the tool's columns), and whether its cells are numbers.
struct TOutputColumn {
  std::string csvHeader;
  std::string workbookHeader;
  bool numeric = false;
};

class IListOutput {
 public:
  virtual ~IListOutput() = default;
  // The header; a CSV's records end with lineBreak.
  virtual void Start(const std::vector<TOutputColumn>& columns, const std::string& lineBreak) = 0;
  virtual void Row(const std::vector<std::string>& cells) = 0;
  // False once a write has failed: the run stops there.
  virtual bool Good() const = 0;
  // Completes the output: 0, or 74 with one line on err.
  virtual int Finish(std::ostream& err) = 0;
  // Ends a run that failed: what a stream has is flushed, no file is written.
  virtual void Abandon() {}
};

// CSV with a byte-order mark and the given line break.
class TCsvOutput : public IListOutput {
 public:
  explicit TCsvOutput(std::ostream& out) : out_(out) {}
  void Start(const std::vector<TOutputColumn>& columns, const std::string& lineBreak) override;
  void Row(const std::vector<std::string>& cells) override { writer_->WriteRecord(cells); }
  bool Good() const override { return static_cast<bool>(out_); }
  int Finish(std::ostream& err) override;
  void Abandon() override { out_.flush(); }

 private:
  std::ostream& out_;
  std::optional<TCsvWriter> writer_;
};

// The same CSV into a file (held until Finish, then written atomically).
class TCsvFileOutput : public IListOutput {
 public:
  explicit TCsvFileOutput(std::string path) : path_(std::move(path)), csv_(text_) {}
  void Start(const std::vector<TOutputColumn>& columns, const std::string& lineBreak) override {
    csv_.Start(columns, lineBreak);
  }
  void Row(const std::vector<std::string>& cells) override { csv_.Row(cells); }
  bool Good() const override { return csv_.Good(); }
  int Finish(std::ostream& err) override;

 private:
  std::string path_;
  std::ostringstream text_;
  TCsvOutput csv_;
};

// A workbook of one sheet, made by the xlsx writer where the build has it
// (BENTCALC_HAVE_XLSX_WRITER); elsewhere Start fails and Finish says so
// (status 69).
class TWorkbookOutput : public IListOutput {
 public:
  TWorkbookOutput(std::string path, std::string sheetName);
  ~TWorkbookOutput() override;
  void Start(const std::vector<TOutputColumn>& columns, const std::string& lineBreak) override;
  void Row(const std::vector<std::string>& cells) override;
  bool Good() const override { return error_.empty(); }
  int Finish(std::ostream& err) override;

 private:
  struct TWriter;
  std::string path_;
  std::string sheetName_;
  std::unique_ptr<TWriter> writer_;
  std::string error_;
};

// Whether a results file's name asks for a workbook (.xlsx, either case).
bool IsWorkbookName(std::string_view path);

// The output of --output FILE: a workbook for .xlsx, else CSV.
std::unique_ptr<IListOutput> ListFileOutput(const std::string& path, const std::string& sheetName);
