#pragma once
// The rig-control server on the Qt event loop: Qt's TCP server and sockets, and Qt timers, lent
// to the core's server, which holds every rule for the clients.

#include <memory>

#include "station/rigctl_listener.h"
#include "station/rigctl_server.h"

namespace tavro {

// A server on this event loop's sockets and timers.
std::unique_ptr<RigctlServer> MakeTcpRigctlServer(rigctl::SessionLinks links, RigctlServer::Limits limits = {});

// The station's rig-control listeners on this event loop.
RigctlListenerFactory TcpRigctlListeners();

}  // namespace tavro
