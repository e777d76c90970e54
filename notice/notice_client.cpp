#include "notice_client.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>
#include <algorithm>

#include "http_request.h"
#include "http_response_reader.h"
#include "ipv4_resolver.h"
#include "tcp_connection.h"

namespace notice {
namespace {

using TClock = TTcpConnection::TClock;
using std::chrono::milliseconds;

// Time left until deadline, capped at bound; zero or less when it has passed.
milliseconds Within(milliseconds bound, TClock::time_point deadline) {
  return std::min(bound, std::chrono::ceil<milliseconds>(deadline - TClock::now()));
}

}  // namespace

struct TNoticeClient::TImpl {
  std::string url;
  TNoticeLimits limits;
  std::optional<THttpTarget> target;
  QUrl cookieUrl;
  QNetworkCookieJar cookies;
  TTcpConnection connection;

  std::optional<std::string> Get();
  bool Exchange(THttpResponseReader& reader, TClock::time_point deadline, bool& trailing);
  std::string CookieLine() const;
  void StoreCookies(const std::vector<std::string>& setCookies);
};

TNoticeClient::TNoticeClient(std::string url, TNoticeLimits limits)
    : impl_(std::make_unique<TImpl>()) {
  impl_->url = std::move(url);
  impl_->limits = limits;
  impl_->target = ParseHttpUrl(impl_->url);
  impl_->cookieUrl = QUrl(QString::fromStdString(impl_->url));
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
  StoreCookies(reader.SetCookies());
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
  if (!connection.Send(RequestHead(*target, CookieLine()),
                       std::min(TClock::now() + limits.read, deadline))) {
    return false;
  }

  std::string buffer(16384, '\0');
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
  }
  return reader.State() == THttpResponseReader::TState::Done;
}

std::string TNoticeClient::TImpl::CookieLine() const {
  std::string line;
  const QList<QNetworkCookie> applying = cookies.cookiesForUrl(cookieUrl);
  for (const QNetworkCookie& cookie : applying) {
    const QByteArray pair = cookie.name() + '=' + cookie.value();
    if (pair.contains('\r') || pair.contains('\n')) continue;
    if (!line.empty()) line += "; ";
    line += pair.toStdString();
  }
  return line;
}

void TNoticeClient::TImpl::StoreCookies(const std::vector<std::string>& setCookies) {
  for (const std::string& value : setCookies) {
    cookies.setCookiesFromUrl(QNetworkCookie::parseCookies(
                                  QByteArray(value.data(), static_cast<qsizetype>(value.size()))),
                              cookieUrl);
  }
}

}  // namespace notice
