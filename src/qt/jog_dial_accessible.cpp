/*
 * Lets assistive tools read and set the dial's value through the panel, keeping no state of its
 * own. Reads go through the display text, so the spoken text and the number agree; a write becomes
 * a frequency request to the panel.
 */
#include "qt/jog_dial_accessible.h"

#include <algorithm>
#include <cmath>

#include "panel/remote_panel.h"
#include "qt/jog_dial_widget.h"

namespace tavro {

namespace {

QString DisplayedText(const CMyProjectDlg& panel) { return QString::fromStdString(panel.DisplayText()).trimmed(); }

constexpr double ToMHz(Freq10Hz freq) { return static_cast<double>(freq) / static_cast<double>(kUnitsPerMHz); }

}  // namespace

double DisplayedMHz(const CMyProjectDlg& panel) { return DisplayedText(panel).toDouble(); }

JogDialAccessible::JogDialAccessible(JogDialWidget* dial) : QAccessibleWidget(dial, QAccessible::Dial) {}

CMyProjectDlg& JogDialAccessible::Panel() const { return static_cast<JogDialWidget*>(widget())->Panel(); }

void* JogDialAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast must come before the pointer turns into void*, as this second base has its own
  // address within the object.
  if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString JogDialAccessible::text(QAccessible::Text which) const {
  if (which == QAccessible::Value) return DisplayedText(Panel());
  return QAccessibleWidget::text(which);
}

QVariant JogDialAccessible::currentValue() const { return DisplayedMHz(Panel()); }

void JogDialAccessible::setCurrentValue(const QVariant& value) {
  bool ok = false;
  const double mhz = value.toDouble(&ok);
  // NaN would pass through the clamp below, and llround has no defined result for it.
  if (!ok || !std::isfinite(mhz)) return;
  // Clamped before the conversion: a huge double has no 64-bit integer.
  const double units = std::clamp(mhz * static_cast<double>(kUnitsPerMHz), 0.0, static_cast<double>(kMaxFreq10Hz));
  Panel().RequestFrequency(static_cast<Freq10Hz>(std::llround(units)));
}

QVariant JogDialAccessible::maximumValue() const { return ToMHz(kMaxFreq10Hz); }
QVariant JogDialAccessible::minimumValue() const { return ToMHz(kMinFreq10Hz); }
QVariant JogDialAccessible::minimumStepSize() const { return ToMHz(Panel().Step10Hz(StepSource::Dial)); }

}  // namespace tavro
