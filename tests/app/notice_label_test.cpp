#include "notice_label.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

struct TTextCase {
  const char* name;
  std::string body;
  std::u16string shown;  // the label's rich text inside its pre-wrap span; empty: no text at all
  friend void PrintTo(const TTextCase& row, std::ostream* os) { *os << row.name; }
};

QString Wrapped(const std::u16string& inner) {
  if (inner.empty()) return QString();
  return "<span style=\"white-space:pre-wrap\">" + QString::fromStdU16String(inner) + "</span>";
}

class NoticeTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(NoticeTextTest, ShowsTheTextLiterally) {
  EXPECT_EQ(NoticeLabelText(GetParam().body), Wrapped(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, NoticeTextTest,
    testing::Values(TTextCase{"Empty", "", u""},
                    TTextCase{"Ascii", "New price list", u"New price list"},
                    TTextCase{"GbkChinese", "\xd6\xd0\xce\xc4\xcd\xa8\xd6\xaa", u"中文通知"},
                    TTextCase{"GbkMixedWithAscii", "v2 \xb0\xe6", u"v2 版"},
                    TTextCase{"EuroOfCodePage936", "\x80", u"€"},
                    TTextCase{"InvalidByteReplaced",
                              "a\xff"
                              "b",
                              u"a\uFFFDb"},
                    TTextCase{"CutOffLeadByteReplaced", "a\xd6", u"a\uFFFD"},
                    TTextCase{"EndsAtFirstNul", "ab\0cd"s, u"ab"},
                    TTextCase{"NulFirstShowsNothing", "\0ab"s, u""},
                    TTextCase{"AmpersandUnderlinesNext", "&File", u"<u>F</u>ile"},
                    TTextCase{"AmpersandUnderlinesChinese", "&\xd6\xd0", u"<u>中</u>"},
                    TTextCase{"DoubleAmpersandShowsOne", "R&&D", u"R&amp;D"},
                    TTextCase{"TripleAmpersand", "a&&&b", u"a&amp;<u>b</u>"},
                    TTextCase{"TrailingAmpersandShowsNothing", "ab&", u"ab"},
                    TTextCase{"AmpersandBeforeLineBreak", "a&\r\nb", u"a<br>b"},
                    TTextCase{"AmpersandUnderlinesMarkup", "&<", u"<u>&lt;</u>"},
                    TTextCase{"MarkupShownAsItStands", "<b>bold</b> \"q\"",
                              u"&lt;b&gt;bold&lt;/b&gt; &quot;q&quot;"},
                    TTextCase{"EntityShownAsItStands", "x &amp; y", u"x <u>a</u>mp; y"},
                    TTextCase{"CrLfBreaksTheLine", "one\r\ntwo", u"one<br>two"},
                    TTextCase{"LfBreaksTheLine", "one\ntwo", u"one<br>two"},
                    TTextCase{"CrBreaksTheLine", "one\rtwo", u"one<br>two"},
                    TTextCase{"BlanksKept", "a   b", u"a   b"}),
    [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.name); });

TEST(NoticeTextLongTest, DecodesAWholeLongBody) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "\xd6\xd0";
  EXPECT_EQ(NoticeLabelText(body), Wrapped(std::u16string(100000, u'中')));
}

// What a rich-text label makes of the text: the characters it shows (a line
// break as "\n") and, in brackets, the underlined ones.
QString Rendered(const QString& richText) {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_notice_label_test";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  QTextDocument document;
  document.setHtml(richText);
  QString shown;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) shown += '\n';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString text = it.fragment().text().replace(QChar::LineSeparator, '\n');
      shown += it.fragment().charFormat().fontUnderline() ? '[' + text + ']' : text;
    }
  }
  return shown;
}

struct TRenderCase {
  const char* name;
  std::string body;
  std::u16string shown;
  friend void PrintTo(const TRenderCase& row, std::ostream* os) { *os << row.name; }
};

class NoticeTextRenderTest : public testing::TestWithParam<TRenderCase> {};

TEST_P(NoticeTextRenderTest, LabelShowsTheTextLiterally) {
  EXPECT_EQ(Rendered(NoticeLabelText(GetParam().body)),
            QString::fromStdU16String(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, NoticeTextRenderTest,
    testing::Values(TRenderCase{"Markup", "<b>x</b> <br> &amp;lt;", u"<b>x</b> <br> [a]mp;lt;"},
                    TRenderCase{"BlanksAndLineBreaks", "a   b\r\nc\nd", u"a   b\nc\nd"},
                    TRenderCase{"Ampersands", "&File R&&D end&", u"[F]ile R&D end"},
                    TRenderCase{"Chinese", "\xb9\xab\xb8\xe6&\xd6\xd0", u"公告[中]"}),
    [](const testing::TestParamInfo<TRenderCase>& info) { return std::string(info.param.name); });

}  // namespace
