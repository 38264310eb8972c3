// The remote panel's costs: a dial step travelling through the bridge to a follower's complete
// command on a pseudo-terminal, and one drag move of the dial widget with its repaint.
//
// Dial step: the bridge runs in this process as `tavro --headless` runs it, with a simulated
// ICOM rig read as Rig 1 and a simulated ICOM or YAESU3 rig following as Rig 2. Each iteration
// turns the dial one step on a quiet station and waits for the follower's command. Reported:
// median and p99 in ms beside the 10 ms design pause, the old floor (that pause plus half a 5 ms
// tick, which every step used to wait) and the limit, a third of the old floor.
// Drag move: a 200x200 dial widget on the offscreen platform; each iteration is one mouse move
// that turns the knob, and the repaint it makes. The aim is a median under 1 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_panel --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "qt/headless.h"
#include "panel/remote_panel.h"
#include "platform/message_box.h"
#include "bench_stats.h"
#include "rigsim/rig_simulator_thread.h"
#include "support/fakes.h"
#include "qt/jog_dial_widget.h"

namespace {

using tavro::bench::Percentile;

using namespace std::chrono_literals;
using tavro::rigsim::RigKind;
using tavro::rigsim::RigSimConfig;
using tavro::rigsim::RigSimulatorThread;
using Millis = std::chrono::duration<double, std::milli>;

constexpr double kDesignPauseMs = 10.0;
// The old floor of a step: the whole fan-out pause plus half a 5 ms tick. A step on a quiet station
// waits for neither, so its goal is a third of that.
constexpr double kFloorMs = kDesignPauseMs + 5.0 / 2;
constexpr double kQuietLimitMs = kFloorMs / 3;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_panel";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

RigSimConfig Sim(RigKind kind, std::int64_t freqHz, const std::string& link) {
  RigSimConfig c;
  c.kind = kind;
  c.freqHz = freqHz;
  c.mode = "USB";
  c.linkPath = link;
  return c;
}

// Runs the event loop (so the poll timer ticks) until `done` or `bound`.
template <typename Done>
bool Pump(Done done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// range(0): the follower's kind (0 ICOM, 3 YAESU3).
void BM_DialStepToFollowerCommand(benchmark::State& state) {
  const auto followerKind = static_cast<RigKind>(state.range(0));
  App();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tavro-bench-panel-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    RigSimulatorThread reader(Sim(RigKind::kIcom, 14'000'000, (folder / "rig1").string()));
    RigSimulatorThread follower(Sim(followerKind, 14'000'000, (folder / "rig2").string()));
    reader.Start();
    follower.Start();
    const std::string settings = (folder / "tavro.ini").string();
    std::ofstream(settings) << "[Ports]\nCOM1=" << reader.LinkPath() << "\nCOM2=" << follower.LinkPath()
                            << "\n[Rig1]\nUse=1\nRead=1\nMaker=0\nCom=0\n[Rig2]\nUse=1\nRead=0\nMaker="
                            << state.range(0) << "\nCom=1\n";
    tavro::StderrMessageBox messages;
    tavro::HeadlessBridge bridge(settings, messages, [](const std::string&) {});
    bridge.Start();
    tavro::CMyProjectDlg& panel = bridge.Panel();
    // The opened read rig is asked for its state first; a step taken before the panel shows its
    // answer would be overruled by it, as the rig's own state should be, and count as lost.
    Pump([&] { return reader.WaitForCommand("read-mode", 0ms).has_value() && panel.PanelFreq() * 10 == reader.FrequencyHz(); }, 2s);
    Pump([] { return false; }, 12ms);

    std::vector<double> latencies;
    int lost = 0;
    int direction = 1;
    for (auto _ : state) {
      follower.SkipReceived();
      const auto before = std::chrono::steady_clock::now();
      panel.Dial().TuneBySteps(direction);
      const tavro::Freq10Hz freq = panel.PanelFreq();
      direction = -direction;
      const std::string expected = "set-freq " + std::to_string(freq * 10);
      std::optional<tavro::rigsim::ReceivedCommand> got;
      Pump([&] { return (got = follower.WaitForCommand(expected, 0ms)).has_value(); }, 2s);
      if (!got) {
        ++lost;
        state.SetIterationTime(2.0);
        continue;
      }
      const double ms = Millis(got->at - before).count();
      latencies.push_back(ms);
      state.SetIterationTime(ms / 1000.0);
      // Let the bridge settle until every rig has been quiet for the design pause, then vary the
      // moment of the next step: it waits a spread fraction of a tick without the event loop running.
      Pump([] { return false; }, 12ms);
      std::this_thread::sleep_for(std::chrono::microseconds((latencies.size() * 1'379) % 5'000));
    }
    bridge.Stop();
    if (!latencies.empty()) {
      const double median = Percentile(latencies, 0.5);
      state.counters["median_ms"] = median;
      state.counters["p99_ms"] = Percentile(latencies, 0.99);
      state.counters["design_pause_ms"] = kDesignPauseMs;
      state.counters["old_floor_ms"] = kFloorMs;
      state.counters["limit_ms"] = kQuietLimitMs;
      state.counters["within_limit"] = median <= kQuietLimitMs ? 1 : 0;
    }
    state.counters["lost"] = lost;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_DialStepToFollowerCommand)->Arg(0)->Arg(3)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DialDragMoveWithRepaint(benchmark::State& state) {
  App();
  tavro::testing::FakeTimers timers;
  tavro::CMyProjectDlg panel(timers);
  panel.Initialize();
  tavro::JogDialWidget widget(panel);
  widget.resize(200, 200);
  widget.show();
  // Paints reach a window only once the platform has exposed it.
  Pump([&widget] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }, 5s);
  const auto send = [&widget](QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  };
  // Counts the paints, to show that every move did repaint.
  struct PaintCounter final : QObject {
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  widget.installEventFilter(&counter);
  send(QEvent::MouseButtonPress, QPointF(100, 20));
  // Round and round the ring, 2 degrees a move, as a steady hand at 60 moves a second would.
  double degrees = 90;
  std::vector<double> times;
  for (auto _ : state) {
    degrees -= 2;
    const double rad = degrees * std::numbers::pi / 180;
    const QPointF at(100 + 70 * std::cos(rad), 100 - 70 * std::sin(rad));
    const auto t0 = std::chrono::steady_clock::now();
    send(QEvent::MouseMove, at);
    times.push_back(Millis(std::chrono::steady_clock::now() - t0).count());
  }
  send(QEvent::MouseButtonRelease, QPointF(100, 20));
  state.counters["paints_per_move"] = times.empty() ? 0.0 : static_cast<double>(counter.paints) / times.size();
  if (!times.empty()) {
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["within_1ms"] = Percentile(times, 0.5) < 1.0 ? 1 : 0;
  }
  panel.Destroy();
}
BENCHMARK(BM_DialDragMoveWithRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
