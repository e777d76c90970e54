#include "notice/cookie_store.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "common/text_util.h"
#include "notice/set_cookie.h"

namespace notice {
namespace {

using TTime = TCookieStore::TTime;

std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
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
  return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         requestPath[cookiePath.size()] == '/';
}

// The path a cookie without a Path attribute gets (RFC 6265 5.1.4).
std::string DefaultPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return "/";
  const std::size_t slash = path.rfind('/');
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

TCookieStore::TCookieStore(std::string_view host, std::string_view path, TCookieLimits limits)
    : limits_(limits),
      host_(AsciiLower(host)),
      path_(path.empty() ? std::string_view("/") : path),
      defaultPath_(DefaultPath(path)) {}

void TCookieStore::Store(std::string_view setCookie, TTime now) {
  if (setCookie.size() > limits_.maxBytes || limits_.maxCookies == 0) return;

  std::optional<TSetCookie> parsed = ParseSetCookie(setCookie, defaultPath_);
  if (!parsed) return;
  // A Secure cookie is only ever sent over https, which this client never speaks.
  if (parsed->secure) return;
  TCookie cookie;
  cookie.name = std::move(parsed->name);
  cookie.value = std::move(parsed->value);
  cookie.nameHash = std::hash<std::string>{}(cookie.name);

  // RFC 6265 5.3.
  if (const std::optional<std::int64_t>& maxAge = parsed->maxAge) {
    cookie.expires = true;
    cookie.expiry = *maxAge <= 0 ? TTime::min() : now + std::chrono::seconds(*maxAge);
  } else if (parsed->expires) {
    cookie.expires = true;
    cookie.expiry = *parsed->expires;
  }
  if (std::optional<std::string>& domain = parsed->domain; domain && !domain->empty()) {
    if (!DomainMatches(host_, *domain)) return;
    // A bare top-level name would hand the cookie to every site under it.
    if (*domain != host_ && domain->find('.') == std::string::npos) return;
    cookie.hostOnly = *domain == host_;
    cookie.domain = std::move(*domain);
  } else {
    cookie.domain = host_;
  }
  cookie.path = std::move(parsed->path);

  const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const TCookie& stored) {
    return stored.nameHash == cookie.nameHash && stored.name == cookie.name &&
           stored.domain == cookie.domain && stored.path == cookie.path;
  });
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
      cookies_.pop_front();  // the oldest
    }
  }
}

std::string TCookieStore::CookieLine(TTime now) {
  DropExpired(now);
  std::vector<const TCookie*> applying;
  for (const TCookie& cookie : cookies_) {
    if (Applies(cookie)) applying.push_back(&cookie);
  }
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
  if (!anyExpiring_) return;
  std::erase_if(cookies_,
                [now](const TCookie& cookie) { return cookie.expires && cookie.expiry <= now; });
  anyExpiring_ = std::any_of(cookies_.begin(), cookies_.end(),
                             [](const TCookie& cookie) { return cookie.expires; });
}

}  // namespace notice
