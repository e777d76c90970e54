// The address functions of the socket layer, the same on both systems.
#include "notice/tcp_socket.h"
#include "notice/tcp_socket_detail.h"

namespace notice::net {

sockaddr_in detail::Ipv4SocketAddress(std::uint32_t address, std::uint16_t port) {
  // Zero-initialised so that the unused padding of sockaddr_in is zero.
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  // address is already in network byte order, so only port goes through htons.
  to.sin_addr.s_addr = address;
  return to;
}

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  detail::StartSockets();
  in_addr address{};
  // inet_pton returns 1 only for a complete dotted IPv4 text such as 127.0.0.1. A host name gives
  // 0 and so std::nullopt.
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::optional<std::uint32_t> LookupIpv4(const std::string& host) {
  detail::StartSockets();
  std::optional<std::uint32_t> address;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // On failure list is not filled, so the function returns before freeaddrinfo.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return address;
  // Takes the first AF_INET entry; the family check guards the cast to sockaddr_in.
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
      address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      break;
    }
  }
  freeaddrinfo(list);
  return address;
}

}  // namespace notice::net
