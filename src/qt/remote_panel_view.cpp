/*
 * Builds the panel page as child widgets from the template's control table and carries traffic
 * both ways between them and the panel logic. Clicks, typed text, keys, wheel and mouse go to
 * m_panel; the panel answers through its change listener, where ShowPanel calls back the Show
 * methods here with the values to paint. The constructor's order matters: the controls exist
 * before the pad is framed and the signals are connected, and the listener is set before the first
 * full repaint. Later lookups go through the map from control number to widget, which gives null
 * for a number it does not hold.
 */
#include "qt/remote_panel_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <QWheelEvent>

#include "panel/remote_panel.h"
#include "resources/template103.h"
#include "resources/template_texts.h"
#include "qt/caption_fit.h"
#include "qt/dialog_units.h"
#include "qt/jog_dial_widget.h"
#include "qt/lit_toggle_style.h"
#include "qt/mode_buttons_view.h"
#include "qt/template_font.h"

namespace tavro {
namespace {

namespace t103 = template103;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Makes the bare widget of one template entry, owned by `parent`; BuildControls adds geometry,
// names and tooltip. A kind the switch does not list ends in the null return, which BuildControls
// skips.
QWidget* MakeWidget(const t103::ControlSpec& def, CMyProjectDlg& panel, QWidget* parent) {
  const QString caption = Utf8(def.caption);
  switch (def.kind) {
    case t103::ControlKind::Label:
      return new QLabel(caption, parent);
    case t103::ControlKind::Display: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(Qt::AlignCenter);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setLineWidth(2);
      label->setFont(TemplateFont(t103::kDisplayFontFamily, t103::kDisplayFontPointSize));
      // Reachable with Tab, so a screen reader can be brought to the frequency and read it.
      label->setFocusPolicy(Qt::TabFocus);
      return label;
    }
    case t103::ControlKind::Dial:
      return new JogDialWidget(panel, parent);
    case t103::ControlKind::Check:
      return new QCheckBox(caption, parent);
    case t103::ControlKind::Toggle: {
      auto* button = new QPushButton(caption, parent);
      button->setCheckable(true);
      // Inside a dialog a push button is auto-default unless told otherwise, and Enter would then
      // press it.
      button->setAutoDefault(false);
      ShowLitStateClearly(*button);
      return button;
    }
    case t103::ControlKind::Edit:
      return new QLineEdit(parent);
    case t103::ControlKind::Button: {
      auto* button = new QPushButton(caption, parent);
      button->setAutoDefault(false);
      return button;
    }
    case t103::ControlKind::Frame: {
      auto* frame = new QWidget(parent);
      // A plain child widget does not paint its palette's background by itself, so the black needs
      // this to show.
      frame->setAutoFillBackground(true);
      QPalette black = frame->palette();
      black.setColor(QPalette::Window, Qt::black);
      frame->setPalette(black);
      return frame;
    }
    case t103::ControlKind::Area:
      return new QWidget(parent);
  }
  return nullptr;
}

}  // namespace

RemotePanelView::RemotePanelView(CMyProjectDlg& panel, QWidget* parent) : QWidget(parent), m_panel(panel) {
  // The font comes first because BuildControls converts dialog units to pixels with the base units
  // of this font.
  setFont(TemplateFont(t103::kFontFamily, t103::kFontPointSize));
  setFocusPolicy(Qt::NoFocus);
  BuildControls();
  FrameClickPad();
  Wire();
  ModeButtonsView::Buttons modeButtons{};
  for (std::size_t p = 0; p < modeButtons.size(); ++p) modeButtons[p] = Button(t103::kModeButtons[p]);
  m_modeButtons = std::make_unique<ModeButtonsView>(m_panel.ModeButtons(), modeButtons, *this);
  m_panel.SetChangeListener([this](unsigned what) { ShowPanel(m_panel, what, *this); });
  Refresh();
}

// The listener captures this view and the panel lives longer, so it is emptied before the widgets
// are destroyed.
RemotePanelView::~RemotePanelView() { m_panel.SetChangeListener({}); }

