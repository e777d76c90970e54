#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "notice/tcp_socket.h"

namespace notice {

// A client TCP connection over a non-blocking socket, every wait bounded.
// Nothing here throws or raises SIGPIPE.
class TTcpConnection {
 public:
  using TClock = std::chrono::steady_clock;

  TTcpConnection() = default;
  ~TTcpConnection() { Close(); }
  TTcpConnection(const TTcpConnection&) = delete;
  TTcpConnection& operator=(const TTcpConnection&) = delete;

  bool IsOpen() const { return socket_ != net::kNoSocket; }

  // Connects to an IPv4 address (network byte order) and port, waiting at most
  // timeout. False when refused, unreachable or not done in time.
  bool Connect(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds timeout);

  // Writes all of bytes, in one write when the socket takes them; false when
  // the connection fails or is not ready again before deadline.
  bool Send(std::string_view bytes, TClock::time_point deadline);

  // Waits at most timeout for data and reads up to size bytes of it. Returns
  // the count read, 0 when the peer has closed the connection, -1 on an error
  // or when nothing arrived in time.
  long Receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout);

  // Looks, waiting at most wait, whether the idle connection is no longer
  // usable: closed or reset by the peer, or holding bytes nobody asked for.
  bool IdleBroken(std::chrono::milliseconds wait);

  void Close();

 private:
  net::TSocket socket_ = net::kNoSocket;
};

}  // namespace notice
