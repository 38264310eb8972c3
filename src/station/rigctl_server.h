#pragma once
// The rig-control server's rules for its clients, the same on every front end: each client has
// its own protocol session fed with whatever pieces its bytes arrive in; answers go out as the
// connection takes them, and what it has not taken is bounded; a client that says nothing is
// dropped after a while; there is a cap on clients; and a client that is done (it said "q", or
// ended its sending side) gets every answer queued before it is closed. Nothing here waits, so
// the poll cycle on the same loop is never held up by a client. The sockets and timers are the
// front end's, lent through the seams.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loggers/rigctl_protocol.h"
#include "platform/clock.h"
#include "platform/paced_task.h"
#include "platform/tcp_sockets.h"
#include "platform/timers.h"
#include "station/rigctl_listener.h"

namespace tavro {

// How much the server bears of its clients.
struct RigctlServerLimits {
  int maxClients = 16;  // one more is closed at once
  // Answers a client has left unread beyond what the system's buffers hold; beyond this the
  // client is dropped.
  std::size_t maxUnsentBytes = 64 * 1024;
  // A client that has not ended a line this long after connecting, or after the first byte of a
  // later line, is dropped.
  std::chrono::milliseconds silentClientTimeout{30'000};
};

class RigctlServer : public IRigctlListener {
 public:
  using Limits = RigctlServerLimits;
  // The number of the timer the server runs on its timer service.
  static constexpr int kSilenceTimer = 1;

  // `timers` is the server's own; `clock` and the links outlive the server.
  RigctlServer(std::unique_ptr<ITcpListener> sockets, std::unique_ptr<ITimerService> timers, const IClock& clock,
               rigctl::SessionLinks links, Limits limits = {});
  ~RigctlServer() override;
  RigctlServer(const RigctlServer&) = delete;
  RigctlServer& operator=(const RigctlServer&) = delete;

  // Starts listening on `address` ("localhost", an IPv4 or IPv6 address); port 0 takes any free
  // port. On failure returns false and says why in `error`.
  bool Listen(const std::string& address, std::uint16_t port, std::string& error) override;
  std::uint16_t Port() const override;
  // Closes every connection and stops listening.
  void Close();
  int ClientCount() const { return static_cast<int>(m_clients.size()); }

 private:
  struct Client;
  void Accept(std::unique_ptr<ITcpConnection> connection);
  void Serve(Client& client);
  // Both return false when they have closed the client.
  bool Flush(Client& client);
  bool Finish(Client& client);
  void Remove(Client& client);
  std::size_t Unsent(const Client& client) const;
  void ArmSilenceTimer();
  void DropSilentClients();
  bool Holds(const Client* client) const;

  // Declared before the clients, so they go first and the sockets they lean on after them.
  std::unique_ptr<ITcpListener> m_sockets;
  std::unique_ptr<ITimerService> m_timers;
  TimerPacer m_silence;
  const IClock& m_clock;
  rigctl::SessionLinks m_links;
  Limits m_limits;
  std::vector<char> m_buffer;  // one client's received piece at a time
  std::vector<std::unique_ptr<Client>> m_clients;
};

}  // namespace tavro
