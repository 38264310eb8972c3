#pragma once
// The rig-control server's socket seam without sockets, for the harness: each client's end is a
// Peer the harness drives; its connection either takes only what the peer has room for (as
// Winsock does) or takes everything and holds what does not fit (as Qt's socket does).

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/tcp_sockets.h"

namespace tavro::fuzz {

struct Peer {
  static constexpr std::size_t kPlenty = static_cast<std::size_t>(-1) / 2;

  std::string inbox;           // sent, not yet read by the server
  bool ended = false;          // the client ended its sending side
  bool broken = false;         // writes find the line gone
  bool holdsUnsent = false;
  std::size_t room = kPlenty;  // what reaches the client before it reads again
  std::string held;            // taken by a holding connection, not yet by the system
  std::string received;
  bool closed = false;
  ITcpConnection::Events events;

  void Fire(bool readable) {
    // A handler may close the connection, which clears the events: call a copy.
    const std::function<void()> handler = readable ? events.readable : events.writable;
    if (handler) handler();
  }
  void Send(std::string_view bytes) {
    inbox += bytes;
    Fire(true);
  }
  void EndSending() {
    ended = true;
    Fire(true);
  }
  void MakeRoom(std::size_t bytes) {
    room = std::min(kPlenty, room + bytes);
    Deliver();
    Fire(false);
  }
  void Deliver() {
    const std::size_t n = std::min(room, held.size());
    received.append(held, 0, n);
    held.erase(0, n);
    room -= n;
  }
};

class PeerConnection final : public ITcpConnection {
 public:
  explicit PeerConnection(std::shared_ptr<Peer> peer) : m_peer(std::move(peer)) {}
  ~PeerConnection() override { m_peer->events = {}; }

  void Subscribe(Events events) override { m_peer->events = std::move(events); }
  ReadResult Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, m_peer->inbox.size());
    m_peer->inbox.copy(buffer, n);
    m_peer->inbox.erase(0, n);
    return {n, n == 0 && (m_peer->ended || m_peer->broken)};
  }
  std::optional<std::size_t> Write(std::string_view bytes) override {
    if (m_peer->broken || m_peer->closed) return std::nullopt;
    if (m_peer->holdsUnsent) {
      m_peer->held += bytes;
      m_peer->Deliver();
      return bytes.size();
    }
    const std::size_t n = std::min(bytes.size(), m_peer->room);
    m_peer->received.append(bytes.substr(0, n));
    m_peer->room -= n;
    return n;
  }
  std::size_t Queued() const override { return m_peer->held.size(); }
  void Close() override {
    m_peer->closed = true;
    m_peer->held.clear();
    m_peer->events = {};
  }

 private:
  std::shared_ptr<Peer> m_peer;
};

class PeerListener final : public ITcpListener {
 public:
  ListenResult Listen(const std::string&, std::uint16_t port, int, AcceptHandler onAccept, std::string&) override {
    m_port = port == 0 ? 40000 : port;
    m_onAccept = std::move(onAccept);
    return ListenResult::kListening;
  }
  std::uint16_t Port() const override { return m_port; }
  void Close() override { m_port = 0; }

  std::shared_ptr<Peer> Connect(bool holdsUnsent) {
    auto peer = std::make_shared<Peer>();
    peer->holdsUnsent = holdsUnsent;
    m_onAccept(std::make_unique<PeerConnection>(peer));
    return peer;
  }

 private:
  std::uint16_t m_port = 0;
  AcceptHandler m_onAccept;
};

}  // namespace tavro::fuzz
