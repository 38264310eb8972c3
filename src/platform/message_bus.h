#pragma once
// Window messages between programs on one desktop, as the logging program and its companion are
// reached: a program offers a "window" of a class name; a sender finds the windows of a class,
// learns each one's process from the operating system, asks whether it still exists and is
// visible, and sends it copy-data messages (a 32-bit code and bytes). The window's result comes
// back on the same exchange; copy-data the window sends back while it handles the message is
// delivered to the sender's own handler first, before the result.
//
// The POSIX build carries this over Unix sockets in a private runtime folder; the Windows build
// uses real top-level windows and WM_COPYDATA, the folder options having no meaning there.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tavro {

// Names one window found by a search; 0 names none. Handles are never reused within a process.
using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

struct CopyDataView {
  std::uint32_t code = 0;               // dwData
  std::span<const std::uint8_t> bytes;  // lpData, cbData
};

// Receives copy-data: on the sending side, what a window sends back during an exchange.
using CopyDataHandler = std::function<void(const CopyDataView& message)>;

// The process behind a window, as the operating system reports it (never the peer's own word).
struct WindowProcess {
  int pid = 0;
  std::string executable;  // full path of the process image
};

class IMessageBus {
 public:
  virtual ~IMessageBus() = default;
  // The windows of class `className` that can be reached now. Only that class's windows are
  // looked at. A new search of a class ends the handles an earlier search of it gave (what the
  // bus learnt of a window it finds again, its connection and its program, carries over to the
  // new handle). A search also starts a round: every exchange with the windows it found shares
  // one time bound.
  virtual std::vector<WindowHandle> FindWindows(std::string_view className) = 0;
  // The process that offers `window`; nullopt when it cannot be learnt or belongs to another user.
  virtual std::optional<WindowProcess> ProcessOf(WindowHandle window) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  // Sends copy-data and returns the window's result: 0 when the window does not take it, is gone,
  // misbehaves or does not answer within the bus's bound. Copy-data the window sends back before
  // its result goes to `replies` (which may be empty) on this thread, during this call.
  virtual std::int64_t SendCopyData(WindowHandle window, std::uint32_t code, std::span<const std::uint8_t> bytes,
                                    const CopyDataHandler& replies) = 0;
};

// Sends copy-data back to whoever sent the message being handled; false when it could not.
using ReplyToSender = std::function<bool(std::uint32_t code, std::span<const std::uint8_t> bytes)>;
// The window procedure of an offered window, for copy-data: its return value is the result.
using CopyDataProc = std::function<std::int64_t(const CopyDataView& message, const ReplyToSender& reply)>;

// A window this program offers on the bus.
class IOfferedWindow {
 public:
  virtual ~IOfferedWindow() = default;
  virtual void SetVisible(bool visible) = 0;
  // Handles what has arrived, waiting up to `wait` for the first thing to arrive. Messages are
  // handled one at a time on the calling thread.
  virtual void Serve(std::chrono::milliseconds wait) = 0;
};

struct MessageBusOptions {
  // Private runtime folder of the bus; empty: DefaultBusFolder().
  std::string folder;
  // Longest a sender waits for any one exchange with a window (connecting, a query, a message and
  // the copy-data sent back), so a hung program cannot hold the caller.
  std::chrono::milliseconds replyBound{250};
  // Longest a sender waits for all the exchanges of one round (from one search of a class to the
  // next) together. A slow peer answering every message just inside replyBound would otherwise
  // hold the caller once per message.
  std::chrono::milliseconds roundBound{125};
  // How long a window that missed a bound or broke the protocol is left alone, and with it every
  // other window of the same process. A window that missed a bound after its message went out is
  // sent nothing more, past its penalty too, until the answer it owes has come in (POSIX).
  std::chrono::milliseconds penalty{std::chrono::seconds(5)};
  // Measures the penalty; null: the real clock.
  IClock* clock = nullptr;
};

#ifndef _WIN32
// $XDG_RUNTIME_DIR/tavro-bus when that variable names an absolute folder, else a folder of this
// user's own under /tmp.
std::string DefaultBusFolder();

// Makes `folder` (and, when `create` is set and it is missing, creates it with mode 0700) and
// checks that it is a real folder, not a link, owned by this user and closed to everyone else;
// when the folder lies in $XDG_RUNTIME_DIR that folder is held to the same rule. False, with the
// reason in `why`, when it is not fit for the bus.
bool CheckBusFolder(const std::string& folder, bool create, std::string* why = nullptr);

// A class name usable on the bus: 1 to 64 characters of letters, digits, '_', '-' and '.', not
// starting with '.'.
bool IsBusClassName(std::string_view className);
#endif

std::unique_ptr<IMessageBus> MakeMessageBus(const MessageBusOptions& options = {});

// Offers a window of `className`; null, with the reason in `why`, when the folder is not fit or
// the window cannot be made. The window is visible until told otherwise. On Windows the window
// belongs to the calling thread, which is the one that must call Serve.
std::unique_ptr<IOfferedWindow> OfferWindow(const std::string& className, CopyDataProc proc,
                                            const MessageBusOptions& options = {}, std::string* why = nullptr);

}  // namespace tavro
