// Relay latency and idle cost of the headless bridge, measured on pseudo-terminals against
// simulated radios, with `tavro --headless` running as its own process.
//
// Latency: from the moment the read rig's report is put on its line until the follower's complete
// command has arrived, over many dial changes, for ICOM -> YAESU3 and ICOM -> ICOM. The design sets
// a floor: the 10 ms wait before a fan-out plus, on average, half a 5 ms tick.
// CPU: the bridge's processor time per second of wall time with an idle ICOM read rig (reports
// only when the dial moves) and with a polled YAESU3 read rig (asked every tick).
//
//   bench_relay_latency [--changes N] [--cpu-seconds S]
// The program is looked for in ../bin beside this benchmark, or where TAVRO_BIN names it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "rigsim/rig_simulator_thread.h"

extern char** environ;

namespace {

using tavro::bench::Percentile;

using namespace std::chrono_literals;
using tavro::rigsim::RigKind;
using tavro::rigsim::RigSimConfig;
using tavro::rigsim::RigSimulatorThread;
using Millis = std::chrono::duration<double, std::milli>;

constexpr double kFloorMs = 10.0 + 5.0 / 2;  // fan-out wait plus half a tick
constexpr double kMedianLimit = 1.2;          // the median may exceed the floor by this factor
constexpr double kIdleCpuLimit = 0.01;        // one per cent of a core

std::string ProgramPath() {
  if (const char* env = std::getenv("TAVRO_BIN"); env && *env) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin" / "tavro").string();
}

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

RigSimConfig Sim(RigKind kind, std::int64_t freqHz, const std::string& link) {
  RigSimConfig c;
  c.kind = kind;
  c.freqHz = freqHz;
  c.mode = "USB";
  c.linkPath = link;
  return c;
}

// Rig 1 read, Rig 2 following, the bridge as a process whose output is thrown away.
class Bridge {
 public:
  Bridge(RigKind readKind, RigKind followKind)
      : m_reader(Sim(readKind, 14'000'000, m_folder.File("rig1"))),
        m_follower(Sim(followKind, 7'000'000, m_folder.File("rig2"))) {
    m_reader.Start();
    m_follower.Start();
    const std::string settings = m_folder.File("tavro.ini");
    std::ofstream(settings) << "[Ports]\nCOM1=" << m_reader.LinkPath() << "\nCOM2=" << m_follower.LinkPath()
                            << "\n[Rig1]\nUse=1\nRead=1\nMaker=" << static_cast<int>(readKind)
                            << "\nCom=0\n[Rig2]\nUse=1\nRead=0\nMaker=" << static_cast<int>(followKind)
                            << "\nCom=1\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = ProgramPath();
    std::string a1 = "--headless", a2 = "--settings", a3 = settings;
    char* argv[] = {path.data(), a1.data(), a2.data(), a3.data(), nullptr};
    if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (m_pid < 0) throw std::runtime_error("cannot start " + path);
  }
  ~Bridge() { Stop(); }

  // Ends the bridge as SIGTERM does and returns its whole-run resource use.
  std::optional<rusage> Stop() {
    if (m_pid < 0) return std::nullopt;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    rusage usage{};
    const pid_t got = ::wait4(m_pid, &status, 0, &usage);
    m_pid = -1;
    if (got < 0) return std::nullopt;
    return usage;
  }

  pid_t Pid() const { return m_pid; }
  RigSimulatorThread& Reader() { return m_reader; }
  RigSimulatorThread& Follower() { return m_follower; }

  // Waits until the bridge relays, turning an ICOM dial until a report gets through (reports sent
  // before the bridge opened the line are lost).
  bool WaitUntilRelaying() {
    for (int attempt = 1; attempt <= 20; ++attempt) {
      const std::int64_t freqHz = 14'000'000 + attempt * 100;
      m_reader.SetFrequency(freqHz);
      if (m_follower.WaitForCommand("set-freq " + std::to_string(freqHz), 1s)) return true;
    }
    return false;
  }

