#pragma once
// A poll cycle on fake rigs, a fake clock and fake timers, shared by the suites that drive it.
// The tick's pauses are awaited on a real pacer over the fake timers; RunTick and FirePollTimer
// play the event loop and run them out, each on the fake clock (so `clock.sleeps` lists them in
// order) and as a "sleep<ms>" mark in the fake rigs' trace, between the bytes.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/paced_task.h"
#include "protocols/rig_dialects.h"
#include "riglink/poll_cycle.h"
#include "riglink/window_title.h"
#include "support/fake_rig_ports.h"
#include "support/fakes.h"

namespace tavro::testing {

// Keeps every title as the window would show it.
class RecordingTitle final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override {
    titles.push_back(FormatTitle(mode, freq));
  }
  std::vector<std::string> titles;
};

class PollCycleFixture : public ::testing::Test {
 protected:
  PollCycleFixture() { state.pageBusy = false; }

  RigRow& UseRig(int r, int kind, bool read = false) {
    RigRow& row = rows[static_cast<std::size_t>(r)];
    row.use = true;
    row.read = read;
    row.kind = kind;
    ports.OpenPort(r);
    return row;
  }

  PollCycleLinks Links(IRigDialects& dialects, IPanelLink& panel, IHamlogLink& hamlogLink,
                       IReadableWatch* readable = nullptr) {
    return PollCycleLinks{rows, hamlog, state, ports, dialects, hamlogLink, panel, title, clock, timers, pacer,
                          readable};
  }

  // Runs the pending pauses out, one after the other, as the event loop would.
  void FinishPauses() {
    for (int guard = 0; guard < 10000 && timers.IsRunning(kPauseTimerId); ++guard) {
      const auto pause = timers.timers[kPauseTimerId].period;
      ports.rig.Mark("sleep" + std::to_string(pause.count()));
      clock.Sleep(pause);
      timers.Fire(kPauseTimerId);
    }
  }
  // One whole tick, pauses included.
  void RunTick(PollCycle& cycle) {
    cycle.PollTick();
    FinishPauses();
  }
  // The poll timer fires and its tick runs to its end; false when the timer does not run.
  bool FirePollTimer() {
    const bool fired = timers.Fire(kPollTimerId);
    FinishPauses();
    return fired;
  }

  std::array<RigRow, kRigCount> rows{};
  HamlogGroup hamlog;
  RigLinkState state;
  FakeRigPorts ports;
  FakeClock clock;
  FakeTimers timers;
  TimerPacer pacer{timers, kPauseTimerId};
  RecordingTitle title;
};

// The same with the real dialects behind the fake rigs, a panel of type `Panel` and no HAMLOG;
// `Watched` gives the cycle a fake watch on the read rig's port.
template <typename Panel = IdlePanelLink, bool Watched = false>
class WiredPollCycleFixture : public PollCycleFixture {
 protected:
  void RunTick() { PollCycleFixture::RunTick(cycle); }

  FakeReadableWatch watch;
  Panel panel;
  AbsentHamlogLink hamlogLink;
  RigLinkEnvironment env{rows, state, panel};
  RigDialects dialects{ports, pacer, env};
  PollCycle cycle{Links(dialects, panel, hamlogLink, Watched ? &watch : nullptr)};
};

}  // namespace tavro::testing
