#pragma once
// What a screen reader in this process is told about a control's client object, asked through
// the system as a reader asks it.

#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

namespace tavro::win32 {

struct AccessibleRead {
  std::wstring name;
  LONG role = 0;
  LONG state = 0;
};

inline AccessibleRead ReadAccessible(HWND control) {
  // IAccessible's interface id, spelled out: two of MinGW's libraries both define the named one.
  static constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  AccessibleRead read;
  IAccessible* object = nullptr;
  EXPECT_EQ(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                         reinterpret_cast<void**>(&object)),
            S_OK);
  if (object == nullptr) return read;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK && name) read.name = name;
  ::SysFreeString(name);
  VARIANT role{}, state{};
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) read.role = role.lVal;
  if (object->get_accState(self, &state) == S_OK && state.vt == VT_I4) read.state = state.lVal;
  object->Release();
  return read;
}

}  // namespace tavro::win32
