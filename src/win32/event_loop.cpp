/*
 * Runs the handlers for signalled handles, window messages and timers on the thread that calls
 * Run. Each pass builds the wait list anew with the quit event at index 0, sleeps until something
 * is signalled or the nearest timer is due, then calls at most one handle's handler, dispatches
 * the queued messages and fires the due timers. Handlers may add or remove watches and timers, so
 * a callback is copied before it is called. ModalScope drives FireDueTimers from a thread timer
 * while another message loop has control, so that method can be entered again from inside a
 * callback.
 */
#include "win32/event_loop.h"

#include <algorithm>

namespace tavro::win32 {

namespace {
// MsgWaitForMultipleObjectsEx takes 63 handles besides the message queue; the quit event is one.
constexpr std::size_t kMaxWatched = 60;
}  // namespace

// A manual-reset event: the request stays visible to each later QuitRequested check, where an
// auto-reset one would be used up by the first wait.
EventLoop::EventLoop() : m_quit(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

EventLoop::~EventLoop() { ::CloseHandle(m_quit); }

void EventLoop::Quit() { ::SetEvent(m_quit); }

bool EventLoop::QuitRequested() const { return ::WaitForSingleObject(m_quit, 0) == WAIT_OBJECT_0; }

bool EventLoop::WatchHandle(HANDLE handle, Callback onSignalled) {
  // Removing the old watch first keeps a handle listed once and lets it be renewed even with 60
  // watched.
  UnwatchHandle(handle);
  if (m_handles.size() >= kMaxWatched) return false;
  m_handles.emplace_back(handle, std::move(onSignalled));
  return true;
}

void EventLoop::UnwatchHandle(HANDLE handle) {
  m_handles.erase(std::remove_if(m_handles.begin(), m_handles.end(), [handle](const auto& h) { return h.first == handle; }),
                  m_handles.end());
}

int EventLoop::AddTimer(std::chrono::milliseconds period, Callback onTick) {
  const int id = m_nextTimerId++;
  // A zero period would leave the timer due on every pass, and the loop would never sleep.
  if (period < std::chrono::milliseconds(1)) period = std::chrono::milliseconds(1);
  m_timers[id] = Timer{period, Clock::now() + period, std::move(onTick)};
  return id;
}

void EventLoop::RemoveTimer(int id) { m_timers.erase(id); }

DWORD EventLoop::MillisecondsToNextTimer() const {
  if (m_timers.empty()) return INFINITE;
  auto next = Clock::time_point::max();
  for (const auto& [id, timer] : m_timers) next = std::min(next, timer.due);
  // Rounded up: with 4.2 ms left the wait is 5 ms, while 4 would wake the loop with nothing due
  // yet. An overdue timer gives 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

void EventLoop::FireDueTimers() {
  const auto now = Clock::now();
  // Ids first: a handler may add or remove timers, its own included.
  std::vector<int> due;
  for (const auto& [id, timer] : m_timers) {
    if (timer.due <= now) due.push_back(id);
  }
  for (int id : due) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) continue;
    Timer& timer = it->second;
    timer.due += timer.period;
    // With a 5 ms period and a due time of 100, firing at 103 makes 105 next and keeps the rhythm;
    // firing at 117 finds 105 already past and moves on to 122.
    if (timer.due <= now) timer.due = now + timer.period;
    // The callback is still on the stack, below a modal loop whose tick led here: its due time
    // moves on but the call is skipped.
    if (std::find(m_running.begin(), m_running.end(), id) != m_running.end()) continue;
    Callback onTick = timer.onTick;  // the handler may remove this timer
    m_running.push_back(id);
    onTick();
    m_running.erase(std::find(m_running.begin(), m_running.end(), id));
    if (QuitRequested()) return;
  }
}

void EventLoop::DispatchMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Quit();
      return;
    }
    // IsDialogMessageW has already dispatched a message it accepts; going on would deliver it
    // twice.
    if (m_dialog != nullptr && ::IsDialogMessageW(m_dialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void EventLoop::Run() {
  // The request that ended the last run stays visible until the next one starts.
  if (m_runs++ > 0) ::ResetEvent(m_quit);
  while (!QuitRequested()) {
    std::vector<HANDLE> handles{m_quit};
    for (const auto& h : m_handles) handles.push_back(h.first);
    const DWORD result = ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                                       MillisecondsToNextTimer(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) break;
    // Index 1 onwards is a watched handle. Window input gives handles.size() and a due timer
    // WAIT_TIMEOUT; both go straight to the two calls below.
    if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
      const HANDLE signalled = handles[result - WAIT_OBJECT_0];
      const auto it = std::find_if(m_handles.begin(), m_handles.end(),
                                   [signalled](const auto& h) { return h.first == signalled; });
      if (it != m_handles.end()) {
        Callback onSignalled = it->second;
        onSignalled();
      }
    }
    DispatchMessages();
    FireDueTimers();
  }
}

namespace {
// The loop whose modal scope is open on this thread; a thread timer's procedure has no context.
thread_local EventLoop* g_modalLoop = nullptr;
}  // namespace

EventLoop::ModalScope::ModalScope(EventLoop* loop) : m_loop(loop) {
  if (m_loop == nullptr || g_modalLoop != nullptr) {
    m_loop = nullptr;  // an inner scope: the outer one pumps already
    return;
  }
  g_modalLoop = m_loop;
  // A thread timer is dispatched by whatever message loop runs, the modal one included.
  m_timer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &EventLoop::OnModalTick);
}

EventLoop::ModalScope::~ModalScope() {
  // An inner scope has no loop of its own and must leave the outer one's timer and g_modalLoop in
  // place.
  if (m_loop == nullptr) return;
  if (m_timer != 0) ::KillTimer(nullptr, m_timer);
  g_modalLoop = nullptr;
}

void CALLBACK EventLoop::OnModalTick(HWND, UINT, UINT_PTR, DWORD) {
  if (g_modalLoop != nullptr && !g_modalLoop->QuitRequested()) g_modalLoop->FireDueTimers();
}

TimerService::~TimerService() {
  for (const auto& [timerId, loopId] : m_loopIds) m_loop.RemoveTimer(loopId);
}

void TimerService::SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) {
  // Setting a number again replaces its timer, and the new period counts from now.
  KillTimer(timerId);
  m_loopIds[timerId] = m_loop.AddTimer(period, [handler = std::move(handler), timerId] { handler(timerId); });
}

void TimerService::KillTimer(int timerId) {
  const auto it = m_loopIds.find(timerId);
  if (it == m_loopIds.end()) return;
  m_loop.RemoveTimer(it->second);
  m_loopIds.erase(it);
}

bool TimerService::IsRunning(int timerId) const { return m_loopIds.count(timerId) != 0; }

void ReadableWatch::Watch(DeviceHandle device, Handler onReadable) {
  Stop();
  if (device == kNoDeviceHandle) return;
  m_watched = reinterpret_cast<HANDLE>(device);
  m_loop.WatchHandle(m_watched, std::move(onReadable));
}

void ReadableWatch::Stop() {
  if (m_watched == nullptr) return;
  m_loop.UnwatchHandle(m_watched);
  m_watched = nullptr;
}

}  // namespace tavro::win32
