#pragma once
// An extended dialog template (DLGTEMPLATEEX with its DLGITEMTEMPLATEEX items) as bytes, the form
// CreateDialogIndirectParamW takes. The builder is pure: the Windows front end hands the bytes to
// Windows, and tests read them back on any system.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "resources/dialog_template.h"

namespace tavro {

// A window class by its predefined atom or by its registered name.
using DialogClass = std::variant<std::uint16_t, std::u16string>;

struct DialogItem {
  int id = kStaticControlId;
  DialogClass windowClass = std::uint16_t{0};
  std::u16string caption;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  DialogRect rect;
};

struct DialogHeader {
  std::uint32_t style = 0;  // DS_SETFONT is added: every template here names its font
  std::uint32_t exStyle = 0;
  DialogRect rect;
  std::u16string title;
  std::u16string fontFamily;
  int fontPointSize = 9;
  int fontWeight = 400;
  std::uint8_t charset = 1;  // DEFAULT_CHARSET
};

// The whole template, each item starting on a 4-byte boundary as Windows requires.
std::vector<std::uint8_t> BuildDialogTemplate(const DialogHeader& header, const std::vector<DialogItem>& items);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf16(std::string_view utf8);

}  // namespace tavro
