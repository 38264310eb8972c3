#include "win32/rigctl_server.h"

#include <algorithm>
#include <cstring>

#include "platform/wide_text_win32.h"

namespace tavro::win32 {

namespace {

// Received bytes are taken in pieces of this size at most, so a flood is answered piece by piece
// and the output bound is checked between them.
constexpr int kReadChunk = 16 * 1024;
// How often silent clients are looked for; the bound itself is the limit's.
constexpr std::chrono::milliseconds kSilenceCheck{1000};

std::string SocketError(int error) { return ErrorText(static_cast<DWORD>(error)); }

}  // namespace

struct RigctlServer::Client {
  Client(SOCKET s, rigctl::SessionLinks links) : socket(s), session(links) {}
  SOCKET socket;
  HANDLE event = nullptr;
  rigctl::Session session;
  std::string unsent;
  std::chrono::steady_clock::time_point connected = std::chrono::steady_clock::now();
};

RigctlServer::RigctlServer(EventLoop& loop, rigctl::SessionLinks links, Limits limits)
    : m_loop(loop), m_links(links), m_limits(limits) {}

RigctlServer::~RigctlServer() {
  Close();
  if (m_winsock) ::WSACleanup();
}

bool RigctlServer::Listen(const std::string& address, std::uint16_t port, std::string& error) {
  Close();
  if (!m_winsock) {
    WSADATA data{};
    const int started = ::WSAStartup(MAKEWORD(2, 2), &data);
    if (started != 0) {
      error = SocketError(started);
      return false;
    }
    m_winsock = true;
  }
  sockaddr_storage host{};
  int hostLength = 0;
  const std::string numeric = address == "localhost" ? std::string("127.0.0.1") : address;
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(numeric.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    error = "\"" + address + "\" is not an IP address";
    return false;
  }
  std::memcpy(&host, found->ai_addr, found->ai_addrlen);
  hostLength = static_cast<int>(found->ai_addrlen);
  const int family = found->ai_family;
  ::freeaddrinfo(found);
  if (family == AF_INET) {
    reinterpret_cast<sockaddr_in&>(host).sin_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in6&>(host).sin6_port = htons(port);
  }

  m_listener = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (m_listener == INVALID_SOCKET) {
    error = SocketError(::WSAGetLastError());
    return false;
  }
  // Another program must not take over the port while we hold it.
  BOOL exclusive = TRUE;
  ::setsockopt(m_listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  auto fail = [&] {
    error = SocketError(::WSAGetLastError());
    ::closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    return false;
  };
  if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&host), hostLength) != 0) return fail();
  // Refused connections beyond the limit are closed by Accept; the backlog only has to absorb bursts.
  if (::listen(m_listener, m_limits.maxClients + 4) != 0) return fail();
  sockaddr_storage bound{};
  int boundLength = sizeof bound;
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  m_port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                            : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
  m_listenEvent = ::WSACreateEvent();
  ::WSAEventSelect(m_listener, m_listenEvent, FD_ACCEPT);
  m_loop.WatchHandle(m_listenEvent, [this] { Accept(); });
  m_silenceTimer = m_loop.AddTimer(kSilenceCheck, [this] { DropSilentClients(); });
  return true;
}

void RigctlServer::Close() {
  while (!m_clients.empty()) Drop(*m_clients.back());
  if (m_listener != INVALID_SOCKET) {
    m_loop.UnwatchHandle(m_listenEvent);
    m_loop.RemoveTimer(m_silenceTimer);
    ::closesocket(m_listener);
    ::WSACloseEvent(m_listenEvent);
    m_listener = INVALID_SOCKET;
    m_listenEvent = nullptr;
    m_port = 0;
  }
}

void RigctlServer::Accept() {
  WSANETWORKEVENTS events{};
  ::WSAEnumNetworkEvents(m_listener, m_listenEvent, &events);
  for (;;) {
    const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
    if (socket == INVALID_SOCKET) break;
    if (ClientCount() >= m_limits.maxClients) {
      ::closesocket(socket);
      continue;
    }
    BOOL noDelay = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    auto client = std::make_unique<Client>(socket, m_links);
    Client* raw = client.get();
    raw->event = ::WSACreateEvent();
    // Also makes the socket non-blocking.
    ::WSAEventSelect(socket, raw->event, FD_READ | FD_WRITE | FD_CLOSE);
    m_clients.push_back(std::move(client));
    m_loop.WatchHandle(raw->event, [this, raw] { Serve(*raw); });
  }
}

void RigctlServer::Serve(Client& client) {
  WSANETWORKEVENTS events{};
  ::WSAEnumNetworkEvents(client.socket, client.event, &events);
  char buffer[kReadChunk];
  while (!client.session.QuitRequested()) {
    const int n = ::recv(client.socket, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)) {
      Drop(client);
      return;
    }
    if (n < 0) break;
    client.unsent += client.session.Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
    Flush(client);
    if (static_cast<std::int64_t>(client.unsent.size()) > m_limits.maxUnsentBytes) {
      Drop(client);
      return;
    }
  }
  Flush(client);
  // After "q" the answer is sent and the connection closed.
  if (client.session.QuitRequested()) {
    ::shutdown(client.socket, SD_SEND);
    Drop(client);
    return;
  }
  if ((events.lNetworkEvents & FD_CLOSE) != 0) Drop(client);
}

void RigctlServer::Flush(Client& client) {
  while (!client.unsent.empty()) {
    const int n = ::send(client.socket, client.unsent.data(), static_cast<int>(client.unsent.size()), 0);
    if (n <= 0) return;  // the rest goes when the socket says it has room (FD_WRITE)
    client.unsent.erase(0, static_cast<std::size_t>(n));
  }
}

void RigctlServer::Drop(Client& client) {
  const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                               [&client](const std::unique_ptr<Client>& c) { return c.get() == &client; });
  if (it == m_clients.end()) return;
  m_loop.UnwatchHandle(client.event);
  ::closesocket(client.socket);
  ::WSACloseEvent(client.event);
  m_clients.erase(it);
}

void RigctlServer::DropSilentClients() {
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = m_clients.size(); i-- > 0;) {
    Client& client = *m_clients[i];
    if (!client.session.HasSpoken() && now - client.connected >= m_limits.silentClientTimeout) Drop(client);
  }
}

}  // namespace tavro::win32
