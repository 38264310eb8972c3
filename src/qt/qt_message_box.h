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
  // While closing on a termination signal nobody may be there to answer a box; messages then go
  // to standard error so the close cannot hang.
  void UseStandardError(bool on) { m_useStderr = on; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  QWidget* m_parent;
  bool m_useStderr = false;
};

}  // namespace tavro
