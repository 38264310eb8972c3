/*
 * Builds the rig page's widgets from the dialog template and keeps them in step with the page
 * object, which holds the values. What the operator does goes through the connected lambdas into
 * the page's fields, and Refresh copies fields and enabling back to the widgets. The connections
 * use clicked, activated and textEdited, which Qt does not emit when code sets a value, so a
 * refresh never writes back into the page. Widgets are found by template id in m_controls, so
 * BuildControls must run before any wiring or refresh.
 */
#include "ui/rig_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "riglink/rig_page.h"
#include "ui/caption_fit.h"
#include "ui/dialog_units.h"

namespace tavro {
namespace {

namespace t102 = template102;

// The parent owns the new widget. A kind outside the switch gives null, which BuildControls skips.
QWidget* MakeWidget(const t102::ControlSpec& def, QWidget* parent) {
  const QString caption = QString::fromUtf8(def.caption.data(), static_cast<qsizetype>(def.caption.size()));
  switch (def.kind) {
    case t102::ControlKind::Group:
      return new QGroupBox(caption, parent);
    case t102::ControlKind::Check:
      return new QCheckBox(caption, parent);
    case t102::ControlKind::Combo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      for (const std::string& item : t102::Items(def.items)) combo->addItem(QString::fromStdString(item));
      // Qt selects the first item added to an empty combo box; this puts it back to no selection
      // until a refresh sets the real index.
      combo->setCurrentIndex(-1);
      return combo;
    }
    case t102::ControlKind::Edit:
      return new QLineEdit(parent);
    case t102::ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      if (def.centred) label->setAlignment(Qt::AlignCenter);
      return label;
    }
    case t102::ControlKind::Button:
      return new QPushButton(caption, parent);
  }
  return nullptr;
}

// A screen reader names a control by its caption; one without, by the label in front of it,
// else by its tooltip, else by the caption of the control in front of it.
QString AccessibleName(const t102::ControlSpec& def, const t102::ControlSpec* previous) {
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  const auto text = [](std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); };
  // A caption broken over two lines is given to the screen reader as one phrase.
  if (!def.caption.empty()) return text(def.caption).replace('\n', ' ');
  if (previous && previous->kind == t102::ControlKind::Label && !previous->caption.empty())
    return text(previous->caption);
  if (!def.tooltip.empty()) return text(def.tooltip);
  return previous ? text(previous->caption) : QString();
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  // Only touch a box whose text differs, so a repaint never moves the caret of a box being typed in.
  if (edit->text() != value) edit->setText(value);
}

void SetChecked(QCheckBox* box, bool on) {
  if (box->isChecked() != on) box->setChecked(on);
}

// An index outside the list is shown as no selection: with 10 items, 10 or -5 becomes -1. Only the
// display is changed; the page keeps its own value.
void SetIndex(QComboBox* combo, int index) {
  if (index < -1 || index >= combo->count()) index = -1;
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

}  // namespace

// The font has to be set before BuildControls, which takes its dialog units from it. The listener
// is attached once the controls exist, and the closing Refresh shows the values the page already
// holds.
RigPageView::RigPageView(CForm1Dlg& page, QWidget* parent) : QWidget(parent), m_page(page) {
  QFont font(QString::fromUtf8(t102::kFontFamily.data(), static_cast<qsizetype>(t102::kFontFamily.size())));
  font.setPointSize(t102::kFontPointSize);
  setFont(font);
  BuildControls();
  for (int rig = 0; rig < kRigCount; ++rig) WireRigRow(rig);
  WireHamlogGroup();
  m_page.SetChangeListener([this] { Refresh(); });
  Refresh();
}

// The page's listener captures this view, so it is removed here; the page must therefore still be
// alive.
RigPageView::~RigPageView() { m_page.SetChangeListener({}); }

