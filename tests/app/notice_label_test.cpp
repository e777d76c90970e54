/*
 * Checks NoticeLabelText, which turns a notice body's bytes into rich text for a label, in three
 * ways. The cases assert that the result decodes code page 936, stops at the first NUL, underlines
 * the character after a single ampersand, escapes markup, turns each line break into <br> and
 * wraps the text in a pre-wrap span. They also assert that it keeps at most kNoticeShownCharacters
 * characters and four lines. The first group compares strings; the second lays the text out in a
 * QTextDocument to see what a label would show; the third fetches hostile bodies through
 * TNoticeClient from a scripted server first.
 */
#include "app/notice_label.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>

#include "notice/notice_client.h"
#include "tests/notice/scripted_http_server.h"
#include "tests/support/named_rows.h"

namespace {

using namespace std::string_literals;

// An empty shown marks the cases where NoticeLabelText is expected to return an empty QString with
// no span around it.
struct TTextCase {
  const char* name;
  std::string body;
  std::u16string shown;  // the label's rich text inside its pre-wrap span; empty: no text at all
};

// Builds the expected output: the inner rich text inside the same pre-wrap span, or an empty
// QString for an empty inner, so "Empty" and "NulFirstShowsNothing" expect no span at all.
QString Wrapped(const std::u16string& inner) {
  if (inner.empty()) return QString();
  return "<span style=\"white-space:pre-wrap\">" + QString::fromStdU16String(inner) + "</span>";
}

class NoticeTextTest : public testing::TestWithParam<TTextCase> {};

TEST_P(NoticeTextTest, ShowsTheTextLiterally) {
  EXPECT_EQ(NoticeLabelText(GetParam().body), Wrapped(GetParam().shown));
}

// Worked cases: "a&&&b" reads "&&" as a literal ampersand and then "&b" as an underlined b; "x
// &amp; y" treats the entity's ampersand as a mnemonic too, so the 'a' is underlined and the rest
// shows as plain text.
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
    TRowName());

// Appends whole pieces until the size reaches at least bytes, so the result may run past it by
// less than one piece; e.g. a 2-byte piece with 200000 bytes gives 100000 pieces.
std::string Repeated(std::string_view piece, std::size_t bytes) {
  std::string body;
  body.reserve(bytes + piece.size());
  while (body.size() < bytes) body += piece;
  return body;
}

// Unlike the byte version, this one repeats the piece exactly count times.
std::u16string Repeated(std::u16string_view piece, std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kChars = kNoticeShownCharacters;

// Long notices: the label gets only what it can show, the same text as the
// whole notice would give there.
INSTANTIATE_TEST_SUITE_P(
    LongBodies, NoticeTextTest,
    testing::Values(
        TTextCase{"CharactersAtTheLimit", std::string(kChars, 'x'), std::u16string(kChars, u'x')},
        TTextCase{"CharactersOverTheLimit", std::string(kChars + 1, 'x'),
                  std::u16string(kChars, u'x')},
        TTextCase{"ChineseOverTheLimit", Repeated("\xd6\xd0", 200000),
                  std::u16string(kChars, u'中')},
        TTextCase{"MixedWidthsOverTheLimit", Repeated("a\xd6\xd0", 3 * kChars),
                  Repeated(u"a中", kChars / 2)},
        TTextCase{"InvalidBytesOverTheLimit", std::string(3 * kChars, '\xff'),
                  std::u16string(kChars, u'\uFFFD')},
        TTextCase{"LinesAtTheLimit", "a\nb\r\nc\rd", u"a<br>b<br>c<br>d"},
        TTextCase{"LinesOverTheLimit", "a\nb\r\nc\rd\r\ne", u"a<br>b<br>c<br>d"},
        TTextCase{"MebibyteOfLineFeeds", std::string(kMiB, '\n'), u"<br><br><br>"},
        TTextCase{"MebibyteOfCrLf", Repeated("\r\n", kMiB), u"<br><br><br>"},
        TTextCase{"MebibyteOfAmpersandA", Repeated("&a", kMiB), Repeated(u"<u>a</u>", kChars / 2)},
        TTextCase{"AmpersandAtTheCutShowsNothing", std::string(kChars - 1, 'x') + "&a",
                  std::u16string(kChars - 1, u'x')},
        TTextCase{"MebibyteOfMarkup", Repeated("<b>", kMiB),
                  Repeated(u"&lt;b&gt;", kChars / 3) + u"&lt;"},
        TTextCase{"NulBeforeALongTail", "ab\0"s + std::string(kMiB, 'x'), u"ab"}),
    TRowName());

// What a rich-text label makes of the text: the characters it shows (a line
// break as "\n") and, in brackets, the underlined ones.
QString Rendered(const QString& richText) {
  // Made once for the whole run on the offscreen platform so no display is needed; argc and argv
  // are static because QGuiApplication requires them to stay valid while it lives.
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
    // Blocks are joined with '\n', and the LineSeparator that <br> makes inside a block is changed
    // to '\n' as well, so both kinds of break read the same.
    if (block != document.begin()) shown += '\n';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString text = it.fragment().text().replace(QChar::LineSeparator, '\n');
      // Underlined fragments are bracketed, so "&File" renders as "[F]ile".
      shown += it.fragment().charFormat().fontUnderline() ? '[' + text + ']' : text;
    }
  }
  return shown;
}

