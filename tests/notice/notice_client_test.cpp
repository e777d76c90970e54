/*
 * Runs TNoticeClient against a TScriptedServer that answers with a list of replies and reports
 * each request's bytes and connection index. The tests check the exact request head, which bodies
 * Get returns and when it gives nullopt, when connections are reused or dropped, how cookies are
 * kept and sent back, and how the time bounds end a fetch. Each test calls Get one or more times
 * and then inspects Requests and Connections on the server side. Most use FastLimits so timeouts
 * stay short; a few use the client's default limits.
 */
#include "notice/notice_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/notice/scripted_http_server.h"
#include "tests/support/named_rows.h"

namespace notice {
namespace {

// The rows print by name (tests/support/named_rows.h).
using ::PrintTo;

using namespace std::string_literals;

using notice_test::TRefusingPort;
using notice_test::TReply;
using notice_test::TScriptedServer;
using std::chrono::milliseconds;
using TClock = std::chrono::steady_clock;

// Short bounds keep the suite fast; the defaults are checked once below.
TNoticeLimits FastLimits() {
  TNoticeLimits limits;
  limits.resolve = milliseconds(1000);
  limits.connect = milliseconds(1000);
  // read bounds the wait for each arriving piece and total bounds the whole Get. The bound tests
  // below override these where they time them.
  limits.read = milliseconds(300);
  limits.total = milliseconds(1000);
  return limits;
}

// A 200 reply whose Content-Length is computed from the body; extra headers go before it and must
// carry their own CRLFs.
TReply Ok(std::string_view body, std::string_view headers = "") {
  return {"HTTP/1.1 200 OK\r\n" + std::string(headers) +
          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body)};
}

// A reply with silent set; the tests use it for a server that never answers, so only a time bound
// can end the fetch.
TReply Silent() {
  TReply reply;
  reply.silent = true;
  return reply;
}

// Sets closeAfter so the server closes after sending the reply; replies framed only by the close
// need it.
TReply Closing(TReply reply) {
  reply.closeAfter = true;
  return reply;
}

std::string ExpectedHead(const TScriptedServer& server, std::string_view cookieLine = "") {
  return "GET /remote/brvq.html HTTP/1.1\r\n"
         "Content-Type: text/html\r\n"
         "Host: 127.0.0.1:" +
         std::to_string(server.Port()) +
         "\r\n"
         "Accept: text/html, */*\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
         std::string(cookieLine) + "\r\n";
}

// One fetch gives one request, byte for byte equal to ExpectedHead with no Cookie line.
TEST(NoticeClientTest, SendsExactlyTheRequestHead) {
  TScriptedServer server({Ok("abc")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "abc");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].bytes, ExpectedHead(server));
}

TEST(NoticeClientTest, KeepsQueryOfTheUrlInTheTarget) {
  TScriptedServer server({Ok("abc")});
  TNoticeClient client(server.Url("/n.html?a=1"), FastLimits());
  EXPECT_EQ(client.Get(), "abc");
  ASSERT_EQ(server.Requests().size(), 1u);
  // Only the first 28 bytes are compared: the request line with its query, then the start of the
  // next header.
  EXPECT_EQ(server.Requests()[0].bytes.substr(0, 28), "GET /n.html?a=1 HTTP/1.1\r\nCo");
}

// A 404 fails only its own Get; the next Get gets the following reply.
TEST(NoticeClientTest, BodyThenNotFoundFailsOnlyTheSecondFetch) {
  TScriptedServer server(
      {Ok("abc"), {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, Ok("def")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "abc");
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "def");
  EXPECT_EQ(server.Connections(), 1);  // the 404's body was read, the connection stayed usable
}

struct TBodyCase {
  const char* name;
  std::string response;
  std::optional<std::string> body;
};

class NoticeClientBodyTest : public testing::TestWithParam<TBodyCase> {};

// Each response is served with Closing, so until-close bodies and cut responses end when the
// server closes.
TEST_P(NoticeClientBodyTest, GivesTheBodyOrFails) {
  TScriptedServer server({Closing({GetParam().response})});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), GetParam().body);
  // Exactly one request per Get, whether it succeeded or failed.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The rows travel through real sockets. StatusLineAtLimit has 13 bytes of "HTTP/1.1 200 ", 16370
