// Rig changes relayed while the logger links are slow or silent, with `tavro --headless` running
// as its own process: an ICOM read rig turned 100 times, every 30 ms, a YAESU3 follower, and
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
#include <thread>
#include <utility>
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

// The read rig's dial is turned to a new frequency every `pace`, as an operator tuning along the
// band does; a change counts when the follower is set to exactly that frequency within a second.
// A relay that is held up merges the changes that came meanwhile, and those never arrive.
bool Measure(const char* name, const std::string& settings, int changes) {
  BridgeProcess bridge(RigKind::kIcom, RigKind::kYaesu3, {}, settings);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-28s the bridge never relayed\n", name);
    return false;
  }
  constexpr auto kPace = 30ms;
  std::vector<std::pair<std::int64_t, std::chrono::steady_clock::time_point>> made;
  for (int i = 1; i <= changes; ++i) {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    made.emplace_back(freqHz, std::chrono::steady_clock::now());
    bridge.Reader().SetFrequency(freqHz);
    std::this_thread::sleep_for(kPace);
  }
  std::this_thread::sleep_for(1500ms);
  const auto commands = bridge.Follower().Commands();
  std::vector<double> latencies;
  int within = 0;
  for (const auto& [freqHz, at] : made) {
    const std::string wanted = "set-freq " + std::to_string(freqHz);
    for (const auto& command : commands) {
      if (command.text != wanted || command.at < at) continue;
      const double ms = Millis(command.at - at).count();
      latencies.push_back(ms);
      within += ms <= kSecondMs ? 1 : 0;
      break;
    }
  }
  const int goal = (kGoalWithinSecond * changes + 99) / 100;
  const bool pass = within >= goal;
  std::printf("%-28s changes %4d every %lld ms  within 1 s %4d  median %7.2f ms  max %8.2f ms  goal >= %d  %s\n",
              name, changes, static_cast<long long>(kPace.count()), within,
              latencies.empty() ? 0.0 : Percentile(latencies, 0.5),
              latencies.empty() ? 0.0 : Percentile(latencies, 1.0), goal, pass ? "PASS" : "FAIL");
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
