// tavro-rigsim: one simulated radio on a pseudo-terminal.
//
//   tavro-rigsim --kind icom|yaesu1|yaesu2|yaesu3|kenwood --link PATH [--address 6E] [--digits 9]
//                [--freq 14074000] [--mode USB] [--no-ack] [--data-modes] [--no-ai]
//
// --data-modes makes an ICOM radio one of the IC-7300 family: a data flag beside SSB, AM and FM
// (modes "USB-D", "LSB-D", "AM-D", "FM-D"), set and read with 1A 06 and with the mode in 26 00.
//
// The terminal is handed out as the symbolic link PATH: name that as the port, never the terminal
// itself, whose number the system gives to the next terminal once this one is gone.
// First line on standard output, once the link is there: "pty <slave path>". Then one line per
// command received from the line ("rx set-freq 14074000 [FE FE 6E 50 00 00 40 07 14 00 FD]").
// Standard input turns the radio's knobs, one command a line:
//   freq HZ              turn the dial
//   mode NAME [FILTER]   switch the mode (FILTER: the CI-V filter number)
//   clar HZ [on|off]     set the clarifier (shown in YAESU2 status frames)
//   raw HEX...           put bytes on the line as they are (noise, broken frames)
//   quit
// A kenwood radio plays a TS-590SG: once told "AI2;" it reports its own changes and confirms set
// commands with the new value; with --no-ai it refuses auto-information and must be polled.
// Ends on "quit", at the end of standard input, on SIGINT and on SIGTERM, removing its link.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "rigsim/rig_simulator.h"

namespace {

using tavro::rigsim::RigSimConfig;
using tavro::rigsim::RigSimulator;

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int) { g_stopSignal = 1; }

constexpr int kHangUpRetryMs = 50;  // pause before looking again at a line that has hung up

void Usage() {
  std::fputs(
      "usage: tavro-rigsim --kind icom|yaesu1|yaesu2|yaesu3|kenwood --link PATH [--address HEX]\n"
      "                    [--digits N] [--freq HZ] [--mode NAME] [--no-ack] [--data-modes] [--no-ai]\n",
      stderr);
}