// x's and the CR, making 16384 before the LF; the OverLimit row has one more and fails.
INSTANTIATE_TEST_SUITE_P(
    Responses, NoticeClientBodyTest,
    testing::Values(
        TBodyCase{"ContentLengthZero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
        TBodyCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", ""},
        TBodyCase{"ContinueThenOk",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                  "hello"},
        TBodyCase{"Chunked",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "4\r\nnoti\r\n2\r\nce\r\n0\r\n\r\n",
                  "notice"},
        TBodyCase{"UntilClose", "HTTP/1.1 200 OK\r\n\r\nuntil close", "until close"},
        TBodyCase{
            "StatusLineAtLimit",
            "HTTP/1.1 200 " + std::string(16384 - 14, 'x') + "\r\nContent-Length: 2\r\n\r\nok",
            "ok"},
        TBodyCase{
            "StatusLineOverLimit",
            "HTTP/1.1 200 " + std::string(16385 - 14, 'x') + "\r\nContent-Length: 2\r\n\r\nok",
            std::nullopt},
        TBodyCase{"ServerError", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n",
                  std::nullopt},
        TBodyCase{"StatusNotANumber", "HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n", std::nullopt},
        TBodyCase{"HeadCutByClose", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", std::nullopt},
        TBodyCase{"BodyCutByClose", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc",
                  std::nullopt},
        TBodyCase{"ContentLengthsDiffer",
                  "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 2\r\n\r\nabc",
                  std::nullopt},
        TBodyCase{"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nx\r\n",
                  std::nullopt},
        TBodyCase{"NulInHead", "HTTP/1.1 200 OK\r\nX: \0\r\nContent-Length: 0\r\n\r\n"s,
                  std::nullopt}),
    TRowName());

// Both replies are framed by the close; the first body of exactly 1048576 bytes is returned, and
// the second, one byte longer, fails.
TEST(NoticeClientCapTest, BodyOfOneMebibyteAtMost) {
  const std::string atCap(1024 * 1024, 'b');
  TScriptedServer server({Closing({"HTTP/1.1 200 OK\r\n\r\n" + atCap}),
                          Closing({"HTTP/1.1 200 OK\r\n\r\n" + atCap + "b"})});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), atCap);
  EXPECT_EQ(client.Get(), std::nullopt);
}

struct TRedirectCase {
  const char* name;
  std::string status;
};

class NoticeClientRedirectTest : public testing::TestWithParam<TRedirectCase> {};

