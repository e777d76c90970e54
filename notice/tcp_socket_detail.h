#pragma once

// The system's socket headers, and what the two socket implementations share.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>

namespace notice::net::detail {

// Winsock's WSAStartup, once for the process and never undone; nothing on
// POSIX. Called before any other socket call.
void StartSockets();

// address (network byte order) and port as a socket address.
sockaddr_in Ipv4SocketAddress(std::uint32_t address, std::uint16_t port);

}  // namespace notice::net::detail