struct TRenderCase {
  const char* name;
  std::string body;
  std::u16string shown;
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
                    TRenderCase{"Chinese", "\xb9\xab\xb8\xe6&\xd6\xd0", u"公告[中]"},
                    TRenderCase{"MebibyteOfLineFeeds", std::string(kMiB, '\n'), u"\n\n\n"},
                    TRenderCase{"MebibyteOfAmpersandA", Repeated("&a", kMiB),
                                u"[" + std::u16string(kChars / 2, u'a') + u"]"}),
    TRowName());

// The hostile notices as a server sends them: each fetch gives the whole body
// within the fetch's bounds, and the label gets the bounded text.
struct TServedCase {
  const char* name;
  std::string response;
  std::u16string shown;
};

// Either a Content-Length response or a chunked one in 1000-byte chunks, each with a hex size
// line, closed by the zero chunk; a 1048576-byte body gives 1048 full chunks and a last chunk of
// 576 bytes, "240" in hex.
std::string Served(const std::string& body, bool chunked = false) {
  if (!chunked) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 1000) {
    const std::string chunk = body.substr(at, 1000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    response += size + chunk + "\r\n";
  }
  return response + "0\r\n\r\n";
}

class NoticeServedTest : public testing::TestWithParam<TServedCase> {};

TEST_P(NoticeServedTest, FetchedBodyGivesTheBoundedText) {
  // The server is given two responses: the hostile one first and then "abc" for the check that the
  // same connection can be reused.
  notice_test::TScriptedServer server({{GetParam().response}, {Served("abc")}});
  notice::TNoticeClient client(server.Url());
  const std::optional<std::string> body = client.Get();
  ASSERT_TRUE(body.has_value());
  // The whole mebibyte arrives unbounded; only NoticeLabelText cuts it to what the label shows.
  EXPECT_EQ(body->size(), kMiB);
  EXPECT_EQ(NoticeLabelText(*body), Wrapped(GetParam().shown));
  // The connection serves the next notice as it served the first.
  EXPECT_EQ(client.Get(), "abc");
  // A single connection for both fetches shows the first body was read to its exact end, so the
  // second response was parsed from the right place.
  EXPECT_EQ(server.Connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, NoticeServedTest,
    testing::Values(
        TServedCase{"LineFeeds", Served(std::string(kMiB, '\n')), u"<br><br><br>"},
        TServedCase{"ChunkedCrLf", Served(Repeated("\r\n", kMiB), true), u"<br><br><br>"},
        TServedCase{"AmpersandA", Served(Repeated("&a", kMiB)), Repeated(u"<u>a</u>", kChars / 2)},
        TServedCase{"Words", Served(Repeated("word ", kMiB).substr(0, kMiB)),
                    Repeated(u"word ", kChars / 5) + u"w"}),
    TRowName());

}  // namespace
