// Relay latency and idle cost of the headless bridge, measured on pseudo-terminals against
// simulated radios, with `tavro --headless` running as its own process.
//
// Latency: from the moment the read rig's report is put on its line until the follower's complete
// command has arrived, over many dial changes, for ICOM -> YAESU3 and ICOM -> ICOM. The design sets
// a floor: the 10 ms wait before a fan-out. An ICOM report wakes the bridge as it arrives, so no
// part of a 5 ms tick is left to wait for; the median must stay within 1.05 times the wait. A
// KENWOOD read rig with auto-information on pushes its reports as an ICOM one does and is held to
// the same limit (KENWOOD -> YAESU3), its median shown beside the ICOM one.
// CPU: the bridge's processor time per second of wall time with an idle ICOM read rig (reports
// only when the dial moves; the bridge should then cost next to nothing), the same with an idle
// KENWOOD read rig (told to report by itself, then never asked again), and with a polled YAESU3
// read rig (asked every tick), the latter beside a bare C loop that polls a terminal every 5 ms,
// measured over the same seconds.
// Polled latency: a YAESU3 read rig's dial turned until a YAESU3 follower has its command. The
// protocol's own pauses (10 ms before and after each "FA;", the 10 ms fan-out wait) and the 5 ms
// tick set a floor that no bridge can beat; it is measured rather than reckoned, by a bare paced
// poller in a thread of this benchmark that asks its own simulated rigs with the same pauses and
// the same cadence and relays the answer as soon as its pause ends. Each is measured while the
// other runs; the bridge's median must stay within 1.1 times the poller's.
// With --wine-exe, the Windows build (tavro.exe) is measured the same way under Wine, in the
// prefix that WINEPREFIX names, and both sets of figures are printed side by side at the end.
// The Windows bridge sleeps on a read left pending on the COM port as the Linux one sleeps on the
// descriptor: with a quiet ICOM read rig it, and what it adds to Wine's own server (through which
// every wait of the bridge passes; the server is measured again for as long once the bridge has
// ended, as Wine's own services keep it busy too), must each stay under the same idle limit, and
// its relay median under Wine may exceed the Linux one measured in the same run by a tenth at most.
//
//   bench_relay_latency [--changes N] [--cpu-seconds S] [--wine-exe PATH]
// The program is looked for in ../bin beside this benchmark, or where TAVRO_BIN names it.
// scripts/bench-windows.sh builds both and runs this with a Wine prefix of its own.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace tavro::bench;
using tavro::rigsim::RigKind;
using tavro::rigsim::RigSimulatorThread;

constexpr double kFloorMs = 10.0;       // the wait before a fan-out
constexpr double kMedianLimit = 1.05;   // the median may exceed the floor by this factor
constexpr double kIdleCpuLimit = 0.001; // a tenth of one per cent of a core
constexpr double kWineMedianLimit = 1.1; // the median under Wine over the Linux one
constexpr double kPolledLimit = 1.1;    // the polled median may exceed the paced poller's by this factor

using Bridge = BridgeProcess;

struct LatencySummary {
  std::size_t samples = 0;
  int lost = 0;
  double least = 0, median = 0, p99 = 0;
};

std::optional<LatencySummary> MeasureLatency(const char* name, RigKind readKind, RigKind followKind, int changes,
                                             const BridgeProgram& program) {
  Bridge bridge(readKind, followKind, {}, {}, program);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-16s the bridge never relayed\n", name);
    return std::nullopt;
  }
  const Latencies measured = TimeToFollower(bridge.Follower(), changes, [&](int i) -> std::optional<std::int64_t> {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    bridge.Reader().SetFrequency(freqHz);
    return freqHz;
  });
  const std::vector<double>& latencies = measured.ms;
  if (latencies.empty()) {
    std::printf("%-16s every change was lost\n", name);
    return std::nullopt;
  }
  LatencySummary summary{latencies.size(), measured.lost, *std::min_element(latencies.begin(), latencies.end()),
                         Percentile(latencies, 0.5), Percentile(latencies, 0.99)};
  std::printf("%-16s changes %4zu  lost %d  min %6.2f ms  median %6.2f ms  p99 %6.2f ms  floor %5.2f ms",
              name, summary.samples, summary.lost, summary.least, summary.median, summary.p99, kFloorMs);
  return summary;
}