template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<RigSimConfig> ParseArgs(int argc, char** argv) {
  RigSimConfig config;
  bool haveKind = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-modes") {
      config.icomDataModes = true;
      continue;
    }
    if (arg == "--no-ack") {
      config.icomAcknowledge = false;
      continue;
    }
    if (arg == "--no-ai") {  // a Kenwood radio that refuses auto-information
      config.kenwoodAutoInfo = false;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tavro-rigsim: %s needs a value\n", arg.c_str());
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (arg == "--kind") {
      auto kind = tavro::rigsim::ParseRigKind(value);
      if (!kind) {
        std::fprintf(stderr, "tavro-rigsim: unknown kind %s\n", value.c_str());
        return std::nullopt;
      }
      config.kind = *kind;
      haveKind = true;
    } else if (arg == "--link") {
      config.linkPath = value;
    } else if (arg == "--address") {
      auto address = tavro::rigsim::ParseCivAddress(value);
      if (!address) {
        std::fprintf(stderr, "tavro-rigsim: bad address %s\n", value.c_str());
        return std::nullopt;
      }
      config.civAddress = *address;
    } else if (arg == "--digits") {
      auto digits = ParseNumber<int>(value);
      if (!digits) {
        std::fprintf(stderr, "tavro-rigsim: bad digit count %s\n", value.c_str());
        return std::nullopt;
      }
      config.yaesu3Digits = *digits;
    } else if (arg == "--freq") {
      auto freqHz = ParseNumber<std::int64_t>(value);
      if (!freqHz) {
        std::fprintf(stderr, "tavro-rigsim: bad frequency %s (hertz)\n", value.c_str());
        return std::nullopt;
      }
      config.freqHz = *freqHz;
    } else if (arg == "--mode") {
      config.mode = value;
    } else {
      std::fprintf(stderr, "tavro-rigsim: unknown option %s\n", arg.c_str());
      return std::nullopt;
    }
  }
  if (!haveKind) {
    std::fputs("tavro-rigsim: --kind is required\n", stderr);
    return std::nullopt;
  }
  if (config.linkPath.empty()) {
    std::fputs("tavro-rigsim: --link is required\n", stderr);
    return std::nullopt;
  }
  return config;
}

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Runs one line of standard input; false when it asks to quit.
bool RunCommand(RigSimulator& sim, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  if (!(in >> verb)) return true;
  std::vector<std::string> args;
  for (std::string word; in >> word;) args.push_back(word);

  auto fail = [&](const char* why) {
    std::fprintf(stderr, "tavro-rigsim: %s: %s\n", why, line.c_str());
    return true;
  };
  if (verb == "quit") return false;
  if (verb == "freq") {
    auto freqHz = args.size() == 1 ? ParseNumber<std::int64_t>(args[0]) : std::nullopt;
    if (!freqHz || !sim.SetFrequency(*freqHz)) return fail("cannot set frequency");
    return true;
  }
  if (verb == "mode") {
    std::optional<std::uint8_t> filter;
    if (args.size() == 2) {
      auto number = ParseNumber<unsigned>(args[1]);
      if (!number || *number > 0xFF) return fail("bad filter");
      filter = static_cast<std::uint8_t>(*number);
    }
    if (args.empty() || args.size() > 2 || !sim.SetMode(args[0], filter)) return fail("cannot set mode");
    return true;
  }
  if (verb == "clar") {
    auto hz = !args.empty() && args.size() <= 2 ? ParseNumber<int>(args[0]) : std::nullopt;
    if (!hz || (args.size() == 2 && args[1] != "on" && args[1] != "off")) return fail("bad clarifier");
    sim.SetClarifier(*hz, args.size() == 2 && args[1] == "on");
    return true;
  }
  if (verb == "raw") {
    std::vector<std::uint8_t> bytes;
    for (const auto& word : args) {
      unsigned value = 0;
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
      if (ec != std::errc{} || end != word.data() + word.size() || value > 0xFF) return fail("bad byte");
      bytes.push_back(static_cast<std::uint8_t>(value));
    }
    sim.WriteRaw(bytes);
    return true;
  }
  return fail("unknown command");
}

int Run(RigSimulator& sim) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigset_t waiting;  // the mask ppoll waits with: stop signals let through only there
  sigprocmask(SIG_BLOCK, &blocked, &waiting);
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGTERM);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const auto kind = sim.Rig().Config().kind;
  std::string input;
  bool hungUp = false;
  while (!g_stopSignal) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                     {sim.MasterFd(), static_cast<short>(POLLIN | (sim.HasPendingOutput() ? POLLOUT : 0)), 0}};
    timespec pause{0, kHangUpRetryMs * 1'000'000L};
    const int ready = ::ppoll(fds, hungUp ? 1 : 2, hungUp ? &pause : nullptr, &waiting);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("tavro-rigsim: poll");
      return 1;
    }
    if (!hungUp) {
      const short events = fds[1].revents;
      if (events & POLLIN) sim.Pump();
      if (events & POLLOUT) sim.FlushOutput();
      for (const auto& command : sim.TakeReceived()) PrintLine(FormatReceivedLine(command, kind));
      hungUp = (events & (POLLHUP | POLLERR)) && !(events & POLLIN);
    } else {
      hungUp = false;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[1024];
      ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;  // end of standard input
      input.append(buf, static_cast<std::size_t>(n));
      for (std::size_t eol; (eol = input.find('\n')) != std::string::npos;) {
        std::string line = input.substr(0, eol);
        input.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!RunCommand(sim, line)) return 0;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage();
    return 0;
  }
  auto config = ParseArgs(argc, argv);
  if (!config) {
    Usage();
    return 2;
  }
  try {
    RigSimulator sim(*config);
    PrintLine("pty " + sim.SlavePath());
    return Run(sim);  // the simulator's destructor removes the link
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavro-rigsim: %s\n", e.what());
    return 1;
  }
}
