/*
 * Reads an .xlsx workbook from a stream and hands out one worksheet's rows as texts, each shown
 * the way its number format shows it. The TWorkbook constructor reads the whole file within a size
 * bound and names common wrong files by their first bytes or their contents. It then follows the
 * package relationships to the workbook part, the sheet list, the shared strings and the cell
 * styles. OpenSheet picks a sheet, extracts its part into a TSheetReader state that shares the
 * strings and styles, and reads the merged ranges before the scanner starts. ReadRow then walks
 * the sheet data row by row, blanking merged cells and skipping hidden and empty rows; every
 * failure is an EXlsxError carrying its kind.
 */
#include "xlsx/workbook.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "common/text_util.h"
#include "common/utf8.h"
#include "xlsx/xml_scan.h"
#include "xlsx/zip_archive.h"

namespace {

using TKind = EXlsxError::TKind;

// The one place an EXlsxError is thrown, so each failure carries a kind the caller can branch on.
[[noreturn]] void Throw(TKind kind, const std::string& what) {
  throw EXlsxError(kind, what);
}

// Prefixes every refusal of a non-workbook so that the messages read alike.
[[noreturn]] void NotAWorkbook(const std::string& what) {
  Throw(TKind::NotAWorkbook, "not a workbook (.xlsx): " + what);
}

// A text fit for a message: UTF-8, no control characters, at most 60 bytes.
std::string Shown(std::string_view text) {
  // Cuts at 60 bytes before ValidUtf8 makes the text valid, then turns control bytes into '?' so
  // that a message stays on one line. The ellipsis is added only when the original text was longer
  // than 60 bytes.
  std::string shown = ValidUtf8(text.substr(0, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text.size() > 60 ? shown + "..." : shown;
}

// Reads in 64 KiB chunks and checks the bound before appending, so no more than kMaxWorkbookBytes
// is ever held. The last short read ends the loop by setting eof, and only bad() counts as a read
// failure.
std::string ReadAll(std::istream& in) {
  std::string bytes;
  std::array<char, 1 << 16> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (bytes.size() + got > kMaxWorkbookBytes) {
      Throw(TKind::TooLarge,
            "the file is larger than the reader's " + std::to_string(kMaxWorkbookBytes) + " bytes");
    }
    bytes.append(buffer.data(), got);
  }
  if (in.bad()) Throw(TKind::Damaged, "the file could not be read");
  return bytes;
}

// Builds the ASCII text as UTF-16 with the low byte first by following each character with a zero
// byte, so "Ab" is searched as 'A', 0, 'b', 0.
bool ContainsUtf16(std::string_view bytes, std::string_view ascii) {
  std::string wide;
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return bytes.find(wide) != std::string_view::npos;
}

// What a file that is no zip archive is, by its first bytes.
[[noreturn]] void RefuseNonZip(std::string_view bytes) {
  // The checks run from most to least specific: empty, then the signature checked below, then
  // text, then any other binary file.
  if (bytes.empty()) NotAWorkbook("the file is empty");
  if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    if (ContainsUtf16(bytes, "EncryptedPackage")) {
      NotAWorkbook("an encrypted workbook (saved with a password); save it without one");
    }
    NotAWorkbook("an Excel 97-2003 workbook (.xls) or another OLE document; save it as .xlsx");
  }
  // Up to 4096 bytes with no zero byte are taken as text; a leading marker is dropped, blanks are
  // trimmed, and a leading '<' is taken as markup.
  const std::string_view head = bytes.substr(0, 4096);
  if (head.find('\0') == std::string_view::npos) {
    std::string_view text = head;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text = Trim(text, " \t\r\n");
    if (text.starts_with("<")) NotAWorkbook("an XML or HTML file, not a zip archive");
    NotAWorkbook("a text file (a CSV saved under the name .xlsx?), not a zip archive");
  }
  NotAWorkbook("no zip archive");
}

// A part's folder ("xl/" of "xl/workbook.xml").
std::string FolderOf(std::string_view part) {
  // Returns an empty folder when there is no slash, so the package root "" maps to "_rels/.rels"
  // in ReadRelationships.
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A relationship's target as a part name: absolute from the package's root,
// or relative to the source's folder with ".." resolved.
std::string ResolveTarget(std::string_view folder, std::string_view target) {
  // A target starting with a slash counts from the root, and other targets from the source's
  // folder. For example, "worksheets/sheet1.xml" from "xl/" gives "xl/worksheets/sheet1.xml".
  // Empty and "." segments are dropped, and a ".." above the root is dropped rather than refused.
  std::string path = target.starts_with("/") ? std::string(target.substr(1))
                                             : std::string(folder) + std::string(target);
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Looping while at is at most the size lets the last segment, which has no slash after it, be
  // taken too.
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string piece = path.substr(at, slash - at);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    at = slash + 1;
  }
  std::string resolved;
  for (const std::string& piece : parts) resolved += (resolved.empty() ? "" : "/") + piece;
  return resolved;
}

// One Relationship element, with its target already resolved to a part name.
struct TRelationship {
  std::string id;
  std::string type;  // its last segment: officeDocument, worksheet, sharedStrings, styles
  std::string target;
};

// The relationships of a part (transitional or strict: the types are told by
// their last segment).
std::vector<TRelationship> ReadRelationships(const TZipArchive& zip, std::string_view part) {
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels". A part without relationships gives
  // an empty list, not an error.
  const std::string relsName =
      FolderOf(part) + "_rels/" + std::string(part.substr(FolderOf(part).size())) + ".rels";
  std::vector<TRelationship> relationships;
  const TZipEntry* entry = zip.Find(relsName);
  if (entry == nullptr) return relationships;
  const std::string xml = zip.Extract(*entry);
  TXmlScanner scan(xml, relsName);
  const std::string folder = FolderOf(part);
  for (TXmlScanner::TToken t; (t = scan.Next()) != TXmlScanner::TToken::Done;) {
    if (t != TXmlScanner::TToken::Start || scan.Name() != "Relationship") continue;
    TRelationship r;
    std::string type, mode;
    scan.Attribute("Id", r.id);
    scan.Attribute("Type", type);
    scan.Attribute("Target", r.target);
    // External targets name no part of the package and are left out.
    if (scan.Attribute("TargetMode", mode) && mode == "External") continue;
    // rfind gives npos when there is no slash, and npos + 1 is 0, so such a type is kept whole.
    r.type = type.substr(type.rfind('/') + 1);
    r.target = ResolveTarget(folder, r.target);
    relationships.push_back(std::move(r));
    // Bounds the list by the archive's entry bound, so a crafted .rels cannot grow it without
    // limit.
    if (relationships.size() > TZipArchive::kMaxEntries) {
      Throw(TKind::TooLarge, "the part '" + relsName +
                                 "' has more relationships than the "
                                 "archive's bound of entries");
    }
  }
  return relationships;
}

// Excel writes characters XML cannot hold as _xHHHH_ (and a literal "_x" as
// _x005F_x).
void DecodeXString(std::string& text) {
  // Each _x followed by four hex digits and an underscore becomes that code point, for example
  // _x000D_ becoming a carriage return, and _x005F_x becomes "_x". Sequences whose digits do not
  // parse are copied byte by byte.
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "_x") == 0 && at + 7 <= text.size() && text[at + 6] == '_') {
      std::uint32_t code = 0;
      const char* first = text.data() + at + 2;
      const auto [end, error] = std::from_chars(first, first + 4, code, 16);
      if (error == std::errc() && end == first + 4) {
        AppendUtf8(out, code);
        at += 7;
        continue;
      }
    }
    out += text[at++];
  }
  text = std::move(out);
}