void RigPageView::BuildControls() {
  // Template rectangles are in dialog units, which scale with the font; the same base converts the
  // page size and each control.
  const DialogBaseUnits base = BaseUnitsFor(font());
  m_templateSize = DialogRectToPixels(QRect(0, 0, t102::kWidthDu, t102::kHeightDu), base).size();
  resize(m_templateSize);

  const t102::ControlSpec* previous = nullptr;
  for (const t102::ControlSpec& def : t102::Controls()) {
    // The name is worked out before `previous` moves on, because it may come from the control in
    // front. Controls that yield no widget still count as the one in front of the next.
    const QString accessibleName = AccessibleName(def, previous);
    previous = &def;
    QWidget* widget = MakeWidget(def, this);
    if (widget == nullptr) continue;
    const QRect du(def.rect.x, def.rect.y, def.rect.width, def.rect.height);
    QRect px = DialogRectToPixels(du, base);
    if (def.centred && def.kind == t102::ControlKind::Check) {
      // A check box cannot centre its caption; centring the whole box in its place looks the same.
      const int natural = widget->sizeHint().width();
      // Both sides move in by half the spare width: a box 60 wide in a place of 100 is moved 20 to
      // the right and stays 60 wide. A box too wide for its place is left to FitCaption.
      if (natural < px.width()) px.adjust((px.width() - natural) / 2, 0, -(px.width() - natural) / 2, 0);
    }
    widget->setGeometry(px);
    // Controls with the static id are not entered in the map, so Control cannot find them.
    if (def.id != t102::kStaticId) {
      widget->setObjectName(QString::number(def.id));
      m_controls[def.id] = widget;
    }
    if (!def.tooltip.empty()) {
      widget->setToolTip(QString::fromUtf8(def.tooltip.data(), static_cast<qsizetype>(def.tooltip.size())));
    }
    widget->setAccessibleName(accessibleName);
    widget->setAccessibleDescription(widget->toolTip());
    if (def.disabled) widget->setEnabled(false);
    if (def.hidden) widget->setHidden(true);
    // The caption is fitted after setGeometry, since FitCaption measures against the widget's
    // final width.
    if (qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QCheckBox*>(widget) != nullptr) {
      FitCaption(*widget);
    }
  }
}

// The lambdas hold references into the page's row, so the row must stay at the same address for as
// long as this view lives. `rig` is captured by value because it is a parameter.
void RigPageView::WireRigRow(int rig) {
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  RigRow& row = m_page.Row(rig);

  // The field is stored before the page's handler runs, and Refresh then shows whatever the
  // handler may have changed in any row. The read and kind controls follow the same pattern.
  connect(Check(id.use), &QCheckBox::clicked, this, [this, rig, &row](bool checked) {
    row.use = checked;
    m_page.OnUseClicked(rig);
    Refresh();
  });
  connect(Check(id.read), &QCheckBox::clicked, this, [this, rig, &row](bool checked) {
    row.read = checked;
    m_page.OnReadClicked(rig);
    Refresh();
  });
  connect(Combo(id.kind), &QComboBox::activated, this, [this, rig, &row](int index) {
    row.kind = index;
    m_page.OnKindChanged(rig);
    Refresh();
  });
  // Port and speed are only stored; no page handler runs, and nothing else is repainted.
  connect(Combo(id.com), &QComboBox::activated, this, [&row](int index) { row.com = index; });
  connect(Combo(id.speed), &QComboBox::activated, this, [&row](int index) { row.speed = index; });

  const auto bindText = [this](int control, std::string& field) {
    // Capturing `field` by reference binds to the row's own string, not to the helper's parameter,
    // so it stays valid after bindText returns. The text is stored on each edit, unchecked.
    connect(Edit(control), &QLineEdit::textEdited, this,
            [&field](const QString& text) { field = text.toStdString(); });
  };
  bindText(id.rigId, row.rigId);
  bindText(id.pcId, row.pcId);
  bindText(id.offsetMHz, row.offsetMHz);
  bindText(id.digits, row.digits);

  connect(Check(id.trxSend), &QCheckBox::clicked, this, [&row](bool checked) { row.trxSend = checked; });
  connect(Check(id.dtrRts), &QCheckBox::clicked, this, [&row](bool checked) { row.dtrRts = checked; });
  // This switch affects the look of the offset box, so only that box is repainted.
  connect(Check(id.offsetOn), &QCheckBox::clicked, this, [this, rig, &row](bool checked) {
    row.offsetOn = checked;
    PaintOffsetBox(rig);
  });
}

// These controls just store their value in the page's group; no page handler is called and nothing
// is repainted. As with the rig rows, the group must outlive the connections.
void RigPageView::WireHamlogGroup() {
  HamlogGroup& hamlog = m_page.Hamlog();
  const auto bindCheck = [this](int control, bool& field) {
    connect(Check(control), &QCheckBox::clicked, this, [&field](bool checked) { field = checked; });
  };
  bindCheck(t102::kHamlogUse, hamlog.use);
  bindCheck(t102::kHamlogRead, hamlog.read);
  bindCheck(t102::kHamlogModeOff, hamlog.modeOff);
  bindCheck(t102::kKmwpcUse, hamlog.kmwpc);
  connect(Edit(t102::kHamlogFolder), &QLineEdit::textEdited, this,
          [&hamlog](const QString& text) { hamlog.folder = text.toStdString(); });
}

