#include "scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace notice_test {
namespace {

std::uint16_t BindLoopback(int fd) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("bind failed");
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

TScriptedServer::TScriptedServer(std::vector<TReply> replies)
    : replies_(replies.begin(), replies.end()) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  port_ = BindLoopback(listenFd_);
  if (listen(listenFd_, 8) != 0) throw std::runtime_error("listen failed");
  thread_ = std::thread([this] { Run(); });
}

TScriptedServer::~TScriptedServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
  close(listenFd_);
}

std::string TScriptedServer::Url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

std::vector<TRecordedRequest> TScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TScriptedServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool TScriptedServer::WaitForCloses(int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return closes_ >= count; });
}

void TScriptedServer::Run() {
  std::vector<TPeer> peers;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
    }
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
    for (const TPeer& peer : peers) fds.push_back({peer.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 20) <= 0) continue;

    // Only the peers polled above; one accepted below waits for the next round.
    for (std::size_t i = fds.size() - 1; i-- > 0;) {
      if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      TPeer& peer = peers[i];
      char buffer[4096];
      const ssize_t n = recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      bool keep = n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
      if (n > 0) peer.input.append(buffer, static_cast<std::size_t>(n));
      if (keep) Answer(peer, keep);
      if (!keep) {
        close(peer.fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        timeval bound{2, 0};  // a client that stops reading cannot hold the server
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
        std::lock_guard lock(mutex_);
        peers.push_back({fd, connections_++, {}});
      }
    }
  }
  for (const TPeer& peer : peers) close(peer.fd);
}

// Answers every complete request in the peer's input; keep turns false when
// the connection is to be closed.
void TScriptedServer::Answer(TPeer& peer, bool& keep) {
  for (;;) {
    const std::size_t end = peer.input.find("\r\n\r\n");
    if (end == std::string::npos) return;
    TReply reply;
    bool scripted;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back({peer.number, peer.input.substr(0, end + 4)});
      scripted = !replies_.empty();
      if (scripted) {
        reply = std::move(replies_.front());
        replies_.pop_front();
      }
    }
    peer.input.erase(0, end + 4);
    if (!scripted) {
      keep = false;
      return;
    }
    if (reply.silent) continue;
    if (!SendReply(peer.fd, reply)) {
      keep = false;
      return;
    }
    if (reply.closeAfter) {
      shutdown(peer.fd, SHUT_RDWR);
      {
        std::lock_guard lock(mutex_);
        ++closes_;
      }
      changed_.notify_all();
      keep = false;
      return;
    }
  }
}

bool TScriptedServer::SendReply(int fd, const TReply& reply) {
  std::string_view rest = reply.bytes;
  while (!rest.empty()) {
    std::size_t piece = rest.size();
    if (reply.drip > std::chrono::milliseconds::zero()) {
      std::this_thread::sleep_for(reply.drip);
      std::lock_guard lock(mutex_);
      if (stop_) return false;
      piece = 1;
    }
    const ssize_t n = send(fd, rest.data(), piece, MSG_NOSIGNAL);
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TRefusingPort::TRefusingPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  port_ = BindLoopback(fd_);
}

TRefusingPort::~TRefusingPort() {
  close(fd_);
}

}  // namespace notice_test