// Counts every byte that is not a continuation byte of the form 10xxxxxx, which is the count of
// UTF-8 characters.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The text of a shared string item or an inline string (the scanner just past
// its start tag): its <t> elements, but not those of its phonetic runs.
std::string ReadStringItem(TXmlScanner& scan) {
  // The depth at entry marks the item; the loop ends at the first End token that falls below it.
  // The texts of all <t> elements are concatenated, so rich runs join into one string. Phonetic
  // runs and run properties are skipped whole, and so is any element nested in a <t>.
  std::string text;
  const std::size_t depth = scan.Depth();
  for (;;) {
    const TXmlScanner::TToken t = scan.Next();
    if (t == TXmlScanner::TToken::Done) return text;
    if (t == TXmlScanner::TToken::End && scan.Depth() < depth) break;
    if (t != TXmlScanner::TToken::Start) continue;
    if (scan.Name() == "rPh" || scan.Name() == "phoneticPr" || scan.Name() == "rPr") {
      scan.SkipElement();
    } else if (scan.Name() == "t") {
      for (TXmlScanner::TToken u; (u = scan.Next()) != TXmlScanner::TToken::End;) {
        if (u == TXmlScanner::TToken::Text) text += scan.Text();
        if (u == TXmlScanner::TToken::Start) scan.SkipElement();
        if (u == TXmlScanner::TToken::Done) return text;
      }
      // Stops once the bytes pass four times the character bound. A UTF-8 character has at most
      // four bytes, so such a text still has more characters than the bound, and the callers
      // refuse it.
      if (text.size() > 4 * kMaxTextCharacters) break;
    }
  }
  DecodeXString(text);
  return text;
}

// General prints the shortest form, Fixed uses a set count of decimals, Date goes through
// DateText, and Text marks the "@" format.
enum class TShown { General, Fixed, Date, Text };
struct TNumberFormat {
  TShown shown = TShown::General;
  int decimals = 0;
};

