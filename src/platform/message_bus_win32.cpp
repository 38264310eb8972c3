/*
 * Exchanges WM_COPYDATA messages with windows of other programs, from both ends. The sending end
 * finds windows by class, sends with a time limit and hands copy-data that comes back during the
 * wait to the caller's handler. The receiving end offers a window of a given class and passes
 * arriving copy-data to a callback, with a function that answers the sender before the original
 * send returns. Both ends send through SendBounded and keep their object's address in the window's
 * user data, which is how the static window procedures find it. Each window belongs to the thread
 * that created it, so sending, serving and destruction have to stay on that thread.
 */
#include <windows.h>

#include <map>
#include <utility>

#include "platform/message_bus.h"
#include "platform/message_bus_exchange.h"
#include "platform/wide_text_win32.h"

namespace tavro {
namespace {

using Steady = std::chrono::steady_clock;

constexpr wchar_t kReplyClass[] = L"TavroCopyDataReply";

HWND HwndOf(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowHandle HandleOf(HWND hwnd) { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(hwnd)); }

CopyDataView ViewOf(const COPYDATASTRUCT& data) {
  return bus::ViewOf(bus::CopyDataPayload{data.dwData, data.cbData, data.lpData});
}

// A class that already exists counts as success, so a second bus or a reopened window can share
// it. The class keeps the procedure it was first registered with.
bool RegisterOnce(const wchar_t* className, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // Win32 takes a system colour index plus one in place of a brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A program that runs with more rights than its peer would otherwise never see the peer's
// copy-data: let it through to this one window.
void AcceptCopyDataFromAnyLevel(HWND hwnd) { ::ChangeWindowMessageFilterEx(hwnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr); }

// Sends copy-data and waits at most `bound`; meanwhile messages sent to this thread (the nested
// reply among them) are handled. False when the window did not answer in time or is gone.
bool SendBounded(HWND to, HWND from, std::uint32_t code, std::span<const std::uint8_t> bytes,
                 std::chrono::milliseconds bound, LRESULT& result) {
  const bus::CopyDataPayload payload = bus::PayloadOf(code, bytes);
  // The structure points at the caller's bytes without copying them. That holds because the send
  // is synchronous; the cast is needed only because lpData is not const.
  COPYDATASTRUCT data{};
  data.dwData = static_cast<ULONG_PTR>(payload.code);
  data.cbData = payload.size;
  data.lpData = const_cast<void*>(payload.data);
  DWORD_PTR answer = 0;
  // A bound of zero or less becomes 1 ms, so 0 gives 1 and 250 stays 250.
  const UINT bounded = static_cast<UINT>(bound.count() > 0 ? bound.count() : 1);
  // SMTO_NORMAL keeps this thread open to incoming sent messages; with SMTO_BLOCK the nested reply
  // could not be handled during the wait. SMTO_ABORTIFHUNG gives up early on a window the system
  // considers hung.
  if (::SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, bounded, &answer) == 0) {
    return false;
  }
  result = static_cast<LRESULT>(answer);
  return true;
}

class Win32MessageBus final : public IMessageBus {
 public:
  explicit Win32MessageBus(const MessageBusOptions& options)
      : m_options(options), m_clock(options.clock ? *options.clock : RealClock()) {}

  // DestroyWindow works only on the thread that created the window, so the bus must be destroyed
  // on the thread that first sent.
  ~Win32MessageBus() override {
    if (m_replyWindow) ::DestroyWindow(m_replyWindow);
  }

  std::vector<WindowHandle> FindWindows(std::string_view className) override {
    std::vector<WindowHandle> found;
    const std::wstring wide = win32::Widen(className);
    HWND after = nullptr;
    // Each hit is the starting point for the next search, until null ends the walk.
    while ((after = ::FindWindowExW(nullptr, after, wide.c_str(), nullptr)) != nullptr) {
      found.push_back(HandleOf(after));
    }
    return found;
  }

  std::optional<WindowProcess> ProcessOf(WindowHandle window) override {
    DWORD pid = 0;
    if (::GetWindowThreadProcessId(HwndOf(window), &pid) == 0 || pid == 0) return std::nullopt;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return std::nullopt;
    // On input, size is the buffer's capacity in characters; on success it becomes the path length
    // without the terminator, hence the resize below.
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    const bool ok = ::QueryFullProcessImageNameW(process, 0, image.data(), &size) != 0;
    ::CloseHandle(process);
    if (!ok) return std::nullopt;
    image.resize(size);
    return WindowProcess{static_cast<int>(pid), win32::Narrow(image)};
  }

  bool IsWindow(WindowHandle window) override { return ::IsWindow(HwndOf(window)) != 0; }
  bool IsWindowVisible(WindowHandle window) override { return ::IsWindowVisible(HwndOf(window)) != 0; }

  // Returns the window's own answer, or 0 when it is under penalty, the reply window cannot be
  // made or no answer came. A window may also answer 0 itself, so 0 alone does not prove failure.
  std::int64_t SendCopyData(WindowHandle window, std::uint32_t code, std::span<const std::uint8_t> bytes,
                            const CopyDataHandler& replies) override {
    const auto penalty = m_penalised.find(window);
    if (penalty != m_penalised.end()) {
      // With a penalty of 5 s set at time 100 s, sends before 105 s return 0 at once; at 105 s the
      // entry is dropped and the send goes out.
      if (m_clock.Now() < penalty->second) return 0;
      m_penalised.erase(penalty);
    }
    if (!EnsureReplyWindow()) return 0;
    // Copy-data that arrives while we wait is the window's answer to this message.
    const CopyDataHandler* outer = m_replies;
    // Points at the caller's handler for the length of this send only. The previous value is put
    // back afterwards, so a handler that itself sends does not cut off the outer send's replies.
    m_replies = &replies;
    LRESULT result = 0;
    const bool answered = SendBounded(HwndOf(window), m_replyWindow, code, bytes, m_options.replyBound, result);
    m_replies = outer;
    if (!answered) {
      // A window that is merely gone costs nothing; one that kept us waiting is left alone a while.
      if (::IsWindow(HwndOf(window))) m_penalised[window] = m_clock.Now() + m_options.penalty;
      return 0;
    }
    return static_cast<std::int64_t>(result);
  }

