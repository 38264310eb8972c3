/*
 * Turns a tree of menu items into nested Qt menus and shows it modally; the chosen item's action
 * runs through its triggered connection.
 */
#include "qt/menu_items_view.h"

#include <QMenu>
#include <QString>

namespace tavro {

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const QString text = QString::fromStdString(item.text).trimmed();
    if (!item.submenu.empty()) {
      // For an item with a submenu, its own action and flags are ignored.
      FillMenu(*menu.addMenu(text), item.submenu);
      continue;
    }
    QAction* action = menu.addAction(text);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    // An item without an action stays greyed even if marked enabled.
    action->setEnabled(item.enabled && item.action != nullptr);
    // Copied: the items may be gone by the time the menu closes.
    if (item.action) QObject::connect(action, &QAction::triggered, action, [run = item.action] { run(); });
  }
}

void ExecMenu(QWidget* parent, const std::vector<MenuItem>& items, const QPoint& at) {
  QMenu menu(parent);
  FillMenu(menu, items);
  menu.exec(at);
}

}  // namespace tavro
