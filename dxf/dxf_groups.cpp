/*
 * Splits the bytes of an ASCII DXF, fed in pieces, into lines, and pairs each code line with the
 * value line after it. Feed holds back the first bytes until enough have come to refuse a binary
 * DXF or a DWG. Take then cuts lines at LF, checking for NUL bytes, lone CRs and the line bound.
 * Line turns each whole line into a pending code or, with the code before it, into a group for the
 * sink. Finish reads a last line that lacks its LF and refuses a code left without its value.
 */
#include "dxf/dxf_groups.h"

#include <algorithm>
#include <charconv>

#include "common/text_util.h"
#include "dxf/dxf_text.h"

namespace {

// Enough of the start to tell a binary DXF ("AutoCAD Binary DXF") and a DWG
// ("AC1015" and the like) from text.
constexpr std::size_t kHeadBytes = 22;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

constexpr std::string_view kSaveAsAscii = "save the drawing as ASCII DXF and read that";

}  // namespace

void TDxfGroupReader::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  any_ = true;
  if (!sniffed_) {
    // Only as many bytes as the head still lacks go into it; the rest of the piece is taken after
    // the sniff, so the head's bytes are read first.
    const std::size_t take = std::min(bytes.size(), kHeadBytes - head_.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < kHeadBytes) return;
    Sniff();
  }
  Take(bytes);
}

void TDxfGroupReader::Finish() {
  if (!any_) throw EDxfFile(TDxfFault::Empty, "is empty");
  // A file shorter than the head is sniffed here, on whatever bytes came.
  if (!sniffed_) Sniff();
  if (!line_.empty()) {
    std::string last;
    // Swapped out so that line_ is left empty for any later call.
    last.swap(line_);
    Line(last);
  }
  if (code_) {
    throw EDxfFile(TDxfFault::Malformed, "ends at line " + std::to_string(codeLine_) +
                                             " with the group code " + std::to_string(*code_) +
                                             " and no value: the file is cut short");
  }
}

void TDxfGroupReader::Sniff() {
  sniffed_ = true;
  std::string head;
  head.swap(head_);
  std::string_view text = head;
  // The BOM is dropped from the bytes passed on as well, so it never reaches the first code line.
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  if (text.starts_with("AutoCAD Binary DXF")) {
    throw EDxfFile(TDxfFault::Binary, "is a binary DXF: " + std::string(kSaveAsAscii));
  }
  // A DWG starts with its version, "AC" and digits ("AC1015", "AC2.10").
  if (text.size() >= 3 && text.starts_with("AC") && IsAsciiDigit(text[2])) {
    throw EDxfFile(TDxfFault::Dwg, "is a DWG drawing, not a DXF: " + std::string(kSaveAsAscii));
  }
  Take(text);
}

void TDxfGroupReader::Take(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    const std::size_t nul = part.find('\0');
    // A CR followed by anything but LF: the file ends its lines with CR
    // alone. Told where the byte after it falls within the line's bound, so
    // that the file fed whole or in pieces fails alike.
    std::size_t follower = std::string_view::npos;
    // A CR ended the previous piece, so this piece's first byte is the one after it; an empty part
    // here means an LF came next, a CR LF split between two pieces.
    if (!part.empty() && line_.ends_with('\r')) {
      follower = line_.size();
    } else if (const std::size_t cr = part.find('\r');
               cr != std::string_view::npos && cr + 1 < part.size()) {
      follower = line_.size() + cr + 1;
    }
    // Whichever comes first in the line.
    if (nul != std::string_view::npos && !(follower < line_.size() + nul)) {
      throw EDxfFile(TDxfFault::NotText, "holds a NUL byte at line " + std::to_string(lines_ + 1) +
                                             ": it is no ASCII DXF; " + std::string(kSaveAsAscii));
    }
    // npos never passes. A follower at or past the bound lies in a line that the next check
    // refuses as too long, just as it would be refused if the line were fed whole.
    if (follower < kMaxDxfLineBytes) {
      throw EDxfFile(TDxfFault::NotText,
                     "ends its lines with CR alone (as old Mac programs wrote them) at line " +
                         std::to_string(lines_ + 1) +
                         ": save it with CR LF or LF line ends and read that");
    }
    if (line_.size() + part.size() > kMaxDxfLineBytes) {
      throw EDxfFile(TDxfFault::NotText, "has a line longer than " +
                                             std::to_string(kMaxDxfLineBytes) + " bytes at line " +
                                             std::to_string(lines_ + 1) + ": it is no ASCII DXF");
    }
    line_.append(part);
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    std::string whole;
    whole.swap(line_);
    Line(whole);
  }
}

void TDxfGroupReader::Line(std::string_view line) {
  ++lines_;
  // One CR before the LF is dropped, so CR LF files read like LF ones.
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (code_) {
    const TDxfGroup group{*code_, std::string(line), codeLine_};
    // Cleared before the sink runs, so that the next line is read as a code.
    code_.reset();
    sink_(group);
    return;
  }
  const std::string_view digits = Trim(line, " \t");
  int code = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // The whole trimmed line must be the integer: an empty line or "10x" is refused.
  if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size()) {
    if (lines_ == 1) {
      throw EDxfFile(TDxfFault::NotDxf, "is not a DXF drawing: its first line " + DxfQuoted(line) +
                                            " is no group code");
    }
    throw EDxfFile(TDxfFault::Malformed,
                   "has no group code at line " + std::to_string(lines_) + ": " + DxfQuoted(line));
  }
  code_ = code;
  codeLine_ = lines_;
}