// The Linux bridge is held to the floor.
bool JudgeLatency(const std::optional<LatencySummary>& summary) {
  if (!summary) return false;
  const bool pass = summary->lost == 0 && summary->median <= kMedianLimit * kFloorMs;
  std::printf("  limit %5.2f ms  %s\n", kMedianLimit * kFloorMs, pass ? "PASS" : "FAIL");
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

// The folder Wine's server for `prefix` works in: Wine names it after the prefix folder's device
// and inode, in hex, so it names one prefix however its path is spelled.
std::optional<std::string> WineServerFolderName(const std::string& prefix) {
  struct stat folder {};
  if (::stat(prefix.c_str(), &folder) != 0) return std::nullopt;
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  return name;
}

// Wine's server for the prefix in use (WINEPREFIX, else ~/.wine): the wineserver process whose
// working folder is that prefix's server folder. Other runs on the machine keep servers of their
// own for their own prefixes, all of the same name and often of the same user.
std::optional<pid_t> WineServerPid() {
  const char* prefixVar = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  const std::string prefix = prefixVar && *prefixVar ? prefixVar : std::string(home ? home : "") + "/.wine";
  const std::optional<std::string> folder = WineServerFolderName(prefix);
  if (!folder) return std::nullopt;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    // Debian names it wineserver64 (or wineserver32).
    if (!std::getline(comm, name) || name.rfind("wineserver", 0) != 0) continue;
    std::error_code cwdError;
    const std::filesystem::path cwd = std::filesystem::read_symlink(entry.path() / "cwd", cwdError);
    if (!cwdError && cwd.filename() == *folder) return std::atoi(entry.path().filename().c_str());
  }
  return std::nullopt;
}

// The least a program that polls a rig every 5 ms can cost: a bare C loop, in a process of its
// own, that wakes every 5 ms on an absolute clock, asks a terminal how much it holds and reads it.
class BarePollLoop {
 public:
  BarePollLoop() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
      throw std::runtime_error("cannot make a pseudo-terminal");
    const char* name = ::ptsname(m_master);
    if (name == nullptr) throw std::runtime_error("cannot name a pseudo-terminal");
    const std::string terminal = name;
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("cannot start the bare poll loop");
    if (m_pid == 0) Run(terminal.c_str());  // never returns
  }
  ~BarePollLoop() {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    ::close(m_master);
  }
  pid_t Pid() const { return m_pid; }

 private:
  // Only calls that are safe after fork() in a process with threads.
  [[noreturn]] static void Run(const char* terminal) {
    const int fd = ::open(terminal, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) ::_exit(1);
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    char buffer[256];
    for (;;) {
      int waiting = 0;
      if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) {
        if (::read(fd, buffer, sizeof buffer) < 0) ::_exit(1);
      }
      next.tv_nsec += 5'000'000;
      if (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        ++next.tv_sec;
      }
      ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
  }

  int m_master = -1;
  pid_t m_pid = -1;
};

// What relaying a polled YAESU3 rig takes at the least: every 5 ms tick (a tick skips the firings
// it is still busy at) a pause of 10 ms, "FA;", a pause of 10 ms, then whatever answer came is read
// and, when it is new, sent on to the follower after the 10 ms fan-out wait. Nothing else.
class BarePacedPoller {
 public:
  BarePacedPoller(const std::string& reader, const std::string& follower)
      : m_reader(OpenRaw(reader)), m_follower(OpenRaw(follower)), m_thread([this] { Run(); }) {}
  ~BarePacedPoller() {
    m_stop = true;
    m_thread.join();
    ::close(m_reader);
    ::close(m_follower);
  }

