#pragma once
// The program keeps text in UTF-8; Windows' wide functions take UTF-16. Only the _win32 twins
// include this.

#include <windows.h>

#include <string>
#include <string_view>

namespace tavro::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The system's own words for an error code, without the trailing line break.
std::string ErrorText(DWORD error);
inline std::string LastErrorText() { return ErrorText(::GetLastError()); }

}  // namespace tavro::win32
