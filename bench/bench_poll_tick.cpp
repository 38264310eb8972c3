// Cost of one poll tick with the real dialects on in-memory ports: a tick without news (the case
// that runs every 5 ms) and a tick whose news goes out to two following rigs.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "protocols/rig_dialects.h"
#include "riglink/poll_cycle.h"

#include "bench_in_memory.h"

namespace tavro {
namespace {

using bench::NoTimers;
using bench::NoTitle;
using bench::NoWaitClock;
using bench::SinkPorts;

// Rig 1 (ICOM) is read, Rig 2 and Rig 3 (ICOM and YAESU3) follow.
struct Bridge {
  Bridge() {
    for (RigRow& row : rows) row.use = true;
    rows[0].read = true;
    rows[2].kind = kKindYaesu3;
    state.pageBusy = false;
  }
  std::array<RigRow, kRigCount> rows{};
  HamlogGroup hamlog;
  RigLinkState state;
  SinkPorts ports;
  NoWaitClock clock;
  bench::NoWaitPacer pacer;
  NoTimers timers;
  IdlePanelLink panel;
  AbsentHamlogLink hamlogLink;
  NoTitle title;
  RigLinkEnvironment env{rows, state, panel};
  RigDialects dialects{ports, pacer, env};
  PollCycle cycle{PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panel, title, clock, timers, pacer}};
};

void BM_PollTickNoNews(benchmark::State& s) {
  Bridge b;
  for (auto _ : s) b.cycle.PollTick();
  if (b.ports.written != 0) s.SkipWithError("a tick without news wrote to a rig");
}
BENCHMARK(BM_PollTickNoNews);

// Every tick the read rig reports a new frequency (14.074000 and 14.075000 in turn), which goes
// out to both followers, the panel and the title.
void BM_PollTickNewsToTwoRigs(benchmark::State& s) {
  Bridge b;
  const std::vector<std::uint8_t> frames[2] = {
      {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD},
      {0xFE, 0xFE, 0x00, 0x6E, 0x00, 0x00, 0x50, 0x07, 0x14, 0x00, 0xFD}};
  std::size_t n = 0;
  for (auto _ : s) {
    b.ports.Serve(frames[n++ & 1]);
    b.cycle.PollTick();
  }
  if (b.state.lastFreq[1].empty() || b.state.lastFreq[2].empty()) s.SkipWithError("news was not relayed");
  s.counters["bytes/tick"] = benchmark::Counter(static_cast<double>(b.ports.written) / static_cast<double>(n));
}
BENCHMARK(BM_PollTickNewsToTwoRigs);

}  // namespace
}  // namespace tavro

BENCHMARK_MAIN();
