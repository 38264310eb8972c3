/*
 * Turns SIGTERM and SIGINT into a callback on the Qt event loop: the handler writes a byte to a
 * pipe whose read end the notifier watches. A TerminationNotifier built before Install succeeds
 * never fires.
 */
#include "qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace tavro {
namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_received{false};

void OnSignal(int signalNumber) {
  // The interrupted code may be about to read errno, which write can change.
  const int savedErrno = errno;
  g_received.store(true);
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  // With the default action back, a second signal ends the process even if the orderly close
  // hangs.
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &dflt, nullptr);
  ::sigaction(SIGINT, &dflt, nullptr);
  errno = savedErrno;
}

}  // namespace

bool TerminationSignals::Install() {
  if (g_pipe[0] >= 0) return true;
  // Non-blocking, so a full pipe cannot stall the handler and Drain's loop stops once the pipe is
  // empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  return true;
}

bool TerminationSignals::Received() { return g_received.load(); }

TerminationNotifier::TerminationNotifier(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
  if (g_pipe[0] < 0) return;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

void TerminationNotifier::Drain() {
  char buffer[16];
  bool any = false;
  while (::read(g_pipe[0], buffer, sizeof buffer) > 0) any = true;
  // Bytes drained together give one callback.
  if (any && m_onSignal) m_onSignal();
}

}  // namespace tavro
