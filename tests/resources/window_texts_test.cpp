/*
 * Checks that the operator's texts agree between Japanese and English: neither language lacks one,
 * the numbered places match, and no Japanese script is left in the English. TemplateTexts gathers
 * the captions, tooltips, labels, menu items and loose dialog texts of one language into a flat
 * list. The tests pair the two lists by index, so both have to be gathered in the same order.
 * HasJapaneseScript and Placeholders are the measures applied to the texts. The run's language is
 * shared state, and the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resources/main_dialog.h"
#include "resources/menu134.h"
#include "resources/operator_texts.h"
#include "resources/template102.h"
#include "resources/template103.h"
#include "resources/template_texts.h"

namespace tavro {
namespace {

// The code points of Japanese script: kana, kanji, the CJK marks and the full-width forms; the
// one full-width form an English page keeps is the remote panel's drawn divider "｜".
bool HasJapaneseScript(std::string_view text) {
  // Walks the UTF-8 one code point at a time; i moves by the length the lead byte gives, so the
  // loop has no step of its own.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t cp = lead;
    std::size_t length = 1;
    // The mask strips the length bits off the lead byte. For "｜", EF BD 9C, 0xEF leaves 0x0F, and
    // the two bytes after it make 0x3FD and then 0xFF5C. A stray continuation byte matches the
    // second range as length 2 only from 0xC0 up; below that it counts as one character, under the
    // ranges tested.
    if (lead >= 0xF0) cp = lead & 0x07, length = 4;
    else if (lead >= 0xE0) cp = lead & 0x0F, length = 3;
    else if (lead >= 0xC0) cp = lead & 0x1F, length = 2;
    // The second condition keeps a sequence cut off at the end of the text from being read past
    // it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    // The last range runs on to 0xFF9F to take in the half-width katakana, which the captions use
    // a good deal.
    if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) ||
        (cp >= 0xFF01 && cp <= 0xFF9F && cp != U'｜'))
      return true;
  }
  return false;
}

// A set, because a translation may put its places in another order or repeat one. Only a single
// digit from 1 to 9 counts: "{10}" is not found.
std::set<std::string> Placeholders(std::string_view text) {
  std::set<std::string> found;
  // Written as i + 2 < size, not i < size - 2, which would wrap around for a text shorter than two
  // bytes.
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
      found.insert(std::string(text.substr(i, 3)));
  return found;
}

TEST(HasJapaneseScriptTest, TellsKanaKanjiAndFullWidthFromLatin) {
  EXPECT_TRUE(HasJapaneseScript("使用する"));
  EXPECT_TRUE(HasJapaneseScript("ﾄﾗﾝｼｰﾌﾞ"));
  EXPECT_TRUE(HasJapaneseScript("a、b"));
  EXPECT_TRUE(HasJapaneseScript("（Rig1"));
  EXPECT_FALSE(HasJapaneseScript("0.1° step｜ DOWN/UP"));
}

// Every key has its text in both languages, each filling the same places, and the English one is
// English throughout.
TEST(OperatorTextsTest, EveryKeyHasAJapaneseAndAnEnglishTextWithTheSamePlaceholders) {
  // Relies on the keys being numbered from zero without gaps, with kCount after the last.
  for (int k = 0; k < static_cast<int>(OperatorText::kCount); ++k) {
    const auto key = static_cast<OperatorText>(k);
    SCOPED_TRACE(k);
    const std::string_view japanese = TextFor(Language::Japanese, key);
    const std::string_view english = TextFor(Language::English, key);
    EXPECT_FALSE(japanese.empty());
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(Placeholders(japanese), Placeholders(english)) << japanese << " / " << english;
    EXPECT_FALSE(HasJapaneseScript(english)) << english;
  }
  // kCount is no key; asking for it gives an empty text and reads nothing beyond the table.
  EXPECT_EQ(TextFor(Language::English, OperatorText::kCount), "");
}

TEST(OperatorTextsTest, FormatFillsThePlacesOfTheLanguageAskedAndTheRunsLanguageByDefault) {
  EXPECT_EQ(Format(Language::Japanese, OperatorText::kLostAnnouncement, {"Rig 2", "COM3", "ﾃﾞﾊﾞｲｽなし"}),
            "Rig 2 COM3 切断: ﾃﾞﾊﾞｲｽなし");
  EXPECT_EQ(Format(Language::English, OperatorText::kLostAnnouncement, {"Rig 2", "COM3", "no device"}),
            "Rig 2 COM3 lost: no device");
  // A place without an argument stays as it is written.
  EXPECT_EQ(Format(Language::English, OperatorText::kCatPortAt, {"CAT port 1 (TS-2000)"}),
            "CAT port 1 (TS-2000) at {2}");
  // Kept so that the tests that run later in this process find the language they would have had.
  // The expectations in between do not end the test when they fail, so the restoring line is still
  // reached.
  const Language before = OperatorLanguage();
  SetOperatorLanguage(Language::English);
  EXPECT_EQ(Format(OperatorText::kOpenError, {"COM3"}), "COM3 open error");
  SetOperatorLanguage(Language::Japanese);
  EXPECT_EQ(Format(OperatorText::kOpenError, {"COM3"}), "COM3 ｵｰﾌﾟﾝｴﾗｰ");
  SetOperatorLanguage(before);
}

// Every text the operator reads off the templates and menu 134, each language's as it gives it.
template <typename Control>
void AddControlTexts(std::span<const Control> controls, std::vector<std::string_view>& out) {
  for (const Control& c : controls) {
    out.push_back(c.caption);
    out.push_back(c.tooltip);
    // Settled at compile time by the control type. Both languages of a template use the same type,
    // so the entry is there in both lists or in neither.
    if constexpr (requires { c.label; }) out.push_back(c.label);
  }
}

void AddMenuTexts(std::span<const menu134::MenuItem> items, std::vector<std::string_view>& out) {
  for (const menu134::MenuItem& item : items) {
    out.push_back(item.text);
    // An item comes before its children, depth first; an item without children ends the descent
    // with an empty span.
    AddMenuTexts(item.children, out);
  }
}

std::vector<std::string_view> TemplateTexts(Language language) {
  std::vector<std::string_view> texts;
  AddControlTexts(template102::Controls(language), texts);
  AddControlTexts(template103::Controls(language), texts);
  AddMenuTexts(menu134::Popup(language), texts);
  // These texts belong to no control table, so they are looked up one by one. The list keeps only
  // views, so what TemplateText returns must outlive the call.
  for (const std::string_view text : {template103::kNotAnInteger, template103::kScanRunningCaption,
                                      template103::kResumeCaption, main_dialog::kRigTabLabel, main_dialog::kPanelTabLabel,
                                      main_dialog::kLinkToolTip, main_dialog::kCreditLineAfterVersion,
                                      main_dialog::kCancelCaption})
    texts.push_back(TemplateText(language, text));
  return texts;
}

TEST(TemplateTextsTest, EveryJapaneseTextOfTheTemplatesHasAnEnglishOne) {
  const std::vector<std::string_view> japanese = TemplateTexts(Language::Japanese);
  const std::vector<std::string_view> english = TemplateTexts(Language::English);
  // Has to stop the test on failure, since the loop indexes the English list by the size of the
  // Japanese one.
  ASSERT_EQ(japanese.size(), english.size());
  for (std::size_t i = 0; i < japanese.size(); ++i) {
    EXPECT_FALSE(HasJapaneseScript(english[i])) << japanese[i] << " -> " << english[i];
    // An untranslated text must not show up as an empty one, nor an empty tooltip gain words.
    EXPECT_EQ(english[i].empty(), japanese[i].empty()) << japanese[i];
  }
  // Japanese is the templates' text itself: the table is not in its way.
  EXPECT_EQ(template102::FindControl(template102::kRigRowIds[0].use, Language::Japanese)->caption, "使用する");
  EXPECT_EQ(template102::FindControl(template102::kRigRowIds[0].use, Language::English)->caption, "Use");
  EXPECT_EQ(TemplateText(Language::Japanese, "全"), "全");
}

// The reverse: no English row stands for a text the templates do not have.
TEST(TemplateTextsTest, EveryEnglishRowIsATextOfTheTemplates) {
  const std::vector<std::string_view> japanese = TemplateTexts(Language::Japanese);
  for (const TemplateTextRow& row : EnglishTemplateTexts()) {
    SCOPED_TRACE(std::string(row.japanese));
    EXPECT_FALSE(row.english.empty());
    // A piece row counts as used when it occurs inside some Japanese text; a whole row has to
    // equal one exactly.
    bool used = false;
    for (std::string_view text : japanese)
      used = used || (row.piece ? text.find(row.japanese) != std::string_view::npos : text == row.japanese);
    EXPECT_TRUE(used);
  }
}

// Texts put together from a piece and numbers are English whole and the same view each time.
TEST(TemplateTextsTest, PiecesAreReplacedWhereverTheyStand) {
  const std::string_view tip = TemplateText(Language::English, "M3-SCAN 範囲に含める");
  EXPECT_EQ(tip, "M3-SCAN: in the scan");
  // Compares the addresses, not the words: a second call must hand out the same storage, or views
  // kept by callers could go stale.
  EXPECT_EQ(TemplateText(Language::English, "M3-SCAN 範囲に含める").data(), tip.data());
  EXPECT_EQ(TemplateText(Language::English, "ICOM RIG"), "ICOM RIG");  // nothing to replace
}

// The screen readers' names and descriptions come in the table's language.
TEST(TemplateTextsTest, AccessibleNamesAndDescriptionsAreInTheirTablesLanguage) {
  using namespace template102;
  const ControlSpec* use = FindControl(kRigRowIds[1].use, Language::English);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(AccessibleName(*use, nullptr), "Rig 2 Use");
  const ControlSpec* com = FindControl(kRigRowIds[0].com, Language::English);
  EXPECT_EQ(AccessibleDescription(*com), "The COM port Shift+F10/Menu key: COM map menu");
  const ControlSpec* comJa = FindControl(kRigRowIds[0].com, Language::Japanese);
  EXPECT_EQ(AccessibleDescription(*comJa), "通信ﾎﾟｰﾄ番号を指定 Shift+F10/ﾒﾆｭｰｷｰ: COM割当ﾒﾆｭｰ");
  // template103 is spelled out because the bare names mean template102's in this test.
  const template103::ControlSpec* dial = template103::FindControl(template103::kDial, Language::English);
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(template103::AccessibleName(*dial), "Dial");
  EXPECT_EQ(template103::AccessibleDescription(*dial), std::string(TextFor(Language::English, OperatorText::kDialKeys)));
}

}  // namespace
}  // namespace tavro
