/*
 * Wraps the system's standard accessible object for a control's client area and lets an attached
 * source override its name, value, description, role and state. A window property holds the source
 * pointer, so a wrapper remembers its window and looks the source up when asked. When WM_GETOBJECT
 * reaches NamedControl's subclass procedure, a wrapper is built and marshalled and the local
 * reference dropped, after which the reader's references keep it alive. A source has to be
 * attached before an object can be made, and detached before it is destroyed, because the property
 * does not own it.
 */
#include "win32/control_accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace tavro::win32 {
namespace {

// IAccessible's interface id, spelled out: two of MinGW's libraries both define the named one.
constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The window property that leads from a control to its source.
constexpr const wchar_t* kSourceProperty = L"TavroAccessibleSource";

// How a button of each kind is read: its role, and whether its check or its push shows.
struct ButtonKind {
  // Compared for equality after masking, since the button type is a number in the low style bits
  // and not a set of flags.
  LONG type;  // BS_* under BS_TYPEMASK
  LONG role;
  // False for push buttons, whose check bits AccessibleState then ignores; the pushed bit is
  // reported either way.
  bool checks;
};
// A type with no row here, such as BS_GROUPBOX or BS_OWNERDRAW, makes ButtonKindOf return null:
// its state stays the standard object's, and so does its role unless one was given to the
// constructor.
constexpr ButtonKind kButtonKinds[] = {
    {BS_PUSHBUTTON, ROLE_SYSTEM_PUSHBUTTON, false},   {BS_DEFPUSHBUTTON, ROLE_SYSTEM_PUSHBUTTON, false},
    {BS_CHECKBOX, ROLE_SYSTEM_CHECKBUTTON, true},     {BS_AUTOCHECKBOX, ROLE_SYSTEM_CHECKBUTTON, true},
    {BS_3STATE, ROLE_SYSTEM_CHECKBUTTON, true},       {BS_AUTO3STATE, ROLE_SYSTEM_CHECKBUTTON, true},
    {BS_RADIOBUTTON, ROLE_SYSTEM_RADIOBUTTON, true},  {BS_AUTORADIOBUTTON, ROLE_SYSTEM_RADIOBUTTON, true},
};

const ButtonKind* ButtonKindOf(HWND window) {
  // Sixteen characters hold "Button" and its terminator; a longer class name is cut short and
  // still fails to match.
  wchar_t className[16] = {};
  if (::GetClassNameW(window, className, 16) == 0 || ::lstrcmpiW(className, WC_BUTTONW) != 0) return nullptr;
  const LONG type = static_cast<LONG>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
  for (const ButtonKind& kind : kButtonKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// lVal means a child id only under VT_I4, so the type is tested first. Another child id goes to
// the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

const AccessibleSource* SourceOf(HWND window) {
  if (!::IsWindow(window)) return nullptr;
  // The cast has to name the type that was stored, AccessibleSource, and not a derived class. A
  // missing property gives null, which callers take as "no override".
  return static_cast<const AccessibleSource*>(::GetPropW(window, kSourceProperty));
}

// Everything is asked of the standard object but what the control's source overrides for the
// control itself. The source is looked up on every call: a reader may keep the object after the
// control has gone.
class ControlAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to `standard` without an AddRef; the destructor gives it
  // back.
  ControlAccessible(HWND hwnd, IAccessible* standard) : m_hwnd(hwnd), m_std(standard) {}
  ~ControlAccessible() { m_std->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves the three
    // ids.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // Nothing else is handed on: the standard object's other interfaces would answer for a
    // different object, and one of them marshalled would carry the standard object instead.
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because m_refs is gone after `delete this`.
    const LONG left = ::InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return m_std->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return m_std->GetTypeInfo(i, l, t); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return m_std->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                   UINT* a) override {
    return m_std->Invoke(d, r, l, f, p, v, e, a);
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return m_std->get_accParent(p); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return m_std->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** d) override { return m_std->get_accChild(c, d); }
  // The name is not optional as the value and description are: while a source is attached its
  // answer stands, even an empty one.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const AccessibleSource* source = IsSelf(child) ? SourceOf(m_hwnd) : nullptr;
    if (source == nullptr) return m_std->get_accName(child, name);
    return Answer(source->AccessibleName(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const AccessibleSource* source = IsSelf(child) ? SourceOf(m_hwnd) : nullptr;
    // An attached source may still decline with nullopt, and the standard value is used then; a
    // value that is present but empty counts as an answer.
    const std::optional<std::string> own = source ? source->AccessibleValue() : std::nullopt;
    if (!own) return m_std->get_accValue(child, value);
    return Answer(*own, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    const AccessibleSource* source = IsSelf(child) ? SourceOf(m_hwnd) : nullptr;
    const std::optional<std::string> own = source ? source->AccessibleDescription() : std::nullopt;
    if (!own) return m_std->get_accDescription(child, description);
    return Answer(*own, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // A null `role` skips the source, so the writes below need no check of their own and the
    // standard object decides what to return.
    const AccessibleSource* source = IsSelf(child) && role ? SourceOf(m_hwnd) : nullptr;
    const std::optional<LONG> own = source ? source->AccessibleRole() : std::nullopt;
    if (!own) return m_std->get_accRole(child, role);
    role->vt = VT_I4;
    role->lVal = *own;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // The standard object goes first because the source adjusts its bits. A failure, or a state
    // that is not VT_I4, is passed back untouched, as there is no number to adjust.
    const HRESULT result = m_std->get_accState(child, state);
    const AccessibleSource* source = IsSelf(child) ? SourceOf(m_hwnd) : nullptr;
    if (FAILED(result) || source == nullptr || state == nullptr || state->vt != VT_I4) return result;
    state->lVal = source->AccessibleState(state->lVal);
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return m_std->get_accHelp(c, h); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, LONG* t) override {
    return m_std->get_accHelpTopic(f, c, t);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
    return m_std->get_accKeyboardShortcut(c, k);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return m_std->get_accFocus(f); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return m_std->get_accSelection(s); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
    return m_std->get_accDefaultAction(c, a);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT c) override { return m_std->accSelect(f, c); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
    return m_std->accLocation(x, y, w, h, c);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* e) override { return m_std->accNavigate(d, s, e); }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* c) override { return m_std->accHitTest(x, y, c); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return m_std->accDoDefaultAction(c); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return m_std->put_accName(c, n); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return m_std->put_accValue(c, v); }

 private:
  // Hands out a new BSTR that the caller frees, as COM out-parameters require. Empty text still
  // gives a non-null BSTR, so null here means the allocation failed.
  static HRESULT Answer(const std::string& utf8, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    const std::wstring wide = Widen(utf8);
    *out = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HWND m_hwnd;
  IAccessible* m_std;
  // Starts at one for the code that creates the object, which therefore owes a Release and no
  // AddRef.
  LONG m_refs = 1;
};

}  // namespace

// Stores a bare pointer, so `source` has to stay alive until it is detached. Attaching again
// replaces the earlier source.
void AttachAccessibleSource(HWND window, const AccessibleSource* source) {
  ::SetPropW(window, kSourceProperty, const_cast<AccessibleSource*>(source));
}

void DetachAccessibleSource(HWND window) {
  if (::IsWindow(window)) ::RemovePropW(window, kSourceProperty);
}

IAccessible* NewControlAccessible(HWND window) {
  if (SourceOf(window) == nullptr) return nullptr;
  IAccessible* standard = nullptr;
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&standard))) ||
      standard == nullptr) {
    return nullptr;
  }
  return new ControlAccessible(window, standard);
}

LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam) {
  IAccessible* object = NewControlAccessible(window);
  if (object == nullptr) return 0;
  const LRESULT result = ::LresultFromObject(kIidAccessible, wParam, object);
  object->Release();  // LresultFromObject holds its own reference
  return result;
}

NamedControl::NamedControl(HWND control, std::function<std::string()> name, std::function<std::string()> description,
                           std::optional<LONG> role)
    : m_hwnd(control), m_name(std::move(name)), m_description(std::move(description)), m_role(role) {
  // Converting `this` to AccessibleSource here is what lets SourceOf cast the stored pointer back.
  // The subclass below is identified by its procedure and id 0, the same pair Release removes.
  AttachAccessibleSource(m_hwnd, this);
  ::SetWindowSubclass(m_hwnd, &NamedControl::Subclass, 0, reinterpret_cast<DWORD_PTR>(this));
}

NamedControl::~NamedControl() { Release(); }

std::optional<LONG> NamedControl::AccessibleRole() const {
  // A role given to the constructor wins over the button table. Without one, a BS_AUTOCHECKBOX
  // reads as ROLE_SYSTEM_CHECKBUTTON, while an edit box gives nullopt and keeps the standard role.
  if (m_role) return m_role;
  const ButtonKind* kind = ButtonKindOf(m_hwnd);
  if (kind == nullptr) return std::nullopt;
  return kind->role;
}

LONG NamedControl::AccessibleState(LONG standard) const {
  const ButtonKind* kind = ButtonKindOf(m_hwnd);
  if (kind == nullptr) return standard;
  const LRESULT shown = ::SendMessageW(m_hwnd, BM_GETSTATE, 0, 0);
  // The three bits are cleared before being set from the button, so a stale one cannot survive.
  // For a check box with standard state 0x100010 (focusable, checked) whose button reports just
  // BST_PUSHED, clearing leaves 0x100000 and the result is 0x100008 (focusable, pressed).
  LONG state = standard & ~(STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED | STATE_SYSTEM_PRESSED);
  if (kind->checks && (shown & BST_CHECKED)) state |= STATE_SYSTEM_CHECKED;
  if (kind->checks && (shown & BST_INDETERMINATE)) state |= STATE_SYSTEM_MIXED;
  if (shown & BST_PUSHED) state |= STATE_SYSTEM_PRESSED;
  return state;
}

// Runs from the destructor or from WM_NCDESTROY, whichever comes first; clearing m_hwnd makes a
// later call do nothing.
void NamedControl::Release() {
  if (m_hwnd == nullptr) return;
  if (::IsWindow(m_hwnd)) {
    ::RemoveWindowSubclass(m_hwnd, &NamedControl::Subclass, 0);
    DetachAccessibleSource(m_hwnd);
  }
  m_hwnd = nullptr;
}

LRESULT CALLBACK NamedControl::Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
  // The object id is a 32-bit value, and OBJID_CLIENT is negative as a LONG; the cast compares the
  // low 32 bits however lParam was widened on 64-bit Windows.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    // Zero means no object could be made, and the message then falls through to the control's own
    // procedure.
    if (const LRESULT answer = AnswerAccessibleObject(hwnd, wParam)) return answer;
  } else if (message == WM_NCDESTROY) {
    // The control goes before this object: nothing may be left pointing at it.
    reinterpret_cast<NamedControl*>(data)->Release();
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace tavro::win32
