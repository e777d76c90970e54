#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace notice {

// The first IPv4 address of host, in network byte order, from the system's
// resolver; a dotted IPv4 address is used as it stands. std::nullopt when the
// name does not resolve or the resolver takes longer than timeout: the lookup
// then goes on alone on its own thread and its answer is dropped. Never throws.
std::optional<std::uint32_t> ResolveIpv4(const std::string& host,
                                         std::chrono::milliseconds timeout) noexcept;

}  // namespace notice
