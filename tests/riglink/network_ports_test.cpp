// The network rig ports on a fake connection, a fake rigctld and a fake clock: how a server is
// reached, how one that is gone or silent is lost once and back once, and that nothing waits.

#include "riglink/network_ports.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/memory_profile.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Progress = ITcpClient::Progress;

// What every connection the ports make does: scripted by the test, shared by all of them.
struct ServerScript {
  std::deque<Progress> connects;  // the answer of each Connect; kPending when empty
  // What the next Poll makes of a pending connection; left at kPending, the dial goes on without
  // end.
  Progress pendingBecomes = Progress::kPending;
  std::string toClient;  // bytes the server has sent and the client not read
  std::string fromClient;
  // Makes reads and writes fail on every connection sharing the script, while Connect still
  // follows its own queue. A test clears it before expecting a new connection to hold.
  bool broken = false;
  std::size_t takes = 1 << 20;  // bytes the system takes per Write
  // One "host:port" per Connect, in order and over all connections, so its size tells how often
  // the ports dialled. An IPv6 host stands here without brackets.
  std::vector<std::string> dialled;
  std::map<std::string, std::string> addresses;  // names and what they are found as
};

// A connection that keeps only its progress and last error to itself; the rest lives in the
// script, so a test can steer a connection it never holds, and what was sent survives the object.
class FakeClient final : public ITcpClient {
 public:
  explicit FakeClient(ServerScript& s) : m_s(s) {}
  Progress Connect(const std::string& host, std::uint16_t port) override {
    m_s.dialled.push_back(host + ":" + std::to_string(port));
    m_progress = m_s.connects.empty() ? Progress::kPending : m_s.connects.front();
    // Each scripted answer serves one dial; a test that wants refusals throughout has to queue
    // enough of them, since an empty queue means pending.
    if (!m_s.connects.empty()) m_s.connects.pop_front();
    if (m_progress == Progress::kFailed) m_error = "Connection refused";
    return m_progress;
  }
  Progress Poll() override {
    // Only a pending connection changes here; one that has connected or failed keeps its result
    // whatever the script says later.
    if (m_progress == Progress::kPending) m_progress = m_s.pendingBecomes;
    if (m_progress == Progress::kFailed) m_error = "Connection refused";
    return m_progress;
  }
  ReadResult Read(char* buffer, std::size_t capacity) override {
    // Tested before the buffer is looked at, so bytes still in toClient are not delivered once the
    // connection is broken. Zero bytes without the flag mean just that nothing has come yet.
    if (m_s.broken) {
      m_error = "the server closed the connection";
      return {0, true};
    }
    const std::size_t n = std::min(capacity, m_s.toClient.size());
    m_s.toClient.copy(buffer, n);
    m_s.toClient.erase(0, n);
    return {n, false};
  }
  std::optional<std::size_t> Write(std::string_view bytes) override {
    // No value means the connection is gone; a count of zero, as with takes at 0, means it stands
    // but took nothing.
    if (m_s.broken) return std::nullopt;
    const std::size_t n = std::min(bytes.size(), m_s.takes);
    m_s.fromClient.append(bytes.substr(0, n));
    return n;
  }
  const std::string& LastError() const override { return m_error; }
  std::string DialledAddress() const override {
    // Cuts at the last colon, so "::1:4532" gives "::1". Needs a Connect to have come first, as
    // back() has no meaning on an empty list.
    const std::string host = m_s.dialled.back().substr(0, m_s.dialled.back().rfind(':'));
    const auto found = m_s.addresses.find(host);
    return found == m_s.addresses.end() ? host : found->second;
  }

 private:
  ServerScript& m_s;
  Progress m_progress = Progress::kFailed;
  std::string m_error;
};

// Shared by successive children and so outlives them. As the destructor of one clears running and
// the constructor of the next sets it, an old child has to be gone before its successor is made,
// or the new one would look dead.
struct ChildScript {
  bool installed = true;
  int started = 0;
  int ended = 0;
  bool running = false;
  std::vector<std::string> lastArgs;
};

// The object's lifetime stands for the process's: making it is the start, destroying it the end,
// which is how a test sees that a port let go of its rigctld.
class FakeChild final : public IChildProcess {
 public:
  explicit FakeChild(ChildScript& s) : m_s(s) { m_s.running = true; }
  ~FakeChild() override {
    ++m_s.ended;
    m_s.running = false;
  }
  bool Running(std::string& ended) override {
    // The words are filled in only for a process that has ended; the ports put the program's name
    // before them in the fault's reason.
    if (!m_s.running) ended = "ended by signal Killed";
    return m_s.running;
  }

