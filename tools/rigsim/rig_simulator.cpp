#include "rigsim/rig_simulator.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tavro::rigsim {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void AddFdFlags(int fd, int statusFlags) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | statusFlags) < 0) ThrowErrno("fcntl");
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) ThrowErrno("fcntl");
}

// Replaces a symbolic link at `path`; refuses to touch anything else there.
void MakeLink(const std::string& target, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      errno = EEXIST;
      ThrowErrno(path + " exists and is not a symbolic link");
    }
    if (::unlink(path.c_str()) != 0) ThrowErrno("cannot replace " + path);
  }
  if (::symlink(target.c_str(), path.c_str()) != 0) ThrowErrno("cannot link " + path);
}

// Removes the link only while it still names our terminal: another simulator may have taken the
// path over since.
void RemoveLinkIfOurs(const std::string& path, const std::string& target) {
  std::array<char, 4096> buf{};
  ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
  if (n >= 0 && std::string(buf.data(), static_cast<std::size_t>(n)) == target) ::unlink(path.c_str());
}

}  // namespace

RigSimulator::RigSimulator(RigSimConfig config) : m_rig(config) {
  if (config.linkPath.empty()) throw std::invalid_argument("no link path to hand the terminal out through");
  struct termios raw {};
  ::cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  if (::openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0) ThrowErrno("openpty");
  try {
    AddFdFlags(m_master, O_NONBLOCK);
    AddFdFlags(m_slave, 0);
    const char* name = ::ttyname(m_slave);
    if (name == nullptr) ThrowErrno("ttyname");
    m_slavePath = name;
    MakeLink(m_slavePath, config.linkPath);
    m_linkPath = config.linkPath;
  } catch (...) {
    CloseFd(m_master);
    CloseFd(m_slave);
    throw;
  }
}

RigSimulator::~RigSimulator() {
  RemoveLinkIfOurs(m_linkPath, m_slavePath);
  CloseFd(m_master);
  CloseFd(m_slave);
}

std::size_t RigSimulator::Pump() { return Pump(SimClock::now()); }

std::size_t RigSimulator::Pump(SimClock::time_point now) {
  std::array<std::uint8_t, 4096> buf{};
  std::size_t total = 0;
  for (;;) {
    ssize_t n = ::read(m_master, buf.data(), buf.size());
    if (n > 0) {
      m_rig.Receive(std::span(buf.data(), static_cast<std::size_t>(n)), now);
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // nothing waiting (EAGAIN), or no peer has the terminal open (EIO)
  }
  QueueOutput();
  return total;
}

bool RigSimulator::SetFrequency(std::int64_t freqHz) {
  bool ok = m_rig.SetFrequency(freqHz);
  QueueOutput();
  return ok;
}

bool RigSimulator::SetMode(std::string_view name, std::optional<std::uint8_t> filter) {
  bool ok = m_rig.SetMode(name, filter);
  QueueOutput();
  return ok;
}

void RigSimulator::SetClarifier(int clarifierHz, bool transmitToo) {
  m_rig.SetClarifier(clarifierHz, transmitToo);
}

void RigSimulator::WriteRaw(std::span<const std::uint8_t> bytes) { Queue(bytes); }

void RigSimulator::QueueOutput() {
  auto out = m_rig.TakeOutput();
  if (!out.empty()) Queue(out);
}

void RigSimulator::Queue(std::span<const std::uint8_t> bytes) {
  // A peer that never reads (a follower whose answers nobody wants) must not grow us without
  // bound: like a radio's own transmit buffer, what does not fit is lost.
  const std::size_t room = kMaxPendingOutput - std::min(kMaxPendingOutput, m_pending.size());
  m_pending.insert(m_pending.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
  FlushOutput();
}

void RigSimulator::FlushOutput() {
  std::size_t done = 0;
  while (done < m_pending.size()) {
    ssize_t n = ::write(m_master, m_pending.data() + done, m_pending.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the line is full; the caller waits for it to drain
    }
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace tavro::rigsim
