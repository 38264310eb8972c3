/*
 * Presents a jog dial to screen readers by wrapping the system's standard accessible object for
 * its window, answering the name, role and value itself and forwarding the rest. The wrapper keeps
 * the window handle and finds the JogDialWindow through the window's user data when a name or
 * value is asked for. AnswerAccessibleObject turns a WM_GETOBJECT request into a marshalled
 * wrapper and drops its own reference, so the object may outlive the dial and then falls back on
 * the standard answers for name and value.
 */
#include "win32/dial_accessible.h"

#include <oleacc.h>

#include <string>

#include "platform/wide_text_win32.h"
#include "win32/jog_dial_window.h"

namespace tavro::win32 {
namespace {

// IAccessible's interface id, spelled out: two of MinGW's libraries both define the named one.
constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The type is tested before lVal is read, because the VARIANT may hold something other than a
// child id.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Everything is asked of the standard object but the name, the role and the value of the dial
// itself. The window is looked up on every call: a reader may keep the object after the dial
// has gone.
class DialAccessible final : public IAccessible {
 public:
  // Adopts the reference that CreateStdAccessibleObject returned, with no AddRef; it is released
  // once, in the destructor.
  DialAccessible(HWND hwnd, IAccessible* standard) : m_hwnd(hwnd), m_std(standard) {}
  ~DialAccessible() { m_std->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // These three ids lie on one inheritance chain, so the same pointer answers for each.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kIidAccessible) {
      *out = static_cast<IAccessible*>(this);
      // The caller receives a counted reference and must release it.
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
    // Interlocked because COM clients may release from different threads; the result is held in a
    // local since the members are gone after `delete this`.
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
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const JogDialWindow* dial = Dial();
    // Both conditions lead to the standard object: a question about some other child, or a dial
    // that no longer exists.
    if (!IsSelf(child) || dial == nullptr) return m_std->get_accName(child, name);
    return Answer(dial->AccessibleName(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const JogDialWindow* dial = Dial();
    // The value is read from the dial at the time of the call, so a reader that keeps this object
    // hears the current one.
    if (!IsSelf(child) || dial == nullptr) return m_std->get_accValue(child, value);
    return Answer(dial->AccessibleValue(), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override { return m_std->get_accDescription(c, d); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // Unlike the name and value, the role is a constant and needs no dial, so it is answered the
    // same way after the window has gone. A null `role` is left to the standard object.
    if (!IsSelf(child) || role == nullptr) return m_std->get_accRole(child, role);
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_DIAL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return m_std->get_accState(c, s); }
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
  // Relies on the dial window keeping its JogDialWindow pointer in GWLP_USERDATA, as exactly that
  // type; storing anything else there would break the cast. Zero user data comes out as null,
  // which callers treat as a missing dial.
  const JogDialWindow* Dial() const {
    if (!::IsWindow(m_hwnd)) return nullptr;
    return reinterpret_cast<const JogDialWindow*>(::GetWindowLongPtrW(m_hwnd, GWLP_USERDATA));
  }
  // The caller owns the BSTR and frees it. The length is passed explicitly, so the text need not
  // be measured again, and an empty string still yields a non-null result.
  static HRESULT Answer(const std::string& utf8, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    const std::wstring wide = Widen(utf8);
    *out = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HWND m_hwnd;
  IAccessible* m_std;
  // The first reference belongs to whoever called NewDialAccessible.
  LONG m_refs = 1;
};

}  // namespace

// Returns an object holding one reference for the caller, or null when the system cannot make the
// standard object. The handle has to be that of a created window, as the standard object is built
// from it.
IAccessible* NewDialAccessible(const JogDialWindow& dial) {
  IAccessible* standard = nullptr;
  if (FAILED(::CreateStdAccessibleObject(dial.Handle(), OBJID_CLIENT, kIidAccessible,
                                         reinterpret_cast<void**>(&standard))) ||
      standard == nullptr) {
    return nullptr;
  }
  return new DialAccessible(dial.Handle(), standard);
}

LRESULT AnswerAccessibleObject(const JogDialWindow& dial, WPARAM wParam) {
  IAccessible* object = NewDialAccessible(dial);
  // Zero tells the caller that there is no object to give, which leaves the message to default
  // handling.
  if (object == nullptr) return 0;
  // wParam is passed through from WM_GETOBJECT unchanged, as LresultFromObject needs it to marshal
  // the object to the asking process.
  const LRESULT result = ::LresultFromObject(kIidAccessible, wParam, object);
  object->Release();  // LresultFromObject holds its own reference
  return result;
}

}  // namespace tavro::win32
