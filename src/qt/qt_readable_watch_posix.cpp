#include <QObject>
#include <QSocketNotifier>

#include "qt/qt_readable_watch.h"

namespace tavro {

QtReadableWatch::QtReadableWatch() : m_owner(std::make_unique<QObject>()) {}

QtReadableWatch::~QtReadableWatch() = default;

void QtReadableWatch::Watch(DeviceHandle device, Handler onReadable) {
  m_handler = std::move(onReadable);
  if (m_notifier != nullptr && m_device != device) {
    // A notifier may be in the middle of emitting its own signal; it goes once that is over.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
  }
  m_device = device;
  if (device == kNoDeviceHandle) return;
  if (m_notifier == nullptr) {
    m_notifier = new QSocketNotifier(static_cast<qintptr>(device), QSocketNotifier::Read, m_owner.get());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { Fire(); });
  }
  m_notifier->setEnabled(true);
}

void QtReadableWatch::Stop() {
  if (m_notifier != nullptr) m_notifier->setEnabled(false);
}

void QtReadableWatch::Fire() {
  if (m_notifier == nullptr || !m_notifier->isEnabled()) return;
  Handler handler = m_handler;  // the handler may replace itself by watching again
  handler();
}

}  // namespace tavro
