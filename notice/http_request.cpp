/*
 * Turns an http URL into host, port and request target, rejecting any form outside that shape. It
 * also builds the GET head that carries a target and its cookie line.
 */
#include "notice/http_request.h"

#include <algorithm>

#include "common/text_util.h"

namespace notice {

std::optional<THttpTarget> ParseHttpUrl(std::string_view url) {
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // A byte of 0x20 or below (space included) or DEL anywhere rejects the URL, since host and
        // target are copied verbatim into the request head.
        return byte <= 0x20 || byte == 0x7f;
      })) {
    return std::nullopt;
  }
  constexpr std::string_view kScheme = "http://";
  if (!StartsWithIgnoringAsciiCase(url, kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  url = url.substr(0, url.find('#'));

  const std::size_t authorityEnd = std::min(url.find_first_of("/?"), url.size());
  std::string_view authority = url.substr(0, authorityEnd);
  std::string_view rest = url.substr(authorityEnd);
  if (authority.find_first_of("@[]") != std::string_view::npos) return std::nullopt;

  THttpTarget result;
  const std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    // At most five digits keep value within unsigned range before the 65535 check; "0" and "65536"
    // are rejected.
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : port) {
      if (!IsAsciiDigit(c)) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    result.port = static_cast<std::uint16_t>(value);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  result.host.assign(authority);
  // push_back, not = "/": GCC 12 at -O3 takes the latter for an overlapping
  // copy (-Wrestrict).
  if (rest.empty() || rest.front() == '?') result.target.push_back('/');
  result.target += rest;
  return result;
}

std::string RequestHead(const THttpTarget& target, std::string_view cookies) {
  std::string head;
  // The fixed lines, a port and the Cookie framing add under 160 bytes, so the head is built
  // without regrowing.
  head.reserve(160 + target.host.size() + target.target.size() + cookies.size());
  head += "GET ";
  head += target.target;
  head += " HTTP/1.1\r\n";
  head += "Content-Type: text/html\r\n";
  head += "Host: ";
  head += target.host;
  if (target.port != 80) {
    head += ':';
    head += std::to_string(target.port);
  }
  head += "\r\n";
  head += "Accept: text/html, */*\r\n";
  head += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  if (!cookies.empty()) {
    head += "Cookie: ";
    head += cookies;
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

}  // namespace notice
