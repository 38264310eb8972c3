#pragma once
// Operator messages as modal Qt message boxes with the program's caption.

#include "platform/message_box.h"

class QWidget;

namespace tavro {

class QtMessageBox final : public IMessageBox {
 public:
  // `parent` (may be null, or be set later) centres the box over the main window.
  explicit QtMessageBox(QWidget* parent = nullptr) : m_parent(parent) {}
  void SetParent(QWidget* parent) { m_parent = parent; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  QWidget* m_parent;
};

}  // namespace tavro
