#include "qt/rig_link_health_view.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <map>

#include "protocols/rig_kinds.h"
#include "resources/template102.h"
#include "riglink/port_health.h"
#include "riglink/network_ports.h"
#include "riglink/port_map.h"
#include "riglink/rig_page.h"
#include "qt/rig_page_view.h"

namespace tavro {

namespace {

namespace t102 = template102;

constexpr int kHealthLabelBase = t102::kRigHealthIds[0];  // object names of the health labels: base + rig

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

RigLinkHealthView::RigLinkHealthView(RigPageView& view, CForm1Dlg& page, IProfile& profile, PortLister listPorts)
    : QObject(&view), m_view(view), m_page(page), m_profile(profile), m_listPorts(std::move(listPorts)) {
  if (!m_listPorts) m_listPorts = [] { return ListSerialPorts(); };
  for (int rig = 0; rig < kRigCount; ++rig) {
    const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
    // On the upper right of the row's frame, where the frame line leaves room beside its title.
    QWidget* frame = view.Control(id.group);
    auto* label = new QLabel(&view);
    label->setObjectName(QString::number(kHealthLabelBase + rig));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    if (frame != nullptr) {
      const QRect r = frame->geometry();
      const int height = label->fontMetrics().height();
      label->setGeometry(r.x() + r.width() / 3, r.y(), r.width() - r.width() / 3 - height / 2, height);
    }
    label->setAccessibleName(QStringLiteral("Rig%1 port").arg(rig + 1));
    label->show();
    m_labels[static_cast<std::size_t>(rig)] = label;

    if (auto* combo = qobject_cast<QComboBox*>(view.Control(id.com))) {
      combo->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(combo, &QWidget::customContextMenuRequested, this,
              [this, rig, combo](const QPoint& at) { ShowMapMenu(rig, combo->mapToGlobal(at)); });
    }
  }
  if (PortHealth* health = m_page.Health()) health->SetNoticeListener([this](const PortNotice&) { Refresh(); });
  connect(&m_clock, &QTimer::timeout, this, &RigLinkHealthView::Refresh);
  m_clock.start(1000);
  Refresh();
}

RigLinkHealthView::~RigLinkHealthView() {
  if (PortHealth* health = m_page.Health()) health->SetNoticeListener({});
}

void RigLinkHealthView::Refresh() {
  const PortHealth* health = m_page.Health();
  for (int rig = 0; rig < kRigCount; ++rig) {
    QLabel* label = m_labels[static_cast<std::size_t>(rig)];
    if (health != nullptr) {
      label->setText(Text(health->Text(rig)));
      const PortFault fault = health->Fault(rig);
      const bool lost = health->State(rig) == PortState::Lost;
      label->setToolTip(lost ? Text(fault.path + ": " + fault.reason) : QString());
      label->setAccessibleDescription(label->text() + (lost ? QStringLiteral(" (") + label->toolTip() + ")" : ""));
    }
    RefreshComItems(rig);
  }
}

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

void RigLinkHealthView::MapComName(int rig, const std::string& device) {
  WritePortsEntry(m_profile, m_page.Row(rig).com, device);
  Refresh();
}

void RigLinkHealthView::ShowMapMenu(int rig, const QPoint& at) {
  const int com = m_page.Row(rig).com;
  if (com < 0) return;
  QMenu menu(&m_view);
  menu.setTitle(Text("Map " + ComName(com) + " to"));
  menu.addSection(menu.title());
  const bool network = KindTraits(m_page.Row(rig).kind).transport == Transport::kNetwork;
  const std::vector<PortChoice> choices =
      PortChoices(network, com, m_profile, m_listPorts(), network ? RigctldModels() : std::vector<hamlib::HamlibModel>{});
  std::map<std::vector<std::string>, QMenu*> submenus;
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
  if (!network && (choices.empty() || choices.front().entry.empty()))
    menu.addAction(QStringLiteral("No serial devices found"))->setEnabled(false);
  for (const PortChoice& choice : choices) {
    if (choice.entry.empty()) menu.addSeparator();
    const std::string entry = choice.entry;
    connect(menuFor(choice.submenus)->addAction(Text(choice.text)), &QAction::triggered, this,
            [this, rig, entry] { MapComName(rig, entry); });
  }
  menu.exec(at);
}

}  // namespace tavro
