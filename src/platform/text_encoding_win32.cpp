/*
 * Converts between code page 932 and UTF-8 by way of UTF-16, since the Windows calls go only
 * between a code page and wide text. ToWide and FromWide each measure first, size the result, then
 * convert, and either one failing makes the whole conversion false.
 */
#include <windows.h>

#include "platform/text_encoding.h"

namespace tavro {
namespace {

constexpr UINT kCp932 = 932;

bool ToWide(UINT codePage, std::string_view text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n) == n;
}

bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  // No best fit: a character the code page lacks is refused, not swapped for a look-alike.
  const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  // For CP_UTF8 this pointer must be null, or WideCharToMultiByte fails outright.
  BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, used);
  // A default character needed while measuring already means the text has no exact form, so the
  // converting call is not made.
  if (n <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(n));
  return ::WideCharToMultiByte(codePage, flags, wide.data(), size, out.data(), n, nullptr, used) == n &&
         !usedDefault;
}

}  // namespace

bool Cp932ToUtf8(std::string_view text, std::string& out) {
  std::wstring wide;
  return ToWide(kCp932, text, wide) && FromWide(CP_UTF8, wide, out);
}

bool Utf8ToCp932(std::string_view text, std::string& out) {
  std::wstring wide;
  return IsValidUtf8(text) && ToWide(CP_UTF8, text, wide) && FromWide(kCp932, wide, out);
}

}  // namespace tavro
