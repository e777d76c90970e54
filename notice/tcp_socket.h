#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The operating system's IPv4 TCP sockets, the little of them the notice fetch
// and its test server use, behind one interface: POSIX sockets
// (tcp_socket_posix.cpp) or Winsock 2 (tcp_socket_winsock.cpp), chosen when
// building. Addresses are IPv4 in network byte order. Sockets are
// non-blocking and not inherited by child processes; an interrupted call is
// repeated; nothing throws or raises SIGPIPE.
namespace notice::net {

// A file descriptor or a Winsock SOCKET.
using TSocket = std::intptr_t;
inline constexpr TSocket kNoSocket = -1;

// SendSome and ReceiveSome when the call would have to wait.
inline constexpr long kWouldBlock = -2;

// A new TCP socket; kNoSocket when none can be made.
TSocket OpenTcpSocket();
void CloseSocket(TSocket socket);

enum class TConnectStart { Connected, Pending, Failed };
TConnectStart StartConnect(TSocket socket, std::uint32_t address, std::uint16_t port);
// After a pending connect has become writable: whether it succeeded.
bool ConnectSucceeded(TSocket socket);

enum class TReadiness { Read, Write };
// Waits at most timeout until socket is ready to read (data, end of stream or
// an error) or to write (room, a finished connect or an error). Returns true
// when it is, false when the time ran out or the wait failed.
bool WaitUntilReady(TSocket socket, TReadiness readiness, std::chrono::milliseconds timeout);

// Sends or receives up to size bytes: the count done (0 from ReceiveSome: the
// peer has closed), kWouldBlock, or -1 on an error. peek leaves the bytes.
long SendSome(TSocket socket, const char* bytes, std::size_t size);
long ReceiveSome(TSocket socket, char* buffer, std::size_t size, bool peek = false);

// The dotted IPv4 address text as an address.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);
// The first IPv4 address the system's resolver gives for host, waiting as
// long as it takes.
std::optional<std::uint32_t> LookupIpv4(const std::string& host);

// For loopback servers. A socket bound to 127.0.0.1 at an ephemeral port, and
// listening when listen is true (else a port that refuses connections);
// kNoSocket on failure. port gets the port.
TSocket BindLoopback(bool listen, std::uint16_t& port);
// A connection waiting on a listening socket, or kNoSocket.
TSocket Accept(TSocket listener);
// Waits at most timeout until one of sockets is ready to read; ready[i] says
// which (ready has the size of sockets). False when none is.
bool WaitUntilAnyReadable(std::span<const TSocket> sockets, std::span<bool> ready,
                          std::chrono::milliseconds timeout);
// Ends the connection both ways, the socket kept open.
void Shutdown(TSocket socket);

}  // namespace notice::net
