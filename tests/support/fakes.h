#pragma once
// Fakes shared by the suites: a clock that only moves when told, timers and a readable watch that
// fire on demand, a message box that records.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/readable_watch.h"
#include "platform/timers.h"

namespace tavro::testing {

class FakeClock final : public IClock {
 public:
  TimePoint Now() const override { return m_now; }
  // Sleeping advances the fake time and is remembered, so tests can assert the protocol's waits.
  void Sleep(std::chrono::milliseconds duration) override {
    sleeps.push_back(duration);
    m_now += duration;
  }
  void Advance(std::chrono::milliseconds duration) { m_now += duration; }
  std::chrono::milliseconds TotalSlept() const {
    std::chrono::milliseconds total{0};
    for (auto d : sleeps) total += d;
    return total;
  }

  std::vector<std::chrono::milliseconds> sleeps;

 private:
  TimePoint m_now{};
};

class FakeTimers final : public ITimerService {
 public:
  struct Timer {
    std::chrono::milliseconds period;
    Handler handler;
  };
  void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) override {
    timers[timerId] = Timer{period, std::move(handler)};
    ++starts[timerId];
  }
  void KillTimer(int timerId) override {
    if (timers.erase(timerId) > 0) ++kills[timerId];
  }
  bool IsRunning(int timerId) const override { return timers.count(timerId) > 0; }
  // Fires a running timer once; returns false when it does not run.
  bool Fire(int timerId) {
    auto it = timers.find(timerId);
    if (it == timers.end()) return false;
    Handler handler = it->second.handler;  // the handler may replace or kill its own timer
    handler(timerId);
    return true;
  }

  std::map<int, Timer> timers;
  std::map<int, int> starts;
  std::map<int, int> kills;
};

// Timers that keep time with a FakeClock: RunFor moves the clock on and fires, in time order, every
// timer whose moment comes (ties in the order they were set or last fired), a periodic one again
// every period.
// Where FakeTimers shows that a timer runs, this shows how often it fires.
class ClockedTimers final : public ITimerService {
 public:
  explicit ClockedTimers(FakeClock& clock) : m_clock(clock) {}

  void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) override {
    m_timers[timerId] = Timer{period, m_clock.Now() + period, ++m_sequence, std::move(handler)};
  }
  void KillTimer(int timerId) override { m_timers.erase(timerId); }
  bool IsRunning(int timerId) const override { return m_timers.count(timerId) > 0; }

  // Moves the clock `span` on, firing what falls due on the way; false when timers kept firing
  // at one moment without end (a zero-period timer that never replaces itself).
  bool RunFor(std::chrono::milliseconds span) {
    const IClock::TimePoint end = m_clock.Now() + span;
    for (int fired = 0; fired < kMaxFires; ++fired) {
      auto next = m_timers.end();
      for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        const Timer& t = it->second;
        if (t.due > end) continue;
        if (next == m_timers.end() || t.due < next->second.due ||
            (t.due == next->second.due && t.sequence < next->second.sequence))
          next = it;
      }
      if (next == m_timers.end()) {
        MoveTo(end);
        return true;
      }
      MoveTo(next->second.due);
      const int id = next->first;
      Handler handler = next->second.handler;  // the handler may replace or kill its own timer
      next->second.due += next->second.period;
      next->second.sequence = ++m_sequence;
      handler(id);
    }
    return false;
  }

 private:
  static constexpr int kMaxFires = 1'000'000;
  struct Timer {
    std::chrono::milliseconds period;
    IClock::TimePoint due;
    std::uint64_t sequence;
    Handler handler;
  };
  void MoveTo(IClock::TimePoint when) {
    m_clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(when - m_clock.Now()));
  }

  FakeClock& m_clock;
  std::map<int, Timer> m_timers;
  std::uint64_t m_sequence = 0;
};

// The event loop's watch on a device, fired by the test as if input had arrived.
class FakeReadableWatch final : public IReadableWatch {
 public:
  void Watch(DeviceHandle device, Handler onReadable) override {
    watched = device;
    handler = std::move(onReadable);
    ++watches;
  }
  void Stop() override {
    if (watched == kNoDeviceHandle) return;
    ++stops;
    if (onStop) onStop(watched);
    watched = kNoDeviceHandle;
  }
  bool Watching() const { return watched != kNoDeviceHandle; }
  // Calls the handler as the event loop would; false when nothing is watched.
  bool Fire() {
    if (!Watching()) return false;
    Handler h = handler;  // the handler may stop or replace the watch
    h();
    return true;
  }

  DeviceHandle watched = kNoDeviceHandle;
  Handler handler;
  std::function<void(DeviceHandle)> onStop;  // sees the handle as a watch on it ends
  int watches = 0;
  int stops = 0;
};

// Fails the running test with the box's caption and text (support/unexpected_box.cpp, where
// GoogleTest is; the benchmarks and fuzz harnesses that share these fakes never show a box).
void FailOnUnexpectedBox(const std::string& text, const std::string& caption);

// Whether a test means to meet message boxes.
enum class Boxes { Expected, Unexpected };

// Never blocks, so no test can wait on a box. A test that provokes boxes expects them and checks
// `messages`; a test that expects none fails at a box, with its text, rather than later on
// whatever the box's cause left undone.
class RecordingMessageBox final : public IMessageBox {
 public:
  struct Message {
    std::string text;  // what a window's box shows
    std::string caption;
    MessageIcon icon;
    std::string console;  // what standard error would get instead; the text when not given apart
  };
  explicit RecordingMessageBox(Boxes boxes = Boxes::Unexpected) : m_boxes(boxes) {}
  void Expect(Boxes boxes) { m_boxes = boxes; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
    if (m_boxes == Boxes::Unexpected) FailOnUnexpectedBox(text, caption);
    messages.push_back({text, caption, icon, text});
  }
  void ShowMessage(const OperatorMessage& message, const std::string& caption, MessageIcon icon) override {
    Show(message.window, caption, icon);
    messages.back().console = message.console;
  }
  std::vector<Message> messages;

 private:
  Boxes m_boxes;
};

}  // namespace tavro::testing
