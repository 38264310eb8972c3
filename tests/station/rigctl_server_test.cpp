// The rig-control server's rules for its clients, over a fake socket seam and a fake clock: the
// cap, the bound on unsent answers, the silent-client deadline, the close after the last answer,
// lines that arrive in pieces and clients that leave in the middle of one. A fake connection
// takes either only what its system has room for (as Winsock does) or every byte, holding what
// the system has no room for (as Qt's socket does); the rules must hold for both.

#include "station/rigctl_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace tavro::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPlenty = std::numeric_limits<std::size_t>::max() / 2;

// The client's end of a fake connection, as the test drives it. It outlives the connection.
struct FakePeer {
  std::string inbox;           // sent by the client, not yet read by the server
  bool ended = false;          // the client has ended its sending side
  std::size_t room = kPlenty;  // what the system takes before the client reads more
  bool holdsUnsent = false;    // Write takes every byte and holds what the system has no room for
  std::string held;            // taken by such a Write, not yet by the system
  std::string received;        // what has reached the client
  bool broken = false;         // a write finds the line gone
  bool closed = false;
  std::size_t unreadAtClose = 0;
  ITcpConnection::Events events;

  void Send(std::string_view bytes) {
    inbox += bytes;
    Fire(events.readable);
  }
  void EndSending() {
    ended = true;
    Fire(events.readable);
  }
  // The client reads what has reached it, which makes room for `bytes` more.
  void MakeRoom(std::size_t bytes) {
    room = std::min(kPlenty, room + bytes);
    Deliver();
    Fire(events.writable);
  }
  void Deliver() {
    const std::size_t n = std::min(room, held.size());
    received += held.substr(0, n);
    held.erase(0, n);
    room -= n;
  }
  static void Fire(std::function<void()> handler) {
    if (handler) handler();
  }
};

class FakeConnection final : public ITcpConnection {
 public:
  explicit FakeConnection(std::shared_ptr<FakePeer> peer) : m_peer(std::move(peer)) {}
  ~FakeConnection() override { m_peer->events = {}; }

  void Subscribe(Events events) override { m_peer->events = std::move(events); }
  ReadResult Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, m_peer->inbox.size());
    m_peer->inbox.copy(buffer, n);
    m_peer->inbox.erase(0, n);
    return {n, n == 0 && m_peer->ended};
  }
  std::optional<std::size_t> Write(std::string_view bytes) override {
    if (m_peer->broken || m_peer->closed) return std::nullopt;
    if (m_peer->holdsUnsent) {
      m_peer->held += bytes;
      m_peer->Deliver();
      return bytes.size();
    }
    const std::size_t n = std::min(bytes.size(), m_peer->room);
    m_peer->received += bytes.substr(0, n);
    m_peer->room -= n;
    return n;
  }
  std::size_t Queued() const override { return m_peer->held.size(); }
  void Close() override {
    m_peer->closed = true;
    m_peer->unreadAtClose = m_peer->inbox.size();
    m_peer->held.clear();
    m_peer->events = {};
  }

 private:
  std::shared_ptr<FakePeer> m_peer;
};

class FakeListener final : public ITcpListener {
 public:
  ListenResult Listen(const std::string& address, std::uint16_t port, int backlog, AcceptHandler onAccept,
                      std::string& reason) override {
    listenedOn = address;
    this->backlog = backlog;
    if (result == ListenResult::kFailed) reason = "Address already in use";
    if (result != ListenResult::kListening) return result;
    m_port = port == 0 ? 40000 : port;
    m_onAccept = std::move(onAccept);
    return result;
  }
  std::uint16_t Port() const override { return m_port; }
  void Close() override { m_port = 0; }

  // A client connects; returns its end.
  std::shared_ptr<FakePeer> Connect(bool holdsUnsent = false) {
    auto peer = std::make_shared<FakePeer>();
    peer->holdsUnsent = holdsUnsent;
    m_onAccept(std::make_unique<FakeConnection>(peer));
    return peer;
  }

  ListenResult result = ListenResult::kListening;
  std::string listenedOn;
  int backlog = 0;

 private:
  std::uint16_t m_port = 0;
  AcceptHandler m_onAccept;
};

