#include "ipv4_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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
  std::optional<std::uint32_t> address;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(lookup->host.c_str(), nullptr, &hints, &list) == 0) {
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
        address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        break;
      }
    }
    freeaddrinfo(list);
  }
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
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) return dotted.s_addr;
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