 private:
  ChildScript& m_s;
};

class NetworkPortsTest : public ::testing::Test {
 protected:
  NetworkPortsTest() {
    rows[0].kind = kKindHamlib;
    rows[0].com = 6;  // COM7
    rows[0].use = true;
    // Records each call, not just the slot's state, so a loss told twice shows as a second entry.
    ports.SetLossListener([this](int slot) { losses.push_back(slot); });
  }
  // Stands in for everything the ports take from the system: the time, connections, starting a
  // program, finding one and a free port number. An empty path from the finder means the program
  // is not installed.
  NetworkServices Services() {
    return NetworkServices{clock, [this] { return std::make_unique<FakeClient>(server); },
                           [this](const std::string& program, const std::vector<std::string>& args, std::string&) {
                             ++child.started;
                             child.lastArgs = args;
                             // The program goes in front, so lastArgs reads as the whole command
                             // line.
                             child.lastArgs.insert(child.lastArgs.begin(), program);
                             return std::make_unique<FakeChild>(child);
                           },
                           [this](const std::string& name) { return child.installed ? "/usr/bin/" + name : ""; },
                           [] { return std::uint16_t{40123}; }};
  }
  // The section and key under which the ports look up COM7, the row's com 6 counted from zero.
  // Called before OpenPort; without an entry the local rigctld is dialled.
  void Map(const std::string& entry) { profile.Set("Ports", "COM7", entry); }
  // Returns all the server has received since it was last emptied, which may include bytes written
  // before this call, and empties it. It does not wait for an answer or read one.
  std::string Exchange(const std::string& command) {
    for (char c : command) ports.WriteByte(0, static_cast<std::uint8_t>(c));
    std::string sent = server.fromClient;
    server.fromClient.clear();
    return sent;
  }
  std::string ReadAll() {
    std::string got;
    while (ports.BytesWaiting(0) > 0) got.push_back(static_cast<char>(ports.ReadByte(0).byte));
    return got;
  }

  testing::FakeClock clock;
  ServerScript server;
  ChildScript child;
  testing::MemoryProfile profile;
  testing::RecordingMessageBox box;
  std::array<RigRow, kRigCount> rows{};
  // Declared after the members it is built from, since Services() already uses the clock here.
  // Members go in reverse order, so a child destroyed along with the ports still finds its script.
  NetworkPorts ports{rows, box, &profile, Services()};
  std::vector<int> losses;
};

TEST_F(NetworkPortsTest, ServerThatRefusesIsAnOpenErrorNamingTheEntry) {
  Map("tcp:radio.local:7356");
  server.connects = {Progress::kFailed};
  box.Expect(testing::Boxes::Expected);
  EXPECT_FALSE(ports.OpenPort(0));
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_EQ(box.messages[0].text, "COM7: open error        \ntcp:radio.local:7356: Connection refused");
  EXPECT_EQ(ports.State(0), PortState::Closed);
  EXPECT_EQ(server.dialled, std::vector<std::string>{"radio.local:7356"});
}

TEST_F(NetworkPortsTest, UnmappedComNameReachesTheLocalRigctldAndCommandsGoOutWhole) {
  server.connects = {Progress::kConnected};
  ASSERT_TRUE(ports.OpenPort(0));
  EXPECT_EQ(server.dialled, std::vector<std::string>{"127.0.0.1:4532"});
  for (char c : std::string("F 7074")) ports.WriteByte(0, static_cast<std::uint8_t>(c));
  EXPECT_EQ(server.fromClient, "");  // half a line stays until its end
  EXPECT_EQ(Exchange("000\n"), "F 7074000\n");
  server.toClient = "RPRT 0\n";
  EXPECT_EQ(ReadAll(), "RPRT 0\n");
  // Counts bytes, not lines: "RPRT 0" and its line end make 7.
  EXPECT_EQ(ports.HeardCount(0), 7u);
}

TEST_F(NetworkPortsTest, ConnectingServerTakesCommandsAndSendsThemOnceConnected) {
  Map("tcp:[::1]:4532");
  ASSERT_TRUE(ports.OpenPort(0));  // pending: open, nothing waits
  EXPECT_EQ(server.dialled, std::vector<std::string>{"::1:4532"});
  // The line is complete but stays queued, as there is no connection to take it yet.
  EXPECT_EQ(Exchange("f\n"), "");
  EXPECT_EQ(ports.State(0), PortState::Open);
  server.pendingBecomes = Progress::kConnected;
  // This poll finds the connection made and sends what was queued, without another write to set it
  // off.
  ports.CheckDevice(0);
  EXPECT_EQ(server.fromClient, "f\n");
}

