#pragma once
// The serial line on which the bridge plays a radio for another program. On Linux the bridge
// makes a pseudo-terminal and a stable link to it, which the program opens as its radio's port;
// on Windows it opens one end of a virtual null-modem pair by its COM name, and the program opens
// the other end. Reads and writes never wait.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/readable_watch.h"

namespace tavro {

struct CatLineRequest {
  int index = 0;      // 0 or 1: the first or the second such port, for the default link's name
  std::string link;   // Linux: the link to make; empty for the default place
  std::string com;    // Windows: the COM name to open
  int speed = 9600;
};

class CatLine {
 public:
  // Null on failure, with the reason in `reason`.
  static std::unique_ptr<CatLine> Open(const CatLineRequest& request, std::string& reason);
  // Linux: $XDG_RUNTIME_DIR/tavro/cat<N>, or /tmp/tavro-<uid>/cat<N> where no runtime folder is
  // set. Windows: empty (a COM name must be given).
  static std::string DefaultLink(int index);

  virtual ~CatLine() = default;
  // What the other program is told to open: the link, or the COM name.
  virtual const std::string& Where() const = 0;
  // What the event loop watches for input; kNoDeviceHandle where it cannot be watched.
  virtual DeviceHandle Handle() const = 0;
  // What has arrived, at most `capacity` bytes; 0 when nothing has. Nothing when the line broke.
  virtual std::optional<std::size_t> Read(char* buffer, std::size_t capacity) = 0;
  // How many of `bytes` the line took now; nothing when the line broke.
  virtual std::optional<std::size_t> Write(std::string_view bytes) = 0;
};

}  // namespace tavro
