#include "qt/composition.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>

#include "loggers/hamlog_drop.h"
#include "qt/rigctl_server.h"
#include "riglink/rig_page.h"
#include "qt/main_window.h"
#include "qt/remote_panel_view.h"
#include "qt/rig_data_mode_menu.h"
#include "qt/rig_notice_labels.h"
#include "qt/notice_lines_view.h"
#include "station/window_notice_lines.h"
#include "qt/rig_link_health_view.h"
#include "qt/menu_items_view.h"
#include "qt/qt_readable_watch.h"
#include "qt/rig_page_view.h"
#include "riglink/window_title.h"
#include "station/window_language.h"

namespace tavro {

GuiComposition::GuiComposition(const std::string& settingsPath, IWindowMessageBox& messages,
                               const QUrl& documentation, const std::optional<RigctlSettings>& rigctl)
    : m_messages(messages),
      m_station(settingsPath,
                StationBindings{.messages = m_messages,
                                .timers = m_timers,
                                .readable = &m_readable,
                                .title = &m_title,
                                .keys = &m_clicks,
                                .listen = TcpRigctlListeners(),
                                .makeWatch = [] { return std::make_unique<QtReadableWatch>(); }},
                rigctl) {
  CForm1Dlg& page = m_station.RigPage();
  auto* rigView = new RigPageView(page);
  rigView->SetDropHandler([this](const std::vector<std::string>& paths) {
    OnDropFiles(paths, m_station.RigPage().Hamlog(), m_messages);
  });
  rigView->setObjectName("102");
  // The CAT ports have no controls of their own on the page: its context menu sets them.
  rigView->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(rigView, &QWidget::customContextMenuRequested, rigView, [this, rigView](const QPoint& at) {
    std::vector<MenuItem> items = CatPortMenu(m_station.CatPorts(), {});
    items.push_back(LanguageMenu(m_station.Profile()));
    ExecMenu(rigView, items, rigView->mapToGlobal(at));
  });
  auto* remotePanel = new RemotePanelView(m_station.Panel());
  new MemoryControlsBinder(*remotePanel, m_station.Memories(), m_clicks);  // owned by the page
  remotePanel->setObjectName("103");
  m_mainWindow = std::make_unique<CTAVROMainDlg>(m_station.Profile(), rigView, remotePanel);
  m_mainWindow->SetDocumentation(documentation);
  m_title.window = m_mainWindow.get();
  m_messages.SetParent(m_mainWindow.get());
  // The station opens the ports here, so a port that fails shows its message over the window.
  m_station.Start();
  rigView->Refresh();
  m_notices = std::make_unique<RigNoticeLabels>(*rigView, m_station.RigPage().Poll()->Notices());
  m_station.RigPage().Poll()->Notices().SetChangeListener([this](int rig) { m_notices->Refresh(rig); });
  m_noticeLines = std::make_unique<WindowNoticeLines>(m_station.Hamlog(), m_station.Panel(), RealClock());
  m_noticeView = std::make_unique<NoticeLinesView>(*rigView, *remotePanel, *m_noticeLines);
  new RigLinkHealthView(*rigView, page, m_station.Profile());  // owned by the view
  new RigDataModeMenu(*rigView, page);                         // owned by the view
}

void GuiComposition::TitleToWindow::ShowModeAndFrequency(const std::string& mode, const std::string& freq) {
  if (window) window->SetTitle(FormatTitle(mode, freq));
}

GuiComposition::~GuiComposition() {
  // The window saves its placement as it is destroyed; one update around the station's saves and
  // the window's writes the file once.
  ProfileUpdate update(m_station.Profile());
  m_messages.SetParent(nullptr);
  if (PollCycle* poll = m_station.RigPage().Poll()) poll->Notices().SetChangeListener({});
  m_noticeView.reset();
  m_noticeLines.reset();
  m_station.Stop();
  m_title.window = nullptr;
  // The views go before the parts they show, which the station takes down after this.
  m_mainWindow.reset();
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
