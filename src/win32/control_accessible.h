#pragma once
// What a screen reader asks of a control that has no caption to be read by: the system's
// standard object for its window, told the control's name (and, where the control says so, its
// role, value and state). Everything else stays the standard object's.

#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>

namespace tavro::win32 {

// Where a control's accessible object takes what it overrides from. Asked on every call, so the
// answers follow the control.
class AccessibleSource {
 public:
  virtual ~AccessibleSource() = default;
  virtual std::string AccessibleName() const = 0;
  virtual std::optional<std::string> AccessibleValue() const { return std::nullopt; }
  virtual std::optional<std::string> AccessibleDescription() const { return std::nullopt; }
  virtual std::optional<LONG> AccessibleRole() const { return std::nullopt; }
  // The state a reader is told, given the standard object's.
  virtual LONG AccessibleState(LONG standard) const { return standard; }
};

// Lets `window`'s accessible object ask `source`; none answers once detached (a reader may keep
// the object after the control has gone).
void AttachAccessibleSource(HWND window, const AccessibleSource* source);
void DetachAccessibleSource(HWND window);

// The accessible object of `window`'s client area with one reference for the caller; null when
// no source is attached or the system's standard object cannot be made.
IAccessible* NewControlAccessible(HWND window);

// The answer to WM_GETOBJECT for `window`'s client object; 0 (ask the window's own procedure)
// when no object can be made.
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam);

// A standard control given a name: subclassed to answer WM_GETOBJECT with an object whose name
// comes from `name`, asked each time. A button also says what kind of button it is and whether
// it is checked or pushed, which not every system's standard object tells (Wine's reads every
// button as a plain client area). Undone when this object goes.
class NamedControl final : public AccessibleSource {
 public:
  // `description` (optional) is read after the name: the keys a control takes, a line's state;
  // `role` (optional) overrides what the standard object says the control is.
  NamedControl(HWND control, std::function<std::string()> name, std::function<std::string()> description = {},
               std::optional<LONG> role = std::nullopt);
  ~NamedControl() override;
  NamedControl(const NamedControl&) = delete;
  NamedControl& operator=(const NamedControl&) = delete;

  std::string AccessibleName() const override { return m_name(); }
  std::optional<std::string> AccessibleDescription() const override {
    if (!m_description) return std::nullopt;
    return m_description();
  }
  std::optional<LONG> AccessibleRole() const override;
  LONG AccessibleState(LONG standard) const override;

 private:
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);
  void Release();

  HWND m_hwnd;
  std::function<std::string()> m_name;
  std::function<std::string()> m_description;
  std::optional<LONG> m_role;
};

}  // namespace tavro::win32
