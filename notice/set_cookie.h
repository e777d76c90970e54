#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notice {

// One Set-Cookie value as read by RFC 6265 5.2, before the cookie store's
// rules (size, domain, Secure, expiry) are applied to it.
struct TSetCookie {
  std::string name;   // blanks trimmed, never empty
  std::string value;  // blanks trimmed
  // The last Expires holding a cookie date, and the last Max-Age of an
  // optional "-" and digits (in seconds, saturating at 2^40).
  std::optional<std::chrono::sys_seconds> expires;
  std::optional<std::int64_t> maxAge;
  // The last non-empty Domain, in lower case without its leading dot (empty
  // for "."); std::nullopt without one.
  std::optional<std::string> domain;
  // The last Path when it starts with "/", else defaultPath; defaultPath
  // without a Path.
  std::string path;
  bool secure = false;
};

// The cookie of one Set-Cookie value: the name=value pair up to the first
// ";", then the attributes Expires, Max-Age, Domain, Path and Secure, their
// names in either case, others ignored. std::nullopt when the pair has no
// "=", the name is empty, or name or value holds a control byte (tab aside).
std::optional<TSetCookie> ParseSetCookie(std::string_view setCookie, std::string_view defaultPath);

}  // namespace notice
