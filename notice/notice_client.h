#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace notice {

// Time bounds of one fetch.
struct TNoticeLimits {
  std::chrono::milliseconds resolve{3000};  // name resolution
  std::chrono::milliseconds connect{3000};  // TCP connect
  std::chrono::milliseconds read{3000};     // each wait for data
  std::chrono::milliseconds total{5000};    // the whole fetch
  std::size_t maxBody = 1024 * 1024;        // longer bodies fail the fetch
};

// The notice page's HTTP/1.1 client: one instance for the run, holding its
// kept-alive connection and its in-memory cookies between fetches. Used from
// one thread.
class TNoticeClient {
 public:
  explicit TNoticeClient(std::string url, TNoticeLimits limits = {});
  ~TNoticeClient();
  TNoticeClient(const TNoticeClient&) = delete;
  TNoticeClient& operator=(const TNoticeClient&) = delete;

  // One GET of the URL. Returns the body (bytes as received, chunking removed)
  // when the exchange succeeds; std::nullopt on every failure. Never throws.
  std::optional<std::string> Get() noexcept;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace notice
