/*
 * Serialises a dialog header and its items into the extended template layout, and converts UTF-8
 * text to the UTF-16 that layout holds. BuildDialogTemplate drives one Writer from start to end.
 * The fields carry no tags, so the order and width of the writes are the format itself. Wider
 * values are split into single bytes, low byte first, so the result is the same on any host.
 */
#include "resources/dialog_template_bytes.h"

#include "resources/dialog_styles.h"

namespace tavro {
namespace {

class Writer {
 public:
  void Word(std::uint16_t v) {
    m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void Dword(std::uint32_t v) {
    Word(static_cast<std::uint16_t>(v & 0xFFFF));
    Word(static_cast<std::uint16_t>(v >> 16));
  }
  // Negative values keep their two's complement bits: -1 is written as FF FF. Coordinates must fit
  // in 16 signed bits.
  void Short(int v) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void Byte(std::uint8_t v) { m_bytes.push_back(v); }
  // A zero-terminated UTF-16 string.
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(static_cast<std::uint16_t>(c));
    Word(0);
  }
  // An atom (0xFFFF, atom) or a name.
  void ClassName(const DialogClass& cls) {
    if (const auto* atom = std::get_if<std::uint16_t>(&cls)) {
      Word(0xFFFF);
      Word(*atom);
    } else {
      Text(std::get<std::u16string>(cls));
    }
  }
  // Padding counts from the start of the buffer: after 30 bytes it adds two zeros.
  void AlignToDword() {
    while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
  }
  // Moves the buffer out, so this is the writer's last call.
  std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace

std::vector<std::uint8_t> BuildDialogTemplate(const DialogHeader& header, const std::vector<DialogItem>& items) {
  Writer w;
  w.Word(1);       // dlgVer
  w.Word(0xFFFF);  // signature: the extended form
  w.Dword(0);      // helpID
  w.Dword(header.exStyle);
  // This bit announces the font fields after the title; without it Windows would take them for the
  // first item.
  w.Dword(header.style | win_style::kDsSetFont);
  w.Word(static_cast<std::uint16_t>(items.size()));
  w.Short(header.rect.x);
  w.Short(header.rect.y);
  w.Short(header.rect.width);
  w.Short(header.rect.height);
  w.Word(0);  // no menu
  w.Word(0);  // the system's dialog class
  w.Text(header.title);
  w.Word(static_cast<std::uint16_t>(header.fontPointSize));
  w.Word(static_cast<std::uint16_t>(header.fontWeight));
  w.Byte(0);  // not italic
  w.Byte(header.charset);
  w.Text(header.fontFamily);
  for (const DialogItem& item : items) {
    // Aligning before each item, not after it, leaves no padding behind the last one.
    w.AlignToDword();
    w.Dword(0);  // helpID
    w.Dword(item.exStyle);
    w.Dword(item.style);
    w.Short(item.rect.x);
    w.Short(item.rect.y);
    w.Short(item.rect.width);
    w.Short(item.rect.height);
    w.Dword(static_cast<std::uint32_t>(item.id));  // a label's -1 as Windows' own templates write it
    w.ClassName(item.windowClass);
    w.Text(item.caption);
    w.Word(0);  // no creation data
  }
  return w.Take();
}

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  constexpr char32_t kReplacement = 0xFFFD;
  std::size_t i = 0;
  const auto byte = [&utf8](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. It rejects overlong forms: C0 AF decodes to
    // 0x2F, which is below 0x80.
    char32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    std::size_t taken = 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++taken) {
      if (i + taken >= utf8.size() || (byte(i + taken) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (byte(i + taken) & 0x3F);
    }
    // Skips only the bytes accepted so far, so the byte that broke a sequence is read again as a
    // lead: E3 81 41 gives one U+FFFD, then "A".
    i += taken;
    if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(static_cast<char16_t>(kReplacement));
      continue;
    }
    // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace tavro