// How a format code shows a number: its first section, quoted texts,
// escapes and [colour] brackets left out.
TNumberFormat ClassifyCode(std::string_view code) {
  // For example, "#,##0.000;[Red]-#,##0.000" stops at the ';' and gives Fixed with 3 decimals.
  // "[h]:mm" gives Date through its bracket. "0.0%" gives General because of the percent sign. A
  // bracket such as [Red] is dropped without effect.
  std::string plain;
  bool elapsed = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && (ToAsciiLower(inside[0]) == 'h' || ToAsciiLower(inside[0]) == 'm' ||
                              ToAsciiLower(inside[0]) == 's')) {
        elapsed = true;
      }
      i = close;
    } else {
      plain += c;
    }
  }
  if (EqualsIgnoringAsciiCase(Trim(plain), "general")) return {};
  if (Trim(plain) == "@") return {TShown::Text, 0};
  if (elapsed) return {TShown::Date, 0};
  // Any y, m, d, h or s left outside quotes and brackets makes a date, so "mm" in a code counts as
  // a date too.
  for (char c : plain) {
    const char lower = ToAsciiLower(c);
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
      return {TShown::Date, 0};
    }
  }
  // Percent, exponent and fraction formats show the number in another form, so they fall back to
  // General; so does a code with no digit placeholder.
  if (plain.find_first_of("%Ee/?") != std::string::npos) return {};
  if (plain.find_first_of("0#") == std::string::npos) return {};
  const std::size_t point = plain.find('.');
  int decimals = 0;
  if (point != std::string::npos) {
    // Decimals are the run of '0' or '#' right after the first point: "0.00#" gives 3.
    for (std::size_t i = point + 1; i < plain.size() && (plain[i] == '0' || plain[i] == '#'); ++i) {
      ++decimals;
    }
  }
  return {TShown::Fixed, decimals};
}

// Maps the built-in format ids that the code tells apart. Ids not listed, 0 among them, print as
// General.
TNumberFormat BuiltInFormat(long id) {
  switch (id) {
    case 1:
    case 3:
    case 37:
    case 38:
      return {TShown::Fixed, 0};
    case 2:
    case 4:
    case 39:
    case 40:
      return {TShown::Fixed, 2};
    case 49:
      return {TShown::Text, 0};
    default:
      break;
  }
  // 14-22 and 45-47 everywhere, 27-36 and 50-58 in the East Asian versions.
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
      (id >= 50 && id <= 58)) {
    return {TShown::Date, 0};
  }
  return {};
}

// The whole text must parse, so " 5", "5x" and "" all give the fallback.
long ParseLong(std::string_view text, long fallback) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// The result is indexed by a cell's s attribute, so only xf elements inside cellXfs are pushed;
// those of cellStyleXfs are ignored. Custom formats are looked up as each xf is met, so a numFmt
// counts only if it comes earlier in the part. An xf without numFmtId uses id 0, which is General.
std::vector<TNumberFormat> ReadStyles(const TZipArchive& zip, const std::string& part) {
  std::vector<TNumberFormat> styles;
  const TZipEntry* entry = part.empty() ? nullptr : zip.Find(part);
  if (entry == nullptr) return styles;
  const std::string xml = zip.Extract(*entry);
  TXmlScanner scan(xml, part);
  std::map<long, TNumberFormat> custom;
  bool inCellXfs = false;
  std::string value;
  for (TXmlScanner::TToken t; (t = scan.Next()) != TXmlScanner::TToken::Done;) {
    if (t == TXmlScanner::TToken::End && scan.Name() == "cellXfs") inCellXfs = false;
    if (t != TXmlScanner::TToken::Start) continue;
    if (scan.Name() == "numFmt") {
      std::string id, code;
      scan.Attribute("numFmtId", id);
      scan.Attribute("formatCode", code);
      // An id that does not parse is stored under -1, which no xf looks up, because an xf's own
      // failed parse gives 0.
      custom[ParseLong(id, -1)] = ClassifyCode(code);
    } else if (scan.Name() == "cellXfs") {
      inCellXfs = true;
    } else if (scan.Name() == "xf" && inCellXfs) {
      const long id = scan.Attribute("numFmtId", value) ? ParseLong(value, 0) : 0;
      const auto found = custom.find(id);
      styles.push_back(found != custom.end() ? found->second : BuiltInFormat(id));
      if (styles.size() > kMaxSheetCells) {
        Throw(TKind::TooLarge, "the part '" + part + "' has more cell styles than the bound");
      }
    }
  }
  return styles;
}

// Days since 1970-01-01 as a date (the proleptic Gregorian calendar).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // Shifts the count to start from a year beginning on 1 March, so that the leap day falls at a
  // year's end. It splits the count into 400-year eras of 146097 days, finds the year and day
  // within the era, and turns the day into a month and day. Months are counted from March, so
  // January and February move to the next year. Tracing z = 0: z = 719468, era 4, doe 135080, yoe
  // 369, doy 306 and mp 10 give year 1970, month 1, day 1.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Pads with zeros on the left up to width; longer numbers are left whole.
void AppendPadded(std::string& out, long long value, int width) {
  std::string digits = std::to_string(value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

// Fifteen significant digits in the shortest form, so 0.1 + 0.2, which is stored as
// 0.30000000000000004, prints as "0.3".
std::string GeneralText(double value) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 15);
  return std::string(buffer.data(), result.ptr);
}

