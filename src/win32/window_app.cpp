#include "win32/window_app.h"

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <memory>

#include "loggers/hamlog_drop.h"
#include "memories/scan_panel.h"
#include "platform/profile.h"
#include "platform/wide_text_win32.h"
#include "riglink/window_title.h"
#include "tavro_version.h"
#include "platform/serial_port_list.h"
#include "station/cat_port_menu.h"
#include "station/station.h"
#include "station/window_language.h"
#include "station/window_notice_lines.h"
#include "win32/console_control.h"
#include "win32/event_loop.h"
#include "win32/jog_dial_window.h"
#include "win32/main_dialog_window.h"
#include "win32/notice_lines_labels.h"
#include "win32/memory_controls_window.h"
#include "win32/program_icon.h"
#include "win32/remote_panel_window.h"
#include "win32/rig_health_labels.h"
#include "win32/rig_page_window.h"
#include "win32/rigctl_server.h"
#include "win32/win32_message_box.h"

namespace tavro::win32 {
namespace {

class TitleToWindow final : public ITitleSink {
 public:
  void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override {
    if (window) window->SetTitle(FormatTitle(mode, freq));
  }
  MainDialogWindow* window = nullptr;
};

// The read-me the package puts beside the program, else the project's own.
std::string FindDocumentation(const std::string& executablePath) {
  std::error_code ec;
  // Through UTF-16: a narrow path here would be read in the ANSI code page.
  const std::filesystem::path folder = std::filesystem::path(Widen(executablePath)).parent_path();
  for (const char* name : {"README-ja.txt", "README-en.txt", "README.md"}) {
    const std::filesystem::path candidate = folder / name;
    if (std::filesystem::is_regular_file(candidate, ec)) return Narrow(candidate.wstring());
  }
  return {};
}

}  // namespace

int RunWindow(const std::string& settingsPath, const std::string& executablePath,
              const std::optional<RigctlSettings>& rigctl) {
  ReleaseOwnConsole();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  JogDialWindow::RegisterClass();

  EventLoop loop;
  TimerService timers(loop);
  ReadableWatch readable(loop);
  WindowsMessageBox messages;
  messages.SetLoop(&loop);
  HeldKeys keys;
  TitleToWindow title;
  StationBindings bindings{messages, timers};
  // The poll timer sleeps while an ICOM read rig is quiet; its first byte wakes the loop.
  bindings.readable = &readable;
  bindings.makeWatch = [&loop] { return std::make_unique<ReadableWatch>(loop); };
  bindings.title = &title;
  bindings.keys = &keys;
  bindings.listen = [&loop](rigctl::SessionLinks links) -> std::unique_ptr<IRigctlListener> {
    return std::make_unique<RigctlServer>(loop, links);
  };
  Station station(settingsPath, std::move(bindings), rigctl);
  // Before any page is built: they take their texts in this language for the run.
  ChooseWindowLanguage(station.Profile());

  std::unique_ptr<RemotePanelWindow> panelWindow;
  auto mainWindow = std::make_unique<MainDialogWindow>(
      station.Profile(), FindDocumentation(executablePath),
      MainDialogWindow::Callbacks{[&loop] { loop.Quit(); }, [&panelWindow] { if (panelWindow) panelWindow->OnEnter(); },
                                  [&panelWindow] { return panelWindow && panelWindow->OnEscape(); }});
  auto rigWindow = std::make_unique<RigPageWindow>(
      mainWindow->Handle(), station.RigPage(),
      [&station, &messages](const std::vector<std::string>& paths) {
        OnDropFiles(paths, station.RigPage().Hamlog(), messages);
      });
  // The CAT ports open one end of a null-modem pair: any COM port present may be one.
  rigWindow->SetPageMenu([&station] {
    std::vector<std::string> coms;
    for (const SerialPortEntry& port : ListSerialPorts()) coms.push_back(port.device);
    std::vector<MenuItem> items = CatPortMenu(station.CatPorts(), coms);
    items.push_back(LanguageMenu(station.Profile()));
    return items;
  });
  rigWindow->SetPortMap(&station.Profile());
  panelWindow = std::make_unique<RemotePanelWindow>(mainWindow->Handle(), station.Panel(), station.Memories());
  mainWindow->SetPages(rigWindow->Handle(), panelWindow->Handle());
  const ProgramIcons icons = MakeProgramIcons();
  mainWindow->SetIcons(icons.big, icons.small);
  title.window = mainWindow.get();
  mainWindow->SetTitle(std::string(kBaseTitle));
  messages.SetOwner(mainWindow->Handle());
  loop.SetDialog(mainWindow->Handle());

  ConsoleControl console(loop);
  // The station opens the ports here, so a port that fails shows its message over the window.
  station.Start();
  rigWindow->Refresh();
  auto health = std::make_unique<RigHealthLabels>(rigWindow->Handle(), station.RigPage(), loop, rigWindow->Tips());
  if (PollCycle* poll = station.RigPage().Poll()) {
    poll->Notices().SetChangeListener(
        [&station, &rigWindow](int rig) {
          if (PollCycle* p = station.RigPage().Poll()) rigWindow->ShowNotice(rig, p->Notices().RowText(rig));
        });
  }
  // HAMLOG's pace and the panel's range; the line of a HAMLOG well again ends by the clock.
  auto noticeLines = std::make_unique<WindowNoticeLines>(station.Hamlog(), station.Panel(), RealClock());
  auto noticeLabels = std::make_unique<NoticeLinesLabels>(rigWindow->Handle(), panelWindow->Handle(), *noticeLines);
  const int noticeTimer = loop.AddTimer(std::chrono::seconds(1), [&noticeLines] { noticeLines->Refresh(); });
  panelWindow->Refresh();
  loop.Run();

  {
    // The window saves its placement as it goes; one update around the station's saves and the
    // window's writes the file once.
    ProfileUpdate update(station.Profile());
    messages.SetOwner(nullptr);
    if (PollCycle* poll = station.RigPage().Poll()) poll->Notices().SetChangeListener({});
    health.reset();
    loop.RemoveTimer(noticeTimer);
    noticeLabels.reset();
    noticeLines.reset();
    station.Stop();
    title.window = nullptr;
    loop.SetDialog(nullptr);
    mainWindow->OnDestroy();
    // The views go before the parts they show, which the station takes down after this.
    panelWindow.reset();
    rigWindow.reset();
    mainWindow.reset();
  }
  console.Closed();
  DestroyProgramIcons(icons);
  return 0;
}

}  // namespace tavro::win32
