/*
 * Keeps the cookies of one host and path. Store parses a Set-Cookie value into a TCookie and
 * settles its expiry, domain and path. It then replaces, removes or appends an entry in cookies_,
 * which stays in creation order, so its front is the oldest. CookieLine drops expired entries,
 * keeps those Applies accepts and joins them, longest path first. anyExpiring_ is true whenever
 * some held cookie has an expiry, which lets DropExpired skip its scan when none can expire.
 */
#include "notice/cookie_store.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "common/text_util.h"

namespace notice {
namespace {

using TTime = TCookieStore::TTime;

constexpr std::string_view kBlanks = " \t";

// Host and Domain values are lowered so that stored domains compare by plain equality.
std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
}

bool HasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// RFC 6265 5.1.1: the delimiters between the tokens of a cookie date.
bool IsDateDelimiter(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == 0x09 || (b >= 0x20 && b <= 0x2f) || (b >= 0x3b && b <= 0x40) ||
         (b >= 0x5b && b <= 0x60) || (b >= 0x7b && b <= 0x7e);
}

// The leading run of 1 to maxDigits digits of token, when something other
// than a digit (or nothing) follows it.
std::optional<int> LeadingNumber(std::string_view token, std::size_t minDigits,
                                 std::size_t maxDigits, std::size_t& used) {
  std::size_t n = 0;
  int value = 0;
  while (n < token.size() && IsAsciiDigit(token[n])) {
    if (n == maxDigits) return std::nullopt;
    value = value * 10 + (token[n] - '0');
    ++n;
  }
  if (n < minDigits) return std::nullopt;
  used = n;
  return value;
}

// hh:mm:ss with one or two digits each, anything after the seconds ignored.
bool ParseTime(std::string_view token, int& hour, int& minute, int& second) {
  std::array<int, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t used = 0;
    const std::optional<int> part = LeadingNumber(token, 1, 2, used);
    if (!part) return false;
    parts[i] = *part;
    token.remove_prefix(used);
    if (i < 2) {
      if (token.empty() || token.front() != ':') return false;
      token.remove_prefix(1);
    }
  }
  hour = parts[0];
  minute = parts[1];
  second = parts[2];
  return true;
}

// The cookie date of an Expires attribute (RFC 6265 5.1.1); std::nullopt when
// it is not one.
std::optional<TTime> ParseCookieDate(std::string_view text) {
  constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> hour, minute, second, day, month, year;
  while (!text.empty()) {
    while (!text.empty() && IsDateDelimiter(text.front())) text.remove_prefix(1);
    std::size_t length = 0;
    while (length < text.size() && !IsDateDelimiter(text[length])) ++length;
    const std::string_view token = text.substr(0, length);
    text.remove_prefix(length);
    if (token.empty()) continue;
    int h, m, s;
    std::size_t used = 0;
    if (!hour && ParseTime(token, h, m, s)) {
      hour = h;
      minute = m;
      second = s;
    } else if (std::optional<int> d; !day && (d = LeadingNumber(token, 1, 2, used))) {
      day = d;
    } else if (!month && token.size() >= 3 &&
               std::find(kMonths.begin(), kMonths.end(), AsciiLower(token.substr(0, 3))) !=
                   kMonths.end()) {
      month = static_cast<int>(
          std::find(kMonths.begin(), kMonths.end(), AsciiLower(token.substr(0, 3))) -
          kMonths.begin() + 1);
    } else if (std::optional<int> y; !year && (y = LeadingNumber(token, 2, 4, used))) {
      year = y;
    }
  }
  if (!hour || !day || !month || !year) return std::nullopt;
  if (*year >= 70 && *year <= 99) *year += 1900;
  if (*year >= 0 && *year <= 69) *year += 2000;
  if (*year < 1601 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
         std::chrono::seconds(*second);
}

// A Max-Age value: an optional "-" and digits; std::nullopt otherwise. Large
// values saturate.
std::optional<std::int64_t> ParseMaxAge(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // value stays at most 2^40 between digits, so value * 10 cannot overflow; a twenty-digit age
  // saturates to 2^40 seconds.
  constexpr std::int64_t kCap = std::int64_t{1} << 40;  // seconds, beyond any run
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = std::min(kCap, value * 10 + (c - '0'));
  }
  // "-5" gives -5, while "-" or "" give std::nullopt; Store treats any age of zero or less as
  // already expired.
  return negative ? -value : value;
}

