#pragma once
// The rig-control server's sockets on the Qt event loop. Every client has its own protocol
// session; nothing here waits: answers are queued on the socket, and a client that does not keep
// up is dropped, so the poll cycle on the same loop is never held up by a client.

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loggers/rigctl_protocol.h"
#include "station/rigctl_listener.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tavro {

class RigctlServer final : public QObject, public IRigctlListener {
 public:
  struct Limits {
    int maxClients = 16;  // one more is closed at once
    // Answers a client has left unread (beyond what the system's buffers hold); beyond this the
    // client is dropped.
    std::int64_t maxUnsentBytes = 64 * 1024;
    // A client that has not sent one line this long after connecting is dropped.
    std::chrono::milliseconds silentClientTimeout{30'000};
  };

  explicit RigctlServer(rigctl::SessionLinks links) : RigctlServer(links, Limits{}) {}
  RigctlServer(rigctl::SessionLinks links, Limits limits);
  ~RigctlServer() override;
  RigctlServer(const RigctlServer&) = delete;
  RigctlServer& operator=(const RigctlServer&) = delete;

  // Starts listening; port 0 takes any free port. On failure returns false and says why in
  // `error`.
  bool Listen(const std::string& address, std::uint16_t port, std::string& error) override;
  // Closes every connection and stops listening.
  void Close();
  std::uint16_t Port() const override;
  int ClientCount() const { return static_cast<int>(m_clients.size()); }

 private:
  struct Client;
  void Accept();
  void Serve(Client& client);
  // The client's silence has lasted the limit: dropped unless a line of it is waiting unread.
  void DropIfSilent(QTcpSocket* socket);
  void Drop(QTcpSocket* socket);

  rigctl::SessionLinks m_links;
  Limits m_limits;
  QTcpServer* m_listener = nullptr;
  std::vector<std::unique_ptr<Client>> m_clients;
};

// The station's rig-control listeners on this event loop.
RigctlListenerFactory TcpRigctlListeners();

}  // namespace tavro
