#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "notice/tcp_socket.h"

namespace notice_test {

// One canned answer of the scripted server.
struct TReply {
  std::string bytes;                  // the raw response, sent as it stands
  bool closeAfter = false;            // close the connection once it is sent
  bool silent = false;                // send nothing, keep the connection open
  std::chrono::milliseconds drip{0};  // > 0: send one byte after each such pause
};

// A request as the server received it: its bytes up to and including the
// empty line, and the number of the connection it came on (0, 1, ...).
struct TRecordedRequest {
  int connection;
  std::string bytes;
};

// An HTTP server on 127.0.0.1 at an ephemeral port, on its own thread, that
// answers the requests it gets with the replies it was given, in order, and
// records them. A request beyond the script is answered by closing the
// connection. Every wait of its own is bounded; the destructor stops it.
class TScriptedServer {
 public:
  explicit TScriptedServer(std::vector<TReply> replies);
  ~TScriptedServer();
  TScriptedServer(const TScriptedServer&) = delete;
  TScriptedServer& operator=(const TScriptedServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by target.
  std::string Url(std::string_view target = "/remote/brvq.html") const;

  std::vector<TRecordedRequest> Requests() const;
  int Connections() const;  // accepted so far

  // Waits at most timeout until the server has closed count connections of
  // its own accord (closeAfter); true when it has.
  bool WaitForCloses(int count, std::chrono::milliseconds timeout);

 private:
  struct TPeer {
    notice::net::TSocket socket;
    int number;
    std::string input;
  };

  void Run();
  void Answer(TPeer& peer, bool& keep);
  bool SendReply(notice::net::TSocket socket, const TReply& reply);

  notice::net::TSocket listener_ = notice::net::kNoSocket;
  std::uint16_t port_ = 0;
  bool stop_ = false;  // guarded by mutex_
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TReply> replies_;
  std::vector<TRecordedRequest> requests_;
  int connections_ = 0;
  int closes_ = 0;
  std::thread thread_;
};

// A 127.0.0.1 port that refuses connections: bound, never listening, held
// for the object's life so no one else takes it.
class TRefusingPort {
 public:
  TRefusingPort();
  ~TRefusingPort();
  TRefusingPort(const TRefusingPort&) = delete;
  TRefusingPort& operator=(const TRefusingPort&) = delete;
  std::uint16_t Port() const { return port_; }

 private:
  notice::net::TSocket socket_ = notice::net::kNoSocket;
  std::uint16_t port_ = 0;
};

}  // namespace notice_test
