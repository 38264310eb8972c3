// ReadHamlog against a running HAMLOG stand-in on the local message bus: the search for HAMLOG's
// window, then four exchanges (is it visible, mode, is it visible, frequency), as a reading runs
// on every poll tick. Goals: a median under 1 ms, and, read 200 times a second as the 5 ms tick
// asks, under 2% of one core spent by the reading side (its process's CPU time over the time
// taken). A second run offers fifty windows of other classes, never served, to show that the
// search touches only HAMLOG's.
//
//   bench_hamlog_read [--calls N] [--paced N]
// The stand-in is looked for in ../bin beside this benchmark, or where TAVRO_HAMLOG names it.

#include <fcntl.h>
#include <signal.h>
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "loggers/hamlog_link.h"
#include "loggers/paced_hamlog_link.h"
#include "platform/message_bus.h"

#include "bench_support.h"

extern char** environ;

namespace {

using tavro::bench::Folder;
using tavro::bench::Percentile;

std::string StandInPath() { return tavro::bench::ProgramPath("tavro-hamlog", "TAVRO_HAMLOG"); }

using Micros = std::chrono::duration<double, std::micro>;
constexpr double kMedianGoalUs = 1000.0;
constexpr double kCoreShareGoalPercent = 2.0;
constexpr auto kTick = std::chrono::milliseconds(5);

std::chrono::nanoseconds ProcessCpuTime() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The stand-in, run as Hamlogw.exe from `folder`; its lines are thrown away.
class Hamlog {
 public:
  explicit Hamlog(const std::string& folder) {
    const std::string copy = folder + "/Hamlogw.exe";
    std::filesystem::copy_file(StandInPath(), copy);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_input) != 0) throw std::runtime_error("socketpair");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, m_input[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = copy, freq = "--freq", mhz = "14.074", mode = "--mode", usb = "USB";
    char* argv[] = {path.data(), freq.data(), mhz.data(), mode.data(), usb.data(), nullptr};
    const int error = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(m_input[1]);
    if (error != 0) throw std::runtime_error("cannot start " + path);
  }
  ~Hamlog() {
    [[maybe_unused]] auto n = ::send(m_input[0], "quit\n", 5, MSG_NOSIGNAL);
    ::close(m_input[0]);
    ::waitpid(m_pid, nullptr, 0);
  }

 private:
  pid_t m_pid = -1;
  int m_input[2] = {-1, -1};
};

bool Run(const char* name, tavro::HamlogLink& link, int calls) {
  std::string freq, mode;
  // The stand-in must be up before timing starts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (freq.empty() && std::chrono::steady_clock::now() < deadline) link.ReadHamlog(freq, mode);
  if (freq != "14.074000" || mode != "USB") {
    std::printf("%-24s HAMLOG never answered (%s %s)\n", name, mode.c_str(), freq.c_str());
    return false;
  }
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(calls));
  int lost = 0;
  for (int i = 0; i < calls; ++i) {
    freq.clear();
    mode.clear();
    const auto start = std::chrono::steady_clock::now();
    link.ReadHamlog(freq, mode);
    times.push_back(Micros(std::chrono::steady_clock::now() - start).count());
    lost += freq == "14.074000" ? 0 : 1;
  }
  const double median = Percentile(times, 0.5);
  const bool pass = median < kMedianGoalUs && lost == 0;
  std::printf("%-24s calls %5d  lost %d  median %7.1f us  p99 %7.1f us  max %8.1f us  goal < %.0f us  %s\n", name,
              calls, lost, median, Percentile(times, 0.99), Percentile(times, 1.0), kMedianGoalUs,
              pass ? "PASS" : "FAIL");
  return pass;
}

// What ticking at 200 a second costs this process with nothing to do: the pacing's own wake-ups,
// subtracted so that what is left is the reading's.
double IdleTickCpuUs(int calls) {
  const auto cpuStart = ProcessCpuTime();
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) {
    next += kTick;
    std::this_thread::sleep_until(next);
  }
  return Micros(ProcessCpuTime() - cpuStart).count() / calls;
}