void RemotePanelView::BuildControls() {
  const DialogBaseUnits base = BaseUnitsFor(font());
  m_templateSize = DialogRectToPixels(QRect(0, 0, t103::kWidthDu, t103::kHeightDu), base).size();
  resize(m_templateSize);

  for (const t103::ControlSpec& def : t103::Controls()) {
    QWidget* widget = MakeWidget(def, m_panel, this);
    if (widget == nullptr) continue;
    widget->setGeometry(DialogRectToPixels(QRect(def.rect.x, def.rect.y, def.rect.width, def.rect.height), base));
    // Entries with kStaticId get neither an object name nor a place in the map, so Control()
    // cannot find them.
    if (def.id != t103::kStaticId) {
      widget->setObjectName(QString::number(def.id));
      m_controls[def.id] = widget;
    }
    const QString tooltip = Utf8(def.tooltip);
    if (!tooltip.isEmpty()) widget->setToolTip(tooltip);
    widget->setAccessibleDescription(Utf8(t103::AccessibleDescription(def)));
    widget->setAccessibleName(Utf8(t103::AccessibleName(def)));
    if (def.hidden) widget->setHidden(true);
    if (def.kind == t103::ControlKind::Dial) m_dial = static_cast<JogDialWidget*>(widget);
    if (def.kind == t103::ControlKind::Display) {
      m_display = static_cast<QLabel*>(widget);
      // Replaces the description set above: the display's name becomes the frequency shown, so its
      // label has to be heard from the description instead.
      m_display->setAccessibleDescription(Utf8(def.label));
    }
  }
  FitTexts(*this);
  // The dial logic works in the widget's own pixels, so its rectangle starts at 0, 0 and not at
  // the dial's place on the page.
  if (m_dial) m_panel.Dial().SetClientRect({0, 0, m_dial->width(), m_dial->height()});
}

// Only the pad widget's rectangle is kept. Once hidden the widget takes no mouse events, so
// presses and wheel turns there reach the page, which tests them against m_pad.
void RemotePanelView::FrameClickPad() {
  QWidget* pad = Control(t103::kClickPad);
  // QRect's two-point form counts the second corner as inside, hence the minus one: a left of 10
  // and a right of 110 give a width of 100, and x plus width is 110 again.
  m_pad = pad ? pad->geometry()
              : QRect(QPoint(t103::kFallbackPadLeft, t103::kFallbackPadTop),
                      QPoint(t103::kFallbackPadRight - 1, t103::kFallbackPadBottom - 1));
  if (pad) pad->hide();
  const int left = m_pad.x(), top = m_pad.y(), right = m_pad.x() + m_pad.width(), bottom = m_pad.y() + m_pad.height();
  const auto place = [this](int id, int x, int y, int w, int h) {
    if (QWidget* frame = Control(id)) frame->setGeometry(x, y, w, h);
  };
  // The strips lie outside the pad, and the top and bottom ones cover the corners. A pad at 10, 20
  // of 100 by 50 gets its top strip at 8, 18 of 104 by 2 and its left strip at 8, 20 of 2 by 50.
  place(t103::kFrameTop, left - 2, top - 2, right - left + 4, 2);
  place(t103::kFrameBottom, left - 2, bottom, right - left + 4, 2);
  place(t103::kFrameLeft, left - 2, top, 2, bottom - top);
  place(t103::kFrameRight, right, top, 2, bottom - top);
}

void RemotePanelView::Wire() {
  // Each click and each edit the panel acts on tells the view what to repaint.
  for (const StepBoxBinding& box : StepBoxBindings()) {
    // The lambdas here hold references to the binding tables' entries, so those tables must live
    // as long as the connections.
    connect(Button(box.controlId), &QAbstractButton::clicked, this,
            [this, &box] { m_panel.SelectStep(box.column, box.row); });
  }
  for (const StepEditBinding& binding : StepEditBindings()) {
    QLineEdit* edit = Edit(binding.controlId);
    // textEdited comes only from the operator's typing, not from setText, so a repaint through
    // ShowText does not feed back into the panel.
    connect(edit, &QLineEdit::textEdited, this,
            [this, &binding](const QString& text) { OnStepEdited(m_panel, binding, text.toStdString()); });
    edit->installEventFilter(this);
  }
  for (const OptionBinding& option : OptionBindings()) {
    connect(Button(option.controlId), &QAbstractButton::clicked, this,
            [this, &option](bool checked) { option.clicked(m_panel, checked); });
  }
  connect(Button(t103::kApplyButton), &QAbstractButton::clicked, this,
          [this] { ReportBadEdit(m_panel.ApplyStepSettings()); });
}

