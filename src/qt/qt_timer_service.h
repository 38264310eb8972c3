#pragma once
// Numbered timers on the Qt event loop. Only QtCore is used, so the program without a window
// runs the same timers on a QCoreApplication.

#include <QObject>

#include <map>
#include <memory>

#include "platform/timers.h"

class QTimer;

namespace tavro {

class QtTimerService final : public QObject, public ITimerService {
  Q_OBJECT

 public:
  explicit QtTimerService(QObject* parent = nullptr);
  ~QtTimerService() override;

  void SetTimer(int timerId, std::chrono::milliseconds period, Handler handler) override;
  void KillTimer(int timerId) override;
  bool IsRunning(int timerId) const override;

 private:
  struct Slot {
    QTimer* timer = nullptr;  // owned by this object as its Qt child
    Handler handler;
    bool inHandler = false;
  };
  void Fire(int timerId);

  std::map<int, Slot> m_slots;
};

}  // namespace tavro
