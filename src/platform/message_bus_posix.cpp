#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/message_bus.h"
#include "platform/message_bus_exchange.h"
#include "platform/message_bus_frames.h"

namespace tavro {
namespace {

using Steady = std::chrono::steady_clock;

constexpr std::string_view kFolderName = "tavro-bus";
constexpr int kBacklog = 16;
// A window serves this many senders at once; more are turned away, so nobody can run it out of
// descriptors.
constexpr std::size_t kMaxClients = 64;

std::atomic<std::uint64_t> g_nextHandle{1};
std::atomic<std::uint64_t> g_nextWindow{1};

// This program never changes its user, so asking once is enough.
uid_t Me() {
  static const uid_t uid = ::geteuid();
  return uid;
}

bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// A folder that is no link, owned by us and closed to group and others; `st` gets its status.
bool IsPrivateFolder(const std::string& folder, std::string* why, struct stat& st) {
  if (::lstat(folder.c_str(), &st) != 0) return Fail(why, folder + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(why, folder + " is not a folder");
  if (st.st_uid != Me()) return Fail(why, folder + " belongs to another user");
  if ((st.st_mode & 0077) != 0) return Fail(why, folder + " is open to other users");
  return true;
}

bool IsPrivateFolder(const std::string& folder, std::string* why) {
  struct stat st {};
  return IsPrivateFolder(folder, why, st);
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A folder's time of change is kept at the grain of the kernel's coarse clock, so a change in
// the same few milliseconds as a look at the folder may leave that time as it was. A listing is
// taken as still true while the folder's time is unchanged only when that time was at least this
// much older than the look itself.
constexpr long long kFolderTimeGrainNs = 50'000'000;

long long Nanos(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

bool MakePrivateFolder(const std::string& folder, std::string* why) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Fail(why, folder + ": " + std::strerror(errno));
  return IsPrivateFolder(folder, why);
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::optional<ucred> PeerCredentials(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred;
}

std::string ExecutableOf(pid_t pid) {
  std::string buffer(PATH_MAX, '\0');
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

int RemainingMs(Steady::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

enum class IoResult { Done, TimedOut, Failed };

// Writes all of `bytes` before `deadline`.
IoResult SendAll(int fd, std::span<const std::uint8_t> bytes, Steady::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, RemainingMs(deadline));
      if (ready == 0) return IoResult::TimedOut;
      if (ready < 0 && errno != EINTR) return IoResult::Failed;
      if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return IoResult::Failed;
      continue;
    }
    return IoResult::Failed;
  }
  return IoResult::Done;
}

// Reads what is there (waiting until `deadline` for the first byte) into the reader. `waitFirst`:
// nothing can be there yet (a request has just gone out), so it waits before it reads.
IoResult ReceiveSome(int fd, bus::FrameReader& reader, Steady::time_point deadline, bool waitFirst = false) {
  for (;;) {
    if (waitFirst) {
      waitFirst = false;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, RemainingMs(deadline));
      if (ready == 0) return IoResult::TimedOut;
      if (ready < 0 && errno != EINTR) return IoResult::Failed;
    }
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      reader.Feed({buffer, static_cast<std::size_t>(n)});
      return IoResult::Done;
    }
    if (n == 0) return IoResult::Failed;  // the peer has gone
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Failed;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready == 0) return IoResult::TimedOut;
    if (ready < 0 && errno != EINTR) return IoResult::Failed;
  }
}

// ---------------------------------------------------------------------------------------------
// Sending side.

class PosixMessageBus final : public IMessageBus {
 public:
  explicit PosixMessageBus(const MessageBusOptions& options)
      : m_folder(options.folder.empty() ? DefaultBusFolder() : options.folder),
        m_bound(options.replyBound),
        m_roundBound(options.roundBound),
        m_penalty(options.penalty),
        m_clock(options.clock ? *options.clock : RealClock()) {}

