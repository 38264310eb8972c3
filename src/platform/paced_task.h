#pragma once
// A run of protocol steps that waits out its pauses on the event loop instead of sleeping in it.
// A step that must leave a rig a moment writes `co_await Pause(pacer, 10ms)`; the event loop
// serves the window, the network clients and the loggers meanwhile, and the run goes on where it
// stopped. The bytes and the pauses between them come out in the same order as a blocking run.

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

#include "platform/timers.h"

namespace tavro {

// A coroutine that does nothing until it is started or awaited, then runs up to its first pause;
// when it ends it resumes whoever awaited it. A Task owns its frame: destroying one that has not
// ended abandons it, and with it every Task it was awaiting.
class [[nodiscard]] Task {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    std::function<void()> onDone;  // only for a task that was started rather than awaited

    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
        promise_type& p = self.promise();
        if (p.continuation) return p.continuation;
        if (p.onDone) {
          // The callback may destroy this task; the frame is suspended here, so that is allowed,
          // and nothing of it is touched afterwards.
          std::function<void()> done = std::move(p.onDone);
          done();
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // The protocol steps report failures by their results; an exception here has no one to catch it.
    void unhandled_exception() noexcept { std::terminate(); }
  };

  Task() = default;
  Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  // Runs the task up to its first pause; `onDone` is called when it ends, which may be before
  // Start returns. A task is started once, or awaited once, never both.
  void Start(std::function<void()> onDone) {
    if (!m_handle) return;
    m_handle.promise().onDone = std::move(onDone);
    m_handle.resume();
  }
  bool Done() const { return !m_handle || m_handle.done(); }
  // Abandons the task where it stands.
  void Reset() {
    if (m_handle) std::exchange(m_handle, {}).destroy();
  }

  // Awaiting a task runs it and continues after its end.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    m_handle.promise().continuation = awaiting;
    return m_handle;
  }
  void await_resume() const noexcept {}

 private:
  explicit Task(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
  std::coroutine_handle<promise_type> m_handle;
};

// Where a task waits out a pause. One pause is pending at a time.
class IPacer {
 public:
  virtual ~IPacer() = default;
  // Calls `resume` once, `duration` from now, on the event loop's thread.
  virtual void After(std::chrono::milliseconds duration, std::function<void()> resume) = 0;
  // Drops the pending call, if any: whatever it would have resumed is being abandoned.
  virtual void Cancel() = 0;
};

struct PauseAwaiter {
  IPacer& pacer;
  std::chrono::milliseconds duration;
  bool await_ready() const noexcept { return duration.count() <= 0; }
  void await_suspend(std::coroutine_handle<> self) {
    pacer.After(duration, [self] { self.resume(); });
  }
  void await_resume() const noexcept {}
};

// `co_await Pause(pacer, d)`: goes on at once for a pause of zero or less.
inline PauseAwaiter Pause(IPacer& pacer, std::chrono::milliseconds duration) { return {pacer, duration}; }

// The pacer of the running program: a one-shot use of a numbered timer of the timer seam.
class TimerPacer final : public IPacer {
 public:
  TimerPacer(ITimerService& timers, int timerId) : m_timers(timers), m_timerId(timerId) {}
  ~TimerPacer() override { Cancel(); }
  TimerPacer(const TimerPacer&) = delete;
  TimerPacer& operator=(const TimerPacer&) = delete;

  void After(std::chrono::milliseconds duration, std::function<void()> resume) override {
    m_resume = std::move(resume);
    m_timers.SetTimer(m_timerId, duration, [this](int) { Fire(); });
  }
  void Cancel() override {
    m_resume = nullptr;
    m_timers.KillTimer(m_timerId);
  }

 private:
  void Fire() {
    // Taken out first: the resumed task usually asks for its next pause from inside this call.
    std::function<void()> resume = std::move(m_resume);
    m_resume = nullptr;
    m_timers.KillTimer(m_timerId);
    if (resume) resume();
  }

  ITimerService& m_timers;
  int m_timerId;
  std::function<void()> m_resume;
};

}  // namespace tavro
