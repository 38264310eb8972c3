/*
 * Turns a template's Japanese text into English by searching one constant table in order. A
 * whole-text match is tried first, then the replacing of marked pieces inside the text, and a text
 * that neither touches comes back as it was. The result is a view: into the table, into a store of
 * composed texts kept here for the run, or of the caller's own characters. In that last case,
 * which includes every call for Japanese, it lives only as long as the text passed in.
 */
#include "resources/template_texts.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <string>

namespace tavro {

namespace {

// Captions are short enough for their rectangles: a check box's text in about (width - 12) / 3.5
// Latin letters, a label's in width / 3.5.
constexpr auto kEnglish = std::to_array<TemplateTextRow>({
    // The rig-control page: captions.
    {"使用する", "Use"},
    {"読取", "Read"},
    {"ﾄﾗﾝｼｰﾌﾞ送信", "Transceive"},
    {"DTR/RTS ｵﾝ", "DTR/RTS on"},
    {"周波数ｵﾌｾｯﾄ", "Freq offset"},
    {"YAESU3 Hz桁数", "YAESU3 digits"},
    {"Mode除く", "No mode"},
    {"Exeﾌｫﾙﾀﾞ", "Folder"},
    {"KMWpc更新", "KMWpc too"},
    // The rig-control page: tooltips.
    {"使用するときﾁｪｯｸ", "Check to use"},
    {"読取先を選択（Rig1,2,3択一）", "Read from this rig (one of Rig 1, 2, 3)"},
    {"読取先を選択（Rig1,2,3択一", "Read from this rig (one of Rig 1, 2, 3)"},
    {"読取先を選択", "Read from here"},
    {"ﾘｸﾞの種別を指定", "The rig's kind"},
    {"通信ﾎﾟｰﾄ番号を指定", "The COM port"},
    {"通信速度を指定", "The line speed"},
    {"ﾘｸﾞ側IDを指定 (ICOM用)", "The rig's address (ICOM)"},
    {"PC側IDを指定 (ICOM用)", "The PC's address (ICOM)"},
    {"ﾘｸﾞ側IDを用いて全機器へ同報送信する (読取ｵﾝICOM用)",
     "Broadcast to every device with the rig's address (ICOM read rig)"},
    {"周波数桁数を指定 (YAESU用)", "Frequency digit count (YAESU)"},
    {"Modeを除外する", "Leave the mode out"},
    {"Hamlogのﾌｫﾙﾀﾞを指定 (Hamlogのｼｮｰﾄｶｯﾄをﾄﾞﾗｯｸﾞ&ﾄﾞﾛｯﾌﾟ)して指定",
     "HAMLOG's folder (or drop HAMLOG's shortcut here)"},
    {"HAMLOGと同時にKMWpcを更新するときﾁｪｯｸ", "Check to update KMWpc along with HAMLOG"},
    // The rig-control page: controls never shown.
    {"読取リグ 遷移情報サーバー (ICOMまたはYAESU3の通信様式で他アプリとの相互通信を行う)",
     "Read rig change server (talks with other programs in ICOM or YAESU3 form)"},
    {"ON: ｸﾛｽケーブル  /  OFF: リグ装備の並列ポート", "ON: cross cable  /  OFF: the rig's parallel port"},
    {"相手ID (E0等)", "Peer ID (E0)"},
    {"USB接続した別アプリ\n(E0) との通信を行う", "Talk with another program\n(E0) over USB"},
    {"キャンセル", "Cancel"},
    // The remote panel: captions and labels.
    {"スタティック", "Static"},
    {"周波数", "Frequency"},
    {"ダイヤル", "Dial"},
    {"画面外追従", "Follow\noutside"},
    {"交信ﾛｸﾞSSB を\nLSB/USB表示", "Log SSB as\nLSB/USB"},
    {"ｽﾃｯﾌﾟ設定 (周波数/角度、ms)", "Steps (freq/angle, ms)"},
    {"DOWN/UP (ﾏｳｽL/R) ", "DOWN/UP (L/R) "},
    {"確定", "Apply"},
    {"ﾒﾓﾘｰ周波数", "Memories"},
    {"全", "All"},
    {"ｽｷｬﾝ開始", "Scan"},
    {"ｽｷｬﾝ中", "Stop"},
    {"一時停止", "Pause"},
    {"再開", "Go on"},
    {"連続", "Loop"},
    {"ｽﾎﾟｯﾄ", "Spot"},
    {"BandWait(秒)", "BandWait(s)"},
    {"整数を入力してください。", "Enter a whole number."},
    // The remote panel: tooltips.
    {"ステップ量の設定 ダイヤル", "Step size: dial"},
    {"ステップ量の設定 Down/Up(マウスL/R)", "Step size: Down/Up (mouse L/R)"},
    {"ステップ量の設定 Down/Up(マウスLR)", "Step size: Down/Up (mouse LR)"},
    {"ステップ量の設定 マウスホイール", "Step size: mouse wheel"},
    {"ステップ量の設定 メモリースキャン", "Step size: memory scan"},
    {"ダイヤルのステップ角度設定", "The dial's step angle"},
    {"UP/DOWNとM-SCANのステップ時間調整", "Step time of UP/DOWN and M-SCAN"},
    {"ダイヤルとUP/DOWNのマウス追従範囲", "The dial and UP/DOWN follow the mouse beyond the window"},
    {"交信ﾛｸﾞSSBをLSB/USBで表示する", "Show SSB in the log as LSB/USB"},
    {"ダイヤルの中心円でもDOWN/UPができます", "The dial's centre circle does DOWN/UP too"},
    {"ダイヤルと枠内でマウスホイール使用する", "Use the mouse wheel on the dial and in the frame"},
    {"MODE 表示と設定(PopupMenu)", "MODE: shows and sets (popup menu)"},
    {" 設定(+CTRL)、消去(+CTRL+SHIFT)", " store (+CTRL), clear (+CTRL+SHIFT)", true},
    {"-SCAN 範囲に含める", "-SCAN: in the scan", true},
    {"M-SCAN 全てチェック", "M-SCAN: check all"},
    {"M-SCAN 開始／停止(一時停止中にMode変更が可能)", "M-SCAN start/stop (the mode can be changed while paused)"},
    {"スキャン一時停止、一時停止した周波数から再開", "Pause the scan; go on from the paused frequency"},
    {"M-SCAN 繰り返し", "M-SCAN: repeat"},
    {"M-SCAN スポットスキャン(BandWait秒ワッチ、最小時間2秒)", "M-SCAN spot scan (watch BandWait seconds, at least 2 s)"},
    {"バンド切替時のタイマー 使用する", "Use the band-change timer"},
    {"バンド切替時のタイマー(0～60.0秒)", "Band-change timer (0 to 60.0 s)"},
    // The main window.
    {"\u3000リグ制御\u3000", "  Rig control  "},
    {"\u3000リモコン\u3000", "  Remote panel  "},
    {"ダブルクリックでサイト閲覧", "Double-click to read the manual"},
    {"  リグ制御ブリッジ  ―  説明書", "  rig-control bridge  -  manual"},
    // Menu 134; the access keys stay the letters they were.
    {"この位置を入れ替える(&X)", "E&xchange this position"},
    {"このモード名称を消す(&E)", "&Erase this mode name"},
    {"すべてを消す (&D)", "&Delete all"},
});

// Piece rows are passed over, as they stand for parts of a text. Empty means no row was found, so
// a row with an empty English text would count as missing.
std::string_view Exact(std::string_view japanese) {
  for (const TemplateTextRow& row : kEnglish)
    if (!row.piece && row.japanese == japanese) return row.english;
  return {};
}

// Texts put together from pieces, kept for the program's life as the tables' views are.
std::string_view FromPieces(std::string_view japanese) {
  std::string text(japanese);
  bool replaced = false;
  // The piece rows are applied in table order, each to the text as the earlier ones left it.
  for (const TemplateTextRow& row : kEnglish) {
    if (!row.piece) continue;
    // The search goes on behind the English just put in, so a piece never matches inside its own
    // replacement. For "M3-SCAN 範囲に含める" the piece is found at 2, 18 characters go in, and the next
    // search starts at 20, the end of the text.
    for (auto at = text.find(row.japanese); at != std::string::npos; at = text.find(row.japanese, at + row.english.size())) {
      text.replace(at, row.japanese.size(), row.english);
      replaced = true;
    }
  }
  // The caller's view goes back rather than one of the local copy, which dies with this call.
  if (!replaced) return japanese;
  static std::mutex guard;
  // A deque, because appending leaves the older strings where they are and the views handed out
  // stay good; a vector would move them.
  static std::deque<std::string> kept;
  // Covers the search and the append together, so two threads asking for one text cannot both add
  // it. Readers of a returned view need no lock, as a kept string is not changed again.
  const std::lock_guard lock(guard);
  // Asking again for the same text returns the first copy, so the store grows with the number of
  // different texts and not of calls.
  const auto found = std::find(kept.begin(), kept.end(), text);
  if (found != kept.end()) return *found;
  return kept.emplace_back(std::move(text));
}

}  // namespace

std::string_view TemplateText(Language language, std::string_view japanese) {
  // An empty text must stay empty, since callers take it to mean that a control has no caption,
  // tooltip or label.
  if (language == Language::Japanese || japanese.empty()) return japanese;
  const std::string_view english = Exact(japanese);
  return english.empty() ? FromPieces(japanese) : english;
}

std::string_view TemplateText(std::string_view japanese) { return TemplateText(OperatorLanguage(), japanese); }

std::span<const TemplateTextRow> EnglishTemplateTexts() { return kEnglish; }

}  // namespace tavro
