#include "qt/rig_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <vector>

#include "riglink/rig_page.h"
#include "qt/caption_fit.h"
#include "qt/dialog_units.h"
#include "qt/template_font.h"

namespace tavro {
namespace {

namespace t102 = template102;

// As the template's look has it, the title sits on the frame's top line, which runs through the
// title's middle, half a line below the box's top; the style's own group box draws the title
// above the frame and so runs the frame through the first row of controls.
QString GroupBoxStyle(const QFont& font) {
  const int halfLine = QFontMetrics(font).height() / 2;
  return QStringLiteral(
             "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: %1px; }"
             "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
             " left: %2px; padding: 0px 2px; }")
      .arg(halfLine)
      .arg(halfLine / 2);
}

QWidget* MakeWidget(const t102::ControlSpec& def, QWidget* parent) {
  const QString caption = QString::fromUtf8(def.caption.data(), static_cast<qsizetype>(def.caption.size()));
  switch (def.kind) {
    case t102::ControlKind::Group: {
      auto* group = new QGroupBox(caption, parent);
      group->setStyleSheet(GroupBoxStyle(parent->font()));
      return group;
    }
    case t102::ControlKind::Check:
      return new QCheckBox(caption, parent);
    case t102::ControlKind::Combo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      for (const std::string& item : t102::Items(def.items)) combo->addItem(QString::fromStdString(item));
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

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  // Only touch a box whose text differs, so a repaint never moves the caret of a box being typed in.
  if (edit->text() != value) edit->setText(value);
}

void SetChecked(QCheckBox* box, bool on) {
  if (box->isChecked() != on) box->setChecked(on);
}

void SetIndex(QComboBox* combo, int index) {
  if (index < -1 || index >= combo->count()) index = -1;
  if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

}  // namespace

RigPageView::RigPageView(CForm1Dlg& page, QWidget* parent) : QWidget(parent), m_page(page) {
  setFont(TemplateFont(t102::kFontFamily, t102::kFontPointSize));
  BuildControls();
  FitTexts(*this);
  for (int rig = 0; rig < kRigCount; ++rig) WireRigRow(rig);
  WireHamlogGroup();
  m_page.SetChangeListener([this] { Refresh(); });
  Refresh();
}

RigPageView::~RigPageView() { m_page.SetChangeListener({}); }

void RigPageView::BuildControls() {
  const DialogBaseUnits base = BaseUnitsFor(font());
  m_templateSize = DialogRectToPixels(QRect(0, 0, t102::kWidthDu, t102::kHeightDu), base).size();
  // The controls are placed, not laid out, so the page cannot shrink without hiding some.
  setMinimumSize(m_templateSize);
  resize(m_templateSize);

  const t102::ControlSpec* previous = nullptr;
  for (const t102::ControlSpec& def : t102::Controls()) {
    const QString accessibleName = QString::fromStdString(t102::AccessibleName(def, previous));
    previous = &def;
    QWidget* widget = MakeWidget(def, this);
    if (widget == nullptr) continue;
    const QRect du(def.rect.x, def.rect.y, def.rect.width, def.rect.height);
    QRect px = DialogRectToPixels(du, base);
    if (def.centred && def.kind == t102::ControlKind::Check) {
      // A check box cannot centre its caption; centring the whole box in its place looks the same.
      const int natural = widget->sizeHint().width();
      if (natural < px.width()) px.adjust((px.width() - natural) / 2, 0, -(px.width() - natural) / 2, 0);
    }
    widget->setGeometry(px);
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
  }
}

void RigPageView::WireRigRow(int rig) {
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  RigRow& row = m_page.Row(rig);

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
  // Plain edits only store the value; the page is told so its poll cycle can wake.
  connect(Combo(id.com), &QComboBox::activated, this, [this, &row](int index) {
    row.com = index;
    m_page.OnSettingChanged();
  });
  connect(Combo(id.speed), &QComboBox::activated, this, [this, &row](int index) {
    row.speed = index;
    m_page.OnSettingChanged();
  });

  const auto bindText = [this](int control, std::string& field) {
    connect(Edit(control), &QLineEdit::textEdited, this, [this, &field](const QString& text) {
      field = text.toStdString();
      m_page.OnSettingChanged();
    });
  };
  bindText(id.rigId, row.rigId);
  bindText(id.pcId, row.pcId);
  bindText(id.offsetMHz, row.offsetMHz);
  bindText(id.digits, row.digits);

  const auto bindCheck = [this](int control, bool& field) {
    connect(Check(control), &QCheckBox::clicked, this, [this, &field](bool checked) {
      field = checked;
      m_page.OnSettingChanged();
    });
  };
  bindCheck(id.trxSend, row.trxSend);
  bindCheck(id.dtrRts, row.dtrRts);
  connect(Check(id.offsetOn), &QCheckBox::clicked, this, [this, rig, &row](bool checked) {
    row.offsetOn = checked;
    m_page.OnSettingChanged();
    PaintOffsetBox(rig);
  });
}

void RigPageView::WireHamlogGroup() {
  HamlogGroup& hamlog = m_page.Hamlog();
  const auto bindCheck = [this](int control, bool& field) {
    connect(Check(control), &QCheckBox::clicked, this, [this, &field](bool checked) {
      field = checked;
      m_page.OnSettingChanged();
    });
  };
  bindCheck(t102::kHamlogUse, hamlog.use);
  bindCheck(t102::kHamlogRead, hamlog.read);
  bindCheck(t102::kHamlogModeOff, hamlog.modeOff);
  bindCheck(t102::kKmwpcUse, hamlog.kmwpc);
  connect(Edit(t102::kHamlogFolder), &QLineEdit::textEdited, this,
          [this, &hamlog](const QString& text) {
            hamlog.folder = text.toStdString();
            m_page.OnSettingChanged();
          });
}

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

void RigPageView::PaintOffsetBox(int rig) {
  QLineEdit* box = Edit(t102::kRigRowIds[static_cast<std::size_t>(rig)].offsetMHz);
  // Midlight is the toolkit's light 3-D shade; Base is the window (text box) colour.
  const QColor background = m_page.OffsetBoxActive(rig) ? palette().color(QPalette::Base)
                                                        : palette().color(QPalette::Midlight);
  QPalette boxPalette = box->palette();
  if (boxPalette.color(QPalette::Base) == background) return;
  boxPalette.setColor(QPalette::Base, background);
  box->setPalette(boxPalette);
}

QWidget* RigPageView::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QSize RigPageView::sizeHint() const { return m_templateSize; }

void RigPageView::SetDropHandler(DropHandler handler) {
  m_dropHandler = std::move(handler);
  setAcceptDrops(static_cast<bool>(m_dropHandler));
}

void RigPageView::dragEnterEvent(QDragEnterEvent* event) {
  if (m_dropHandler && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void RigPageView::dragMoveEvent(QDragMoveEvent* event) {
  if (m_dropHandler && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void RigPageView::dropEvent(QDropEvent* event) {
  if (!m_dropHandler || !event->mimeData()->hasUrls()) return;
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  m_dropHandler(paths);
  Refresh();
}

QCheckBox* RigPageView::Check(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
QComboBox* RigPageView::Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QLineEdit* RigPageView::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

}  // namespace tavro
