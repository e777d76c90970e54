#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace notice {

// Bounds of the cookie store, the ones browsers keep to.
struct TCookieLimits {
  std::size_t maxCookies = 50;  // for the host; the oldest are evicted first
  std::size_t maxBytes = 4096;  // of one Set-Cookie value: name, value and attributes
};

// The in-memory cookies of one http URL, kept by the HTTP state-management
// rules (RFC 6265): Set-Cookie values of the URL's responses are stored, and
// the Cookie line of its requests is built from them. It holds at most
// maxCookies cookies of at most maxBytes each, so that storing costs a bounded
// time per Set-Cookie value and the Cookie line never exceeds MaxLine().
class TCookieStore {
 public:
  using TTime = std::chrono::sys_seconds;

  // host and path of the URL whose requests carry the cookies (the path
  // without its query).
  TCookieStore(std::string_view host, std::string_view path, TCookieLimits limits = {});

  // Stores the cookie of one Set-Cookie value received at now, or drops it:
  // a value longer than maxBytes, without "name=" or with a control byte in
  // its name or value, with a Domain the host does not belong to, or marked
  // Secure (never sent over http). A cookie with the name, domain and path of
  // a stored one replaces it and keeps its creation time; one already expired
  // only removes that stored one. Past maxCookies, the expired cookies go
  // first, then the oldest by creation time.
  void Store(std::string_view setCookie, TTime now);

  // The name=value pairs of the cookies that apply to the URL at now, joined
  // by "; ": longer paths first, then older ones first. Empty when none
  // applies. Expired cookies are dropped.
  std::string CookieLine(TTime now);

  // The cookies held.
  std::size_t Size() const { return cookies_.size(); }

  // The longest Cookie line the limits allow.
  std::size_t MaxLine() const { return limits_.maxCookies * (limits_.maxBytes + 2); }

 private:
  struct TCookie {
    std::size_t nameHash = 0;  // compared first when looking for a cookie to replace
    std::string name;
    std::string value;
    std::string domain;
    std::string path;
    bool hostOnly = true;
    bool expires = false;  // a persistent cookie: expiry holds
    TTime expiry{};
    std::uint64_t created = 0;  // order of first storing
  };

  bool Applies(const TCookie& cookie) const;
  void DropExpired(TTime now);

  TCookieLimits limits_;
  std::string host_;
  std::string path_;
  std::string defaultPath_;
  std::deque<TCookie> cookies_;  // by creation: a replacement keeps its place
  std::uint64_t nextCreated_ = 0;
  bool anyExpiring_ = false;  // some cookie held has an expiry
};

}  // namespace notice
