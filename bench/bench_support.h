#pragma once
// What the benchmarks that run `tavro --headless` as a process share: where the program is, a
// temporary folder for its settings and the simulated radios' links, and timing changes until the
// follower radio has its complete command.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "rigsim/rig_simulator_thread.h"

extern char** environ;

namespace tavro::bench {

using Millis = std::chrono::duration<double, std::milli>;

// `name` in ../bin beside this benchmark, or the path the environment variable `override` names.
inline std::string ProgramPath(const std::string& name = "tavro", const char* override = "TAVRO_BIN") {
  if (const char* env = std::getenv(override); env && *env) return env;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin" / name).string();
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
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline rigsim::RigSimConfig Sim(rigsim::RigKind kind, std::int64_t freqHz, const std::string& link) {
  rigsim::RigSimConfig c;
  c.kind = kind;
  c.freqHz = freqHz;
  c.mode = "USB";
  c.linkPath = link;
  return c;
}

// Turns an ICOM read rig's dial until a report gets through to the follower (reports sent before
// the bridge opened the line are lost).
inline bool WaitUntilRelaying(rigsim::RigSimulatorThread& reader, rigsim::RigSimulatorThread& follower) {
  using namespace std::chrono_literals;
  for (int attempt = 1; attempt <= 20; ++attempt) {
    const std::int64_t freqHz = 14'000'000 + attempt * 100;
    reader.SetFrequency(freqHz);
    if (follower.WaitForCommand("set-freq " + std::to_string(freqHz), 1s)) return true;
  }
  return false;
}

// How the bridge under test is started and how it names the simulated rigs' terminals.
struct BridgeProgram {
  std::string name;
  // The command line before the program's own options; its first word is looked up on PATH.
  std::vector<std::string> command;
  // Makes the terminal at `link` reachable as serial port `comNumber` and returns what section
  // [Ports] maps COM<comNumber> to.
  std::function<std::string(int comNumber, const std::string& link)> portFor;
  // A file's path as the program spells it.
  std::function<std::string(const std::string& path)> pathFor;
};

inline BridgeProgram NativeBridge() {
  const auto same = [](const std::string& path) { return path; };
  return {"Linux", {ProgramPath()}, [same](int, const std::string& link) { return same(link); }, same};
}

// tavro.exe run by Wine in the prefix that WINEPREFIX names (its server already running). The
// terminals become COM21 and up of that prefix, clear of the ports Wine makes by itself.
inline BridgeProgram WineBridge(const std::string& exe) {
  const auto windowsPath = [](const std::string& path) {
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  };
  const auto portFor = [](int comNumber, const std::string& link) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') throw std::runtime_error("WINEPREFIX is not set");
    const std::string device = "COM" + std::to_string(20 + comNumber);
    std::string lower = device;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::filesystem::path entry = std::filesystem::path(prefix) / "dosdevices" / lower;
    std::error_code ec;
    std::filesystem::remove(entry, ec);
    // The simulator's link, not the terminal behind it: the prefix outlives the run, and the
    // terminal's number goes to the next terminal made on this machine.
    std::filesystem::create_symlink(link, entry);
    return device;
  };
  return {"Wine", {"wine", windowsPath(exe)}, portFor, windowsPath};
}

// Rig 1 read, Rig 2 following, the bridge as a process whose output is thrown away.
class BridgeProcess {
 public:
  // `extraArgs` follow the program's own options; `extraSettings` are appended to its settings file.
  BridgeProcess(rigsim::RigKind readKind, rigsim::RigKind followKind, std::vector<std::string> extraArgs = {},
                const std::string& extraSettings = {}, const BridgeProgram& program = NativeBridge())
      : m_reader(Sim(readKind, 14'000'000, m_folder.File("rig1"))),
        m_follower(Sim(followKind, 7'000'000, m_folder.File("rig2"))) {
    m_reader.Start();
    m_follower.Start();
    const std::string settings = m_folder.File("tavro.ini");
    std::ofstream(settings) << "[Ports]\nCOM1=" << program.portFor(1, m_reader.LinkPath())
                            << "\nCOM2=" << program.portFor(2, m_follower.LinkPath())
                            << "\n[Rig1]\nUse=1\nRead=1\nMaker=" << static_cast<int>(readKind)
                            << "\nCom=0\n[Rig2]\nUse=1\nRead=0\nMaker=" << static_cast<int>(followKind)
                            << "\nCom=1\n" << extraSettings;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = program.command;
    for (const char* own : {"--headless", "--settings"}) args.emplace_back(own);
    args.push_back(program.pathFor(settings));
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&m_pid, args.front().c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (m_pid < 0) throw std::runtime_error("cannot start " + args.front());
  }
  ~BridgeProcess() { Stop(); }
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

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
  rigsim::RigSimulatorThread& Reader() { return m_reader; }
  rigsim::RigSimulatorThread& Follower() { return m_follower; }

  bool WaitUntilRelaying() { return bench::WaitUntilRelaying(m_reader, m_follower); }

 private:
  Folder m_folder;
  rigsim::RigSimulatorThread m_reader;
  rigsim::RigSimulatorThread m_follower;
  pid_t m_pid = -1;
};

struct Latencies {
  std::vector<double> ms;
  int lost = 0;
};

// For i = 1..samples: `change(i)` makes a change and returns the frequency the follower must then be
// set to (nothing when the change itself failed); the time from the call until the follower's
// "set-freq" command is complete is one sample. The moment of the next change varies against the
// 5 ms tick; `gap` is the least time between a follower's command and the next change.
template <typename Change>
Latencies TimeToFollower(rigsim::RigSimulatorThread& follower, int samples, Change change,
                         std::chrono::microseconds gap = std::chrono::milliseconds(5)) {
  using namespace std::chrono_literals;
  Latencies result;
  for (int i = 1; i <= samples; ++i) {
    follower.SkipReceived();
    const auto t0 = std::chrono::steady_clock::now();
    const std::optional<std::int64_t> freqHz = change(i);
    const auto got =
        freqHz ? follower.WaitForCommand("set-freq " + std::to_string(*freqHz), 2s) : std::nullopt;
    if (!got) {
      ++result.lost;
      continue;
    }
    result.ms.push_back(Millis(got->at - t0).count());
    std::this_thread::sleep_for(gap + std::chrono::microseconds((i * 1'379) % 5'000));
  }
  return result;
}

}  // namespace tavro::bench
