#include "win32/remote_panel_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <functional>
#include <string>

#include "memories/memory_button_name.h"
#include "panel/remote_panel.h"
#include "platform/wide_text_win32.h"
#include "resources/dialog_pages.h"
#include "resources/template103.h"
#include "resources/template_texts.h"
#include "win32/control_accessible.h"
#include "win32/control_text.h"
#include "win32/page_text_fit.h"
#include "win32/jog_dial_window.h"
#include "win32/memory_controls_window.h"
#include "win32/mode_buttons_window.h"
#include "win32/tooltips.h"

namespace tavro::win32 {
namespace {

namespace t103 = template103;

// The slot of a memory button, or -1.
int MemorySlotOf(int id) {
  for (std::size_t s = 0; s < t103::kMemoryButtons.size(); ++s)
    if (t103::kMemoryButtons[s] == id) return static_cast<int>(s);
  return -1;
}

// What a screen reader calls a control that has no caption in the table, asked as it reads it:
// a button's caption set at run time counts as the caption (a memory button also says which
// memory it is), an edit's text is its value and never its name.
std::function<std::string()> NameOf(const t103::ControlSpec& def, HWND control) {
  if (const int slot = MemorySlotOf(def.id); slot >= 0)
    return [slot, control] { return MemoryButtonName(slot, WindowTextUtf8(control)); };
  if (def.kind == t103::ControlKind::Edit) return [&def] { return t103::AccessibleName(def); };
  return [&def, control] { return t103::AccessibleName(def, WindowTextUtf8(control)); };
}

// The point size of a font for a dialog's device context: the height as a negative cell height.
HFONT MakeFont(HWND window, std::string_view family, int pointSize) {
  HDC dc = ::GetDC(window);
  const int height = -::MulDiv(pointSize, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  ::ReleaseDC(window, dc);
  return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, Widen(family).c_str());
}

}  // namespace

RemotePanelWindow::RemotePanelWindow(HWND parent, CMyProjectDlg& panel, CMemoryPanel& memories)
    : m_panel(panel), m_memories(memories) {
  MakeDialog(parent, RemotePanelTemplate().Bytes());
  m_panel.SetChangeListener([this](unsigned what) { ShowPanel(m_panel, what, *this); });
  Refresh();
}

RemotePanelWindow::~RemotePanelWindow() {
  m_panel.SetChangeListener({});
  m_modes.reset();
  m_memoryControls.reset();
  m_dial.reset();
  m_names.clear();
  m_tips.reset();
  DestroyDialog();
  if (m_displayFont) ::DeleteObject(m_displayFont);
}

INT_PTR RemotePanelWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
      // The line of a frequency beyond the panel.
      return WarningColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_CONTEXTMENU:
      return m_modes && m_modes->OnContextMenu(reinterpret_cast<HWND>(wParam), POINT{GET_X_LPARAM(lParam),
                                                                                        GET_Y_LPARAM(lParam)});
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (InPad(p)) {
        m_panel.OnPadPress(message == WM_LBUTTONDOWN ? MouseButton::Left : MouseButton::Right);
        ::SetCapture(m_hwnd);  // the release ends the repeat wherever it happens
      }
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(m_hwnd, &p);
      m_panel.OnPointerMoved(InsideMainWindow(p));
      return TRUE;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      m_panel.EndRepeat();
      if (::GetCapture() == m_hwnd) ::ReleaseCapture();
      return TRUE;
    case WM_CAPTURECHANGED:
      m_panel.EndRepeat();
      return TRUE;
    case WM_MOUSEWHEEL: {
      // The wheel comes to the focused window and climbs to here: it acts when the pointer is
      // over the pad.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(m_hwnd, &p);
      if (!InPad(p)) return FALSE;
      m_panel.OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), ::GetForegroundWindow() == ::GetAncestor(m_hwnd, GA_ROOT));
      ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void RemotePanelWindow::OnInit() {
  m_tips = std::make_unique<Tooltips>(m_hwnd);
  for (const t103::ControlSpec& def : t103::Controls()) {
    if (def.id != t103::kStaticId) m_tips->Add(Item(def.id), def.tooltip);
  }
  m_displayFont = MakeFont(m_hwnd, t103::kDisplayFontFamily, t103::kDisplayFontPointSize);
  ::SendMessageW(Item(t103::kDisplay), WM_SETFONT, reinterpret_cast<WPARAM>(m_displayFont), FALSE);
  FitTexts(m_hwnd);
  FrameClickPad();
  for (const t103::ControlSpec& def : t103::Controls()) {
    HWND control = def.id != t103::kStaticId ? Item(def.id) : nullptr;
    // Standard controls are read by their window text; these have none of their own.
    if (control == nullptr || def.hidden || !def.caption.empty() || def.label.empty() ||
        def.kind == t103::ControlKind::Dial) {
      continue;
    }
    const std::string description = t103::AccessibleDescription(def);
    m_names.push_back(std::make_unique<NamedControl>(
        control, NameOf(def, control),
        description.empty() ? std::function<std::string()>{} : [description] { return description; }));
  }
  if (HWND dial = Item(t103::kDial)) {
    const t103::ControlSpec* def = t103::FindControl(t103::kDial);
    m_dial = std::make_unique<JogDialWindow>(dial, m_panel, std::string(def ? def->label : std::string_view()));
  }
  ModeButtonsWindow::Buttons buttons{};
  for (std::size_t p = 0; p < buttons.size(); ++p) buttons[p] = Item(t103::kModeButtons[p]);
  m_modes = std::make_unique<ModeButtonsWindow>(m_panel.ModeButtons(), m_hwnd, buttons);
  m_memoryControls = std::make_unique<MemoryControlsWindow>(m_hwnd, m_memories);
}

