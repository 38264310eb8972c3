#include <windows.h>

#include <array>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

#include "platform/com_name_win32.h"
#include "platform/serial_device.h"
#include "platform/wide_text_win32.h"

namespace tavro {

namespace {

HANDLE HandleOf(DeviceHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Longest wait for a read of bytes the driver already holds, or for a cancelled read to finish:
// both complete at once on a working driver; the bound keeps a broken one from holding the thread.
constexpr DWORD kSettleMs = 1000;

// Finishes an overlapped transfer: one that completed as it was started has its count already
// (waiting on its event would cost a round trip through the system for nothing); one still under
// way is waited for up to `boundMs` and cancelled after that. True with the count moved, false
// with the system's error left for the caller.
bool FinishTransfer(HANDLE port, OVERLAPPED& transfer, BOOL started, DWORD startedCount, DWORD boundMs,
                    DWORD& moved) {
  moved = 0;
  if (started) {
    moved = startedCount;
    return true;
  }
  if (::GetLastError() != ERROR_IO_PENDING) return false;
  if (::WaitForSingleObject(transfer.hEvent, boundMs) != WAIT_OBJECT_0) {
    ::CancelIo(port);
    if (::WaitForSingleObject(transfer.hEvent, kSettleMs) == WAIT_OBJECT_0) ::GetOverlappedResult(port, &transfer, &moved, FALSE);
    ::SetLastError(ERROR_TIMEOUT);
    return false;
  }
  return ::GetOverlappedResult(port, &transfer, &moved, FALSE) != 0;
}

bool SupportedBaud(int baudRate) {
  static constexpr int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int rate : kRates) {
    if (rate == baudRate) return true;
  }
  return false;
}

// "COM3" alone names a file called COM3 to some functions; the device namespace form reaches every
// port, COM10 and above included.
std::string DeviceNamespacePath(const std::string& path) {
  const std::string port = win32::ComPortName(path);
  return port.empty() ? path : "\\\\.\\" + port;
}

// The port is opened for overlapped I/O so that the event loop can sleep until a byte arrives: a
// one-byte read stays pending on the port, and its event, which the loop waits on together with
// the window messages, is signalled when the read completes. The byte it took is held here and is
// the first one the next read hands out, so the bytes still come out in the order they arrived.
// (Waiting for EV_RXCHAR, or a pending read with the "return at once" time-outs, does not serve
// here: Wine aborts the first every few milliseconds and never completes the second.)
class ReadNotice {
 public:
  ReadNotice() { m_overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~ReadNotice() {
    if (m_overlapped.hEvent != nullptr) ::CloseHandle(m_overlapped.hEvent);
  }
  ReadNotice(const ReadNotice&) = delete;
  ReadNotice& operator=(const ReadNotice&) = delete;

  // Manual-reset: it stays signalled while a byte is held, so the loop keeps calling until the
  // input has been read.
  HANDLE Event() const { return m_overlapped.hEvent; }
  bool HasByte() const { return m_haveByte; }
  // The error a completed read ended with (the device failing); 0 when none.
  DWORD Failure() const { return m_failure; }
  bool Pending() const { return m_pending; }

  std::uint8_t TakeByte() {
    m_haveByte = false;
    return m_byte;
  }

  // Takes in the pending read's result once it has completed.
  void Collect(HANDLE port) {
    if (!m_pending) return;
    DWORD n = 0;
    if (!::GetOverlappedResult(port, &m_overlapped, &n, FALSE)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_IO_INCOMPLETE) return;
      m_pending = false;
      // Aborted by a purge or a cancel: nothing was lost. Anything else is the device failing.
      if (error != ERROR_OPERATION_ABORTED) m_failure = error;
      if (m_failure == 0) ::ResetEvent(m_overlapped.hEvent);
      return;
    }
    m_pending = false;
    m_haveByte = n == 1;
    if (!m_haveByte) ::ResetEvent(m_overlapped.hEvent);
  }

