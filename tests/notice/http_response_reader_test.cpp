/*
 * Drives THttpResponseReader through raw responses and checks the body it yields, whether it
 * reports the connection reusable, and how many bytes it consumed. Read makes a fresh reader and
 * feeds the bytes either whole or one at a time, adding up what each Feed returns. It then calls
 * FeedClose when the row's server closes, and takes Body only if Succeeded. Every row of Cases
 * runs under both feedings, so framing must not depend on how the bytes are split. CapCases and
 * the single tests cover the body cap, the line and head bounds, stopping at the end of one
 * response, and Set-Cookie collection.
 */
#include "notice/http_response_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/named_rows.h"

namespace notice {
namespace {

// The rows print by name (tests/support/named_rows.h).
using ::PrintTo;

using namespace std::string_literals;

using TState = THttpResponseReader::TState;

// The body cap used by CapCases: exactly kMiB body bytes succeed and one byte more fails, for
// every framing.
constexpr std::size_t kMiB = 1024 * 1024;

// What the server does once it has sent the bytes.
enum class TAfterBytes { StaysOpen, Closes };
// Whether the connection may serve the next fetch.
enum class TConnection { Spent, Reusable };
using enum TAfterBytes;
using enum TConnection;

// One row. connection is compared with KeepAlive after all bytes, and the close if any, have been
// fed.
struct TReaderCase {
  const char* name;
  std::string raw;
  TAfterBytes after;
  std::optional<std::string> body;  // std::nullopt: the fetch fails
  TConnection connection;
};

// A 200 response whose headers must carry their own CRLFs. For example, Ok(kAbc, "abc") gives the
// status line, Content-Length: 3, the empty line and abc.
std::string Ok(std::string_view headers, std::string_view body) {
  return "HTTP/1.1 200 OK\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

// A line of exactly length bytes before its LF, its CR counted.
std::string LineOf(std::string_view start, std::size_t length) {
  std::string line(start);
  // resize pads start with 'x' up to length - 1 bytes, and the CR makes it length. For example,
  // LineOf("HTTP/1.1 200 ", 16384) is 16383 bytes plus CR before the LF.
  line.resize(length - 1, 'x');
  return line + "\r\n";
}

// Splits total 'b' bytes into chunks of at most chunk bytes, each after its hex size line, then
// appends the zero-size last chunk and the empty line. For example, total 1048577 with chunk 4096
// gives 256 full chunks and a last chunk of size 1.
std::string ChunkedBody(std::size_t total, std::size_t chunk) {
  std::string body;
  char size[32];
  for (std::size_t sent = 0; sent < total; sent += chunk) {
    const std::size_t n = std::min(chunk, total - sent);
    // %zx writes the size in lowercase hex; 32 bytes hold any size_t in hex plus the CRLF.
    std::snprintf(size, sizeof size, "%zx\r\n", n);
    body += size;
    body.append(n, 'b');
    body += "\r\n";
  }
  return body + "0\r\n\r\n";
}

// A Content-Length header matching the three-byte body abc; rows repeat it or add other headers
// after it.
const std::string kAbc = "Content-Length: 3\r\n";

// Every row runs under both feedings, and a row that succeeds must consume exactly its raw bytes.
std::vector<TReaderCase> Cases() {
  // Rows are grouped. First come responses that succeed. Next, complete responses that fail on
  // their status or a non-empty Location but stay reusable, except a 500 framed by the close,
  // which fails without awaiting it, and a 101. Then Connection or Proxy-Connection close in any
  // case, with blanks or folded, which make the connection spent. Then lines of 16384 bytes, which
  // pass, and 16385, which fail. Last come bad framing, NUL bytes and early closes, each failing
  // and spent.
  return {
      {"ContentLength", Ok(kAbc, "abc"), StaysOpen, "abc", Reusable},
      {"LinesEndAtBareLf", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", StaysOpen, "abc", Reusable},
      {"ContentLengthZero", Ok("Content-Length: 0\r\n", ""), StaysOpen, "", Reusable},
      {"ContentLengthWithBlanks", Ok("Content-Length:  3 \r\n", "abc"), StaysOpen, "abc", Reusable},
      {"TwoEqualContentLengths", Ok(kAbc + kAbc, "abc"), StaysOpen, "abc", Reusable},
      {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", StaysOpen, "", Reusable},
      {"Chunked", Ok("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n2;name=v\r\nde\r\n0\r\n\r\n"),
       StaysOpen, "abcde", Reusable},
      {"ChunkedHexSizesAnyCase",
       Ok("transfer-encoding: Chunked\r\n",
          "a\r\n0123456789\r\n1A\r\n" + std::string(26, 'z') + "\r\n0\r\n\r\n"),
       StaysOpen, "0123456789" + std::string(26, 'z'), Reusable},
      {"ChunkedWithTrailer",
       Ok("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n"), StaysOpen,
       "abc", Reusable},
      {"BodyUntilClose", Ok("", "abc"), Closes, "abc", Spent},
      {"EmptyBodyUntilClose", Ok("", ""), Closes, "", Spent},
      {"InterimContinueSkipped",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", StaysOpen,
       "ok", Reusable},
      {"NulInBodyKept", Ok(kAbc, "a\0c"s), StaysOpen, "a\0c"s, Reusable},
      {"EmptyLocationIgnored", Ok(kAbc + "Location: \r\n", "abc"), StaysOpen, "abc", Reusable},

      {"NotFoundReadToItsEnd", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
       StaysOpen, std::nullopt, Reusable},
      {"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", StaysOpen, std::nullopt, Reusable},
      {"MovedPermanently",
       "HTTP/1.1 301 Moved\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n", StaysOpen,
       std::nullopt, Reusable},
      {"Found", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", StaysOpen,
       std::nullopt, Reusable},
      {"RedirectWithoutLocation", "HTTP/1.1 307 Temporary\r\nContent-Length: 0\r\n\r\n", StaysOpen,
       std::nullopt, Reusable},
      {"OkWithLocation", Ok(kAbc + "Location: http://elsewhere/\r\n", "abc"), StaysOpen,
       std::nullopt, Reusable},
      {"Unauthorized", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", StaysOpen,
       std::nullopt, Reusable},
      {"ProxyAuthenticationRequired", "HTTP/1.1 407 Proxy\r\nContent-Length: 0\r\n\r\n", StaysOpen,
       std::nullopt, Reusable},
      {"ServerErrorUntilCloseNotAwaited", "HTTP/1.1 500 Oops\r\n\r\n", StaysOpen, std::nullopt,
       Spent},
      {"SwitchingProtocols", "HTTP/1.1 101 Switching\r\n\r\n", StaysOpen, std::nullopt, Spent},

      {"ConnectionClose", Ok(kAbc + "Connection: close\r\n", "abc"), StaysOpen, "abc", Spent},
      {"ConnectionCloseCaseAndBlanks", Ok(kAbc + "connection: \t ClOsE  \r\n", "abc"), StaysOpen,
       "abc", Spent},
      {"ProxyConnectionClose", Ok(kAbc + "Proxy-Connection: close\r\n", "abc"), StaysOpen, "abc",
       Spent},
      {"ConnectionCloseFolded", Ok(kAbc + "Connection:\r\n close\r\n", "abc"), StaysOpen, "abc",
       Spent},
      {"ConnectionKeepAlive", Ok(kAbc + "Connection: keep-alive\r\n", "abc"), StaysOpen, "abc",
       Reusable},
      {"LineWithoutColonIgnored", Ok(kAbc + "garbage\r\n", "abc"), StaysOpen, "abc", Reusable},

      {"StatusLineAtLimit", LineOf("HTTP/1.1 200 ", 16384) + kAbc + "\r\nabc", StaysOpen, "abc",
       Reusable},
      {"StatusLineOverLimit", LineOf("HTTP/1.1 200 ", 16385) + kAbc + "\r\nabc", StaysOpen,
       std::nullopt, Spent},
      {"StatusLineOverLimitWithoutLf", LineOf("HTTP/1.1 200 ", 16386).substr(0, 16385), StaysOpen,
       std::nullopt, Spent},
      {"HeaderLineAtLimit", "HTTP/1.1 200 OK\r\n" + LineOf("X-Pad: ", 16384) + kAbc + "\r\nabc",
       StaysOpen, "abc", Reusable},
      {"HeaderLineOverLimit", "HTTP/1.1 200 OK\r\n" + LineOf("X-Pad: ", 16385) + kAbc + "\r\nabc",
       StaysOpen, std::nullopt, Spent},
      {"ChunkSizeLineAtLimit",
       Ok("Transfer-Encoding: chunked\r\n", LineOf("3;", 16384) + "abc\r\n0\r\n\r\n"), StaysOpen,
       "abc", Reusable},
      {"ChunkSizeLineOverLimit",
       Ok("Transfer-Encoding: chunked\r\n", LineOf("3;", 16385) + "abc\r\n0\r\n\r\n"), StaysOpen,
       std::nullopt, Spent},

      {"StatusNotANumber", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", StaysOpen, std::nullopt,
       Spent},
      {"StatusMissing", "HTTP/1.1\r\n\r\n", StaysOpen, std::nullopt, Spent},
      {"NotAStatusLine", "<html>hello</html>\r\n\r\n", StaysOpen, std::nullopt, Spent},
      {"ContentLengthNotDecimal", Ok("Content-Length: 0x3\r\n", "abc"), StaysOpen, std::nullopt,
       Spent},
      {"ContentLengthSigned", Ok("Content-Length: +3\r\n", "abc"), StaysOpen, std::nullopt, Spent},
      {"ContentLengthEmpty", Ok("Content-Length:\r\n", "abc"), StaysOpen, std::nullopt, Spent},
      {"ContentLengthOverflow", Ok("Content-Length: 18446744073709551616\r\n", "abc"), StaysOpen,
       std::nullopt, Spent},
      {"ContentLengthsDiffer", Ok(kAbc + "Content-Length: 4\r\n", "abcd"), StaysOpen, std::nullopt,
       Spent},
      // Two framings at once: the shape of a split response, refused whichever comes first.
      {"ContentLengthBeforeChunked", Ok(kAbc + "Transfer-Encoding: chunked\r\n", "abc"), StaysOpen,
       std::nullopt, Spent},
      {"ChunkedBeforeContentLength",
       Ok("Transfer-Encoding: chunked\r\n" + kAbc, "3\r\nabc\r\n0\r\n\r\n"), StaysOpen,
       std::nullopt, Spent},
      {"OtherCodingWithContentLength", Ok("Transfer-Encoding: gzip\r\n" + kAbc, "abc"), StaysOpen,
       std::nullopt, Spent},
      {"BothFramingsOnAFailingStatus",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc",
       StaysOpen, std::nullopt, Spent},
      {"ChunkSizeNotHex", Ok("Transfer-Encoding: chunked\r\n", "3g\r\nabc\r\n0\r\n\r\n"), StaysOpen,
       std::nullopt, Spent},
      {"ChunkSizeEmpty", Ok("Transfer-Encoding: chunked\r\n", "\r\nabc\r\n0\r\n\r\n"), StaysOpen,
       std::nullopt, Spent},
      {"ChunkSizeOverflow",
       Ok("Transfer-Encoding: chunked\r\n", "10000000000000000\r\nabc\r\n0\r\n\r\n"), StaysOpen,
       std::nullopt, Spent},
      {"ChunkDataTooLong", Ok("Transfer-Encoding: chunked\r\n", "3\r\nabcd\r\n0\r\n\r\n"),
       StaysOpen, std::nullopt, Spent},
      {"NulInStatusLine", "HTTP/1.1 200 O\0K\r\n"s + kAbc + "\r\nabc", StaysOpen, std::nullopt,
       Spent},
      {"NulInHeader", "HTTP/1.1 200 OK\r\n" + "X-A: \0\r\n"s + kAbc + "\r\nabc", StaysOpen,
       std::nullopt, Spent},
      {"StatusLineCutByClose", "HTTP/1.1 200", Closes, std::nullopt, Spent},
      {"HeadCutByClose", "HTTP/1.1 200 OK\r\nContent-Le", Closes, std::nullopt, Spent},
      {"HeadWithoutEmptyLineCutByClose", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", Closes,
       std::nullopt, Spent},
      {"NothingBeforeClose", "", Closes, std::nullopt, Spent},
      {"BodyCutByClose", Ok("Content-Length: 5\r\n", "abc"), Closes, std::nullopt, Spent},
      {"ChunkCutByClose", Ok("Transfer-Encoding: chunked\r\n", "5\r\nabc"), Closes, std::nullopt,
       Spent},
      {"LastChunkWithoutEmptyLineCutByClose",
       Ok("Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n0\r\n"), Closes, std::nullopt, Spent}};
}

// Whole passes the raw bytes in one Feed call; ByteByByte passes one byte per call, so every state
// is entered at every split point.
enum class TFeeding { Whole, ByteByByte };

// Lets gtest print a feeding by name in failure messages.
void PrintTo(TFeeding feeding, std::ostream* os) {
  *os << (feeding == TFeeding::Whole ? "Whole" : "ByteByByte");
}

// What Read saw: the body only when the reader succeeded, KeepAlive after the last input, and the
// sum of the Feed results.
struct TOutcome {
  std::optional<std::string> body;
  bool keepAlive;
  std::size_t consumed;
};

TOutcome Read(const TReaderCase& row, TFeeding feeding) {
  THttpResponseReader reader;
  std::size_t consumed = 0;
  if (feeding == TFeeding::Whole) {
    consumed = reader.Feed(row.raw);
  } else {
    // Each Feed returns the bytes it took, so the sum can be compared with raw.size().
    for (char c : row.raw) consumed += reader.Feed(std::string_view(&c, 1));
  }
  // The close comes after all the bytes; rows framed by the close can complete only here, and rows
  // cut short fail here.
  if (row.after == Closes) reader.FeedClose();
  std::optional<std::string> body;
  // Body is taken only after Succeeded, so failing rows compare as nullopt.
  if (reader.Succeeded()) body = reader.Body();
  return {body, reader.KeepAlive(), consumed};
}

class ReaderCaseTest : public testing::TestWithParam<std::tuple<TReaderCase, TFeeding>> {};

TEST_P(ReaderCaseTest, GivesTheExpectedOutcome) {
  const auto& [row, feeding] = GetParam();
  const TOutcome outcome = Read(row, feeding);
  EXPECT_EQ(outcome.body, row.body);
  // Checked for failing rows too, because a complete failing response such as NotFoundReadToItsEnd
  // still leaves the connection reusable.
  EXPECT_EQ(outcome.keepAlive, row.connection == Reusable);
  // Only succeeding rows pin consumed to the whole raw size; failing rows make no claim about it.
  if (row.body) {
    EXPECT_EQ(outcome.consumed, row.raw.size());
  }
}

// Crosses each row with both feedings. The name lambda appends _Whole or _ByteByByte, so each pair
// gets its own test name.
INSTANTIATE_TEST_SUITE_P(Responses, ReaderCaseTest,
                         testing::Combine(testing::ValuesIn(Cases()),
                                          testing::Values(TFeeding::Whole, TFeeding::ByteByByte)),
                         [](const testing::TestParamInfo<ReaderCaseTest::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == TFeeding::Whole ? "_Whole"
                                                                              : "_ByteByByte");
                         });

// Built only here: every test process would otherwise build these large rows.
std::vector<TReaderCase> CapCases() {
  // Each framing at kMiB and at kMiB + 1 body bytes. Until-close rows stay spent even at the cap,
  // because their body ends only with the close.
  return {
      {"BodyAtCap", Ok("Content-Length: 1048576\r\n", std::string(kMiB, 'b')), StaysOpen,
       std::string(kMiB, 'b'), Reusable},
      {"BodyOverCap", Ok("Content-Length: 1048577\r\n", std::string(kMiB + 1, 'b')), StaysOpen,
       std::nullopt, Spent},
      {"ChunkedAtCap", Ok("Transfer-Encoding: chunked\r\n", ChunkedBody(kMiB, 4096)), StaysOpen,
       std::string(kMiB, 'b'), Reusable},
      {"ChunkedOverCap", Ok("Transfer-Encoding: chunked\r\n", ChunkedBody(kMiB + 1, 4096)),
       StaysOpen, std::nullopt, Spent},
      {"UntilCloseAtCap", Ok("", std::string(kMiB, 'b')), Closes, std::string(kMiB, 'b'), Spent},
      {"UntilCloseOverCap", Ok("", std::string(kMiB + 1, 'b')), Closes, std::nullopt, Spent}};
}

// A loop instead of a parameterized suite, so the large rows are built only when this test runs.
// SCOPED_TRACE names the row and feeding on failure, and consumed is not checked here.
TEST(ReaderCapTest, BodyOfOneMebibyteAtMost) {
  for (const TReaderCase& row : CapCases()) {
    for (const TFeeding feeding : {TFeeding::Whole, TFeeding::ByteByByte}) {
      SCOPED_TRACE(std::string(row.name) +
                   (feeding == TFeeding::Whole ? " whole" : " byte by byte"));
      const TOutcome outcome = Read(row, feeding);
      EXPECT_EQ(outcome.body, row.body);
      EXPECT_EQ(outcome.keepAlive, row.connection == Reusable);
    }
  }
}

// One Feed call carries a whole response plus the start of another. The reader must return only
// first.size() and be Done, leaving the extra bytes unconsumed.
TEST(ReaderTest, StopsAtTheEndOfTheResponse) {
  const std::string first = Ok(kAbc, "abc");
  THttpResponseReader reader;
  EXPECT_EQ(reader.Feed(first + "HTTP/1.1 200 OK\r\n"), first.size());
  EXPECT_EQ(reader.State(), TState::Done);
  EXPECT_EQ(reader.Body(), "abc");
}

// 20000 bytes with no line end pass the 16384-byte line bound, so the reader must fail while still
// waiting for the LF.
TEST(ReaderTest, OverlongLineFailsBeforeItsEndArrives) {
  THttpResponseReader reader;
  reader.Feed("HTTP/1.1 200 OK\r\nX-Pad: ");
  reader.Feed(std::string(20000, 'x'));
  EXPECT_EQ(reader.State(), TState::Failed);
}

// A declared length far over the cap fails as soon as the head ends, with no body byte fed.
TEST(ReaderTest, HugeContentLengthFailsAtOnce) {
  THttpResponseReader reader;
  reader.Feed("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n");
  EXPECT_EQ(reader.State(), TState::Failed);
}

// With maxHead at 100, the 17-byte status line plus 22-byte header lines passes the bound at the
// fourth line (105 bytes), before any empty line arrives.
TEST(ReaderTest, HeadOverItsBoundFails) {
  THttpReaderLimits limits;
  limits.maxHead = 100;
  THttpResponseReader reader(limits);
  reader.Feed("HTTP/1.1 200 OK\r\n");
  for (int i = 0; i < 10; ++i) reader.Feed("X-Header: 0123456789\r\n");
  EXPECT_EQ(reader.State(), TState::Failed);
}

// Set-Cookie values come from both the 100 interim response and the failing 404, in order of
// arrival. The header name matches in any case and the surrounding blanks are trimmed. The 404
// leaves the reader Done but not Succeeded.
TEST(ReaderTest, CollectsSetCookieOfInterimAndFailingResponses) {
  THttpResponseReader reader;
  reader.Feed(
      "HTTP/1.1 100 Continue\r\nSet-Cookie: a=1\r\n\r\n"
      "HTTP/1.1 404 Not Found\r\nset-cookie:  b=2; Path=/ \r\nSet-Cookie: c=3\r\n"
      "Content-Length: 0\r\n\r\n");
  EXPECT_EQ(reader.State(), TState::Done);
  EXPECT_FALSE(reader.Succeeded());
  EXPECT_EQ(reader.Status(), 404);
  EXPECT_EQ(reader.SetCookies(), (std::vector<std::string>{"a=1", "b=2; Path=/", "c=3"}));
}

}  // namespace
}  // namespace notice