TEST_F(NetworkPortsTest, ServerGoneIsLostOnceRetriedQuietlyAndBackWhenItListensAgain) {
  server.connects = {Progress::kConnected};
  ASSERT_TRUE(ports.OpenPort(0));
  server.broken = true;
  // Merely asking for waiting bytes is enough to notice the break; the caller gets 0 and learns of
  // the loss from the listener and the state.
  EXPECT_EQ(ports.BytesWaiting(0), 0);
  EXPECT_EQ(ports.State(0), PortState::Lost);
  EXPECT_EQ(losses, std::vector<int>{0});
  EXPECT_EQ(ports.Fault(0).path, "tcp:127.0.0.1:4532");
  EXPECT_EQ(ports.Fault(0).reason, "the server closed the connection");
  ports.CheckDevice(0);
  EXPECT_EQ(ports.WriteByte(0, 'f'), 0);  // a lost slot takes nothing and says nothing
  EXPECT_EQ(ports.ReadByte(0).status, ByteRead::Status::Failed);
  EXPECT_EQ(losses.size(), 1u);  // once

  server.broken = false;
  server.connects = {Progress::kFailed, Progress::kPending};
  EXPECT_FALSE(ports.Reopen(0));  // refused: still lost, no box
  // False here means the dial is under way, not refused, so the slot stays lost until a later call
  // finds it connected.
  EXPECT_FALSE(ports.Reopen(0));  // dialling
  EXPECT_EQ(ports.State(0), PortState::Lost);
  server.pendingBecomes = Progress::kConnected;
  EXPECT_TRUE(ports.Reopen(0));
  EXPECT_EQ(ports.State(0), PortState::Open);
  EXPECT_TRUE(box.messages.empty());
}

TEST_F(NetworkPortsTest, QuietRetriesDialTheAddressTheNameWasFoundAsAtOpen) {
  Map("tcp:radio.local:4532");
  server.addresses["radio.local"] = "192.0.2.7";
  server.connects = {Progress::kConnected};
  ASSERT_TRUE(ports.OpenPort(0));
  server.broken = true;
  ports.CheckDevice(0);
  ASSERT_EQ(ports.State(0), PortState::Lost);
  // The fault names the entry as the operator wrote it, not the address found for it.
  EXPECT_EQ(ports.Fault(0).path, "tcp:radio.local:4532");
  server.broken = false;
  server.connects = {Progress::kConnected};
  EXPECT_TRUE(ports.Reopen(0));
  // The retry dials the address remembered from the open, so it needs no name lookup, which could
  // hold up the caller.
  EXPECT_EQ(server.dialled, (std::vector<std::string>{"radio.local:4532", "192.0.2.7:4532"}));
}

TEST_F(NetworkPortsTest, ServerThatSaysNothingForTheBoundIsLost) {
  server.connects = {Progress::kConnected};
  ASSERT_TRUE(ports.OpenPort(0));
  // Leaves a command unanswered. Only Advance moves the fake clock, so the silence is measured
  // from this moment to the millisecond.
  Exchange("f\n");
  clock.Advance(kNetSilenceBound - 1ms);
  ports.CheckDevice(0);
  EXPECT_EQ(ports.State(0), PortState::Open);
  // The bound itself already counts as too long: one millisecond less was still open.
  clock.Advance(1ms);
  ports.CheckDevice(0);
  EXPECT_EQ(ports.State(0), PortState::Lost);
  EXPECT_EQ(ports.Fault(0).reason, "no answer for 5 s");
}

TEST_F(NetworkPortsTest, ServerThatTakesNothingIsLostBeforeItsQueueGrowsWithoutBound) {
  server.connects = {Progress::kConnected};
  // The server is connected and reports no error, so only the growing queue can give it away.
  server.takes = 0;
  ASSERT_TRUE(ports.OpenPort(0));
  // Ends by itself after kNetOutBound + 1 bytes, so a queue without a bound fails the check below
  // and does not hang the test. No line end is sent, so the bound holds for an unfinished line
  // too.
  for (std::size_t i = 0; i <= kNetOutBound && ports.IsOpen(0); ++i) ports.WriteByte(0, 'x');
  EXPECT_EQ(ports.State(0), PortState::Lost);
  EXPECT_EQ(ports.Fault(0).reason, "the server takes nothing");
}

