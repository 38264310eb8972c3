#include "qt/main_window.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "platform/profile.h"
#include "resources/template_texts.h"
#include "qt/accessible_factory.h"
#include "qt/dialog_units.h"
#include "qt/program_icon.h"
#include "qt/template_font.h"

namespace tavro {
namespace {

namespace md = main_dialog;

// The window's template, in dialog units of its font.
constexpr std::string_view kFontFamily = md::kFontFamily;
constexpr int kFontPointSize = md::kFontPointSize;
const QRect kTemplateClient(md::kClient.x, md::kClient.y, md::kClient.width, md::kClient.height);
const QRect kLinkRect(md::kLinkRect.x, md::kLinkRect.y, md::kLinkRect.width, md::kLinkRect.height);

constexpr const char* kCreditLineAfterVersion = md::kCreditLineAfterVersion.data();

QString Utf8(const char* text) { return QString::fromUtf8(text); }
// A text of the window's template, in the window's language.
QString Said(std::string_view japanese) {
  const std::string_view text = TemplateText(japanese);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CTAVROMainDlg::CTAVROMainDlg(IProfile& profile, QWidget* rigPage, QWidget* remotePanel, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint),
      m_profile(profile),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  OnInitDialog(rigPage, remotePanel);
}

CTAVROMainDlg::~CTAVROMainDlg() { OnDestroy(); }

void CTAVROMainDlg::OnInitDialog(QWidget* rigPage, QWidget* remotePanel) {
  const QFont font = TemplateFont(kFontFamily, kFontPointSize);
  setFont(font);
  setWindowTitle(Utf8("Dialog"));
  setWindowIcon(ProgramIcon());
  setSizeGripEnabled(false);

  // The template's own buttons, hidden as there. A hidden default button takes no Enter, and
  // Escape is swallowed below, so neither key closes the window.
  m_ok = new QPushButton(Utf8("OK"), this);
  m_ok->setObjectName("1");
  m_ok->setDefault(true);
  m_ok->hide();
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  m_cancel = new QPushButton(Said(md::kCancelCaption), this);
  m_cancel->setObjectName("2");
  m_cancel->hide();
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_link = new QLabel(
      QString::fromUtf8("TAVRO v") + QString::fromUtf8(kVersion.data(), static_cast<qsizetype>(kVersion.size())) +
          Said(kCreditLineAfterVersion),
      this);
  m_link->setObjectName(QString::number(kLinkControlId));
  m_link->setToolTip(Said(kLinkToolTip));
  m_link->setGeometry(DialogRectToPixels(font, kLinkRect));
  m_link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_link->setCursor(Qt::PointingHandCursor);
  QFont linkFont = font;
  linkFont.setUnderline(true);
  m_link->setFont(linkFont);
  m_link->setForegroundRole(QPalette::Link);
  m_link->installEventFilter(this);

  InstallAccessibleFactory();
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QString::number(kTabControlId));
  m_tabs->setTabPosition(QTabWidget::South);
  m_tabs->setDocumentMode(true);  // the flat look
  m_tabs->setTabsClosable(false);

  m_pages[0] = rigPage ? rigPage : new QWidget;
  m_pages[1] = remotePanel ? remotePanel : new QWidget;
  m_tabs->addTab(m_pages[0], Said(kRigTabLabel));
  m_tabs->addTab(m_pages[1], Said(kPanelTabLabel));
  m_tabs->setCurrentIndex(1);
  // Only the tab strip takes the focus: the tab widget passing it on would report it as well, an
  // unnamed second focus for screen readers. The pages carry their tabs' names.
  m_tabs->setFocusProxy(nullptr);
  m_tabs->setFocusPolicy(Qt::NoFocus);
  for (int page = 0; page < m_tabs->count(); ++page) {
    if (m_pages[page]->accessibleName().isEmpty()) m_pages[page]->setAccessibleName(m_tabs->tabText(page).trimmed());
  }
  // The link shares the bottom edge with the tab strip and must stay visible above it.
  m_link->raise();

  // The template's size, grown where the pages need more: their fonts here are substitutes,
  // often larger than the ones the template was drawn for, and a page cut off at the bottom
  // would hide controls.
  const QSize client = DialogRectToPixels(font, kTemplateClient).size().expandedTo(m_tabs->sizeHint());
  // Never smaller than the pages: a size saved under another font or locale, or a drag of the
  // border, would otherwise cut controls off the bottom of a page.
  setMinimumSize(m_tabs->minimumSizeHint());
  resize(client);
  m_created = WindowPlacement{0, 0, client.width(), client.height()};
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    m_created.left = area.x() + (area.width() - client.width()) / 2;
    m_created.top = area.y() + (area.height() - client.height()) / 2;
  }
  RestorePlacement();
  setWindowTitle(Utf8(kTitle));

  RunLayout();
  m_pages[1]->update();
  m_tabs->update();
}

void CTAVROMainDlg::RestorePlacement() {
  const WindowPlacement placement = WindowPlacementSettings::Load(m_profile, m_created);
  setGeometry(placement.left, placement.top, placement.width, placement.height);
}

WindowPlacement CTAVROMainDlg::CurrentPlacement() const {
  // The rectangle is the client area's, on the screen: what setGeometry() takes and geometry()
  // gives, so a saved placement comes back exactly whatever the window manager's frame.
  const QRect normal = (isMinimized() || isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
  return WindowPlacement{normal.x(), normal.y(), normal.width(), normal.height()};
}

void CTAVROMainDlg::OnDestroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  WindowPlacementSettings::Save(m_profile, CurrentPlacement());
}

void CTAVROMainDlg::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void CTAVROMainDlg::SetDocumentation(const QUrl& address, UrlOpener opener) {
  m_documentation = address;
  if (opener) m_openUrl = std::move(opener);
}

void CTAVROMainDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!isMinimized()) RunLayout();
}

void CTAVROMainDlg::RunLayout() {
  if (!m_tabs) return;
  m_tabs->setGeometry(rect());
  // The tab control places its pages in its own page area.
  const QRect tabs = m_tabs->geometry();
  const int linkHeight = m_link->height();
  m_link->setGeometry(m_link->x(), tabs.y() + tabs.height() - linkHeight, m_link->width(), linkHeight);
}

void CTAVROMainDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CTAVROMainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_link && event->type() == QEvent::MouseButtonDblClick) {
    OnLinkDoubleClicked();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CTAVROMainDlg::OnLinkDoubleClicked() {
  if (m_documentation.isEmpty() || !m_openUrl) return;
  m_openUrl(m_documentation);
}

}  // namespace tavro
