#pragma once
// The rig-control server over a front end's real sockets, under clients that misbehave: too many
// of them, one that never reads its answers, one that never says anything, one that leaves. Each
// is dropped, refused or served out while the others keep being answered. The cases are the same
// for every front end: its test file gives a harness and instantiates the suite with it:
//
//   struct Harness {
//     using Client = ...;  // a plain non-blocking client socket of the system:
//                          //   Client(port, receiveBuffer), bool Feed(std::string& pending),
//                          //   void HalfClose(), void Pump(), std::string received, bool closed
//     std::unique_ptr<RigctlServer> Make(rigctl::SessionLinks, RigctlServer::Limits);
//     bool RunUntil(const std::function<bool()>& done);  // runs the server's loop, bounded
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(QtRigctlServer, RigctlSockets, Harness);

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "loggers/rigctl_link.h"
#include "loggers/rigctl_protocol.h"
#include "protocols/rig_row.h"
#include "station/rigctl_server.h"

namespace tavro::testing {

class FixedRigctlLink final : public IRigctlLink {
 public:
  std::string CurrentFrequencyText() const override {
    ++frequencyReads;
    return "14.074000";
  }
  std::string CurrentMode() const override { return "USB"; }
  void RequestFrequency10Hz(std::int64_t) override {}
  void RequestMode(const std::string&) override {}
  mutable int frequencyReads = 0;
};

template <class Harness>
class RigctlSockets : public ::testing::Test {
 protected:
  using Client = typename Harness::Client;

  void Start(RigctlServer::Limits limits = {}) {
    server = harness.Make(Links(), limits);
    std::string error;
    ASSERT_TRUE(server->Listen("127.0.0.1", 0, error)) << error;
    ASSERT_NE(server->Port(), 0);
  }
  rigctl::SessionLinks Links() { return rigctl::SessionLinks{link, rows}; }
  std::unique_ptr<Client> Connect(int receiveBuffer = 0) {
    return std::make_unique<Client>(server->Port(), receiveBuffer);
  }
  bool RunUntil(const std::function<bool()>& done) { return harness.RunUntil(done); }
  // Sends `line` and runs the loop until exactly `answer` has arrived.
  bool Ask(Client& client, const std::string& line, const std::string& answer) {
    client.received.clear();
    std::string pending = line;
    return RunUntil([&] {
      client.Feed(pending);
      client.Pump();
      return client.received == answer;
    });
  }
  bool ClosedByServer(Client& client) {
    return RunUntil([&] {
      client.Pump();
      return client.closed;
    });
  }

  Harness harness;  // first: the server goes before its loop
  FixedRigctlLink link;
  std::array<RigRow, kRigCount> rows{};
  std::unique_ptr<RigctlServer> server;
};

TYPED_TEST_SUITE_P(RigctlSockets);

TYPED_TEST_P(RigctlSockets, ServesSixteenClientsAndClosesTheSeventeenthAtOnce) {
  this->Start();
  std::vector<std::unique_ptr<typename TestFixture::Client>> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(this->Connect());
  ASSERT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 16; }));
  auto extra = this->Connect();
  ASSERT_TRUE(this->ClosedByServer(*extra));
  EXPECT_EQ(extra->received, "");
  EXPECT_EQ(this->server->ClientCount(), 16);
  for (auto& client : clients) EXPECT_TRUE(this->Ask(*client, "f\n", "14074000\n"));
  // A place that comes free is taken again.
  clients.pop_back();
  ASSERT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 15; }));
  auto next = this->Connect();
  EXPECT_TRUE(this->Ask(*next, "+f\n", "get_freq:\nFrequency: 14074000\nRPRT 0\n"));
}

TYPED_TEST_P(RigctlSockets, DropsAClientThatNeverReadsItsAnswersAndServesTheOthers) {
  RigctlServer::Limits limits;
  limits.maxUnsentBytes = 16 * 1024;
  this->Start(limits);
  auto reader = this->Connect();
  auto hog = this->Connect(4096);
  ASSERT_TRUE(this->Ask(*reader, "f\n", "14074000\n"));
  // Asks for the long capability dump over and over and reads none of it.
  std::string requests;
  for (int i = 0; i < 64; ++i) requests += "\\dump_state\n";
  std::string backlog;
  ASSERT_TRUE(this->RunUntil([&] {
    if (backlog.empty()) backlog = requests;
    if (!hog->Feed(backlog)) return true;  // the server has gone away from it
    return this->server->ClientCount() == 1;
  }));
  EXPECT_EQ(this->server->ClientCount(), 1);
  EXPECT_TRUE(this->Ask(*reader, "m\n", "USB\n0\n"));
}