TEST_F(NetworkPortsTest, StartedRigctldIsDialledUntilItListensAndEndsWithThePort) {
  Map("hamlib:3073:/dev/ttyUSB0:19200");
  server.connects = {Progress::kFailed, Progress::kFailed, Progress::kConnected};
  // A refused first dial is no open error here, unlike with a tcp entry: a rigctld just started
  // needs time before it listens.
  ASSERT_TRUE(ports.OpenPort(0));
  // The device, model and speed come from the entry, and the port after -t is the free one from
  // Services, the same that is dialled below.
  EXPECT_EQ(child.lastArgs, (std::vector<std::string>{"/usr/bin/rigctld", "-m", "3073", "-r", "/dev/ttyUSB0", "-t",
                                                       "40123", "-T", "127.0.0.1", "-s", "19200"}));
  EXPECT_EQ(server.dialled.size(), 1u);
  ports.CheckDevice(0);  // too soon for another try
  EXPECT_EQ(server.dialled.size(), 1u);
  // One retry step allows one more dial, so the three scripted answers are used up at the open and
  // after each of the two steps.
  clock.Advance(kNetRetryStep);
  ports.CheckDevice(0);
  clock.Advance(kNetRetryStep);
  ports.CheckDevice(0);
  EXPECT_EQ(server.dialled, std::vector<std::string>(3, "127.0.0.1:40123"));
  EXPECT_EQ(Exchange("f\n"), "f\n");
  EXPECT_EQ(ports.State(0), PortState::Open);
  ports.ClosePort(0);
  EXPECT_EQ(child.ended, 1);
}

TEST_F(NetworkPortsTest, StartedRigctldThatNeverListensIsLostAtTheBound) {
  Map("hamlib:1:/dev/null");
  // Far more refusals than there can be dials, since an exhausted queue would answer pending and
  // the reason below would lack the refusal.
  server.connects.assign(1000, Progress::kFailed);
  ASSERT_TRUE(ports.OpenPort(0));
  // Advances before each check, so with the 15 s bound the last of the 15 rounds checks at exactly
  // 15 s.
  for (auto t = 0ms; t < kNetStartBound; t += 1000ms) {
    clock.Advance(1000ms);
    ports.CheckDevice(0);
  }
  EXPECT_EQ(ports.State(0), PortState::Lost);
  EXPECT_EQ(ports.Fault(0).reason, "rigctld did not listen within 15 s: Connection refused");
}

TEST_F(NetworkPortsTest, RigctldThatDiesIsLostAndStartedAgainOnReturn) {
  Map("hamlib:1:/dev/null");
  // One answer for the open and one for the dial after the restart.
  server.connects = {Progress::kConnected, Progress::kConnected};
  ASSERT_TRUE(ports.OpenPort(0));
  // The port still holds the child object; only its Running now says no. The connection is left
  // intact, so the loss can come from nothing but the process.
  child.running = false;  // killed from outside
  ports.CheckDevice(0);
  EXPECT_EQ(ports.State(0), PortState::Lost);
  EXPECT_EQ(ports.Fault(0).reason, "rigctld ended by signal Killed");
  EXPECT_TRUE(ports.Reopen(0));
  // Dialling again would not do, as nothing listens any more; the return has to start a second
  // process.
  EXPECT_EQ(child.started, 2);
  EXPECT_TRUE(box.messages.empty());
}

TEST_F(NetworkPortsTest, MissingRigctldIsToldPlainly) {
  Map("hamlib:3073:/dev/ttyUSB0");
  child.installed = false;
  box.Expect(testing::Boxes::Expected);
  EXPECT_FALSE(ports.OpenPort(0));
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_EQ(box.messages[0].text, "COM7: open error        \n" + RigctldMissingText());
  // The one text serves both systems, naming the Linux package and the Windows program.
  EXPECT_NE(RigctldMissingText().find("libhamlib-utils"), std::string::npos);
  EXPECT_NE(RigctldMissingText().find("rigctld.exe"), std::string::npos);
}

TEST_F(NetworkPortsTest, MalformedEntryIsAnOpenErrorThatSaysTheForm) {
  Map("tcp:localhost");
  box.Expect(testing::Boxes::Expected);
  EXPECT_FALSE(ports.OpenPort(0));
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_EQ(box.messages[0].text, "COM7: open error        \ntcp:localhost: expected tcp:HOST:PORT");
}

