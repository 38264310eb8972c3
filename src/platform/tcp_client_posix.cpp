/*
 * Drives one non-blocking BSD socket through connecting, reading and writing. Connect starts the
 * dial and leaves its standing in m_progress; Poll moves a pending dial on to connected or failed,
 * and Read and Write call Poll first, so a caller need not poll separately. A failure sets
 * kFailed, which stays until the next Connect, and puts the reason in m_error. FreeLoopbackPort
 * stands apart and uses a short-lived socket of its own.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro {
namespace {

class PosixTcpClient final : public ITcpClient {
 public:
  ~PosixTcpClient() override { CloseSocket(); }

  Progress Connect(const std::string& host, std::uint16_t port) override {
    CloseSocket();
    m_dialled.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
      m_error = host + ": " + ::gai_strerror(rc);
      return m_progress = Progress::kFailed;
    }
    // The first address is tried; a name with several is rare for a rig server.
    const addrinfo* a = found;
    // Written out before dialling, so the address is known even when the connect fails;
    // NI_NUMERICHOST keeps this from being a name lookup.
    char numeric[NI_MAXHOST] = "";
    m_dialled = ::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), numeric, sizeof numeric, nullptr, 0,
                              NI_NUMERICHOST) == 0
                    ? numeric
                    : "";
    // Non-blocking from the start, so connect answers EINPROGRESS rather than waiting;
    // close-on-exec keeps the descriptor out of programs this process executes.
    m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (m_fd < 0) {
      ::freeaddrinfo(found);
      return Fail(errno);
    }
    // Commands are a few bytes each and wait for their answer: they must not wait for more.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int rc = ::connect(m_fd, a->ai_addr, a->ai_addrlen);
    // Saved at once, since freeaddrinfo may overwrite errno.
    const int err = errno;
    ::freeaddrinfo(found);
    if (rc == 0) return m_progress = Progress::kConnected;
    if (err == EINPROGRESS) return m_progress = Progress::kPending;
    return Fail(err);
  }

  Progress Poll() override {
    if (m_progress != Progress::kPending) return m_progress;
    pollfd p{m_fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0) return Fail(errno);
    if (n == 0) return m_progress;
    // A refused dial also wakes the poll, so writability alone does not prove a connection;
    // SO_ERROR tells the two apart, 0 meaning connected.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return Fail(errno);
    if (err != 0) return Fail(err);
    return m_progress = Progress::kConnected;
  }

  ReadResult Read(char* buffer, std::size_t capacity) override {
    // A pending dial gives {0, false}, so the caller tries again later; a failed one gives {0,
    // true}.
    if (Poll() != Progress::kConnected) return {0, m_progress == Progress::kFailed};
    const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
    if (n > 0) return {static_cast<std::size_t>(n), false};
    if (n == 0) {
      m_error = "the server closed the connection";
      m_progress = Progress::kFailed;
      return {0, true};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {};
    Fail(errno);
    return {0, true};
  }

  std::optional<std::size_t> Write(std::string_view bytes) override {
    const Progress p = Poll();
    if (p == Progress::kFailed) return std::nullopt;
    if (p == Progress::kPending || bytes.empty()) return 0;
    // Without MSG_NOSIGNAL, sending to a peer that has closed could raise SIGPIPE, which ends the
    // process by default.
    const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    Fail(errno);
    return std::nullopt;
  }

  const std::string& LastError() const override { return m_error; }
  std::string DialledAddress() const override { return m_dialled; }

 private:
  Progress Fail(int err) {
    m_error = std::strerror(err);
    return m_progress = Progress::kFailed;
  }
  void CloseSocket() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  int m_fd = -1;
  // Starting as failed makes a Read or Write before the first Connect stop at Poll, with "not
  // connected" as the reason, and never use descriptor -1.
  Progress m_progress = Progress::kFailed;
  std::string m_error = "not connected";
  std::string m_dialled;
};

}  // namespace

std::unique_ptr<ITcpClient> MakeTcpClient() { return std::make_unique<PosixTcpClient>(); }

std::uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads the choice back, and closing the socket
  // gives the port up for a server to bind.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace tavro
