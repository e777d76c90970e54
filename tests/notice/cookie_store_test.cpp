/*
 * Tests a cookie store bound to one host and one request path: Store takes a Set-Cookie value at a
 * given time, and CookieLine builds the Cookie line sent back at a given time. The rows check
 * parsing, path and domain matching, Secure, expiry by Max-Age and Expires, and the size of one
 * cookie. The other tests check the count limit, which removes expired cookies before the oldest
 * and orders cookies by their first creation, and check that expiry is judged, and expired cookies
 * removed, when the line is built.
 */
#include "notice/cookie_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace notice {
namespace {

// The rows print by name (tests/support/named_rows.h).
using ::PrintTo;

using std::chrono::seconds;
using TTime = TCookieStore::TTime;

// 2026-12-16 10:00:00 UTC.
const TTime kNow =
    std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + std::chrono::hours(10);

struct TStoreCase {
  const char* name;
  std::string host;  // of the URL; its path is /remote/brvq.html
  std::vector<std::string> setCookies;
  std::string line;  // the Cookie line afterwards, at kNow
};

class CookieStoreTest : public testing::TestWithParam<TStoreCase> {};

TEST_P(CookieStoreTest, SendsWhatTheRulesKeep) {
  // The request path /remote/brvq.html makes /remote the default path of a cookie that gives none.
  TCookieStore store(GetParam().host, "/remote/brvq.html");
  for (const std::string& value : GetParam().setCookies) store.Store(value, kNow);
  // Cookies are joined by "; ", and an empty line means nothing is sent.
  EXPECT_EQ(store.CookieLine(kNow), GetParam().line);
}

// In the rows, the same name and path replace a cookie in its place, a path matches only at a
// slash, and Domain may be the host or a parent of it, but not a top-level label, a sub-host or
// part of an IP address. Max-Age of 0 or below removes a cookie and wins over Expires, and a
// malformed Max-Age or date is ignored. Two-digit years 38 and 94 fall in the future and the past.
// A whole header of 4097 bytes, or one of 4100 with its attributes, is dropped, while 4096 is
// kept.
INSTANTIATE_TEST_SUITE_P(
    SetCookies, CookieStoreTest,
    testing::Values(
        TStoreCase{"NameValue", "www.quarmo.com", {"sid=42"}, "sid=42"},
        TStoreCase{"BlanksTrimmed", "www.quarmo.com", {"  sid = 42 ; Path=/"}, "sid=42"},
        TStoreCase{"EmptyValue", "www.quarmo.com", {"sid="}, "sid="},
        TStoreCase{"NoEqualsDropped", "www.quarmo.com", {"sid"}, ""},
        TStoreCase{"EmptyNameDropped", "www.quarmo.com", {"=42"}, ""},
        TStoreCase{"ControlByteDropped", "www.quarmo.com", {"a=1\r2", "b=2"}, "b=2"},
        TStoreCase{"SameNameReplacesAndKeepsItsPlace",
                   "www.quarmo.com",
                   {"a=1", "b=2", "a=3"},
                   "a=3; b=2"},
        TStoreCase{"SameNameOtherPathKeptApartLongerPathFirst",
                   "www.quarmo.com",
                   {"a=1; Path=/", "a=2; Path=/remote"},
                   "a=2; a=1"},
        TStoreCase{"DefaultPathIsTheDirectory", "www.quarmo.com", {"a=1"}, "a=1"},
        TStoreCase{"PathOfAnotherDirectoryNotSent", "www.quarmo.com", {"a=1; Path=/elsewhere"}, ""},
        TStoreCase{"PathPrefixNotAtASlashNotSent", "www.quarmo.com", {"a=1; Path=/rem"}, ""},
        TStoreCase{"PathOfTheFileSent", "www.quarmo.com", {"a=1; Path=/remote/brvq.html"}, "a=1"},
        TStoreCase{"RelativePathTakesTheDefault", "www.quarmo.com", {"a=1; Path=x"}, "a=1"},
        TStoreCase{"ParentDomainSent", "www.quarmo.com", {"a=1; Domain=.Quarmo.com"}, "a=1"},
        TStoreCase{"OwnHostAsDomainSent", "www.quarmo.com", {"a=1; Domain=www.quarmo.com"}, "a=1"},
        TStoreCase{"OtherDomainDropped", "www.quarmo.com", {"a=1; Domain=example.com"}, ""},
        TStoreCase{"SubdomainDropped", "www.quarmo.com", {"a=1; Domain=x.www.quarmo.com"}, ""},
        TStoreCase{"TopLevelDomainDropped", "www.quarmo.com", {"a=1; Domain=com"}, ""},
        TStoreCase{"PartOfAnIpAddressDropped", "127.0.0.1", {"a=1; Domain=0.0.1"}, ""},
        TStoreCase{"SecureNeverSentOverHttp", "www.quarmo.com", {"a=1; Secure", "b=2"}, "b=2"},
        TStoreCase{"HttpOnlySent", "www.quarmo.com", {"a=1; HttpOnly"}, "a=1"},
        TStoreCase{"MaxAgeInTheFutureSent", "www.quarmo.com", {"a=1; Max-Age=60"}, "a=1"},
        TStoreCase{"MaxAgeZeroRemoves", "www.quarmo.com", {"a=1", "a=; Max-Age=0"}, ""},
        TStoreCase{"NegativeMaxAgeRemoves", "www.quarmo.com", {"a=1", "a=2; Max-Age=-1"}, ""},
        TStoreCase{"BadMaxAgeIgnored", "www.quarmo.com", {"a=1; Max-Age=1x"}, "a=1"},
        TStoreCase{
            "HugeMaxAgeSent", "www.quarmo.com", {"a=1; Max-Age=99999999999999999999999"}, "a=1"},
        TStoreCase{"ExpiresInThePastRemoves",
                   "www.quarmo.com",
                   {"a=1", "a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT"},
                   ""},
        TStoreCase{"ExpiresInTheFutureSent",
                   "www.quarmo.com",
                   {"a=1; Expires=Wed, 09 Jun 2038 10:18:14 GMT"},
                   "a=1"},
        TStoreCase{
            "TwoDigitYear", "www.quarmo.com", {"a=1; Expires=Wed, 09-Jun-38 10:18:14 GMT"}, "a=1"},
        TStoreCase{"TwoDigitYearInThePast",
                   "www.quarmo.com",
                   {"a=1; Expires=Sun, 06-Nov-94 08:49:37 GMT"},
                   ""},
        TStoreCase{"MaxAgeWinsOverExpires",
                   "www.quarmo.com",
                   {"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT"},
                   "a=1"},
        TStoreCase{
            "BadDateIgnored", "www.quarmo.com", {"a=1; Expires=31 Feb 2000 00:00:00"}, "a=1"},
        TStoreCase{"OverLongValueDropped",
                   "www.quarmo.com",
                   {"a=" + std::string(4095, 'v'), "b=" + std::string(4094, 'v')},
                   "b=" + std::string(4094, 'v')},
        TStoreCase{"AttributesCountTowardsTheSize",
                   "www.quarmo.com",
                   {"a=" + std::string(4080, 'v') + "; Path=/; HttpOnly"},
                   ""}),
    TRowName());

TEST(CookieStoreLimitTest, KeepsTheNewestFiftyInCreationOrder) {
  TCookieStore store("www.quarmo.com", "/remote/brvq.html");
  // With the default limit of 50, 40000 distinct names leave only the last 50, in the order they
  // were stored.
  for (int i = 0; i < 40000; ++i) store.Store("c" + std::to_string(i) + "=v", kNow);
  EXPECT_EQ(store.Size(), 50u);
  std::string expected;
  for (int i = 40000 - 50; i < 40000; ++i) {
    if (!expected.empty()) expected += "; ";
    expected += "c" + std::to_string(i) + "=v";
  }
  EXPECT_EQ(store.CookieLine(kNow), expected);
}

TEST(CookieStoreLimitTest, ReplacedCookieIsEvictedByItsFirstCreation) {
  TCookieStore store("www.quarmo.com", "/", {.maxCookies = 2});
  store.Store("a=1", kNow);
  store.Store("b=1", kNow);
  // Replacing a keeps its first creation, so when c arrives a is still the oldest and is evicted,
  // even though it was written after b.
  store.Store("a=2", kNow);  // still the older of the two
  store.Store("c=1", kNow);
  EXPECT_EQ(store.CookieLine(kNow), "b=1; c=1");
}

TEST(CookieStoreLimitTest, ExpiredCookiesGoBeforeTheOldest) {
  TCookieStore store("www.quarmo.com", "/", {.maxCookies = 2});
  store.Store("old=1", kNow);
  store.Store("brief=1; Max-Age=5", kNow);
  store.Store("new=1", kNow + seconds(10));
  // By kNow + 10 brief has expired, so storing new evicts it rather than old, the oldest.
  EXPECT_EQ(store.CookieLine(kNow + seconds(10)), "old=1; new=1");
}

TEST(CookieStoreLimitTest, ExpiryIsJudgedWhenTheLineIsBuilt) {
  TCookieStore store("www.quarmo.com", "/");
  store.Store("a=1; Max-Age=5", kNow);
  store.Store("b=1", kNow);
  EXPECT_EQ(store.CookieLine(kNow + seconds(4)), "a=1; b=1");
  // At exactly creation plus Max-Age the cookie is no longer sent, and building the line also
  // removes it, so one is left.
  EXPECT_EQ(store.CookieLine(kNow + seconds(5)), "b=1");
  EXPECT_EQ(store.Size(), 1u);
}

TEST(CookieStoreLimitTest, LineOfFiftyLargestCookiesStaysWithinTheBound) {
  TCookieStore store("www.quarmo.com", "/");
  for (int i = 0; i < 200; ++i) {
    const std::string name = "n" + std::to_string(i);
    // Name, "=" and value make exactly 4096 bytes, the largest cookie kept.
    store.Store(name + "=" + std::string(4096 - name.size() - 1, 'v'), kNow);
  }
  EXPECT_EQ(store.Size(), 50u);
  const std::string line = store.CookieLine(kNow);
  // 50 cookies of 4096 bytes and 49 separators of 2 bytes give 204898, which MaxLine must allow.
  EXPECT_EQ(line.size(), 50 * 4096 + 49 * 2);
  EXPECT_LE(line.size(), store.MaxLine());
}

}  // namespace
}  // namespace notice
