#pragma once
// The Windows front end's one event loop: window messages, kernel objects that become signalled
// (sockets, the quit request) and timers, all handled on the thread that runs it. It waits in
// MsgWaitForMultipleObjectsEx until the next timer is due, so an idle bridge sleeps, and with the
// system timer at 1 ms (UsePreciseTimers) a 5 ms timer fires every 5 ms, where SetTimer would
// round it up to its 10 ms floor.

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "platform/readable_watch.h"
#include "platform/timers.h"

namespace tavro::win32 {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using Callback = std::function<void()>;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Keyboard messages for `dialog` (and the pages inside it) get the dialog keys: Tab, the
  // arrows between buttons, Enter and Escape. Null: no dialog.
  void SetDialog(HWND dialog) { m_dialog = dialog; }

  // Runs until Quit; the first run returns at once if Quit was called before it, a later one
  // ends only at a Quit made while it runs.
  void Run();
  // Ends Run after the handler that is running. Safe from any thread and from a console handler.
  void Quit();
  bool QuitRequested() const;

  // Calls `onSignalled` whenever `handle` is signalled (an auto-reset event, a socket's event).
  // At most 60 handles.
  bool WatchHandle(HANDLE handle, Callback onSignalled);
  void UnwatchHandle(HANDLE handle);

  // A periodic timer; its id is never reused. The callback never overlaps itself; a timer that
  // falls behind skips the ticks it missed instead of firing them in a burst.
  int AddTimer(std::chrono::milliseconds period, Callback onTick);
  void RemoveTimer(int id);

  // While one lives, the timers also fire inside a modal loop that Windows runs (a message box,
  // a menu), so the bridge keeps relaying while the operator reads a message. A timer whose
  // callback opened the modal loop does not fire again until that callback has returned.
  class ModalScope {
   public:
    explicit ModalScope(EventLoop* loop);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

   private:
    EventLoop* m_loop;
    UINT_PTR m_timer = 0;
  };

 private:
  struct Timer {
    std::chrono::milliseconds period;
    Clock::time_point due;
    Callback onTick;
  };
  DWORD MillisecondsToNextTimer() const;
  void FireDueTimers();
  void DispatchMessages();

  static void CALLBACK OnModalTick(HWND, UINT, UINT_PTR, DWORD);

  HANDLE m_quit;
  HWND m_dialog = nullptr;
  std::vector<int> m_running;  // timers whose callbacks are on the stack
  std::vector<std::pair<HANDLE, Callback>> m_handles;
  std::map<int, Timer> m_timers;
  int m_nextTimerId = 1;
  int m_runs = 0;
};

// The pages' numbered timers on the loop.
class TimerService final : public ITimerService {
 public:
  explicit TimerService(EventLoop& loop) : m_loop(loop) {}
  ~TimerService() override;
  void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) override;
  void KillTimer(int timerId) override;
  bool IsRunning(int timerId) const override;

 private:
  EventLoop& m_loop;
  std::map<int, int> m_loopIds;  // the page's number -> the loop's id
};

// The read rig's port on the loop: a serial device's handle here is the event of the read it
// keeps pending for the next byte, signalled while input waits, so the loop sleeps until the rig
// speaks as the Linux loop does on the descriptor.
class ReadableWatch final : public IReadableWatch {
 public:
  explicit ReadableWatch(EventLoop& loop) : m_loop(loop) {}
  ~ReadableWatch() override { Stop(); }
  ReadableWatch(const ReadableWatch&) = delete;
  ReadableWatch& operator=(const ReadableWatch&) = delete;
  void Watch(DeviceHandle device, Handler onReadable) override;
  void Stop() override;

 private:
  EventLoop& m_loop;
  HANDLE m_watched = nullptr;
};

}  // namespace tavro::win32
