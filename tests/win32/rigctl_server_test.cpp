// The rig-control server on Winsock and the Win32 event loop, under the cases every front end's
// binding meets (support/rigctl_socket_cases.h). Clients are plain non-blocking sockets driven
// from the same loop the server runs on.

#include "win32/rigctl_server.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>

#include "support/rigctl_socket_cases.h"
#include "win32/event_loop.h"

namespace tavro::testing {

// One client connection; every call returns at once.
class WinsockClient {
 public:
  WinsockClient(std::uint16_t port, int receiveBuffer) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (receiveBuffer > 0)
      ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof receiveBuffer);
    u_long nonBlocking = 1;
    ::ioctlsocket(m_socket, FIONBIO, &nonBlocking);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~WinsockClient() { ::closesocket(m_socket); }
  WinsockClient(const WinsockClient&) = delete;
  WinsockClient& operator=(const WinsockClient&) = delete;

  // Sends as much of `pending` as the socket takes now and removes it from there; returns false
  // once the server has closed the connection.
  bool Feed(std::string& pending) {
    if (pending.empty()) return true;
    const int n = ::send(m_socket, pending.data(), static_cast<int>(std::min<std::size_t>(pending.size(), INT_MAX)), 0);
    if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
    if (n >= 0) return true;
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAENOTCONN;
  }
  // Ends the client's sending side; it still reads.
  void HalfClose() { ::shutdown(m_socket, SD_SEND); }
  // Reads what has arrived; notes when the server closed the connection.
  void Pump() {
    char buffer[64 * 1024];
    for (;;) {
      const int n = ::recv(m_socket, buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      const int error = n == 0 ? 0 : ::WSAGetLastError();
      if (error != WSAEWOULDBLOCK && error != WSAENOTCONN) closed = true;
      return;
    }
  }

  std::string received;
  bool closed = false;

 private:
  SOCKET m_socket = INVALID_SOCKET;
};

// The server on this front end's loop, for the shared cases.
class WinsockSockets {
 public:
  using Client = WinsockClient;

  WinsockSockets() {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockSockets() { ::WSACleanup(); }

  std::unique_ptr<RigctlServer> Make(rigctl::SessionLinks links, RigctlServer::Limits limits) {
    return std::make_unique<win32::RigctlServer>(m_loop, links, limits);
  }

  // Runs the loop until `done` holds or the bound has passed; returns `done()`.
  bool RunUntil(const std::function<bool()>& done) {
    if (done()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const int check = m_loop.AddTimer(std::chrono::milliseconds(1), [&] {
      if (done() || std::chrono::steady_clock::now() >= deadline) m_loop.Quit();
    });
    m_loop.Run();
    m_loop.RemoveTimer(check);
    return done();
  }

 private:
  win32::EventLoop m_loop;
};

INSTANTIATE_TYPED_TEST_SUITE_P(WinsockRigctlServer, RigctlSockets, WinsockSockets);

}  // namespace tavro::testing
