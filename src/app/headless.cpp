/*
 * Runs the rig page and its panel under a Qt event loop with no window, sending one text line per
 * fan-out to a sink and port notices to another, by default standard output and standard error.
 * Start loads the settings, brings up the page and only then attaches listeners, because the poll
 * cycle and port health come from the page. Stop takes the parts down and saves the settings. One
 * object runs once: after Stop, another Start does nothing.
 */
#include "app/headless.h"

#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "app/qt_readable_watch.h"
#include "app/qt_timer_service.h"
#include "app/rigctl_service.h"
#include "app/termination_signals.h"
#include "panel/panel_settings.h"
#include "platform/clock.h"

namespace tavro {

namespace {

// The position is the winner number, so 0 prints as Rig1 and 3 as HAMLOG; reordering the names
// would mislabel the lines.
constexpr std::array<std::string_view, 5> kSourceNames = {"Rig1", "Rig2", "Rig3", "HAMLOG", "panel"};

// An empty field would leave a gap that shifts the columns for a reader splitting at spaces.
std::string_view OrDash(std::string_view text) { return text.empty() ? std::string_view("-") : text; }

void WriteToStdout(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Whoever watches the bridge (a pipe, a test) sees each change as it happens.
  std::fflush(stdout);
}

void WriteToStderr(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

std::string_view SourceName(int winner) {
  if (winner < 0 || winner >= static_cast<int>(kSourceNames.size())) return "?";
  return kSourceNames[static_cast<std::size_t>(winner)];
}

std::string FormatFanOutLine(std::chrono::system_clock::time_point when, int winner, std::string_view mode,
                             std::string_view freq) {
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  // Rounds down rather than toward zero, so the remainder stays within 0 to 999 ms even before
  // 1970: -0.25 s gives second -1 and 750 ms.
  const auto secs = floor<seconds>(sinceEpoch);
  const auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[40];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  // The count from strftime leaves out the terminator, so the milliseconds overwrite it and follow
  // the seconds directly.
  std::snprintf(stamp + n, sizeof stamp - n, ".%03d", static_cast<int>(millis));

  std::string line = stamp;
  line += ' ';
  line += SourceName(winner);
  line += ' ';
  line += OrDash(mode);
  line += ' ';
  line += OrDash(freq);
  return line;
}

HeadlessBridge::HeadlessBridge(const std::string& settingsPath, IMessageBox& messages, LineSink lines,
                               std::optional<RigctlSettings> rigctl)
    : m_messages(messages),
      m_lines(lines ? std::move(lines) : LineSink(WriteToStdout)),
      m_profile(settingsPath, &messages),
      m_timers(std::make_unique<QtTimerService>()),
      m_panel(std::make_unique<CMyProjectDlg>(*m_timers)),
      m_readable(std::make_unique<QtReadableWatch>()),
      m_bus(MakeMessageBus()),
      m_hamlog(*m_bus),
      m_rigctlOverride(std::move(rigctl)),
      m_notices(WriteToStderr) {
  m_page = std::make_unique<CForm1Dlg>(RigPageServices{m_messages, RealClock(), *m_timers, *m_panel, m_hamlog,
                                                       m_title, {}, {}, m_readable.get()});
  m_panel->AttachLink(&m_page->State());
  m_hamlog.Attach(&m_page->Hamlog());
  m_hamlog.SetLogOption([this] { return m_panel->LogSsbAsLsbUsb(); });
}

HeadlessBridge::~HeadlessBridge() {
  Stop();
  // The page stops its timer and its watch, and the panel its timers, before they go.
  m_hamlog.Attach(nullptr);
  m_page.reset();
  m_panel.reset();
  m_readable.reset();
  m_timers.reset();
}

void HeadlessBridge::Start() {
  if (m_started) return;
  m_started = true;
  LoadPanelSettings(*m_panel, m_profile);
  m_page->Initialize(m_profile);
  if (PollCycle* poll = m_page->Poll()) {
    // The listener gets the frequency before the mode, while the formatter takes the mode first;
    // both are text, so a swap would still compile.
    poll->SetFanOutListener([this](int winner, const std::string& freq, const std::string& mode) {
      m_lines(FormatFanOutLine(std::chrono::system_clock::now(), winner, mode, freq));
    });
  }
  if (PortHealth* health = m_page->Health()) {
    health->SetNoticeListener([this](const PortNotice& notice) { m_notices(PortNoticeText(notice)); });
    if (m_reportStatus) m_status = std::make_unique<LinkStatusReport>(*m_timers, *health, m_notices);
  }
  m_rigctl = std::make_unique<RigctlService>(*m_page, *m_panel, m_messages);
  m_rigctl->Start(m_profile, m_rigctlOverride);
}

void HeadlessBridge::Stop() {
  if (!m_started || m_stopped) return;
  // Set before the work, so the destructor's own call returns at once after an explicit Stop.
  m_stopped = true;
  ProfileUpdate update(m_profile);
  // The server asks the page for its state, so it goes first.
  m_rigctl->Stop(m_profile);
  m_rigctl.reset();
  // The report was built on the page's port health, so it goes before the page is destroyed.
  m_status.reset();
  m_page->Destroy(m_profile);
  m_panel->Destroy();
  SavePanelSettings(*m_panel, m_profile);
}

int RunHeadlessBridge(const std::string& settingsPath, const std::optional<RigctlSettings>& rigctl, bool status) {
  // Qt sees no options of ours.
  static int qtArgc = 1;
  // Qt keeps referring to argc and argv for as long as the application object lives, hence the
  // static storage.
  static char qtName[] = "tavro";
  static char* qtArgv[] = {qtName, nullptr};
  QCoreApplication app(qtArgc, qtArgv);
  QCoreApplication::setApplicationName("TAVRO");
  // A reader that goes away (`tavro --headless | head`) must not end the bridge before it has
  // closed its ports and saved the settings; the lost lines are simply not written.
  std::signal(SIGPIPE, SIG_IGN);

  StderrMessageBox messages;
  // Declared after the application and the message box, so it is destroyed before either of them.
  HeadlessBridge bridge(settingsPath, messages, {}, rigctl);
  bridge.ReportStatus(status);
  bridge.Start();
  TerminationNotifier notifier([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  bridge.Stop();
  return 0;
}

}  // namespace tavro
