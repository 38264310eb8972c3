/*
 * Sits between the button widgets and the mode logic. Clicks go to the logic by position, and the
 * logic answers through the view interface with captions, lit states and focus requests. A menu
 * request is caught in the event filter, which builds a new menu from the table and the current
 * button names, runs it and hands the chosen command number back to the logic. The view is
 * attached to the logic from the end of its constructor until its destructor.
 */
#include "qt/mode_buttons_view.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <span>
#include <string_view>

#include "resources/menu134.h"

namespace tavro {
namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Adds exactly one action for each entry, separators included, so an entry's index in the table is
// also its index in the menu's actions.
void AddItems(QMenu& menu, std::span<const menu134::MenuItem> items) {
  for (const menu134::MenuItem& item : items) {
    switch (item.kind) {
      case menu134::ItemKind::Separator:
        menu.addSeparator();
        break;
      case menu134::ItemKind::Command:
        menu.addAction(Utf8(item.text))->setData(item.command);
        break;
      case menu134::ItemKind::Submenu:
        AddItems(*menu.addMenu(Utf8(item.text)), item.children);
        break;
    }
  }
}

}  // namespace

std::unique_ptr<QMenu> BuildModeMenu(const CModeButtons& buttons, int clicked, QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  menu->setObjectName(Utf8(menu134::kPopupName));
  AddItems(*menu, menu134::Popup());
  // Relies on the table having a submenu at this index; for a plain command menu() would be null.
  QAction* swapEntry = menu->actions().at(menu134::kSwapSubmenuIndex);
  const auto texts = buttons.SwapMenuItemTexts(clicked);
  const QList<QAction*> swapItems = swapEntry->menu()->actions();
  // Submenu items match button positions in order. Opened on button 2, item 2 is greyed and the
  // others are enabled.
  for (int i = 0; i < kModeButtonCount && i < swapItems.size(); ++i) {
    swapItems.at(i)->setText(Utf8(texts[static_cast<std::size_t>(i)]));
    swapItems.at(i)->setEnabled(i != clicked);
  }
  return menu;
}

QPoint ModeMenuAnchor(const QWidget& panel, QPoint clickGlobal, bool fromKeyboard) {
  return fromKeyboard ? panel.mapToGlobal(panel.rect().center()) : clickGlobal;
}

QPoint ModeMenuTopLeft(QPoint anchor, QSize menuSize) {
  // An anchor at x 500 with a menu 180 wide gives a left edge of 410; the top stays at the anchor.
  return {anchor.x() - menuSize.width() / 2, anchor.y()};
}

ModeButtonsView::ModeButtonsView(CModeButtons& logic, Buttons buttons, QWidget& panel)
    : m_logic(logic), m_buttons(buttons), m_panel(panel) {
  m_runMenu = [](QMenu& menu, QPoint topLeft) { return menu.exec(topLeft); };
  for (int i = 0; i < kModeButtonCount; ++i) {
    QAbstractButton* button = m_buttons[static_cast<std::size_t>(i)];
    button->setCheckable(true);  // the toggle look; the logic decides the state
    // Must be read before the logic can call ShowButton, which overwrites the accessible name.
    m_freeNames[static_cast<std::size_t>(i)] =
        button->accessibleName().isEmpty() ? button->toolTip() : button->accessibleName();
    button->setContextMenuPolicy(Qt::DefaultContextMenu);
    button->installEventFilter(this);
    connect(button, &QAbstractButton::clicked, this, [this, i] { m_logic.OnButtonClicked(i); });
  }
  m_logic.AttachView(this);
}

// Otherwise the logic would keep a pointer to a destroyed view.
ModeButtonsView::~ModeButtonsView() { m_logic.AttachView(nullptr); }

void ModeButtonsView::Refresh() { m_logic.Repaint(); }

void ModeButtonsView::ShowButton(int position, const std::string& caption, bool lit) {
  // at() throws for a position outside the array, a negative one included, so the plain index
  // below is in range.
  QAbstractButton* button = m_buttons.at(static_cast<std::size_t>(position));
  const QString text = QString::fromStdString(caption);
  button->setText(text);
  button->setChecked(lit);
  button->setAccessibleName(text.isEmpty() ? m_freeNames[static_cast<std::size_t>(position)] : text);
}

void ModeButtonsView::OpenMenu(int clicked, QPoint anchor) {
  // The chosen action belongs to this menu, which therefore has to live until the command number
  // is read. A dismissed menu gives null and nothing is done.
  std::unique_ptr<QMenu> menu = BuildModeMenu(m_logic, clicked, &m_panel);
  const QAction* chosen = m_runMenu(*menu, ModeMenuTopLeft(anchor, menu->sizeHint()));
  if (chosen) m_logic.OnMenuCommand(clicked, chosen->data().toInt());
}

bool ModeButtonsView::eventFilter(QObject* watched, QEvent* event) {
  // Shift+F10 is the menu key of keyboards that have none; Qt maps only the key itself.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int position = PositionOf(watched);
    // The modifiers must match exactly, so Ctrl+Shift+F10 goes on to the button. The empty point
    // passed below is not used for a keyboard request.
    if (position >= 0 && key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
      OpenMenu(position, ModeMenuAnchor(m_panel, {}, true));
      return true;
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    const int position = PositionOf(watched);
    if (position >= 0) {
      auto* request = static_cast<QContextMenuEvent*>(event);
      OpenMenu(position, ModeMenuAnchor(m_panel, request->globalPos(),
                                        request->reason() == QContextMenuEvent::Keyboard));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool ModeButtonsView::HasFocus(int position) const {
  return m_buttons.at(static_cast<std::size_t>(position))->hasFocus();
}

// Disabling a button that has the focus makes Qt take the focus away, and enabling it again does
// not bring it back; GiveFocus is a separate step.
void ModeButtonsView::CycleEnabled(int position) {
  QAbstractButton* button = m_buttons.at(static_cast<std::size_t>(position));
  button->setEnabled(false);
  button->setEnabled(true);
}

void ModeButtonsView::GiveFocus(int position) {
  m_buttons.at(static_cast<std::size_t>(position))->setFocus(Qt::OtherFocusReason);
}

// Gives -1 for an object that is not one of the buttons, and the event filter then leaves the
// event alone.
int ModeButtonsView::PositionOf(const QObject* object) const {
  for (int i = 0; i < kModeButtonCount; ++i)
    if (m_buttons[static_cast<std::size_t>(i)] == object) return i;
  return -1;
}

}  // namespace tavro
