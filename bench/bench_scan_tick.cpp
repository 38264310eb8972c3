// Cost of one memory-scan tick: a step within a segment that the panel shows and hands to the
// rig link, then the poll tick that sends it to two in-memory rigs (ICOM and YAESU3). The same
// poll tick fed with ready-made texts is the baseline, so the scan's own share is the difference.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "memories/memory_scan.h"
#include "protocols/rig_dialects.h"
#include "riglink/poll_cycle.h"

#include "bench_in_memory.h"

namespace tavro {
namespace {

using bench::NoTitle;
using bench::NoWaitClock;
using bench::SinkPorts;

// Keeps the one timer the scan arms, so the benchmark can fire it.
class HeldTimers final : public ITimerService {
 public:
  void SetTimer(int id, std::chrono::milliseconds, Handler handler) override {
    if (id == kScanTimerId) scanTick = std::move(handler);
  }
  void KillTimer(int id) override {
    if (id == kScanTimerId) scanTick = nullptr;
  }
  bool IsRunning(int id) const override { return id == kScanTimerId && scanTick != nullptr; }
  // The tick arms its own timer again, so it runs from a copy.
  void Fire() {
    Handler tick = scanTick;
    tick(kScanTimerId);
  }
  Handler scanTick;
};


// The panel as the scan drives it: the display form of the panel frequency, handed to the rig
// link when it changed, as the real panel does.
class BenchPanel final : public IScanPanel {
 public:
  explicit BenchPanel(RigLinkState& link) : m_link(link) { controls.continuous = true; }
  MemoryScanControls controls;

  const MemoryScanControls& Controls() const override { return controls; }
  Freq10Hz Step10Hz() const override { return 1; }  // 10 Hz: a long segment
  std::chrono::milliseconds StepInterval(Freq10Hz) const override { return std::chrono::milliseconds(5); }
  void SetStepSource(StepSource) override {}
  Freq10Hz PanelFreq() const override { return m_freq; }
  void SetPanelFreq(Freq10Hz freq10Hz) override { m_freq = freq10Hz; }
  void RefreshFrequency() override {
    const std::string text = FrequencyDisplayText(m_freq);
    if (m_display == text) return;
    m_display = text;
    m_link.currentFreq = m_display;
  }

 private:
  RigLinkState& m_link;
  Freq10Hz m_freq = kStartFreq10Hz;
  std::string m_display = FrequencyDisplayText(kStartFreq10Hz);
};

// Rig 1 (ICOM) and Rig 2 (YAESU3) follow the panel; nothing is read.
struct ScanBridge {
  ScanBridge() {
    rows[0].use = true;
    rows[1].use = true;
    rows[1].kind = kKindYaesu3;
    state.pageBusy = false;
    panel.controls.captions[0] = "   28.000000";
    panel.controls.captions[1] = "   29.700000";
    panel.controls.ticked[0] = panel.controls.ticked[1] = true;
  }
  std::array<RigRow, kRigCount> rows{};
  HamlogGroup hamlog;
  RigLinkState state;
  SinkPorts ports;
  NoWaitClock clock;
  bench::NoWaitPacer pacer;
  HeldTimers timers;
  IdlePanelLink panelLink;
  AbsentHamlogLink hamlogLink;
  NoTitle title;
  RigLinkEnvironment env{rows, state, panelLink};
  RigDialects dialects{ports, pacer, env};
  PollCycle cycle{PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panelLink, title, clock, timers, pacer}};
  BenchPanel panel{state};
  MemoryBands bands;
  MemoryScan scan{panel, bands, timers};
};

// The scan tick alone: one 10 Hz step within the 10 m segment, shown and handed on.
void BM_ScanTickStep(benchmark::State& s) {
  ScanBridge b;
  b.scan.OnScanButton();
  for (auto _ : s) b.timers.Fire();
  if (b.scan.State() != ScanState::Scanning) s.SkipWithError("the scan stopped");
}
BENCHMARK(BM_ScanTickStep);

// A scan tick and the poll tick that relays it to both rigs.
void BM_ScanTickWithFanOut(benchmark::State& s) {
  ScanBridge b;
  b.scan.OnScanButton();
  b.cycle.PollTick();
  const std::int64_t before = b.ports.written;
  std::int64_t ticks = 0;
  for (auto _ : s) {
    b.timers.Fire();
    b.cycle.PollTick();
    ++ticks;
  }
  if (b.ports.written == before) s.SkipWithError("the scan's steps did not reach the rigs");
  s.counters["bytes/tick"] =
      benchmark::Counter(static_cast<double>(b.ports.written - before) / static_cast<double>(ticks));
}
BENCHMARK(BM_ScanTickWithFanOut);

// Baseline: the same relay of a new panel text each tick, without the scan.
void BM_PanelTextFanOut(benchmark::State& s) {
  ScanBridge b;
  const std::string texts[2] = {"   28.000010", "   28.000020"};
  std::size_t n = 0;
  for (auto _ : s) {
    b.state.currentFreq = texts[n++ & 1];
    b.cycle.PollTick();
  }
  if (b.ports.written == 0) s.SkipWithError("the texts did not reach the rigs");
}
BENCHMARK(BM_PanelTextFanOut);

}  // namespace
}  // namespace tavro

BENCHMARK_MAIN();
