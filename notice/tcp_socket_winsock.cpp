/*
 * Provides the Winsock side of a small TCP layer: non-blocking, non-inheritable IPv4 stream
 * sockets that connect, send, receive, bind to loopback, accept and wait on readiness through
 * select. OpenTcpSocket starts Winsock before making its socket, and BindLoopback opens its socket
 * through OpenTcpSocket. A TSocket is the Winsock handle cast through, with INVALID_SOCKET mapped
 * to kNoSocket. A send or receive that would block returns kWouldBlock, so callers pair it with
 * WaitUntilReady. A pending connect is settled by waiting for write readiness, then asking
 * ConnectSucceeded.
 */
#include <algorithm>
#include <mutex>

#include "notice/tcp_socket.h"
#include "notice/tcp_socket_detail.h"

namespace notice::net {

void detail::StartSockets() {
  // The static once_flag makes concurrent first callers run WSAStartup only once per process,
  // asking for version 2.2.
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

namespace {

SOCKET Handle(TSocket socket) {
  return static_cast<SOCKET>(socket);
}

TSocket FromHandle(SOCKET handle) {
  // Keeps INVALID_SOCKET out of TSocket, so callers test only against kNoSocket.
  return handle == INVALID_SOCKET ? kNoSocket : static_cast<TSocket>(handle);
}

bool SetNonBlocking(SOCKET handle) {
  u_long on = 1;
  return ioctlsocket(handle, FIONBIO, &on) == 0;
}

long Result(int n) {
  if (n != SOCKET_ERROR) return n;
  // Counts of zero or more pass through, such as a recv of 0 when the peer has closed; a failure
  // becomes kWouldBlock if the call would only have waited, else -1.
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : -1;
}

int Chunk(std::size_t size) {
  // send and recv take an int length, so sizes are capped at 2^30: a 3 GiB request moves at most 1
  // GiB and the caller loops on the count returned.
  return static_cast<int>(std::min<std::size_t>(size, 1 << 30));
}

// select(), not WSAPoll: WSAPoll did not report a refused connect before
// Windows 10 2004. A failed connect shows in the exception set; the time left
// is given to the microsecond.
int Select(fd_set* read, fd_set* write, fd_set* except, std::chrono::milliseconds timeout) {
  // A negative timeout becomes a zero-time poll and anything past an hour is cut to an hour; 1500
  // ms gives 1500000 us, so the timeval is {1, 500000}.
  const auto micros =
      std::clamp<long long>(std::chrono::microseconds(timeout).count(), 0, 3600LL * 1000 * 1000);
  timeval bound{static_cast<long>(micros / 1000000), static_cast<long>(micros % 1000000)};
  return select(0, read, write, except, &bound);
}

}  // namespace

TSocket OpenTcpSocket() {
  detail::StartSockets();
  const SOCKET handle =
      WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (handle == INVALID_SOCKET) return kNoSocket;
  if (!SetNonBlocking(handle)) {
    closesocket(handle);
    return kNoSocket;
  }
  return FromHandle(handle);
}

void CloseSocket(TSocket socket) {
  if (socket != kNoSocket) closesocket(Handle(socket));
}

TConnectStart StartConnect(TSocket socket, std::uint32_t address, std::uint16_t port) {
  const sockaddr_in to = detail::Ipv4SocketAddress(address, port);
  if (connect(Handle(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    return TConnectStart::Connected;
  }
  // WSAEWOULDBLOCK from a non-blocking connect means it is still under way.
  return WSAGetLastError() == WSAEWOULDBLOCK ? TConnectStart::Pending : TConnectStart::Failed;
}

bool ConnectSucceeded(TSocket socket) {
  int error = 0;
  int length = sizeof error;
  // SO_ERROR holds the outcome of the pending connect; both the call and the error must be zero.
  return getsockopt(Handle(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                    &length) == 0 &&
         error == 0;
}

bool WaitUntilReady(TSocket socket, TReadiness readiness, std::chrono::milliseconds timeout) {
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(Handle(socket), &ready);
  // The socket is always in the exception set, so a failed connect also ends the wait; true means
  // ready or failed, false a timeout or select error.
  FD_SET(Handle(socket), &failed);
  return Select(readiness == TReadiness::Read ? &ready : nullptr,
                readiness == TReadiness::Write ? &ready : nullptr, &failed, timeout) > 0;
}

long SendSome(TSocket socket, const char* bytes, std::size_t size) {
  return Result(send(Handle(socket), bytes, Chunk(size), 0));
}

long ReceiveSome(TSocket socket, char* buffer, std::size_t size, bool peek) {
  return Result(recv(Handle(socket), buffer, Chunk(size), peek ? MSG_PEEK : 0));
}

TSocket BindLoopback(bool listen, std::uint16_t& port) {
  const TSocket socket = OpenTcpSocket();
  if (socket == kNoSocket) return kNoSocket;
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  sockaddr_in address = detail::Ipv4SocketAddress(htonl(INADDR_LOOPBACK), 0);
  int length = sizeof address;
  if (bind(Handle(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(Handle(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      (listen && ::listen(Handle(socket), 8) != 0)) {
    CloseSocket(socket);
    return kNoSocket;
  }
  // port is written only on success.
  port = ntohs(address.sin_port);
  return socket;
}

TSocket Accept(TSocket listener) {
  const SOCKET handle = accept(Handle(listener), nullptr, nullptr);
  if (handle == INVALID_SOCKET) return kNoSocket;
  // An accepted socket takes over the listener's non-blocking mode; the
  // inheritance of its handle is turned off here.
  SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
  if (!SetNonBlocking(handle)) {
    closesocket(handle);
    return kNoSocket;
  }
  return FromHandle(handle);
}

bool WaitUntilAnyReadable(std::span<const TSocket> sockets, std::span<bool> ready,
                          std::chrono::milliseconds timeout) {
  // An fd_set of Winsock is a list of up to FD_SETSIZE (64) handles.
  fd_set readable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&failed);
  for (TSocket socket : sockets) {
    FD_SET(Handle(socket), &readable);
    FD_SET(Handle(socket), &failed);
  }
  // An empty span skips select, and every flag stays false on timeout; ready must be at least as
  // long as sockets.
  const bool any = !sockets.empty() && Select(&readable, nullptr, &failed, timeout) > 0;
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    ready[i] =
        any && (FD_ISSET(Handle(sockets[i]), &readable) || FD_ISSET(Handle(sockets[i]), &failed));
  }
  return any;
}

void Shutdown(TSocket socket) {
  // Stops both directions but keeps the handle, which CloseSocket must still release.
  shutdown(Handle(socket), SD_BOTH);
}

}  // namespace notice::net
