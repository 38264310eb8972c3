// The network rig-control server of `tavro --headless`, measured from outside as a logging
// program sees it, with simulated radios on pseudo-terminals: an ICOM rig read as Rig 1 and a
// YAESU3 rig following as Rig 2.
//
// - "f" round trip on loopback: from sending the line until its answer is complete.
// - "F" to the follower: from sending the line until the follower's frequency command is complete.
//   A set on a quiet station (no rig has sent a byte for 10 ms) waits for neither the fan-out pause
//   nor a tick: shown for an ICOM and a YAESU3 follower beside the 10 ms design pause, against a
//   third of the old floor (that pause plus half a 5 ms tick).
// - The same two, and the relay latency between the rigs, while 16 clients each ask "f" every
//   10 ms (15 in the background and the measuring one).
//
//   bench_rigctl [--samples N]
// The program is looked for in ../bin beside this benchmark, or where TAVRO_BIN names it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

constexpr double kRoundTripLimitMs = 0.5;
constexpr double kDesignPauseMs = 10.0;
constexpr double kFloorMs = kDesignPauseMs + 5.0 / 2;
constexpr double kQuietSetLimitMs = kFloorMs / 3;
// Between a follower's command and the next set: every rig has been quiet for the design pause.
constexpr auto kQuietGap = std::chrono::milliseconds(12);
constexpr double kMedianLimit = 1.2;
constexpr int kLoadClients = 15;