TEST(NetworkEntries, ReadBothFormsAndWriteThemBack) {
  struct Case {
    const char* entry;
    const char* readBack;  // null: refused
  };
  // Each refused entry breaks one rule: the port lies from 1 to 65535, the host and the device may
  // not be empty, the model is a number, and a bare device path is no network entry.
  const Case cases[] = {
      {"tcp:127.0.0.1:4532", "tcp:127.0.0.1:4532"},
      {"tcp:gqrx-host:7356", "tcp:gqrx-host:7356"},
      {"tcp:[::1]:4532", "tcp:[::1]:4532"},
      {"hamlib:3073:/dev/ttyUSB0", "hamlib:3073:/dev/ttyUSB0"},
      {"hamlib:3073:/dev/ttyUSB0:115200", "hamlib:3073:/dev/ttyUSB0:115200"},
      {"hamlib:2028:COM3:9600", "hamlib:2028:COM3:9600"},
      {"tcp:host:0", nullptr},
      {"tcp:host:65536", nullptr},
      {"tcp::4532", nullptr},
      {"hamlib:x:/dev/ttyUSB0", nullptr},
      {"hamlib:3073", nullptr},
      {"hamlib:3073:", nullptr},
      {"/dev/ttyUSB0", nullptr},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto target = ParseNetworkEntry(c.entry, why);
    if (c.readBack) {
      ASSERT_TRUE(target) << c.entry << ": " << why;
      EXPECT_EQ(NetworkEntryText(*target), c.readBack);
    } else {
      EXPECT_FALSE(target) << c.entry;
      // A refusal has to come with its reason, because that text ends up in the open error box.
      EXPECT_FALSE(why.empty()) << c.entry;
    }
  }
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

TEST(PortChoicesMenu, OffersServersAndStartedRigctldsForANetworkRowAndDevicesForASerialOne) {
  const test::ScopedLanguage english(Language::English);  // the words below are the English table's
  testing::MemoryProfile profile;
  // The first device has a lasting by-id path, which the choices prefer to its short name; the
  // second has none and goes by its plain path.
  const std::vector<SerialPortEntry> present{{"/dev/ttyUSB0", "/dev/serial/by-id/usb-IC-7300"}, {"/dev/ttyS0", ""}};
  auto entries = [](const std::vector<PortChoice>& choices) {
    std::vector<std::string> out;
    for (const PortChoice& c : choices) out.push_back(c.entry);
    return out;
  };
  // With no entry for COM7 yet, the devices are offered with model 1 and no speed, and there is
  // nothing to remove.
  EXPECT_EQ(entries(PortChoices(true, 6, profile, present)),
            (std::vector<std::string>{"tcp:127.0.0.1:4532", "tcp:127.0.0.1:7356",
                                      "hamlib:1:/dev/serial/by-id/usb-IC-7300", "hamlib:1:/dev/ttyS0"}));
  // The model and speed the entry names stay when the device is chosen anew; the entry can go.
  profile.Set("Ports", "COM7", "hamlib:3073:/dev/ttyUSB9:115200");
  const auto named = PortChoices(true, 6, profile, present);
  EXPECT_EQ(entries(named), (std::vector<std::string>{"tcp:127.0.0.1:4532", "tcp:127.0.0.1:7356",
                                                      "hamlib:3073:/dev/serial/by-id/usb-IC-7300:115200",
                                                      "hamlib:3073:/dev/ttyS0:115200", ""}));
  // The choice with an empty entry is the removal, and it comes last.
  EXPECT_EQ(named.back().text, "Remove the entry of COM7");
  EXPECT_EQ(entries(PortChoices(false, 6, profile, present)),
            (std::vector<std::string>{"/dev/serial/by-id/usb-IC-7300", "/dev/ttyS0", ""}));
  // A row without a COM port has no name to file an entry under, so it is offered nothing.
  EXPECT_TRUE(PortChoices(false, -1, profile, present).empty());

  // With rigctld's models, each device has them by maker, keeping the entry's speed.
  const std::vector<hamlib::HamlibModel> models{{3073, "Icom", "IC-7300"}, {2028, "Kenwood", "TS-590SG"}};
  const auto listed = PortChoices(true, 6, profile, {{"/dev/ttyUSB0", ""}}, models);
  ASSERT_EQ(listed.size(), 6u);
  // The model number now comes from the list, 3073 or 2028, while the speed of 115200 is still
  // taken from the stored entry.
  EXPECT_EQ(listed[3].entry, "hamlib:3073:/dev/ttyUSB0:115200");
  EXPECT_EQ(listed[3].text, "IC-7300  (3073)");
  // The path of menus from the outside in: first the device, then the maker. The choice itself
  // bears the model's name and number.
  EXPECT_EQ(listed[3].submenus, (std::vector<std::string>{"rigctld for a radio on /dev/ttyUSB0", "Icom"}));
  EXPECT_EQ(listed[4].entry, "hamlib:2028:/dev/ttyUSB0:115200");
  EXPECT_EQ(listed[4].submenus.back(), "Kenwood");
  EXPECT_TRUE(listed[2].submenus.empty());
}

}  // namespace
}  // namespace tavro
