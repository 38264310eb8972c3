#pragma once
// The readable watch on the Qt event loop. Only QtCore is used, so the program without a window
// watches the same way. The POSIX build watches a file descriptor; a Windows build would fill
// the same class with an event-handle notifier.

#include <memory>

#include "platform/readable_watch.h"

class QObject;
class QSocketNotifier;

namespace tavro {

class QtReadableWatch final : public IReadableWatch {
 public:
  QtReadableWatch();
  ~QtReadableWatch() override;
  QtReadableWatch(const QtReadableWatch&) = delete;
  QtReadableWatch& operator=(const QtReadableWatch&) = delete;

  void Watch(DeviceHandle device, Handler onReadable) override;
  void Stop() override;

 private:
  void Fire();

  // Parent of every notifier, so one that waits for its deferred deletion still goes with us.
  std::unique_ptr<QObject> m_owner;
  // Kept across a Stop and reused for the same device, since the watch is stopped and started
  // again around every report; replaced (and deleted later, as it may be in its own signal) for
  // another device.
  QSocketNotifier* m_notifier = nullptr;
  DeviceHandle m_device = kNoDeviceHandle;
  Handler m_handler;
};

}  // namespace tavro
