/*
 * Presents a tab strip to screen readers as a list whose children are the single tabs, which are
 * not widgets of their own. The strip's object creates a tab's object when it is first asked for,
 * registers it with Qt and keeps the id by index, so later requests get the same object. Tab
 * objects hold no copy of label or state but read the strip on each call. The strip's object
 * deletes them in its destructor.
 */
#include "qt/page_tabs_accessible.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

namespace tavro {

namespace {

// Drops each ampersand not followed by another, so "&Rig && Log" becomes "Rig & Log". The second
// step halves the pairs that longer runs leave: "&&&&" becomes "&&&", then "&&".
QString WithoutMnemonic(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// One page tab: named by its label, selected while its page is shown, focused only while the
// strip has the keyboard focus and this is the page shown.
class PageTabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PageTabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

  // The cast matters: the action interface is a second base, so its address differs from that of
  // the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  // A reader may hold this object after the strip is gone, which nulls the pointer, or after tabs
  // were removed. The object stands for a position, not a page: if tabs are reordered, it
  // describes whichever tab is now at its index.
  bool isValid() const override { return m_bar && m_index < m_bar->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QString text(QAccessible::Text which) const override {
    if (!isValid()) return {};
    switch (which) {
      case QAccessible::Name: return WithoutMnemonic(m_bar->tabText(m_index)).trimmed();
      case QAccessible::Description: return m_bar->tabToolTip(m_index);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = m_bar->tabRect(m_index);
    // Accessibility rectangles are in screen coordinates, while tabRect is relative to the strip.
    return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const bool current = m_index == m_bar->currentIndex();
    s.focusable = m_bar->focusPolicy() != Qt::NoFocus;
    s.focused = current && m_bar->hasFocus();
    s.selectable = true;
    s.selected = current;
    s.disabled = !m_bar->isTabEnabled(m_index) || !m_bar->isEnabled();
    s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
    return s;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Pressing a tab shows its page, just as choosing it in the strip does.
    if (name == pressAction() && isValid()) m_bar->setCurrentIndex(m_index);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> m_bar;
  int m_index;
};

}  // namespace

PageTabsAccessible::PageTabsAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

PageTabsAccessible::~PageTabsAccessible() {
  // Registered interfaces belong to Qt's accessibility cache, so they are removed by id and not
  // with a plain delete.
  for (const QAccessible::Id id : std::as_const(m_tabs)) QAccessible::deleteAccessibleInterface(id);
}

QTabBar* PageTabsAccessible::TabBar() const { return static_cast<QTabBar*>(object()); }

// The range check comes before the lookup, so an object kept for a removed tab is not handed out,
// but is used again if the strip grows back to that index.
QAccessibleInterface* PageTabsAccessible::child(int index) const {
  if (index < 0 || index >= TabBar()->count()) return nullptr;
  if (const auto it = m_tabs.constFind(index); it != m_tabs.constEnd()) return QAccessible::accessibleInterface(*it);
  auto* tab = new PageTabAccessible(TabBar(), index);
  m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
  return tab;
}

int PageTabsAccessible::childCount() const { return TabBar()->count(); }

// Finds only tabs that child() has already created; it creates none itself.
int PageTabsAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it)
    if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
  return -1;
}

// With no current tab the index is -1, for which child() returns null.
QAccessibleInterface* PageTabsAccessible::focusChild() const {
  return TabBar()->hasFocus() ? child(TabBar()->currentIndex()) : nullptr;
}

QAccessibleInterface* PageTabsAccessible::childAt(int x, int y) const {
  const QPoint local = TabBar()->mapFromGlobal(QPoint(x, y));
  const int index = TabBar()->tabAt(local);
  return index >= 0 ? child(index) : nullptr;
}

// The strip takes the shown page's label as its name; without a current tab, and for other kinds
// of text, the widget's own answer is used.
QString PageTabsAccessible::text(QAccessible::Text which) const {
  if (which == QAccessible::Name && TabBar()->currentIndex() >= 0)
    return WithoutMnemonic(TabBar()->tabText(TabBar()->currentIndex())).trimmed();
  return QAccessibleWidget::text(which);
}

}  // namespace tavro
