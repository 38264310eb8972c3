/*
 * Connects a plain window to the dial model and the panel: it turns mouse, wheel and key messages
 * into calls on them and paints the geometry the model returns. Proc finds the object through
 * GWLP_USERDATA and hands over to OnMessage. The window keeps no dial state of its own, so the
 * model's client rectangle has to be current before a press or a paint uses it, which SyncGeometry
 * sees to. A press takes the mouse capture, and the button's release, a drag that the model ends
 * or another window taking the capture finishes it.
 */
#include "win32/jog_dial_window.h"

#include "resources/operator_texts.h"

#include <windowsx.h>

#include <algorithm>

#include "panel/remote_panel.h"
#include "platform/wide_text_win32.h"

namespace tavro::win32 {
namespace {

// Takes 0xRRGGBB, while a COLORREF has red in the low byte: 0xFF8000 becomes RGB(255, 128, 0),
// stored as 0x0080FF.
COLORREF Colour(unsigned rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The coordinates are signed: with the mouse captured, a point 5 pixels left of the dial arrives
// as x = -5, which LOWORD would read as 65531.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void Ellipse(HDC dc, int cx, int cy, int r) { ::Ellipse(dc, cx - r, cy - r, cx + r, cy + r); }

}  // namespace

bool JogDialWindow::RegisterClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;  // no CS_DBLCLKS: a quick second press is another press
  wc.lpfnWndProc = &JogDialWindow::Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // A class that is already registered counts as success, so a second call does no harm.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Until GWLP_USERDATA is set, Proc passes messages to DefWindowProcW, so those sent while the
// template was being made never reach this object. The calls after it may send messages straight
// back into OnMessage, which by then has its members to work with.
JogDialWindow::JogDialWindow(HWND hwnd, CMyProjectDlg& panel, std::string accessibleName)
    : m_hwnd(hwnd), m_panel(panel), m_name(std::move(accessibleName)) {
  ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  AttachAccessibleSource(m_hwnd, this);
  // Screen readers that read only window texts still find the dial by its name.
  ::SetWindowTextW(m_hwnd, Widen(m_name).c_str());
  SyncGeometry();
  Repaint();
}

JogDialWindow::~JogDialWindow() {
  DetachAccessibleSource(m_hwnd);
  // The window may have gone before this object. If it still exists, clearing the pointer sends
  // its later messages to DefWindowProcW instead of to a destroyed object.
  if (::IsWindow(m_hwnd)) ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
}

LRESULT CALLBACK JogDialWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<JogDialWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT JogDialWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted from a memory bitmap: nothing to erase first
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hwnd, &ps);
      Paint(dc);
      ::EndPaint(m_hwnd, &ps);
      return 0;
    }
    case WM_SIZE:
      SyncGeometry();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;  // the arrows tune; Tab still leaves
    case WM_KILLFOCUS:
      // A page key held as the focus went: its release comes to another window.
      m_panel.OnTuningKeyReleased(TuningKey::PageUp);
      Repaint();
      return 0;
    case WM_SETFOCUS:
      Repaint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(message == WM_LBUTTONDOWN, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnButtonUp(message == WM_LBUTTONUP);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a message box, Alt+Tab): the drag and the repeat end here.
      if (reinterpret_cast<HWND>(lParam) != m_hwnd) {
        if (m_panel.Dial().Dragging()) m_panel.Dial().OnLeftButtonUp();
        m_panel.EndRepeat();
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The second argument tells the panel whether the dial's top-level window is in the
      // foreground.
      m_panel.OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), ::GetForegroundWindow() == ::GetAncestor(m_hwnd, GA_ROOT));
      return 0;
    case WM_KEYDOWN:
      if (OnKey(wParam, lParam)) return 0;
      break;
    case WM_KEYUP:
      OnKeyUp(wParam);
      break;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) return AnswerAccessibleObject(m_hwnd, wParam);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void JogDialWindow::SyncGeometry() {
  RECT r;
  ::GetClientRect(m_hwnd, &r);
  m_panel.Dial().SetClientRect({0, 0, r.right, r.bottom});
}

