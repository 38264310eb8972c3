#pragma once
// The composition root of the windowed program: it makes the settings file, the message boxes,
// the timers, the pages and the main window, wires them, and tears them down in an order that
// saves every setting in one write of the file.

#include <QUrl>

#include <memory>
#include <optional>
#include <string>

#include "app/qt_readable_watch.h"
#include "app/qt_timer_service.h"
#include "memories/memory_panel.h"
#include "panel/remote_panel.h"
#include "loggers/hamlog_link.h"
#include "platform/message_bus.h"
#include "loggers/rigctl_settings.h"
#include "platform/profile_file.h"
#include "riglink/link_seams.h"
#include "ui/memory_controls_binder.h"
#include "ui/qt_message_box.h"

namespace tavro {

class CTAVROMainDlg;
class CForm1Dlg;
class RigPageView;
class RigNoticeLabels;
class RigctlService;

class GuiComposition {
 public:
  // Needs a QApplication. `documentation` is what the link line opens (may be empty).
  // `rigctl` overrides section Rigctl of the settings for this run.
  GuiComposition(const std::string& settingsPath, const QUrl& documentation,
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
  CForm1Dlg& RigPage() { return *m_rigPage; }
  CMyProjectDlg& Panel() { return m_panel; }
  CMemoryPanel& Memories() { return m_memories; }
  ProfileFile& Profile() { return m_profile; }
  ITimerService& Timers() { return m_timers; }
  IMessageBox& Messages() { return m_messages; }

 private:
  QtMessageBox m_messages;
  ProfileFile m_profile;
  QtTimerService m_timers;
  QtReadableWatch m_readable;
  CMyProjectDlg m_panel{m_timers};
  // The panel's memories and scan; a memory button's click brings its own modifiers.
  ClickModifiers m_clicks;
  CMemoryPanel m_memories{m_panel, m_timers, m_clicks};
  std::unique_ptr<IMessageBus> m_bus;
  HamlogLink m_hamlog;
  // The page is made before the window that shows its title, so its title goes through here.
  class TitleToWindow final : public ITitleSink {
   public:
    CTAVROMainDlg* window = nullptr;
    void ShowModeAndFrequency(const std::string& mode, const std::string& freq) override;
  } m_title;
  std::unique_ptr<CForm1Dlg> m_rigPage;
  std::unique_ptr<CTAVROMainDlg> m_mainWindow;
  std::unique_ptr<RigctlService> m_rigctl;
  std::unique_ptr<RigNoticeLabels> m_notices;  // their labels belong to the rig page's view
  bool m_closeRequested = false;
};

// The documentation the link line opens: the README beside the executable when it is there,
// else the one in the source tree the program was built from; empty when neither exists.
QUrl FindDocumentation(const std::string& executablePath);

}  // namespace tavro