  ~PosixMessageBus() override {
    for (auto& [handle, entry] : m_windows) Close(entry);
  }

  std::vector<WindowHandle> FindWindows(std::string_view className) override {
    // The connections of the last search are carried over to the windows found again, so a search
    // costs a look at the folder, not a connection and a peer check per window every time.
    std::map<std::string, Entry> carried = TakeClass(className);
    m_roundSpent[std::string(className)] = Steady::duration::zero();
    std::vector<WindowHandle> found;
    const auto closeCarried = [&] {
      for (auto& [key, entry] : carried) Close(entry);
    };
    if (!IsBusClassName(className) || !CheckBusFolder(m_folder, false)) return closeCarried(), found;
    const std::string classFolder = m_folder + "/" + std::string(className);
    struct stat folderStat {};
    if (!IsPrivateFolder(classFolder, nullptr, folderStat)) return closeCarried(), found;
    const Listing& listing = ListingOf(std::string(className), classFolder, folderStat);

    const auto now = m_clock.Now();
    std::erase_if(m_penalised, [&](const auto& item) { return item.second <= now; });
    std::erase_if(m_penalisedProcesses, [&](const auto& item) { return item.second <= now; });
    std::map<std::string, Entry> resting;
    for (const auto& [path, inode] : listing.sockets) {
      Entry entry;
      entry.className = std::string(className);
      entry.path = path;
      entry.inode = inode;
      const std::string key = PenaltyKey(entry);
      if (auto it = carried.find(key); it != carried.end()) {
        // The peer was checked when it was connected: the kernel's word on its user and program
        // holds for the connection, which its process alone can answer on.
        entry = std::move(it->second);
        carried.erase(it);
      }
      if (m_penalised.count(key) != 0) {
        // Left alone for now; a connection that still owes an answer is kept, so the late answer
        // can be taken in without waiting once the window is looked at again.
        if (entry.fd >= 0 && entry.owed) resting.emplace(key, std::move(entry));
        continue;
      }
      const WindowHandle handle = g_nextHandle++;
      m_windows.emplace(handle, std::move(entry));
      found.push_back(handle);
    }
    closeCarried();
    for (auto& [key, entry] : resting) {
      const WindowHandle handle = g_nextHandle++;
      entry.resting = true;
      m_windows.emplace(handle, std::move(entry));
    }
    return found;
  }

  std::optional<WindowProcess> ProcessOf(WindowHandle window) override {
    Entry* entry = Connected(window);
    if (entry == nullptr) return std::nullopt;
    return entry->process;
  }

  bool IsWindow(WindowHandle window) override {
    Entry* entry = Connected(window);
    if (entry == nullptr) return false;
    pollfd p{entry->fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return entry->lookedQuiet = true;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) {
      Close(*entry);
      return false;
    }
    // Bytes nobody asked for: the window does not keep to the protocol.
    Penalise(*entry);
    return false;
  }

  bool IsWindowVisible(WindowHandle window) override {
    if (!LookedQuiet(window) && !IsWindow(window)) return false;
    const auto result = Exchange(window, bus::BuildVisibleQuery(), {});
    return result.has_value() && *result != 0;
  }

  std::int64_t SendCopyData(WindowHandle window, std::uint32_t code, std::span<const std::uint8_t> bytes,
                            const CopyDataHandler& replies) override {
    const std::vector<std::uint8_t> frame = bus::BuildCopyData(code, bytes);
    if (frame.empty() || (!LookedQuiet(window) && !IsWindow(window))) return 0;
    return Exchange(window, frame, replies).value_or(0);
  }

 private:
  struct Entry {
    std::string className;
    std::string path;
    ino_t inode = 0;
    int fd = -1;
    bool tried = false;  // a connection was attempted; a closed one is not made again
    // Nothing has arrived unasked since IsWindow last looked, and no exchange ran since: the
    // exchange that follows need not look again.
    bool lookedQuiet = false;
    // An exchange ran out of time after its request had gone out: the window's answer to it has
    // not been taken in yet. Nothing else is asked of the window until it has.
    bool owed = false;
    bool resting = false;  // kept only for its connection; no search gave it out
    std::optional<WindowProcess> process;
    bus::FrameReader reader;
  };

