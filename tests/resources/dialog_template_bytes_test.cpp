/*
 * Builds dialog templates as bytes and reads them back with an independent parser, so that a
 * mistake in the builder is not repeated in the check. Reader walks the bytes in order, Parse
 * turns them into a ParsedTemplate, and the tests compare that with hand-written headers and items
 * or with the control tables of the two pages. Two further tests cover the UTF-8 to UTF-16
 * conversion that captions go through and the conversion of dialog units to pixels.
 */
#include "resources/dialog_template_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/dialog_pages.h"
#include "resources/dialog_styles.h"
#include "resources/dialog_units.h"
#include "resources/template102.h"
#include "resources/template103.h"

namespace tavro {
namespace {

namespace ws = win_style;

// Reads a DLGTEMPLATEEX back the way Windows walks it, so the test checks the layout, not the
// builder's own view of it.
struct ParsedItem {
  // Where the item begins, counted from the start of the template after padding; the alignment
  // test needs it.
  std::size_t offset = 0;
  std::uint32_t exStyle = 0, style = 0;
  DialogRect rect;
  std::uint32_t id = 0;
  // Holds either a predefined class number or a class name, as SzOrOrd found it.
  DialogClass windowClass;
  std::u16string caption;
};
struct ParsedTemplate {
  std::uint16_t version = 0, signature = 0;
  std::uint32_t exStyle = 0, style = 0;
  DialogRect rect;
  std::u16string title, font;
  int pointSize = 0;
  std::vector<ParsedItem> items;
};

// A cursor over the bytes in which each read moves on, so calls must follow the layout's order
// exactly. It keeps a reference, so the bytes must outlive it. Running off the end throws, which
// fails the test instead of reading past the buffer.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& b) : m_b(b) {}
  std::uint16_t Word() {
    if (m_at + 2 > m_b.size()) throw std::runtime_error("template ends early");
    // Low byte first: the bytes 34 12 give 0x1234.
    const auto v = static_cast<std::uint16_t>(m_b[m_at] | (m_b[m_at + 1] << 8));
    m_at += 2;
    return v;
  }
  std::uint32_t Dword() {
    // The low word is read in a statement of its own, because two Word calls in one expression
    // could run in either order.
    const std::uint32_t lo = Word();
    return lo | (static_cast<std::uint32_t>(Word()) << 16);
  }
  // Coordinates are signed: the word 0xFFFD comes back as -3.
  int Short() { return static_cast<std::int16_t>(Word()); }
  std::uint8_t Byte() { return m_b.at(m_at++); }
  // The text ends at a zero word, which is consumed but not stored, so an empty text still takes
  // two bytes.
  std::u16string Text() {
    std::u16string s;
    for (std::uint16_t c = Word(); c != 0; c = Word()) s.push_back(static_cast<char16_t>(c));
    return s;
  }
  DialogClass SzOrOrd() {
    // The word 0xFFFF announces a number in the next word. Anything else is already the first
    // character of a name, so it is only peeked at here and left for Text.
    if (m_b.at(m_at) == 0xFF && m_b.at(m_at + 1) == 0xFF) {
      Word();
      return Word();
    }
    return Text();
  }
  DialogRect Rect() {
    DialogRect r;
    // The comma operator fixes the order of the four reads.
    r.x = Short(), r.y = Short(), r.width = Short(), r.height = Short();
    return r;
  }
  // Rounds up to a multiple of four: 34 becomes 36, and 36 stays.
  void Align() { m_at = (m_at + 3) & ~std::size_t{3}; }
  std::size_t At() const { return m_at; }
  bool AtEnd() const { return m_at == m_b.size(); }

