#pragma once
// The remote panel's eight mode buttons on screen: toggle push buttons that show the logic's
// captions and lit states, pass the operator's clicks on, tell the logic which button holds the
// keyboard focus, and open popup "POPUP1" of menu 134 on a right click or the menu key.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QSize>

#include <array>
#include <functional>
#include <memory>

#include "panel/mode_buttons.h"

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

namespace tavro {

// Builds popup "POPUP1" for a menu opened on button `clicked`: the swap submenu's items carry the
// buttons' current names, the clicked one greyed. Each command item holds its command number as
// its data.
std::unique_ptr<QMenu> BuildModeMenu(const CModeButtons& buttons, int clicked, QWidget* parent = nullptr);

// Where the menu opens: the click point, or for the keyboard's menu key the centre of the
// panel's client area; both in screen coordinates.
QPoint ModeMenuAnchor(const QWidget& panel, QPoint clickGlobal, bool fromKeyboard);
// The menu's top-left corner that centres a menu of `menuSize` horizontally on `anchor`.
QPoint ModeMenuTopLeft(QPoint anchor, QSize menuSize);

class ModeButtonsView final : public QObject, private IModeButtonsView {
  Q_OBJECT

 public:
  using Buttons = std::array<QAbstractButton*, kModeButtonCount>;

  // `buttons` are positions 0..7, children of `panel`; the logic and the widgets must outlive the
  // view. The view is the logic's view until it is destroyed.
  ModeButtonsView(CModeButtons& logic, Buttons buttons, QWidget& panel);
  ~ModeButtonsView() override;

  // Repaints captions and lit states from the logic.
  void Refresh();

  // Runs the mode menu for button `clicked` at `anchor` and carries out the chosen command.
  // Tests replace how the menu is shown; by default it runs modally at the centred position.
  using MenuRunner = std::function<QAction*(QMenu& menu, QPoint topLeft)>;
  void SetMenuRunner(MenuRunner runner) { m_runMenu = std::move(runner); }
  void OpenMenu(int clicked, QPoint anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HasFocus(int position) const override;
  void CycleEnabled(int position) override;
  void GiveFocus(int position) override;
  void ShowButton(int position, const std::string& caption, bool lit) override;
  int PositionOf(const QObject* object) const;

  CModeButtons& m_logic;
  Buttons m_buttons;
  std::array<QString, kModeButtonCount> m_freeNames;  // a free button's name for screen readers
  QWidget& m_panel;
  MenuRunner m_runMenu;
};

}  // namespace tavro
