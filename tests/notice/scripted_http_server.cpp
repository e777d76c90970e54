/*
 * Serves scripted HTTP replies on loopback from one background thread. Run polls the listener and
 * each accepted peer in 20 ms rounds and appends what arrives to that peer's input. Answer cuts
 * off each request head, records it and pops the next reply, which SendReply writes. Tests read
 * the records and counters under the same mutex, and changed_ wakes WaitForCloses. The destructor
 * sets stop_, which Run checks each round and SendReply checks between dripped bytes, then joins.
 */
#include "tests/notice/scripted_http_server.h"

#include <memory>
#include <stdexcept>

namespace notice_test {

namespace net = notice::net;

TScriptedServer::TScriptedServer(std::vector<TReply> replies)
    : replies_(replies.begin(), replies.end()) {
  listener_ = net::BindLoopback(true, port_);
  if (listener_ == net::kNoSocket) throw std::runtime_error("cannot listen on 127.0.0.1");
  // Started last, so replies_, listener_ and port_ are all set before Run first reads them.
  thread_ = std::thread([this] { Run(); });
}

TScriptedServer::~TScriptedServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Joined before the listener closes, so Run never polls a closed socket.
  thread_.join();
  net::CloseSocket(listener_);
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
    // Index 0 is the listener; peer i sits at index i + 1.
    std::vector<net::TSocket> sockets{listener_};
    for (const TPeer& peer : peers) sockets.push_back(peer.socket);
    std::unique_ptr<bool[]> ready(new bool[sockets.size()]);
    if (!net::WaitUntilAnyReadable(sockets, {ready.get(), sockets.size()},
                                   std::chrono::milliseconds(20))) {
      continue;
    }

    // Only the peers waited for above; one accepted below waits for the next round.
    for (std::size_t i = sockets.size() - 1; i-- > 0;) {
      // Walking downward lets peers[i] be erased without shifting a peer not yet visited; with two
      // peers, sockets has 3 entries and i takes 1 then 0.
      if (!ready[i + 1]) continue;
      TPeer& peer = peers[i];
      char buffer[4096];
      const long n = net::ReceiveSome(peer.socket, buffer, sizeof buffer);
      // Zero means the peer closed; any result other than data or kWouldBlock drops the peer.
      bool keep = n > 0 || n == net::kWouldBlock;
      if (n > 0) peer.input.append(buffer, static_cast<std::size_t>(n));
      if (keep) Answer(peer, keep);
      if (!keep) {
        net::CloseSocket(peer.socket);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (ready[0]) {
      const net::TSocket socket = net::Accept(listener_);
      if (socket != net::kNoSocket) {
        std::lock_guard lock(mutex_);
        peers.push_back({socket, connections_++, {}});
      }
    }
  }
  for (const TPeer& peer : peers) net::CloseSocket(peer.socket);
}

// Answers every complete request in the peer's input; keep turns false when
// the connection is to be closed.
void TScriptedServer::Answer(TPeer& peer, bool& keep) {
  for (;;) {
    // Only the head up to the blank line counts as a request; bytes after it start the next one,
    // and a partial head stays in input until more arrives.
    const std::size_t end = peer.input.find("\r\n\r\n");
    if (end == std::string::npos) return;
    TReply reply;
    bool scripted;
    {
      std::lock_guard lock(mutex_);
      // Recorded before the script is checked, so a request beyond the script still shows in
      // Requests.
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
    // A silent reply is used up without sending, and the next buffered request is answered at
    // once.
    if (reply.silent) continue;
    if (!SendReply(peer.socket, reply)) {
      keep = false;
      return;
    }
    if (reply.closeAfter) {
      // Shutdown ends the stream; the socket itself is closed in Run once keep is false.
      net::Shutdown(peer.socket);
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

bool TScriptedServer::SendReply(net::TSocket socket, const TReply& reply) {
  std::string_view rest = reply.bytes;
  while (!rest.empty()) {
    std::size_t piece = rest.size();
    // With a drip, one byte goes per pause and stop_ is checked each time, so a 100-byte reply at
    // 10 ms takes at least a second yet holds the destructor for at most one pause.
    if (reply.drip > std::chrono::milliseconds::zero()) {
      std::this_thread::sleep_for(reply.drip);
      std::lock_guard lock(mutex_);
      if (stop_) return false;
      piece = 1;
    }
    const long n = net::SendSome(socket, rest.data(), piece);
    // A client that stops reading cannot hold the server.
    if (n == net::kWouldBlock &&
        net::WaitUntilReady(socket, net::TReadiness::Write, std::chrono::seconds(2))) {
      continue;
    }
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TRefusingPort::TRefusingPort() {
  socket_ = net::BindLoopback(false, port_);
  if (socket_ == net::kNoSocket) throw std::runtime_error("cannot bind on 127.0.0.1");
}

TRefusingPort::~TRefusingPort() {
  net::CloseSocket(socket_);
}

}  // namespace notice_test
