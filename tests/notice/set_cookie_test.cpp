// One Set-Cookie value read on its own, and the cookie date grammar, apart
// from the store's rules.
#include "notice/set_cookie.h"

#include <gtest/gtest.h>

#include <string>

#include "notice/cookie_date.h"
#include "tests/support/named_rows.h"

namespace notice {
namespace {

// The rows print by name (tests/support/named_rows.h).
using ::PrintTo;

using std::chrono::sys_days;
using std::chrono::sys_seconds;
using namespace std::chrono_literals;

// Passed as the default path to every parse; Cookie() puts it in each expected cookie, so a row
// with no valid Path expects it.
constexpr std::string_view kDefaultPath = "/remote";

// One case: the name TRowName prints, the header value, and the expected cookie, or nullopt when
// the value is to be rejected.
struct TSetCookieRow {
  const char* name;
  std::string setCookie;
  std::optional<TSetCookie> cookie;
};

class SetCookie : public testing::TestWithParam<TSetCookieRow> {};

// Fields are compared one by one; the ASSERT on presence ends the test before expected is
// dereferenced when either side is empty.
TEST_P(SetCookie, ReadsThePairAndTheLastOfEachAttribute) {
  const std::optional<TSetCookie> cookie = ParseSetCookie(GetParam().setCookie, kDefaultPath);
  const std::optional<TSetCookie>& expected = GetParam().cookie;
  ASSERT_EQ(cookie.has_value(), expected.has_value());
  if (!cookie) return;
  EXPECT_EQ(cookie->name, expected->name);
  EXPECT_EQ(cookie->value, expected->value);
  EXPECT_EQ(cookie->expires, expected->expires);
  EXPECT_EQ(cookie->maxAge, expected->maxAge);
  EXPECT_EQ(cookie->domain, expected->domain);
  EXPECT_EQ(cookie->path, expected->path);
  EXPECT_EQ(cookie->secure, expected->secure);
}

// The expected result with only a name, a value and the default path; every other field keeps
// TSetCookie's default.
TSetCookie Cookie(std::string name, std::string value) {
  TSetCookie cookie;
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  cookie.path = kDefaultPath;
  return cookie;
}

// Takes the cookie by value and applies change to that copy, so a row states only the fields that
// differ from Cookie().
template <class TChange>
TSetCookie With(TSetCookie cookie, TChange change) {
  change(cookie);
  return cookie;
}

// One instant shared by the Expires row and the three date spellings that name it.
const sys_seconds k2038 = sys_days(std::chrono::year(2038) / 6 / 9) + 10h + 18min + 14s;

// Rows show attribute names matched in any case, a later valid attribute replacing an earlier one
// while an invalid or empty one leaves it, and an oversized Max-Age clamped to 1 << 40.
INSTANTIATE_TEST_SUITE_P(
    Notice, SetCookie,
    testing::Values(
        TSetCookieRow{"NameValue", "sid=42", Cookie("sid", "42")},
        TSetCookieRow{"BlanksTrimmed", " \tsid = 4 2 ;", Cookie("sid", "4 2")},
        TSetCookieRow{"EqualsInTheValue", "a=b=c", Cookie("a", "b=c")},
        TSetCookieRow{"NoEquals", "sid", std::nullopt},
        TSetCookieRow{"EqualsOnlyInAnAttribute", "sid; Path=/", std::nullopt},
        TSetCookieRow{"EmptyName", " =42", std::nullopt},
        TSetCookieRow{"ControlByteInTheValue", "a=1\x7f", std::nullopt},
        TSetCookieRow{"TabInTheValueKept", "a=1\t2", Cookie("a", "1\t2")},
        TSetCookieRow{"AttributeNamesInEitherCase",
                      "a=1; PATH=/x; secure; max-age=60; DOMAIN=.Example.COM",
                      With(Cookie("a", "1"),
                           [](TSetCookie& c) {
                             c.path = "/x";
                             c.secure = true;
                             c.maxAge = 60;
                             // The domain is expected lowercased with its leading dot dropped:
                             // .Example.COM becomes example.com.
                             c.domain = "example.com";
                           })},
        TSetCookieRow{"LastPathWinsAndABadOneIsTheDefault", "a=1; Path=/x; Path=y",
                      Cookie("a", "1")},
        TSetCookieRow{"EmptyDomainKeepsTheEarlierOne", "a=1; Domain=quarmo.com; Domain=",
                      With(Cookie("a", "1"), [](TSetCookie& c) { c.domain = "quarmo.com"; })},
        TSetCookieRow{"DotAloneIsAnEmptyDomain", "a=1; Domain=.",
                      With(Cookie("a", "1"), [](TSetCookie& c) { c.domain = ""; })},
        TSetCookieRow{"BadMaxAgeKeepsTheEarlierOne", "a=1; Max-Age=5; Max-Age=1x; Max-Age=",
                      With(Cookie("a", "1"), [](TSetCookie& c) { c.maxAge = 5; })},
        TSetCookieRow{"NegativeMaxAge", "a=1; Max-Age=-3",
                      With(Cookie("a", "1"), [](TSetCookie& c) { c.maxAge = -3; })},
        TSetCookieRow{
            "HugeMaxAgeSaturates", "a=1; Max-Age=99999999999999999999999",
            With(Cookie("a", "1"), [](TSetCookie& c) { c.maxAge = std::int64_t{1} << 40; })},
        TSetCookieRow{"ExpiresAndABadOneAfterIt",
                      "a=1; Expires=Wed, 09 Jun 2038 10:18:14 GMT; Expires=soon",
                      With(Cookie("a", "1"), [](TSetCookie& c) { c.expires = k2038; })},
        TSetCookieRow{"UnknownAttributesIgnored", "a=1; HttpOnly; SameSite=Lax; x",
                      Cookie("a", "1")}),
    TRowName());

// One date case; date is nullopt when the text must not parse.
struct TDateRow {
  const char* name;
  std::string text;
  std::optional<sys_seconds> date;
};

class CookieDate : public testing::TestWithParam<TDateRow> {};

// Compares the optionals whole, so a row expecting no date passes only when parsing also gives
// nothing.
TEST_P(CookieDate, TokensInAnyOrderOrNoDate) {
  EXPECT_EQ(ParseCookieDate(GetParam().text), GetParam().date);
}

// Builds an expected instant from a calendar date plus a time of day; every call below names a
// real date.
sys_seconds At(int year, unsigned month, unsigned day, std::chrono::seconds time) {
  return sys_days(std::chrono::year(year) / month / day) + time;
}

// The two-digit year 38 lands in this century and 94 in the last. Long or upper-case month names
// and one-digit time fields parse. An impossible day, the year 1600, hour 24, a missing time or
// year, or a three-digit day gives no date.
INSTANTIATE_TEST_SUITE_P(
    Notice, CookieDate,
    testing::Values(TDateRow{"Rfc1123", "Wed, 09 Jun 2038 10:18:14 GMT", k2038},
                    TDateRow{"Rfc850TwoDigitYear", "Wednesday, 09-Jun-38 10:18:14 GMT", k2038},
                    TDateRow{"AsctimeOrder", "Wed Jun  9 10:18:14 2038", k2038},
                    TDateRow{"SeventiesAreTheLastCentury", "Sun, 06 Nov 94 08:49:37 GMT",
                             At(1994, 11, 6, 8h + 49min + 37s)},
                    TDateRow{"MonthInEitherCaseAndLong", "1 JANUARY 2000 0:0:0",
                             At(2000, 1, 1, 0s)},
                    TDateRow{"LeapDay", "29 Feb 2028 12:00:00", At(2028, 2, 29, 12h)},
                    TDateRow{"NoSuchDay", "31 Feb 2000 00:00:00", std::nullopt},
                    TDateRow{"BeforeSixteenHundredOne", "1 Jan 1600 00:00:00", std::nullopt},
                    TDateRow{"HourBeyondTheDay", "1 Jan 2000 24:00:00", std::nullopt},
                    TDateRow{"NoTime", "Wed, 09 Jun 2038", std::nullopt},
                    TDateRow{"NoYear", "09 Jun 10:18:14", std::nullopt},
                    TDateRow{"ThreeDigitDayIsNoDay", "009 Jun 2038 10:18:14", std::nullopt},
                    TDateRow{"Empty", "", std::nullopt}),
    TRowName());

}  // namespace
}  // namespace notice
