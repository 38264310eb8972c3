#pragma once
// Tells the event loop to call back when an open device has input to read, so a program that
// only listens (an ICOM rig announces its reports by itself) can wait without polling. One device
// is watched at a time. The application backs this with the event loop's own descriptor watch;
// tests use a fake that fires on demand.

#include <cstdint>
#include <functional>

namespace tavro {

// The operating system's handle of an open device: a file descriptor here, a HANDLE on Windows.
using DeviceHandle = std::intptr_t;
inline constexpr DeviceHandle kNoDeviceHandle = -1;

class IReadableWatch {
 public:
  using Handler = std::function<void()>;
  virtual ~IReadableWatch() = default;
  // Watches `device`, replacing any earlier watch. `onReadable` runs on the event loop's thread
  // whenever the device has input waiting (or has failed, so a read would return at once); it
  // keeps being called until the input is read or the watch is stopped.
  virtual void Watch(DeviceHandle device, Handler onReadable) = 0;
  // Stops watching; the handler is not called again. Stopping when nothing is watched does
  // nothing. Must be called before the watched device is closed.
  virtual void Stop() = 0;
};

}  // namespace tavro
