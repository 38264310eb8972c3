#include "platform/serial_device.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tavro {

struct SerialDevice::Line {
  termios tio{};
  // What the device had before we changed anything, put back on close: a terminal named as a
  // rig's port (a console, /dev/tty) must not be left raw and silent after the program ends.
  termios original{};
  bool haveOriginal = false;
};

namespace {

// The handle of a device here is its file descriptor.
int FdOf(DeviceHandle handle) { return static_cast<int>(handle); }

std::string Reason(int error) { return std::strerror(error); }

// Why `path` cannot be opened, in words that point at the cure. A refused permission almost
// always means the user is not in the group that owns serial devices.
std::string OpenReason(const std::string& path, int error) {
  std::string reason = Reason(error);
  if (error != EACCES && error != EPERM) return reason;
  struct stat info {};
  std::string owner = "dialout";
  if (::stat(path.c_str(), &info) == 0) {
    if (const struct group* entry = ::getgrgid(info.st_gid); entry != nullptr && entry->gr_name != nullptr)
      owner = entry->gr_name;
  }
  return reason + " (the device belongs to group " + owner +
         ": add your user to it, for example `sudo adduser $USER " + owner + "`, and log in again)";
}

bool SpeedFor(int baudRate, speed_t& speed) {
  switch (baudRate) {
    case 1200: speed = B1200; return true;
    case 2400: speed = B2400; return true;
    case 4800: speed = B4800; return true;
    case 9600: speed = B9600; return true;
    case 19200: speed = B19200; return true;
    case 38400: speed = B38400; return true;
    case 57600: speed = B57600; return true;
    case 115200: speed = B115200; return true;
    default: return false;
  }
}

bool SizeFor(int dataBits, tcflag_t& size) {
  switch (dataBits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;
  }
}

}  // namespace

std::string DefaultSerialDevicePath(int comNumber) { return "/dev/ttyS" + std::to_string(comNumber - 1); }

DeviceHandle SerialDevice::Handle() { return m_handle; }

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, std::string& reason) {
  // Opening without waiting: a port whose carrier line is down would otherwise block here.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = OpenReason(path, errno);
    return nullptr;
  }
  auto refuse = [&](std::string why) {
    ::close(fd);
    reason = std::move(why);
    return nullptr;
  };
  if (!::isatty(fd)) return refuse("not a serial device");
  // The advisory lock keeps out every opener that asks, root included; TIOCEXCL also keeps out
  // unprivileged programs that do not ask.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    return refuse(Reason(error == EWOULDBLOCK ? EBUSY : error));
  }
  if (::ioctl(fd, TIOCEXCL) != 0) return refuse(Reason(errno));
  std::unique_ptr<SerialDevice> device(new SerialDevice(fd, path));
  device->m_line->haveOriginal = ::tcgetattr(fd, &device->m_line->original) == 0;
  return device;
}

SerialDevice::SerialDevice(DeviceHandle handle, std::string path)
    : m_handle(handle), m_path(std::move(path)), m_line(std::make_unique<Line>()) {}

SerialDevice::~SerialDevice() {
  if (m_line->haveOriginal) ::tcsetattr(FdOf(m_handle), TCSANOW, &m_line->original);
  // The exclusive flag belongs to the terminal, not to this descriptor: it would outlive us while
  // anyone else keeps the device open, and keep the next opener out.
  ::ioctl(FdOf(m_handle), TIOCNXCL);
  ::close(FdOf(m_handle));
}

bool SerialDevice::Fail() { return Fail(Reason(errno)); }

bool SerialDevice::Fail(std::string why) {
  m_lastError = std::move(why);
  return false;
}

