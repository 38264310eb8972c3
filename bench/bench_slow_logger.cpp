// Rig changes relayed while the logger links are slow or silent, with `tavro --headless` running
// as its own process: an ICOM read rig turned 100 times, every 100 ms, a YAESU3 follower, and
//   - HAMLOG read and written, answering every message 25, 50, 100 or 200 ms late (a busy logging
//     program);
//   - KMWpc updated, with 30 windows of its class, each in a program of its own, that accept a
//     connection and never answer.
// Goals: at least 99 of the 100 changes reach the follower within a second, whatever the loggers
// do, as the relay never waits for them; and a slow HAMLOG, kept in step at its own pace, holds
// the last change within a second of it.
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
#include <condition_variable>
#include <mutex>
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

constexpr int kGoalWithinSecond = 99;  // of 100 changes
constexpr double kSecondMs = 1000.0;

// A stand-in program whose standard output is read, line by line with the time it came, on a
// thread of its own; it ends when told "quit" or when its input closes.
class StandIn {
 public:
  StandIn(const std::string& path, std::vector<std::string> args) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_input) != 0) throw std::runtime_error("socketpair");
    if (::pipe2(m_output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, m_input[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, m_output[1], STDOUT_FILENO);
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(m_input[1]);
    ::close(m_output[1]);
    if (error != 0) throw std::runtime_error("cannot start " + path);
    m_reader = std::thread([this] { ReadLines(); });
  }
  ~StandIn() {
    [[maybe_unused]] auto n = ::send(m_input[0], "quit\n", 5, MSG_NOSIGNAL);
    ::close(m_input[0]);
    ::waitpid(m_pid, nullptr, 0);
    if (m_reader.joinable()) m_reader.join();
    ::close(m_output[0]);
  }
  bool WaitForLine(const std::string& wanted) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 10s, [&] {
      return std::any_of(m_lines.begin(), m_lines.end(), [&](const auto& line) { return line.first == wanted; });
    });
  }
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  void ReadLines() {
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(m_output[0], buffer, sizeof buffer);
      if (n <= 0) return;
      const auto at = std::chrono::steady_clock::now();
      pending.append(buffer, static_cast<std::size_t>(n));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(pending.substr(0, end), at);
        pending.erase(0, end + 1);
        m_changed.notify_all();
      }
    }
  }

  pid_t m_pid = -1;
  int m_input[2] = {-1, -1};
  int m_output[2] = {-1, -1};
  std::thread m_reader;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> m_lines;
};

// The HAMLOG stand-in run as Hamlogw.exe from `folder`, answering `delayMs` late.
std::unique_ptr<StandIn> SlowHamlog(const std::string& folder, int delayMs) {
  const std::string copy = folder + "/Hamlogw.exe";
  std::filesystem::remove(copy);
  std::filesystem::copy_file(ProgramPath("tavro-hamlog", "TAVRO_HAMLOG"), copy);
  auto hamlog = std::make_unique<StandIn>(copy, std::vector<std::string>{"--delay", std::to_string(delayMs)});
  if (!hamlog->WaitForLine("window TThwin")) throw std::runtime_error("HAMLOG stand-in did not start");
  return hamlog;
}

std::string MHzText(std::int64_t hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(hz / 1'000'000),
                static_cast<long long>(hz % 1'000'000));
  return text;
}

// The read rig's dial is turned to a new frequency every `pace`, as an operator tuning along the
// band does; a change counts when the follower is set to exactly that frequency within a second.
// A relay that is held up merges the changes that came meanwhile, and those never arrive.
bool Measure(const std::string& name, const std::string& settings, int changes, StandIn* hamlog = nullptr) {
  BridgeProcess bridge(RigKind::kIcom, RigKind::kYaesu3, {}, settings);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-28s the bridge never relayed\n", name.c_str());
    return false;
  }
  constexpr auto kPace = 100ms;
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
  bool pass = within >= goal;
  std::string logged;
  if (hamlog != nullptr) {
    // HAMLOG holds the last change once the last frequency it was set to is that change's.
    const auto& [lastHz, lastAt] = made.back();
    std::optional<double> heldAfterMs;
    for (const auto& [line, at] : hamlog->Lines())
      if (line.rfind("set-freq ", 0) == 0 && at >= lastAt)
        heldAfterMs = line == "set-freq " + MHzText(lastHz) ? std::optional(Millis(at - lastAt).count()) : std::nullopt;
    const bool held = heldAfterMs && *heldAfterMs <= kSecondMs;
    pass = pass && held;
    char text[96];
    if (heldAfterMs) std::snprintf(text, sizeof text, "  HAMLOG holds the last after %7.2f ms", *heldAfterMs);
    else std::snprintf(text, sizeof text, "  HAMLOG never held the last change");
    logged = text;
  }
  std::printf("%-28s changes %4d every %lld ms  within 1 s %4d  median %7.2f ms  max %8.2f ms%s  goal >= %d%s  %s\n",
              name.c_str(), changes, static_cast<long long>(kPace.count()), within,
              latencies.empty() ? 0.0 : Percentile(latencies, 0.5),
              latencies.empty() ? 0.0 : Percentile(latencies, 1.0), logged.c_str(), goal,
              hamlog ? ", held <= 1 s" : "", pass ? "PASS" : "FAIL");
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
    for (const int delayMs : {25, 50, 100, 200}) {
      auto hamlog = SlowHamlog(folder.Path(), delayMs);
      ok = Measure("HAMLOG answering " + std::to_string(delayMs) + " ms late",
                   "[Hamlog]\nUse=1\nRead=1\nFolder=" + folder.Path() + "/\n", changes, hamlog.get()) &&
           ok;
    }
    {
      // Each a program of its own that takes a connection and never answers.
      std::vector<std::unique_ptr<StandIn>> silent;
      for (int i = 0; i < 30; ++i)
        silent.push_back(std::make_unique<StandIn>(ProgramPath("tavro-kmwpc", "TAVRO_KMWPC"),
                                                   std::vector<std::string>{"--hang"}));
      for (auto& window : silent)
        if (!window->WaitForLine("window KMWpcOperateClass")) throw std::runtime_error("KMWpc stand-in did not start");
      // KMWpc is told every change the HAMLOG link relays; no HAMLOG runs from this folder.
      ok = Measure("30 silent KMWpc programs",
                   "[Hamlog]\nUse=1\nRead=0\nFolder=" + folder.Path() + "/none/\n[KMWpc]\nUse=1\n", changes) &&
           ok;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
}