  // Leaves a read pending for the next byte, unless a byte is held here or by the device
  // (`inputHeld`) or queued in the driver (then the event is signalled, so the loop calls at
  // once) or the device has failed.
  void Arm(HANDLE port, bool inputHeld) {
    Collect(port);
    if (m_pending || m_haveByte || m_failure != 0) return;
    if (inputHeld) {
      ::SetEvent(m_overlapped.hEvent);
      return;
    }
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(port, &errors, &status)) return;
    if (status.cbInQue > 0) {
      ::SetEvent(m_overlapped.hEvent);
      return;
    }
    DWORD n = 0;
    if (::ReadFile(port, &m_byte, 1, &n, &m_overlapped)) {
      m_haveByte = n == 1;  // its completion has signalled the event
      if (!m_haveByte) ::ResetEvent(m_overlapped.hEvent);
      return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) {
      m_pending = true;
      return;
    }
    // Failed at once: the event wakes the loop, whose check finds the device failing.
    m_failure = error;
    ::SetEvent(m_overlapped.hEvent);
  }

  // Ends a pending read (a byte it took is kept). False when the driver would not let it go in
  // time: its buffer must then outlive the port.
  bool End(HANDLE port) {
    if (!m_pending) return true;
    ::CancelIo(port);
    if (::WaitForSingleObject(m_overlapped.hEvent, kSettleMs) != WAIT_OBJECT_0) return false;
    Collect(port);
    return !m_pending;
  }

  // Drops a held byte: it was received before a purge.
  void Discard() {
    m_haveByte = false;
    if (m_failure == 0) ::ResetEvent(m_overlapped.hEvent);
  }

 private:
  OVERLAPPED m_overlapped{};
  std::uint8_t m_byte = 0;
  bool m_pending = false;
  bool m_haveByte = false;
  DWORD m_failure = 0;
};

}  // namespace

struct SerialDevice::Line {
  DCB dcb{};
  // What the device had before we changed anything, put back on close.
  DCB original{};
  COMMTIMEOUTS originalTimeouts{};
  bool haveOriginal = false;
  ReadNotice notice;
  // Reads of bytes known to be waiting, and every write, complete through this one's event.
  OVERLAPPED transfer{};
  // Bytes taken from the driver in one read and not yet handed out: a report is read with one
  // call rather than one per byte.
  std::array<std::uint8_t, 512> held{};
  std::size_t heldNext = 0;
  std::size_t heldEnd = 0;
  std::size_t Held() const { return heldEnd - heldNext; }

