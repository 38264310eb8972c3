#pragma once
// The main window's page tabs as screen readers see them. Qt's own tab list has its current tab
// report the focus at all times, so a screen reader hears two focused objects whenever a control
// on the page holds it; here a tab reports the focus only while the tab strip itself holds it.

#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

namespace tavro {

class PageTabsAccessible final : public QAccessibleWidget {
 public:
  explicit PageTabsAccessible(QTabBar* bar);
  ~PageTabsAccessible() override;

  QTabBar* TabBar() const;

  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  // The name is the current page's: what the strip says where it stands.
  QString text(QAccessible::Text which) const override;

 private:
  mutable QHash<int, QAccessible::Id> m_tabs;  // by tab index, made when first asked for
};

}  // namespace tavro
