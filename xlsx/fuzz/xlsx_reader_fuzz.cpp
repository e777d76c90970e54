// libFuzzer target of the workbook reader. The last input byte picks how the
// rest is fed (in one piece or in pieces of a size) and which sheet is
// opened; the rest is the file. The zip's CRC checks are off, so that
// mutations reach the XML. The reader must give the same rows or the same
// failure however the bytes arrive, fail only with EXlsxError and a message
// fit to print, and hold its bounds on what it returns: rows numbered upwards
// within the grid, cells within its columns, texts within 32,767 characters
// of UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "xlsx/workbook.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const TUtf8Character c = FirstValidUtf8Character(text);
    if (c.code == kReplacementCharacter && !text.starts_with("\xEF\xBF\xBD")) return false;
    text.remove_prefix(c.size);
  }
  return true;
}

// Hands out the bytes piece by piece.
class TPieces : public std::streambuf {
 public:
  TPieces(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (at_ >= bytes_.size()) return traits_type::eof();
    const std::size_t n = std::min(piece_, bytes_.size() - at_);
    char* first = const_cast<char*>(bytes_.data() + at_);
    setg(first, first, first + n);
    at_ += n;
    return traits_type::to_int_type(*first);
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// The reading as text: the rows, or the failure.
std::string Describe(std::istream& in, int sheetChoice) {
  std::string text;
  try {
    TWorkbook book(in, false);
    std::string sheet;
    const auto& sheets = book.Sheets();
    if (sheetChoice > 0 && !sheets.empty()) sheet = sheets[sheetChoice % sheets.size()].name;
    TSheetReader reader = book.OpenSheet(sheet);
    Check(IsUtf8(reader.Name()), "the sheet's name in UTF-8");
    TSheetRow row;
    long last = 0;
    while (reader.ReadRow(row)) {
      Check(row.number > last && row.number <= kMaxSheetRows, "rows numbered upwards in the grid");
      Check(!row.cells.empty() && row.cells.size() <= kMaxSheetColumns, "cells within the grid");
      Check(!row.cells.back().empty(), "no empty cells at a row's end");
      last = row.number;
      text += std::to_string(row.number);
      for (const std::string& cell : row.cells) {
        Check(IsUtf8(cell), "cells in UTF-8");
        std::size_t characters = 0;
        for (char c : cell) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        Check(characters <= kMaxTextCharacters, "texts within the bound");
        text += '\t' + cell;
      }
      text += '\n';
    }
    text += "hidden " + std::to_string(reader.HiddenRows());
  } catch (const EXlsxError& e) {
    const std::string message = e.what();
    Check(!message.empty() && IsUtf8(message), "a message in UTF-8");
    Check(std::none_of(message.begin(), message.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
          "a message of one line");
    Check(message.size() <= 1000, "a short message");
    text = "error " + std::to_string(static_cast<int>(e.Kind())) + ": " + message;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[size - 1];
  const std::string_view bytes(reinterpret_cast<const char*>(data), size - 1);
  std::istringstream whole{std::string(bytes)};
  const std::string once = Describe(whole, control >> 4);
  TPieces pieces(bytes, 1 + (control & 0x0F) * 37);
  std::istream piecewise(&pieces);
  Check(Describe(piecewise, control >> 4) == once, "the same reading in pieces");
  return 0;
}
