// The non-blocking TCP client on this system's sockets (BSD or Winsock), against a listener of the
// test's own on the loopback: it connects, carries bytes both ways, tells a peer that closed, and
// says when nothing listens, all without waiting.

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
// Winsock's SOCKET is unsigned, so a test for a value below zero would never hold there; comparing
// with kNoSocket works on both systems.
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { ::closesocket(s); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { ::close(s); }
#endif

#include "platform/tcp_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Calls `step` until it holds, for a bounded time.
bool Eventually(const std::function<bool()>& step) {
  // The steady clock keeps the bound at ten seconds even if the wall clock is set meanwhile. The
  // step runs at least once before the deadline is looked at.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!step()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The server end, with blocking sockets. It owns the listening socket and the accepted peer;
// Accept has to come before Send or Receive, which use m_peer.
class Listener {
 public:
  Listener() {
    FreeLoopbackPort();  // starts Winsock where there is one
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#if defined(_WIN32)
    int len = sizeof a;
#else
    socklen_t len = sizeof a;
#endif
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_socket, 1);
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len);
    // The address was bound with port 0, so the system picked a free port and getsockname wrote it
    // back in network byte order.
    m_port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (m_peer != kNoSocket) CloseSocket(m_peer);
    CloseSocket(m_socket);
  }
  std::uint16_t Port() const { return m_port; }
  void Accept() { m_peer = ::accept(m_socket, nullptr, nullptr); }
  void Send(const std::string& text) { ::send(m_peer, text.data(), static_cast<int>(text.size()), 0); }
  // TCP may deliver the bytes in pieces, so this loops until `count` have come. A close or an
  // error ends it early and the result is shorter.
  std::string Receive(std::size_t count) {
    std::string got(count, '\0');
    std::size_t at = 0;
    while (at < count) {
      const int n = ::recv(m_peer, got.data() + at, static_cast<int>(count - at), 0);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    got.resize(at);
    return got;
  }
  void ClosePeer() {
    CloseSocket(m_peer);
    // Keeps the destructor from closing the same handle twice.
    m_peer = kNoSocket;
  }

 private:
  Socket m_socket = kNoSocket;
  Socket m_peer = kNoSocket;
  std::uint16_t m_port = 0;
};

TEST(TcpClient, CarriesBytesBothWaysAndTellsAPeerThatClosed) {
  Listener server;
  ASSERT_NE(server.Port(), 0);
  auto client = MakeTcpClient();
  ASSERT_NE(client->Connect("127.0.0.1", server.Port()), ITcpClient::Progress::kFailed) << client->LastError();
  // The listening socket's queue takes the connection by itself, so this blocking call can come
  // before the client is first polled.
  server.Accept();
  ASSERT_TRUE(Eventually([&] { return client->Poll() == ITcpClient::Progress::kConnected; }));
  EXPECT_EQ(client->DialledAddress(), "127.0.0.1");
  ASSERT_EQ(client->Write("f\nm\n"), std::optional<std::size_t>(4));
  EXPECT_EQ(server.Receive(4), "f\nm\n");

  char buffer[64];
  EXPECT_EQ(client->Read(buffer, sizeof buffer).bytes, 0u);  // nothing yet, and no wait for it
  server.Send("14074000\n");
  std::string got;
  ASSERT_TRUE(Eventually([&] {
    const auto r = client->Read(buffer, sizeof buffer);
    got.append(buffer, r.bytes);
    // Nine is the length of "14074000\n"; an early end also stops the wait.
    return got.size() >= 9 || r.ended;
  }));
  EXPECT_EQ(got, "14074000\n");

  server.ClosePeer();
  ASSERT_TRUE(Eventually([&] { return client->Read(buffer, sizeof buffer).ended; }));
  EXPECT_FALSE(client->LastError().empty());
}

TEST(TcpClient, NothingListeningFailsWithTheSystemsReason) {
  std::uint16_t port = 0;
  {
    // The destructor closes the listener at the end of this scope, leaving a port number this test
    // no longer listens on.
    Listener gone;
    port = gone.Port();
  }
  auto client = MakeTcpClient();
  ITcpClient::Progress p = client->Connect("127.0.0.1", port);
  // Each Poll overwrites p, so the verdict checked below is the poll's even if Connect already
  // reported the refusal.
  ASSERT_TRUE(Eventually([&] { return (p = client->Poll()) != ITcpClient::Progress::kPending; }));
  EXPECT_EQ(p, ITcpClient::Progress::kFailed);
  EXPECT_FALSE(client->LastError().empty());
  EXPECT_EQ(client->Write("f\n"), std::nullopt);
}

}  // namespace
}  // namespace tavro
