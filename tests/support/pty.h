#pragma once
// A pseudo-terminal that stands in for a serial cable: the program opens DevicePath() as its
// port, the test plays the rig on the far side. The helper also keeps a descriptor of the near
// side open, so the line settings can be read back and the terminal outlives the program's own
// opens and closes. Every wait here has a bound, so a broken program fails a test instead of
// hanging it.
//
// DevicePath() is a symbolic link in a folder of the helper's own, as /dev/serial/by-id names a
// device, never the terminal's number: the system gives that number to the next terminal once
// this one is freed, and a program still trying it (a leftover test, another copy of the bridge)
// would take that other terminal. The link goes with the helper, so nothing can follow it later.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tavro::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    char name[256] = {};
    if (::openpty(&m_far, &m_near, name, nullptr, nullptr) != 0) {
      m_far = m_near = -1;
      return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "tavro-pty-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return;
    m_folder = folder;
    const std::string link = m_folder + "/line";
    if (::symlink(name, link.c_str()) == 0) m_path = link;
  }
  ~PseudoTerminal() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (!m_folder.empty()) ::rmdir(m_folder.c_str());
    CloseFarSide();
    if (m_near >= 0) ::close(m_near);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ok() const { return m_near >= 0 && !m_path.empty(); }
  const std::string& DevicePath() const { return m_path; }
  int NearFd() const { return m_near; }

  termios LineSettings() const {
    termios tio{};
    ::tcgetattr(m_near, &tio);
    return tio;
  }
  bool SetLineSettings(const termios& tio) { return ::tcsetattr(m_near, TCSANOW, &tio) == 0; }

  // Bytes from the rig to the program.
  bool Send(const std::vector<std::uint8_t>& bytes) {
    return ::write(m_far, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Bytes the program sent, until `count` arrived or `bound` passed.
  std::vector<std::uint8_t> Receive(std::size_t count,
                                    std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    std::vector<std::uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd p{m_far, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
      std::uint8_t buffer[256];
      const std::size_t want = std::min(sizeof buffer, count - got.size());
      ssize_t n = ::read(m_far, buffer, want);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // True when everything the program sent has been received: a marker written on the near side
  // after the program's last write must be the next byte the far side gets. This is a condition
  // on the line, not a wait of some length, so a busy machine cannot make it pass or fail.
  bool NothingMoreSent(std::uint8_t marker = 0x7E) {
    if (::write(m_near, &marker, 1) != 1) return false;
    return Receive(1) == std::vector<std::uint8_t>{marker};
  }

  // The terminal hands the far side's bytes to the near side's driver asynchronously; this waits
  // until the driver holds at least `count` of them.
  bool WaitUntilWaiting(int count, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      int waiting = 0;
      if (::ioctl(m_near, FIONREAD, &waiting) == 0 && waiting >= count) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // The driver signals no change of its count, so it is asked again a moment later.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The rig end goes away, as when a cable is pulled or a simulator ends.
  void CloseFarSide() {
    if (m_far >= 0) ::close(m_far);
    m_far = -1;
  }

 private:
  int m_far = -1;
  int m_near = -1;
  std::string m_folder;
  std::string m_path;
};

}  // namespace tavro::testing
