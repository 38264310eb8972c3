#pragma once
// The rig-control server on the Windows event loop: Winsock sockets whose events the loop
// watches (WSAEventSelect), and the loop's timers, lent to the core's server, which holds every
// rule for the clients.

#include "station/rigctl_server.h"
#include "win32/event_loop.h"

namespace tavro::win32 {

class RigctlServer final : public tavro::RigctlServer {
 public:
  RigctlServer(EventLoop& loop, rigctl::SessionLinks links, Limits limits = {});
};

}  // namespace tavro::win32
