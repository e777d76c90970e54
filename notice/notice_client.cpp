#include "notice_client.h"

// Placeholder until the HTTP client lands: every fetch fails.
namespace notice {
struct TNoticeClient::Impl {
  std::string url;
  TNoticeLimits limits;
};
TNoticeClient::TNoticeClient(std::string url, TNoticeLimits limits)
    : impl_(std::make_unique<Impl>(Impl{std::move(url), limits})) {}
TNoticeClient::~TNoticeClient() = default;
std::optional<std::string> TNoticeClient::Get() noexcept { return std::nullopt; }
}  // namespace notice
