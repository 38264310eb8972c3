#include "qt/qt_message_box.h"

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
  box.exec();
}

}  // namespace tavro
