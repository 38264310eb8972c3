#pragma once
// The jog dial as screen readers see it: a dial whose value is the panel frequency in MHz as the
// display shows it, so turning it from the keyboard is heard, and setting the value tunes there.

#include <QAccessibleWidget>

namespace tavro {

class CMyProjectDlg;
class JogDialWidget;

// The frequency on the display, in MHz (the display's rounding, not the unrounded panel value).
double DisplayedMHz(const CMyProjectDlg& panel);

class JogDialAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit JogDialAccessible(JogDialWidget* dial);

  void* interface_cast(QAccessible::InterfaceType type) override;
  // The value text is the display's own, blanks aside ("7.012340").
  QString text(QAccessible::Text which) const override;

  QVariant currentValue() const override;
  // A value set from outside tunes the panel there, as a frequency asked for by a network client.
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  // One Dial step, in MHz.
  QVariant minimumStepSize() const override;

 private:
  CMyProjectDlg& Panel() const;
};

}  // namespace tavro