// A serial date as text, or none outside Excel's years 1900 to 9999.
std::optional<std::string> DateText(double serial, bool date1904) {
  // The negation also refuses NaN. With no text returned, the caller prints the number in the
  // General form.
  if (!(serial >= 0 && serial < 2958466)) return std::nullopt;
  long long days = static_cast<long long>(std::floor(serial));
  // The fraction of the day is rounded to whole seconds, and a round-up to a full day carries into
  // the next date, leaving 00:00:00, so no time is printed.
  long long seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  std::string text;
  long long y = 0;
  unsigned m = 0, d = 0;
  // Day 60 is printed as the leap day that the 1900 system counts, and day 0 as day zero of
  // January 1900. Neither exists in the real calendar, so neither goes through CivilFromDays.
  if (!date1904 && days == 60) {
    // Excel's 1900 system counts a 29 February 1900 (as Lotus 1-2-3 did).
    y = 1900, m = 2, d = 29;
  } else if (!date1904 && days == 0) {
    y = 1900, m = 1, d = 0;
  } else {
    // Days from 1970-01-01: 1899-12-30 is -25569 (1899-12-31 before the 60th day); 1904-01-01 is
    // -24107.
    const long long epoch = date1904 ? -24107 : (days < 60 ? -25568 : -25569);
    CivilFromDays(days + epoch, y, m, d);
  }
  AppendPadded(text, y, 4);
  text += '-';
  AppendPadded(text, m, 2);
  text += '-';
  AppendPadded(text, d, 2);
  // A time is appended only when seconds remain, so a date at midnight prints as the date alone.
  if (seconds != 0) {
    text += ' ';
    AppendPadded(text, seconds / 3600, 2);
    text += ':';
    AppendPadded(text, seconds / 60 % 60, 2);
    text += ':';
    AppendPadded(text, seconds % 60, 2);
  }
  return text;
}

// A one-based row and a zero-based column, as the reader's cells are indexed.
struct TCellPlace {
  long row = 0;
  std::size_t column = 0;
};

// "D7" as row 7, column 3.
std::optional<TCellPlace> ParseReference(std::string_view ref) {
  // One to three letters followed by the row's digits: "D7" gives row 7, column 3. "XFE1" fails
  // through ColumnOfName, "A0" fails the row check, and "7" or "D" alone fails the letter count.
  std::size_t letters = 0;
  while (letters < ref.size() && IsAsciiLetter(ref[letters])) ++letters;
  if (letters == 0 || letters > 3 || letters == ref.size()) return std::nullopt;
  const long column = ColumnOfName(ref.substr(0, letters));
  const long row = ParseLong(ref.substr(letters), -1);
  if (column < 0 || row < 1 || row > kMaxSheetRows) return std::nullopt;
  return TCellPlace{row, static_cast<std::size_t>(column)};
}

// Inclusive bounds of a merged range, rows one-based and columns zero-based.
struct TRange {
  long top, bottom;
  std::size_t left, right;
};

}  // namespace

// Bijective base 26 with no zero digit. For 26, n = 27 gives 'A', then n = 1 gives another 'A', so
// the name is "AA".
std::string ColumnName(std::size_t column) {
  std::string name;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

// Case-insensitive. "XFD" gives 24 × 676 + 6 × 26 + 4 = 16384, the last one-based column accepted,
// so the result is 16383.
long ColumnOfName(std::string_view name) {
  if (name.empty() || name.size() > 3) return -1;
  long column = 0;
  for (char c : name) {
    if (!IsAsciiLetter(c)) return -1;
    column = column * 26 + (ToAsciiLower(c) - 'a' + 1);
  }
  return column <= static_cast<long>(kMaxSheetColumns) ? column - 1 : -1;
}

std::string CellReference(std::string_view sheet, long row, std::size_t column) {
  // A name is quoted when it is empty, starts with a digit, or holds any ASCII character other
  // than a letter, digit, '_' or '.'. Bytes of non-ASCII characters never force quotes. Inside
  // quotes an apostrophe is doubled.
  bool quote = sheet.empty() || IsAsciiDigit(sheet.front());
  for (char c : sheet) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && !IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '.') quote = true;
  }
  std::string text;
  if (quote) {
    text += '\'';
    for (char c : sheet) text += c == '\'' ? std::string("''") : std::string(1, c);
    text += '\'';
  } else {
    text = sheet;
  }
  return text + "!" + ColumnName(column) + std::to_string(row);
}

// The zip stays open for OpenSheet. sheets and sheetParts are parallel, one entry per sheet
// element, in the workbook's order.
struct TWorkbook::TParts {
  std::unique_ptr<TZipArchive> zip;
  std::vector<TSheetInfo> sheets;
  std::vector<std::string> sheetParts;  // the part of each sheet, empty if none
  bool date1904 = false;
  // Shared with every TSheetReader opened, so a reader keeps the strings and styles alive through
  // its own pointers.
  std::shared_ptr<std::vector<std::string>> sharedStrings;
  std::shared_ptr<std::vector<TNumberFormat>> styles;
};

