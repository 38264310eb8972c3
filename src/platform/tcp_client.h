#pragma once
// An outgoing TCP connection that never waits: connecting, reading and writing each return at
// once with what the system could do. The network rig ports drive it from the poll tick and the
// port-health round, so it needs no event loop. One file per OS (BSD sockets, Winsock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

class ITcpClient {
 public:
  enum class Progress { kConnected, kPending, kFailed };
  struct ReadResult {
    std::size_t bytes = 0;
    bool ended = false;  // the peer closed or the connection broke; LastError() says why
  };

  virtual ~ITcpClient() = default;  // closes
  // Starts connecting to `host` (a name or a numeric IPv4/IPv6 address) at `port`. A name is
  // looked up here, which may take the resolver's time; numeric addresses and local names do not.
  virtual Progress Connect(const std::string& host, std::uint16_t port) = 0;
  // How a started connection stands, looked at without waiting.
  virtual Progress Poll() = 0;
  // What has arrived, at most `capacity` bytes; nothing while still connecting.
  virtual ReadResult Read(char* buffer, std::size_t capacity) = 0;
  // How many of `bytes` the system took now, or nothing when the connection is broken.
  virtual std::optional<std::size_t> Write(std::string_view bytes) = 0;
  // The system's words for the last failure.
  virtual const std::string& LastError() const = 0;
  // The numeric address the last Connect dialled ("192.168.1.5", "::1"); empty when the name
  // was not found. Dialling it again needs no name lookup, which could wait on the resolver.
  virtual std::string DialledAddress() const = 0;
};

std::unique_ptr<ITcpClient> MakeTcpClient();

// A TCP port on the loopback address that nothing listens on at this moment, for a server this
// program starts; 0 when none could be found.
std::uint16_t FreeLoopbackPort();

}  // namespace tavro