bool SerialDevice::PrepareLine() {
  int flags = ::fcntl(FdOf(m_handle), F_GETFL);
  if (flags < 0) return Fail();
  if (::fcntl(FdOf(m_handle), F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail();
  return true;
}

bool SerialDevice::SetTimeouts(std::chrono::milliseconds writeBound) {
  termios tio{};
  if (::tcgetattr(FdOf(m_handle), &tio) != 0) return Fail();
  // VMIN 0 and VTIME 0: a read takes what is there and never waits for more.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(FdOf(m_handle), TCSANOW, &tio) != 0) return Fail();
  m_writeBound = writeBound < std::chrono::milliseconds{0} ? std::chrono::milliseconds{0} : writeBound;
  return true;
}

bool SerialDevice::LoadLineSettings() {
  if (::tcgetattr(FdOf(m_handle), &m_line->tio) != 0) return Fail();
  return true;
}

bool SerialDevice::ApplyLineSettings(const SerialLineSettings& settings) {
  speed_t speed{};
  tcflag_t size{};
  if (!SpeedFor(settings.baudRate, speed) || !SizeFor(settings.dataBits, size) ||
      (settings.stopBits != 1 && settings.stopBits != 2)) {
    return Fail(Reason(EINVAL));
  }
  termios tio = m_line->tio;
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= size | CLOCAL | CREAD;
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return Fail();
  if (::tcsetattr(FdOf(m_handle), TCSANOW, &tio) != 0) return Fail();

  // tcsetattr succeeds when any part of the request was taken; check the parts that matter.
  termios now{};
  if (::tcgetattr(FdOf(m_handle), &now) != 0) return Fail();
  const tcflag_t checked = CSIZE | PARENB | CSTOPB | CRTSCTS;
  if (::cfgetospeed(&now) != speed || ::cfgetispeed(&now) != speed ||
      (now.c_cflag & checked) != (tio.c_cflag & checked)) {
    return Fail("the device did not take the line settings");
  }
  m_line->tio = now;
  return true;
}

bool SerialDevice::Purge(bool receive, bool transmit) {
  if (!receive && !transmit) return true;
  int queue = receive && transmit ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH;
  if (::tcflush(FdOf(m_handle), queue) != 0) return Fail();
  return true;
}

bool SerialDevice::SetDtr(bool raised) {
  int bits = TIOCM_DTR;
  if (::ioctl(FdOf(m_handle), raised ? TIOCMBIS : TIOCMBIC, &bits) != 0) return Fail();
  return true;
}

bool SerialDevice::SetRts(bool raised) {
  int bits = TIOCM_RTS;
  if (::ioctl(FdOf(m_handle), raised ? TIOCMBIS : TIOCMBIC, &bits) != 0) return Fail();
  return true;
}

int SerialDevice::BytesWaiting() {
  int count = 0;
  if (::ioctl(FdOf(m_handle), FIONREAD, &count) != 0 || count < 0) return 0;
  return count;
}

namespace {

// What the device says of itself right now, without waiting; false when it cannot be asked.
bool PollNow(int fd, short& revents) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  revents = p.revents;
  return ready >= 0;
}

}  // namespace

SerialRead SerialDevice::ReadByte(std::uint8_t& byte) {
  // A hung-up terminal reads as end of file, which looks like "nothing yet"; asking first tells
  // the two apart, so a vanished device is reported instead of being polled for ever.
  short revents = 0;
  if (!PollNow(FdOf(m_handle), revents)) {
    Fail();
    return SerialRead::Failed;
  }
  if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    Fail(Reason(EIO));
    return SerialRead::Failed;
  }
  if ((revents & POLLIN) == 0) return SerialRead::Nothing;
  ssize_t n;
  do {
    n = ::read(FdOf(m_handle), &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) return SerialRead::Byte;
  if (n == 0 || errno == EAGAIN) return SerialRead::Nothing;
  Fail();
  return SerialRead::Failed;
}

bool SerialDevice::Gone() {
  short revents = 0;
  if (!PollNow(FdOf(m_handle), revents)) {
    Fail();
    return true;
  }
  if ((revents & POLLHUP) != 0) return !Fail("the device hung up");
  if ((revents & (POLLERR | POLLNVAL)) != 0) return !Fail(Reason(EIO));
  return false;
}

bool SerialDevice::WriteByte(std::uint8_t byte) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + m_writeBound;
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left < std::chrono::milliseconds{0}) left = std::chrono::milliseconds{0};
    pollfd p{FdOf(m_handle), POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    if (ready == 0) return Fail(Reason(ETIMEDOUT));
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Fail(Reason(EIO));
    // Room was reported, so this write of one byte does not wait.
    ssize_t n = ::write(FdOf(m_handle), &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail();
    if (Clock::now() >= deadline) return Fail(Reason(ETIMEDOUT));
  }
}

}  // namespace tavro