// The request host is host or one of its subdomains (RFC 6265 5.1.3).
bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.' &&
         !std::all_of(host.begin(), host.end(), [](char c) { return IsAsciiDigit(c) || c == '.'; });
}

// The request path is in the cookie's path (RFC 6265 5.1.4).
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (!requestPath.starts_with(cookiePath)) return false;
  // Cookie path "/news" matches "/news" and "/news/x" but not "/newsroom", whose character after
  // the prefix is 'r'.
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         requestPath[cookiePath.size()] == '/';
}

// The path a cookie without a Path attribute gets (RFC 6265 5.1.4).
std::string DefaultPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "/";
  const std::size_t slash = path.rfind('/');
  if (slash == 0) return "/";
  // "/news/today" gives "/news", "/index" gives "/", and "/a/b/" gives "/a/b"; a path not starting
  // with '/' gives "/".
  return std::string(path.substr(0, slash));
}

}  // namespace

TCookieStore::TCookieStore(std::string_view host, std::string_view path, TCookieLimits limits)
    : limits_(limits), host_(AsciiLower(host)), path_(path), defaultPath_(DefaultPath(path)) {
  if (path_.empty()) path_.push_back('/');  // not = "/": GCC 12's -Wrestrict at -O3
}

void TCookieStore::Store(std::string_view setCookie, TTime now) {
  // With maxCookies 0 nothing is ever stored, and the whole header, attributes included, counts
  // toward maxBytes.
  if (setCookie.size() > limits_.maxBytes || limits_.maxCookies == 0) return;

  // RFC 6265 5.2: the name-value pair up to the first ";", then the attributes.
  const std::size_t semicolon = std::min(setCookie.find(';'), setCookie.size());
  const std::string_view pair = setCookie.substr(0, semicolon);
  std::string_view attributes = setCookie.substr(semicolon);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return;
  TCookie cookie;
  cookie.name.assign(Trim(pair.substr(0, equals), kBlanks));
  cookie.value.assign(Trim(pair.substr(equals + 1), kBlanks));
  if (cookie.name.empty() || HasControlByte(cookie.name) || HasControlByte(cookie.value)) return;
  cookie.nameHash = std::hash<std::string>{}(cookie.name);

  std::optional<TTime> expires;
  std::optional<std::int64_t> maxAge;
  std::optional<std::string> domain;
  std::optional<std::string> path;
  bool secure = false;
  while (!attributes.empty()) {
    attributes.remove_prefix(1);  // the ";"
    const std::size_t end = std::min(attributes.find(';'), attributes.size());
    const std::string_view attribute = attributes.substr(0, end);
    attributes.remove_prefix(end);
    const std::size_t eq = std::min(attribute.find('='), attribute.size());
    const std::string_view name = Trim(attribute.substr(0, eq), kBlanks);
    const std::string_view value =
        Trim(attribute.substr(std::min(eq + 1, attribute.size())), kBlanks);
    if (EqualsIgnoringAsciiCase(name, "Expires")) {
      // An unparsable date or age leaves any earlier valid one in force, and a later valid one
      // overrides it.
      if (const std::optional<TTime> date = ParseCookieDate(value)) expires = date;
    } else if (EqualsIgnoringAsciiCase(name, "Max-Age")) {
      if (const std::optional<std::int64_t> age = ParseMaxAge(value)) maxAge = age;
    } else if (EqualsIgnoringAsciiCase(name, "Domain")) {
      // A leading dot is dropped; "Domain=." leaves an empty domain, which below counts as no
      // Domain.
      if (!value.empty()) domain = AsciiLower(value.front() == '.' ? value.substr(1) : value);
    } else if (EqualsIgnoringAsciiCase(name, "Path")) {
      // A Path that is empty or does not start with '/' falls back to the default path rather than
      // being ignored.
      path = !value.empty() && value.front() == '/' ? std::string(value) : defaultPath_;
    } else if (EqualsIgnoringAsciiCase(name, "Secure")) {
      secure = true;
    }
  }
  // A Secure cookie is only ever sent over https, which this client never speaks.
  if (secure) return;

  // RFC 6265 5.3.
  if (maxAge) {
    cookie.expires = true;
    // Max-Age wins over Expires whatever their order. An age of 0 or less sets the earliest time,
    // so the check below treats the cookie as expired.
    cookie.expiry = *maxAge <= 0 ? TTime::min() : now + std::chrono::seconds(*maxAge);
  } else if (expires) {
    cookie.expires = true;
    cookie.expiry = *expires;
  }
  if (domain && !domain->empty()) {
    if (!DomainMatches(host_, *domain)) return;
    // A bare top-level name would hand the cookie to every site under it.
    if (*domain != host_ && domain->find('.') == std::string::npos) return;
    cookie.hostOnly = *domain == host_;
    cookie.domain = std::move(*domain);
  } else {
    cookie.domain = host_;
  }
  cookie.path = path ? std::move(*path) : defaultPath_;

  // A cookie's identity is its name, domain and path; its value and attributes may differ.
  const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const TCookie& stored) {
    return stored.nameHash == cookie.nameHash && stored.name == cookie.name &&
           stored.domain == cookie.domain && stored.path == cookie.path;
  });
  // An already expired cookie is never added: it only deletes a stored one with the same identity,
  // which is how a server removes a cookie.
  if (cookie.expires && cookie.expiry <= now) {
    if (same != cookies_.end()) cookies_.erase(same);
    return;
  }
  anyExpiring_ = anyExpiring_ || cookie.expires;
  if (same != cookies_.end()) {
    cookie.created = same->created;
    *same = std::move(cookie);
    return;
  }
  cookie.created = nextCreated_++;
  cookies_.push_back(std::move(cookie));
  if (cookies_.size() > limits_.maxCookies) {
    DropExpired(now);
    if (cookies_.size() > limits_.maxCookies) {
      // The new cookie sits at the back and the size is at least 2 here, so the front that is
      // popped is always an older one.
      cookies_.pop_front();  // the oldest
    }
  }
}

