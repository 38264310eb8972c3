/*
 * Runs a simulated radio in a poll loop on its own thread and lets other threads drive it. One
 * mutex guards the simulator, the command history, the read cursor and the stop flag. The loop
 * sleeps in poll without the mutex, so callers can get in, and an eventfd gets it out of poll when
 * state has changed. Commands decoded by the simulator are appended to the history, then waiters
 * are notified and the observer is called with the mutex released.
 */
#include "rigsim/rig_simulator_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tavro::rigsim {
namespace {

// How long to wait before looking at a line again once it has hung up, so a vanished peer costs
// no CPU.
constexpr int kHangUpRetryMs = 50;

}  // namespace

RigSimulatorThread::RigSimulatorThread(RigSimConfig config) : m_sim(std::move(config)) {
  m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

RigSimulatorThread::~RigSimulatorThread() {
  // The thread must be joined before the descriptor is closed, because Run() polls and reads it.
  Stop();
  ::close(m_wakeFd);
}

void RigSimulatorThread::Start() {
  std::lock_guard lock(m_mutex);
  // Stop() leaves the thread unjoinable, so a stopped simulator can be started again, while a
  // second Start() does nothing.
  if (m_thread.joinable()) return;
  m_stop = false;
  m_thread = std::thread([this] { Run(); });
}

void RigSimulatorThread::Stop() {
  {
    std::lock_guard lock(m_mutex);
    // The flag is set before the wake-up so the loop finds it on its next pass. The lock ends
    // before join(), since Run() needs the mutex to see the flag.
    m_stop = true;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
}

void RigSimulatorThread::Wake() {
  // An eventfd takes eight-byte values and adds them up, so several wake-ups before the next read
  // end in one.
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(m_wakeFd, &one, sizeof one);
}

void RigSimulatorThread::Run() {
  bool hungUp = false;
  for (;;) {
    bool wantWrite = false;
    {
      std::lock_guard lock(m_mutex);
      if (m_stop) return;
      // POLLOUT is requested only with output waiting; an idle writable line would otherwise end
      // poll at once and spin the loop.
      wantWrite = m_sim.HasPendingOutput();
    }
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0},
                     {m_sim.MasterFd(), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
    // poll reports a hang-up even when not asked for it, so during the pause the line is left out
    // of the set.
    const int ready = ::poll(fds, hungUp ? 1 : 2, hungUp ? kHangUpRetryMs : -1);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      // Reading sets the counter back to zero; left unread, it would end the next poll
      // immediately.
      std::uint64_t count = 0;
      [[maybe_unused]] auto n = ::read(m_wakeFd, &count, sizeof count);
    }
    if (hungUp) {
      hungUp = false;  // look at the line again after the pause
      continue;
    }
    const short events = fds[1].revents;
    std::vector<ReceivedCommand> fresh;
    // A copy is called after the lock ends, so an observer can use the locking getters and setters
    // without deadlock.
    std::function<void(const ReceivedCommand&)> observer;
    {
      std::lock_guard lock(m_mutex);
      if (events & POLLIN) m_sim.Pump();
      if (events & POLLOUT) m_sim.FlushOutput();
      fresh = m_sim.TakeReceived();
      if (!fresh.empty()) {
        m_history.insert(m_history.end(), fresh.begin(), fresh.end());
        observer = m_observer;
      }
    }
    if (!fresh.empty()) m_received.notify_all();
    if (observer) {
      for (const auto& command : fresh) observer(command);
    }
    // Input still readable after a hang-up is pumped first; the pause starts once none is
    // reported.
    if ((events & (POLLHUP | POLLERR)) && !(events & POLLIN)) hungUp = true;
  }
}

std::string RigSimulatorThread::LinkPath() const { return m_sim.LinkPath(); }

bool RigSimulatorThread::SetFrequency(std::int64_t freqHz) {
  bool ok;
  {
    std::lock_guard lock(m_mutex);
    ok = m_sim.SetFrequency(freqHz);
  }
  Wake();  // so a report the line could not take at once is written when it can
  return ok;
}

bool RigSimulatorThread::SetMode(std::string_view name, std::optional<std::uint8_t> filter) {
  bool ok;
  {
    std::lock_guard lock(m_mutex);
    ok = m_sim.SetMode(name, filter);
  }
  Wake();
  return ok;
}

void RigSimulatorThread::SetClarifier(int clarifierHz, bool transmitToo) {
  std::lock_guard lock(m_mutex);
  m_sim.SetClarifier(clarifierHz, transmitToo);
}

void RigSimulatorThread::WriteRaw(std::span<const std::uint8_t> bytes) {
  {
    std::lock_guard lock(m_mutex);
    m_sim.WriteRaw(bytes);
  }
  Wake();
}

std::int64_t RigSimulatorThread::FrequencyHz() const {
  std::lock_guard lock(m_mutex);
  return m_sim.Rig().FrequencyHz();
}

std::string RigSimulatorThread::Mode() const {
  std::lock_guard lock(m_mutex);
  return m_sim.Rig().Mode();
}

std::optional<std::uint8_t> RigSimulatorThread::Filter() const {
  std::lock_guard lock(m_mutex);
  return m_sim.Rig().Filter();
}

int RigSimulatorThread::ClarifierHz() const {
  std::lock_guard lock(m_mutex);
  return m_sim.Rig().ClarifierHz();
}

bool RigSimulatorThread::ClarifierTx() const {
  std::lock_guard lock(m_mutex);
  return m_sim.Rig().ClarifierTx();
}

std::vector<ReceivedCommand> RigSimulatorThread::Commands() const {
  std::lock_guard lock(m_mutex);
  return m_history;
}

std::optional<ReceivedCommand> RigSimulatorThread::WaitForCommand(
    const Predicate& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(m_mutex);
  for (;;) {
    while (m_cursor < m_history.size()) {
      // The cursor is shared by all waiters and moves before the test. The predicate runs under
      // the mutex, so it must not call back into this object.
      const ReceivedCommand& command = m_history[m_cursor++];
      if (predicate(command)) return command;
    }
    // A command recorded just as time runs out is still tested, because a time-out with unread
    // history goes round again.
    if (m_received.wait_until(lock, deadline) == std::cv_status::timeout &&
        m_cursor >= m_history.size()) {
      return std::nullopt;
    }
  }
}

std::optional<ReceivedCommand> RigSimulatorThread::WaitForCommand(
    const std::string& text, std::chrono::milliseconds timeout) {
  return WaitForCommand([&](const ReceivedCommand& c) { return c.text == text; }, timeout);
}

void RigSimulatorThread::SkipReceived() {
  std::lock_guard lock(m_mutex);
  m_cursor = m_history.size();
}

void RigSimulatorThread::SetObserver(std::function<void(const ReceivedCommand&)> observer) {
  std::lock_guard lock(m_mutex);
  m_observer = std::move(observer);
}

}  // namespace tavro::rigsim
