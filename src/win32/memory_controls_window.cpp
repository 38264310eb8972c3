/*
 * Passes clicks and edits of the memory and scan controls to CMemoryPanel and paints the panel's
 * state back onto them. A control's place in the template's id arrays is its slot, so one index
 * serves buttons, scan boxes, captions and ticks. Refresh runs as the panel's change listener
 * while the object lives, so input that changes the panel comes back as a repaint. The panel must
 * therefore outlive this object, whose destructor takes the listener out again.
 */
#include "win32/memory_controls_window.h"
#include "resources/template_texts.h"


#include "memories/memory_panel.h"
#include "resources/template103.h"
#include "win32/control_text.h"

namespace tavro::win32 {
namespace {

namespace t103 = template103;

// The slot is the id's place in the array, 0 to 9; -1 means the id belongs to some other control.
int SlotOf(const std::array<int, 10>& ids, int id) {
  for (std::size_t s = 0; s < ids.size(); ++s)
    if (ids[s] == id) return static_cast<int>(s);
  return -1;
}

}  // namespace

KeyModifiers HeldKeys::Modifiers() const {
  return {(::GetKeyState(VK_CONTROL) & 0x8000) != 0, (::GetKeyState(VK_SHIFT) & 0x8000) != 0};
}

MemoryControlsWindow::MemoryControlsWindow(HWND page, CMemoryPanel& memories) : m_page(page), m_memories(memories) {
  m_memories.SetChangeListener([this] { Refresh(); });
  Refresh();
}

MemoryControlsWindow::~MemoryControlsWindow() { m_memories.SetChangeListener({}); }

bool MemoryControlsWindow::OnCommand(int id, int code) {
  // Writing an edit's text sends EN_CHANGE at once, while Refresh is still running. Without this
  // test the text just painted would go back to OnBandWaitEdited as if the operator had typed it.
  if (m_refreshing) return SlotOf(t103::kMemoryButtons, id) >= 0 || id == t103::kBandWaitSeconds;
  const bool clicked = code == BN_CLICKED;
  if (const int slot = SlotOf(t103::kMemoryButtons, id); slot >= 0) {
    if (clicked) m_memories.Buttons().OnMemoryClicked(slot);
    return true;
  }
  if (const int slot = SlotOf(t103::kMemoryChecks, id); slot >= 0) {
    if (clicked) m_memories.Buttons().OnMemoryBoxClicked(slot, IsChecked(Item(id)));
    return true;
  }
  // Other notices from these controls, such as a change of focus, are claimed but do nothing. What
  // reaches the switch is a click, or a change of text in the seconds edit.
  if (!clicked && !(id == t103::kBandWaitSeconds && code == EN_CHANGE)) {
    return id == t103::kMemoryAll || id == t103::kScanStart || id == t103::kScanPause ||
           id == t103::kScanContinue || id == t103::kBandWaitOn || id == t103::kBandWaitSeconds;
  }
  switch (id) {
    case t103::kMemoryAll: m_memories.Buttons().OnAllClicked(IsChecked(Item(id))); break;
    case t103::kScanStart: m_memories.Scan().OnScanButton(); break;
    case t103::kScanPause: m_memories.Scan().OnPauseButton(); break;
    case t103::kScanContinue: m_memories.OnContinuousClicked(IsChecked(Item(id))); break;
    case t103::kBandWaitOn: m_memories.OnBandWaitClicked(IsChecked(Item(id))); break;
    case t103::kBandWaitSeconds: m_memories.OnBandWaitEdited(WindowTextUtf8(Item(id))); break;
    default: return false;
  }
  return true;
}

void MemoryControlsWindow::Refresh() {
  // Stays set until the last write below, so that OnCommand can tell the repaint's own notices
  // from input.
  m_refreshing = true;
  const MemoryControls& controls = m_memories.Controls();
  const MemoryScan& scan = m_memories.Scan();
  for (std::size_t s = 0; s < t103::kMemoryButtons.size(); ++s) {
    // The display form keeps its leading blanks, so captions line up on the point.
    SetTextIfDiffers(Item(t103::kMemoryButtons[s]), controls.captions[s]);
    SetCheckIfDiffers(Item(t103::kMemoryChecks[s]), controls.ticked[s]);
    SetEnabledIfDiffers(Item(t103::kMemoryChecks[s]), scan.MemoryBoxEnabled(static_cast<int>(s)));
  }
  SetCheckIfDiffers(Item(t103::kMemoryAll), controls.all);
  SetTextIfDiffers(Item(t103::kScanStart), std::string(TemplateText(scan.ScanCaption())));
  SetTextIfDiffers(Item(t103::kScanPause), std::string(TemplateText(scan.PauseCaption())));
  SetCheckIfDiffers(Item(t103::kScanContinue), controls.continuous);
  SetCheckIfDiffers(Item(t103::kBandWaitOn), controls.bandWait);
  SetTextIfDiffers(Item(t103::kBandWaitSeconds), controls.bandWaitText);
  m_refreshing = false;
}

}  // namespace tavro::win32
