#pragma once
// Operator messages as modal Qt message boxes with the program's caption.

#include "platform/message_box.h"

class QWidget;

namespace tavro {

// The boxes of the window, as the composition that owns the window drives them. The program's
// are Qt message boxes; a test lends one that records them, so no test waits on a box.
class IWindowMessageBox : public IMessageBox {
 public:
  // `parent` (may be null) centres the boxes over the main window.
  virtual void SetParent(QWidget* parent) = 0;
  // While closing on a termination signal nobody may be there to answer a box; messages then go
  // to standard error so the close cannot hang.
  virtual void UseStandardError(bool on) = 0;
};

class QtMessageBox final : public IWindowMessageBox {
 public:
  explicit QtMessageBox(QWidget* parent = nullptr) : m_parent(parent) {}
  void SetParent(QWidget* parent) override { m_parent = parent; }
  void UseStandardError(bool on) override { m_useStderr = on; }
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  QWidget* m_parent;
  bool m_useStderr = false;
};

}  // namespace tavro
