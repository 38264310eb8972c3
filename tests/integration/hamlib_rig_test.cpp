// Hamlib network rigs end to end: the program as a process, Debian's real rigctld (the dummy
// radio, and the IC-7300 backend in front of the simulated ICOM radio on a pseudo-terminal) as
// read rig and as follower, a rigctld the program starts and ties to its life, and a rigctld
// killed under it. Skipped where rigctld is not installed.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge_harness.h"
#include "platform/child_process.h"
#include "platform/tcp_client.h"
#include "riglink/network_ports.h"

extern char** environ;

namespace tavro::testing {
namespace {

constexpr auto kPatience = 30s;

// Waits, with a bound, for `done` to hold.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// One blocking client connection to a Hamlib server, each answer awaited with a bound.
class RigctlClient {
 public:
  explicit RigctlClient(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval bound{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~RigctlClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Connected() const { return m_fd >= 0; }
  // The first line of the answer to `command`, empty when none came.
  std::string Ask(const std::string& command, int lines = 1) {
    const std::string line = command + "\n";
    if (m_fd < 0 || ::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) return {};
    std::string first;
    for (int got = 0; got < lines;) {
      char c = 0;
      if (::recv(m_fd, &c, 1, 0) != 1) return first;
      if (c == '\n') {
        ++got;
        continue;
      }
      if (got == 0) first.push_back(c);
    }
    return first;
  }

 private:
  int m_fd = -1;
};

// A rigctld of the test's own on a free loopback port, listening once this returns.
class Rigctld {
 public:
  explicit Rigctld(const std::vector<std::string>& radio) : m_port(FreeLoopbackPort()) {
    std::vector<std::string> args = radio;
    args.insert(args.end(), {"-t", std::to_string(m_port), "-T", "127.0.0.1"});
    std::string reason;
    const std::string program = FindProgram("rigctld");
    if (!program.empty()) m_process = StartChildProcess(program, args, reason);
    m_listening = m_process && WaitUntil([&] { return RigctlClient(m_port).Connected(); });
  }
  bool Listening() const { return m_listening; }
  std::uint16_t Port() const { return m_port; }
  std::string Entry() const { return "tcp:127.0.0.1:" + std::to_string(m_port); }

 private:
  std::uint16_t m_port;
  std::unique_ptr<IChildProcess> m_process;
  bool m_listening = false;
};

// The program under test, its output and errors in files of the test's folder.
class Program {
 public:
  Program(const TempFolder& folder, const std::string& settings) : m_out(folder.File("out")), m_err(folder.File("err")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = std::string(TAVRO_BIN_DIR) + "/tavro";
    std::vector<std::string> args{path, "--headless", "--settings", settings};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (m_pid > 0) End(SIGKILL);
  }
  pid_t Pid() const { return m_pid; }
  std::string Stdout() const { return ReadWholeFile(m_out); }
  std::string Stderr() const { return ReadWholeFile(m_err); }
  bool SaysOnStderr(const std::string& line) const {
    return WaitUntil([&] { return Stderr().find(line + "\n") != std::string::npos; });
  }
  bool End(int signal) {
    ::kill(m_pid, signal);
    const bool ended = WaitUntil([&] { return ::waitpid(m_pid, nullptr, WNOHANG) == m_pid; });
    m_pid = -1;
    return ended;
  }

 private:
  std::string m_out;
  std::string m_err;
  pid_t m_pid = -1;
};

// The rigctld processes whose parent is `parent`.
std::vector<pid_t> RigctldChildren(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadWholeFile(entry.path().string() + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(rigctld)") == std::string::npos) continue;
    // ") S PPID ..."
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || state == 'Z') continue;
    if (ppid == parent) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// The port a rigctld was told to listen on (its -t argument).
std::uint16_t ListeningPort(pid_t pid) {
  const std::string cmdline = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t end; (end = cmdline.find('\0', start)) != std::string::npos; start = end + 1)
    args.push_back(cmdline.substr(start, end - start));
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-t") return static_cast<std::uint16_t>(std::stoi(args[i + 1]));
  return 0;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// Rig 1 reads, Rig 2 follows; both Hamlib rows on COM1 and COM2.
std::string Settings(const std::string& com1, const std::string& com2) {
  return "[Ports]\nCOM1=" + com1 + "\nCOM2=" + com2 +
         "\n[Rig1]\nUse=1\nRead=1\nMaker=5\nCom=0\n[Rig2]\nUse=1\nRead=0\nMaker=5\nCom=1\n";
}

class HamlibRigs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("rigctld").empty()) GTEST_SKIP() << "rigctld is not installed (libhamlib-utils)";
  }
  std::string Write(const std::string& text) {
    const std::string path = folder.File("tavro.ini");
    std::ofstream(path) << text;
    return path;
  }
  TempFolder folder;
};

TEST_F(HamlibRigs, DummyReadRigReachesDummyFollowerAndBothWays) {
  Rigctld reader({"-m", "1"});
  Rigctld follower({"-m", "1"});
  ASSERT_TRUE(reader.Listening());
  ASSERT_TRUE(follower.Listening());
  RigctlClient atFollower(follower.Port());
  ASSERT_EQ(atFollower.Ask("M AM 6000"), "RPRT 0");
  Program program(folder, Write(Settings(reader.Entry(), follower.Entry())));
  // The dummy starts at 145 MHz FM; the follower is put there first.
  ASSERT_TRUE(WaitUntil([&] { return atFollower.Ask("m", 2) == "FM"; })) << program.Stderr();

  RigctlClient atReader(reader.Port());
  ASSERT_EQ(atReader.Ask("F 14074000"), "RPRT 0");
  ASSERT_EQ(atReader.Ask("M USB 2400"), "RPRT 0");
  EXPECT_TRUE(WaitUntil([&] { return atFollower.Ask("f") == "14074000" && atFollower.Ask("m", 2) == "USB"; }))
      << program.Stdout();
  // The frequency and the mode are set one after the other; a poll may fall between them, and
  // then the bridge relays each as it came.
  const std::string out = program.Stdout();
  const bool together = out.find(" Rig1 USB 14.074000\n") != std::string::npos;
  const bool apart = out.find(" Rig1 - 14.074000\n") != std::string::npos && out.find(" Rig1 USB -\n") != std::string::npos;
  EXPECT_TRUE(together || apart) << out;
  EXPECT_EQ(program.Stderr(), "");
}

TEST_F(HamlibRigs, Ic7300ThroughTheRigctldTheProgramStartsFollowsTheReadRig) {
  rigsim::RigSimConfig config = SimConfig(rigsim::RigKind::kIcom, 14'074'000, "USB", folder.File("ic7300"));
  config.civAddress = 0x94;  // the IC-7300's own address, as Hamlib's backend expects it
  rigsim::RigSimulatorThread radio(config);
  radio.Start();
  Rigctld reader({"-m", "1"});
  ASSERT_TRUE(reader.Listening());
  Program program(folder, Write(Settings(reader.Entry(), "hamlib:3073:" + radio.LinkPath() + ":19200")));
  // First the follower takes the read rig's power-on state, then a change made at the read rig.
  ASSERT_TRUE(WaitUntil([&] { return radio.FrequencyHz() == 145'000'000 && radio.Mode() == "FM"; }))
      << program.Stderr();
  RigctlClient atReader(reader.Port());
  ASSERT_EQ(atReader.Ask("F 7074000"), "RPRT 0");
  ASSERT_EQ(atReader.Ask("M LSB 2400"), "RPRT 0");
  EXPECT_TRUE(WaitUntil([&] { return radio.FrequencyHz() == 7'074'000 && radio.Mode() == "LSB"; }))
      << program.Stderr();
}

TEST_F(HamlibRigs, InstalledRigctldListsTheRadiosTheMenuOffers) {
  const auto& models = RigctldModels();
  const auto ic7300 = std::find_if(models.begin(), models.end(), [](const auto& m) { return m.number == 3073; });
  ASSERT_NE(ic7300, models.end()) << models.size() << " models";
  EXPECT_EQ(ic7300->maker, "Icom");
  EXPECT_EQ(ic7300->model, "IC-7300");
  EXPECT_GT(models.size(), 100u);
}

class StartedRigctld : public HamlibRigs, public ::testing::WithParamInterface<int> {};

TEST_P(StartedRigctld, IsLostAndBackWhenKilledAndEndsWithTheProgram) {
  Rigctld follower({"-m", "1"});
  ASSERT_TRUE(follower.Listening());
  RigctlClient atFollower(follower.Port());
  ASSERT_EQ(atFollower.Ask("M AM 6000"), "RPRT 0");
  Program program(folder, Write(Settings("hamlib:1:/dev/null", follower.Entry())));
  ASSERT_TRUE(WaitUntil([&] { return atFollower.Ask("m", 2) == "FM"; })) << program.Stderr();
  std::vector<pid_t> children = RigctldChildren(program.Pid());
  ASSERT_EQ(children.size(), 1u);

  // Put elsewhere meanwhile: when its rigctld is back, the read rig's state is news again.
  ASSERT_EQ(atFollower.Ask("F 7000000"), "RPRT 0");
  ::kill(children[0], SIGKILL);
  // Its end, or, when the connection's end is seen before the system tells of the process's, that.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string err = program.Stderr();
    return err.find("Rig1: COM1 lost (hamlib:1:/dev/null: rigctld ended by signal Killed)\n") != std::string::npos ||
           err.find("Rig1: COM1 lost (hamlib:1:/dev/null: the server closed the connection)\n") != std::string::npos;
  })) << program.Stderr();
  EXPECT_TRUE(program.SaysOnStderr("Rig1: COM1 back")) << program.Stderr();
  children = RigctldChildren(program.Pid());
  ASSERT_EQ(children.size(), 1u);
  // The new one is read: a change made there reaches the follower.
  RigctlClient atReader(ListeningPort(children[0]));
  ASSERT_EQ(atReader.Ask("F 3573000"), "RPRT 0");
  EXPECT_TRUE(WaitUntil([&] { return atFollower.Ask("f") == "3573000"; })) << program.Stderr();
  // Told once each way (rigctld's own words, if any, share the program's error output).
  EXPECT_EQ(Count(program.Stderr(), "Rig1: COM1 lost"), 1) << program.Stderr();
  EXPECT_EQ(Count(program.Stderr(), "Rig1: COM1 back"), 1) << program.Stderr();

  ASSERT_TRUE(program.End(GetParam()));
  EXPECT_TRUE(WaitUntil([&] { return Gone(children[0]); })) << "rigctld outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Ends, StartedRigctld, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Term" : "Kill"); });

}  // namespace
}  // namespace tavro::testing
