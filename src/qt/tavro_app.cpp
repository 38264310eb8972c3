#include "qt/tavro_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "qt/composition.h"
#include "qt/demo.h"
#include "qt/headless.h"
#include "qt/qt_message_box.h"
#include "qt/termination_signals.h"
#include "platform/profile_file.h"
#include "platform/settings_path.h"
#include "station/window_language.h"
#include "rigsim/rig_simulator_thread.h"
#include "qt/program_icon.h"
#include "tavro_version.h"

namespace tavro {
namespace {

constexpr int kExitDemoFailed = 1;

constexpr const char* kNoDisplayHint =
    "Start it with --headless to run the bridge without a window.";

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] != '\0';
}

QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process with an abort when no platform plugin can be loaded (a DISPLAY that points
// nowhere, say); turn that into a plain message and a clean exit status.
void PlatformStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "tavro: cannot open a window: %s\ntavro: %s\n", message.toLocal8Bit().constData(),
                 kNoDisplayHint);
    std::fflush(stderr);
    std::_Exit(CTAVROApp::kExitNoDisplay);
  }
  if (g_previousHandler) g_previousHandler(type, context, message);
}

}  // namespace

bool HasDisplay() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM"); }

int CTAVROApp::Run(int argc, char** argv) {
  if (argc > 0 && argv[0]) m_programName = std::filesystem::path(argv[0]).filename().string();
  std::string executable = RunningExecutablePath();
  if (executable.empty() && argc > 0 && argv[0])
    executable = std::filesystem::absolute(argv[0]).lexically_normal().string();
  FrontEndPieces pieces{
      .programName = m_programName,
      .executablePath = executable,
      .runWindow =
          [this](const StationRun& run) {
            if (!HasDisplay()) return NoDisplay();
            Adopt(run);
            return RunWindow();
          },
      .runHeadless =
          [this](const StationRun& run) {
            Adopt(run);
            return RunHeadless();
          },
      .runDemo =
          [this](const StationRun& run, const FrontEndPieces::Runner& then) {
            // Before the simulated rigs start: without a display there is nothing to show them in.
            if (!run.headless && !HasDisplay()) return NoDisplay();
            Adopt(run);
            return RunDemo(then);
          },
  };
  // A signal that comes once the lock is visible, during a start-up that takes time, still ends
  // in an orderly close.
  pieces.beforeLock = [] { TerminationSignals::Install(); };
  return RunCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), pieces);
}

void CTAVROApp::Adopt(const StationRun& run) {
  m_options = run;
  m_executablePath = run.executablePath;
  m_settingsPath = run.settingsPath;
}

int CTAVROApp::NoDisplay() const {
  std::fprintf(stderr, "%s: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n%s: %s\n",
               m_programName.c_str(), m_programName.c_str(), kNoDisplayHint);
  return kExitNoDisplay;
}

int CTAVROApp::RunWindow() {
  // Qt sees only the program name: the options above are ours.
  static int qtArgc = 1;
  static std::string qtName;
  qtName = m_programName;
  static char* qtArgv[] = {qtName.data(), nullptr};

  g_previousHandler = qInstallMessageHandler(PlatformStartHandler);
  QApplication app(qtArgc, qtArgv);
  qInstallMessageHandler(g_previousHandler);
  QApplication::setApplicationName("TAVRO");
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setApplicationVersion(QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size())));

  // The pages are built in the language chosen here and keep it for the run; the station reads
  // the same file again and reports whatever is wrong with it.
  ChooseWindowLanguage(ProfileFile(m_settingsPath));
  QtMessageBox messages;
  GuiComposition composition(m_settingsPath, messages, FindDocumentation(m_executablePath), m_options.rigctl);
  TerminationNotifier notifier([&composition] { composition.RequestClose(); });
  composition.RunModal();
  return 0;
}

int CTAVROApp::RunHeadless() { return RunHeadlessBridge(m_options); }

int CTAVROApp::RunDemo(const FrontEndPieces::Runner& then) {
  std::unique_ptr<DemoRigs> demo;
  try {
    demo = std::make_unique<DemoRigs>();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: cannot start the simulated rigs: %s\n", m_programName.c_str(), error.what());
    return kExitDemoFailed;
  }
  // The demo runs on settings of its own, so the operator's file stays as it was.
  StationRun run = m_options;
  run.settingsPath = demo->SettingsPath();
  std::fprintf(stderr, "%s: demo: ICOM rig on %s read as Rig 1, YAESU3 rig on %s as Rig 2\n",
               m_programName.c_str(), demo->Icom().LinkPath().c_str(), demo->Yaesu().LinkPath().c_str());
  if (!demo->HamlogFolder().empty())
    std::fprintf(stderr, "%s: demo: HAMLOG stand-in running from %s\n", m_programName.c_str(),
                 demo->HamlogFolder().c_str());
  return then(run);
}

}  // namespace tavro
