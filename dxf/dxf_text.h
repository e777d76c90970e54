#pragma once

// The names of a drawing (layers, blocks) as UTF-8. A DXF of R2007 on is
// UTF-8; an older one holds its names in the code page of its $DWGCODEPAGE
// (ANSI_936 in China, ANSI_1252 in the West), and any version may write a
// character as \U+XXXX.

#include <string>
#include <string_view>

enum class TDxfCodePage {
  Utf8,
  Gbk,         // ANSI_936 (and its subset GB2312)
  Windows1252  // ANSI_1252
};

// The code page of a drawing's names from its header's $ACADVER ("AC1015")
// and $DWGCODEPAGE ("ANSI_936"), either empty when the header lacks it:
// UTF-8 from AC1021 (R2007) on whatever $DWGCODEPAGE says, for a code page
// not read here, and when the header states neither; Windows-1252 for an
// older version that states no code page, as the common readers take it.
TDxfCodePage DxfCodePage(std::string_view acadVer, std::string_view dwgCodePage);

// A name of the file as UTF-8: the blanks at its ends removed, its bytes
// decoded by the code page, its \U+XXXX escapes (a pair of them for a
// surrogate pair) and \M+5XXXX (a GBK character) decoded. A byte that does
// not decode, a surrogate alone and a control character become U+FFFD, so
// that the name is valid UTF-8 and prints as one line.
std::string DxfName(std::string_view bytes, TDxfCodePage page);

// A value of the file shown in a message: decoded as DxfName decodes it, its
// blanks kept, cut to its first 40 characters ("…" then); DxfQuoted in
// quotes ('1,5').
std::string DxfShown(std::string_view bytes, TDxfCodePage page = TDxfCodePage::Utf8);
std::string DxfQuoted(std::string_view bytes, TDxfCodePage page = TDxfCodePage::Utf8);