void JogDialWindow::Paint(HDC target) {
  SyncGeometry();
  RECT r;
  ::GetClientRect(m_hwnd, &r);
  HDC dc = ::CreateCompatibleDC(target);
  // Made from the target, because a new memory DC holds a monochrome bitmap and one compatible
  // with it would lose the colours. The lower bound of 1 covers an empty client area.
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max(1L, r.right), std::max(1L, r.bottom));
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));

  const DialGeometry g = m_panel.Dial().Geometry();
  HPEN pen = ::CreatePen(PS_SOLID, DialColours::kPenWidth, Colour(DialColours::kPen));
  HBRUSH knob = ::CreateSolidBrush(Colour(DialColours::kKnob));
  HBRUSH mark = ::CreateSolidBrush(Colour(DialColours::kMark));
  // The old pen and brush are kept to be selected back, since GDI objects must not be deleted
  // while a DC still has them selected.
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, knob);
  Ellipse(dc, g.cx, g.cy, g.radius);
  Ellipse(dc, g.cx, g.cy, g.centreRadius);
  ::SelectObject(dc, mark);
  Ellipse(dc, g.markX, g.markY, DialGeometry::kMarkRadius);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(mark);
  ::DeleteObject(knob);
  ::DeleteObject(pen);
  // DrawFocusRect inverts pixels, so a second call over the same picture would erase it; here it
  // is drawn once on a freshly filled bitmap.
  if (::GetFocus() == m_hwnd) ::DrawFocusRect(dc, &r);

  ::BitBlt(target, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// UpdateWindow paints at once instead of waiting for the message queue to empty, so the knob keeps
// up with a drag.
void JogDialWindow::Repaint() {
  ::InvalidateRect(m_hwnd, nullptr, FALSE);
  ::UpdateWindow(m_hwnd);
}

// Tests against the whole top-level window, title bar and borders included, so a drag may leave
// the dial and go on over the rest of the panel.
bool JogDialWindow::InsideMainWindow(POINT client) const {
  POINT screen = client;
  ::ClientToScreen(m_hwnd, &screen);
  RECT frame;
  ::GetWindowRect(::GetAncestor(m_hwnd, GA_ROOT), &frame);
  return ::PtInRect(&frame, screen) != FALSE;
}

void JogDialWindow::OnButtonDown(bool left, POINT p) {
  SyncGeometry();
  CJogDialCtrl& dial = m_panel.Dial();
  if (left) {
    const DialPress press = dial.OnLeftButtonDown(p.x, p.y);
    // Only a press that starts a drag moves the focus; other presses leave it where it was.
    if (press == DialPress::DragStarted) ::SetFocus(m_hwnd);
    // Every move and the release come here while the button is down, wherever the pointer goes.
    if (press != DialPress::Nothing) ::SetCapture(m_hwnd);
  } else if (dial.OnRightButtonDown(p.x, p.y)) {
    ::SetCapture(m_hwnd);
  }
}

void JogDialWindow::OnMove(POINT p) {
  const bool inside = InsideMainWindow(p);
  CJogDialCtrl& dial = m_panel.Dial();
  const bool wasDragging = dial.Dragging();
  if (dial.OnMouseMove(p.x, p.y, inside)) Repaint();
  // A Down/Up repeat started in the centre belongs to the panel, which ends it outside the window.
  m_panel.OnPointerMoved(inside);
  // The model can end a drag during a move, with the button still down. The capture must go then,
  // or the dial would keep taking the mouse from other windows.
  if (wasDragging && !dial.Dragging() && ::GetCapture() == m_hwnd) ::ReleaseCapture();
}

void JogDialWindow::OnButtonUp(bool left) {
  if (left) m_panel.Dial().OnLeftButtonUp();
  m_panel.EndRepeat();
  if (::GetCapture() == m_hwnd) ::ReleaseCapture();
}

namespace {

// One table serves both key down and key up, so each key that starts tuning also reports its
// release.
constexpr std::pair<WPARAM, TuningKey> kTuningKeys[] = {
    {VK_UP, TuningKey::Up},       {VK_DOWN, TuningKey::Down},    {VK_LEFT, TuningKey::Left},
    {VK_RIGHT, TuningKey::Right}, {VK_PRIOR, TuningKey::PageUp}, {VK_NEXT, TuningKey::PageDown}};

}  // namespace

bool JogDialWindow::OnKey(WPARAM key, LPARAM flags) {
  // Bit 30: the key was already down, a repeat of the keyboard's own.
  const bool autoRepeat = (static_cast<unsigned long>(flags) & (1UL << 30)) != 0;
  for (const auto& [vk, tuning] : kTuningKeys) {
    if (key == vk) {
      m_panel.OnTuningKey(tuning, autoRepeat);
      return true;
    }
  }
  return false;
}

void JogDialWindow::OnKeyUp(WPARAM key) {
  for (const auto& [vk, tuning] : kTuningKeys)
    if (key == vk) m_panel.OnTuningKeyReleased(tuning);
}

std::optional<std::string> JogDialWindow::AccessibleDescription() const {
  return std::string(OperatorTextFor(OperatorText::kDialKeys));
}

std::optional<std::string> JogDialWindow::AccessibleValue() const {
  const std::string text = m_panel.DisplayText();
  const auto first = text.find_first_not_of(' ');
  // A blank display gives an empty value; without this check substr would throw on npos. Otherwise
  // the outer spaces go: in " 7.050000 " first is 1 and the last character is at 8, so 8 - 1 + 1 =
  // 8 characters remain.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// AccessibleValue reads the panel's text when asked, so the panel must already show the new
// frequency when this is called.
void JogDialWindow::FrequencyChanged() {
  Repaint();
  ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m_hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tavro::win32
