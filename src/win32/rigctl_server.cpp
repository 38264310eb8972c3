/*
 * Adapts Winsock stream sockets to the connection and listener interfaces the core server works
 * through. The listener binds a numeric address and accepts clients when the loop reports its
 * event; each accepted socket is wrapped in a connection with an event of its own and passed to
 * the accept handler. From there the connection turns network events into the subscriber's
 * readable and writable calls, while Read and Write return at once. Both classes keep a reference
 * to the loop, which must outlive them.
 */
#include "win32/rigctl_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/clock.h"
#include "platform/tcp_sockets.h"
#include "platform/wide_text_win32.h"

namespace tavro::win32 {

namespace {

std::string SocketError(int error) { return ErrorText(static_cast<DWORD>(error)); }

// recv and send take an int, so a size of 3,000,000,000 is cut to 2,147,483,647; the rest needs
// another call.
int SocketLength(std::size_t length) { return static_cast<int>(std::min<std::size_t>(length, INT_MAX)); }

class WinsockConnection final : public ITcpConnection {
 public:
  WinsockConnection(EventLoop& loop, SOCKET socket) : m_loop(loop), m_socket(socket), m_event(::WSACreateEvent()) {
    BOOL noDelay = TRUE;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    // Also makes the socket non-blocking.
    ::WSAEventSelect(m_socket, m_event, FD_READ | FD_WRITE | FD_CLOSE);
    // The callback holds `this`, so Close must unwatch the event before the object goes.
    m_watched = m_loop.WatchHandle(m_event, [this] { OnSignalled(); });
  }
  ~WinsockConnection() override { Close(); }
  WinsockConnection(const WinsockConnection&) = delete;
  WinsockConnection& operator=(const WinsockConnection&) = delete;

  // False when the loop watches as many handles as it can.
  bool Watched() const { return m_watched; }

  void Subscribe(Events events) override { m_events = std::move(events); }

  // {0, false} means nothing has arrived yet; {0, true} means the connection has ended or failed.
  // `capacity` must be above zero, because a zero count from recv is taken as the peer's close.
  ReadResult Read(char* buffer, std::size_t capacity) override {
    if (m_socket == INVALID_SOCKET) return {0, true};
    const int n = ::recv(m_socket, buffer, SocketLength(capacity), 0);
    if (n > 0) return {static_cast<std::size_t>(n), false};
    return {0, n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK};
  }

