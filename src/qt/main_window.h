#pragma once
// The program's one top-level window: a tab control with the rig-control page and the remote
// panel, the tab strip along the bottom, and a link line at the foot that opens the program's
// documentation. It restores its placement from the settings file when made and saves it when
// destroyed; the pages save their own settings when they are destroyed with it.

#include <QDialog>
#include <QUrl>

#include <functional>
#include <string>

#include "resources/main_dialog.h"
#include "riglink/link_seams.h"
#include "tavro_version.h"
#include "station/window_placement.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tavro {

class IProfile;

class CTAVROMainDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = kBaseTitle.data();  // a literal: null-terminated
  static constexpr const char* kRigTabLabel = main_dialog::kRigTabLabel.data();
  static constexpr const char* kPanelTabLabel = main_dialog::kPanelTabLabel.data();
  static constexpr const char* kLinkToolTip = main_dialog::kLinkToolTip.data();
  static constexpr int kTabControlId = main_dialog::kTabControlId;
  static constexpr int kLinkControlId = main_dialog::kLinkControlId;

  using UrlOpener = std::function<bool(const QUrl&)>;

  // Takes ownership of both pages (either may be null). `profile` must outlive the window.
  CTAVROMainDlg(IProfile& profile, QWidget* rigPage, QWidget* remotePanel, QWidget* parent = nullptr);
  ~CTAVROMainDlg() override;

  // The poll cycle's title, mode and frequency included (UTF-8).
  void SetTitle(const std::string& title);

  // What a double click on the link line opens; an empty address makes the line inert. The
  // opener defaults to the desktop's handler for the address.
  void SetDocumentation(const QUrl& address, UrlOpener opener = {});
  const QUrl& Documentation() const { return m_documentation; }

  QTabWidget* Tabs() const { return m_tabs; }
  QLabel* Link() const { return m_link; }
  // The window's normal rectangle as it would be saved now.
  WindowPlacement CurrentPlacement() const;
  // The placement the window has before the settings are applied: the template's size, centred
  // on the screen.
  WindowPlacement CreatedPlacement() const { return m_created; }

  // Saves the placement; runs once, from the destructor unless called earlier.
  void OnDestroy();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape would end the whole bridge without a question, and the rigs would stop following;
  // closing stays with the close box, Alt+F4 and the termination signals.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnInitDialog(QWidget* rigPage, QWidget* remotePanel);
  void RestorePlacement();
  void RunLayout();
  void OnLinkDoubleClicked();

  IProfile& m_profile;
  QTabWidget* m_tabs = nullptr;
  QLabel* m_link = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QWidget* m_pages[2] = {nullptr, nullptr};
  WindowPlacement m_created;
  QUrl m_documentation;
  UrlOpener m_openUrl;
  bool m_destroyed = false;
};

}  // namespace tavro
