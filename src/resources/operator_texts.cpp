#include "resources/operator_texts.h"

#include <array>
#include <utility>

namespace tavro {

namespace {

using K = OperatorText;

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
    {K::kOpenError, "{1} ｵｰﾌﾟﾝｴﾗｰ"},
    {K::kSetupError1, "{1} 設定ｴﾗｰ1"},
    {K::kSetupError2, "{1} 設定ｴﾗｰ2"},
    {K::kSetupError4, "{1} 設定ｴﾗｰ4"},
    {K::kSetupError5, "{1} 設定ｴﾗｰ5"},
    {K::kNoPortSelected, "ﾎﾟｰﾄ未選択"},
    {K::kHeldElsewhere, "他のﾌﾟﾛｸﾞﾗﾑが使用中 ({1})"},
    {K::kRigctlCannotListen, "rigctl: {1} で待受できません: {2}\nﾈｯﾄﾜｰｸ経由のﾘｸﾞ制御なしで動作を続けます"},
    {K::kDialKeys, "←→↑↓: ﾀﾞｲｱﾙのｽﾃｯﾌﾟで同調、PageUp/PageDown: Down/Upのｽﾃｯﾌﾟで同調 (押し続けでﾘﾋﾟｰﾄ)"},
    {K::kMemoryKeys, "Space: 呼出、Ctrl+Space: 書込、Ctrl+Shift+Space: 消去"},
    {K::kModeButtonKeys, "Space: ﾓｰﾄﾞ選択、Shift+F10/ﾒﾆｭｰｷｰ: 入替・名前消去ﾒﾆｭｰ"},
    {K::kComSelectorKeys, "Shift+F10/ﾒﾆｭｰｷｰ: COM割当ﾒﾆｭｰ"},
    {K::kHamlogSlow, "HAMLOGの応答が遅いため読取・書込の回数を減らしています"},
    {K::kHamlogWell, "HAMLOGの応答が戻りました"},
    {K::kPanelBeyond, "{1} MHz はﾊﾟﾈﾙの範囲外です (0～{2} MHz): {3} を表示"},
});

constexpr bool InKeyOrder() {
  for (std::size_t i = 0; i < kJapanese.size(); ++i)
    if (static_cast<std::size_t>(kJapanese[i].key) != i) return false;
  return kJapanese.size() == static_cast<std::size_t>(K::kCount);
}
static_assert(InKeyOrder(), "one row per key, in the keys' order");

}  // namespace

std::string_view JapaneseText(OperatorText key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kJapanese.size() ? kJapanese[index].text : std::string_view{};
}

std::string Format(OperatorText key, std::initializer_list<std::string_view> args) {
  const std::string_view pattern = JapaneseText(key);
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
                             pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
    const auto arg = placeholder ? static_cast<std::size_t>(pattern[i + 1] - '1') : args.size();
    if (!placeholder || arg >= args.size()) {
      out += pattern[i];
      continue;
    }
    out += *(args.begin() + static_cast<std::ptrdiff_t>(arg));
    i += 2;
  }
  return out;
}

std::string RowName(int row) {
  if (row >= 0 && row < 3) return "Rig " + std::to_string(row + 1);
  return "HAMLOG";
}

}  // namespace tavro
