#include "notice/ipv4_resolver.h"

#include <gtest/gtest.h>

#include <thread>

#include "notice/tcp_socket.h"

namespace notice {
namespace {

using std::chrono::milliseconds;

std::uint32_t Address(const char* dotted) {
  return *net::ParseIpv4(dotted);
}

TEST(Ipv4ResolverTest, DottedAddressUsedAsItStands) {
  EXPECT_EQ(ResolveIpv4("192.0.2.7", milliseconds(0)), Address("192.0.2.7"));
}

TEST(Ipv4ResolverTest, ResolvesANameToItsIpv4Address) {
  EXPECT_EQ(ResolveIpv4("localhost", milliseconds(3000)), Address("127.0.0.1"));
}

TEST(Ipv4ResolverTest, UnknownNameGivesNothing) {
  EXPECT_EQ(ResolveIpv4("notice.invalid", milliseconds(3000)), std::nullopt);
}

TEST(Ipv4ResolverTest, AbandonedLookupsFinishAlone) {
  // With a bound this short most lookups are given up while their threads
  // still run; they must finish on their own without touching the caller.
  for (int i = 0; i < 20; ++i) {
    const std::optional<std::uint32_t> address = ResolveIpv4("localhost", milliseconds(1));
    if (address) {
      EXPECT_EQ(*address, Address("127.0.0.1"));
    }
  }
  std::this_thread::sleep_for(milliseconds(200));
}

}  // namespace
}  // namespace notice