  // Returns how many bytes the system took, which may be fewer than given, or 0 when its buffer is
  // full; nullopt means the connection is closed or broken.
  std::optional<std::size_t> Write(std::string_view bytes) override {
    if (m_socket == INVALID_SOCKET) return std::nullopt;
    const int n = ::send(m_socket, bytes.data(), SocketLength(bytes.size()), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    // The system says with FD_WRITE when it has room again.
    if (::WSAGetLastError() == WSAEWOULDBLOCK) return 0;
    return std::nullopt;
  }

  // Nothing is buffered here: bytes that send did not take stay with the caller.
  std::size_t Queued() const override { return 0; }

  // The loop lets go of the event before its handle is closed. INVALID_SOCKET marks the closed
  // state, so the destructor's call after an earlier Close does nothing.
  void Close() override {
    if (m_socket == INVALID_SOCKET) return;
    m_loop.UnwatchHandle(m_event);
    ::closesocket(std::exchange(m_socket, INVALID_SOCKET));
    ::WSACloseEvent(m_event);
  }

 private:
  void OnSignalled() {
    // Fetching the events also resets the event object, which would otherwise stay signalled.
    WSANETWORKEVENTS events{};
    ::WSAEnumNetworkEvents(m_socket, m_event, &events);
    // A close counts as readable, so the subscriber's next Read finds the end of the stream.
    const bool readable = (events.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0;
    const bool writable = (events.lNetworkEvents & FD_WRITE) != 0;
    // Either handler may close this connection and destroy it; the copies and the token outlive it.
    const std::weak_ptr<bool> alive = m_alive;
    const Events handlers = m_events;
    if (readable && handlers.readable) handlers.readable();
    if (writable && handlers.writable && !alive.expired()) handlers.writable();
  }

  EventLoop& m_loop;
  SOCKET m_socket;
  HANDLE m_event;
  bool m_watched = false;
  Events m_events;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class WinsockListener final : public ITcpListener {
 public:
  explicit WinsockListener(EventLoop& loop) : m_loop(loop) {}
  ~WinsockListener() override {
    // The sockets go before WSACleanup, which balances the single successful WSAStartup.
    Close();
    if (m_winsock) ::WSACleanup();
  }
  WinsockListener(const WinsockListener&) = delete;
  WinsockListener& operator=(const WinsockListener&) = delete;

  ListenResult Listen(const std::string& address, std::uint16_t port, int backlog, AcceptHandler onAccept,
                      std::string& reason) override {
    // A new call drops the former listener first, even if the new address then fails.
    Close();
    if (!m_winsock) {
      WSADATA data{};
      const int started = ::WSAStartup(MAKEWORD(2, 2), &data);
      if (started != 0) {
        reason = SocketError(started);
        return ListenResult::kFailed;
      }
      m_winsock = true;
    }
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
      return ListenResult::kNotAnAddress;
    // Large enough for either address family; the copy lets the result list be freed before bind.
    sockaddr_storage host{};
    std::memcpy(&host, found->ai_addr, found->ai_addrlen);
    const int hostLength = static_cast<int>(found->ai_addrlen);
    const int family = found->ai_family;
    ::freeaddrinfo(found);
    if (family == AF_INET) {
      reinterpret_cast<sockaddr_in&>(host).sin_port = htons(port);
    } else {
      reinterpret_cast<sockaddr_in6&>(host).sin6_port = htons(port);
    }

    m_listener = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) {
      reason = SocketError(::WSAGetLastError());
      return ListenResult::kFailed;
    }
    // Another program must not take over the port while we hold it.
    BOOL exclusive = TRUE;
    ::setsockopt(m_listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&host), hostLength) != 0 ||
        ::listen(m_listener, backlog) != 0) {
      // The error is read before closesocket, which could replace it.
      reason = SocketError(::WSAGetLastError());
      ::closesocket(std::exchange(m_listener, INVALID_SOCKET));
      return ListenResult::kFailed;
    }
    // Asks for the port actually bound, since with port 0 the system picks one.
    sockaddr_storage bound{};
    int boundLength = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    m_port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                              : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
    m_onAccept = std::move(onAccept);
    m_listenEvent = ::WSACreateEvent();
    ::WSAEventSelect(m_listener, m_listenEvent, FD_ACCEPT);
    m_loop.WatchHandle(m_listenEvent, [this] { Accept(); });
    return ListenResult::kListening;
  }

  std::uint16_t Port() const override { return m_port; }

  void Close() override {
    if (m_listener == INVALID_SOCKET) return;
    m_loop.UnwatchHandle(m_listenEvent);
    ::closesocket(std::exchange(m_listener, INVALID_SOCKET));
    ::WSACloseEvent(std::exchange(m_listenEvent, nullptr));
    m_port = 0;
  }

 private:
  void Accept() {
    WSANETWORKEVENTS events{};
    ::WSAEnumNetworkEvents(m_listener, m_listenEvent, &events);
    // One signal can stand for several waiting clients, so accept runs until it fails.
    // WSAEventSelect made the listener non-blocking, so an empty queue ends the loop instead of
    // stalling the thread.
    for (;;) {
      const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
      if (socket == INVALID_SOCKET) break;
      auto connection = std::make_unique<WinsockConnection>(m_loop, socket);
      // The loop watches so many handles at most; one more is closed as it goes.
      if (connection->Watched()) m_onAccept(std::move(connection));
    }
  }

  EventLoop& m_loop;
  SOCKET m_listener = INVALID_SOCKET;
  HANDLE m_listenEvent = nullptr;
  std::uint16_t m_port = 0;
  bool m_winsock = false;
  AcceptHandler m_onAccept;
};

}  // namespace

// The base class takes ownership of the listener and the timers.
RigctlServer::RigctlServer(EventLoop& loop, rigctl::SessionLinks links, Limits limits)
    : tavro::RigctlServer(std::make_unique<WinsockListener>(loop), std::make_unique<TimerService>(loop), RealClock(),
                          links, limits) {}

}  // namespace tavro::win32