struct TSheetReader::TState {
  std::string name;
  std::string part;
  std::string xml;
  std::optional<TXmlScanner> scan;
  std::shared_ptr<const std::vector<std::string>> sharedStrings;
  std::shared_ptr<const std::vector<TNumberFormat>> styles;
  bool date1904 = false;
  // Sorted by top row once, before reading starts, so BlankMerged can take them up in order.
  std::vector<TRange> merges;  // by top row
  // Index of the first merge whose top row has not yet been reached.
  std::size_t nextMerge = 0;
  // Merges that cover the current row or may cover a later one; those whose bottom lies above the
  // current row are dropped.
  std::vector<TRange> activeMerges;
  long hiddenRows = 0;
  // The number of the last row read; rows without an r attribute take the next number, and numbers
  // must rise.
  long lastRow = 0;
  // Cells counted across the whole sheet, hidden rows included, against kMaxSheetCells.
  std::size_t cells = 0;
  // Set at the sheetData start tag; elements before it are passed over.
  bool inData = false;
  // Once set by the end of sheetData or of the document, every later ReadRow returns false at
  // once.
  bool done = false;
  std::string value;  // scratch

  [[noreturn]] void Fail(const std::string& why) const {
    Throw(TKind::Damaged, "the sheet '" + Shown(name) + "' is damaged: " + why);
  }
  void ReadMerges();
  bool ReadRow(TSheetRow& row);
  void ReadCell(TSheetRow& row, std::size_t& nextColumn);
  void BlankMerged(TSheetRow& row);
};

// The merged ranges follow the cells in the part, so they must be known before the rows are
// streamed.
void TSheetReader::TState::ReadMerges() {
  // The ranges follow the cells; their element is found from the end.
  const std::size_t end = xml.rfind("sheetData>");
  if (end == std::string::npos) return;
  // 10 is the length of "sheetData>", so the tail scan starts right after the last occurrence of
  // that text.
  TXmlScanner tail(std::string_view(xml).substr(end + 10), part, true);
  std::string ref;
  for (TXmlScanner::TToken t; (t = tail.Next()) != TXmlScanner::TToken::Done;) {
    if (t != TXmlScanner::TToken::Start || tail.Name() != "mergeCell") continue;
    if (!tail.Attribute("ref", ref)) continue;
    const std::size_t colon = ref.find(':');
    const auto first = ParseReference(std::string_view(ref).substr(0, colon));
    // A reference without a colon is a range of one cell.
    const auto last = colon == std::string::npos
                          ? first
                          : ParseReference(std::string_view(ref).substr(colon + 1));
    if (!first || !last) Fail("a merged range '" + Shown(ref) + "' that names no cells");
    if (merges.size() >= kMaxMergedRanges) {
      Throw(TKind::TooLarge, "the sheet '" + Shown(name) + "' has more than " +
                                 std::to_string(kMaxMergedRanges) + " merged ranges");
    }
    // min and max put reversed ranges such as "B3:A1" in order.
    merges.push_back({std::min(first->row, last->row), std::max(first->row, last->row),
                      std::min(first->column, last->column),
                      std::max(first->column, last->column)});
  }
  // A stable sort keeps the file's order among ranges that share a top row.
  std::stable_sort(merges.begin(), merges.end(),
                   [](const TRange& a, const TRange& b) { return a.top < b.top; });
}

// Rows arrive with rising numbers, so each merge is taken up once its top is reached and dropped
// once its bottom is passed. Inside a merge, every cell but the top-left one is emptied. With
// A2:B3, row 2 keeps A2 and empties B2, and row 3 empties A3 and B3. Columns past the row's last
// cell are not touched.
void TSheetReader::TState::BlankMerged(TSheetRow& row) {
  while (nextMerge < merges.size() && merges[nextMerge].top <= row.number) {
    activeMerges.push_back(merges[nextMerge++]);
  }
  std::erase_if(activeMerges, [&](const TRange& r) { return r.bottom < row.number; });
  for (const TRange& r : activeMerges) {
    for (std::size_t c = r.left; c <= r.right && c < row.cells.size(); ++c) {
      if (r.top != row.number || c != r.left) row.cells[c].clear();
    }
  }
}

