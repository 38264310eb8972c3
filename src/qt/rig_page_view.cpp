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
#include "riglink/rig_page_controls.h"
#include "qt/accessible_factory.h"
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
  // Before any control is named: a reader that is already listening asks for the objects then.
  InstallAccessibleFactory();
  setFont(TemplateFont(t102::kFontFamily, t102::kFontPointSize));
  BuildControls();
  FitTexts(*this);
  WireControls();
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
  const auto controls = t102::Controls();
  for (const t102::ControlSpec& def : controls) {
    const t102::ControlSpec* next = &def + 1 < controls.data() + controls.size() ? &def + 1 : nullptr;
    const QString accessibleName = QString::fromStdString(t102::AccessibleName(def, previous, next));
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
    widget->setAccessibleDescription(QString::fromStdString(t102::AccessibleDescription(def)));
    if (def.disabled) widget->setEnabled(false);
    if (def.hidden) widget->setHidden(true);
  }
}

// An edit goes into the page's state through the page's control table; every edit may change
// what other controls show (a failed open, the exclusive read, the offset box's colour).
void RigPageView::WireControls() {
  for (const PageControl& c : PageControls()) {
    if (c.edit == ControlEdit::kShownOnly) continue;
    switch (c.value) {
      case ControlValue::kCheck:
        connect(Check(c.id), &QCheckBox::clicked, this, [this, &c](bool checked) {
          TakeCheck(m_page, c, checked);
          Refresh();
        });
        break;
      case ControlValue::kSelection:
        connect(Combo(c.id), &QComboBox::activated, this, [this, &c](int index) {
          TakeSelection(m_page, c, index);
          Refresh();
        });
        break;
      case ControlValue::kText:
        connect(Edit(c.id), &QLineEdit::textEdited, this, [this, &c](const QString& text) {
          TakeText(m_page, c, text.toStdString());
          Refresh();
        });
        break;
    }
  }
}

// Sets the widgets as the page's control table says.
class RigPageView::Painter final : public IPageControlView {
 public:
  explicit Painter(const RigPageView& view) : m_view(view) {}
  void ShowCheck(int id, bool checked) override { SetChecked(m_view.Check(id), checked); }
  void ShowSelection(int id, int index) override { SetIndex(m_view.Combo(id), index); }
  void ShowText(int id, const std::string& text) override { SetText(m_view.Edit(id), text); }
  void ShowEnabled(int id, bool enabled) override { m_view.Control(id)->setEnabled(enabled); }

 private:
  const RigPageView& m_view;
};

void RigPageView::Refresh() {
  Painter painter(*this);
  ShowPageState(m_page, painter);
  for (int rig = 0; rig < kRigCount; ++rig) PaintOffsetBox(rig);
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
