#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A pull scanner of the XML in a workbook's parts: start and end tags with
// their local names (prefixes dropped, as the transitional and strict
// namespaces name the same elements), attributes and character data with the
// five entities, character references and CDATA decoded; comments and
// processing instructions skipped. A DOCTYPE (and so every entity of its
// own), mismatched tags, nesting beyond kMaxDepth, text that is not UTF-8
// and anything else ill-formed throw EXlsxError (Damaged) naming the part.
class TXmlScanner {
 public:
  static constexpr std::size_t kMaxDepth = 64;
  enum class TToken { Start, End, Text, Done };

  // fragment: the text is the tail of a document, whose end tags may close
  // elements opened before it.
  TXmlScanner(std::string_view xml, std::string_view part, bool fragment = false);

  TToken Next();
  // The local name of the Start or End token last read.
  std::string_view Name() const { return name_; }
  // The decoded value of the Start token's attribute of that local name, and
  // whether it has one.
  bool Attribute(std::string_view localName, std::string& value) const;
  // The decoded character data of the Text token last read.
  const std::string& Text() const { return text_; }
  // Skips the rest of the element whose Start token was last read.
  void SkipElement();
  std::size_t Depth() const { return stack_.size(); }

 private:
  [[noreturn]] void Fail(const std::string& why) const;
  void Decode(std::string_view raw, std::string& out) const;
  void ReadTag();

  std::string_view xml_;
  std::string part_;
  bool fragment_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> stack_;
  std::string_view name_;
  std::vector<std::pair<std::string_view, std::string_view>> attributes_;  // local name, raw
  std::string text_;
  bool pendingEnd_ = false;  // the last Start was <x/>: its End comes next
};

// The local part of a qualified name.
std::string_view LocalName(std::string_view qualified);