// A port that was free a moment ago.
std::uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A blocking client with one line in flight at a time.
class Client {
 public:
  explicit Client(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { ::close(m_fd); }
  bool Ok() const { return m_ok; }
  // Sends `line` and reads until `lines` answer lines have arrived; empty on failure.
  std::optional<std::string> Ask(const std::string& line, int lines = 1) {
    if (::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return {};
    std::string answer;
    char c = 0;
    while (lines > 0) {
      if (::recv(m_fd, &c, 1, 0) != 1) return {};
      answer += c;
      if (c == '\n') --lines;
    }
    return answer;
  }

 private:
  int m_fd = -1;
  bool m_ok = false;
};

// Rig 1 an ICOM rig read, Rig 2 a YAESU3 (or `follower`) rig following, the server on a free
// loopback port.
class Bridge : public BridgeProcess {
 public:
  explicit Bridge(RigKind follower = RigKind::kYaesu3, std::uint16_t port = FreePort())
      : BridgeProcess(RigKind::kIcom, follower, {"--rigctl", std::to_string(port)}), m_port(port) {}
  std::uint16_t Port() const { return m_port; }

 private:
  std::uint16_t m_port;
};

bool Print(const char* name, const Latencies& latencies, double limit) {
  if (latencies.ms.empty()) {
    std::printf("%-34s no samples\n", name);
    return false;
  }
  const double median = Percentile(latencies.ms, 0.5);
  const bool pass = latencies.lost == 0 && median <= limit;
  std::printf("%-34s samples %4zu  lost %d  median %7.3f ms  p99 %7.3f ms  limit %6.3f ms  %s\n", name,
              latencies.ms.size(), latencies.lost, median, Percentile(latencies.ms, 0.99), limit,
              pass ? "PASS" : "FAIL");
  return pass;
}

bool MeasureRoundTrip(const char* name, Client& client, int samples) {
  Latencies latencies;
  for (int i = 0; i < samples; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!client.Ask("f\n")) {
      ++latencies.lost;
      continue;
    }
    latencies.ms.push_back(Millis(std::chrono::steady_clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::microseconds(500 + (i * 733) % 2'000));
  }
  return Print(name, latencies, kRoundTripLimitMs);
}

bool MeasureSetToFollower(const char* name, Bridge& bridge, Client& client, int samples, int base,
                          double limitMs = kMedianLimit * kFloorMs,
                          std::chrono::microseconds gap = std::chrono::milliseconds(5)) {
  const Latencies latencies = TimeToFollower(
      bridge.Follower(), samples,
      [&](int i) -> std::optional<std::int64_t> {
        const std::int64_t freqHz = 7'000'000 + (base + i) * 1'000;
        const auto answer = client.Ask("F " + std::to_string(freqHz) + "\n");
        if (!answer || *answer != "RPRT 0\n") return std::nullopt;
        return freqHz;
      },
      gap);
  return Print(name, latencies, limitMs);
}

// A set on a quiet station, with a bridge of its own for a follower of `kind`.
bool MeasureQuietSet(const char* name, RigKind kind, int samples) {
  Bridge bridge(kind);
  if (!bridge.WaitUntilRelaying()) {
    std::printf("%-34s the bridge never relayed\n", name);
    return false;
  }
  std::unique_ptr<Client> client;
  for (int attempt = 0; attempt < 100 && !(client && client->Ok()); ++attempt) {
    client = std::make_unique<Client>(bridge.Port());
    if (!client->Ok()) std::this_thread::sleep_for(50ms);
  }
  if (!client->Ok()) return false;
  return MeasureSetToFollower(name, bridge, *client, samples, 0, kQuietSetLimitMs, kQuietGap);
}

bool MeasureRelay(const char* name, Bridge& bridge, int samples) {
  const Latencies latencies = TimeToFollower(bridge.Follower(), samples, [&](int i) -> std::optional<std::int64_t> {
    const std::int64_t freqHz = 21'000'000 + i * 1'000;
    bridge.Reader().SetFrequency(freqHz);
    return freqHz;
  });
  return Print(name, latencies, kMedianLimit * kFloorMs);
}

}  // namespace

int main(int argc, char** argv) {
  int samples = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--samples") samples = std::max(1, std::atoi(argv[i + 1]));
  }
  std::printf("bridge: %s\n", ProgramPath().c_str());
  bool ok = true;
  try {
    Bridge bridge;
    if (!bridge.WaitUntilRelaying()) {
      std::printf("the bridge never relayed\n");
      return 1;
    }
    std::unique_ptr<Client> client;
    for (int attempt = 0; attempt < 100 && !(client && client->Ok()); ++attempt) {
      client = std::make_unique<Client>(bridge.Port());
      if (!client->Ok()) std::this_thread::sleep_for(50ms);
    }
    if (!client->Ok() || !client->Ask("\\chk_vfo\n")) {
      std::printf("cannot reach the server on port %u\n", bridge.Port());
      return 1;
    }
    std::printf("one client\n");
    ok = MeasureRoundTrip("  f round trip", *client, samples * 5) && ok;
    ok = MeasureSetToFollower("  F -> follower's command", bridge, *client, samples, 0) && ok;
    std::printf("a quiet station (design pause %.1f ms, old floor %.1f ms)\n", kDesignPauseMs, kFloorMs);
    ok = MeasureQuietSet("  F -> ICOM follower's command", RigKind::kIcom, samples) && ok;
    ok = MeasureQuietSet("  F -> YAESU3 follower's command", RigKind::kYaesu3, samples) && ok;

    std::atomic<bool> stop{false};
    std::atomic<long> answered{0};
    std::atomic<long> failed{0};
    std::vector<std::thread> load;
    for (int i = 0; i < kLoadClients; ++i) {
      load.emplace_back([&] {
        Client c(bridge.Port());
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
          if (c.Ok() && c.Ask("f\n")) ++answered;
          else ++failed;
          next += 10ms;
          std::this_thread::sleep_until(next);
        }
      });
    }
    std::this_thread::sleep_for(200ms);
    std::printf("16 clients, each asking f every 10 ms\n");
    ok = MeasureRoundTrip("  f round trip", *client, samples * 5) && ok;
    ok = MeasureSetToFollower("  F -> follower's command", bridge, *client, samples, samples) && ok;
    ok = MeasureRelay("  ICOM -> YAESU3 relay", bridge, samples) && ok;
    stop = true;
    for (auto& t : load) t.join();
    std::printf("  background answers %ld, failures %ld\n", answered.load(), failed.load());
    ok = ok && failed == 0;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
  return ok ? 0 : 1;
}
