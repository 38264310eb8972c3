/*
 * Adds a state label to each rig row, one shared announcement label and a mapping menu on each COM
 * selector, and keeps them current. Notices go from PortHealth to m_lines, which calls back
 * ShowLine for a row and Announce for the shared line. A timer calls Refresh every second, so
 * texts that depend on the time and the selectors' item data follow without a notice. Where the
 * page has no PortHealth, m_lines stays null and the labels stay empty, while the mapping menus
 * still work.
 */
#include "qt/rig_link_health_view.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <map>

#include "protocols/rig_kinds.h"
#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "riglink/port_health.h"
#include "riglink/network_ports.h"
#include "riglink/port_map.h"
#include "riglink/rig_page.h"
#include "qt/accessible_factory.h"
#include "qt/dialog_units.h"
#include "qt/edge_line.h"
#include "qt/rig_page_view.h"

namespace tavro {

namespace {

namespace t102 = template102;

constexpr int kHealthLabelBase = t102::kRigHealthIds[0];  // object names of the health labels: base + rig

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A rig of 0 or more moves the rectangle down by that row's offset; -1 leaves it where it is, for
// a label that belongs to no row.
QRect Pixels(const QWidget& page, DialogRect du, int rig) {
  if (rig >= 0) du.y += t102::kRowShiftDu[static_cast<std::size_t>(rig)];
  return DialogRectToPixels(page.font(), QRect(du.x, du.y, du.width, du.height));
}

// The warning colour of the notices, so a lost port reads as the same kind of news.
const QColor kWarning(0xb0, 0x00, 0x00);

}  // namespace

RigLinkHealthView::RigLinkHealthView(RigPageView& view, CForm1Dlg& page, IProfile& profile, PortLister listPorts)
    : QObject(&view), m_view(view), m_page(page), m_profile(profile), m_listPorts(std::move(listPorts)) {
  if (!m_listPorts) m_listPorts = [] { return ListSerialPorts(); };
  for (int rig = 0; rig < kRigCount; ++rig) {
    const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
    auto* label = new QLabel(&view);
    label->setObjectName(QString::number(kHealthLabelBase + rig));
    label->setAutoFillBackground(true);
    label->setGeometry(Pixels(view, t102::kRigHealthRectDu, rig));
    label->setAccessibleName(Text(Format(OperatorText::kPortLineName, {RowName(rig)})));
    // A stop of the Tab walk just before its row's controls, so a row is heard with its state.
    label->setFocusPolicy(Qt::TabFocus);
    if (QWidget* first = view.Control(id.use)) {
      // Qt orders only widgets that take the focus; the walk is a ring, so the one before may be
      // the page's last.
      QWidget* before = first->previousInFocusChain();
      // The walk back ends at a widget that takes the focus, at the new label itself, or at the
      // row's first control once the ring has been gone round, so it cannot circle forever. In the
      // last two cases only the order from label to first control is set.
      while (before != first && before != label && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
      if (before != first && before != label) QWidget::setTabOrder(before, label);
      QWidget::setTabOrder(label, first);
    }
    label->show();
    m_labels[static_cast<std::size_t>(rig)] = label;

    if (auto* combo = qobject_cast<QComboBox*>(view.Control(id.com))) {
      combo->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(combo, &QWidget::customContextMenuRequested, this,
              [this, rig, combo](const QPoint& at) { ShowMapMenu(rig, combo->mapToGlobal(at)); });
    }
  }
  m_announcement = new QLabel(&view);
  m_announcement->setObjectName(QString::number(t102::kPortAnnouncementId));
  // Asked for before Qt first builds the label's accessible object, which then reads as an alert.
  m_announcement->setProperty(kAlertProperty, true);
  m_announcement->setGeometry(Pixels(view, t102::kPortAnnouncementRectDu, -1));
  m_announcement->hide();
  if (PortHealth* health = m_page.Health()) {
    m_lines = std::make_unique<RigHealthLines>(*health, health->Clock());
    m_lines->SetListeners([this](int rig, const HealthLine& line) { ShowLine(rig, line); },
                          [this](int, const std::string& text) { Announce(text); });
    // Notices are let in only after m_lines has its listeners, so even the first one can be shown.
    health->SetNoticeListener([this](const PortNotice& notice) { m_lines->OnNotice(notice); });
  }
  connect(&m_clock, &QTimer::timeout, this, &RigLinkHealthView::Refresh);
  m_clock.start(1000);
  Refresh();
}

RigLinkHealthView::~RigLinkHealthView() {
  // The notice listener captures this object, and the page that gives the PortHealth outlives it.
  if (PortHealth* health = m_page.Health()) health->SetNoticeListener({});
}

void RigLinkHealthView::Refresh() {
  if (m_lines) m_lines->Refresh();
  for (int rig = 0; rig < kRigCount; ++rig) RefreshComItems(rig);
}

void RigLinkHealthView::ShowLine(int rig, const HealthLine& line) {
  QLabel* label = m_labels[static_cast<std::size_t>(rig)];
  const QString text = Text(line.text);
  ShowEdgeLine(*label, text, Pixels(m_view, t102::kRigHealthRectDu, rig), Qt::AlignRight);
  // Starts from the page's palette each time, so the warning colour goes away once a line is no
  // longer a warning.
  QPalette palette = m_view.palette();
  if (line.warning) palette.setColor(QPalette::WindowText, kWarning);
  label->setPalette(palette);
  // Qt tells a reader of every description set, changed or not; this is called on changes only.
  label->setAccessibleDescription(text);
  label->raise();
}

void RigLinkHealthView::Announce(const std::string& text) {
  // An empty text takes the last announcement down.
  if (text.empty()) {
    m_announcement->hide();
    return;
  }
  QPalette palette = m_view.palette();
  palette.setColor(QPalette::WindowText, kWarning);
  m_announcement->setPalette(palette);
  m_announcement->setText(Text(text));
  // Text and name are set before the label is shown again, so the alert is read with the new
  // words.
  m_announcement->setAccessibleName(Text(text));
  // A reader speaks an alert as it appears; one already shown appears anew.
  m_announcement->hide();
  m_announcement->show();
  QAccessibleEvent alert(m_announcement, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// An item's index is the COM number its entry is looked up by. An unmapped name gets an invalid
// QVariant, which clears the tooltip and description left by a mapping since removed.
void RigLinkHealthView::RefreshComItems(int rig) {
  auto* combo = qobject_cast<QComboBox*>(m_view.Control(t102::kRigRowIds[static_cast<std::size_t>(rig)].com));
  if (combo == nullptr) return;
  for (int i = 0; i < combo->count(); ++i) {
    const std::string entry = PortsEntry(m_profile, i);
    const QVariant device = entry.empty() ? QVariant() : QVariant(Text(entry));
    combo->setItemData(i, device, Qt::ToolTipRole);
    combo->setItemData(i, device, Qt::AccessibleDescriptionRole);
  }
}

// The entry belongs to the COM name and not to the rig, so other rows offering that name change as
// well and all selectors are refreshed.
void RigLinkHealthView::MapComName(int rig, const std::string& device) {
  WritePortsEntry(m_profile, m_page.Row(rig).com, device);
  Refresh();
}

void RigLinkHealthView::ShowMapMenu(int rig, const QPoint& at) {
  const int com = m_page.Row(rig).com;
  // Without a COM name chosen in the row there is nothing to map.
  if (com < 0) return;
  QMenu menu(&m_view);
  menu.setTitle(Text(Format(OperatorText::kMapComTo, {ComName(com)})));
  menu.addSection(menu.title());
  const bool network = KindTraits(m_page.Row(rig).kind).transport == Transport::kNetwork;
  const std::vector<PortChoice> choices =
      PortChoices(network, com, m_profile, m_listPorts(), network ? RigctldModels() : std::vector<hamlib::HamlibModel>{});
  std::map<std::vector<std::string>, QMenu*> submenus;
  // Finds or makes the submenu for a path, level by level. After a path of A, B, a path of A, C
  // finds A and adds only C. The key is the whole prefix, so submenus of the same name under
  // different parents stay apart; an empty path gives the top menu.
  auto menuFor = [&](const std::vector<std::string>& path) {
    QMenu* at = &menu;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
      const std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
      auto found = submenus.find(prefix);
      if (found == submenus.end()) found = submenus.emplace(prefix, at->addMenu(Text(prefix.back()))).first;
      at = found->second;
    }
    return at;
  };
  // An empty entry marks the choice that removes the mapping. If it comes first, or there are no
  // choices, no device was found, and a disabled line says so.
  if (!network && (choices.empty() || choices.front().entry.empty()))
    menu.addAction(Text(std::string(OperatorTextFor(OperatorText::kNoSerialDevices))))->setEnabled(false);
  for (const PortChoice& choice : choices) {
    if (choice.entry.empty()) menu.addSeparator();
    const std::string entry = choice.entry;
    connect(menuFor(choice.submenus)->addAction(Text(choice.text)), &QAction::triggered, this,
            [this, rig, entry] { MapComName(rig, entry); });
  }
  menu.exec(at);
}

}  // namespace tavro
