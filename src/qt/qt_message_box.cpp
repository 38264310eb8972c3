#include "qt/qt_message_box.h"

#include <QDialogButtonBox>
#include <QMessageBox>

namespace tavro {

void QtMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
  if (m_useStderr) {
    StderrMessageBox().Show(text, caption, icon);
    return;
  }
  const QMessageBox::Icon qtIcon = icon == MessageIcon::Error     ? QMessageBox::Critical
                                   : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
  QMessageBox box(qtIcon, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok, m_parent);
  // The row of buttons hands its focus on to OK and so reported the focus as well, a panel
  // without a name beside OK; the button alone holds it.
  for (QDialogButtonBox* buttons : box.findChildren<QDialogButtonBox*>()) buttons->setFocusProxy(nullptr);
  box.exec();
}

}  // namespace tavro
