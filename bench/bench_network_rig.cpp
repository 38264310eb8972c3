// A Hamlib network read rig, measured from outside: Debian's rigctld with its dummy radio is read
// as Rig 1 (kind "Hamlib", NetPollMs as given), a simulated ICOM radio follows as Rig 2. One
// sample is a client's "F" at the rigctld until the follower's frequency command is complete: the
// change waits for the next "f" (up to one interval), then the fan-out wait. Changes are spread
// over the interval. Printed beside the interval; goal: the 90th percentile within one interval
// plus the 10 ms fan-out wait, two 5 ms ticks and the follower's command on its line, and no
// sample lost.
//
//   bench_network_rig [--samples N] [--interval MS]
// The program is looked for in ../bin beside this benchmark, or where TAVRO_BIN names it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "bench_support.h"
#include "platform/child_process.h"
#include "platform/tcp_client.h"
#include "protocols/rig_row.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace tavro::bench;
using tavro::rigsim::RigKind;
using tavro::rigsim::RigSimulatorThread;

constexpr double kFanOutMs = 10.0;
constexpr double kTickMs = 5.0;
// The follower's frequency command on the wire: eleven bytes at 19200 bit/s, with room.
constexpr double kFollowerLineMs = 10.0;

int Connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval bound{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

bool Ask(int fd, const std::string& line) {
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) return false;
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1)
    if (c == '\n') return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 200;
  int intervalMs = tavro::kDefaultNetPollMs;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--samples") samples = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--interval") intervalMs = std::max(5, std::atoi(argv[i + 1]));
  }
  const std::string rigctld = tavro::FindProgram("rigctld");
  if (rigctld.empty()) {
    std::printf("rigctld is not installed (libhamlib-utils): nothing measured\n");
    return 0;
  }
  const std::uint16_t port = tavro::FreeLoopbackPort();
  std::string reason;
  auto server = tavro::StartChildProcess(
      rigctld, {"-m", "1", "-t", std::to_string(port), "-T", "127.0.0.1"}, reason);
  if (!server) {
    std::printf("cannot start rigctld: %s\n", reason.c_str());
    return 2;
  }
  int client = -1;
  for (int attempt = 0; attempt < 200 && client < 0; ++attempt) {
    client = Connect(port);
    if (client < 0) std::this_thread::sleep_for(10ms);
  }
  if (client < 0) {
    std::printf("rigctld does not listen\n");
    return 2;
  }

  Folder folder;
  RigSimulatorThread follower(Sim(RigKind::kIcom, 7'000'000, folder.File("rig2")));
  follower.Start();
  const std::string settings = folder.File("tavro.ini");
  std::ofstream(settings) << "[Ports]\nCOM1=tcp:127.0.0.1:" << port << "\nCOM2=" << follower.LinkPath()
                          << "\n[Rig1]\nUse=1\nRead=1\nMaker=5\nCom=0\nNetPollMs=" << intervalMs
                          << "\n[Rig2]\nUse=1\nRead=0\nMaker=" << static_cast<int>(RigKind::kIcom) << "\nCom=1\n";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{ProgramPath(), "--headless", "--settings", settings};
  std::vector<char*> argv2;
  for (auto& a : args) argv2.push_back(a.data());
  argv2.push_back(nullptr);
  pid_t bridge = -1;
  if (::posix_spawn(&bridge, args[0].c_str(), &actions, nullptr, argv2.data(), environ) != 0) {
    std::printf("cannot start %s\n", args[0].c_str());
    return 2;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::printf("bridge: %s, rigctld -m 1, interval %d ms\n", args[0].c_str(), intervalMs);

  // The dummy starts at 145 MHz: once the follower is there, the bridge reads the server.
  const bool relaying = follower.WaitForCommand("set-freq 145000000", 10s).has_value();
  Latencies result;
  if (relaying) {
    for (int i = 1; i <= samples; ++i) {
      // Changes land anywhere in the interval, not just after the ask that relayed the last one.
      std::this_thread::sleep_for(std::chrono::microseconds((i * 7'919) % (intervalMs * 1000)));
      follower.SkipReceived();
      const std::int64_t hz = 14'000'000 + 1'000 * i;
      const auto t0 = std::chrono::steady_clock::now();
      const auto got = Ask(client, "F " + std::to_string(hz) + "\n")
                           ? follower.WaitForCommand("set-freq " + std::to_string(hz), 2s)
                           : std::nullopt;
      if (!got) {
        ++result.lost;
        continue;
      }
      result.ms.push_back(Millis(got->at - t0).count());
    }
  }
  ::kill(bridge, SIGTERM);
  ::waitpid(bridge, nullptr, 0);
  ::close(client);
  if (!relaying || result.ms.empty()) {
    std::printf("the bridge never relayed\n");
    return 1;
  }
  const double goal = intervalMs + kFanOutMs + 2 * kTickMs + kFollowerLineMs;
  const double p50 = Percentile(result.ms, 0.5), p90 = Percentile(result.ms, 0.9), max = Percentile(result.ms, 1.0);
  std::printf("  change at the server -> follower's command: median %.1f ms, p90 %.1f ms, max %.1f ms, lost %d\n",
              p50, p90, max, result.lost);
  std::printf("  beside the interval %d ms (median / interval %.2f); goal p90 <= %.0f ms: %s\n", intervalMs,
              p50 / intervalMs, goal, p90 <= goal && result.lost == 0 ? "met" : "NOT MET");
  return p90 <= goal && result.lost == 0 ? 0 : 1;
}