void RemotePanelView::Refresh() { ShowPanel(m_panel, kWholePanel, *this); }

void RemotePanelView::ShowDisplay(const std::string& shown) {
  if (!m_display) return;
  const QString text = QString::fromStdString(shown);
  // Unchanged text stops here, so neither the name nor the dial's announcement is issued again for
  // the same frequency.
  if (m_display->text() == text) return;
  m_display->setText(text);
  // A screen reader reads the display by its name, so the name is the frequency shown; setting
  // it tells the reader of the change.
  m_display->setAccessibleName(text);
  if (m_dial) m_dial->AnnounceFrequency();
}

void RemotePanelView::RepaintDial() {
  if (m_dial) m_dial->update();
}

// setChecked does not emit clicked, so showing a state never acts as a press.
void RemotePanelView::ShowChecked(int controlId, bool on) {
  QAbstractButton* button = Button(controlId);
  if (button && button->isChecked() != on) button->setChecked(on);
}

void RemotePanelView::ShowText(int controlId, const std::string& text) {
  QLineEdit* edit = Edit(controlId);
  const QString value = QString::fromStdString(text);
  // setText moves the caret to the end and drops the selection, so an edit that already holds the
  // value is left alone while the operator types.
  if (edit && edit->text() != value) edit->setText(value);
}

// Takes the number the panel returns after applying edits; one with no line edit behind it reports
// nothing.
void RemotePanelView::ReportBadEdit(int controlId) {
  QLineEdit* edit = Edit(controlId);
  if (!edit) return;
  // The text has already been put back to the value in force; say why where the operator looks.
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), Utf8(TemplateText(t103::kNotAnInteger)), edit);
  QAccessibleEvent alert(edit, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// Returns 0 when no mapped control has the page's focus, which is also the answer for a control
// left out of the map.
int RemotePanelView::FocusedControlId() const {
  const QWidget* focused = focusWidget();
  for (const auto& [id, widget] : m_controls)
    if (widget == focused) return id;
  return 0;
}

bool RemotePanelView::eventFilter(QObject* watched, QEvent* event) {
  // Only the ten step edits are watched: leaving one applies the step settings.
  if (event->type() == QEvent::FocusOut) ReportBadEdit(m_panel.OnStepEditFocusLost());
  return QWidget::eventFilter(watched, event);
}

// Keys the focused child leaves unaccepted climb up to the page. Escape stops here only if the
// panel made use of it; otherwise it goes on to the parent.
void RemotePanelView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      if (m_panel.OnEscape()) return event->accept();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Never the dialog's default button: Enter only ever applies the step edits.
      ReportBadEdit(m_panel.OnEnter(FocusedControlId()));
      return event->accept();
    default: break;
  }
  QWidget::keyPressEvent(event);
}

// Accepting the press makes the page the mouse grabber, so the moves and the release arrive here
// even after the pointer has left the pad.
void RemotePanelView::mousePressEvent(QMouseEvent* event) {
  if (m_pad.contains(event->position().toPoint())) {
    if (event->button() == Qt::LeftButton) m_panel.OnPadPress(MouseButton::Left);
    else if (event->button() == Qt::RightButton) m_panel.OnPadPress(MouseButton::Right);
  }
  event->accept();
}

void RemotePanelView::mouseMoveEvent(QMouseEvent* event) {
  // Both sides are in screen coordinates, and the frame geometry includes the title bar and
  // borders, so the pointer counts as inside over those as well.
  m_panel.OnPointerMoved(window()->frameGeometry().contains(event->globalPosition().toPoint()));
  event->accept();
}

void RemotePanelView::mouseReleaseEvent(QMouseEvent* event) {
  // Any button released anywhere ends the repeat, without a test against the pad.
  m_panel.EndRepeat();
  event->accept();
}

void RemotePanelView::wheelEvent(QWheelEvent* event) {
  if (m_pad.contains(event->position().toPoint())) {
    // The angle is passed on unscaled; one notch of a common wheel is 120, negative when turned
    // towards the operator.
    m_panel.OnWheel(event->angleDelta().y(), window()->isActiveWindow());
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

QWidget* RemotePanelView::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QAbstractButton* RemotePanelView::Button(int id) const { return qobject_cast<QAbstractButton*>(Control(id)); }
QLineEdit* RemotePanelView::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

QSize RemotePanelView::sizeHint() const { return m_templateSize; }

}  // namespace tavro
