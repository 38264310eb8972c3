/*
 * Turns the control tables of the two pages, and a hand-written list for the main window, into
 * PageTemplate values. For a page, StyleFor maps each control's kind to a window class and
 * kind-specific bits, Common adds the state bits, and PageHeader supplies the shared header.
 * Captions pass through Utf16 on the way. Nothing is serialised here: a caller gets the bytes from
 * the result's Bytes(). Items keep the table's order, which Windows uses as the Tab order.
 */
#include "resources/dialog_pages.h"

#include <string>

#include "resources/dialog_styles.h"
#include "resources/main_dialog.h"
#include "resources/template102.h"
#include "resources/template103.h"
#include "resources/template_texts.h"

namespace tavro {
namespace {

namespace ws = win_style;

struct KindStyle {
  DialogClass windowClass;
  std::uint32_t style;
  std::uint32_t exStyle = 0;
};

// The visible bit is set unless the control is hidden, so the two flags are independent: a hidden,
// disabled control gets the child and disabled bits.
std::uint32_t Common(bool hidden, bool disabled) {
  return ws::kChild | (hidden ? 0 : ws::kVisible) | (disabled ? ws::kDisabled : 0);
}

KindStyle StyleFor(template102::ControlKind kind, bool centred, std::string_view caption) {
  using K = template102::ControlKind;
  // The conditional binds more loosely than ||, so either a line break in the caption or centring
  // selects the multi-line bit. Only check boxes use the result.
  const std::uint32_t multiLine = caption.find('\n') != std::string_view::npos || centred ? ws::kBsMultiLine : 0;
  switch (kind) {
    // A frame never paints over the lines the page lays on its edge.
    case K::Group: return {ws::kButtonAtom, ws::kBsGroupBox | ws::kClipSiblings};
    case K::Check:
      return {ws::kButtonAtom, ws::kBsAutoCheckBox | ws::kTabStop | multiLine | (centred ? ws::kBsCenter : 0)};
    case K::Combo: return {ws::kComboBoxAtom, ws::kCbsDropDownList | ws::kVScroll | ws::kTabStop};
    case K::Edit: return {ws::kEditAtom, ws::kEsAutoHScroll | ws::kBorder | ws::kTabStop};
    case K::Label: return {ws::kStaticAtom, centred ? ws::kSsCenter : ws::kSsLeft};
    case K::Button: return {ws::kButtonAtom, ws::kBsPushButton | ws::kTabStop};
  }
  // Reached only by a value outside the enumerators; it yields a plain static control.
  return {ws::kStaticAtom, 0};
}

KindStyle StyleFor(template103::ControlKind kind, std::string_view caption) {
  using K = template103::ControlKind;
  const std::uint32_t multiLine = caption.find('\n') != std::string_view::npos ? ws::kBsMultiLine : 0;
  switch (kind) {
    case K::Label: return {ws::kStaticAtom, ws::kSsLeft};
    case K::Display: return {ws::kStaticAtom, ws::kSsCenter | ws::kSsCenterImage | ws::kSsSunken};
    // The dial is named by its registered class, not an atom. That class must be registered before
    // the dialog is created, or Windows cannot create the control.
    case K::Dial: return {std::u16string(kJogDialClass), ws::kTabStop};
    case K::Check: return {ws::kButtonAtom, ws::kBsAutoCheckBox | ws::kTabStop | multiLine};
    // Push-like makes a check box look like a button that stays pressed while it is checked.
    case K::Toggle: return {ws::kButtonAtom, ws::kBsAutoCheckBox | ws::kBsPushLike | ws::kTabStop};
    case K::Edit: return {ws::kEditAtom, ws::kEsAutoHScroll | ws::kBorder | ws::kTabStop};
    case K::Button: return {ws::kButtonAtom, ws::kBsPushButton | ws::kTabStop};
    case K::Frame: return {ws::kStaticAtom, ws::kSsBlackFrame};
    case K::Area: return {ws::kStaticAtom, ws::kSsLeft};
  }
  return {ws::kStaticAtom, 0};
}

// The title stays empty, as a child page has no caption bar. Width and height are in dialog units,
// so the font named here also decides the page's size in pixels.
DialogHeader PageHeader(int width, int height, std::string_view family, int pointSize) {
  DialogHeader header;
  // A page lives inside the tab control's dialog: no frame of its own, and Tab walks into it.
  header.style = ws::kChild | ws::kDsControl | ws::kDs3dLook;
  header.exStyle = ws::kExControlParent;
  header.rect = {0, 0, width, height};
  header.fontFamily = Utf16(family);
  header.fontPointSize = pointSize;
  return header;
}

}  // namespace

PageTemplate RigPageTemplate() {
  namespace t = template102;
  PageTemplate page;
  page.header = PageHeader(t::kWidthDu, t::kHeightDu, t::kFontFamily, t::kFontPointSize);
  // Hamlogw.exe or its shortcut may be dropped anywhere on the page.
  page.header.exStyle |= ws::kExAcceptFiles;
  for (const t::ControlSpec& c : t::Controls()) {
    const KindStyle k = StyleFor(c.kind, c.centred, c.caption);
    DialogItem item{c.id, k.windowClass, Utf16(c.caption), k.style | Common(c.hidden, c.disabled), k.exStyle, c.rect};
    // Only the template's copy grows, not the table's entry: a closed box 12 units high becomes
    // 132.
    if (c.kind == t::ControlKind::Combo) item.rect.height += kDropListExtraDu;
    page.items.push_back(std::move(item));
  }
  return page;
}

PageTemplate RemotePanelTemplate() {
  namespace t = template103;
  PageTemplate page;
  page.header = PageHeader(t::kWidthDu, t::kHeightDu, t::kFontFamily, t::kFontPointSize);
  for (const t::ControlSpec& c : t::Controls()) {
    const KindStyle k = StyleFor(c.kind, c.caption);
    // This page passes false for disabled, so its controls all start enabled.
    page.items.push_back({c.id, k.windowClass, Utf16(c.caption), k.style | Common(c.hidden, false), k.exStyle, c.rect});
  }
  return page;
}

PageTemplate MainDialogTemplate(std::string_view linkCaption) {
  namespace m = main_dialog;
  constexpr std::uint32_t kPopup = 0x80000000;      // WS_POPUP
  constexpr std::uint32_t kCaption = 0x00C00000;    // WS_CAPTION
  constexpr std::uint32_t kSysMenu = 0x00080000;    // WS_SYSMENU
  constexpr std::uint32_t kMinimize = 0x00020000;   // WS_MINIMIZEBOX
  constexpr std::uint32_t kModalFrame = 0x0080;     // DS_MODALFRAME
  constexpr std::uint32_t kCentre = 0x0800;         // DS_CENTER
  PageTemplate page;
  // The centring bit makes Windows choose the position, so the zero origin of the client rectangle
  // does not put the window in the screen's corner.
  page.header.style = kPopup | kCaption | kSysMenu | kMinimize | kModalFrame | kCentre | ws::kDs3dLook;
  page.header.exStyle = ws::kExControlParent;
  page.header.rect = m::kClient;
  page.header.title = Utf16(m::kTemplateTitle);
  page.header.fontFamily = Utf16(m::kFontFamily);
  page.header.fontPointSize = m::kFontPointSize;
  // The tab control covers the whole client and so overlaps the link line. Clipping siblings keeps
  // it from painting over that line. Its class comes from the common controls library, which must
  // be loaded before the dialog is created.
  page.items.push_back({m::kTabControlId, std::u16string(u"SysTabControl32"), {},
                        ws::kChild | ws::kVisible | ws::kTabStop | ws::kClipSiblings, 0, m::kClient});
  // Without the notify bit a static control does not report clicks to its parent.
  page.items.push_back({m::kLinkControlId, ws::kStaticAtom, Utf16(linkCaption),
                        ws::kChild | ws::kVisible | ws::kSsNotify | ws::kSsCenterImage | 0x0002 /* SS_RIGHT */, 0,
                        m::kLinkRect});
  // Ids 1 and 2 are Windows' IDOK and IDCANCEL, the commands the dialog manager sends for Enter
  // and Esc. Neither button has the visible bit.
  page.items.push_back({m::kOkId, ws::kButtonAtom, Utf16(m::kOkCaption), ws::kChild | ws::kBsPushButton, 0,
                        {215, 150, 50, 14}});
  page.items.push_back({m::kCancelId, ws::kButtonAtom, Utf16(TemplateText(m::kCancelCaption)), ws::kChild | ws::kBsPushButton, 0,
                        {270, 150, 50, 14}});
  return page;
}

}  // namespace tavro