// Repaints everything from the page. It runs on every change the page reports, so the setters it
// uses leave a widget alone when it already shows the right value.
void RigPageView::Refresh() {
  for (int rig = 0; rig < kRigCount; ++rig) RefreshRigRow(rig);
  RefreshHamlogGroup();
  RefreshHiddenGroup();
}

void RigPageView::RefreshRigRow(int rig) {
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  const RigRow& row = m_page.Row(rig);
  SetChecked(Check(id.use), row.use);
  SetChecked(Check(id.read), row.read);
  SetIndex(Combo(id.kind), row.kind);
  SetIndex(Combo(id.com), row.com);
  SetIndex(Combo(id.speed), row.speed);
  SetText(Edit(id.rigId), row.rigId);
  SetText(Edit(id.pcId), row.pcId);
  SetChecked(Check(id.trxSend), row.trxSend);
  SetChecked(Check(id.dtrRts), row.dtrRts);
  SetChecked(Check(id.offsetOn), row.offsetOn);
  SetText(Edit(id.offsetMHz), row.offsetMHz);
  SetText(Edit(id.digits), row.digits);

  // Enabling is decided by the page and only applied here. The use box is not in this list, so it
  // keeps the state the template gave it.
  const RowEnabling& on = m_page.Enabling(rig);
  Combo(id.kind)->setEnabled(on.kind);
  Combo(id.com)->setEnabled(on.com);
  Combo(id.speed)->setEnabled(on.speed);
  Edit(id.digits)->setEnabled(on.digits);
  Check(id.dtrRts)->setEnabled(on.dtrRts);
  Edit(id.rigId)->setEnabled(on.rigId);
  Edit(id.pcId)->setEnabled(on.pcId);
  Check(id.read)->setEnabled(on.read);
  Check(id.trxSend)->setEnabled(on.trxSend);
  Check(id.offsetOn)->setEnabled(on.offsetOn);
  Edit(id.offsetMHz)->setEnabled(on.offsetMHz);
  PaintOffsetBox(rig);
}

void RigPageView::RefreshHamlogGroup() {
  const HamlogGroup& hamlog = m_page.Hamlog();
  SetChecked(Check(t102::kHamlogUse), hamlog.use);
  SetChecked(Check(t102::kHamlogRead), hamlog.read);
  SetChecked(Check(t102::kHamlogModeOff), hamlog.modeOff);
  SetChecked(Check(t102::kKmwpcUse), hamlog.kmwpc);
  SetText(Edit(t102::kHamlogFolder), hamlog.folder);
}

// The external-port controls stay hidden, but they show what will be saved, as they always have.
void RigPageView::RefreshHiddenGroup() {
  const ExtIfGroup& ext = m_page.ExtIf();
  SetChecked(Check(t102::kExtUse), ext.use);
  SetChecked(Check(t102::kExtCrossCable), ext.crossCable);
  SetIndex(Combo(t102::kExtCom), ext.com);
  SetText(Edit(t102::kExtId), ext.extId);
  SetChecked(Check(t102::kDualCivUse), ext.dualCivUse);
}

// The box's background shows whether the offset is active, as the page judges it. The colours come
// from this view's palette rather than the box's, whose Base has been overwritten by an earlier
// call.
void RigPageView::PaintOffsetBox(int rig) {
  QLineEdit* box = Edit(t102::kRigRowIds[static_cast<std::size_t>(rig)].offsetMHz);
  // Midlight is the toolkit's light 3-D shade; Base is the window (text box) colour.
  const QColor background = m_page.OffsetBoxActive(rig) ? palette().color(QPalette::Base)
                                                        : palette().color(QPalette::Midlight);
  QPalette boxPalette = box->palette();
  // Setting a palette makes Qt restyle the widget, so it is skipped when the colour is already
  // right.
  if (boxPalette.color(QPalette::Base) == background) return;
  boxPalette.setColor(QPalette::Base, background);
  box->setPalette(boxPalette);
}

QWidget* RigPageView::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QSize RigPageView::sizeHint() const { return m_templateSize; }

// A missing id or a widget of another type gives null. The wiring and refresh code uses the result
// directly, so each id it passes must name a template control of that kind.
QCheckBox* RigPageView::Check(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
QComboBox* RigPageView::Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QLineEdit* RigPageView::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

}  // namespace tavro
