/*
 * Checks that ParseHttpUrl accepts only plain http URLs and that RequestHead turns each accepted
 * target into one fixed request head. Each row pairs a URL with the exact head Head builds for it,
 * or nullopt when parsing must refuse it. The parameterized test compares the head made with an
 * empty cookie string, and a separate test shows where a non-empty cookie string goes.
 */
#include "notice/http_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/named_rows.h"

namespace notice {
namespace {

// The rows print by name (tests/support/named_rows.h).
using ::PrintTo;

// One URL row; name becomes the generated test's name.
struct TUrlCase {
  const char* name;
  std::string url;
  std::optional<std::string> head;  // the request head without Cookie; nullopt: refused
};

// Builds the expected head: the request line, then Content-Type, Host, Accept and User-Agent in
// that order, then the empty line that ends the head.
std::string Head(std::string_view requestLine, std::string_view host) {
  return std::string(requestLine) + "\r\nContent-Type: text/html\r\nHost: " + std::string(host) +
         "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

class RequestHeadTest : public testing::TestWithParam<TUrlCase> {};

TEST_P(RequestHeadTest, FollowsTheUrl) {
  const std::optional<THttpTarget> target = ParseHttpUrl(GetParam().url);
  // ASSERT, not EXPECT: dereferencing head below is only valid when parsing and the row agree that
  // a head exists.
  ASSERT_EQ(target.has_value(), GetParam().head.has_value());
  if (target) {
    // An empty cookie string must add no Cookie line, so the result equals Head exactly.
    EXPECT_EQ(RequestHead(*target, ""), *GetParam().head);
  }
}

// Port 80 is dropped from Host while other ports stay, the scheme matches in any case, a missing
// path becomes "/", the query is kept and the fragment dropped. https, a missing scheme, userinfo,
// bracketed hosts, an empty host or port, port 0 or above 65535, non-digits in the port, and
// blanks or CR LF anywhere are refused.
INSTANTIATE_TEST_SUITE_P(
    Urls, RequestHeadTest,
    testing::Values(TUrlCase{"NoticePage", "http://www.quarmo.com/remote/brvq.html",
                             Head("GET /remote/brvq.html HTTP/1.1", "www.quarmo.com")},
                    TUrlCase{"Port80NotInHost", "http://example.com:80/a",
                             Head("GET /a HTTP/1.1", "example.com")},
                    TUrlCase{"OtherPortInHost", "http://127.0.0.1:8080/a",
                             Head("GET /a HTTP/1.1", "127.0.0.1:8080")},
                    TUrlCase{"SchemeAnyCase", "HTTP://example.com/a",
                             Head("GET /a HTTP/1.1", "example.com")},
                    TUrlCase{"NoPath", "http://example.com", Head("GET / HTTP/1.1", "example.com")},
                    TUrlCase{"QueryKept", "http://example.com/a?b=1&c",
                             Head("GET /a?b=1&c HTTP/1.1", "example.com")},
                    TUrlCase{"QueryWithoutPath", "http://example.com?b",
                             Head("GET /?b HTTP/1.1", "example.com")},
                    TUrlCase{"FragmentDropped", "http://example.com/a#top",
                             Head("GET /a HTTP/1.1", "example.com")},
                    TUrlCase{"Https", "https://example.com/a", std::nullopt},
                    TUrlCase{"NoScheme", "example.com/a", std::nullopt},
                    TUrlCase{"UserInfo", "http://user:pw@example.com/a", std::nullopt},
                    TUrlCase{"Ipv6Host", "http://[::1]/a", std::nullopt},
                    TUrlCase{"EmptyHost", "http:///a", std::nullopt},
                    TUrlCase{"EmptyPort", "http://example.com:/a", std::nullopt},
                    TUrlCase{"PortZero", "http://example.com:0/a", std::nullopt},
                    TUrlCase{"PortTooLarge", "http://example.com:65536/a", std::nullopt},
                    TUrlCase{"PortNotANumber", "http://example.com:8o/a", std::nullopt},
                    TUrlCase{"BlankInUrl", "http://example.com/a b", std::nullopt},
                    TUrlCase{"LineBreakInUrl", "http://example.com/a\r\nX: y", std::nullopt}),
    TRowName());

// The Cookie line comes after User-Agent and right before the empty line, with the cookie string
// copied as given.
TEST(RequestHeadCookieTest, CookieLineBeforeTheEmptyLine) {
  const THttpTarget target{"example.com", 80, "/a"};
  EXPECT_EQ(RequestHead(target, "a=1; b=2"),
            "GET /a HTTP/1.1\r\nContent-Type: text/html\r\nHost: example.com\r\n"
            "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "Cookie: a=1; b=2\r\n\r\n");
}

}  // namespace
}  // namespace notice
