#include "cli/csv_reader.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// The bytes a cell takes in runs, without a look at each: ASCII but NUL, the
// quote, CR and LF, and outside quotes the comma.
constexpr std::array<bool, 256> PlainBytes(bool quoted) {
  std::array<bool, 256> plain{};
  for (int c = 1; c < 0x80; ++c) {
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\r' && c != '\n' && (quoted || c != ',');
  }
  return plain;
}
constexpr std::array<bool, 256> kQuotedPlain = PlainBytes(true);
constexpr std::array<bool, 256> kUnquotedPlain = PlainBytes(false);

}  // namespace

TCsvReader::TCsvReader(std::istream& in) : in_(in), buffer_(kBufferSize) {}

bool TCsvReader::Fill(std::size_t count) {
  if (end_ - pos_ >= count) return true;
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
            buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
  end_ -= pos_;
  pos_ = 0;
  while (end_ < count && in_) {
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
    end_ += static_cast<std::size_t>(in_.gcount());
  }
  return end_ >= count;
}

int TCsvReader::Peek() {
  if (pos_ == end_ && !Fill(1)) return kEnd;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int TCsvReader::Get() {
  const int c = Peek();
  if (c == kEnd) {
    if (utf8Due_ > 0) throw ECsvError(line_, "the input ends inside a UTF-8 character");
    return kEnd;
  }
  ++pos_;
  CheckUtf8(static_cast<unsigned char>(c));
  return c;
}

void TCsvReader::CheckUtf8(unsigned char byte) {
  if (utf8Due_ > 0) {
    if (byte < utf8Low_ || byte > utf8High_) throw ECsvError(line_, "the text is not UTF-8");
    --utf8Due_;
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    return;
  }
  if (byte < 0x80) return;
  // Leading bytes, with the narrowed range of the first continuation byte that
  // keeps out overlong forms, surrogates and code points beyond U+10FFFF.
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Due_ = 1;
  } else if (byte == 0xE0) {
    utf8Due_ = 2;
    utf8Low_ = 0xA0;
  } else if (byte == 0xED) {
    utf8Due_ = 2;
    utf8High_ = 0x9F;
  } else if (byte >= 0xE1 && byte <= 0xEF) {
    utf8Due_ = 2;
  } else if (byte == 0xF0) {
    utf8Due_ = 3;
    utf8Low_ = 0x90;
  } else if (byte >= 0xF1 && byte <= 0xF3) {
    utf8Due_ = 3;
  } else if (byte == 0xF4) {
    utf8Due_ = 3;
    utf8High_ = 0x8F;
  } else {
    throw ECsvError(line_, "the text is not UTF-8");
  }
}

bool TCsvReader::AtLineBreak() {
  const int c = Peek();
  return c == '\n' || c == '\r';
}

void TCsvReader::ReadLineBreak() {
  const int c = Get();
  const bool pair = c == '\r' && Peek() == '\n';
  if (pair) Get();
  if (lineBreak_.empty()) lineBreak_ = pair ? "\r\n" : std::string(1, static_cast<char>(c));
  ++line_;
}

void TCsvReader::TakePlainRun(const std::array<bool, 256>& plain, std::string& cell,
                              std::size_t& recordBytes) {
  // Inside a character the next byte must be checked on its own.
  if (utf8Due_ > 0) return;
  const std::size_t room = std::min(kMaxCellBytes - cell.size(), kMaxRecordBytes - recordBytes);
  const char* const begin = buffer_.data() + pos_;
  const char* const limit = begin + std::min(end_ - pos_, room);
  const char* p = begin;
  while (p < limit && plain[static_cast<unsigned char>(*p)]) ++p;
  const auto taken = static_cast<std::size_t>(p - begin);
  cell.append(begin, taken);
  recordBytes += taken;
  pos_ += taken;
}

bool TCsvReader::ReadRecord(std::vector<std::string>& cells) {
  if (!started_) {
    started_ = true;
    // The byte-order mark: only a whole one at the very start is skipped.
    if (Fill(3) && buffer_[pos_] == '\xEF' && buffer_[pos_ + 1] == '\xBB' &&
        buffer_[pos_ + 2] == '\xBF') {
      pos_ += 3;
    }
  }

  while (AtLineBreak()) ReadLineBreak();
  if (Peek() == kEnd) {
    cells.clear();
    Get();  // reports a UTF-8 character cut off by the end
    return false;
  }
  recordLine_ = line_;
  std::size_t recordBytes = 0;
  // The cells' strings are reused from record to record, their room with them.
  std::size_t count = 0;

  while (true) {
    if (count == kMaxCells) {
      throw ECsvError(recordLine_, "the row has more than " + std::to_string(kMaxCells) + " cells");
    }
    if (count == cells.size()) cells.emplace_back();
    std::string& cell = cells[count++];
    cell.clear();
    const long opened = line_;
    // One byte the slow way, every limit and check in the order of the bytes.
    const auto append = [&](int c) {
      if (cell.size() == kMaxCellBytes) {
        throw ECsvError(opened,
                        "a cell is longer than " + std::to_string(kMaxCellBytes) + " bytes");
      }
      if (recordBytes == kMaxRecordBytes) {
        throw ECsvError(recordLine_, "the row's cells are longer than " +
                                         std::to_string(kMaxRecordBytes) + " bytes together");
      }
      // No text holds one, and C strings would end at it.
      if (c == 0) throw ECsvError(line_, "a cell holds a NUL byte");
      cell += static_cast<char>(c);
      ++recordBytes;
    };
    if (Peek() == '"') {
      Get();
      while (true) {
        TakePlainRun(kQuotedPlain, cell, recordBytes);
        const int c = Get();
        if (c == kEnd) throw ECsvError(opened, "a quoted cell is not closed");
        if (c == '"') {
          if (Peek() != '"') break;
          Get();
          append('"');
        } else {
          append(c);
          if (c == '\n' || (c == '\r' && Peek() != '\n')) ++line_;
        }
      }
      const int next = Peek();
      if (next != ',' && next != '\n' && next != '\r' && next != kEnd) {
        throw ECsvError(line_, "a closing quote is followed by more text in its cell");
      }
    } else {
      while (true) {
        TakePlainRun(kUnquotedPlain, cell, recordBytes);
        const int c = Peek();
        if (c == ',' || c == '\n' || c == '\r' || c == kEnd) break;
        if (c == '"') throw ECsvError(line_, "a quote inside a cell that does not begin with one");
        append(Get());
      }
    }

    const int c = Peek();
    if (c == ',') {
      Get();
      continue;
    }
    cells.resize(count);
    if (c == kEnd) {
      Get();
      return true;
    }
    ReadLineBreak();
    return true;
  }
}
