#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "notice/tcp_socket.h"
#include "notice/tcp_socket_detail.h"

namespace notice::net {

void detail::StartSockets() {}

namespace {

// Fits the timeout to poll's int argument. Zero or less returns at once, and anything over an hour
// is capped at 3,600,000 ms so the cast cannot overflow; 90 minutes waits 60.
int Millis(std::chrono::milliseconds timeout) {
  if (timeout <= std::chrono::milliseconds::zero()) return 0;
  if (timeout > std::chrono::hours(1)) return 3600 * 1000;
  return static_cast<int>(timeout.count());
}

int Fd(TSocket socket) {
  return static_cast<int>(socket);
}

// poll over fds until one is ready or timeout has passed, repeated when
// interrupted; the count ready, 0 or -1.
int Poll(std::vector<pollfd>& fds, std::chrono::milliseconds timeout) {
  // Recomputing left from a fixed deadline after each EINTR keeps the total wait at timeout:
  // interrupted after 700 of 1000 ms, the retry waits 300.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int n = poll(fds.data(), fds.size(), Millis(left));
    // errno is consulted only when poll returned -1; 0 means the time ran out.
    if (n >= 0 || errno != EINTR) return n;
  }
}

long Result(ssize_t n) {
  if (n >= 0) return static_cast<long>(n);
  // EAGAIN and EWOULDBLOCK may be distinct values, so both map to kWouldBlock.
  return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : -1;
}

}  // namespace

TSocket OpenTcpSocket() {
  // Both flags are set by the socket call itself, with no separate fcntl step.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return fd < 0 ? kNoSocket : fd;
}

void CloseSocket(TSocket socket) {
  if (socket != kNoSocket) ::close(Fd(socket));
}

TConnectStart StartConnect(TSocket socket, std::uint32_t address, std::uint16_t port) {
  const sockaddr_in to = detail::Ipv4SocketAddress(address, port);
  if (connect(Fd(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    return TConnectStart::Connected;
  }
  // A non-blocking connect interrupted by EINTR goes on in the background, so it is treated like
  // EINPROGRESS and finished by a write wait.
  return errno == EINPROGRESS || errno == EINTR ? TConnectStart::Pending : TConnectStart::Failed;
}

bool ConnectSucceeded(TSocket socket) {
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the result of the pending connect; 0 means connected.
  return getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool WaitUntilReady(TSocket socket, TReadiness readiness, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds{
      {Fd(socket), static_cast<short>(readiness == TReadiness::Read ? POLLIN : POLLOUT), 0}};
  return Poll(fds, timeout) > 0;
}

long SendSome(TSocket socket, const char* bytes, std::size_t size) {
  for (;;) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    const ssize_t n = send(Fd(socket), bytes, size, MSG_NOSIGNAL);
    if (n >= 0 || errno != EINTR) return Result(n);
  }
}

long ReceiveSome(TSocket socket, char* buffer, std::size_t size, bool peek) {
  for (;;) {
    const ssize_t n = recv(Fd(socket), buffer, size, peek ? MSG_PEEK : 0);
    if (n >= 0 || errno != EINTR) return Result(n);
  }
}

TSocket BindLoopback(bool listen, std::uint16_t& port) {
  const TSocket socket = OpenTcpSocket();
  if (socket == kNoSocket) return kNoSocket;
  // Port 0 lets the kernel pick an ephemeral port, which getsockname then reads back.
  sockaddr_in address = detail::Ipv4SocketAddress(htonl(INADDR_LOOPBACK), 0);
  socklen_t length = sizeof address;
  if (bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      (listen && ::listen(Fd(socket), 8) != 0)) {
    CloseSocket(socket);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return socket;
}

TSocket Accept(TSocket listener) {
  for (;;) {
    const int fd = accept4(Fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) return kNoSocket;
  }
}

bool WaitUntilAnyReadable(std::span<const TSocket> sockets, std::span<bool> ready,
                          std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  for (TSocket socket : sockets) fds.push_back({Fd(socket), POLLIN, 0});
  const bool any = Poll(fds, timeout) > 0;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // revents is read only after poll succeeded. A hang-up or an error counts as readable, so the
    // caller meets it in its next recv.
    ready[i] = any && (fds[i].revents & (POLLIN | POLLHUP | POLLERR));
  }
  return any;
}

void Shutdown(TSocket socket) {
  // SHUT_RDWR ends both directions while the descriptor stays open until CloseSocket.
  shutdown(Fd(socket), SHUT_RDWR);
}

}  // namespace notice::net
