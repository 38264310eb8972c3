#pragma once
// The rig-control page's widgets. Built from the page template's table, each widget named by its
// control number. The view keeps no rule of its own: user actions go into the page logic's typed
// state and handlers, and every change the logic reports is repainted from that state.

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/template102.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavro {

class CForm1Dlg;

class RigPageView final : public QWidget {
  Q_OBJECT

 public:
  // `page` must outlive the view. The view registers itself as the page's change listener and
  // removes itself again when destroyed. It may be built before or after the page is initialised.
  explicit RigPageView(CForm1Dlg& page, QWidget* parent = nullptr);
  ~RigPageView() override;

  // Repaints every control from the page's state: check states, selections, texts, enabling and
  // the offset boxes' backgrounds.
  void Refresh();

  // The widget of control `id`, or nullptr when the template has none.
  QWidget* Control(int id) const;

  // The template's size at the page font.
  QSize sizeHint() const override;

  // Gets the full paths of the local files dropped onto the page, in the order given; the view
  // repaints afterwards. Without a handler the page takes no drops.
  using DropHandler = std::function<void(const std::vector<std::string>& paths)>;
  void SetDropHandler(DropHandler handler);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Painter;
  void BuildControls();
  void WireControls();
  void PaintOffsetBox(int rig);

  QCheckBox* Check(int id) const;
  QComboBox* Combo(int id) const;
  QLineEdit* Edit(int id) const;

  CForm1Dlg& m_page;
  std::map<int, QWidget*> m_controls;
  QSize m_templateSize;
  DropHandler m_dropHandler;
};

}  // namespace tavro