 private:
  static int OpenRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
  }
  static void Write(int fd, const std::string& text) {
    if (::write(fd, text.data(), text.size()) < 0) return;
  }
  void Run() {
    using Clock = std::chrono::steady_clock;
    auto tick = Clock::now();
    std::string line;
    std::string last;
    char buffer[256];
    while (!m_stop) {
      std::this_thread::sleep_for(10ms);
      Write(m_reader, "FA;");
      std::this_thread::sleep_for(10ms);
      std::string answer;
      for (ssize_t n; (n = ::read(m_reader, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
          line += buffer[i];
          if (buffer[i] != ';') continue;
          if (line.size() == 12 && line.compare(0, 2, "FA") == 0) answer = line;
          line.clear();
        }
      }
      if (!answer.empty() && answer != last) {
        last = answer;
        std::this_thread::sleep_for(10ms);
        Write(m_follower, answer);
      }
      const auto now = Clock::now();
      while (tick <= now) tick += 5ms;
      std::this_thread::sleep_until(tick);
    }
  }

  int m_reader;
  int m_follower;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

Latencies TurnUntilFollowed(RigSimulatorThread& reader, RigSimulatorThread& follower, int changes) {
  return TimeToFollower(follower, changes, [&](int i) -> std::optional<std::int64_t> {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    reader.SetFrequency(freqHz);
    return freqHz;
  });
}

std::optional<double> PrintLatency(const char* name, const Latencies& measured) {
  if (measured.ms.empty()) {
    std::printf("%-24s every change was lost\n", name);
    return std::nullopt;
  }
  const double median = Percentile(measured.ms, 0.5);
  std::printf("%-24s changes %4zu  lost %d  min %6.2f ms  median %6.2f ms  p99 %6.2f ms\n", name, measured.ms.size(),
              measured.lost, *std::min_element(measured.ms.begin(), measured.ms.end()), median,
              Percentile(measured.ms, 0.99));
  return measured.lost == 0 ? std::optional<double>(median) : std::nullopt;
}

bool MeasurePolledLatency(int changes) {
  Folder folder;
  RigSimulatorThread bareReader(Sim(RigKind::kYaesu3, 14'000'000, folder.File("bare-rig1")));
  RigSimulatorThread bareFollower(Sim(RigKind::kYaesu3, 7'000'000, folder.File("bare-rig2")));
  bareReader.Start();
  bareFollower.Start();
  BarePacedPoller poller(bareReader.LinkPath(), bareFollower.LinkPath());
  Bridge bridge(RigKind::kYaesu3, RigKind::kYaesu3);
  if (!bridge.Follower().WaitForCommand("set-freq 14000000", 10s)) {
    std::printf("%-24s the bridge never relayed\n", "YAESU3 -> YAESU3");
    return false;
  }
  const auto bridgeMedian =
      PrintLatency("YAESU3 -> YAESU3", TurnUntilFollowed(bridge.Reader(), bridge.Follower(), changes));
  const auto floor = PrintLatency("bare paced poller", TurnUntilFollowed(bareReader, bareFollower, changes));
  if (!bridgeMedian || !floor) return false;
  const bool pass = *bridgeMedian <= kPolledLimit * *floor;
  std::printf("%-24s bridge / poller %.2f  limit %.2f  %s\n", "polled relay", *bridgeMedian / *floor, kPolledLimit,
              pass ? "PASS" : "FAIL");
  return pass;
}

struct CpuShares {
  double bridge = 0.0;
  double bare = -1.0;  // below zero: not measured (the bare loop, or Wine's server)
  double wall = 0.0;
  double wholeRun = 0.0;
};

// The bridge's processor share over `seconds` once it relays, and the bare poll loop's over the
// same seconds when one is given.
// `beside` is a second process measured over the same seconds: the bare poll loop, or Wine's server.
std::optional<CpuShares> MeasureShares(RigKind readKind, RigKind followKind, int seconds, std::optional<pid_t> beside,
                                       const BridgeProgram& program = NativeBridge()) {
  Bridge bridge(readKind, followKind, {}, {}, program);
  bool ready = false;
  if (readKind == RigKind::kIcom || readKind == RigKind::kKenwood) {
    ready = bridge.WaitUntilRelaying();
  } else {
    // A polled rig is relayed as soon as its first answer is read.
    ready = bridge.Follower().WaitForCommand("set-freq 14000000", 10s).has_value();
  }
  if (!ready) return std::nullopt;
  // Let the bridge settle after the relay that showed it works.
  std::this_thread::sleep_for(200ms);
  const auto cpu0 = ProcessCpuSeconds(bridge.Pid());
  const auto bare0 = beside ? ProcessCpuSeconds(*beside) : std::nullopt;
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto cpu1 = ProcessCpuSeconds(bridge.Pid());
  const auto bare1 = beside ? ProcessCpuSeconds(*beside) : std::nullopt;
  CpuShares shares;
  shares.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const auto whole = bridge.Stop();
  if (!cpu0 || !cpu1 || !whole) return std::nullopt;
  shares.bridge = (*cpu1 - *cpu0) / shares.wall;
  if (bare0 && bare1) shares.bare = (*bare1 - *bare0) / shares.wall;
  shares.wholeRun = static_cast<double>(whole->ru_utime.tv_sec + whole->ru_stime.tv_sec) +
                    static_cast<double>(whole->ru_utime.tv_usec + whole->ru_stime.tv_usec) / 1e6;
  return shares;
}

std::optional<CpuShares> MeasureIdleCpu(int seconds, const BridgeProgram& program, std::optional<pid_t> beside,
                                        RigKind readKind = RigKind::kIcom, const char* name = "idle ICOM read rig") {
  const auto shares = MeasureShares(readKind, RigKind::kYaesu3, seconds, beside, program);
  if (!shares) {
    std::printf("%-26s the bridge never relayed\n", name);
    return std::nullopt;
  }
  std::printf("%-26s %6.3f %% of a core over %4.1f s (whole run incl. start-up: %.3f s CPU)", name,
              shares->bridge * 100.0, shares->wall, shares->wholeRun);
  if (shares->bare >= 0.0) std::printf("  wineserver %6.3f %%", shares->bare * 100.0);
  return shares;
}

bool JudgeIdleCpu(const std::optional<CpuShares>& shares) {
  if (!shares) return false;
  const bool pass = shares->bridge < kIdleCpuLimit;
  std::printf("  limit %.1f %%  %s\n", kIdleCpuLimit * 100.0, pass ? "PASS" : "FAIL");
  return pass;
}

bool MeasurePolledCpu(int seconds) {
  const char* name = "polled YAESU3 read rig";
  BarePollLoop bare;
  const auto shares = MeasureShares(RigKind::kYaesu3, RigKind::kIcom, seconds, bare.Pid());
  if (!shares) {
    std::printf("%-26s the bridge never relayed\n", name);
    return false;
  }
  std::printf("%-26s %6.3f %% of a core over %4.1f s (whole run incl. start-up: %.3f s CPU)\n", name,
              shares->bridge * 100.0, shares->wall, shares->wholeRun);
  if (shares->bare >= 0.0) {
    std::printf("%-26s %6.3f %% of a core over the same seconds  (bridge / bare %.2f)\n", "bare 5 ms poll loop",
                shares->bare * 100.0, shares->bare > 0.0 ? shares->bridge / shares->bare : 0.0);
  } else {
    std::printf("%-26s could not be measured\n", "bare 5 ms poll loop");
  }
  return true;
}


void PrintBeside(const std::optional<LatencySummary>& linuxLatency, const std::optional<LatencySummary>& wineLatency,
                 const std::optional<CpuShares>& linuxIdle, const std::optional<CpuShares>& wineIdle) {
  const auto ms = [](const std::optional<LatencySummary>& s, double LatencySummary::*field) {
    if (!s) return std::string("-");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", (*s).*field);
    return std::string(text);
  };
  const auto share = [](const std::optional<CpuShares>& s, double CpuShares::*field) {
    if (!s || (*s).*field < 0.0) return std::string("-");
    char text[32];
    std::snprintf(text, sizeof text, "%.3f %%", (*s).*field * 100.0);
    return std::string(text);
  };
  std::printf("\nside by side                      %-14s %-14s\n", "Linux", "Wine");
  std::printf("ICOM -> YAESU3 median             %-14s %-14s\n", ms(linuxLatency, &LatencySummary::median).c_str(),
              ms(wineLatency, &LatencySummary::median).c_str());
  std::printf("ICOM -> YAESU3 p99                %-14s %-14s\n", ms(linuxLatency, &LatencySummary::p99).c_str(),
              ms(wineLatency, &LatencySummary::p99).c_str());
  std::printf("idle ICOM read rig, bridge CPU    %-14s %-14s\n", share(linuxIdle, &CpuShares::bridge).c_str(),
              share(wineIdle, &CpuShares::bridge).c_str());
  std::printf("idle ICOM read rig, wineserver    %-14s %-14s\n", "-", share(wineIdle, &CpuShares::bare).c_str());
}

// The share of a core `pid` takes over `seconds` from now.
std::optional<double> ShareOver(pid_t pid, int seconds) {
  const auto cpu0 = ProcessCpuSeconds(pid);
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const auto cpu1 = ProcessCpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  if (!cpu0 || !cpu1 || wall <= 0.0) return std::nullopt;
  return (*cpu1 - *cpu0) / wall;
}

// The Windows bridge under Wine against the Linux one of the same run.
bool JudgeWine(const std::optional<LatencySummary>& linuxLatency, const std::optional<LatencySummary>& wineLatency,
               const std::optional<CpuShares>& wineIdle, std::optional<double> serverAlone) {
  bool ok = true;
  if (linuxLatency && wineLatency && linuxLatency->median > 0.0) {
    const double ratio = wineLatency->median / linuxLatency->median;
    const bool pass = ratio <= kWineMedianLimit && wineLatency->lost == 0;
    std::printf("Wine / Linux median %.2f (limit %.2f), %d lost  %s\n", ratio, kWineMedianLimit, wineLatency->lost,
                pass ? "PASS" : "FAIL");
    ok = pass;
  } else {
    std::printf("Wine / Linux median could not be measured  FAIL\n");
    ok = false;
  }
  if (!wineIdle || !serverAlone || wineIdle->bare < 0.0) {
    std::printf("idle under Wine could not be measured  FAIL\n");
    return false;
  }
  const double added = wineIdle->bare - *serverAlone;
  const bool bridgeIdle = wineIdle->bridge < kIdleCpuLimit;
  const bool serverIdle = added < kIdleCpuLimit;
  std::printf("idle under Wine: tavro.exe %.3f %%; wineserver %.3f %% with it, %.3f %% without, added %.3f %%"
              " (limit %.1f %% each)  %s\n",
              wineIdle->bridge * 100.0, wineIdle->bare * 100.0, *serverAlone * 100.0, added * 100.0,
              kIdleCpuLimit * 100.0, bridgeIdle && serverIdle ? "PASS" : "FAIL");
  return ok && bridgeIdle && serverIdle;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 250;
  int cpuSeconds = 10;
  std::string wineExe;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--changes") changes = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--cpu-seconds") cpuSeconds = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--wine-exe") wineExe = argv[i + 1];
  }
  std::printf("bridge: %s\n", ProgramPath().c_str());
  bool ok = true;
  try {
    const BridgeProgram native = NativeBridge();
    std::printf("relay latency, report written -> follower's command complete\n");
    const auto linuxLatency = MeasureLatency("ICOM -> YAESU3", RigKind::kIcom, RigKind::kYaesu3, changes, native);
    ok = JudgeLatency(linuxLatency) && ok;
    ok = JudgeLatency(MeasureLatency("ICOM -> ICOM", RigKind::kIcom, RigKind::kIcom, changes, native)) && ok;
    const auto kenwoodLatency =
        MeasureLatency("KENWOOD -> YAESU3", RigKind::kKenwood, RigKind::kYaesu3, changes, native);
    ok = JudgeLatency(kenwoodLatency) && ok;
    ok = JudgeLatency(MeasureLatency("KENWOOD -> ICOM", RigKind::kKenwood, RigKind::kIcom, changes, native)) && ok;
    if (linuxLatency && kenwoodLatency && linuxLatency->median > 0.0) {
      std::printf("KENWOOD / ICOM median (-> YAESU3) %.3f\n", kenwoodLatency->median / linuxLatency->median);
    }
    std::printf("polled relay, read rig's dial turned -> follower's command complete\n");
    ok = MeasurePolledLatency(changes) && ok;
    std::printf("bridge CPU per wall second\n");
    const auto linuxIdle = MeasureIdleCpu(cpuSeconds, native, std::nullopt);
    ok = JudgeIdleCpu(linuxIdle) && ok;
    ok = JudgeIdleCpu(MeasureIdleCpu(cpuSeconds, native, std::nullopt, RigKind::kKenwood, "idle KENWOOD read rig")) &&
         ok;
    ok = MeasurePolledCpu(cpuSeconds) && ok;
    if (!wineExe.empty()) {
      const BridgeProgram wine = WineBridge(wineExe);
      std::printf("under Wine: %s\n", wineExe.c_str());
      const auto wineLatency = MeasureLatency("ICOM -> YAESU3", RigKind::kIcom, RigKind::kYaesu3, changes, wine);
      std::printf("\n");
      const auto server = WineServerPid();
      const auto wineIdle = MeasureIdleCpu(cpuSeconds, wine, server);
      std::printf("\n");
      const auto serverAlone = server ? ShareOver(*server, cpuSeconds) : std::nullopt;
      if (serverAlone) std::printf("%-26s wineserver %6.3f %% of a core without the bridge\n", "", *serverAlone * 100.0);
      PrintBeside(linuxLatency, wineLatency, linuxIdle, wineIdle);
      ok = JudgeWine(linuxLatency, wineLatency, wineIdle, serverAlone) && ok;
    }
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
