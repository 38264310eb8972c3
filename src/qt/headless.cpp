#include "qt/headless.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "qt/qt_readable_watch.h"
#include "qt/qt_timer_service.h"
#include "qt/rigctl_server.h"
#include "qt/termination_signals.h"

namespace tavro {

HeadlessBridge::HeadlessBridge(const std::string& settingsPath, IMessageBox& messages, LineSink lines,
                               std::optional<RigctlSettings> rigctl)
    : m_relays(std::move(lines)),
      m_timers(std::make_unique<QtTimerService>()),
      m_readable(std::make_unique<QtReadableWatch>()) {
  m_station = std::make_unique<Station>(
      settingsPath,
      StationBindings{
          .messages = messages,
          .timers = *m_timers,
          .readable = m_readable.get(),
          .listen = TcpRigctlListeners(),
          .makeWatch = [] { return std::make_unique<QtReadableWatch>(); }},
      std::move(rigctl));
}

HeadlessBridge::~HeadlessBridge() {
  Stop();
  m_lines.reset();
  // The page stops its timer and its watch, and the panel its timers, before they go.
  m_station.reset();
  m_readable.reset();
  m_timers.reset();
}

void HeadlessBridge::Start() {
  if (m_lines) return;
  m_lines = std::make_unique<HeadlessLines>(*m_station, *m_timers, HeadlessLines::Sinks{m_relays, m_notices},
                                            m_reportStatus);
  m_lines->Start();
}

void HeadlessBridge::Stop() {
  if (m_lines) m_lines->Stop();
  else m_station->Stop();
}

int RunHeadlessBridge(const StationRun& run) {
  // Qt sees no options of ours.
  static int qtArgc = 1;
  static char qtName[] = "tavro";
  static char* qtArgv[] = {qtName, nullptr};
  QCoreApplication app(qtArgc, qtArgv);
  QCoreApplication::setApplicationName("TAVRO");
  // A reader that goes away (`tavro --headless | head`) must not end the bridge before it has
  // closed its ports and saved the settings; the lost lines are simply not written.
  std::signal(SIGPIPE, SIG_IGN);

  StderrMessageBox messages;
  HeadlessBridge bridge(run.settingsPath, messages, {}, run.rigctl);
  bridge.ReportStatus(run.status);
  bridge.Start();
  TerminationNotifier notifier([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  bridge.Stop();
  return 0;
}

}  // namespace tavro
