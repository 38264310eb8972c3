// Rig changes relayed while the logger links are slow or silent, with `tavro --headless` running
// as its own process: an ICOM read rig turned 100 times, a YAESU3 follower, and
//   - HAMLOG read and written, answering every message 100 ms late (a busy logging program);
//   - KMWpc updated, with 30 windows of its class that accept a connection and never answer.
// Goal: at least 95 of the 100 changes reach the follower within a second. A peer that exceeds
// the bound of its round is left alone for a while, so it costs the relay one bounded wait, not one
// wait per message and tick.
//
//   bench_slow_logger [--changes N]
// The bridge and the HAMLOG stand-in are looked for in ../bin beside this benchmark, or where
// TAVRO_BIN and TAVRO_HAMLOG name them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/message_bus.h"

#include "bench_support.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace tavro::bench;
using tavro::rigsim::RigKind;

constexpr int kGoalWithinSecond = 95;  // of 100 changes
constexpr double kSecondMs = 1000.0;

// The HAMLOG stand-in run as Hamlogw.exe from `folder`, answering `delayMs` late.
class SlowHamlog {
 public:
  SlowHamlog(const std::string& folder, int delayMs) {
    const std::string copy = folder + "/Hamlogw.exe";
    std::filesystem::copy_file(ProgramPath("tavro-hamlog", "TAVRO_HAMLOG"), copy);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_input) != 0) throw std::runtime_error("socketpair");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, m_input[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = copy, delay = "--delay", ms = std::to_string(delayMs);
    char* argv[] = {path.data(), delay.data(), ms.data(), nullptr};
    const int error = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(m_input[1]);
    if (error != 0) throw std::runtime_error("cannot start " + path);
  }
  ~SlowHamlog() {
    [[maybe_unused]] auto n = ::send(m_input[0], "quit\n", 5, MSG_NOSIGNAL);
    ::close(m_input[0]);
    ::waitpid(m_pid, nullptr, 0);
  }

 private:
  pid_t m_pid = -1;
  int m_input[2] = {-1, -1};
};

bool Measure(const char* name, const std::string& settings, int changes) {
  BridgeProcess bridge(RigKind::kIcom, RigKind::kYaesu3, {}, settings);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-28s the bridge never relayed\n", name);
    return false;
  }
  const Latencies measured = TimeToFollower(bridge.Follower(), changes, [&](int i) -> std::optional<std::int64_t> {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    bridge.Reader().SetFrequency(freqHz);
    return freqHz;
  });
  const auto within = std::count_if(measured.ms.begin(), measured.ms.end(), [](double ms) { return ms <= kSecondMs; });
  const int goal = (kGoalWithinSecond * changes + 99) / 100;
  const bool pass = within >= goal;
  std::printf("%-28s changes %4d  within 1 s %4ld  lost %3d  median %7.2f ms  max %8.2f ms  goal >= %d  %s\n", name,
              changes, static_cast<long>(within), measured.lost,
              measured.ms.empty() ? 0.0 : Percentile(measured.ms, 0.5),
              measured.ms.empty() ? 0.0 : Percentile(measured.ms, 1.0), goal, pass ? "PASS" : "FAIL");
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 100;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--changes") changes = std::max(1, std::atoi(argv[++i]));
  try {
    Folder folder;
    // A bus of our own, shared by the bridge and the stand-ins.
    const std::string runtime = folder.Path() + "/run";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::printf("bridge: %s\nrig changes ICOM -> YAESU3 with slow or silent logger peers\n", ProgramPath().c_str());
    bool ok = true;
    {
      SlowHamlog hamlog(folder.Path(), 100);
      ok = Measure("HAMLOG answering 100 ms late",
                   "[Hamlog]\nUse=1\nRead=1\nFolder=" + folder.Path() + "/\n", changes) && ok;
    }
    {
      // Offered by this process and never served: a connection is accepted, nothing is answered.
      std::vector<std::unique_ptr<tavro::IOfferedWindow>> silent;
      for (int i = 0; i < 30; ++i) silent.push_back(tavro::OfferWindow("KMWpcOperateClass", {}));
      // KMWpc is told every change the HAMLOG link relays; no HAMLOG runs from this folder.
      ok = Measure("30 silent KMWpc windows",
                   "[Hamlog]\nUse=1\nRead=0\nFolder=" + folder.Path() + "/none/\n[KMWpc]\nUse=1\n", changes) &&
           ok;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
}
