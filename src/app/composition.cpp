#include "app/composition.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>

#include "loggers/hamlog_drop.h"
#include "app/rigctl_service.h"
#include "panel/panel_settings.h"
#include "platform/clock.h"
#include "riglink/rig_page.h"
#include "ui/main_window.h"
#include "ui/remote_panel_view.h"
#include "ui/rig_page_view.h"

namespace tavro {

GuiComposition::GuiComposition(const std::string& settingsPath, const QUrl& documentation,
                               const std::optional<RigctlSettings>& rigctl)
    : m_profile(settingsPath, &m_messages), m_bus(MakeMessageBus()), m_hamlog(*m_bus) {
  m_rigPage = std::make_unique<CForm1Dlg>(
      RigPageServices{m_messages, RealClock(), m_timers, m_panel, m_hamlog, m_title, {}, {}, &m_readable});
  m_hamlog.Attach(&m_rigPage->Hamlog());
  m_hamlog.SetLogOption([this] { return m_panel.LogSsbAsLsbUsb(); });
  auto* rigView = new RigPageView(*m_rigPage);
  rigView->SetDropHandler([this](const std::vector<std::string>& paths) {
    OnDropFiles(paths, m_rigPage->Hamlog(), m_messages);
  });
  rigView->setObjectName("102");
  m_panel.AttachLink(&m_rigPage->State());
  LoadPanelSettings(m_panel, m_profile);
  auto* remotePanel = new RemotePanelView(m_panel);
  new MemoryControlsBinder(*remotePanel, m_memories, m_clicks);  // owned by the page
  remotePanel->setObjectName("103");
  m_mainWindow = std::make_unique<CTAVROMainDlg>(m_profile, rigView, remotePanel);
  m_mainWindow->SetDocumentation(documentation);
  m_title.window = m_mainWindow.get();
  m_messages.SetParent(m_mainWindow.get());
  // The page opens its ports here, so a port that fails shows its message over the window.
  m_rigPage->Initialize(m_profile);
  rigView->Refresh();
  m_rigctl = std::make_unique<RigctlService>(*m_rigPage, m_panel, m_messages);
  m_rigctl->Start(m_profile, rigctl);
}

void GuiComposition::TitleToWindow::SetTitle(const std::string& title) {
  if (window) window->SetTitle(title);
}

GuiComposition::~GuiComposition() {
  // The window saves its placement and the pages their sections as they are destroyed; one
  // update around all of it writes the file once.
  m_profile.BeginUpdate();
  m_messages.SetParent(nullptr);
  // The server asks the page for its state, so it goes first.
  m_rigctl->Stop(m_profile);
  m_rigctl.reset();
  // The page goes quiet and closes its ports before the window (and the view on it) goes; the
  // view must be gone before the page object itself.
  m_rigPage->Destroy(m_profile);
  m_panel.Destroy();
  m_memories.Destroy();
  SavePanelSettings(m_panel, m_profile);
  m_hamlog.Attach(nullptr);
  m_title.window = nullptr;
  m_mainWindow.reset();
  m_rigPage.reset();
  m_profile.EndUpdate();
}

void GuiComposition::RunModal() {
  if (m_closeRequested) return;
  m_mainWindow->exec();
}

void GuiComposition::RequestClose() {
  m_closeRequested = true;
  m_messages.UseStandardError(true);
  // A message box in front of the window would hold the close back until answered.
  for (int i = 0; i < 8; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_mainWindow.get()) break;
    if (!modal->close()) break;
  }
  m_mainWindow->close();
}

QUrl FindDocumentation(const std::string& executablePath) {
  std::error_code ec;
  std::vector<std::filesystem::path> candidates;
  if (!executablePath.empty()) {
    const std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
    candidates.push_back(folder / "README.md");
    // An installed program finds it where the install put the documentation.
    candidates.push_back(folder.parent_path() / "share" / "doc" / "tavro" / "README.md");
  }
#ifdef TAVRO_SOURCE_DIR
  candidates.push_back(std::filesystem::path(TAVRO_SOURCE_DIR) / "README.md");
#endif
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate, ec)) {
      return QUrl::fromLocalFile(QString::fromStdString(candidate.lexically_normal().string()));
    }
  }
  return {};
}

}  // namespace tavro
