#include "notice/ipv4_resolver.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "notice/tcp_socket.h"

namespace notice {
namespace {

// Shared by the waiting caller and the lookup thread; the thread keeps it
// alive after the caller has stopped waiting, so it touches nothing else.
struct TLookup {
  std::string host;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::optional<std::uint32_t> address;
};

void RunLookup(const std::shared_ptr<TLookup>& lookup) noexcept {
  const std::optional<std::uint32_t> address = net::LookupIpv4(lookup->host);
  try {
    std::lock_guard lock(lookup->mutex);
    lookup->address = address;
    lookup->finished = true;
  } catch (...) {
    return;
  }
  lookup->done.notify_all();
}

}  // namespace

std::optional<std::uint32_t> ResolveIpv4(const std::string& host,
                                         std::chrono::milliseconds timeout) noexcept {
  try {
    if (const std::optional<std::uint32_t> dotted = net::ParseIpv4(host)) return dotted;
    if (timeout <= std::chrono::milliseconds::zero()) return std::nullopt;

    auto lookup = std::make_shared<TLookup>();
    lookup->host = host;
    std::thread([lookup] { RunLookup(lookup); }).detach();

    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, timeout, [&] { return lookup->finished; })) {
      return std::nullopt;
    }
    return lookup->address;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace notice