  // The sockets of a class folder, as a look at it found them.
  struct Listing {
    ino_t folder = 0;
    timespec changed{};
    bool settled = false;  // `changed` was well before the look: a later change will show in it
    std::vector<std::pair<std::string, ino_t>> sockets;  // ours only, by name
  };

  // The folder is read again only when it may have changed since it was last read; windows come
  // and go seldom, while the class is searched on every reading.
  const Listing& ListingOf(const std::string& className, const std::string& classFolder, const struct stat& st) {
    Listing& listing = m_listings[className];
    if (listing.settled && listing.folder == st.st_ino && SameTime(listing.changed, st.st_mtim)) return listing;
    timespec looked{};
    ::clock_gettime(CLOCK_REALTIME, &looked);
    listing = Listing{};
    listing.folder = st.st_ino;
    listing.changed = st.st_mtim;
    listing.settled = Nanos(looked) - Nanos(st.st_mtim) >= kFolderTimeGrainNs;
    DIR* dir = ::opendir(classFolder.c_str());
    if (dir == nullptr) {
      listing.settled = false;
      return listing;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = classFolder + "/" + name;
      struct stat entry {};
      if (::lstat(path.c_str(), &entry) != 0 || !S_ISSOCK(entry.st_mode) || entry.st_uid != Me()) continue;
      listing.sockets.emplace_back(path, entry.st_ino);
    }
    return listing;
  }

  static std::string PenaltyKey(const Entry& entry) { return entry.path + "#" + std::to_string(entry.inode); }

  // Removes the entries of a class, handing back by window the ones whose connection is open.
  std::map<std::string, Entry> TakeClass(std::string_view className) {
    std::map<std::string, Entry> open;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
      if (it->second.className != className) {
        ++it;
        continue;
      }
      Entry& entry = it->second;
      if (entry.fd >= 0 && !entry.reader.Broken()) {
        const std::string key = PenaltyKey(entry);
        entry.resting = false;
        entry.lookedQuiet = false;
        open.emplace(key, std::move(entry));
      } else {
        Close(entry);
      }
      it = m_windows.erase(it);
    }
    return open;
  }

  static void Close(Entry& entry) {
    if (entry.fd >= 0) ::close(entry.fd);
    entry.fd = -1;
  }

  // The window is left alone, and so is its process: one program offering many windows of a
  // class (each silent) would otherwise cost a bound per window.
  void Penalise(Entry& entry) {
    const auto until = m_clock.Now() + m_penalty;
    m_penalised[PenaltyKey(entry)] = until;
    if (entry.process) m_penalisedProcesses[entry.process->pid] = until;
    Close(entry);
  }

  bool ProcessPenalised(int pid) const {
    const auto it = m_penalisedProcesses.find(pid);
    return it != m_penalisedProcesses.end() && it->second > m_clock.Now();
  }

  // Leaves the window alone for a while without closing its connection: the answer it owes is
  // taken in when it comes, and then the window is as good as before.
  void Owe(Entry& entry) {
    entry.owed = true;
    const auto until = m_clock.Now() + m_penalty;
    m_penalised[PenaltyKey(entry)] = until;
    if (entry.process) m_penalisedProcesses[entry.process->pid] = until;
  }

  enum class Late { Answered, StillOwed, Broken, Gone };