// The Location points at a second live server; its connection count staying zero shows that
// nothing was followed.
TEST_P(NoticeClientRedirectTest, FailsAndFollowsNothing) {
  TScriptedServer target({Ok("redirected")});
  TScriptedServer server({{"HTTP/1.1 " + GetParam().status + "\r\nLocation: " + target.Url() +
                           "\r\nContent-Length: 3\r\n\r\nabc"}});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(target.Connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Redirects, NoticeClientRedirectTest,
                         testing::Values(TRedirectCase{"MovedPermanently", "301 Moved"},
                                         TRedirectCase{"Found", "302 Found"},
                                         TRedirectCase{"OkWithLocation", "200 OK"}),
                         TRowName());

// A name under .invalid cannot resolve, so Get fails with no server involved.
TEST(NoticeClientTest, UnresolvableNameFails) {
  TNoticeClient client("http://notice.invalid/remote/brvq.html", FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
}

// TRefusingPort gives a port where the connect is refused; Get must then give nullopt.
TEST(NoticeClientTest, RefusedConnectionFails) {
  TRefusingPort port;
  TNoticeClient client("http://127.0.0.1:" + std::to_string(port.Port()) + "/remote/brvq.html",
                       FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
}

// Each scheme is refused before any connect: the server listens on that very port and sees no
// connection.
TEST(NoticeClientTest, OtherSchemesFailWithoutConnecting) {
  TScriptedServer server({Ok("abc")});
  for (const std::string scheme : {"https", "ftp", "file"}) {
    TNoticeClient client(scheme + "://127.0.0.1:" + std::to_string(server.Port()) + "/r",
                         FastLimits());
    EXPECT_EQ(client.Get(), std::nullopt) << scheme;
  }
  EXPECT_EQ(server.Connections(), 0);
}

// Both requests carry connection index 0 and the server saw one connection, so the kept-alive
// socket served both.
TEST(NoticeClientTest, ReusesTheConnectionTheServerKeeps) {
  TScriptedServer server({Ok("one"), Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].connection, 0);
  EXPECT_EQ(requests[1].connection, 0);
  EXPECT_EQ(server.Connections(), 1);
}

// WaitForCloses lets the server close the first connection before the second Get. That Get must
// then find the idle socket gone and succeed on connection 1.
TEST(NoticeClientTest, OpensANewConnectionWhenTheServerClosedTheIdleOne) {
  TScriptedServer server({Closing(Ok("one")), Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  ASSERT_TRUE(server.WaitForCloses(1, milliseconds(2000)));
  EXPECT_EQ(client.Get(), "two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].connection, 1);
}

struct TReuseCase {
  const char* name;
  std::string headers;
  int connections;  // for two fetches
};

class NoticeClientReuseTest : public testing::TestWithParam<TReuseCase> {};

// Only a close token in Connection or Proxy-Connection costs a second connection; keep-alive or no
// header leave one.
TEST_P(NoticeClientReuseTest, ClosesOnlyWhenTheServerSaysClose) {
  TScriptedServer server({Ok("one", GetParam().headers), Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  EXPECT_EQ(server.Connections(), GetParam().connections);
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionHeaders, NoticeClientReuseTest,
    testing::Values(TReuseCase{"ConnectionClose", "Connection: close\r\n", 2},
                    TReuseCase{"ConnectionCloseCaseAndBlanks", "Connection:   CLOSE \t\r\n", 2},
                    TReuseCase{"ProxyConnectionClose", "Proxy-Connection: Close\r\n", 2},
                    TReuseCase{"ConnectionKeepAlive", "Connection: keep-alive\r\n", 1},
                    TReuseCase{"NoConnectionHeader", "", 1}),
    TRowName());

// Conflicting Content-Length values fail the first Get, and that connection is dropped, so the
// second Get opens another.
TEST(NoticeClientTest, FailedExchangeDropsTheConnection) {
  TScriptedServer server(
      {{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabc"}, Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "two");
  EXPECT_EQ(server.Connections(), 2);
}

// Extra bytes follow the first complete response. The client opens a new connection for the second
// Get and does not take those bytes as its answer.
TEST(NoticeClientTest, BytesAfterTheResponseDropTheConnection) {
  TScriptedServer server({{Ok("one").bytes + "HTTP/1.1 200 OK\r\n"}, Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  EXPECT_EQ(server.Connections(), 2);
}

// The name=value pairs of a request's Cookie line, sorted (the jar decides their order).
std::vector<std::string> CookiePairs(const std::string& request) {
  const std::string key = "\r\nCookie: ";
  const std::size_t start = request.find(key);
  if (start == std::string::npos) return {};
  std::string line = request.substr(start + key.size());
  // Cuts at the CRLF ending the Cookie line, leaving only its value.
  line.erase(line.find("\r\n"));
  std::vector<std::string> pairs;
  // Splits on "; ". When find gives npos, substr runs to the end, so "a=1; b=2" gives a=1 and b=2.
  for (std::size_t from = 0;;) {
    const std::size_t sep = line.find("; ", from);
    pairs.push_back(line.substr(from, sep - from));
    if (sep == std::string::npos) break;
    from = sep + 2;
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Later requests send back cookies from earlier responses, and a second sid replaces the first.
// The second request is compared whole; the third and fourth are compared as sorted pairs, ending
// with lang=zh and sid=43.
TEST(NoticeClientTest, SendsStoredCookiesBack) {
  TScriptedServer server({Ok("one", "Set-Cookie: sid=42\r\n"), Ok("two", "Set-Cookie: lang=zh\r\n"),
                          Ok("three", "Set-Cookie: sid=43\r\n"), Ok("four")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  EXPECT_EQ(client.Get(), "three");
  EXPECT_EQ(client.Get(), "four");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].bytes, ExpectedHead(server));
  EXPECT_EQ(requests[1].bytes, ExpectedHead(server, "Cookie: sid=42\r\n"));
  EXPECT_EQ(CookiePairs(requests[2].bytes), (std::vector<std::string>{"lang=zh", "sid=42"}));
  EXPECT_EQ(CookiePairs(requests[3].bytes), (std::vector<std::string>{"lang=zh", "sid=43"}));
}

// The Set-Cookie of a 404 is kept even though that Get failed.
TEST(NoticeClientTest, KeepsCookiesOfAFailingResponse) {
  TScriptedServer server(
      {{"HTTP/1.1 404 Not Found\r\nSet-Cookie: seen=1\r\nContent-Length: 0\r\n\r\n"}, Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].bytes, ExpectedHead(server, "Cookie: seen=1\r\n"));
}

// A cookie with Path=/elsewhere is not sent for the default path, so the second head has no Cookie
// line.
TEST(NoticeClientTest, DoesNotSendCookiesOfAnotherPath) {
  TScriptedServer server({Ok("one", "Set-Cookie: a=1; Path=/elsewhere\r\n"), Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].bytes, ExpectedHead(server));
}

// Set-Cookie lines for count cookies named prefix0, prefix1, ..., each
// value of valueBytes.
std::string SetCookies(const std::string& prefix, int count, std::size_t valueBytes = 1) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    // For example, SetCookies("c", 2) gives the lines Set-Cookie: c0=v and Set-Cookie: c1=v.
    lines +=
        "Set-Cookie: " + prefix + std::to_string(i) + "=" + std::string(valueBytes, 'v') + "\r\n";
  }
  return lines;
}

// Length of the Cookie value alone, or 0 when there is no Cookie line; searching from start + 2
// skips the CRLF before Cookie.
std::size_t CookieLineSize(const std::string& request) {
  const std::string key = "\r\nCookie: ";
  const std::size_t start = request.find(key);
  if (start == std::string::npos) return 0;
  return request.find("\r\n", start + 2) - start - key.size();
}

// 40000 cookies fit in one response under 1 MiB, as the ASSERT checks. Only the 50 set last,
// c39950 to c39999, may be sent, and the third head must equal the second, all on one connection.
TEST(NoticeClientCookieFloodTest, FortyThousandCookiesKeepTheNewestFifty) {
  const std::string flood = SetCookies("c", 40000);
  ASSERT_LT(flood.size(), 1024u * 1024u);
  TScriptedServer server({Ok("one", flood), Ok("two"), Ok("three")});
  TNoticeClient client(server.Url());  // the real bounds: a flood is a lot of work
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  EXPECT_EQ(client.Get(), "three");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::string> newest;
  for (int i = 40000 - 50; i < 40000; ++i) newest.push_back("c" + std::to_string(i) + "=v");
  std::sort(newest.begin(), newest.end());
  EXPECT_EQ(CookiePairs(requests[1].bytes), newest);
  // The later fetch sends what the second sent: no work left over from the flood.
  EXPECT_EQ(requests[2].bytes, requests[1].bytes);
  EXPECT_EQ(server.Connections(), 1);
}

TEST(NoticeClientCookieFloodTest, CookiesGrowingOverFetchesStayWithinTheBound) {
  // Each response sets 4,000 new cookies of 180 bytes; the store keeps 50.
  std::vector<TReply> replies;
  for (int r = 0; r < 5; ++r) {
    replies.push_back(Ok("grow", SetCookies("g" + std::to_string(r) + "_", 4000, 180)));
  }
  replies.push_back(Ok("plain"));
  TScriptedServer server(std::move(replies));
  TNoticeClient client(server.Url());
  for (int r = 0; r < 5; ++r) EXPECT_EQ(client.Get(), "grow") << r;
  EXPECT_EQ(client.Get(), "plain");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 6u);
  // Measured on the second request. Every later request must carry 50 pairs and a Cookie line of
  // exactly this size, so the line does not grow with more responses.
  const std::size_t first = CookieLineSize(requests[1].bytes);
  EXPECT_GT(first, 0u);
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(CookiePairs(requests[i].bytes).size(), 50u) << i;
    EXPECT_EQ(CookieLineSize(requests[i].bytes), first) << i;
  }
  // The smallest sorted pair is g4_3950, so only the last 50 cookies of the fifth response
  // (g4_3950 to g4_3999) remain.
  EXPECT_EQ(CookiePairs(requests[5].bytes).front(), "g4_3950=" + std::string(180, 'v'));
}

// big has 4097 bytes as name=value and is dropped; fits has 4096 and is the only pair sent back.
TEST(NoticeClientCookieFloodTest, OverLongCookiesAreDropped) {
  TScriptedServer server({Ok("one", "Set-Cookie: big=" + std::string(4093, 'v') +
                                        "\r\nSet-Cookie: fits=" + std::string(4091, 'v') + "\r\n"),
                          Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), "one");
  EXPECT_EQ(client.Get(), "two");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(CookiePairs(server.Requests()[1].bytes),
            (std::vector<std::string>{"fits=" + std::string(4091, 'v')}));
}

TEST(NoticeClientCookieFloodTest, CookiesOfAResponseCutByTheDeadlineAreKept) {
  // The head comes at once, the body drips until the fetch's time is up.
  const std::string head = "HTTP/1.1 200 OK\r\nSet-Cookie: early=1\r\nContent-Length: 1000\r\n\r\n";
  // The body is still dripping when the 3000 ms total runs out, so the first Get fails, yet its
  // early Set-Cookie reaches the second request.
  TReply drip{head + std::string(1000, 'x')};
  drip.drip = milliseconds(20);
  TScriptedServer server({drip, Ok("two")});
  TNoticeLimits limits = FastLimits();
  limits.total = milliseconds(3000);
  TNoticeClient client(server.Url(), limits);
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "two");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].bytes, ExpectedHead(server, "Cookie: early=1\r\n"));
}

TEST(NoticeClientTest, TransferEncodingWithContentLengthFailsAndCloses) {
  // The Content-Length ends the response inside the chunked body; what is left
  // would pass for the answer to the next request.
  const std::string smuggled = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
  // The chunk size is the hex length of smuggled, so the chunked framing spans the whole embedded
  // response, while Content-Length 5 would end the body inside it.
  char size[16];
  std::snprintf(size, sizeof size, "%zx", smuggled.size());
  TScriptedServer server({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n"
                           "\r\n" +
                           std::string(size) + "\r\n" + smuggled + "\r\n0\r\n\r\n"},
                          Ok("two")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "two");
  // The first connection fails on the two framings and is dropped, so the embedded response is
  // never read as the second answer.
  EXPECT_EQ(server.Connections(), 2);
}

// Times one Get on the steady clock and passes its result back through result.
milliseconds TimeOf(TNoticeClient& client, std::optional<std::string>& result) {
  const auto start = TClock::now();
  result = client.Get();
  return std::chrono::duration_cast<milliseconds>(TClock::now() - start);
}

// The fetch must fail no earlier than the 300 ms read bound, with 10 ms slack, and well before the
// 5000 ms total.
TEST(NoticeClientBoundTest, SilentServerFailsAfterTheReadBound) {
  TScriptedServer server({Silent()});
  TNoticeLimits limits = FastLimits();
  limits.read = milliseconds(300);
  limits.total = milliseconds(5000);
  TNoticeClient client(server.Url(), limits);
  std::optional<std::string> result;
  const milliseconds elapsed = TimeOf(client, result);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_GE(elapsed, milliseconds(290));
  EXPECT_LT(elapsed, milliseconds(3000));
}

// With read at 500 ms and total at 800 ms, the elapsed time must reach about 800 ms and stay under
// 3000 ms, so the total bound ended the fetch.
TEST(NoticeClientBoundTest, DrippingServerFailsAfterTheTotalBound) {
  // Every byte comes well within the read bound; only the total bound ends it.
  TReply drip{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'x')};
  drip.drip = milliseconds(20);
  TScriptedServer server({drip});
  TNoticeLimits limits = FastLimits();
  limits.read = milliseconds(500);
  limits.total = milliseconds(800);
  TNoticeClient client(server.Url(), limits);
  std::optional<std::string> result;
  const milliseconds elapsed = TimeOf(client, result);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_GE(elapsed, milliseconds(790));
  EXPECT_LT(elapsed, milliseconds(3000));
}

// The default limits also end a silent fetch, within 20 s.
TEST(NoticeClientBoundTest, DefaultBoundsGiveUpOnASilentServer) {
  TScriptedServer server({Silent()});
  TNoticeClient client(server.Url());
  std::optional<std::string> result;
  const milliseconds elapsed = TimeOf(client, result);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_LT(elapsed, milliseconds(20000));
}

// After the silent reply times out, that connection is dropped; the second Get opens a new one and
// gets the next reply.
TEST(NoticeClientBoundTest, SilentServerThenAnswerOnANewConnection) {
  TScriptedServer server({Silent(), Ok("late")});
  TNoticeClient client(server.Url(), FastLimits());
  EXPECT_EQ(client.Get(), std::nullopt);
  EXPECT_EQ(client.Get(), "late");
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
}  // namespace notice
