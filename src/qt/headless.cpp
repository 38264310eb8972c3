#include "qt/headless.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>

#include "qt/qt_readable_watch.h"
#include "qt/qt_timer_service.h"
#include "qt/rigctl_server.h"
#include "qt/termination_signals.h"

namespace tavro {

HeadlessBridge::HeadlessBridge(const std::string& settingsPath, IMessageBox& messages, LineSink lines,
                               std::optional<RigctlSettings> rigctl)
    : m_lines(lines ? std::move(lines) : LineSink(WriteLineToStdout)),
      m_timers(std::make_unique<QtTimerService>()),
      m_readable(std::make_unique<QtReadableWatch>()) {
  m_station = std::make_unique<Station>(
      settingsPath,
      StationBindings{
          .messages = messages, .timers = *m_timers, .readable = m_readable.get(), .listen = TcpRigctlListeners()},
      std::move(rigctl));
  m_station->SetFanOutListener([this](int winner, const std::string& freq, const std::string& mode) {
    m_lines(FormatFanOutLine(std::chrono::system_clock::now(), winner, mode, freq));
  });
}

HeadlessBridge::~HeadlessBridge() {
  Stop();
  // The page stops its timer and its watch, and the panel its timers, before they go.
  m_station.reset();
  m_readable.reset();
  m_timers.reset();
}

void HeadlessBridge::Start() { m_station->Start(); }

void HeadlessBridge::Stop() { m_station->Stop(); }

int RunHeadlessBridge(const std::string& settingsPath, const std::optional<RigctlSettings>& rigctl) {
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
  HeadlessBridge bridge(settingsPath, messages, {}, rigctl);
  bridge.Start();
  TerminationNotifier notifier([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  bridge.Stop();
  return 0;
}

}  // namespace tavro
