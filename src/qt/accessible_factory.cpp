#include "qt/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>

#include "qt/combo_accessible.h"
#include "qt/jog_dial_accessible.h"
#include "qt/jog_dial_widget.h"
#include "qt/page_tabs_accessible.h"

namespace tavro {

namespace {

// Asked for every class of an object's hierarchy, most derived first, before Qt's own factories.
QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
  if (auto* dial = qobject_cast<JogDialWidget*>(object); dial && className == QLatin1String(dial->metaObject()->className()))
    return new JogDialAccessible(dial);
  if (auto* bar = qobject_cast<QTabBar*>(object); bar && className == QLatin1String("QTabBar"))
    return new PageTabsAccessible(bar);
  // Asked for as the list is made, before it has a name; one without a name reads as Qt's does.
  if (auto* combo = qobject_cast<QComboBox*>(object); combo && className == QLatin1String("QComboBox"))
    return new ComboAccessible(combo);
  if (auto* label = qobject_cast<QLabel*>(object);
      label && className == QLatin1String("QLabel") && label->property(kAlertProperty).toBool())
    return new QAccessibleWidget(label, QAccessible::AlertMessage);
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&MakeInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace tavro