  // Takes in, without waiting, what a window that owes an answer has sent since. Its replies are
  // dropped: nobody waits for them any more.
  Late TakeLateAnswer(Entry& entry) {
    for (;;) {
      bus::Frame frame;
      const auto status = entry.reader.Next(frame);
      if (status == bus::FrameReader::Status::Broken) return Late::Broken;
      if (status == bus::FrameReader::Status::Ready) {
        if (frame.type == bus::FrameType::Result) {
          entry.owed = false;
          // More behind the answer than was asked for: the window does not keep to the protocol.
          return entry.reader.Pending() == 0 ? Late::Answered : Late::Broken;
        }
        if (frame.type != bus::FrameType::CopyData) return Late::Broken;
        continue;
      }
      std::uint8_t buffer[4096];
      const ssize_t n = ::recv(entry.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        entry.reader.Feed({buffer, static_cast<std::size_t>(n)});
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Late::StillOwed;
      return Late::Gone;
    }
  }

  // The entry of `window` with its connection made and its peer checked; null when it cannot be.
  Entry* Connected(WindowHandle window) {
    const auto it = m_windows.find(window);
    if (it == m_windows.end() || it->second.resting) return nullptr;
    Entry& entry = it->second;
    if (entry.fd >= 0 && entry.owed) {
      // Still silent, gone or broken: whichever, it costs no wait of ours.
      switch (TakeLateAnswer(entry)) {
        case Late::Answered:
          break;
        case Late::StillOwed:
          Owe(entry);
          return nullptr;
        case Late::Broken:
          Penalise(entry);
          return nullptr;
        case Late::Gone:
          Close(entry);
          return nullptr;
      }
    }
    // Another window of a process that is left alone is not asked either.
    if (entry.fd >= 0 && ProcessPenalised(entry.process->pid)) return nullptr;
    if (entry.tried) return entry.fd >= 0 ? &entry : nullptr;
    entry.tried = true;
    if (m_penalised.count(PenaltyKey(entry)) != 0) return nullptr;
    sockaddr_un address{};
    if (!FillAddress(entry.path, address)) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    // Non-blocking: a window whose queue is full (it no longer accepts) is not waited for.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == ECONNREFUSED) RemoveIfStale(entry);
      if (error == EAGAIN) m_penalised[PenaltyKey(entry)] = m_clock.Now() + m_penalty;
      return nullptr;
    }
    const auto cred = PeerCredentials(fd);
    if (!cred || cred->uid != Me() || cred->pid <= 0 || ProcessPenalised(cred->pid)) {
      ::close(fd);
      return nullptr;
    }
    WindowProcess process;
    process.pid = cred->pid;
    process.executable = ExecutableOf(cred->pid);
    if (process.executable.empty()) {
      ::close(fd);
      return nullptr;
    }
    entry.fd = fd;
    entry.process = std::move(process);
    return &entry;
  }

  // A socket nobody listens on is what a program that died leaves behind. Windows only appear
  // under their name once they listen, so a refused connection means the owner is gone.
  static void RemoveIfStale(const Entry& entry) {
    struct stat st {};
    if (::lstat(entry.path.c_str(), &st) == 0 && st.st_ino == entry.inode) ::unlink(entry.path.c_str());
  }

  // Whether IsWindow has just found the window quiet, with no exchange since.
  bool LookedQuiet(WindowHandle window) {
    const auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.fd >= 0 && it->second.lookedQuiet;
  }