// The cell's column comes from its r attribute, or is the one after the previous cell; r must name
// the row being read. The value is gathered from <v> and from the inline <is>, and every other
// child is skipped, a formula among them. A formula with no cached value therefore gives an empty
// cell.
void TSheetReader::TState::ReadCell(TSheetRow& row, std::size_t& nextColumn) {
  TXmlScanner& s = *scan;
  // Counted before anything else, so even cells that hold nothing count toward the bound.
  if (++cells > kMaxSheetCells) {
    Throw(TKind::TooLarge, "the sheet '" + Shown(name) + "' has more than " +
                               std::to_string(kMaxSheetCells) + " cells");
  }
  std::size_t column = nextColumn;
  if (s.Attribute("r", value)) {
    const auto place = ParseReference(value);
    if (!place || place->row != row.number) {
      Fail("the cell '" + Shown(value) + "' in row " + std::to_string(row.number));
    }
    column = place->column;
  }
  if (column >= kMaxSheetColumns)
    Fail("a cell beyond column XFD in row " + std::to_string(row.number));
  nextColumn = column + 1;
  std::string type = "n";
  s.Attribute("t", type);
  std::size_t style = 0;
  // A style that does not parse is 0; one past the styles read prints as General below.
  if (s.Attribute("s", value)) style = static_cast<std::size_t>(ParseLong(value, 0));
  std::string v;
  std::optional<std::string> inlineText;
  const std::size_t depth = s.Depth();
  for (;;) {
    const TXmlScanner::TToken t = s.Next();
    if (t == TXmlScanner::TToken::Done) Fail("a cell that is not closed");
    if (t == TXmlScanner::TToken::End && s.Depth() < depth) break;
    if (t != TXmlScanner::TToken::Start) continue;
    if (s.Name() == "v") {
      for (TXmlScanner::TToken u; (u = s.Next()) != TXmlScanner::TToken::End;) {
        if (u == TXmlScanner::TToken::Text) v += s.Text();
        if (u == TXmlScanner::TToken::Start) s.SkipElement();
        if (u == TXmlScanner::TToken::Done) Fail("a value that is not closed");
      }
    } else if (s.Name() == "is") {
      inlineText = ReadStringItem(s);
    } else {
      s.SkipElement();
    }
  }
  const std::string where = CellReference(name, row.number, column);
  std::string text;
  // A shared-string cell holds an index. For example, "3" in a book of 2 strings is damaged.
  if (type == "s") {
    const long index = ParseLong(Trim(v, " \t\r\n"), -1);
    if (index < 0 || static_cast<std::size_t>(index) >= sharedStrings->size()) {
      Fail("the cell " + where + " refers to shared string '" + Shown(v) + "' of " +
           std::to_string(sharedStrings->size()));
    }
    text = (*sharedStrings)[static_cast<std::size_t>(index)];
  } else if (type == "inlineStr") {
    text = inlineText.value_or(std::string());
  } else if (type == "str" || type == "e" || type == "d") {
    text = v;
    if (type == "str") DecodeXString(text);
  } else if (type == "b") {
    const std::string_view b = Trim(v, " \t\r\n");
    // Only "1" and "true" are TRUE, and an empty value stays empty. Any other value prints as
    // FALSE.
    text = b == "1" || b == "true" ? "TRUE" : b.empty() ? "" : "FALSE";
  } else {
    const std::string_view number = Trim(v, " \t\r\n");
    double x = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), x);
    // A number cell without a value stays empty. Infinity and NaN are refused, together with texts
    // that do not parse.
    if (number.empty()) {
      text.clear();
    } else if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(x)) {
      Fail("the cell " + where + " holds '" + Shown(v) + "', which is no number");
    } else {
      const TNumberFormat format = style < styles->size() ? (*styles)[style] : TNumberFormat{};
      std::optional<std::string> date;
      // A date format whose serial lies outside DateText's range gets no date and falls to
      // General. Numbers styled as Text ("@") print as General too.
      if (format.shown == TShown::Date) date = DateText(x, date1904);
      if (date) {
        text = std::move(*date);
      } else if (format.shown == TShown::Fixed) {
        std::array<char, 400> buffer;
        // Fixed notation with the format's decimals: 1234.5678 with "0.00" gives "1234.57".
        const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                     std::chars_format::fixed, format.decimals);
        text.assign(buffer.data(), r.ptr);
      } else {
        text = GeneralText(x);
      }
    }
  }
  // Counted after formatting, so the bound holds for the text returned whichever kind the cell is.
  if (CharacterCount(text) > kMaxTextCharacters) {
    Throw(TKind::TooLarge, "the cell " + where + " holds more than " +
                               std::to_string(kMaxTextCharacters) + " characters");
  }
  // An empty text does not widen the row; when a later column has text, resize fills the gap with
  // empty strings.
  if (text.empty()) return;
  if (row.cells.size() <= column) row.cells.resize(column + 1);
  row.cells[column] = std::move(text);
}

