#pragma once
// The remote panel's page. Built from the panel template's table, each widget named by its
// control number, with the jog dial widget in the dial's place and the click pad framed. The
// view keeps no rule of its own: user actions go to the panel logic, and what the logic reports
// as changed is repainted from its state.

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "panel/panel_controls.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tavro {

class CMyProjectDlg;
class JogDialWidget;
class ModeButtonsView;

class RemotePanelView final : public QWidget, private IPanelControls {
  Q_OBJECT

 public:
  // `panel` must outlive the view. The view registers itself as the panel's change listener and
  // removes itself again when destroyed.
  explicit RemotePanelView(CMyProjectDlg& panel, QWidget* parent = nullptr);
  ~RemotePanelView() override;

  // Repaints everything from the panel's state.
  void Refresh();

  // The widget of control `id`, or nullptr when the template has none.
  QWidget* Control(int id) const;
  JogDialWidget* Dial() const { return m_dial; }
  // The click pad's rectangle in this page's pixels.
  QRect ClickPad() const { return m_pad; }

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FrameClickPad();
  void Wire();
  void ShowDisplay(const std::string& text) override;
  void RepaintDial() override;
  void ShowChecked(int controlId, bool on) override;
  void ShowText(int controlId, const std::string& text) override;
  void ReportBadEdit(int controlId);
  int FocusedControlId() const;

  QAbstractButton* Button(int id) const;
  QLineEdit* Edit(int id) const;

  CMyProjectDlg& m_panel;
  std::map<int, QWidget*> m_controls;
  JogDialWidget* m_dial = nullptr;
  QLabel* m_display = nullptr;
  QRect m_pad;
  QSize m_templateSize;
  std::unique_ptr<ModeButtonsView> m_modeButtons;
};

}  // namespace tavro
