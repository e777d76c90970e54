#include "tcp_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace notice {
namespace {

using TClock = TTcpConnection::TClock;

int Millis(std::chrono::milliseconds timeout) {
  if (timeout <= std::chrono::milliseconds::zero()) return 0;
  if (timeout > std::chrono::hours(1)) return 3600 * 1000;
  return static_cast<int>(timeout.count());
}

// Waits until fd has one of events or deadline passes. Returns the revents,
// 0 when the time ran out, -1 on an error.
int WaitFor(int fd, short events, TClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, Millis(left));
    if (n > 0) return p.revents;
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace

bool TTcpConnection::Connect(std::uint32_t address, std::uint16_t port,
                             std::chrono::milliseconds timeout) {
  Close();
  const auto deadline = TClock::now() + timeout;
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) {
    Close();
    return false;
  }
  const int revents = WaitFor(fd_, POLLOUT, deadline);
  int error = 0;
  socklen_t length = sizeof error;
  if (revents <= 0 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    Close();
    return false;
  }
  return true;
}

bool TTcpConnection::Send(std::string_view bytes, TClock::time_point deadline) {
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int revents = WaitFor(fd_, POLLOUT, deadline);
      if (revents > 0 && !(revents & (POLLERR | POLLNVAL))) continue;
    }
    return false;
  }
  return true;
}

long TTcpConnection::Receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) {
  if (fd_ < 0) return -1;
  const auto deadline = TClock::now() + timeout;
  for (;;) {
    const ssize_t n = recv(fd_, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    const int revents = WaitFor(fd_, POLLIN, deadline);
    if (revents <= 0 || (revents & POLLNVAL)) return -1;
  }
}

bool TTcpConnection::IdleBroken(std::chrono::milliseconds wait) {
  if (fd_ < 0) return true;
  const int revents = WaitFor(fd_, POLLIN, TClock::now() + wait);
  if (revents == 0) return false;
  if (revents < 0) return true;
  char byte;
  for (;;) {
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    return true;  // closed, reset, or unasked bytes
  }
}

void TTcpConnection::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace notice
