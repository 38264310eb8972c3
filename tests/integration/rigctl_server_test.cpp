// The rig-control server's sockets under clients that misbehave: too many of them, one that
// never reads its answers, one that never says anything. Each is dropped or refused while the
// others keep being answered. Clients are plain non-blocking sockets driven from the same event
// loop the server runs on.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qt/rigctl_server.h"
#include "bridge_harness.h"

namespace tavro::testing {
namespace {

class FixedLink final : public IRigctlLink {
 public:
  std::string CurrentFrequencyText() const override { return "14.074000"; }
  std::string CurrentMode() const override { return "USB"; }
  void RequestFrequency10Hz(std::int64_t) override {}
  void RequestMode(const std::string&) override {}
};

// One client connection; every call after the connect returns at once. The system completes a
// connection to a listening socket before the server accepts it, so the connect does not wait
// for the event loop, and what the client sends next is there for the server from its first look.
class Client {
 public:
  explicit Client(std::uint16_t port, int receiveBuffer = 0) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
  }
  ~Client() { ::close(m_fd); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends as much of `pending` as the socket takes now and removes it from there; returns false
  // once the server has closed the connection.
  bool Feed(std::string& pending) {
    if (pending.empty()) return true;
    const ssize_t n = ::send(m_fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == ENOTCONN;
  }
  // Ends the client's sending side; it still reads.
  void HalfClose() { ::shutdown(m_fd, SHUT_WR); }
  // Reads what has arrived; notes when the server closed the connection.
  void Pump() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
      } else {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) closed = true;
        return;
      }
    }
  }
  // Sends `line` and runs the event loop until its answer `answer` has arrived.
  bool Ask(const std::string& line, const std::string& answer) {
    received.clear();
    std::string pending = line;
    return RunUntil([&] {
      Feed(pending);
      Pump();
      return received == answer;
    });
  }

  std::string received;
  bool closed = false;

 private:
  int m_fd = -1;
};

class RigctlServerBounds : public ::testing::Test {
 protected:
  void Start(RigctlServer::Limits limits) {
    TestApp();
    server = std::make_unique<RigctlServer>(rigctl::SessionLinks{link, rows}, limits);
    std::string error;
    ASSERT_TRUE(server->Listen("127.0.0.1", 0, error)) << error;
    ASSERT_NE(server->Port(), 0);
  }

  FixedLink link;
  std::array<RigRow, kRigCount> rows{};
  std::unique_ptr<RigctlServer> server;
};

TEST_F(RigctlServerBounds, ServesSixteenClientsAndClosesTheSeventeenthAtOnce) {
  Start({});
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(std::make_unique<Client>(server->Port()));
  ASSERT_TRUE(RunUntil([&] { return server->ClientCount() == 16; }));
  Client extra(server->Port());
  ASSERT_TRUE(RunUntil([&] {
    extra.Pump();
    return extra.closed;
  }));
  EXPECT_EQ(server->ClientCount(), 16);
  for (auto& client : clients) EXPECT_TRUE(client->Ask("f\n", "14074000\n"));
  // A place that comes free is taken again.
  clients.pop_back();
  ASSERT_TRUE(RunUntil([&] { return server->ClientCount() == 15; }));
  Client next(server->Port());
  EXPECT_TRUE(next.Ask("+f\n", "get_freq:\nFrequency: 14074000\nRPRT 0\n"));
}

TEST_F(RigctlServerBounds, DropsAClientThatNeverReadsItsAnswersAndServesTheOthers) {
  RigctlServer::Limits limits;
  limits.maxUnsentBytes = 16 * 1024;
  Start(limits);
  Client reader(server->Port());
  Client hog(server->Port(), 4096);
  ASSERT_TRUE(reader.Ask("f\n", "14074000\n"));
  // Asks for the long capability dump over and over and reads none of it.
  std::string requests;
  for (int i = 0; i < 64; ++i) requests += "\\dump_state\n";
  std::string backlog;
  ASSERT_TRUE(RunUntil([&] {
    if (backlog.empty()) backlog = requests;
    if (!hog.Feed(backlog)) return true;  // the server has gone away from it
    return server->ClientCount() == 1;
  }));
  EXPECT_EQ(server->ClientCount(), 1);
  EXPECT_TRUE(reader.Ask("m\n", "USB\n0\n"));
}

TEST_F(RigctlServerBounds, DropsAClientThatSaysNothingAndKeepsOneThatTalks) {
  RigctlServer::Limits limits;
  limits.silentClientTimeout = std::chrono::milliseconds(200);
  Start(limits);
  // The talker's line is on its way before the server has even accepted it, so it has spoken in
  // time however late the event loop gets to read it.
  Client talker(server->Port());
  ASSERT_TRUE(talker.Ask("f\n", "14074000\n"));
  Client silent(server->Port());
  ASSERT_TRUE(RunUntil([&] { return server->ClientCount() == 2; }));
  // The silent one connected after the talker, so the talker's own timer has run out too by the
  // time the silent one goes.
  ASSERT_TRUE(RunUntil([&] {
    silent.Pump();
    return silent.closed;
  }));
  EXPECT_EQ(server->ClientCount(), 1);
  EXPECT_TRUE(talker.Ask("v\n", "VFOA\n"));
}

TEST_F(RigctlServerBounds, AnswersQuitAndThenCloses) {
  Start({});
  Client client(server->Port());
  std::string pending = "q\nf\n";
  ASSERT_TRUE(RunUntil([&] {
    client.Feed(pending);
    client.Pump();
    return client.closed;
  }));
  EXPECT_EQ(client.received, "RPRT 0\n");
  EXPECT_TRUE(RunUntil([&] { return server->ClientCount() == 0; }));
}

TEST_F(RigctlServerBounds, AnswersTheLastCommandsOfAClientThatClosedItsSendingSide) {
  Start({});
  Client client(server->Port());
  std::string pending = "f\nm\n";
  ASSERT_TRUE(RunUntil([&] {
    client.Feed(pending);
    return pending.empty();
  }));
  client.HalfClose();
  ASSERT_TRUE(RunUntil([&] {
    client.Pump();
    return client.closed;
  }));
  EXPECT_EQ(client.received, "14074000\nUSB\n0\n");
  EXPECT_TRUE(RunUntil([&] { return server->ClientCount() == 0; }));
}

TEST_F(RigctlServerBounds, KeepsAClientThatPipelinesManyCommandsAndReadsItsAnswers) {
  Start({});
  Client client(server->Port());
  const std::string answer = "get_freq:\nFrequency: 14074000\nRPRT 0\n";
  constexpr int kCommands = 2000;  // 6 KB of commands, more than 64 KiB of answers
  std::string pending;
  for (int i = 0; i < kCommands; ++i) pending += "+f\n";
  ASSERT_TRUE(RunUntil([&] {
    client.Feed(pending);
    client.Pump();
    return client.closed || client.received.size() >= answer.size() * kCommands;
  }));
  EXPECT_FALSE(client.closed);
  EXPECT_EQ(client.received.size(), answer.size() * kCommands);
  EXPECT_EQ(server->ClientCount(), 1);
}

TEST(RigctlServer, RefusesAnAddressThatIsNoIpAddress) {
  TestApp();
  FixedLink link;
  std::array<RigRow, kRigCount> rows{};
  RigctlServer server(rigctl::SessionLinks{link, rows});
  std::string error;
  EXPECT_FALSE(server.Listen("radio.example", 0, error));
  EXPECT_EQ(error, "\"radio.example\" is not an IP address");
  EXPECT_EQ(server.Port(), 0);
}

}  // namespace
}  // namespace tavro::testing