  Line() { transfer.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Line() {
    if (transfer.hEvent != nullptr) ::CloseHandle(transfer.hEvent);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
};

namespace win32 {

std::string ComPortName(std::string_view path) {
  constexpr std::string_view kDeviceNamespace = "\\\\.\\";
  if (path.substr(0, kDeviceNamespace.size()) == kDeviceNamespace) path.remove_prefix(kDeviceNamespace.size());
  if (path.size() <= 3 || path.find_first_not_of("0123456789", 3) != std::string_view::npos) return {};
  std::string name(path.substr(0, 3));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name != "COM") return {};
  return name + std::string(path.substr(3));
}

}  // namespace win32

std::string DefaultSerialDevicePath(int comNumber) { return "\\\\.\\COM" + std::to_string(comNumber); }

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, std::string& reason) {
  // No sharing: the port is ours alone until we close it. Overlapped, so a read can wait for the
  // next byte while the thread serves everything else; every transfer is still bounded by the
  // time-outs set below.
  HANDLE handle = ::CreateFileW(win32::Widen(DeviceNamespacePath(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    reason = win32::LastErrorText();
    return nullptr;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (::GetFileType(handle) != FILE_TYPE_CHAR || !::GetCommState(handle, &dcb)) {
    ::CloseHandle(handle);
    reason = "not a serial device";
    return nullptr;
  }
  // Programs we start must not inherit the port and keep it open after we let it go.
  ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  std::unique_ptr<SerialDevice> device(new SerialDevice(reinterpret_cast<DeviceHandle>(handle), path));
  if (device->m_line->notice.Event() == nullptr || device->m_line->transfer.hEvent == nullptr) {
    reason = win32::LastErrorText();
    return nullptr;
  }
  device->m_line->original = dcb;
  device->m_line->haveOriginal = ::GetCommTimeouts(handle, &device->m_line->originalTimeouts) != 0;
  return device;
}

SerialDevice::SerialDevice(DeviceHandle handle, std::string path)
    : m_handle(handle), m_path(std::move(path)), m_line(std::make_unique<Line>()) {}

SerialDevice::~SerialDevice() {
  if (!m_line->notice.End(HandleOf(m_handle))) {
    // The driver kept a read it was told to drop; its buffer must outlive it.
    (void)m_line.release();
    ::CloseHandle(HandleOf(m_handle));
    return;
  }
  if (m_line->haveOriginal) {
    ::SetCommState(HandleOf(m_handle), &m_line->original);
    ::SetCommTimeouts(HandleOf(m_handle), &m_line->originalTimeouts);
  }
  ::CloseHandle(HandleOf(m_handle));
}

bool SerialDevice::Fail() { return Fail(win32::LastErrorText()); }

bool SerialDevice::Fail(std::string why) {
  m_lastError = std::move(why);
  return false;
}

bool SerialDevice::PrepareLine() {
  // The driver's queues, large enough for any burst of reports between two ticks.
  if (!::SetupComm(HandleOf(m_handle), 4096, 4096)) return Fail();
  return true;
}

bool SerialDevice::SetTimeouts(std::chrono::milliseconds writeBound) {
  m_writeBound = writeBound < std::chrono::milliseconds{0} ? std::chrono::milliseconds{0} : writeBound;
  COMMTIMEOUTS timeouts{};
  // No read time-outs: the pending one-byte read waits for the next byte, however long the line
  // stays quiet. Every other read asks only for bytes the driver already holds, so it returns at
  // once, as a read with the "return what is there" time-outs would.
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  // Zero would mean "no bound" to Windows; the smallest real bound is one millisecond.
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(m_writeBound.count() > 0 ? m_writeBound.count() : 1);
  if (!::SetCommTimeouts(HandleOf(m_handle), &timeouts)) return Fail();
  return true;
}

bool SerialDevice::LoadLineSettings() {
  m_line->dcb = DCB{};
  m_line->dcb.DCBlength = sizeof(DCB);
  if (!::GetCommState(HandleOf(m_handle), &m_line->dcb)) return Fail();
  return true;
}

bool SerialDevice::ApplyLineSettings(const SerialLineSettings& settings) {
  if (!SupportedBaud(settings.baudRate) || settings.dataBits < 5 || settings.dataBits > 8 ||
      (settings.stopBits != 1 && settings.stopBits != 2)) {
    return Fail(win32::ErrorText(ERROR_INVALID_PARAMETER));
  }
  DCB dcb = m_line->dcb;
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
  dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
  dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.Parity = NOPARITY;
  dcb.fParity = FALSE;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  // The program raises and lowers DTR and RTS itself.
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  if (!::SetCommState(HandleOf(m_handle), &dcb)) return Fail();

  // A driver may take a request and keep some of its old settings; check the parts that matter.
  DCB now{};
  now.DCBlength = sizeof now;
  if (!::GetCommState(HandleOf(m_handle), &now)) return Fail();
  if (now.BaudRate != dcb.BaudRate || now.ByteSize != dcb.ByteSize || now.StopBits != dcb.StopBits ||
      now.Parity != dcb.Parity || now.fOutxCtsFlow || now.fOutX || now.fInX) {
    return Fail("the device did not take the line settings");
  }
  m_line->dcb = now;
  return true;
}

bool SerialDevice::Purge(bool receive, bool transmit) {
  if (!receive && !transmit) return true;
  DWORD flags = 0;
  if (receive) flags |= PURGE_RXCLEAR | PURGE_RXABORT;
  if (transmit) flags |= PURGE_TXCLEAR | PURGE_TXABORT;
  if (!::PurgeComm(HandleOf(m_handle), flags)) return Fail();
  if (receive) {
    // The abort ends the pending read; a byte it took, or takes before the abort lands, was
    // received before the purge and goes with the rest.
    m_line->notice.End(HandleOf(m_handle));
    m_line->notice.Discard();
    m_line->heldNext = m_line->heldEnd = 0;
  }
  return true;
}

bool SerialDevice::SetDtr(bool raised) {
  if (!::EscapeCommFunction(HandleOf(m_handle), raised ? SETDTR : CLRDTR)) return Fail();
  return true;
}

bool SerialDevice::SetRts(bool raised) {
  if (!::EscapeCommFunction(HandleOf(m_handle), raised ? SETRTS : CLRRTS)) return Fail();
  return true;
}

DeviceHandle SerialDevice::Handle() {
  // What the loop waits on is the pending read's event, so the read must be pending by then.
  m_line->notice.Arm(HandleOf(m_handle), m_line->Held() > 0);
  return reinterpret_cast<DeviceHandle>(m_line->notice.Event());
}

int SerialDevice::BytesWaiting() {
  ReadNotice& notice = m_line->notice;
  notice.Collect(HandleOf(m_handle));
  DWORD errors = 0;
  COMSTAT status{};
  if (!::ClearCommError(HandleOf(m_handle), &errors, &status)) return 0;
  const int waiting = static_cast<int>(status.cbInQue) + static_cast<int>(m_line->Held()) + (notice.HasByte() ? 1 : 0);
  // Nothing left to read: the next byte is waited for again.
  if (waiting == 0) notice.Arm(HandleOf(m_handle), false);
  return waiting;
}

bool SerialDevice::Gone() {
  // A USB adapter that is pulled, or a radio switched off, leaves the handle open but every query
  // on it failing, and the pending read ending in an error; a line that is merely quiet answers.
  m_line->notice.Collect(HandleOf(m_handle));
  if (m_line->notice.Failure() != 0) return !Fail(win32::ErrorText(m_line->notice.Failure()));
  DWORD errors = 0;
  COMSTAT status{};
  if (::ClearCommError(HandleOf(m_handle), &errors, &status)) return false;
  return !Fail();
}

SerialRead SerialDevice::ReadByte(std::uint8_t& byte) {
  Line& line = *m_line;
  ReadNotice& notice = line.notice;
  notice.Collect(HandleOf(m_handle));
  // The byte the waiting read took came first; the next wait is armed once all is read.
  if (notice.HasByte()) {
    byte = notice.TakeByte();
    return SerialRead::Byte;
  }
  if (line.Held() > 0) {
    byte = line.held[line.heldNext++];
    return SerialRead::Byte;
  }
  if (notice.Failure() != 0) {
    Fail(win32::ErrorText(notice.Failure()));
    return SerialRead::Failed;
  }
  DWORD errors = 0;
  COMSTAT status{};
  if (!::ClearCommError(HandleOf(m_handle), &errors, &status)) {
    Fail();
    return SerialRead::Failed;
  }
  // A line error (framing, overrun) was cleared just now and is read past, as the terminal driver
  // does. With the next byte waited for by the pending read, no byte can be queued behind it.
  if (status.cbInQue == 0 || notice.Pending()) return SerialRead::Nothing;
  // Only what the driver holds: the read returns at once.
  const DWORD want = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(line.held.size()));
  DWORD n = 0;
  const BOOL started = ::ReadFile(HandleOf(m_handle), line.held.data(), want, &n, &line.transfer);
  DWORD got = 0;
  if (!FinishTransfer(HandleOf(m_handle), line.transfer, started, n, kSettleMs, got)) {
    Fail();
    return SerialRead::Failed;
  }
  if (got == 0) return SerialRead::Nothing;
  line.heldNext = 1;
  line.heldEnd = got;
  byte = line.held[0];
  return SerialRead::Byte;
}

bool SerialDevice::WriteByte(std::uint8_t byte) {
  DWORD n = 0;
  // The write time-out set on the port bounds the write; the wait here only backs it up.
  const DWORD boundMs = static_cast<DWORD>(m_writeBound.count()) + kSettleMs;
  const BOOL started = ::WriteFile(HandleOf(m_handle), &byte, 1, &n, &m_line->transfer);
  DWORD sent = 0;
  if (!FinishTransfer(HandleOf(m_handle), m_line->transfer, started, n, boundMs, sent)) return Fail();
  if (sent != 1) return Fail(win32::ErrorText(ERROR_TIMEOUT));
  return true;
}

}  // namespace tavro