  std::optional<std::int64_t> Exchange(WindowHandle window, const std::vector<std::uint8_t>& request,
                                       const CopyDataHandler& replies) {
    Entry* entry = Connected(window);
    if (entry == nullptr) return std::nullopt;
    entry->lookedQuiet = false;
    // What the round has left, spent only while waiting here: the caller's own work between
    // exchanges is not the peer's doing.
    Steady::duration& spent = m_roundSpent[entry->className];
    const auto start = Steady::now();
    const auto deadline = start + std::min<Steady::duration>(m_bound, m_roundBound - spent);
    struct Account {
      Steady::duration& spent;
      Steady::time_point start;
      ~Account() { spent += Steady::now() - start; }
    } account{spent, start};
    if (entry->reader.Pending() != 0) {
      Penalise(*entry);
      return std::nullopt;
    }
    if (!Proceed(*entry, SendAll(entry->fd, request, deadline))) return std::nullopt;
    bool justSent = true;
    for (;;) {
      const bus::ReplyStep step = bus::TakeReplies(
          [&]() -> bus::FrameReader* {
            entry = Connected(window);
            return entry != nullptr ? &entry->reader : nullptr;
          },
          replies);
      switch (step.kind) {
        case bus::ReplyStep::Kind::Result:
          // Nothing behind the answer: the next exchange need not look for unasked bytes first.
          // What the window sends after this is the window's own answer to that exchange, as it
          // would be had it come a moment later.
          if (entry->reader.Pending() == 0) entry->lookedQuiet = true;
          return step.result;
        case bus::ReplyStep::Kind::Misbehaved:
          Penalise(*entry);
          return std::nullopt;
        case bus::ReplyStep::Kind::Gone:
          return std::nullopt;
        case bus::ReplyStep::Kind::NeedMore:
          break;
      }
      const IoResult io = ReceiveSome(entry->fd, entry->reader, deadline, justSent);
      justSent = false;
      if (io == IoResult::TimedOut) {
        // The request is out: the answer may still come, and is then taken in unwaited.
        Owe(*entry);
        return std::nullopt;
      }
      if (!Proceed(*entry, io)) return std::nullopt;
    }
  }

  // True when the exchange may go on. A window that let the bound pass is left alone for a while;
  // one whose connection failed is simply gone.
  bool Proceed(Entry& entry, IoResult io) {
    if (io == IoResult::TimedOut) Penalise(entry);
    if (io == IoResult::Failed) Close(entry);
    return io == IoResult::Done;
  }

  std::string m_folder;
  std::chrono::milliseconds m_bound;
  std::chrono::milliseconds m_roundBound;
  std::chrono::milliseconds m_penalty;
  IClock& m_clock;
  std::map<WindowHandle, Entry> m_windows;
  std::map<std::string, IClock::TimePoint> m_penalised;
  std::map<int, IClock::TimePoint> m_penalisedProcesses;
  std::map<std::string, Steady::duration> m_roundSpent;  // by class: time waited in its round so far
  std::map<std::string, Listing> m_listings;             // by class
};

// ---------------------------------------------------------------------------------------------
// Offering side.

class PosixOfferedWindow final : public IOfferedWindow {
 public:
  PosixOfferedWindow(CopyDataProc proc, std::chrono::milliseconds bound) : m_proc(std::move(proc)), m_bound(bound) {}

  ~PosixOfferedWindow() override {
    for (Client& client : m_clients) ::close(client.fd);
    if (m_listen >= 0) ::close(m_listen);
    // Only our own socket: another window may have taken the name since.
    struct stat st {};
    if (!m_path.empty() && ::lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode) ::unlink(m_path.c_str());
  }

  bool Open(const std::string& classFolder, std::string* why) {
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(g_nextWindow++);
    const std::string temporary = classFolder + "/." + name;
    const std::string final = classFolder + "/" + name;
    sockaddr_un address{};
    if (!FillAddress(final, address) || !FillAddress(temporary, address))
      return Fail(why, "the bus folder's path is too long for a socket: " + classFolder);
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0) return Fail(why, std::string("socket: ") + std::strerror(errno));
    ::unlink(temporary.c_str());
    if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return Fail(why, temporary + ": " + std::strerror(errno));
    // Listening before the name is published, so a sender never finds a window that refuses it.
    if (::listen(m_listen, kBacklog) != 0 || ::rename(temporary.c_str(), final.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      return Fail(why, final + ": " + std::strerror(error));
    }
    struct stat st {};
    if (::lstat(final.c_str(), &st) == 0) m_inode = st.st_ino;
    m_path = final;
    return true;
  }

  void SetVisible(bool visible) override { m_visible = visible; }

