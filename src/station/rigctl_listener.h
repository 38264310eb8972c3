#pragma once
// How a front end listens for network rig-control clients: it lends the server
// (station/rigctl_server.h) the sockets and timers of its own event loop, and every client gets a
// protocol session over the links the server was made with. The station decides whether to
// listen and where, and reports a port that cannot be bound.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "loggers/rigctl_protocol.h"

namespace tavro {

class IRigctlListener {
 public:
  virtual ~IRigctlListener() = default;
  // Starts listening; port 0 takes any free port. On failure returns false and says why in
  // `error`.
  virtual bool Listen(const std::string& address, std::uint16_t port, std::string& error) = 0;
  // The port listened on, 0 when not listening.
  virtual std::uint16_t Port() const = 0;
};

// Makes a listener whose clients talk to `links`; the links outlive the listener.
using RigctlListenerFactory = std::function<std::unique_ptr<IRigctlListener>(rigctl::SessionLinks links)>;

}  // namespace tavro
