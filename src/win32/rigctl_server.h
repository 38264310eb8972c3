#pragma once
// The rig-control server's sockets on the Windows event loop (Winsock), with the limits of the
// Linux server: every client has its own protocol session; nothing waits: answers are queued and
// sent as the socket takes them, and a client that does not keep up, or stays silent after
// connecting, is dropped, so the poll cycle on the same loop is never held up by a client.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loggers/rigctl_protocol.h"
#include "station/rigctl_listener.h"
#include "win32/event_loop.h"

namespace tavro::win32 {

class RigctlServer final : public IRigctlListener {
 public:
  struct Limits {
    int maxClients = 16;  // one more is closed at once
    // Answers a client has not read yet; beyond this the client is dropped.
    std::int64_t maxUnsentBytes = 64 * 1024;
    // A client that has not sent one line this long after connecting is dropped.
    std::chrono::milliseconds silentClientTimeout{30'000};
  };

  RigctlServer(EventLoop& loop, rigctl::SessionLinks links) : RigctlServer(loop, links, Limits{}) {}
  RigctlServer(EventLoop& loop, rigctl::SessionLinks links, Limits limits);
  ~RigctlServer() override;
  RigctlServer(const RigctlServer&) = delete;
  RigctlServer& operator=(const RigctlServer&) = delete;

  // Starts listening on `address` ("localhost", an IPv4 or IPv6 address); port 0 takes any free
  // port. On failure returns false and says why in `error`.
  bool Listen(const std::string& address, std::uint16_t port, std::string& error) override;
  void Close();
  std::uint16_t Port() const override { return m_port; }
  int ClientCount() const { return static_cast<int>(m_clients.size()); }

 private:
  struct Client;
  void Accept();
  void Serve(Client& client);
  void Flush(Client& client);
  void Drop(Client& client);
  void DropSilentClients();

  EventLoop& m_loop;
  rigctl::SessionLinks m_links;
  Limits m_limits;
  SOCKET m_listener = INVALID_SOCKET;
  HANDLE m_listenEvent = nullptr;
  std::uint16_t m_port = 0;
  int m_silenceTimer = 0;
  bool m_winsock = false;
  std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace tavro::win32