// Start tags are passed over until sheetData opens; within it, any element other than a row is
// skipped whole. Each row is read completely before anything is returned. A hidden row is counted
// and dropped before merges are applied. After blanking and trimming trailing empties, a row with
// no text is skipped, so the returned row numbers can have gaps.
bool TSheetReader::TState::ReadRow(TSheetRow& out) {
  TXmlScanner& s = *scan;
  while (!done) {
    const TXmlScanner::TToken t = s.Next();
    if (t == TXmlScanner::TToken::Done) {
      done = true;
      break;
    }
    if (t == TXmlScanner::TToken::End && s.Name() == "sheetData") {
      done = true;
      break;
    }
    if (t != TXmlScanner::TToken::Start) continue;
    if (!inData) {
      if (s.Name() == "sheetData") inData = true;
      continue;
    }
    if (s.Name() != "row") {
      s.SkipElement();
      continue;
    }
    TSheetRow row;
    row.number = lastRow + 1;
    if (s.Attribute("r", value)) row.number = ParseLong(value, -1);
    // Numbers must rise strictly and stay within the grid, so a duplicate or backward row number
    // marks the sheet as damaged.
    if (row.number < 1 || row.number > kMaxSheetRows || row.number <= lastRow) {
      Fail("a row numbered '" + Shown(value) + "' after row " + std::to_string(lastRow));
    }
    lastRow = row.number;
    const bool hidden = s.Attribute("hidden", value) && (value == "1" || value == "true");
    std::size_t nextColumn = 0;
    const std::size_t depth = s.Depth();
    for (;;) {
      const TXmlScanner::TToken u = s.Next();
      if (u == TXmlScanner::TToken::Done) Fail("a row that is not closed");
      // The row ends at the End token that falls below its own depth; nested elements close at
      // deeper levels.
      if (u == TXmlScanner::TToken::End && s.Depth() < depth) break;
      if (u != TXmlScanner::TToken::Start) continue;
      if (s.Name() == "c") {
        ReadCell(row, nextColumn);
      } else {
        s.SkipElement();
      }
    }
    if (hidden) {
      ++hiddenRows;
      continue;
    }
    BlankMerged(row);
    while (!row.cells.empty() && row.cells.back().empty()) row.cells.pop_back();
    if (row.cells.empty()) continue;
    out = std::move(row);
    return true;
  }
  return false;
}

// Defined here, where TState is complete, as unique_ptr requires for moving and destroying.
TSheetReader::TSheetReader(std::unique_ptr<TState> state) : state_(std::move(state)) {}
TSheetReader::TSheetReader(TSheetReader&&) noexcept = default;
TSheetReader& TSheetReader::operator=(TSheetReader&&) noexcept = default;
TSheetReader::~TSheetReader() = default;

const std::string& TSheetReader::Name() const {
  return state_->name;
}

bool TSheetReader::ReadRow(TSheetRow& row) {
  return state_->ReadRow(row);
}

long TSheetReader::HiddenRows() const {
  return state_->hiddenRows;
}

// Reading an ordinary file checks the zip's CRCs; only the two-argument form can turn them off.
TWorkbook::TWorkbook(std::istream& in) : TWorkbook(in, true) {}

// Order matters: the signature is checked before the zip is parsed, and the OpenDocument mimetype
// before any relationship. The workbook's relationships are read before its sheet list, because
// each sheet finds its part through them.
TWorkbook::TWorkbook(std::istream& in, bool checkCrc) : parts_(std::make_unique<TParts>()) {
  std::string bytes = ReadAll(in);
  // A file with neither of the two accepted signatures at its start is never parsed as a zip, so
  // RefuseNonZip can say what it is.
  if (!bytes.starts_with("PK\x03\x04") && !bytes.starts_with("PK\x05\x06")) RefuseNonZip(bytes);
  parts_->zip = std::make_unique<TZipArchive>(std::move(bytes));
  TZipArchive& zip = *parts_->zip;
  zip.SetCheckCrc(checkCrc);
  if (const TZipEntry* mimetype = zip.Find("mimetype")) {
    const std::string type = zip.Extract(*mimetype);
    if (type.starts_with("application/vnd.oasis.opendocument.spreadsheet")) {
      NotAWorkbook("an OpenDocument spreadsheet (.ods); save it as .xlsx");
    }
    if (type.starts_with("application/vnd.oasis.opendocument")) {
      NotAWorkbook("an OpenDocument file, not a spreadsheet");
    }
  }
  std::string workbookPart;
  // The package root's relationships name the workbook part; if several are of that type, the last
  // one wins.
  for (const TRelationship& r : ReadRelationships(zip, "")) {
    if (r.type == "officeDocument") workbookPart = r.target;
  }
  // With no workbook part, the common other package kinds are named before the general refusal.
  if (workbookPart.empty() || zip.Find(workbookPart) == nullptr) {
    if (zip.Find("word/document.xml")) NotAWorkbook("a Word document (.docx)");
    if (zip.Find("ppt/presentation.xml")) NotAWorkbook("a PowerPoint presentation (.pptx)");
    NotAWorkbook("a zip archive that holds no workbook");
  }
  // The text after the last '.' is compared regardless of case; a name without a dot is compared
  // whole, because npos + 1 is 0.
  if (EqualsIgnoringAsciiCase(std::string_view(workbookPart).substr(workbookPart.rfind('.') + 1),
                              "bin")) {
    NotAWorkbook("a binary workbook (.xlsb); save it as .xlsx");
  }
  const std::vector<TRelationship> rels = ReadRelationships(zip, workbookPart);
  std::string stringsPart, stylesPart;
  for (const TRelationship& r : rels) {
    if (r.type == "sharedStrings") stringsPart = r.target;
    if (r.type == "styles") stylesPart = r.target;
  }

  {
    // Find cannot return null here, since the check above has already refused a missing workbook
    // part.
    const std::string xml = zip.Extract(*zip.Find(workbookPart));
    TXmlScanner scan(xml, workbookPart);
    std::string value;
    for (TXmlScanner::TToken t; (t = scan.Next()) != TXmlScanner::TToken::Done;) {
      if (t != TXmlScanner::TToken::Start) continue;
      if (scan.Name() == "workbookPr") {
        parts_->date1904 = scan.Attribute("date1904", value) && (value == "1" || value == "true");
      } else if (scan.Name() == "sheet") {
        TSheetInfo info;
        scan.Attribute("name", info.name);
        // Any state other than "visible" hides the sheet, and a missing state leaves it visible.
        info.hidden = scan.Attribute("state", value) && value != "visible";
        std::string id, part;
        scan.Attribute("id", id);
        // The sheet's r:id, read without its prefix, picks the relationship. A target that is not
        // a worksheet marks the sheet as a chart, and so does a sheet with no relationship, which
        // OpenSheet then refuses.
        for (const TRelationship& r : rels) {
          if (r.id != id) continue;
          part = r.target;
          info.chart = r.type != "worksheet";
        }
        if (part.empty()) info.chart = true;
        if (parts_->sheets.size() >= TZipArchive::kMaxEntries) {
          Throw(TKind::TooLarge, "the workbook lists more sheets than the archive's bound");
        }
        parts_->sheets.push_back(std::move(info));
        parts_->sheetParts.push_back(std::move(part));
      }
    }
  }

  // Always allocated, so without a strings part every shared-string cell fails its index check
  // instead of finding no vector.
  parts_->sharedStrings = std::make_shared<std::vector<std::string>>();
  if (const TZipEntry* entry = stringsPart.empty() ? nullptr : zip.Find(stringsPart)) {
    const std::string xml = zip.Extract(*entry);
    TXmlScanner scan(xml, stringsPart);
    for (TXmlScanner::TToken t; (t = scan.Next()) != TXmlScanner::TToken::Done;) {
      if (t != TXmlScanner::TToken::Start || scan.Name() != "si") continue;
      std::string text = ReadStringItem(scan);
      if (CharacterCount(text) > kMaxTextCharacters) {
        Throw(TKind::TooLarge, "shared string " + std::to_string(parts_->sharedStrings->size()) +
                                   " has more than " + std::to_string(kMaxTextCharacters) +
                                   " characters");
      }
      parts_->sharedStrings->push_back(std::move(text));
    }
  }
  parts_->styles = std::make_shared<std::vector<TNumberFormat>>(ReadStyles(zip, stylesPart));
}

