// A change at the read rig to the CAT port's own report of it: the time from the ICOM read rig's
// report put on its line until a program that turned auto-information on (AI2) has read the whole
// "FA…;" report on the terminal the bridge makes, with `tavro --headless` as its own process and
// a YAESU3 rig following. The report goes out with the fan-out, after its 10 ms wait: the median
// must stay within 1.05 times that floor.
//
//   bench_cat_port [--changes N]

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "bench_support.h"

namespace {

using namespace std::chrono_literals;
using namespace tavro::bench;
using tavro::rigsim::RigKind;

constexpr double kFloorMs = 10.0;
constexpr double kMedianLimit = 1.05;

// Reads the terminal until `wanted` has arrived whole or `bound` has passed.
bool ReadUntil(int fd, std::string& heard, const std::string& wanted, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (heard.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 250;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--changes") changes = std::max(1, std::atoi(argv[i + 1]));
  }
  try {
    Folder folder;
    const std::string link = folder.File("cat1");
    BridgeProcess bridge(RigKind::kIcom, RigKind::kYaesu3, {}, "[CatPort1]\nUse=1\nLink=" + link + "\n");
    if (!bridge.WaitUntilRelaying()) {
      std::printf("the bridge never relayed\n");
      return 1;
    }
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      std::printf("no CAT port at %s\n", link.c_str());
      return 1;
    }
    std::string heard;
    if (::write(fd, "AI2;AI;", 7) != 7 || !ReadUntil(fd, heard, "AI2;", 2s)) {
      std::printf("the CAT port did not take AI2\n");
      return 1;
    }
    std::vector<double> ms;
    int lost = 0;
    for (int i = 1; i <= changes; ++i) {
      heard.clear();
      const std::int64_t hz = 21'000'000 + i * 1'000;
      char wanted[32];
      std::snprintf(wanted, sizeof wanted, "FA%011lld;", static_cast<long long>(hz));
      const auto t0 = std::chrono::steady_clock::now();
      bridge.Reader().SetFrequency(hz);
      if (!ReadUntil(fd, heard, wanted, 2s)) {
        ++lost;
        continue;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      // The next change comes at a varying moment against the bridge's tick.
      std::this_thread::sleep_for(std::chrono::microseconds(5000 + (i * 1237) % 5000));
    }
    ::close(fd);
    if (ms.empty()) {
      std::printf("every change was lost\n");
      return 1;
    }
    const double median = Percentile(ms, 0.5);
    const bool pass = lost == 0 && median <= kMedianLimit * kFloorMs;
    std::printf("ICOM -> CAT port  changes %4zu  lost %d  min %6.2f ms  median %6.2f ms  p99 %6.2f ms  floor %5.2f ms"
                "  limit %5.2f ms  %s\n",
                ms.size(), lost, *std::min_element(ms.begin(), ms.end()), median, Percentile(ms, 0.99), kFloorMs,
                kMedianLimit * kFloorMs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
}
