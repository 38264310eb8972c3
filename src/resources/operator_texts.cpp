/*
 * Keeps the operator's texts as one compile-time table per language and fills in their numbered
 * placeholders. The rows stand in the order of the OperatorText values, so a key cast to an index
 * finds its text without a search, and static checks refuse a table that breaks this order.
 * TextFor picks the table and the row; the Format that takes a language builds a string from that
 * pattern, and the shorter forms supply the run's language. A new key therefore needs a row at the
 * same place in both tables.
 */
#include "resources/operator_texts.h"

#include <array>
#include <span>
#include <utility>

namespace tavro {

namespace {

using K = OperatorText;

// The lookup goes by position and never reads the key; it is stored so that InKeyOrder can compare
// a row with its place.
struct Row {
  K key;
  std::string_view text;
};

// In the enum's order; the check below keeps it so.
constexpr std::array kJapanese = std::to_array<Row>({
    {K::kPortOpen, "ｵｰﾌﾟﾝ"},
    {K::kPortClosed, "ｸﾛｰｽﾞ"},
    {K::kPortLost, "切断"},
    {K::kPortBack, "復帰"},
    {K::kHeardSeconds, "{1}秒前に受信"},
    {K::kHeardMinutes, "{1}分前に受信"},
    {K::kHeardHours, "{1}時間前に受信"},
    {K::kNothingHeard, "未受信"},
    {K::kHealthWithDetail, "{1} ({2})"},
    {K::kLostWithReason, "{1}: {2}"},
    {K::kLostReason, "{2} ({1})"},
    {K::kNoDevice, "ﾃﾞﾊﾞｲｽなし"},
    {K::kLostAnnouncement, "{1} {2} 切断: {3}"},
    {K::kBackAnnouncement, "{1} {2} 復帰"},
    {K::kSilentAnnouncement, "{1} {2} ﾘｸﾞ応答なし"},
    {K::kAnswersAgainAnnouncement, "{1} {2} ﾘｸﾞ応答あり"},
    {K::kPortLineName, "{1} ﾎﾟｰﾄ"},
    {K::kNoticeTooManyDigits, "{1} MHz は{2}桁に収まりません"},
    {K::kNoticeOutOfRange, "{1} MHz は{2}の範囲外です"},
    {K::kNoticeNegative, "{1} MHz はｵﾌｾｯﾄ後に0未満です"},
    {K::kNoticeUnknownMode, "{1}にはﾓｰﾄﾞ{2}のｺｰﾄﾞがありません"},
    {K::kNoticeNearMode, "{1}にはﾓｰﾄﾞ{2}のｺｰﾄﾞがありません: {3}で送信"},
    {K::kNoticeNoDataModes, "{1}はﾃﾞｰﾀﾓｰﾄﾞなし: {2}を{3}で送信"},
    {K::kNoticeBadDigitCount, "Fketa={1}は{2}で送れる桁数ではありません (1～{3})"},
    {K::kNoticeReplyDigits, "ﾘｸﾞの応答は{1}桁、設定は{2}桁"},
    {K::kNoticeJoin, "、"},
    {K::kMapComTo, "{1}の割当先"},
    {K::kNoSerialDevices, "ｼﾘｱﾙﾃﾞﾊﾞｲｽが見つかりません"},
    {K::kRemoveComEntry, "{1}の割当を削除"},
    {K::kLocalRigctld, "{1}  このPCのrigctldまたはSDR++"},
    {K::kLocalGqrx, "{1}  このPCのgqrx"},
    {K::kStartedRigctld, "{1}  ここで起動するrigctld (ﾓﾃﾞﾙ{2}、一覧はrigctl -l)"},
    {K::kRigctldForRadio, "{1}の無線機用rigctld"},
    {K::kCatPortHeading, "CATﾎﾟｰﾄ{1} (TS-2000)"},
    {K::kCatPortAt, "{1} {2}"},
    {K::kCatPortSpeed, "    通信速度"},
    {K::kCatPortCom, "    COM"},
    {K::kLanguageMenu, "表示言語 (次回起動時から)"},
    {K::kLanguageName, "日本語"},
    {K::kDataModeTitle, "Rig{1} ﾃﾞｰﾀﾓｰﾄﾞ"},
    {K::kDataModeNone, "ﾃﾞｰﾀﾓｰﾄﾞなし: PKT-U等は元のﾓｰﾄﾞで送信"},
    {K::kDataMode1A06, "1A 06でﾃﾞｰﾀﾌﾗｸﾞ (IC-7300、IC-705、IC-9700、IC-7610)"},
    {K::kDataMode26, "26 00でﾓｰﾄﾞと共にﾃﾞｰﾀﾌﾗｸﾞ"},
    {K::kSelectedMark, "[選択]"},
    {K::kHamlogMissing, "以下のファイルが不足しています     \n\n       {1}"},
    {K::kOpenError, "{1} ｵｰﾌﾟﾝｴﾗｰ"},
    {K::kSetupError1, "{1} 設定ｴﾗｰ1"},
    {K::kSetupError2, "{1} 設定ｴﾗｰ2"},
    {K::kSetupError4, "{1} 設定ｴﾗｰ4"},
    {K::kSetupError5, "{1} 設定ｴﾗｰ5"},
    {K::kNoPortSelected, "ﾎﾟｰﾄ未選択"},
    {K::kHeldElsewhere, "他のﾌﾟﾛｸﾞﾗﾑが使用中 ({1})"},
    {K::kRigctlCannotListen, "rigctl: {1} で待受できません: {2}\nﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます"},
    {K::kRigctlBadPort, "rigctl: Rigctl ｾｸｼｮﾝの Port={1} はﾎﾟｰﾄ番号 (0～65535) ではありません\nﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます"},
    {K::kRigctlNoPassword, "rigctl: ﾊﾟｽﾜｰﾄﾞなしでは {1} で待受しません (届く誰もがﾘｸﾞを操作できます)。Rigctl ｾｸｼｮﾝに Password を設定してください\nﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます"},
    {K::kNotAnswering, "{1} (ﾘｸﾞ応答なし)"},
    {K::kHeldByOther, "{1} (他のﾌﾟﾛｸﾞﾗﾑが使用中)"},
    {K::kOtherDeviceAt, "{1} (別のﾃﾞﾊﾞｲｽが接続)"},
    {K::kDialKeys, "←→↑↓: ﾀﾞｲｱﾙのｽﾃｯﾌﾟで同調、PageUp/PageDown: Down/Upのｽﾃｯﾌﾟで同調 (押し続けでﾘﾋﾟｰﾄ)"},
    {K::kMemoryKeys, "Space: 呼出、Ctrl+Space: 書込、Ctrl+Shift+Space: 消去"},
    {K::kModeButtonKeys, "Space: ﾓｰﾄﾞ選択、Shift+F10/ﾒﾆｭｰｷｰ: 入替・名前消去ﾒﾆｭｰ"},
    {K::kComSelectorKeys, "Shift+F10/ﾒﾆｭｰｷｰ: COM割当ﾒﾆｭｰ"},
    {K::kHamlogSlow, "HAMLOGの応答が遅いため読取・書込の回数を減らしています"},
    {K::kHamlogWell, "HAMLOGの応答が戻りました"},
    {K::kPanelBeyond, "{1} MHz はﾊﾟﾈﾙの範囲外です (0～{2} MHz): {3} を表示"},
});

// Wording is free, but the numbers are not: Format puts the same argument list into either table's
// pattern, so {2} must mean the same here as in the Japanese row. Arguments may appear out of
// order: kLostReason with "COM3" and "busy" gives "busy (COM3)".
constexpr std::array kEnglish = std::to_array<Row>({
    {K::kPortOpen, "open"},
    {K::kPortClosed, "closed"},
    {K::kPortLost, "lost"},
    {K::kPortBack, "back"},
    {K::kHeardSeconds, "heard {1} s ago"},
    {K::kHeardMinutes, "heard {1} min ago"},
    {K::kHeardHours, "heard {1} h ago"},
    {K::kNothingHeard, "nothing heard yet"},
    {K::kHealthWithDetail, "{1} ({2})"},
    {K::kLostWithReason, "{1}: {2}"},
    {K::kLostReason, "{2} ({1})"},
    {K::kNoDevice, "no device"},
    {K::kLostAnnouncement, "{1} {2} lost: {3}"},
    {K::kBackAnnouncement, "{1} {2} back"},
    {K::kSilentAnnouncement, "{1} {2} open, but the rig does not answer"},
    {K::kAnswersAgainAnnouncement, "{1} {2} answers again"},
    {K::kPortLineName, "{1} port"},
    {K::kNoticeTooManyDigits, "{1} MHz does not fit in {2} digits"},
    {K::kNoticeOutOfRange, "{1} MHz is outside the range of {2}"},
    {K::kNoticeNegative, "{1} MHz is below 0 after the offset"},
    {K::kNoticeUnknownMode, "{1} has no code for mode {2}"},
    {K::kNoticeNearMode, "{1} has no code for mode {2}: sent as {3}"},
    {K::kNoticeNoDataModes, "{1} has no data modes: {2} sent as {3}"},
    {K::kNoticeBadDigitCount, "Fketa={1} is not a digit count {2} can send (1 to {3})"},
    {K::kNoticeReplyDigits, "the rig replies with {1} digits, the setting says {2}"},
    {K::kNoticeJoin, "; "},
    {K::kMapComTo, "Map {1} to"},
    {K::kNoSerialDevices, "No serial devices found"},
    {K::kRemoveComEntry, "Remove the entry of {1}"},
    {K::kLocalRigctld, "{1}  rigctld or SDR++ on this machine"},
    {K::kLocalGqrx, "{1}  gqrx on this machine"},
    {K::kStartedRigctld, "{1}  rigctld started here for model {2} (rigctl -l lists them)"},
    {K::kRigctldForRadio, "rigctld for a radio on {1}"},
    {K::kCatPortHeading, "CAT port {1} (TS-2000)"},
    {K::kCatPortAt, "{1} at {2}"},
    {K::kCatPortSpeed, "    Speed"},
    {K::kCatPortCom, "    COM"},
    {K::kLanguageMenu, "Language (from the next start)"},
    {K::kLanguageName, "English"},
    {K::kDataModeTitle, "Rig{1} data modes"},
    {K::kDataModeNone, "No data modes: PKT-U and its kin go as the base mode"},
    {K::kDataMode1A06, "Data flag by 1A 06 (IC-7300, IC-705, IC-9700, IC-7610)"},
    {K::kDataMode26, "Data flag with the mode by 26 00"},
    {K::kSelectedMark, "[chosen]"},
    {K::kHamlogMissing, "This file is missing:\n\n       {1}"},
    {K::kOpenError, "{1} open error"},
    {K::kSetupError1, "{1} setup error 1"},
    {K::kSetupError2, "{1} setup error 2"},
    {K::kSetupError4, "{1} setup error 4"},
    {K::kSetupError5, "{1} setup error 5"},
    {K::kNoPortSelected, "no port selected"},
    {K::kHeldElsewhere, "another program holds the port ({1})"},
    {K::kRigctlCannotListen, "rigctl: cannot listen on {1}: {2}\nThe bridge runs on without network rig control."},
    {K::kRigctlBadPort, "rigctl: Port={1} in section Rigctl is not a port number (0 to 65535)\nThe bridge runs on without network rig control."},
    {K::kRigctlNoPassword, "rigctl: will not listen on {1} without a password: anyone who reaches it could tune the rigs; set Password in section Rigctl\nThe bridge runs on without network rig control."},
    {K::kNotAnswering, "{1}, not answering"},
    {K::kHeldByOther, "{1} (another program holds it)"},
    {K::kOtherDeviceAt, "{1} (another device is at its path)"},
    {K::kDialKeys, "Left/Right/Up/Down: tune by the dial's step; PageUp/PageDown: tune by the Down/Up step (held: repeats)"},
    {K::kMemoryKeys, "Space: recall; Ctrl+Space: store; Ctrl+Shift+Space: clear"},
    {K::kModeButtonKeys, "Space: choose the mode; Shift+F10/Menu key: swap and clear menu"},
    {K::kComSelectorKeys, "Shift+F10/Menu key: COM map menu"},
    {K::kHamlogSlow, "HAMLOG answers slowly: read and written less often"},
    {K::kHamlogWell, "HAMLOG answers promptly again"},
    {K::kPanelBeyond, "{1} MHz is beyond the panel (0 to {2} MHz): showing {3}"},
});

// Compares each row's key with its index, which is what TextFor's direct indexing rests on. With
// kPortClosed's row left out, kPortLost (value 2) would stand at index 1 and fail there; a doubled
// or swapped row fails likewise.
constexpr bool InKeyOrder(std::span<const Row> table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (static_cast<std::size_t>(table[i].key) != i) return false;
  // A table cut short at its end passes the loop, since the rows it has are in place. The count
  // catches it: kCount comes last in the enum, so its value is the number of keys.
  return table.size() == static_cast<std::size_t>(K::kCount);
}
static_assert(InKeyOrder(kJapanese), "one Japanese row per key, in the keys' order");
static_assert(InKeyOrder(kEnglish), "one English row per key, in the keys' order");

}  // namespace

std::string_view TextFor(Language language, OperatorText key) {
  const auto index = static_cast<std::size_t>(key);
  // Any language but English falls to the Japanese table. One branch is written as a span so that
  // the other converts to it, and the tables are viewed, not copied.
  const std::span<const Row> table = language == Language::English ? std::span<const Row>(kEnglish) : kJapanese;
  // A key outside the table, such as kCount itself, gives an empty text instead of a read past the
  // end.
  return index < table.size() ? table[index].text : std::string_view{};
}

std::string_view OperatorTextFor(OperatorText key) { return TextFor(OperatorLanguage(), key); }

std::string Format(OperatorText key, std::initializer_list<std::string_view> args) {
  return Format(OperatorLanguage(), key, args);
}

// Makes one pass over the pattern from left to right. Inserted arguments are not scanned again, so
// a reason that itself contains "{1}" is shown as it is. Copying byte by byte keeps UTF-8 intact:
// the bytes of a multi-byte character are all 0x80 or above and cannot pass for a brace or digit.
std::string Format(Language language, OperatorText key, std::initializer_list<std::string_view> args) {
  const std::string_view pattern = TextFor(language, key);
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only a single digit from 1 to 9 between braces counts; "{0}" and "{10}" are plain text. The
    // bound keeps the look-ahead inside the pattern: in "{1}: {2}", 8 bytes long, the last brace
    // opens at 5, and 7 is still a valid index.
    const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
                             pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
    const auto arg = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : args.size();
    // For a placeholder without an argument only the opening brace is written here; its digit and
    // closing brace follow as plain characters in the next two rounds, which leaves "{2}" whole.
    if (!placeholder || arg >= args.size()) {
      out += pattern[i];
      continue;
    }
    out += *(args.begin() + static_cast<std::ptrdiff_t>(arg));
    // Steps over the digit and the closing brace; the loop's own ++i passes the opening one.
    i += 2;
  }
  return out;
}

// Rows count from 0 and names from 1: row 0 gives "Rig 1", row 2 gives "Rig 3". Row 3 gives
// "HAMLOG", and so does any other number, a negative one included, so a wrong row is not reported.
std::string RowName(int row) {
  if (row >= 0 && row < 3) return "Rig " + std::to_string(row + 1);
  return "HAMLOG";
}

}  // namespace tavro
