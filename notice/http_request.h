#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notice {

// Where an "http" URL points.
struct THttpTarget {
  std::string host;  // as written in the URL
  std::uint16_t port = 80;
  std::string target;  // path and query as written; "/" when the URL has no path
};

// Splits an absolute URL "http://host[:port][/path][?query][#fragment]"; the
// scheme is matched without regard to case. std::nullopt for any other scheme,
// user information, a bracketed (IPv6) host, a bad port, or a blank or
// control byte anywhere in the URL.
std::optional<THttpTarget> ParseHttpUrl(std::string_view url);

// The head of the GET of target, every line ending in CR LF: the request
// line, Content-Type, Host (with ":port" when the port is not 80), Accept,
// User-Agent, the Cookie line when cookies is not empty, and the empty line.
std::string RequestHead(const THttpTarget& target, std::string_view cookies);

}  // namespace notice