std::string TCookieStore::CookieLine(TTime now) {
  // Expired cookies go first, so they are neither sent nor counted.
  DropExpired(now);
  std::vector<const TCookie*> applying;
  for (const TCookie& cookie : cookies_) {
    if (Applies(cookie)) applying.push_back(&cookie);
  }
  // created values are unique, so the order is total and every call gives the same line: "/a/b"
  // comes before "/a", and equal lengths go by first storing.
  std::sort(applying.begin(), applying.end(), [](const TCookie* a, const TCookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->created < b->created;
  });
  std::string line;
  for (const TCookie* cookie : applying) {
    if (!line.empty()) line += "; ";
    line += cookie->name;
    line += '=';
    line += cookie->value;
  }
  return line;
}

bool TCookieStore::Applies(const TCookie& cookie) const {
  const bool domainMatches =
      cookie.hostOnly ? cookie.domain == host_ : DomainMatches(host_, cookie.domain);
  return domainMatches && PathMatches(path_, cookie.path);
}

void TCookieStore::DropExpired(TTime now) {
  // Skips the scan when no held cookie can expire.
  if (!anyExpiring_) return;
  std::erase_if(cookies_,
                [now](const TCookie& cookie) { return cookie.expires && cookie.expiry <= now; });
  // Recomputed from what is left, so a flag left set after a replacement dropped an expiry is
  // cleared here.
  anyExpiring_ = std::any_of(cookies_.begin(), cookies_.end(),
                             [](const TCookie& cookie) { return cookie.expires; });
}

}  // namespace notice
