/*
 * Each widget is looked up by its control id and tied to the memories in both directions. Wire
 * sends clicks and edits to the memory, scan and wait handlers, and the change listener calls
 * Refresh, which writes the memories' state back to the widgets. A memory button's click takes two
 * steps: the event filter records the modifiers first, then the clicked handler acts on them and
 * clears them. Refresh sets widgets only through calls that do not emit the signals Wire listens
 * to, so a repaint never comes back as an operator's action.
 */
#include "qt/memory_controls_binder.h"
#include "resources/template_texts.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "memories/memory_button_name.h"
#include "memories/memory_panel.h"
#include "resources/template103_ids.h"
#include "qt/remote_panel_view.h"

namespace tavro {
namespace {

namespace t103 = template103;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Only Ctrl and Shift are carried over, in that order; Alt and the rest are dropped.
KeyModifiers FromQt(Qt::KeyboardModifiers held) {
  return {held.testFlag(Qt::ControlModifier), held.testFlag(Qt::ShiftModifier)};
}

}  // namespace

MemoryControlsBinder::MemoryControlsBinder(RemotePanelView& view, CMemoryPanel& memories, ClickModifiers& clicks)
    : QObject(&view), m_view(view), m_memories(memories), m_clicks(clicks) {
  Wire();
  // The first Refresh follows by hand, because the listener reports only changes made from here
  // on.
  m_memories.SetChangeListener([this] { Refresh(); });
  Refresh();
}

// The listener captures this object, so it must go before the object does. Nothing here touches
// the view, which may already be partly destroyed when it deletes its children.
MemoryControlsBinder::~MemoryControlsBinder() { m_memories.SetChangeListener({}); }

void MemoryControlsBinder::Wire() {
  // The cast gives null for a null pointer or a widget of another class, and the control is then
  // left unconnected.
  auto button = [this](int id) { return qobject_cast<QAbstractButton*>(m_view.Control(id)); };
  for (int slot = 0; slot < kMemorySlotCount; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (QAbstractButton* memory = button(t103::kMemoryButtons[s])) {
      // The click's own modifiers decide between recall, store and empty.
      memory->installEventFilter(this);
      // Qt emits clicked while the button handles the release, after the filter has seen that
      // event, so the modifiers are already recorded. They must be cleared after the call, not
      // before it.
      connect(memory, &QAbstractButton::clicked, this, [this, slot] {
        m_memories.Buttons().OnMemoryClicked(slot);
        m_clicks.Set({});  // a later click without an event of its own is a plain one
      });
    }
    if (QAbstractButton* box = button(t103::kMemoryChecks[s])) {
      // Connected to clicked, not toggled: the setChecked calls in Refresh emit toggled and would
      // otherwise be taken for the operator's.
      connect(box, &QAbstractButton::clicked, this,
              [this, slot](bool checked) { m_memories.Buttons().OnMemoryBoxClicked(slot, checked); });
    }
  }
  if (QAbstractButton* all = button(t103::kMemoryAll)) {
    connect(all, &QAbstractButton::clicked, this, [this](bool checked) { m_memories.Buttons().OnAllClicked(checked); });
  }
  if (QAbstractButton* start = button(t103::kScanStart)) {
    connect(start, &QAbstractButton::clicked, this, [this] { m_memories.Scan().OnScanButton(); });
  }
  if (QAbstractButton* pause = button(t103::kScanPause)) {
    connect(pause, &QAbstractButton::clicked, this, [this] { m_memories.Scan().OnPauseButton(); });
  }
  if (QAbstractButton* continuous = button(t103::kScanContinue)) {
    connect(continuous, &QAbstractButton::clicked, this, [this](bool checked) { m_memories.OnContinuousClicked(checked); });
  }
  if (QAbstractButton* bandWait = button(t103::kBandWaitOn)) {
    connect(bandWait, &QAbstractButton::clicked, this, [this](bool checked) { m_memories.OnBandWaitClicked(checked); });
  }
  if (auto* seconds = qobject_cast<QLineEdit*>(m_view.Control(t103::kBandWaitSeconds))) {
    // textEdited is emitted for typing but not for the setText in Refresh.
    connect(seconds, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_memories.OnBandWaitEdited(text.toStdString()); });
  }
}

// Only records and never consumes, so the button still gets its event. A release overwrites what
// the press recorded: with Ctrl pressed between the two, the click counts as a Ctrl click.
bool MemoryControlsBinder::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      m_clicks.Set(FromQt(static_cast<QMouseEvent*>(event)->modifiers()));
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      m_clicks.Set(FromQt(static_cast<QKeyEvent*>(event)->modifiers()));
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void MemoryControlsBinder::Refresh() {
  const MemoryControls& controls = m_memories.Controls();
  const MemoryScan& scan = m_memories.Scan();
  auto button = [this](int id) { return qobject_cast<QAbstractButton*>(m_view.Control(id)); };
  auto setChecked = [](QAbstractButton* b, bool on) {
    if (b && b->isChecked() != on) b->setChecked(on);
  };
  // A screen reader reads the name, so it changes with the caption.
  auto setText = [](QAbstractButton* b, const std::string& text, const std::string& name) {
    // The display form keeps its leading blanks, so captions line up on the point.
    if (b && b->text() != Utf8(text)) b->setText(Utf8(text));
    if (b && b->accessibleName() != Utf8(name)) b->setAccessibleName(Utf8(name));
  };
  for (std::size_t s = 0; s < static_cast<std::size_t>(kMemorySlotCount); ++s) {
    QAbstractButton* memory = button(t103::kMemoryButtons[s]);
    setText(memory, controls.captions[s], MemoryButtonName(static_cast<int>(s), controls.captions[s]));
    QAbstractButton* box = button(t103::kMemoryChecks[s]);
    setChecked(box, controls.ticked[s]);
    // Whether a box can be ticked is the scan's decision, while its tick comes from the controls.
    if (box) box->setEnabled(scan.MemoryBoxEnabled(static_cast<int>(s)));
  }
  QAbstractButton* all = button(t103::kMemoryAll);
  setChecked(all, controls.all);
  const std::string scanCaption(TemplateText(scan.ScanCaption()));
  const std::string pauseCaption(TemplateText(scan.PauseCaption()));
  setText(button(t103::kScanStart), scanCaption, scanCaption);
  setText(button(t103::kScanPause), pauseCaption, pauseCaption);
  setChecked(button(t103::kScanContinue), controls.continuous);
  setChecked(button(t103::kBandWaitOn), controls.bandWait);
  if (auto* seconds = qobject_cast<QLineEdit*>(m_view.Control(t103::kBandWaitSeconds))) {
    // Setting even the same text would move the cursor to the end, which would disturb an operator
    // typing in the middle of the number.
    if (seconds->text() != Utf8(controls.bandWaitText)) seconds->setText(Utf8(controls.bandWaitText));
  }
}

}  // namespace tavro
