/*
 * Answers accessibility queries about a combo box from the live widget at each call, keeping no
 * copy of its state. The popup's view is offered as the only child, and the child count, the
 * lookup by index and the reverse lookup all test that same view, so they must change together.
 */
#include "qt/combo_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace tavro {

ComboAccessible::ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

QComboBox* ComboAccessible::Combo() const { return static_cast<QComboBox*>(object()); }

QString ComboAccessible::text(QAccessible::Text which) const {
  switch (which) {
    case QAccessible::Name: {
      const QString name = Combo()->accessibleName();
      // Without an accessible name the current item serves as the name too.
      return name.isEmpty() ? Combo()->currentText() : name;
    }
    case QAccessible::Value:
      // An editable box reports what is typed, which may match no item.
      return Combo()->isEditable() && Combo()->lineEdit() ? Combo()->lineEdit()->text() : Combo()->currentText();
    default:
      return QAccessibleWidget::text(which);
  }
}

// The list the items drop down in, as Qt's own object has it, so a reader can walk the items.
int ComboAccessible::childCount() const { return Combo()->view() ? 1 : 0; }

QAccessibleInterface* ComboAccessible::child(int index) const {
  if (index != 0 || Combo()->view() == nullptr) return nullptr;
  return QAccessible::queryAccessibleInterface(Combo()->view());
}

int ComboAccessible::indexOfChild(const QAccessibleInterface* child) const {
  return child != nullptr && Combo()->view() != nullptr && child->object() == Combo()->view() ? 0 : -1;
}

QAccessible::State ComboAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.expandable = true;
  s.expanded = Combo()->view() != nullptr && Combo()->view()->isVisible();
  return s;
}

QStringList ComboAccessible::actionNames() const { return {showMenuAction(), pressAction()}; }

void ComboAccessible::doAction(const QString& action) {
  // Both actions open the list, and neither closes one already open; other action names are
  // ignored.
  if (action == showMenuAction() || action == pressAction()) Combo()->showPopup();
}

QStringList ComboAccessible::keyBindingsForAction(const QString&) const { return {}; }

}  // namespace tavro
