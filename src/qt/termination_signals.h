#pragma once
// SIGTERM and SIGINT end the program the way its close box does, so every setting is saved. The
// signal handler only writes a byte into a pipe; the event loop reads it and closes the window.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavro {

class TerminationSignals {
 public:
  // Installs the handlers for SIGTERM and SIGINT. Idempotent; false when the pipe cannot be made
  // (the signals then keep their default action). Call it early: a signal that arrives before the
  // event loop runs waits in the pipe. After the first signal the defaults come back, so a second
  // Ctrl-C ends a program that hangs while closing.
  static bool Install();
  // True once a signal has arrived.
  static bool Received();
};

// Calls `onSignal` on the event loop when a termination signal has arrived (at once if one is
// already waiting). Needs a Q(Core)Application.
class TerminationNotifier final : public QObject {
  Q_OBJECT

 public:
  explicit TerminationNotifier(std::function<void()> onSignal, QObject* parent = nullptr);

 private:
  void Drain();

  std::function<void()> m_onSignal;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace tavro
