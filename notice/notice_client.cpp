#include "notice/notice_client.h"

#include <algorithm>

#include "notice/cookie_store.h"
#include "notice/http_request.h"
#include "notice/http_response_reader.h"
#include "notice/ipv4_resolver.h"
#include "notice/tcp_connection.h"

namespace notice {
namespace {

using TClock = TTcpConnection::TClock;
using std::chrono::milliseconds;

// Time left until deadline, capped at bound; zero or less when it has passed.
milliseconds Within(milliseconds bound, TClock::time_point deadline) {
  return std::min(bound, std::chrono::ceil<milliseconds>(deadline - TClock::now()));
}

TCookieStore::TTime Now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

// The cookie store of target: its host and its path without the query.
std::optional<TCookieStore> StoreFor(const std::optional<THttpTarget>& target) {
  if (!target) return std::nullopt;
  return TCookieStore(target->host, target->target.substr(0, target->target.find('?')));
}

}  // namespace

struct TNoticeClient::TImpl {
  std::string url;
  TNoticeLimits limits;
  std::optional<THttpTarget> target;
  std::optional<TCookieStore> cookies;
  TTcpConnection connection;

  std::optional<std::string> Get();
  bool Exchange(THttpResponseReader& reader, TClock::time_point deadline, bool& trailing);
  void StoreCookies(const THttpResponseReader& reader, std::size_t& stored,
                    TClock::time_point deadline);
};

TNoticeClient::TNoticeClient(std::string url, TNoticeLimits limits)
    : impl_(std::make_unique<TImpl>()) {
  impl_->url = std::move(url);
  impl_->limits = limits;
  impl_->target = ParseHttpUrl(impl_->url);
  impl_->cookies = StoreFor(impl_->target);
}

TNoticeClient::~TNoticeClient() = default;

std::optional<std::string> TNoticeClient::Get() noexcept {
  try {
    return impl_->Get();
  } catch (...) {
    impl_->connection.Close();
    return std::nullopt;
  }
}

std::optional<std::string> TNoticeClient::TImpl::Get() {
  const auto deadline = TClock::now() + limits.total;
  if (!target) return std::nullopt;

  // A connection the server has closed (or that is out of step) since the
  // last fetch is closed here too.
  if (connection.IsOpen() && connection.IdleBroken(milliseconds(1))) connection.Close();

  THttpReaderLimits readerLimits;
  readerLimits.maxBody = limits.maxBody;
  THttpResponseReader reader(readerLimits);
  bool trailing = false;
  const bool complete = Exchange(reader, deadline, trailing);
  if (!complete || trailing || !reader.KeepAlive()) connection.Close();
  if (!complete || !reader.Succeeded()) return std::nullopt;
  return reader.TakeBody();
}

// Connects when needed, sends the request and reads the response; true when
// the response was read to its end. trailing tells that bytes followed it.
bool TNoticeClient::TImpl::Exchange(THttpResponseReader& reader, TClock::time_point deadline,
                                    bool& trailing) {
  if (!connection.IsOpen()) {
    const std::optional<std::uint32_t> address =
        ResolveIpv4(target->host, Within(limits.resolve, deadline));
    if (!address) return false;
    const milliseconds connectWait = Within(limits.connect, deadline);
    if (connectWait <= milliseconds::zero() ||
        !connection.Connect(*address, target->port, connectWait)) {
      return false;
    }
  }
  if (!connection.Send(RequestHead(*target, cookies->CookieLine(Now())),
                       std::min(TClock::now() + limits.read, deadline))) {
    return false;
  }

  std::string buffer(16384, '\0');
  std::size_t cookiesStored = 0;
  while (reader.State() == THttpResponseReader::TState::Reading) {
    const milliseconds wait = Within(limits.read, deadline);
    if (wait <= milliseconds::zero()) return false;
    const long n = connection.Receive(buffer.data(), buffer.size(), wait);
    if (n < 0) return false;
    if (n == 0) {
      reader.FeedClose();
      connection.Close();
      break;
    }
    const auto received = static_cast<std::size_t>(n);
    if (reader.Feed(std::string_view(buffer.data(), received)) != received) trailing = true;
    StoreCookies(reader, cookiesStored, deadline);
  }
  return reader.State() == THttpResponseReader::TState::Done;
}

// Stores the cookies that the response has set since the last call, as long
// as the fetch's time lasts; those past its deadline are dropped.
void TNoticeClient::TImpl::StoreCookies(const THttpResponseReader& reader, std::size_t& stored,
                                        TClock::time_point deadline) {
  const std::vector<std::string>& setCookies = reader.SetCookies();
  if (stored == setCookies.size()) return;
  const TCookieStore::TTime now = Now();
  for (; stored < setCookies.size(); ++stored) {
    if (stored % 64 == 0 && TClock::now() >= deadline) {
      stored = setCookies.size();
      return;
    }
    cookies->Store(setCookies[stored], now);
  }
}

}  // namespace notice