TYPED_TEST_P(RigctlSockets, DropsAClientThatSaysNothingAndKeepsOneThatTalks) {
  RigctlServer::Limits limits;
  limits.silentClientTimeout = std::chrono::milliseconds(200);
  this->Start(limits);
  auto talker = this->Connect();
  ASSERT_TRUE(this->Ask(*talker, "f\n", "14074000\n"));
  auto silent = this->Connect();
  ASSERT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 2; }));
  // The silent one connected after the talker, so the talker's own time has run out too by the
  // time the silent one goes.
  ASSERT_TRUE(this->ClosedByServer(*silent));
  EXPECT_EQ(this->server->ClientCount(), 1);
  EXPECT_TRUE(this->Ask(*talker, "v\n", "VFOA\n"));
}

TYPED_TEST_P(RigctlSockets, AnswersQuitAndThenCloses) {
  this->Start();
  auto client = this->Connect();
  std::string pending = "q\nf\n";
  ASSERT_TRUE(this->RunUntil([&] {
    client->Feed(pending);
    client->Pump();
    return client->closed;
  }));
  EXPECT_EQ(client->received, "RPRT 0\n");
  EXPECT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 0; }));
}

// A client slower than its own requests: when it says "q", most of its answers are still waiting
// for it to read them. It gets every one of them, and only then is it closed.
TYPED_TEST_P(RigctlSockets, SendsEveryAnswerQueuedBeforeQuitAndThenCloses) {
  // Twice what Linux lets a socket's send buffer grow to (net.ipv4.tcp_wmem, 4 MiB), Wine's too.
  constexpr std::size_t kAnswerBytes = 8u << 20;
  RigctlServer::Limits limits;
  limits.maxUnsentBytes = 2 * kAnswerBytes;  // slow, not a hog
  this->Start(limits);
  auto client = this->Connect(4096);
  const std::string dump = "\\dump_state\n";
  const std::size_t dumpAnswer = rigctl::Session(this->Links()).Receive(dump).size();
  std::string requests;
  for (std::size_t answered = 0; answered < kAnswerBytes; answered += dumpAnswer) requests += dump;
  // The server reads the frequency once, just before "q".
  requests += "f\nq\nf\n";
  const std::string answers = rigctl::Session(this->Links()).Receive(requests);
  this->link.frequencyReads = 0;
  // Nothing is read before the server has come to "q".
  ASSERT_TRUE(this->RunUntil([&] {
    client->Feed(requests);
    return this->link.frequencyReads > 0;
  }));
  ASSERT_TRUE(this->ClosedByServer(*client));
  EXPECT_EQ(client->received.size(), answers.size());
  EXPECT_TRUE(client->received == answers);
  EXPECT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 0; }));
}

TYPED_TEST_P(RigctlSockets, AnswersTheLastCommandsOfAClientThatClosedItsSendingSide) {
  this->Start();
  auto client = this->Connect();
  std::string pending = "f\nm\n";
  ASSERT_TRUE(this->RunUntil([&] {
    client->Feed(pending);
    return pending.empty();
  }));
  client->HalfClose();
  ASSERT_TRUE(this->ClosedByServer(*client));
  EXPECT_EQ(client->received, "14074000\nUSB\n0\n");
  EXPECT_TRUE(this->RunUntil([&] { return this->server->ClientCount() == 0; }));
}

TYPED_TEST_P(RigctlSockets, KeepsAClientThatPipelinesManyCommandsAndReadsItsAnswers) {
  this->Start();
  auto client = this->Connect();
  const std::string answer = "get_freq:\nFrequency: 14074000\nRPRT 0\n";
  constexpr int kCommands = 2000;  // 6 KB of commands, more than 64 KiB of answers
  std::string pending;
  for (int i = 0; i < kCommands; ++i) pending += "+f\n";
  ASSERT_TRUE(this->RunUntil([&] {
    client->Feed(pending);
    client->Pump();
    return client->closed || client->received.size() >= answer.size() * kCommands;
  }));
  EXPECT_FALSE(client->closed);
  EXPECT_EQ(client->received.size(), answer.size() * kCommands);
  EXPECT_EQ(this->server->ClientCount(), 1);
}

TYPED_TEST_P(RigctlSockets, RefusesAnAddressThatIsNoIpAddress) {
  auto server = this->harness.Make(this->Links(), {});
  std::string error;
  EXPECT_FALSE(server->Listen("radio.example", 0, error));
  EXPECT_EQ(error, "\"radio.example\" is not an IP address");
  EXPECT_EQ(server->Port(), 0);
}

REGISTER_TYPED_TEST_SUITE_P(RigctlSockets, ServesSixteenClientsAndClosesTheSeventeenthAtOnce,
                            DropsAClientThatNeverReadsItsAnswersAndServesTheOthers,
                            DropsAClientThatSaysNothingAndKeepsOneThatTalks, AnswersQuitAndThenCloses,
                            SendsEveryAnswerQueuedBeforeQuitAndThenCloses,
                            AnswersTheLastCommandsOfAClientThatClosedItsSendingSide,
                            KeepsAClientThatPipelinesManyCommandsAndReadsItsAnswers, RefusesAnAddressThatIsNoIpAddress);

}  // namespace tavro::testing
