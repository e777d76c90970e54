/*
 * Pulls tokens one at a time from a workbook part's XML, which is held as a view. Next advances
 * pos_ through the bytes. ReadTag splits a start tag into its name and raw attribute views, and
 * Decode expands references only when Attribute or character data asks for them. A stack of open
 * element names makes each end tag match its start, and pendingEnd_ lets a self-closing tag give
 * Start and then End. Every ill-formed input goes through Fail, which throws Damaged with the
 * part's name and the byte offset. Names, attributes and the stack point into the caller's buffer,
 * so that buffer must outlive the scanner.
 */
#include "xlsx/xml_scan.h"

#include <charconv>

#include "common/utf8.h"
#include "xlsx/xlsx_error.h"

namespace {

constexpr bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes that end a name.
constexpr bool EndsName(char c) {
  return IsXmlBlank(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'';
}

// ASCII bytes pass one at a time. A longer sequence that yields the replacement character counts
// as bad, unless its bytes really spell U+FFFD (EF BF BD).
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    const TUtf8Character c = FirstValidUtf8Character(text);
    if (c.code == kReplacementCharacter && !text.starts_with("\xEF\xBF\xBD")) return false;
    text.remove_prefix(c.size);
  }
  return true;
}

// A name or reference fit for a message: UTF-8, no control characters, short.
std::string ShownName(std::string_view name) {
  // The name is cut to 60 bytes before it is made valid UTF-8, so a character split by the cut is
  // handled there. A 70-byte name shows its first 60 bytes and then "...".
  std::string shown = ValidUtf8(name.substr(0, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return name.size() > 60 ? shown + "..." : shown;
}

}  // namespace

// Uses the last colon, so "a:b:c" gives "c". A name without a colon comes back whole.
std::string_view LocalName(std::string_view qualified) {
  const std::size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

TXmlScanner::TXmlScanner(std::string_view xml, std::string_view part, bool fragment)
    : xml_(xml), part_(part), fragment_(fragment) {
  // A UTF-8 byte order mark is skipped so that it never reaches character data. Fail's offsets
  // still count it.
  if (xml_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  if (xml_.starts_with("\xFF\xFE") || xml_.starts_with("\xFE\xFF")) {
    Fail("UTF-16 XML, which this reader does not read");
  }
}

void TXmlScanner::Fail(const std::string& why) const {
  throw EXlsxError(EXlsxError::TKind::Damaged, "the part '" + part_ + "' is no well-formed XML: " +
                                                   why + " (at byte " + std::to_string(pos_) + ")");
}

void TXmlScanner::Decode(std::string_view raw, std::string& out) const {
  out.clear();
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t amp = raw.find('&', at);
    out.append(raw.substr(at, amp == std::string_view::npos ? raw.size() - at : amp - at));
    if (amp == std::string_view::npos) break;
    const std::size_t semi = raw.find(';', amp);
    // The ';' must lie within 12 bytes of the '&', so a stray '&' is not paired with a distant
    // ';'.
    if (semi == std::string_view::npos || semi - amp > 12) Fail("an '&' that starts no reference");
    const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() > 1 && ref[0] == '#') {
      // Only a lowercase 'x' marks hex; "&#x41;" gives 0x41. Zero, code points past 0x10FFFF and
      // surrogates are refused.
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
          code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
        Fail("a character reference '&" + std::string(ref) + ";' to no character");
      }
      AppendUtf8(out, code);
    } else {
      Fail("an entity '&" + ShownName(ref) + ";' that XML does not define");
    }
    at = semi + 1;
  }
  // Runs on the decoded result, so it covers the raw text and the characters that references
  // produced.
  if (!IsUtf8(out)) Fail("text that is not UTF-8");
}

// The first attribute with that local name wins. When none matches, value is left untouched.
bool TXmlScanner::Attribute(std::string_view localName, std::string& value) const {
  for (const auto& [name, raw] : attributes_) {
    if (name == localName) {
      Decode(raw, value);
      return true;
    }
  }
  return false;
}

