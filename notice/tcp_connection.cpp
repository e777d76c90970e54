/*
 * Implements TTcpConnection on the net socket layer. Each operation turns its timeout into a
 * steady-clock deadline and alternates non-blocking calls with bounded readiness waits, so a
 * would-block result costs only the time still left. Every method works on the one socket handle.
 * Close sets it back to kNoSocket, which Send and Receive treat as failure and IdleBroken treats
 * as broken.
 */
#include "notice/tcp_connection.h"

namespace notice {
namespace {

using TClock = TTcpConnection::TClock;

// Rounds up, so a remainder of 0.3 ms still waits 1 ms rather than 0.
std::chrono::milliseconds Left(TClock::time_point deadline) {
  return std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
}

}  // namespace

bool TTcpConnection::Connect(std::uint32_t address, std::uint16_t port,
                             std::chrono::milliseconds timeout) {
  // Drops any earlier socket so that a reconnect does not keep it open.
  Close();
  const auto deadline = TClock::now() + timeout;
  socket_ = net::OpenTcpSocket();
  if (socket_ == net::kNoSocket) return false;
  const net::TConnectStart start = net::StartConnect(socket_, address, port);
  if (start == net::TConnectStart::Connected) return true;
  // A pending connect is finished once the socket becomes writable, and SO_ERROR then tells
  // whether it succeeded. Every failure closes the socket, so IsOpen turns false.
  if (start == net::TConnectStart::Failed ||
      !net::WaitUntilReady(socket_, net::TReadiness::Write, Left(deadline)) ||
      !net::ConnectSucceeded(socket_)) {
    Close();
    return false;
  }
  return true;
}

bool TTcpConnection::Send(std::string_view bytes, TClock::time_point deadline) {
  while (!bytes.empty()) {
    // Checked inside the loop, so an empty bytes returns true even without a socket.
    if (socket_ == net::kNoSocket) return false;
    const long n = net::SendSome(socket_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // Ready again (or failed, which the next send tells) in time: go on.
    if (n == net::kWouldBlock &&
        net::WaitUntilReady(socket_, net::TReadiness::Write, Left(deadline))) {
      continue;
    }
    return false;
  }
  return true;
}

long TTcpConnection::Receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) {
  if (socket_ == net::kNoSocket) return -1;
  const auto deadline = TClock::now() + timeout;
  for (;;) {
    const long n = net::ReceiveSome(socket_, buffer, size);
    // 0 (the peer closed) is returned as it is. Only would-block leads to a wait; any other error
    // returns -1.
    if (n >= 0) return n;
    if (n != net::kWouldBlock ||
        !net::WaitUntilReady(socket_, net::TReadiness::Read, Left(deadline))) {
      return -1;
    }
  }
}

bool TTcpConnection::IdleBroken(std::chrono::milliseconds wait) {
  if (socket_ == net::kNoSocket) return true;
  // Nothing readable within wait means the idle connection is still usable.
  if (!net::WaitUntilReady(socket_, net::TReadiness::Read, wait)) return false;
  char byte;
  // Closed, reset, or unasked bytes; still nothing to read is fine.
  return net::ReceiveSome(socket_, &byte, 1, true) != net::kWouldBlock;
}

void TTcpConnection::Close() {
  // CloseSocket ignores kNoSocket, so Close may be called any number of times.
  net::CloseSocket(socket_);
  socket_ = net::kNoSocket;
}

}  // namespace notice