 private:
  const std::vector<std::uint8_t>& m_b;
  std::size_t m_at = 0;
};

// Reads the header, then as many items as it announces. The font fields are read unconditionally,
// so it suits only templates that carry a font. The result owns its texts, so the byte vector may
// be a temporary.
ParsedTemplate Parse(const std::vector<std::uint8_t>& bytes) {
  Reader r(bytes);
  ParsedTemplate t;
  t.version = r.Word();
  t.signature = r.Word();
  // The help id, which is not checked but must be stepped over.
  r.Dword();
  t.exStyle = r.Dword();
  t.style = r.Dword();
  const int count = r.Word();
  t.rect = r.Rect();
  // A single zero word means no menu, and likewise the default class below; both read as an empty
  // string.
  EXPECT_EQ(r.SzOrOrd(), DialogClass(std::u16string())) << "menu";
  EXPECT_EQ(r.SzOrOrd(), DialogClass(std::u16string())) << "class";
  t.title = r.Text();
  t.pointSize = r.Word();
  // Weight, then italic and character set as one byte each, are skipped to reach the font name.
  r.Word();
  r.Byte();
  r.Byte();
  t.font = r.Text();
  for (int i = 0; i < count; ++i) {
    // Padding belongs before an item, not after it, so the offset is taken once it has been
    // skipped.
    r.Align();
    ParsedItem item;
    item.offset = r.At();
    r.Dword();
    item.exStyle = r.Dword();
    item.style = r.Dword();
    item.rect = r.Rect();
    item.id = r.Dword();
    item.windowClass = r.SzOrOrd();
    item.caption = r.Text();
    // A count other than zero would mean extra bytes follow, and the next item would be read from
    // the wrong place.
    EXPECT_EQ(r.Word(), 0) << "creation data of item " << i;
    t.items.push_back(item);
  }
  // Catches leftover bytes, such as padding after the last item or more items than the header
  // counts.
  EXPECT_TRUE(r.AtEnd());
  return t;
}

TEST(Utf16, ConvertsAndReplacesMalformedInput) {
  // Each malformed sequence gives one replacement character, not one for each byte. The literal
  // with \xFF is split because the b after it is a hex digit and would join the escape.
  const struct {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"OK", u"OK"},
      {"\u3000リグ制御\u3000", u"\u3000リグ制御\u3000"},
      {"0.1°", u"0.1°"},
      {"\xF0\x9F\x93\xBB", u"\U0001F4FB"},      // outside the BMP: a surrogate pair
      {"a\xFF" "b", u"a\uFFFD" "b"},            // a byte that starts nothing
      {"\xE3\x82", u"\uFFFD"},                  // cut short at the end
      {"\xC0\xAF", u"\uFFFD"},                  // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD"},              // an encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16(c.in), c.out) << c.in;
}

TEST(BuildDialogTemplate, HeaderCarriesFontTitleAndSize) {
  DialogHeader header;
  header.style = ws::kChild;
  header.exStyle = ws::kExControlParent;
  header.rect = {1, 2, 329, 185};
  header.title = u"T";
  header.fontFamily = u"MS UI Gothic";
  header.fontPointSize = 9;
  const ParsedTemplate t = Parse(BuildDialogTemplate(header, {}));
  EXPECT_EQ(t.version, 1);
  EXPECT_EQ(t.signature, 0xFFFF);
  // The caller sets only kChild; the builder must add the font flag itself, since without it
  // Windows does not expect the font fields.
  EXPECT_EQ(t.style, ws::kChild | ws::kDsSetFont);
  EXPECT_EQ(t.exStyle, ws::kExControlParent);
  EXPECT_EQ(t.rect, (DialogRect{1, 2, 329, 185}));
  EXPECT_EQ(t.title, u"T");
  EXPECT_EQ(t.font, u"MS UI Gothic");
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_TRUE(t.items.empty());
}

TEST(BuildDialogTemplate, ItemsStartOnDwordsWhateverTheTextLengths) {
  // Odd and even caption lengths and a named class move the next item by 2 bytes at a time.
  const std::vector<DialogItem> items = {
      {1, ws::kButtonAtom, u"A", ws::kChild, 0, {0, 0, 1, 1}},
      {2, std::u16string(u"Cls"), u"", ws::kChild, 0, {0, 0, 1, 1}},
      {kStaticControlId, ws::kStaticAtom, u"Abcd", ws::kChild, 0, {-3, 4, 5, 6}},
  };
  const ParsedTemplate t = Parse(BuildDialogTemplate({}, items));
  ASSERT_EQ(t.items.size(), 3u);
  // The first item takes 24 fixed bytes, 4 for the class number, 4 for "A" and 2 for the data
  // count: 34, so 2 bytes of padding must follow. The second takes 24 + 8 + 2 + 2 = 36 and needs
  // none.
  for (const ParsedItem& item : t.items) EXPECT_EQ(item.offset % 4, 0u);
  EXPECT_EQ(t.items[1].windowClass, DialogClass(std::u16string(u"Cls")));
  // The static id fills all 32 bits, as the extended item format stores ids as double words.
  EXPECT_EQ(t.items[2].id, 0xFFFFFFFFu);
  EXPECT_EQ(t.items[2].rect, (DialogRect{-3, 4, 5, 6}));
  EXPECT_EQ(t.items[2].caption, u"Abcd");
}

// Every control of both tables reaches the template with its number, caption and rectangle, and
// is visible exactly when the table says so.
TEST(PageTemplates, CarryEveryControlOfTheirTables) {
  {
    const ParsedTemplate t = Parse(RigPageTemplate().Bytes());
    EXPECT_EQ(t.rect, (DialogRect{0, 0, template102::kWidthDu, template102::kHeightDu}));
    EXPECT_EQ(t.font, u"MS UI Gothic");
    EXPECT_EQ(t.pointSize, template102::kFontPointSize);
    EXPECT_TRUE(t.style & ws::kDsControl);
    const auto controls = template102::Controls();
    ASSERT_EQ(t.items.size(), controls.size());
    // Items are matched by position, so the template must also keep the table's order.
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto& c = controls[i];
      const ParsedItem& item = t.items[i];
      // The cast back to int lets the static id, stored as 0xFFFFFFFF, compare equal to its signed
      // value.
      EXPECT_EQ(static_cast<int>(item.id), c.id);
      EXPECT_EQ(item.caption, Utf16(c.caption)) << c.id;
      DialogRect expected = c.rect;
      // For a drop-down combo box, Windows takes the height to include the opened list, so the
      // template adds room that the table does not carry.
      if (c.kind == template102::ControlKind::Combo) expected.height += kDropListExtraDu;
      EXPECT_EQ(item.rect, expected) << c.id;
      EXPECT_EQ((item.style & ws::kVisible) == 0, c.hidden) << c.id;
      EXPECT_EQ((item.style & ws::kDisabled) != 0, c.disabled) << c.id;
      EXPECT_TRUE(item.style & ws::kChild) << c.id;
    }
  }
  {
    const ParsedTemplate t = Parse(RemotePanelTemplate().Bytes());
    EXPECT_EQ(t.rect, (DialogRect{0, 0, template103::kWidthDu, template103::kHeightDu}));
    const auto controls = template103::Controls();
    ASSERT_EQ(t.items.size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto& c = controls[i];
      EXPECT_EQ(static_cast<int>(t.items[i].id), c.id);
      EXPECT_EQ(t.items[i].caption, Utf16(c.caption)) << c.id;
      EXPECT_EQ(t.items[i].rect, c.rect) << c.id;
      EXPECT_EQ((t.items[i].style & ws::kVisible) == 0, c.hidden) << c.id;
    }
  }
}

