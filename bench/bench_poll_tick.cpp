// Cost of one poll tick with the real dialects on in-memory ports: a tick without news (the case
// that runs every 5 ms) and a tick whose news goes out to two following rigs.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "protocols/rig_dialects.h"
#include "riglink/poll_cycle.h"

namespace tavro {
namespace {

// Ports that hold whatever the benchmark queues and swallow what is written, so the tick itself
// is measured and not a recording fake.
class SinkPorts final : public IRigPorts {
 public:
  bool OpenPort(int) override { return true; }
  void ClosePort(int) override {}
  DeviceHandle ReadHandle(int) const override { return kNoDeviceHandle; }
  bool IsOpen(int slot) const override { return slot < kRigCount; }
  int BytesWaiting(int slot) override { return slot == 0 ? static_cast<int>(m_in.size() - m_pos) : 0; }
  ByteRead ReadByte(int) override {
    return m_pos < m_in.size() ? ByteRead::Got(m_in[m_pos++]) : ByteRead::None();
  }
  int WriteByte(int, std::uint8_t) override {
    ++written;
    return 0;
  }
  void PurgeReceive(int) override {}
  void PurgeAll(int) override {}
  void Serve(const std::vector<std::uint8_t>& frame) {
    m_in = frame;
    m_pos = 0;
  }
  std::int64_t written = 0;

 private:
  std::vector<std::uint8_t> m_in;
  std::size_t m_pos = 0;
};

class NoWaitClock final : public IClock {
 public:
  TimePoint Now() const override { return {}; }
  void Sleep(std::chrono::milliseconds) override {}
};

class NoTimers final : public ITimerService {
 public:
  void SetTimer(int, std::chrono::milliseconds, Handler) override {}
  void KillTimer(int) override {}
  bool IsRunning(int) const override { return false; }
};

class NoTitle final : public ITitleSink {
 public:
  void SetTitle(const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
};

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
  NoTimers timers;
  IdlePanelLink panel;
  AbsentHamlogLink hamlogLink;
  NoTitle title;
  RigLinkEnvironment env{rows, state, panel};
  RigDialects dialects{ports, clock, env};
  PollCycle cycle{PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panel, title, clock, timers}};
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