TWorkbook::TWorkbook(TWorkbook&&) noexcept = default;
TWorkbook::~TWorkbook() = default;

const std::vector<TSheetInfo>& TWorkbook::Sheets() const {
  return parts_->sheets;
}

bool TWorkbook::Date1904() const {
  return parts_->date1904;
}

std::size_t TWorkbook::HiddenSheets() const {
  return static_cast<std::size_t>(std::count_if(parts_->sheets.begin(), parts_->sheets.end(),
                                                [](const TSheetInfo& s) { return s.hidden; }));
}

// An empty name picks the first sheet that is neither hidden nor a chart. A given name must match
// exactly and may pick a hidden sheet, while a chart is refused once chosen. The refusal lists the
// sheets' names until the list passes 300 bytes.
TSheetReader TWorkbook::OpenSheet(std::string_view name) const {
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < parts_->sheets.size() && !chosen; ++i) {
    const TSheetInfo& info = parts_->sheets[i];
    if (name.empty() ? !info.hidden && !info.chart : info.name == name) chosen = i;
  }
  if (!chosen) {
    std::string names;
    for (const TSheetInfo& info : parts_->sheets) {
      names += (names.empty() ? "" : ", ") + ("'" + Shown(info.name) + "'");
      if (names.size() > 300) {
        names += ", ...";
        break;
      }
    }
    if (name.empty()) {
      Throw(TKind::NoSuchSheet,
            "the workbook has no visible worksheet" + (names.empty() ? "" : " (" + names + ")"));
    }
    Throw(TKind::NoSuchSheet, "the workbook has no sheet '" + Shown(name) + "'" +
                                  (names.empty() ? "" : " (it has " + names + ")"));
  }
  const TSheetInfo& info = parts_->sheets[*chosen];
  if (info.chart) {
    Throw(TKind::NoSuchSheet, "the sheet '" + Shown(info.name) + "' is a chart, with no cells");
  }
  const std::string& part = parts_->sheetParts[*chosen];
  const TZipEntry* entry = parts_->zip->Find(part);
  if (entry == nullptr) {
    Throw(TKind::Damaged, "the sheet '" + Shown(info.name) + "' has no part '" + Shown(part) + "'");
  }
  auto state = std::make_unique<TSheetReader::TState>();
  state->name = info.name;
  state->part = part;
  // Extracted into the reader's own state, so the reader does not read the zip again after this
  // call.
  state->xml = parts_->zip->Extract(*entry);
  state->sharedStrings = parts_->sharedStrings;
  state->styles = parts_->styles;
  state->date1904 = parts_->date1904;
  // ReadMerges runs before the scanner is emplaced, so merges are known before the first row is
  // read.
  state->ReadMerges();
  state->scan.emplace(state->xml, part);
  return TSheetReader(std::move(state));
}
