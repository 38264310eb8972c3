#pragma once
// The composition root of the windowed program: the station on Qt's timers, readable watch,
// message boxes and TCP server, with the main window and its views on the station's parts. The
// window's placement is saved in the same one write of the file as the station's sections.

#include <QUrl>

#include <memory>
#include <optional>
#include <string>

#include "qt/qt_readable_watch.h"
#include "qt/qt_timer_service.h"
#include "loggers/rigctl_settings.h"
#include "riglink/link_seams.h"
#include "qt/memory_controls_binder.h"
#include "qt/qt_message_box.h"
#include "station/station.h"

namespace tavro {

class CTAVROMainDlg;
class RigPageView;
class RigNoticeLabels;
class NoticeLinesView;
class WindowNoticeLines;

class GuiComposition {
 public:
  // Needs a QApplication. `messages` shows every box of the station and the window and must
  // outlive the composition. `documentation` is what the link line opens (may be empty).
  // `rigctl` overrides section Rigctl of the settings for this run.
  GuiComposition(const std::string& settingsPath, IWindowMessageBox& messages, const QUrl& documentation,
                 const std::optional<RigctlSettings>& rigctl = std::nullopt);
  ~GuiComposition();
  GuiComposition(const GuiComposition&) = delete;
  GuiComposition& operator=(const GuiComposition&) = delete;

  // Shows the main window modally until it is closed. Returns at once when a close was asked for
  // before the window came up.
  void RunModal();
  // Closes the main window as its close box does, after any message box in front of it.
  void RequestClose();

  CTAVROMainDlg& MainWindow() { return *m_mainWindow; }
  CForm1Dlg& RigPage() { return m_station.RigPage(); }
  CMyProjectDlg& Panel() { return m_station.Panel(); }
  CMemoryPanel& Memories() { return m_station.Memories(); }
  ProfileFile& Profile() { return m_station.Profile(); }
  Station& Core() { return m_station; }
  ITimerService& Timers() { return m_timers; }
  IMessageBox& Messages() { return m_messages; }

 private:
  IWindowMessageBox& m_messages;
  QtTimerService m_timers;
  QtReadableWatch m_readable;
  // A memory button's click brings its own modifiers.
  ClickModifiers m_clicks;
  // The page is made before the window that shows its title, so its title goes through here.
  class TitleToWindow final : public ITitleSink {
   public:
    CTAVROMainDlg* window = nullptr;
    void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override;
  } m_title;
  Station m_station;
  // Goes before the station: its views point into the station's parts.
  std::unique_ptr<CTAVROMainDlg> m_mainWindow;
  std::unique_ptr<RigNoticeLabels> m_notices;  // their labels belong to the rig page's view
  std::unique_ptr<WindowNoticeLines> m_noticeLines;  // HAMLOG's pace, the panel's range
  std::unique_ptr<NoticeLinesView> m_noticeView;     // its labels belong to the pages' views
  bool m_closeRequested = false;
};

// The documentation the link line opens: the README beside the executable when it is there,
// else the one in the source tree the program was built from; empty when neither exists.
QUrl FindDocumentation(const std::string& executablePath);

}  // namespace tavro
