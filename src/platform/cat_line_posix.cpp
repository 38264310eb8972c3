#include "platform/cat_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro {

namespace {

std::string SystemReason() { return std::strerror(errno); }

// A folder only this user can enter, made if missing; a folder that others can write to, or that
// belongs to someone else, is not used: whoever could put a link there could point the other
// program at a device of their choosing.
bool PrivateFolder(const std::string& path, bool make, std::string& reason) {
  if (make && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = "cannot make " + path + ": " + SystemReason();
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    reason = path + ": " + SystemReason();
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    reason = path + " is not a folder of this user's alone";
    return false;
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PtyLine final : public CatLine {
 public:
  PtyLine(int master, int slave, std::string terminal, std::string link)
      : m_master(master), m_slave(slave), m_terminal(std::move(terminal)), m_link(std::move(link)) {}
  ~PtyLine() override {
    // Only a link that still leads to this terminal is ours to take away.
    char target[512] = {};
    const ssize_t n = ::readlink(m_link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_terminal) ::unlink(m_link.c_str());
    ::close(m_slave);
    ::close(m_master);
  }

  const std::string& Where() const override { return m_link; }
  DeviceHandle Handle() const override { return m_master; }

  std::optional<std::size_t> Read(char* buffer, std::size_t capacity) override {
    const ssize_t n = ::read(m_master, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN || errno == EINTR) return 0;
    return std::nullopt;
  }

  std::optional<std::size_t> Write(std::string_view bytes) override {
    const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN || errno == EINTR) return 0;
    return std::nullopt;
  }

 private:
  int m_master;
  // Held open so the terminal stays whole between the other program's opens and closes: with no
  // side open, the system reports a hang-up on every read and the event loop would spin on it.
  int m_slave;
  std::string m_terminal;
  std::string m_link;
};

}  // namespace

std::string CatLine::DefaultLink(int index) {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && *runtime == '/' ? std::string(runtime) + "/tavro"
                                                      : "/tmp/tavro-" + std::to_string(::geteuid());
  return base + "/cat" + std::to_string(index + 1);
}

std::unique_ptr<CatLine> CatLine::Open(const CatLineRequest& request, std::string& reason) {
  const bool defaultPlace = request.link.empty();
  const std::string link = defaultPlace ? DefaultLink(request.index) : request.link;
  const std::string folder = ParentOf(link);
  // The default folder is made for us alone; a folder the operator named is theirs to choose.
  if (defaultPlace && !PrivateFolder(folder, true, reason)) return nullptr;
  // Something at the link's place that is not a link is someone's file: it is left alone.
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    reason = link + " exists and is not a link";
    return nullptr;
  }

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) {
    reason = "cannot make a terminal: " + SystemReason();
    return nullptr;
  }
  char name[128] = {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    reason = "cannot make a terminal: " + SystemReason();
    ::close(master);
    return nullptr;
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    reason = std::string("cannot open ") + name + ": " + SystemReason();
    ::close(master);
    return nullptr;
  }
  // Raw bytes both ways: no echo of what the program sends, no line editing, no translation.
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  // Only this user's programs may talk to the bridge through it.
  ::fchmod(slave, 0600);

  // Made beside the link and moved over it, so the link is never missing nor half made; a link
  // left by a copy that was killed is replaced.
  const std::string fresh = link + ".new";
  ::unlink(fresh.c_str());
  if (::symlink(name, fresh.c_str()) != 0 || ::rename(fresh.c_str(), link.c_str()) != 0) {
    reason = "cannot make " + link + ": " + SystemReason();
    ::unlink(fresh.c_str());
    ::close(slave);
    ::close(master);
    return nullptr;
  }
  return std::make_unique<PtyLine>(master, slave, name, link);
}

}  // namespace tavro