 private:
  static LRESULT CALLBACK ReplyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      auto* bus = reinterpret_cast<Win32MessageBus*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Outside a send m_replies is null, so an answer that arrives too late is refused with
      // FALSE.
      if (bus == nullptr || data == nullptr || bus->m_replies == nullptr || !*bus->m_replies) return FALSE;
      (*bus->m_replies)(ViewOf(*data));
      return TRUE;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // Made on first use, on the thread that sends: a window's messages are handled by the thread
  // that made it, and that is the thread that waits for the answers.
  bool EnsureReplyWindow() {
    if (m_replyWindow) return true;
    if (!RegisterOnce(kReplyClass, ReplyProc)) return false;
    m_replyWindow = ::CreateWindowExW(0, kReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
    // The handle stays null here, so the next send tries again.
    if (!m_replyWindow) return false;
    ::SetWindowLongPtrW(m_replyWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AcceptCopyDataFromAnyLevel(m_replyWindow);
    return true;
  }

  MessageBusOptions m_options;
  IClock& m_clock;
  HWND m_replyWindow = nullptr;
  const CopyDataHandler* m_replies = nullptr;
  // An entry goes only when a later send to the same window finds it expired.
  std::map<WindowHandle, IClock::TimePoint> m_penalised;
};

class Win32OfferedWindow final : public IOfferedWindow {
 public:
  Win32OfferedWindow(CopyDataProc proc, std::chrono::milliseconds replyBound)
      : m_proc(std::move(proc)), m_replyBound(replyBound) {}
  ~Win32OfferedWindow() override {
    if (m_hwnd) ::DestroyWindow(m_hwnd);
  }

  bool Open(const std::wstring& className, std::string* why) {
    if (!RegisterOnce(className.c_str(), WindowProc)) {
      if (why) *why = win32::LastErrorText();
      return false;
    }
    // Created without WS_VISIBLE, so the window stays hidden until SetVisible(true).
    m_hwnd = ::CreateWindowExW(0, className.c_str(), className.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, 320, 120, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd) {
      if (why) *why = win32::LastErrorText();
      return false;
    }
    ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AcceptCopyDataFromAnyLevel(m_hwnd);
    return true;
  }

  void SetVisible(bool visible) override { ::ShowWindow(m_hwnd, visible ? SW_SHOWNOACTIVATE : SW_HIDE); }

  void Serve(std::chrono::milliseconds wait) override {
    // A negative wait becomes 0, which only polls. MWMO_INPUTAVAILABLE makes the wait return for
    // input that is already queued, even if an earlier call has seen it.
    const DWORD ms = static_cast<DWORD>(wait.count() > 0 ? wait.count() : 0);
    ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    // Copy-data is sent, not posted, so WindowProc receives it inside PeekMessageW rather than
    // through DispatchMessageW. The loop empties the queue for every window of this thread.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive during creation, since Open stores the pointer afterwards;
    // those go to the default handling.
    auto* self = reinterpret_cast<Win32OfferedWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_COPYDATA && self != nullptr && lParam != 0) {
      if (!self->m_proc) return 0;
      const HWND sender = reinterpret_cast<HWND>(wParam);
      // Usable only while this object lives, as it captures the raw pointer. It returns false when
      // there is no sender or the sender does not take the reply within the bound.
      const ReplyToSender reply = [self, sender](std::uint32_t code, std::span<const std::uint8_t> bytes) {
        LRESULT ignored = 0;
        return sender != nullptr && SendBounded(sender, self->m_hwnd, code, bytes, self->m_replyBound, ignored);
      };
      // The system keeps the copied data only while this message is handled, so the callback must
      // copy whatever it needs later.
      return static_cast<LRESULT>(self->m_proc(ViewOf(*reinterpret_cast<const COPYDATASTRUCT*>(lParam)), reply));
    }
    // Closing the window from its title bar leaves the program running, as the stand-in's window
    // only stands for a peer; the program ends from its own input.
    if (message == WM_CLOSE) return 0;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  CopyDataProc m_proc;
  std::chrono::milliseconds m_replyBound;
  HWND m_hwnd = nullptr;
};

}  // namespace

std::unique_ptr<IMessageBus> MakeMessageBus(const MessageBusOptions& options) {
  return std::make_unique<Win32MessageBus>(options);
}

// Returns null on failure, with the reason in `why` if given; a window object whose Open failed is
// destroyed on the way out.
std::unique_ptr<IOfferedWindow> OfferWindow(const std::string& className, CopyDataProc proc,
                                            const MessageBusOptions& options, std::string* why) {
  if (className.empty()) {
    if (why) *why = "no class name";
    return nullptr;
  }
  auto window = std::make_unique<Win32OfferedWindow>(std::move(proc), options.replyBound);
  if (!window->Open(win32::Widen(className), why)) return nullptr;
  return window;
}

}  // namespace tavro