 private:
  Folder m_folder;
  RigSimulatorThread m_reader;
  RigSimulatorThread m_follower;
  pid_t m_pid = -1;
};

bool MeasureLatency(const char* name, RigKind followKind, int changes) {
  Bridge bridge(RigKind::kIcom, followKind);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-16s the bridge never relayed\n", name);
    return false;
  }
  std::vector<double> latencies;
  int lost = 0;
  for (int i = 1; i <= changes; ++i) {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    bridge.Follower().SkipReceived();
    const auto written = std::chrono::steady_clock::now();
    bridge.Reader().SetFrequency(freqHz);
    const auto got = bridge.Follower().WaitForCommand("set-freq " + std::to_string(freqHz), 2s);
    if (!got) {
      ++lost;
      continue;
    }
    latencies.push_back(Millis(got->at - written).count());
    // Vary the moment of the next change against the 5 ms tick.
    std::this_thread::sleep_for(std::chrono::microseconds(5'000 + (i * 1'379) % 5'000));
  }
  if (latencies.empty()) return false;
  const double median = Percentile(latencies, 0.5);
  const double p99 = Percentile(latencies, 0.99);
  const bool pass = lost == 0 && median <= kMedianLimit * kFloorMs;
  std::printf("%-16s changes %4zu  lost %d  median %6.2f ms  p99 %6.2f ms  floor %5.2f ms  limit %5.2f ms  %s\n",
              name, latencies.size(), lost, median, p99, kFloorMs, kMedianLimit * kFloorMs, pass ? "PASS" : "FAIL");
  return pass;
}

// Time a running process has spent on a processor: the scheduler's own nanosecond count summed
// over its threads, which, unlike the tick-sampled user and system times, does not miss short
// wake-ups such as a 5 ms poll tick.
std::optional<double> ProcessCpuSeconds(pid_t pid) {
  std::error_code ec;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", ec);
  if (ec) return std::nullopt;
  double total = 0.0;
  bool any = false;
  for (const auto& task : tasks) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long onCpuNs = 0;
    if (in >> onCpuNs) {
      total += static_cast<double>(onCpuNs) / 1e9;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return total;
}

bool MeasureCpu(const char* name, RigKind readKind, RigKind followKind, int seconds, bool limited) {
  Bridge bridge(readKind, followKind);
  bool ready = false;
  if (readKind == RigKind::kIcom) {
    ready = bridge.WaitUntilRelaying();
  } else {
    // A polled rig is relayed as soon as its first answer is read.
    ready = bridge.Follower().WaitForCommand("set-freq 14000000", 10s).has_value();
  }
  if (!ready) {
    std::printf("%-26s the bridge never relayed\n", name);
    return false;
  }
  const auto cpu0 = ProcessCpuSeconds(bridge.Pid());
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto cpu1 = ProcessCpuSeconds(bridge.Pid());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const auto whole = bridge.Stop();
  if (!cpu0 || !cpu1 || !whole) return false;
  const double share = (*cpu1 - *cpu0) / wall;
  const double wholeCpu = static_cast<double>(whole->ru_utime.tv_sec + whole->ru_stime.tv_sec) +
                          static_cast<double>(whole->ru_utime.tv_usec + whole->ru_stime.tv_usec) / 1e6;
  const bool pass = !limited || share < kIdleCpuLimit;
  std::printf("%-26s %5.2f %% of a core over %4.1f s (whole run incl. start-up: %.3f s CPU)", name, share * 100.0,
              wall, wholeCpu);
  if (limited)
    std::printf("  limit %.1f %%  %s\n", kIdleCpuLimit * 100.0, pass ? "PASS" : "FAIL");
  else
    std::printf("\n");
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 250;
  int cpuSeconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--changes") changes = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--cpu-seconds") cpuSeconds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::printf("bridge: %s\n", ProgramPath().c_str());
  bool ok = true;
  try {
    std::printf("relay latency, report written -> follower's command complete\n");
    ok = MeasureLatency("ICOM -> YAESU3", RigKind::kYaesu3, changes) && ok;
    ok = MeasureLatency("ICOM -> ICOM", RigKind::kIcom, changes) && ok;
    std::printf("bridge CPU per wall second\n");
    ok = MeasureCpu("idle ICOM read rig", RigKind::kIcom, RigKind::kYaesu3, cpuSeconds, true) && ok;
    ok = MeasureCpu("polled YAESU3 read rig", RigKind::kYaesu3, RigKind::kIcom, cpuSeconds, false) && ok;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
