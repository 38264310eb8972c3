#include "win32/rig_page_window.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "platform/wide_text_win32.h"
#include "resources/dialog_pages.h"
#include "resources/template102.h"
#include "win32/control_accessible.h"
#include "win32/control_text.h"
#include "win32/page_text_fit.h"

namespace tavro::win32 {
namespace {

namespace t102 = template102;

void SetComboIndex(HWND combo, int index) {
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  if (index < -1 || index >= count) index = -1;
  if (static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) != index)
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace

RigPageWindow::RigPageWindow(HWND parent, CForm1Dlg& page, DropHandler onDrop)
    : m_page(page), m_onDrop(std::move(onDrop)) {
  MakeDialog(parent, RigPageTemplate().Bytes());
  m_page.SetChangeListener([this] { Refresh(); });
  Refresh();
}

RigPageWindow::~RigPageWindow() {
  m_page.SetChangeListener({});
  DestroyDialog();
}

INT_PTR RigPageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (std::find(t102::kRigNoticeIds.begin(), t102::kRigNoticeIds.end(), id) == t102::kRigNoticeIds.end())
        return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, RGB(0xB0, 0, 0));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return FALSE;
  }
}

void RigPageWindow::OnInit() {
  m_tips = std::make_unique<Tooltips>(m_hwnd);
  const t102::ControlSpec* previous = nullptr;
  for (const t102::ControlSpec& def : t102::Controls()) {
    const t102::ControlSpec* before = std::exchange(previous, &def);
    if (def.id == t102::kStaticId) continue;
    HWND control = Item(def.id);
    // Standard controls are read by their window text; a list's or an edit's is its value.
    if (def.caption.empty() && !def.hidden) {
      const std::string name = t102::AccessibleName(def, before);
      if (!name.empty()) m_names.push_back(std::make_unique<NamedControl>(control, [name] { return name; }));
    }
    if (def.items != t102::ItemList::None) {
      for (const std::string& item : t102::Items(def.items))
        ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
      ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    m_tips->Add(control, def.tooltip);
  }
  ::DragAcceptFiles(m_hwnd, m_onDrop ? TRUE : FALSE);
  FitTexts(m_hwnd);
  MakeNoticeLabels();
}

void RigPageWindow::MakeNoticeLabels() {
  for (int rig = 0; rig < kRigCount; ++rig) {
    DialogRect du = t102::kRigNoticeRectDu;
    du.y += t102::kRowShiftDu[static_cast<std::size_t>(rig)];
    const RECT r = DialogUnitsToPixels(m_hwnd, du);
    HWND label = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, m_hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(t102::kRigNoticeIds[static_cast<std::size_t>(rig)])),
                                   ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(label, WM_SETFONT, ::SendMessageW(m_hwnd, WM_GETFONT, 0, 0), FALSE);
    // Above the group box, whose edge it sits on.
    ::SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void RigPageWindow::ShowNotice(int rig, const std::string& text) {
  if (rig < 0 || rig >= kRigCount || m_hwnd == nullptr) return;
  HWND label = Item(t102::kRigNoticeIds[static_cast<std::size_t>(rig)]);
  SetTextIfDiffers(label, text);
  m_tips->Update(label, text);
  ::ShowWindow(label, text.empty() ? SW_HIDE : SW_SHOWNA);
}

int RigPageWindow::ComboIndex(int id) const { return static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
std::string RigPageWindow::Text(int id) const { return WindowTextUtf8(Item(id)); }

void RigPageWindow::OnCommand(int id, int code) {
  if (m_refreshing) return;
  for (int rig = 0; rig < kRigCount; ++rig)
    if (OnRowCommand(rig, id, code)) return;
  OnHamlogCommand(id, code);
}

bool RigPageWindow::OnRowCommand(int rig, int id, int code) {
  const t102::RigRowIds& ids = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  RigRow& row = m_page.Row(rig);
  const bool clicked = code == BN_CLICKED;
  const bool picked = code == CBN_SELCHANGE;
  const bool typed = code == EN_CHANGE;
  if (clicked && id == ids.use) {
    row.use = IsChecked(Item(id));
    m_page.OnUseClicked(rig);
    Refresh();
  } else if (clicked && id == ids.read) {
    row.read = IsChecked(Item(id));
    m_page.OnReadClicked(rig);
    Refresh();
  } else if (picked && id == ids.kind) {
    row.kind = ComboIndex(id);
    m_page.OnKindChanged(rig);
    Refresh();
  } else if (picked && (id == ids.com || id == ids.speed)) {
    (id == ids.com ? row.com : row.speed) = ComboIndex(id);
    m_page.OnSettingChanged();
  } else if (typed && (id == ids.rigId || id == ids.pcId || id == ids.offsetMHz || id == ids.digits)) {
    std::string& field = id == ids.rigId ? row.rigId : id == ids.pcId ? row.pcId
                       : id == ids.offsetMHz ? row.offsetMHz : row.digits;
    field = Text(id);
    m_page.OnSettingChanged();
  } else if (clicked && (id == ids.trxSend || id == ids.dtrRts || id == ids.offsetOn)) {
    bool& field = id == ids.trxSend ? row.trxSend : id == ids.dtrRts ? row.dtrRts : row.offsetOn;
    field = IsChecked(Item(id));
    m_page.OnSettingChanged();
    if (id == ids.offsetOn) ::InvalidateRect(Item(ids.offsetMHz), nullptr, TRUE);
  } else {
    return false;
  }
  return true;
}

bool RigPageWindow::OnHamlogCommand(int id, int code) {
  HamlogGroup& hamlog = m_page.Hamlog();
  if (code == BN_CLICKED) {
    bool* field = id == t102::kHamlogUse ? &hamlog.use
                : id == t102::kHamlogRead ? &hamlog.read
                : id == t102::kHamlogModeOff ? &hamlog.modeOff
                : id == t102::kKmwpcUse ? &hamlog.kmwpc : nullptr;
    if (field == nullptr) return false;
    *field = IsChecked(Item(id));
    m_page.OnSettingChanged();
    return true;
  }
  if (code == EN_CHANGE && id == t102::kHamlogFolder) {
    hamlog.folder = Text(id);
    m_page.OnSettingChanged();
    return true;
  }
  return false;
}

void RigPageWindow::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Narrow(path));
  }
  ::DragFinish(drop);
  if (m_onDrop) m_onDrop(paths);
  Refresh();
}

