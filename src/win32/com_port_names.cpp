/*
 * Shows which serial device stands behind each rig's COM selector, in its tooltip and in a context
 * menu that can also pick a port. Both work from m_ports, a snapshot that Rescan renews at
 * construction and before each menu. A pick is passed to m_select and not stored here.
 */
#include "win32/com_port_names.h"

#include <cstdlib>
#include <utility>

#include "platform/wide_text_win32.h"
#include "resources/template102.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

// The COM index (0 for COM1) a listed port answers to; -1 for a name beyond the selector.
int ComIndexOf(const SerialPortEntry& port) {
  // "COM3" gives 2 and "COM50" gives 49; "COM51", "COM" alone and "COMx", which atoi reads as 0,
  // give -1.
  if (port.device.size() <= 3 || port.device.compare(0, 3, "COM") != 0) return -1;
  const int n = std::atoi(port.device.c_str() + 3);
  return n >= 1 && n <= 50 ? n - 1 : -1;
}

std::string TemplateTip(int id) {
  const t102::ControlSpec* def = t102::FindControl(id);
  return def != nullptr ? std::string(def->tooltip) : std::string();
}

}  // namespace

ComPortNames::ComPortNames(HWND pageWindow, CForm1Dlg& page, Tooltips& tips,
                           std::function<void(int rig, int comIndex)> select, Lister list)
    : m_pageWindow(pageWindow),
      m_page(page),
      m_tips(tips),
      m_select(std::move(select)),
      m_list(list ? std::move(list) : Lister([] { return ListSerialPorts(); })),
      m_shown(kRigCount) {
  Rescan();
}

int ComPortNames::RigOfSelector(int id) {
  for (int rig = 0; rig < kRigCount; ++rig)
    if (t102::kRigRowIds[static_cast<std::size_t>(rig)].com == id) return rig;
  return -1;
}

void ComPortNames::Rescan() {
  m_ports = m_list();
  Show();
}

std::string ComPortNames::DescriptionOf(int comIndex) const {
  for (const SerialPortEntry& port : m_ports)
    if (ComIndexOf(port) == comIndex) return port.description;
  return {};
}

void ComPortNames::Show() {
  for (int rig = 0; rig < kRigCount; ++rig) {
    const int id = t102::kRigRowIds[static_cast<std::size_t>(rig)].com;
    std::string tip = TemplateTip(id);
    const std::string device = DescriptionOf(m_page.Row(rig).com);
    // The device goes on a line of its own below the template's tip, or stands alone if there is
    // none.
    if (!device.empty()) tip += (tip.empty() ? "" : "\n") + device;
    std::string& shown = m_shown[static_cast<std::size_t>(rig)];
    // An unchanged tip is not sent to the tooltip control again.
    if (tip == shown) continue;
    shown = tip;
    m_tips.Update(::GetDlgItem(m_pageWindow, id), tip);
  }
}

// False means the control is no COM selector and the menu request is still unhandled; true is
// returned even if nothing was picked.
bool ComPortNames::OnContextMenu(HWND control, POINT at) {
  const int rig = RigOfSelector(::GetDlgCtrlID(control));
  if (rig < 0) return false;
  Rescan();
  // Windows gives -1, -1 when the menu is opened from the keyboard; it then appears at the
  // selector's lower left corner.
  if (at.x == -1 && at.y == -1) {
    RECT r;
    ::GetWindowRect(control, &r);
    at = POINT{r.left, r.bottom};
  }
  HMENU menu = ::CreatePopupMenu();
  const bool enabled = ::IsWindowEnabled(control) != FALSE;  // locked while the rig is in use
  // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen. Skipped ports use up
  // no id, so item n always matches comOfItem[n - 1]: with COM60 and COM4 listed, COM4 is item 1
  // and entry 0 holds 3.
  UINT item = 1;
  std::vector<int> comOfItem;
  for (const SerialPortEntry& port : m_ports) {
    const int com = ComIndexOf(port);
    if (com < 0) continue;
    const std::string text = port.description.empty() ? port.device : port.device + "  " + port.description;
    UINT flags = MF_STRING;
    if (!enabled) flags |= MF_GRAYED;
    if (com == m_page.Row(rig).com) flags |= MF_CHECKED;
    ::AppendMenuW(menu, flags, item++, Widen(text).c_str());
    comOfItem.push_back(com);
  }
  if (comOfItem.empty()) ::AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"No serial devices found");
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, m_pageWindow, nullptr));
  ::DestroyMenu(menu);
  if (chosen >= 1 && chosen <= comOfItem.size() && enabled) m_select(rig, comOfItem[chosen - 1]);
  return true;
}

}  // namespace tavro::win32