// Reads at the tick's pace and measures what they cost this process: its CPU time, less what the
// ticking alone costs, over the wall time: the share of one core that reading HAMLOG takes from
// the bridge.
bool RunPaced(const char* name, tavro::HamlogLink& link, int calls) {
  std::string freq, mode;
  int lost = 0;
  const auto cpuStart = ProcessCpuTime();
  const auto wallStart = std::chrono::steady_clock::now();
  auto next = wallStart;
  for (int i = 0; i < calls; ++i) {
    freq.clear();
    mode.clear();
    link.ReadHamlog(freq, mode);
    lost += freq == "14.074000" ? 0 : 1;
    next += kTick;
    std::this_thread::sleep_until(next);
  }
  const double wallUs = Micros(std::chrono::steady_clock::now() - wallStart).count();
  const double idleUs = IdleTickCpuUs(calls / 4 + 1);
  const double rawUs = Micros(ProcessCpuTime() - cpuStart).count() - idleUs * (calls / 4 + 1);
  const double cpuUs = rawUs - idleUs * calls;
  const double share = 100.0 * cpuUs / wallUs;
  const bool pass = share < kCoreShareGoalPercent && lost == 0;
  std::printf("%-24s reads %5d at 200/s  lost %d  cpu %6.1f us/read (%6.1f with the ticking)  %5.2f%% of a core  goal < %.0f%%  %s\n",
              name, calls, lost, cpuUs / calls, rawUs / calls, share, kCoreShareGoalPercent, pass ? "PASS" : "FAIL");
  return pass;
}

// The poll cycle's side as the bridge runs it: each tick asks the link's worker for a reading and
// takes the last one finished; the worker's exchanges are counted in, as they run in this process.
bool RunPacedWorker(const char* name, const std::string& folder, int calls) {
  auto bus = tavro::MakeMessageBus(tavro::PacedLoggerBusOptions());
  tavro::HamlogGroup group;
  group.use = group.read = true;
  group.folder = folder;
  tavro::PacedHamlogLink link(*bus, tavro::RealClock());
  link.Attach(&group);
  std::string freq, mode;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (freq.empty() && std::chrono::steady_clock::now() < deadline) {
    link.ReadHamlog(freq, mode);
    std::this_thread::sleep_for(kTick);
  }
  if (freq != "14.074000") {
    std::printf("%-24s HAMLOG never answered (%s %s)\n", name, mode.c_str(), freq.c_str());
    link.Attach(nullptr);
    return false;
  }
  const auto cpuStart = ProcessCpuTime();
  const auto wallStart = std::chrono::steady_clock::now();
  auto next = wallStart;
  for (int i = 0; i < calls; ++i) {
    link.ReadHamlog(freq, mode);
    next += kTick;
    std::this_thread::sleep_until(next);
  }
  const double wallUs = Micros(std::chrono::steady_clock::now() - wallStart).count();
  const double idleUs = IdleTickCpuUs(calls / 4 + 1);
  const double rawUs = Micros(ProcessCpuTime() - cpuStart).count() - idleUs * (calls / 4 + 1);
  const double cpuUs = rawUs - idleUs * calls;
  link.Attach(nullptr);
  const double share = 100.0 * cpuUs / wallUs;
  const bool pass = share < kCoreShareGoalPercent;
  std::printf("%-24s ticks %5d at 200/s  cpu %6.1f us/tick (%6.1f with the ticking)  %5.2f%% of a core  goal < %.0f%%  %s\n",
              name, calls, cpuUs / calls, rawUs / calls, share, kCoreShareGoalPercent, pass ? "PASS" : "FAIL");
  return pass;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 5000;
  int paced = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--calls") calls = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--paced") paced = std::max(1, std::atoi(argv[++i]));
  }
  try {
    Folder folder;
    // A bus of our own, so nothing else on the machine is measured along.
    const std::string runtime = folder.Path() + "/run";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Hamlog hamlog(folder.Path());

    auto bus = tavro::MakeMessageBus();
    tavro::HamlogGroup group;
    group.use = group.read = true;
    group.folder = folder.Path() + "/";
    tavro::HamlogLink link(*bus);
    link.Attach(&group);
    std::printf("ReadHamlog: search, mode request, frequency request against %s\n", StandInPath().c_str());
    bool pass = Run("one HAMLOG", link, calls);
    pass = RunPaced("one HAMLOG", link, paced) && pass;
    pass = RunPacedWorker("one HAMLOG, worker", group.folder, paced) && pass;

    std::vector<std::unique_ptr<tavro::IOfferedWindow>> decoys;
    for (int i = 0; i < 50; ++i) decoys.push_back(tavro::OfferWindow("Decoy" + std::to_string(i % 5), {}));
    pass = Run("with 50 other windows", link, calls) && pass;
    return pass ? 0 : 1;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
}