void RigPageWindow::Refresh() {
  if (m_hwnd == nullptr) return;
  m_refreshing = true;
  for (int rig = 0; rig < kRigCount; ++rig) RefreshRigRow(rig);
  const HamlogGroup& hamlog = m_page.Hamlog();
  SetCheckIfDiffers(Item(t102::kHamlogUse), hamlog.use);
  SetCheckIfDiffers(Item(t102::kHamlogRead), hamlog.read);
  SetCheckIfDiffers(Item(t102::kHamlogModeOff), hamlog.modeOff);
  SetCheckIfDiffers(Item(t102::kKmwpcUse), hamlog.kmwpc);
  SetTextIfDiffers(Item(t102::kHamlogFolder), hamlog.folder);
  // The external-port controls stay hidden, but they show what will be saved, as they always have.
  const ExtIfGroup& ext = m_page.ExtIf();
  SetCheckIfDiffers(Item(t102::kExtUse), ext.use);
  SetCheckIfDiffers(Item(t102::kExtCrossCable), ext.crossCable);
  SetComboIndex(Item(t102::kExtCom), ext.com);
  SetTextIfDiffers(Item(t102::kExtId), ext.extId);
  SetCheckIfDiffers(Item(t102::kDualCivUse), ext.dualCivUse);
  m_refreshing = false;
}

void RigPageWindow::RefreshRigRow(int rig) {
  const t102::RigRowIds& id = t102::kRigRowIds[static_cast<std::size_t>(rig)];
  const RigRow& row = m_page.Row(rig);
  SetCheckIfDiffers(Item(id.use), row.use);
  SetCheckIfDiffers(Item(id.read), row.read);
  SetComboIndex(Item(id.kind), row.kind);
  SetComboIndex(Item(id.com), row.com);
  SetComboIndex(Item(id.speed), row.speed);
  SetTextIfDiffers(Item(id.rigId), row.rigId);
  SetTextIfDiffers(Item(id.pcId), row.pcId);
  SetCheckIfDiffers(Item(id.trxSend), row.trxSend);
  SetCheckIfDiffers(Item(id.dtrRts), row.dtrRts);
  SetCheckIfDiffers(Item(id.offsetOn), row.offsetOn);
  SetTextIfDiffers(Item(id.offsetMHz), row.offsetMHz);
  SetTextIfDiffers(Item(id.digits), row.digits);
  const RowEnabling& on = m_page.Enabling(rig);
  SetEnabledIfDiffers(Item(id.kind), on.kind);
  SetEnabledIfDiffers(Item(id.com), on.com);
  SetEnabledIfDiffers(Item(id.speed), on.speed);
  SetEnabledIfDiffers(Item(id.digits), on.digits);
  SetEnabledIfDiffers(Item(id.dtrRts), on.dtrRts);
  SetEnabledIfDiffers(Item(id.rigId), on.rigId);
  SetEnabledIfDiffers(Item(id.pcId), on.pcId);
  SetEnabledIfDiffers(Item(id.read), on.read);
  SetEnabledIfDiffers(Item(id.trxSend), on.trxSend);
  SetEnabledIfDiffers(Item(id.offsetOn), on.offsetOn);
  SetEnabledIfDiffers(Item(id.offsetMHz), on.offsetMHz);
}

}  // namespace tavro::win32
