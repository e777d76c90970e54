// The connection over the system's sockets (POSIX or Winsock) against a
// loopback listener made with the same socket layer.
#include "notice/tcp_connection.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "notice/tcp_socket.h"

namespace notice {
namespace {

using std::chrono::milliseconds;

const std::uint32_t kLoopback = *net::ParseIpv4("127.0.0.1");

// A listening socket on 127.0.0.1 and the server side of the one connection
// it accepts.
class TcpConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    listener_ = net::BindLoopback(true, port_);
    ASSERT_NE(listener_, net::kNoSocket);
  }
  void TearDown() override {
    net::CloseSocket(peer_);
    net::CloseSocket(listener_);
  }

  // Connects the client and accepts its connection.
  void Connect() {
    ASSERT_TRUE(client_.Connect(kLoopback, port_, milliseconds(2000)));
    ASSERT_TRUE(net::WaitUntilReady(listener_, net::TReadiness::Read, milliseconds(2000)));
    peer_ = net::Accept(listener_);
    ASSERT_NE(peer_, net::kNoSocket);
  }

  // What the peer receives within the time given, up to size bytes.
  std::string PeerReceives(std::size_t size, milliseconds within = milliseconds(1000)) {
    std::string bytes;
    const auto deadline = TTcpConnection::TClock::now() + within;
    while (bytes.size() < size && TTcpConnection::TClock::now() < deadline) {
      std::array<char, 65536> buffer;
      const long n = net::ReceiveSome(peer_, buffer.data(), buffer.size());
      if (n == 0 || n == -1) break;
      if (n > 0) bytes.append(buffer.data(), static_cast<std::size_t>(n));
      if (n == net::kWouldBlock)
        net::WaitUntilReady(peer_, net::TReadiness::Read, milliseconds(50));
    }
    return bytes;
  }

  void PeerSends(std::string_view bytes) {
    ASSERT_EQ(net::SendSome(peer_, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
  }

  net::TSocket listener_ = net::kNoSocket;
  net::TSocket peer_ = net::kNoSocket;
  std::uint16_t port_ = 0;
  TTcpConnection client_;
};

TEST_F(TcpConnectionTest, SendsAndReceives) {
  Connect();
  EXPECT_TRUE(client_.IsOpen());
  EXPECT_TRUE(
      client_.Send("GET / HTTP/1.1\r\n\r\n", TTcpConnection::TClock::now() + milliseconds(1000)));
  EXPECT_EQ(PeerReceives(18), "GET / HTTP/1.1\r\n\r\n");
  PeerSends("HTTP/1.1 200 OK\r\n");
  char buffer[64];
  const long n = client_.Receive(buffer, sizeof buffer, milliseconds(1000));
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "HTTP/1.1 200 OK\r\n");
}

// More than the socket buffers hold: Send waits for room until all is taken.
// The deadlines are generous: on a loaded machine 8 MiB over loopback can take
// seconds, and what is tested is that nothing is lost, not the speed.
TEST_F(TcpConnectionTest, SendsMoreThanTheBuffersHold) {
  Connect();
  const std::string bytes(8 << 20, 'x');
  std::string received;
  std::thread reader([&] { received = PeerReceives(bytes.size(), milliseconds(60000)); });
  EXPECT_TRUE(client_.Send(bytes, TTcpConnection::TClock::now() + milliseconds(60000)));
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
}

TEST_F(TcpConnectionTest, NothingArrivingIsATimeOut) {
  Connect();
  char buffer[16];
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer, milliseconds(50)), -1);
  EXPECT_TRUE(client_.IsOpen());
  EXPECT_FALSE(client_.IdleBroken(milliseconds(10)));
}

TEST_F(TcpConnectionTest, PeerClosingEndsTheStreamAndBreaksTheIdleConnection) {
  Connect();
  net::CloseSocket(peer_);
  peer_ = net::kNoSocket;
  EXPECT_TRUE(client_.IdleBroken(milliseconds(1000)));
  char buffer[16];
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer, milliseconds(1000)), 0);
}

TEST_F(TcpConnectionTest, UnaskedBytesBreakTheIdleConnection) {
  Connect();
  PeerSends("x");
  EXPECT_TRUE(client_.IdleBroken(milliseconds(1000)));
}

TEST_F(TcpConnectionTest, ClosedConnectionDoesNothing) {
  Connect();
  client_.Close();
  EXPECT_FALSE(client_.IsOpen());
  char buffer[16];
  EXPECT_EQ(client_.Receive(buffer, sizeof buffer, milliseconds(10)), -1);
  EXPECT_FALSE(client_.Send("x", TTcpConnection::TClock::now() + milliseconds(10)));
  EXPECT_TRUE(client_.IdleBroken(milliseconds(10)));
}

TEST(TcpConnectTest, RefusedPortFails) {
  std::uint16_t port = 0;
  const net::TSocket bound = net::BindLoopback(false, port);  // bound, not listening
  ASSERT_NE(bound, net::kNoSocket);
  TTcpConnection client;
  EXPECT_FALSE(client.Connect(kLoopback, port, milliseconds(5000)));
  EXPECT_FALSE(client.IsOpen());
  net::CloseSocket(bound);
}

}  // namespace
}  // namespace notice
