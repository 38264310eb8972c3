#pragma once
// A drop-down list as a screen reader should meet it on every system: called by the name the page
// gives it, its current item as its value. Qt's own object on Linux reports the current item as
// the name, so over AT-SPI the page's name never arrives and "ICOM", "COM1" are read with no word
// of what they choose.

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>

class QComboBox;

namespace tavro {

class ComboAccessible final : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QComboBox* combo);

  QString text(QAccessible::Text which) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessible::State state() const override;

  QStringList actionNames() const override;
  void doAction(const QString& action) override;
  QStringList keyBindingsForAction(const QString& action) const override;

 private:
  QComboBox* Combo() const;
};

}  // namespace tavro