// A self-closing tag sets pendingEnd_ and is never pushed, so its End pops nothing. The depth
// bound is checked before each push.
void TXmlScanner::ReadTag() {
  // pos_ is just past '<' of a start tag.
  const std::size_t nameStart = pos_;
  while (pos_ < xml_.size() && !EndsName(xml_[pos_])) ++pos_;
  if (pos_ == nameStart) Fail("a tag without a name");
  name_ = LocalName(xml_.substr(nameStart, pos_ - nameStart));
  attributes_.clear();
  for (;;) {
    while (pos_ < xml_.size() && IsXmlBlank(xml_[pos_])) ++pos_;
    if (pos_ >= xml_.size()) Fail("a tag that is not closed");
    const char c = xml_[pos_];
    if (c == '>') {
      ++pos_;
      break;
    }
    if (c == '/') {
      if (pos_ + 1 >= xml_.size() || xml_[pos_ + 1] != '>') Fail("a '/' inside a tag");
      pos_ += 2;
      pendingEnd_ = true;
      break;
    }
    const std::size_t attrStart = pos_;
    while (pos_ < xml_.size() && !EndsName(xml_[pos_])) ++pos_;
    if (pos_ == attrStart) Fail("an attribute without a name");
    const std::string_view attrName = xml_.substr(attrStart, pos_ - attrStart);
    while (pos_ < xml_.size() && IsXmlBlank(xml_[pos_])) ++pos_;
    if (pos_ >= xml_.size() || xml_[pos_] != '=') Fail("an attribute without a value");
    ++pos_;
    while (pos_ < xml_.size() && IsXmlBlank(xml_[pos_])) ++pos_;
    if (pos_ >= xml_.size() || (xml_[pos_] != '"' && xml_[pos_] != '\'')) {
      Fail("an attribute value without quotes");
    }
    const char quote = xml_[pos_++];
    // The value runs to the next matching quote, so the other kind of quote may appear inside it.
    const std::size_t close = xml_.find(quote, pos_);
    if (close == std::string_view::npos) Fail("an attribute value that is not closed");
    const std::string_view raw = xml_.substr(pos_, close - pos_);
    if (raw.find('<') != std::string_view::npos) Fail("a '<' in an attribute value");
    attributes_.emplace_back(LocalName(attrName), raw);
    pos_ = close + 1;
  }
  if (!pendingEnd_) {
    if (stack_.size() >= kMaxDepth) {
      Fail("elements nested more than " + std::to_string(kMaxDepth) + " deep");
    }
    stack_.push_back(name_);
  }
}

// Adjacent character data and CDATA sections join into one Text token. "<a>x<![CDATA[<y>]]>z</a>"
// gives Start a, Text "x<y>z", End a. Once input runs out, text already gathered is returned
// first; Done comes only when every element is closed.
TXmlScanner::TToken TXmlScanner::Next() {
  if (pendingEnd_) {
    pendingEnd_ = false;
    return TToken::End;
  }
  text_.clear();
  bool any = false;
  for (;;) {
    if (pos_ >= xml_.size()) {
      if (any) return TToken::Text;
      if (!stack_.empty()) Fail("the element '" + ShownName(stack_.back()) + "' is not closed");
      return TToken::Done;
    }
    if (xml_[pos_] != '<') {
      const std::size_t lt = xml_.find('<', pos_);
      const std::size_t stop = lt == std::string_view::npos ? xml_.size() : lt;
      std::string piece;
      Decode(xml_.substr(pos_, stop - pos_), piece);
      text_ += piece;
      pos_ = stop;
      any = true;
      continue;
    }
    const std::string_view rest = xml_.substr(pos_);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t close = rest.find("]]>");
      if (close == std::string_view::npos) Fail("a CDATA section that is not closed");
      const std::string_view data = rest.substr(9, close - 9);
      if (!IsUtf8(data)) Fail("text that is not UTF-8");
      text_ += data;
      pos_ += close + 3;
      any = true;
      continue;
    }
    // Text gathered so far ends here at markup other than CDATA. pos_ stays on the '<' for the
    // next call, so text before and after a comment becomes two Text tokens.
    if (any) return TToken::Text;
    if (rest.starts_with("<!--")) {
      const std::size_t close = rest.find("-->", 4);
      if (close == std::string_view::npos) Fail("a comment that is not closed");
      pos_ += close + 3;
      continue;
    }
    if (rest.starts_with("<?")) {
      const std::size_t close = rest.find("?>", 2);
      if (close == std::string_view::npos) Fail("a processing instruction that is not closed");
      pos_ += close + 2;
      continue;
    }
    // Any remaining "<!" form, such as a DOCTYPE, is refused, so no part can declare entities of
    // its own.
    if (rest.starts_with("<!")) Fail("a DOCTYPE or declaration, which no workbook part has");
    if (rest.starts_with("</")) {
      pos_ += 2;
      const std::size_t nameStart = pos_;
      while (pos_ < xml_.size() && !EndsName(xml_[pos_])) ++pos_;
      name_ = LocalName(xml_.substr(nameStart, pos_ - nameStart));
      while (pos_ < xml_.size() && IsXmlBlank(xml_[pos_])) ++pos_;
      if (pos_ >= xml_.size() || xml_[pos_] != '>') Fail("an end tag that is not closed");
      ++pos_;
      // In fragment mode, an end tag with nothing open is accepted unchecked and still returned as
      // End.
      if (stack_.empty()) {
        if (!fragment_) Fail("an end tag '" + ShownName(name_) + "' that closes nothing");
      } else {
        if (stack_.back() != name_) {
          Fail("the element '" + ShownName(stack_.back()) + "' closed by '" + ShownName(name_) +
               "'");
        }
        stack_.pop_back();
      }
      return TToken::End;
    }
    ++pos_;
    ReadTag();
    return TToken::Start;
  }
}

// depth includes the element just started. With <row> at depth 3, a nested <c> goes to 4 and back
// to 3, and </row> drops the stack to 2, which ends the skip. After a self-closing tag, only its
// pending End is consumed.
void TXmlScanner::SkipElement() {
  if (pendingEnd_) {
    pendingEnd_ = false;
    return;
  }
  const std::size_t depth = stack_.size();
  for (;;) {
    const TToken token = Next();
    if (token == TToken::Done) return;
    if (token == TToken::End && stack_.size() < depth) return;
  }
}
