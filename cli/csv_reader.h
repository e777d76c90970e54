#pragma once

#include <array>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

// A file that is not CSV: what is wrong and the line (1-based) where it is.
class ECsvError : public std::runtime_error {
 public:
  ECsvError(long line, const std::string& what) : std::runtime_error(what), line_(line) {}
  long Line() const noexcept { return line_; }

 private:
  long line_;
};

// Reads RFC 4180 records one at a time from a UTF-8 stream: a byte-order mark
// at the start is skipped; cells are separated by commas; a quoted cell may
// hold commas, line breaks and doubled quotes; records end at CR LF, LF or a
// lone CR, and the last one may end at the end of the input. Empty lines hold
// no record and are skipped. Everything else throws ECsvError: a quote inside
// an unquoted cell, anything but a separator after a closing quote, a quoted
// cell left open at the end of the input, bytes that are not UTF-8, a cell of
// more than kMaxCellBytes, a record of more than kMaxCells cells or of cells
// of more than kMaxRecordBytes together (all found while reading, so that a
// record never holds more than they allow), a NUL byte in a cell.
class TCsvReader {
 public:
  static constexpr std::size_t kMaxCellBytes = 64 * 1024;  // a quoted cell without its quotes
  static constexpr std::size_t kMaxCells = 10000;
  // The bytes of a record's cells together: a list's row is a few hundred.
  static constexpr std::size_t kMaxRecordBytes = 1 << 20;

  explicit TCsvReader(std::istream& in);

  // Reads the next record into cells (replacing their contents); false at the
  // end of the input.
  bool ReadRecord(std::vector<std::string>& cells);

  // The line on which the record last read starts.
  long RecordLine() const { return recordLine_; }

  // The line break that ended the first record ("\r\n", "\n" or "\r"); empty
  // while none has been read.
  const std::string& LineBreak() const { return lineBreak_; }

 private:
  static constexpr int kEnd = -1;

  int Peek();
  int Get();  // the next byte, checked as UTF-8; kEnd at the end
  bool AtLineBreak();
  void ReadLineBreak();          // consumes CR LF, LF or CR and counts the line
  bool Fill(std::size_t count);  // buffers at least count bytes if the input has them
  void CheckUtf8(unsigned char byte);
  // Appends the buffered run of plain bytes that follows (none inside a UTF-8
  // character), at most as many as the cell and the record have room for; the
  // byte after it is for the byte-by-byte reading to judge.
  void TakePlainRun(const std::array<bool, 256>& plain, std::string& cell,
                    std::size_t& recordBytes);

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  long line_ = 1;
  long recordLine_ = 0;
  std::string lineBreak_;
  // UTF-8 check: continuation bytes still due and the range of the next one.
  int utf8Due_ = 0;
  unsigned char utf8Low_ = 0x80;
  unsigned char utf8High_ = 0xBF;
};
