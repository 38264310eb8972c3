#pragma once
// Japanese Windows keeps its ANSI texts in code page 932 (Shift-JIS with Microsoft's additions);
// the program holds every text as UTF-8. These convert between the two, strictly: a text that
// does not convert whole is refused, never patched with replacement characters. One file per OS.

#include <string>
#include <string_view>

namespace tavro {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Code page 932 bytes to UTF-8; false (and `out` unspecified) when `text` is not valid there.
bool Cp932ToUtf8(std::string_view text, std::string& out);
// UTF-8 to code page 932; false when `text` is not valid UTF-8 or holds a character that code
// page has no exact byte sequence for.
bool Utf8ToCp932(std::string_view text, std::string& out);

}  // namespace tavro
