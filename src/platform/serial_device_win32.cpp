#include <windows.h>

#include <cctype>
#include <utility>

#include "platform/com_name_win32.h"
#include "platform/serial_device.h"
#include "platform/wide_text_win32.h"

namespace tavro {

struct SerialDevice::Line {
  DCB dcb{};
  // What the device had before we changed anything, put back on close.
  DCB original{};
  COMMTIMEOUTS originalTimeouts{};
  bool haveOriginal = false;
};

namespace {

HANDLE HandleOf(DeviceHandle handle) { return reinterpret_cast<HANDLE>(handle); }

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

}  // namespace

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
  // No sharing: the port is ours alone until we close it. Plain (not overlapped) I/O, bounded by
  // the time-outs set below.
  HANDLE handle = ::CreateFileW(win32::Widen(DeviceNamespacePath(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  device->m_line->original = dcb;
  device->m_line->haveOriginal = ::GetCommTimeouts(handle, &device->m_line->originalTimeouts) != 0;
  return device;
}

SerialDevice::SerialDevice(DeviceHandle handle, std::string path)
    : m_handle(handle), m_path(std::move(path)), m_line(std::make_unique<Line>()) {}

SerialDevice::~SerialDevice() {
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
  // MAXDWORD with zero totals: a read returns at once with what the driver holds.
  timeouts.ReadIntervalTimeout = MAXDWORD;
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

int SerialDevice::BytesWaiting() {
  DWORD errors = 0;
  COMSTAT status{};
  if (!::ClearCommError(HandleOf(m_handle), &errors, &status)) return 0;
  return static_cast<int>(status.cbInQue);
}

bool SerialDevice::Gone() {
  // A USB adapter that is pulled, or a radio switched off, leaves the handle open but every query
  // on it failing; a line that is merely quiet answers.
  DWORD errors = 0;
  COMSTAT status{};
  if (::ClearCommError(HandleOf(m_handle), &errors, &status)) return false;
  return !Fail();
}

SerialRead SerialDevice::ReadByte(std::uint8_t& byte) {
  DWORD n = 0;
  if (!::ReadFile(HandleOf(m_handle), &byte, 1, &n, nullptr)) {
    // A line error (framing, overrun) is cleared and read past, as the terminal driver does; a
    // device that is gone keeps failing and is reported.
    DWORD errors = 0;
    if (::ClearCommError(HandleOf(m_handle), &errors, nullptr) && errors != 0) return SerialRead::Nothing;
    Fail();
    return SerialRead::Failed;
  }
  return n == 1 ? SerialRead::Byte : SerialRead::Nothing;
}

bool SerialDevice::WriteByte(std::uint8_t byte) {
  DWORD n = 0;
  if (!::WriteFile(HandleOf(m_handle), &byte, 1, &n, nullptr)) return Fail();
  if (n != 1) return Fail(win32::ErrorText(ERROR_TIMEOUT));
  return true;
}

}  // namespace tavro
