/*
 * Builds the window title in UTF-8 while counting its columns in Shift-JIS bytes. FormatTitle
 * trims both texts, widens them and only then measures the mode, because widening doubles the
 * Shift-JIS width of ASCII and the padding must fit the widened text.
 */
#include "riglink/window_title.h"

#include "protocols/number_text.h"
#include "tavro_version.h"

namespace tavro {

namespace {

// Writes at most three bytes, which covers code points up to U+FFFF; ToFullWidth asks for none
// above U+FF5E.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void ToFullWidth(std::string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      AppendUtf8(out, U'\u3000');
    } else if (c >= 0x21 && c <= 0x7E) {
      // The two ranges run in parallel: 'A' is 0x41, so 0xFF01 + 0x20 gives U+FF21.
      AppendUtf8(out, static_cast<char32_t>(0xFF01 + (c - 0x21)));
    } else {
      out += ch;
    }
  }
  text = std::move(out);
}

std::size_t ShiftJisWidth(std::string_view utf8) {
  std::size_t width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = 1;
    char32_t cp = lead;
    if (lead >= 0xF0) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      len = 2;
      cp = lead & 0x1F;
    }
    if (len == 2 || len == 3) {
      // A sequence cut off by the end of the text is decoded from the bytes there are; the outer
      // loop then ends.
      for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    const bool single = cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F);  // ASCII, half-width kana
    width += single ? 1 : 2;
    i += len;
  }
  return width;
}

std::string FormatTitle(std::string_view mode, std::string_view freq) {
  std::string wideMode = TrimText(mode);
  std::string wideFreq = TrimText(freq);
  ToFullWidth(wideMode);
  ToFullWidth(wideFreq);
  constexpr std::size_t kModeField = 10;
  const std::size_t modeWidth = ShiftJisWidth(wideMode);
  std::string title(kBaseTitle);
  title += "  ";
  // "USB" widens to 6 bytes and gets 4 blanks. The test keeps the unsigned subtraction from
  // wrapping when the mode fills the field or overruns it.
  if (modeWidth < kModeField) title.append(kModeField - modeWidth, ' ');
  title += wideMode;
  title += "  ";
  title += wideFreq;
  return title;
}

}  // namespace tavro
