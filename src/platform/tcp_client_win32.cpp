/*
 * Carries one outgoing connection over a non-blocking Winsock socket. Connect makes sure Winsock
 * is started, resolves the host, dials and records the standing in m_progress; Poll settles a
 * pending dial, and Read and Write go through Poll before touching the socket. A failure puts its
 * text in m_error and sets kFailed, which Poll returns unchanged until Connect is called again.
 * FreeLoopbackPort needs the same Winsock start but shares no state with a connection.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/tcp_client.h"
#include "platform/wide_text_win32.h"

#include <climits>

namespace tavro {
namespace {

std::string SocketError(int error) { return win32::ErrorText(static_cast<DWORD>(error)); }

// Winsock is started once for the process and left running: the sockets of the rig ports come
// and go with the ports, and stopping it under another user of it would break that one.
bool WinsockReady(std::string& reason) {
  // The static runs the lambda on the first call only and keeps its result, so a failed start is
  // not tried again and gives the same reason each time; simultaneous first calls wait for the one
  // that runs it.
  static const int started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) reason = SocketError(started);
  return started == 0;
}

class WinsockTcpClient final : public ITcpClient {
 public:
  ~WinsockTcpClient() override { CloseSocket(); }

  Progress Connect(const std::string& host, std::uint16_t port) override {
    CloseSocket();
    // Comes before getaddrinfo, which fails in a process where Winsock is not started.
    if (!WinsockReady(m_error)) return m_progress = Progress::kFailed;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0 || found == nullptr) {
      m_error = host + ": " + SocketError(rc);
      return m_progress = Progress::kFailed;
    }
    const addrinfo* a = found;
    char numeric[NI_MAXHOST] = "";
    m_dialled = ::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), numeric, sizeof numeric, nullptr, 0,
                              NI_NUMERICHOST) == 0
                    ? numeric
                    : "";
    m_socket = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (m_socket == INVALID_SOCKET) {
      ::freeaddrinfo(found);
      return Fail(::WSAGetLastError());
    }
    // Must precede connect, which would otherwise wait until the dial succeeds or fails.
    u_long nonBlocking = 1;
    ::ioctlsocket(m_socket, FIONBIO, &nonBlocking);
    BOOL noDelay = TRUE;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    const int rc = ::connect(m_socket, a->ai_addr, static_cast<int>(a->ai_addrlen));
    // Taken before freeaddrinfo can change it; it means something only when rc is not 0.
    const int err = ::WSAGetLastError();
    ::freeaddrinfo(found);
    if (rc == 0) return m_progress = Progress::kConnected;
    // WSAEWOULDBLOCK is Winsock's usual answer for a non-blocking connect under way, where BSD
    // sockets say EINPROGRESS.
    if (err == WSAEWOULDBLOCK || err == WSAEINPROGRESS) return m_progress = Progress::kPending;
    return Fail(err);
  }

  Progress Poll() override {
    if (m_progress != Progress::kPending) return m_progress;
    WSAPOLLFD p{m_socket, POLLOUT, 0};
    const int n = ::WSAPoll(&p, 1, 0);
    if (n == SOCKET_ERROR) return Fail(::WSAGetLastError());
    if (n == 0) return m_progress;
    int err = 0;
    int len = sizeof err;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
      return Fail(::WSAGetLastError());
    if (err != 0) return Fail(err);
    // An error or hang-up flag with SO_ERROR at 0 would otherwise pass for connected; there is no
    // code to quote, so it is reported as refused.
    if ((p.revents & (POLLERR | POLLHUP)) != 0) return Fail(WSAECONNREFUSED);
    return m_progress = Progress::kConnected;
  }

  ReadResult Read(char* buffer, std::size_t capacity) override {
    if (Poll() != Progress::kConnected) return {0, m_progress == Progress::kFailed};
    // recv counts in int, so a capacity above INT_MAX is cut to it instead of turning negative;
    // the caller just gets fewer bytes.
    const int n = ::recv(m_socket, buffer, static_cast<int>(std::min<std::size_t>(capacity, INT_MAX)), 0);
    if (n > 0) return {static_cast<std::size_t>(n), false};
    if (n == 0) {
      m_error = "the server closed the connection";
      m_progress = Progress::kFailed;
      return {0, true};
    }
    const int err = ::WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return {};
    Fail(err);
    return {0, true};
  }

  std::optional<std::size_t> Write(std::string_view bytes) override {
    const Progress p = Poll();
    if (p == Progress::kFailed) return std::nullopt;
    if (p == Progress::kPending || bytes.empty()) return 0;
    // A block above INT_MAX is offered in part, and the returned count tells the caller where the
    // rest begins.
    const int n = ::send(m_socket, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    const int err = ::WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return 0;
    Fail(err);
    return std::nullopt;
  }

  const std::string& LastError() const override { return m_error; }
  std::string DialledAddress() const override { return m_dialled; }

 private:
  Progress Fail(int err) {
    m_error = SocketError(err);
    return m_progress = Progress::kFailed;
  }
  void CloseSocket() {
    if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }

  // SOCKET is unsigned, so having none is marked by INVALID_SOCKET, not by a negative value.
  SOCKET m_socket = INVALID_SOCKET;
  Progress m_progress = Progress::kFailed;
  std::string m_error = "not connected";
  std::string m_dialled;
};

}  // namespace

std::unique_ptr<ITcpClient> MakeTcpClient() { return std::make_unique<WinsockTcpClient>(); }

std::uint16_t FreeLoopbackPort() {
  std::string reason;
  if (!WinsockReady(reason)) return 0;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  std::uint16_t port = 0;
  // sin_port is still 0 from the braces, so bind picks a free port and getsockname reads it back
  // into the same structure.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::closesocket(s);
  return port;
}

}  // namespace tavro
