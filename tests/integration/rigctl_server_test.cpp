// The rig-control server on Qt's sockets and timers, under the cases every front end's binding
// meets (support/rigctl_socket_cases.h). Clients are plain non-blocking sockets driven from the
// same event loop the server runs on.

#include "qt/rigctl_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "bridge_harness.h"
#include "support/rigctl_socket_cases.h"

namespace tavro::testing {

// One client connection; every call returns at once.
class PosixClient {
 public:
  PosixClient(std::uint16_t port, int receiveBuffer) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~PosixClient() { ::close(m_fd); }
  PosixClient(const PosixClient&) = delete;
  PosixClient& operator=(const PosixClient&) = delete;

  // Sends as much of `pending` as the socket takes now and removes it from there; returns false
  // once the server has closed the connection.
  bool Feed(std::string& pending) {
    if (pending.empty()) return true;
    const ssize_t n = ::send(m_fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == ENOTCONN;
  }
  // Ends the client's sending side; it still reads.
  void HalfClose() { ::shutdown(m_fd, SHUT_WR); }
  // Reads what has arrived; notes when the server closed the connection.
  void Pump() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
      } else {
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) closed = true;
        return;
      }
    }
  }

  std::string received;
  bool closed = false;

 private:
  int m_fd = -1;
};

// The server on this front end's loop, for the shared cases.
struct QtSockets {
  using Client = PosixClient;
  std::unique_ptr<RigctlServer> Make(rigctl::SessionLinks links, RigctlServer::Limits limits) {
    TestApp();
    return MakeTcpRigctlServer(links, limits);
  }
  bool RunUntil(const std::function<bool()>& done) { return testing::RunUntil(done); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(QtRigctlServer, RigctlSockets, QtSockets);

}  // namespace tavro::testing