void RemotePanelWindow::FrameClickPad() {
  const t103::ControlSpec* pad = t103::FindControl(t103::kClickPad);
  if (pad) {
    m_pad = DialogUnitsToPixels(m_hwnd, pad->rect);
  } else {
    m_pad = RECT{t103::kFallbackPadLeft, t103::kFallbackPadTop, t103::kFallbackPadRight, t103::kFallbackPadBottom};
  }
  const LONG left = m_pad.left, top = m_pad.top, right = m_pad.right, bottom = m_pad.bottom;
  const auto place = [this](int id, LONG x, LONG y, LONG w, LONG h) {
    if (HWND frame = Item(id)) ::MoveWindow(frame, x, y, w, h, FALSE);
  };
  place(t103::kFrameTop, left - 2, top - 2, right - left + 4, 2);
  place(t103::kFrameBottom, left - 2, bottom, right - left + 4, 2);
  place(t103::kFrameLeft, left - 2, top, 2, bottom - top);
  place(t103::kFrameRight, right, top, 2, bottom - top);
}

bool RemotePanelWindow::InsideMainWindow(POINT screen) const {
  RECT frame;
  ::GetWindowRect(::GetAncestor(m_hwnd, GA_ROOT), &frame);
  return ::PtInRect(&frame, screen) != FALSE;
}

void RemotePanelWindow::OnCommand(int id, int code, HWND control) {
  if (m_refreshing) return;
  if (code == BN_CLICKED && m_modes && m_modes->OnClicked(control)) return;
  if (m_memoryControls && m_memoryControls->OnCommand(id, code)) return;
  if (OnStepCommand(id, code)) return;
  if (code != BN_CLICKED) return;
  // Each click the panel acts on tells the window what to repaint.
  if (const OptionBinding* option = FindOption(id)) option->clicked(m_panel, IsChecked(Item(id)));
  else if (id == t103::kApplyButton) ReportBadEdit(m_panel.ApplyStepSettings());
}

bool RemotePanelWindow::OnStepCommand(int id, int code) {
  if (const StepBoxBinding* box = FindStepBox(id)) {
    if (code == BN_CLICKED) m_panel.SelectStep(box->column, box->row);
    return true;
  }
  const StepEditBinding* edit = FindStepEdit(id);
  if (edit == nullptr) return false;
  if (code == EN_CHANGE) {
    OnStepEdited(m_panel, *edit, WindowTextUtf8(Item(id)));
  } else if (code == EN_KILLFOCUS) {
    // Leaving a step edit applies the step settings.
    ReportBadEdit(m_panel.OnStepEditFocusLost());
  }
  return true;
}

void RemotePanelWindow::OnEnter() {
  const HWND focused = ::GetFocus();
  const int id = focused && ::GetParent(focused) == m_hwnd ? ::GetDlgCtrlID(focused) : 0;
  // Never the dialog's default button: Enter only ever applies the step edits.
  ReportBadEdit(m_panel.OnEnter(id));
}

bool RemotePanelWindow::OnEscape() { return m_panel.OnEscape(); }

void RemotePanelWindow::Refresh() {
  if (m_hwnd == nullptr) return;
  ShowPanel(m_panel, kWholePanel, *this);
  if (m_modes) m_modes->Refresh();
  if (m_memoryControls) m_memoryControls->Refresh();
}

void RemotePanelWindow::ShowDisplay(const std::string& text) {
  HWND display = Item(t103::kDisplay);
  if (display == nullptr || WindowTextUtf8(display) == text) return;
  ::SetWindowTextW(display, Widen(text).c_str());
  if (m_dial) m_dial->FrequencyChanged();
}

void RemotePanelWindow::RepaintDial() {
  if (m_dial) m_dial->Repaint();
}

void RemotePanelWindow::ShowChecked(int controlId, bool on) { SetCheckIfDiffers(Item(controlId), on); }

void RemotePanelWindow::ShowText(int controlId, const std::string& text) {
  // The edit's change notice is the program's own, not the operator's typing.
  m_refreshing = true;
  SetTextIfDiffers(Item(controlId), text);
  m_refreshing = false;
}

void RemotePanelWindow::ReportBadEdit(int controlId) {
  HWND edit = controlId ? Item(controlId) : nullptr;
  if (edit == nullptr) return;
  // The text has already been put back to the value in force; say why where the operator looks.
  const std::wstring text = Widen(TemplateText(t103::kNotAnInteger));
  EDITBALLOONTIP tip{};
  tip.cbStruct = sizeof(tip);
  tip.pszTitle = L"";
  tip.pszText = text.c_str();
  tip.ttiIcon = TTI_NONE;
  if (!::SendMessageW(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip))) ::MessageBeep(MB_ICONWARNING);
  ::NotifyWinEvent(EVENT_SYSTEM_ALERT, edit, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tavro::win32
