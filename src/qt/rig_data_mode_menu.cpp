/*
 * Hangs a context menu on each rig row's kind selector and passes the action picked to the page as
 * that rig's data mode. The menu is built anew from the row at every request, so its check marks
 * show the state of that moment and need no updating.
 */
#include "qt/rig_data_mode_menu.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

#include "qt/rig_page_view.h"
#include "resources/template102.h"
#include "riglink/data_mode_menu.h"
#include "riglink/rig_page.h"

namespace tavro {

RigDataModeMenu::RigDataModeMenu(RigPageView& view, CForm1Dlg& page) : QObject(&view), m_view(view), m_page(page) {
  for (int rig = 0; rig < kRigCount; ++rig) {
    auto* kind = qobject_cast<QComboBox*>(view.Control(template102::kRigRowIds[static_cast<std::size_t>(rig)].kind));
    if (kind == nullptr) continue;
    kind->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(kind, &QWidget::customContextMenuRequested, this,
            [this, rig, kind](const QPoint& at) { Show(rig, kind->mapToGlobal(at)); });
  }
}

std::unique_ptr<QMenu> RigDataModeMenu::BuildMenu(int rig) {
  const RigRow& row = m_page.Row(rig);
  if (!OffersDataModeMenu(row)) return nullptr;
  const DataModeMenu model = DataModeMenuFor(rig, row);
  auto menu = std::make_unique<QMenu>(&m_view);
  menu->setTitle(QString::fromStdString(model.title));
  menu->addSection(menu->title());
  auto* group = new QActionGroup(menu.get());
  for (const DataModeMenuItem& item : model.items) {
    QAction* action = menu->addAction(QString::fromStdString(item.text));
    action->setCheckable(true);
    action->setChecked(item.checked);
    group->addAction(action);
    const int dataMode = item.dataMode;
    connect(action, &QAction::triggered, this, [this, rig, dataMode] { m_page.SetDataMode(rig, dataMode); });
  }
  return menu;
}

void RigDataModeMenu::Show(int rig, const QPoint& at) {
  // exec runs its own event loop until the menu closes, and the chosen action fires within it. The
  // unique_ptr then deletes the menu, which also takes it off its parent's list of children.
  if (const auto menu = BuildMenu(rig)) menu->exec(at);
}

}  // namespace tavro