// Returns a reference into the given template, which must outlive it. The first match wins, so it
// is of use only for ids that are unique on the page.
const ParsedItem& ItemWithId(const ParsedTemplate& t, int id) {
  for (const ParsedItem& item : t.items)
    if (static_cast<int>(item.id) == id) return item;
  throw std::runtime_error("no item " + std::to_string(id));
}

TEST(PageTemplates, EachKindGetsItsClassAndStyle) {
  // Both templates are kept in locals because the cases below hold references to them.
  const ParsedTemplate rig = Parse(RigPageTemplate().Bytes());
  const ParsedTemplate panel = Parse(RemotePanelTemplate().Bytes());
  // The kind is a number in the low four bits, not a set of flags, so it is compared as a whole,
  // while the required bits are tested one by one and further bits may be set.
  constexpr std::uint32_t kTypeMask = 0x000F;
  const struct {
    const ParsedTemplate& t;
    int id;
    DialogClass cls;
    std::uint32_t type;       // the low style bits that pick the control's kind
    std::uint32_t required;   // bits that must be set
  } cases[] = {
      {rig, template102::kRigRowIds[0].group, ws::kButtonAtom, ws::kBsGroupBox, 0},
      {rig, template102::kRigRowIds[0].use, ws::kButtonAtom, ws::kBsAutoCheckBox, ws::kTabStop},
      {rig, template102::kRigRowIds[1].kind, ws::kComboBoxAtom, ws::kCbsDropDownList, ws::kVScroll},
      {rig, template102::kRigRowIds[2].rigId, ws::kEditAtom, 0, ws::kBorder | ws::kTabStop},
      {rig, template102::kKmwpcUse, ws::kButtonAtom, ws::kBsAutoCheckBox, ws::kBsCenter | ws::kBsMultiLine},
      {rig, template102::kHamlogFolderLabel, ws::kStaticAtom, ws::kSsLeft, 0},
      {panel, template103::kStepBoxes[0][0], ws::kButtonAtom, ws::kBsAutoCheckBox, ws::kBsPushLike},
      {panel, template103::kModeButtons[7], ws::kButtonAtom, ws::kBsAutoCheckBox, ws::kBsPushLike},
      {panel, template103::kMemoryChecks[3], ws::kButtonAtom, ws::kBsAutoCheckBox, 0},
      {panel, template103::kLogSsb, ws::kButtonAtom, ws::kBsAutoCheckBox, ws::kBsMultiLine},
      {panel, template103::kMemoryButtons[0], ws::kButtonAtom, ws::kBsPushButton, ws::kTabStop},
      {panel, template103::kDisplay, ws::kStaticAtom, ws::kSsCenter, ws::kSsSunken},
      {panel, template103::kFrameTop, ws::kStaticAtom, ws::kSsBlackFrame, 0},
      {panel, template103::kDial, std::u16string(kJogDialClass), 0, ws::kTabStop},
      {panel, template103::kBandWaitSeconds, ws::kEditAtom, 0, ws::kBorder},
  };
  for (const auto& c : cases) {
    const ParsedItem& item = ItemWithId(c.t, c.id);
    EXPECT_EQ(item.windowClass, c.cls) << c.id;
    EXPECT_EQ(item.style & kTypeMask, c.type) << c.id;
    EXPECT_EQ(item.style & c.required, c.required) << c.id;
  }
  // A plain check box is never drawn as a button.
  EXPECT_EQ(ItemWithId(panel, template103::kFollowOutside).style & ws::kBsPushLike, 0u);
}

// Both edges of a rectangle are converted and the width is their difference, so a shared edge
// lands on the same pixel from either side.
TEST(PortableDialogUnits, ConvertEdgesSoNeighboursStillTouch) {
  // The first measure is the width of 52 letters: 389 / 52 is 7.48.
  const DialogBaseUnits base = BaseUnitsFromMeasures(7 * 52 + 25, 15);  // 7.48 rounds to 7
  EXPECT_EQ(base, (DialogBaseUnits{7, 15}));
  EXPECT_EQ(DialogRectToPixels(DialogRect{0, 0, 4, 8}, base), (PixelRect{0, 0, 7, 15}));
  const PixelRect left = DialogRectToPixels(DialogRect{160, 14, 39, 12}, base);
  const PixelRect right = DialogRectToPixels(DialogRect{199, 14, 49, 12}, base);
  // The shared edge is 160 + 39 = 199 units, and 199 * 7 / 4 = 348.25, so both sides meet at pixel
  // 348.
  EXPECT_EQ(left.x + left.width, right.x);
  EXPECT_EQ(DialogRectToPixels(DialogRect{1, 1, 1, 1}, base), (PixelRect{2, 2, 2, 2}));  // 1.75 and 1.875
}

}  // namespace
}  // namespace tavro
