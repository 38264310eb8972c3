#pragma once
// TCP sockets on the front end's event loop, as the rig-control server uses them: a listening
// endpoint that hands over the connections it accepts, and connections that read and write
// without waiting and say when there is something to do. Qt's TCP server and Winsock on the
// Win32 loop back it; tests use fakes that the test drives.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

class ITcpConnection {
 public:
  // What the loop says about a connection. They are called from the loop only, never from inside
  // one of the calls below, and a handler may close the connection and destroy it: the binding
  // touches nothing of it once a handler has returned.
  struct Events {
    std::function<void()> readable;  // bytes have arrived, or the peer has ended (Read tells)
    std::function<void()> writable;  // the system has taken queued bytes and takes more
  };
  struct ReadResult {
    std::size_t bytes = 0;  // how many were put at the start of the buffer
    bool ended = false;     // none, and none will come: the peer ended its side, or the line broke
  };

  virtual ~ITcpConnection() = default;
  virtual void Subscribe(Events events) = 0;
  // Takes what has arrived, at most `capacity` bytes, without waiting.
  virtual ReadResult Read(char* buffer, std::size_t capacity) = 0;
  // Hands `bytes` on towards the peer and returns how many were taken now (the rest is for the
  // caller to offer again after `writable`), or nullopt when the connection can send no more.
  virtual std::optional<std::size_t> Write(std::string_view bytes) = 0;
  // Bytes Write took that the binding still holds because the system has not taken them (a
  // toolkit's own write buffer); 0 for a binding whose Write takes only what the system takes.
  virtual std::size_t Queued() const = 0;
  // Closes at once; whatever is still queued is dropped.
  virtual void Close() = 0;
};

class ITcpListener {
 public:
  enum class ListenResult { kListening, kNotAnAddress, kFailed };
  using AcceptHandler = std::function<void(std::unique_ptr<ITcpConnection>)>;

  virtual ~ITcpListener() = default;
  // Listens on a numeric IPv4 or IPv6 address; port 0 takes any free port. `backlog` is how many
  // connections may wait to be accepted. Every connection accepted is handed to `onAccept` from
  // the loop. On kFailed, `reason` says why in the system's words.
  virtual ListenResult Listen(const std::string& address, std::uint16_t port, int backlog, AcceptHandler onAccept,
                              std::string& reason) = 0;
  // The port listened on, 0 when not listening.
  virtual std::uint16_t Port() const = 0;
  // Stops listening; the connections handed over stay open.
  virtual void Close() = 0;
};

}  // namespace tavro