  void Serve(std::chrono::milliseconds wait) override {
    std::vector<pollfd> fds;
    fds.push_back({m_listen, POLLIN, 0});
    for (const Client& client : m_clients) fds.push_back({client.fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready <= 0) return;
    std::vector<int> readable;
    for (std::size_t i = 1; i < fds.size(); ++i)
      if (fds[i].revents != 0) readable.push_back(fds[i].fd);
    for (int fd : readable) ServeClient(fd);
    if (fds[0].revents & POLLIN) AcceptAll();
  }

 private:
  struct Client {
    int fd = -1;
    bus::FrameReader reader;
  };

  void AcceptAll() {
    for (;;) {
      const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      const auto cred = PeerCredentials(fd);
      // Only senders of our own user may talk to us.
      if (!cred || cred->uid != Me() || m_clients.size() >= kMaxClients) {
        ::close(fd);
        continue;
      }
      m_clients.push_back(Client{fd, {}});
    }
  }

  void Drop(int fd) {
    ::close(fd);
    std::erase_if(m_clients, [fd](const Client& c) { return c.fd == fd; });
  }

  Client* Find(int fd) {
    for (Client& client : m_clients)
      if (client.fd == fd) return &client;
    return nullptr;
  }

  void ServeClient(int fd) {
    Client* client = Find(fd);
    if (client == nullptr) return;
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      Drop(fd);
      return;
    }
    if (n < 0) return;
    client->reader.Feed({buffer, static_cast<std::size_t>(n)});
    const auto send = [&](std::span<const std::uint8_t> bytes) {
      return SendAll(fd, bytes, Steady::now() + m_bound) == IoResult::Done;
    };
    // The window's procedure runs the program's code, which may serve or drop senders meanwhile.
    const auto reader = [&]() -> bus::FrameReader* {
      Client* now = Find(fd);
      return now != nullptr ? &now->reader : nullptr;
    };
    if (bus::ServeFrames(reader, [this] { return m_visible.load(); }, m_proc, send) == bus::ServeOutcome::Drop) Drop(fd);
  }

  CopyDataProc m_proc;
  std::chrono::milliseconds m_bound;
  int m_listen = -1;
  std::string m_path;
  ino_t m_inode = 0;
  std::atomic<bool> m_visible{true};  // set from any thread, answered by the one that serves
  std::vector<Client> m_clients;
};

}  // namespace

std::string DefaultBusFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/" + std::string(kFolderName);
  return "/tmp/" + std::string(kFolderName) + "-" + std::to_string(Me());
}

bool CheckBusFolder(const std::string& folder, bool create, std::string* why) {
  if (folder.empty() || folder[0] != '/') return Fail(why, "the bus folder must be an absolute path");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && ParentOf(folder) == runtime && !IsPrivateFolder(runtime, why)) return false;
  return create ? MakePrivateFolder(folder, why) : IsPrivateFolder(folder, why);
}

bool IsBusClassName(std::string_view className) {
  if (className.empty() || className.size() > 64 || className[0] == '.') return false;
  return std::all_of(className.begin(), className.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::unique_ptr<IMessageBus> MakeMessageBus(const MessageBusOptions& options) {
  return std::make_unique<PosixMessageBus>(options);
}

std::unique_ptr<IOfferedWindow> OfferWindow(const std::string& className, CopyDataProc proc,
                                            const MessageBusOptions& options, std::string* why) {
  if (!IsBusClassName(className)) {
    Fail(why, "not a class name for the bus: " + className);
    return nullptr;
  }
  const std::string folder = options.folder.empty() ? DefaultBusFolder() : options.folder;
  if (!CheckBusFolder(folder, true, why)) return nullptr;
  const std::string classFolder = folder + "/" + className;
  if (!MakePrivateFolder(classFolder, why)) return nullptr;
  auto window = std::make_unique<PosixOfferedWindow>(std::move(proc), options.replyBound);
  if (!window->Open(classFolder, why)) return nullptr;
  return window;
}

}  // namespace tavro