// Timers on the fake clock: Elapse moves the time on and fires each timer when its time comes,
// as the event loop would.
class ClockTimers final : public ITimerService {
 public:
  explicit ClockTimers(FakeClock& clock) : m_clock(clock) {}
  void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) override {
    m_timers[timerId] = Timer{period, m_clock.Now() + period, std::move(handler)};
  }
  void KillTimer(int timerId) override { m_timers.erase(timerId); }
  bool IsRunning(int timerId) const override { return m_timers.count(timerId) > 0; }

  void Elapse(std::chrono::milliseconds duration) {
    const IClock::TimePoint end = m_clock.Now() + duration;
    for (;;) {
      const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                         [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      if (next == m_timers.end() || next->second.due > end) break;
      m_clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(next->second.due - m_clock.Now()));
      next->second.due += next->second.period;
      const int timerId = next->first;
      Handler handler = next->second.handler;  // the handler may replace or kill its own timer
      handler(timerId);
    }
    m_clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(end - m_clock.Now()));
  }

 private:
  struct Timer {
    std::chrono::milliseconds period;
    IClock::TimePoint due;
    Handler handler;
  };
  FakeClock& m_clock;
  std::map<int, Timer> m_timers;
};

class FixedLink final : public IRigctlLink {
 public:
  std::string CurrentFrequencyText() const override { return "14.074000"; }
  std::string CurrentMode() const override { return "USB"; }
  void RequestFrequency10Hz(std::int64_t) override {}
  void RequestMode(const std::string&) override {}
};

// The two kinds of binding a connection can be.
enum class Binding { kTakesWhatFits, kHoldsUnsent };
const char* Name(Binding b) { return b == Binding::kHoldsUnsent ? "holds unsent" : "takes what fits"; }

class RigctlServerPolicy : public ::testing::Test {
 protected:
  void Start(RigctlServer::Limits limits = {}) {
    auto listener = std::make_unique<FakeListener>();
    auto clockTimers = std::make_unique<ClockTimers>(clock);
    sockets = listener.get();
    timers = clockTimers.get();
    server = std::make_unique<RigctlServer>(std::move(listener), std::move(clockTimers), clock,
                                            rigctl::SessionLinks{link, rows}, limits);
    std::string error;
    ASSERT_TRUE(server->Listen("127.0.0.1", 4532, error)) << error;
  }
  std::shared_ptr<FakePeer> Connect(Binding binding = Binding::kTakesWhatFits) {
    return sockets->Connect(binding == Binding::kHoldsUnsent);
  }

  FakeClock clock;
  FixedLink link;
  std::array<RigRow, kRigCount> rows{};
  FakeListener* sockets = nullptr;  // the server's
  ClockTimers* timers = nullptr;    // the server's
  std::unique_ptr<RigctlServer> server;
};

TEST_F(RigctlServerPolicy, ServesSixteenClientsClosesTheSeventeenthAtOnceAndRefillsAFreedPlace) {
  Start();
  std::vector<std::shared_ptr<FakePeer>> peers;
  for (int i = 0; i < 16; ++i) peers.push_back(Connect());
  const auto extra = Connect();
  EXPECT_TRUE(extra->closed);
  EXPECT_FALSE(extra->events.readable) << "a refused client is never served";
  EXPECT_EQ(server->ClientCount(), 16);
  for (const auto& peer : peers) {
    peer->Send("f\n");
    EXPECT_EQ(peer->received, "14074000\n");
    EXPECT_FALSE(peer->closed);
  }
  peers.front()->Send("q\n");
  ASSERT_TRUE(peers.front()->closed);
  EXPECT_EQ(server->ClientCount(), 15);
  const auto next = Connect();
  EXPECT_FALSE(next->closed);
  EXPECT_EQ(server->ClientCount(), 16);
}

TEST_F(RigctlServerPolicy, DropsAClientWhoseUnreadAnswersPassTheBoundWhereverTheyWait) {
  // "14074000\n" is 9 bytes: ten answers meet a bound of 90, eleven pass it.
  struct Case {
    Binding binding;
    int requests;
    bool dropped;
  };
  const Case cases[] = {
      {Binding::kTakesWhatFits, 10, false},
      {Binding::kTakesWhatFits, 11, true},
      {Binding::kHoldsUnsent, 10, false},
      {Binding::kHoldsUnsent, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.binding)) + ", " + std::to_string(c.requests) + " answers");
    RigctlServer::Limits limits;
    limits.maxUnsentBytes = 90;
    Start(limits);
    const auto other = Connect();
    const auto peer = Connect(c.binding);
    peer->room = 0;  // it never reads
    std::string requests;
    for (int i = 0; i < c.requests; ++i) requests += "f\n";
    peer->Send(requests);
    EXPECT_EQ(peer->closed, c.dropped);
    EXPECT_EQ(server->ClientCount(), c.dropped ? 1 : 2);
    peer->MakeRoom(kPlenty);
    EXPECT_EQ(peer->received.size(), c.dropped ? 0u : 90u);
    other->Send("v\n");
    EXPECT_EQ(other->received, "VFOA\n");
  }
}

TEST_F(RigctlServerPolicy, DropsAClientThatSendsNoCompleteLineWithinTheTimeout) {
  struct Case {
    const char* sent;
    std::chrono::milliseconds after;
    bool dropped;
  };
  const Case cases[] = {
      {"", 29'999ms, false},     {"", 30'000ms, true},     {"f", 30'000ms, true},  // a line never ended is no line
      {"f\n", 120'000ms, false}, {"\n", 120'000ms, false},  // a blank line counts: the client talks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sent \"") + c.sent + "\", " + std::to_string(c.after.count()) + " ms");
    Start();
    timers->Elapse(10'000ms);
    const auto peer = Connect();
    peer->Send(c.sent);
    const bool spoke = std::string(c.sent).find('\n') != std::string::npos;
    EXPECT_EQ(timers->IsRunning(RigctlServer::kSilenceTimer), !spoke) << "timed only while a client is silent";
    timers->Elapse(c.after);
    EXPECT_EQ(peer->closed, c.dropped);
    EXPECT_EQ(server->ClientCount(), c.dropped ? 0 : 1);
    EXPECT_EQ(timers->IsRunning(RigctlServer::kSilenceTimer), !spoke && !c.dropped);
  }
}

// A client that sends a line and then a byte now and then, never ending the next line, holds a
// place as surely as one that never speaks.
TEST_F(RigctlServerPolicy, DropsAClientWhoseLaterLineStaysUnfinished) {
  Start();
  const auto peer = Connect();
  peer->Send("f\n");
  timers->Elapse(5'000ms);  // a quiet client between lines is left alone
  EXPECT_FALSE(timers->IsRunning(RigctlServer::kSilenceTimer));
  for (int second = 0; second < 29; ++second) {
    peer->Send("x");
    timers->Elapse(1'000ms);
  }
  EXPECT_FALSE(peer->closed);
  EXPECT_TRUE(timers->IsRunning(RigctlServer::kSilenceTimer));
  timers->Elapse(999ms);
  EXPECT_FALSE(peer->closed);
  timers->Elapse(1ms);  // 30 s after the first byte of the unfinished line
  EXPECT_TRUE(peer->closed);
  EXPECT_EQ(server->ClientCount(), 0);

  // Lines that end keep a client served however long it talks.
  const auto talker = Connect();
  for (int second = 0; second < 100; ++second) {
    talker->Send(second % 2 == 0 ? "f" : "\n");
    timers->Elapse(1'000ms);
  }
  EXPECT_FALSE(talker->closed);
}

TEST_F(RigctlServerPolicy, TimesEachSilentClientFromItsOwnConnection) {
  Start();
  const auto first = Connect();
  timers->Elapse(10'000ms);
  const auto second = Connect();
  timers->Elapse(20'000ms);
  EXPECT_TRUE(first->closed);
  EXPECT_FALSE(second->closed);
  timers->Elapse(9'999ms);
  EXPECT_FALSE(second->closed);
  timers->Elapse(1ms);
  EXPECT_TRUE(second->closed);
}

TEST_F(RigctlServerPolicy, AClientThatIsDoneGetsEveryQueuedAnswerBeforeItIsClosed) {
  // The system takes 5 bytes at a time; the client is done by "q" or by ending its sending side.
  struct Case {
    Binding binding;
    bool byQuit;
  };
  const Case cases[] = {
      {Binding::kTakesWhatFits, true},
      {Binding::kTakesWhatFits, false},
      {Binding::kHoldsUnsent, true},
      {Binding::kHoldsUnsent, false},
  };
  const std::string answers = "14074000\nUSB\n0\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.binding)) + (c.byQuit ? ", q" : ", end of sending"));
    Start();
    const auto peer = Connect(c.binding);
    peer->room = 5;
    if (c.byQuit) {
      peer->Send("f\nm\nq\nf\n");
    } else {
      peer->Send("f\nm\n");
      peer->EndSending();
    }
    const std::string expected = answers + (c.byQuit ? "RPRT 0\n" : "");
    while (!peer->closed && peer->received.size() < expected.size()) {
      EXPECT_EQ(server->ClientCount(), 1);
      peer->MakeRoom(5);
    }
    EXPECT_EQ(peer->received, expected);
    EXPECT_TRUE(peer->closed);
    EXPECT_EQ(server->ClientCount(), 0);
  }
}

TEST_F(RigctlServerPolicy, AfterQuitWhatStillComesIsReadAwayUnansweredBeforeTheClose) {
  Start();
  const auto peer = Connect();
  peer->room = 0;
  peer->Send("q\n");
  peer->Send("f\nm\n");  // while the answer to "q" still waits
  EXPECT_EQ(peer->inbox, "");
  EXPECT_FALSE(peer->closed);
  peer->inbox += "v\n";  // arrived, and the loop has yet to say so when there is room again
  peer->MakeRoom(kPlenty);
  EXPECT_EQ(peer->received, "RPRT 0\n");
  EXPECT_TRUE(peer->closed);
  EXPECT_EQ(peer->unreadAtClose, 0u);
}

TEST_F(RigctlServerPolicy, AnswersTheSameWhereverTheBytesAreCut) {
  const std::string requests = "f\nm\n+\\get_vfo\nv\n";
  Start();
  const auto whole = Connect();
  whole->Send(requests);
  ASSERT_FALSE(whole->received.empty());
  for (std::size_t cut = 1; cut < requests.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    const auto peer = Connect();
    peer->Send(requests.substr(0, cut));
    peer->Send(requests.substr(cut));
    EXPECT_EQ(peer->received, whole->received);
    peer->Send("q\n");
  }
  const auto bytewise = Connect();
  for (char b : requests) bytewise->Send(std::string(1, b));
  EXPECT_EQ(bytewise->received, whole->received);
}

// As Hamlib's server does, the end of the client's sending side ends its last line too.
TEST_F(RigctlServerPolicy, AClientThatEndsItsSendingSideGetsTheAnswerToItsLastLineWithoutALineEnd) {
  struct Case {
    const char* sent;
    const char* answered;
  };
  const Case cases[] = {
      {"f\nm", "14074000\nUSB\n0\n"},
      {"f", "14074000\n"},
      {"f\n", "14074000\n"},
      {"q\nf", "RPRT 0\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sent \"") + c.sent + "\"");
    Start();
    const auto peer = Connect();
    peer->Send(c.sent);
    peer->EndSending();
    EXPECT_EQ(peer->received, c.answered);
    EXPECT_TRUE(peer->closed);
    EXPECT_EQ(server->ClientCount(), 0);
  }
}

TEST_F(RigctlServerPolicy, DropsAClientWhoseLineIsGone) {
  Start();
  const auto peer = Connect();
  peer->broken = true;
  peer->Send("f\n");
  EXPECT_TRUE(peer->closed);
  EXPECT_EQ(server->ClientCount(), 0);
}

TEST_F(RigctlServerPolicy, ListensOnTheAddressGivenAndSaysWhyNot) {
  struct Case {
    const char* address;
    ITcpListener::ListenResult result;
    const char* listenedOn;
    const char* error;
  };
  const Case cases[] = {
      {"localhost", ITcpListener::ListenResult::kListening, "127.0.0.1", ""},
      {"::1", ITcpListener::ListenResult::kListening, "::1", ""},
      {"radio.example", ITcpListener::ListenResult::kNotAnAddress, "radio.example",
       "\"radio.example\" is not an IP address"},
      {"127.0.0.1", ITcpListener::ListenResult::kFailed, "127.0.0.1", "Address already in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Start();
    sockets->result = c.result;
    std::string error;
    EXPECT_EQ(server->Listen(c.address, 4600, error), c.result == ITcpListener::ListenResult::kListening);
    EXPECT_EQ(sockets->listenedOn, c.listenedOn);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(server->Port(), c.result == ITcpListener::ListenResult::kListening ? 4600 : 0);
    EXPECT_EQ(sockets->backlog, 16 + 4) << "room for a burst beyond the cap";
  }
}

TEST_F(RigctlServerPolicy, CloseEndsEveryClientAndTheListening) {
  Start();
  const auto talker = Connect();
  talker->Send("f\n");
  const auto silent = Connect();
  server->Close();
  EXPECT_TRUE(talker->closed);
  EXPECT_TRUE(silent->closed);
  EXPECT_EQ(server->ClientCount(), 0);
  EXPECT_EQ(server->Port(), 0);
  EXPECT_FALSE(timers->IsRunning(RigctlServer::kSilenceTimer));
}

}  // namespace
}  // namespace tavro::testing
