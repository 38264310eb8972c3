#pragma once
// Kenwood's ASCII CAT, which Elecraft radios and many SDR programs also speak. No I/O here: the
// builders return the text of one message, the splitter takes bytes as they arrive and hands out
// whole messages, and the decoders read one message. Both sides of the line use the same code:
//
//  - a program driving a radio builds commands (BuildFrequency, BuildMode, ...) and parses the
//    radio's reports with ParseReport;
//  - a program playing a radio (a simulator, an emulator) splits what it is sent with the same
//    MessageSplitter and SplitCommand, reads the fields with the same field decoders
//    (HzFromField, ModeFromField, FlagFromField) and answers with the same builders: in this
//    protocol an answer is spelt as the command that would set the value ("FA00007074000;"),
//    and the status answer with BuildStatus.
//
// A message is two command letters, parameters, and ";". A radio answers "?;" to a command it
// does not take. With auto-information on (AI2, or AI1 on older models) it sends its changes by
// itself, in the form of the answers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::kenwood {

inline constexpr char kTerminator = ';';
inline constexpr int kFrequencyDigits = 11;                    // hertz, zero-padded: up to 99.99 GHz
inline constexpr std::uint64_t kMaxFrequencyHz = 99999999999;  // the widest value the field holds
// The longest message kept. The status answer, the longest that matters here, is 38 characters;
// anything longer without a ";" is noise and is dropped up to the next ";".
inline constexpr int kMessageLimit = 64;
inline constexpr int kStatusLength = 38;  // "IF" + 35 characters of fields + ";"

inline constexpr std::string_view kAskFrequency = "FA;";
inline constexpr std::string_view kAskMode = "MD;";
inline constexpr std::string_view kAskStatus = "IF;";
inline constexpr std::string_view kAskAutoInfo = "AI;";
inline constexpr std::string_view kAskIdentity = "ID;";
inline constexpr std::string_view kRefusal = "?;";

// Auto-information levels: what the radio sends by itself.
inline constexpr int kAutoInfoOff = 0;
inline constexpr int kAutoInfoOld = 1;  // TS-2000 era and Elecraft: AI1
inline constexpr int kAutoInfoOn = 2;   // TS-480, TS-590, TS-890, TS-990: AI2

// ---- Splitting ----

// One message: its command (two letters, or "?" for a refusal) and the parameters between the
// command and the ";".
struct Message {
  std::string_view command;
  std::string_view params;
};
// Splits one whole message (";" included). Nothing when it is not one: no ";" at its end, no
// command letters, or a byte that is no printable character. Command letters are taken in
// either case and handed back as sent; CommandIs compares them without case.
std::optional<Message> SplitCommand(std::string_view message);
bool CommandIs(const Message& message, std::string_view command);

// Gathers bytes, in whatever pieces they arrive, into whole messages. Bounded: a message that
// grows past kMessageLimit without its ";" is dropped together with everything up to the next
// ";", so a line of noise, or a radio that never ends a report, costs a fixed buffer. Line ends
// and blanks between messages are skipped (some programs end each message with a line feed).
class MessageSplitter {
 public:
  // Feeds one byte. When it ends a message, the message (";" included); the view stays valid
  // until the next call.
  std::optional<std::string_view> Push(std::uint8_t byte);
  // Drops a message in progress.
  void Reset();
  // Bytes of the message in progress.
  int Pending() const { return m_length; }
  // Messages dropped as noise since the splitter was made.
  int Dropped() const { return m_dropped; }

 private:
  std::array<char, kMessageLimit> m_buffer{};
  int m_length = 0;
  bool m_skipping = false;  // dropping up to the next ";"
  int m_dropped = 0;
};

// ---- Fields ----

// The eleven-digit hertz field of a frequency in MHz, or nothing when it does not fit (negative,
// 100 GHz and more, not a number). Sub-hertz parts are cut, after a nudge that keeps a value
// such as 7.074 (7073999.9999... in binary) on its hertz.
std::optional<std::string> FrequencyField(double freqMHz);
std::optional<std::string> FrequencyFieldHz(std::uint64_t hz);
// The hertz of a field of exactly eleven decimal digits; nothing for anything else.
std::optional<std::uint64_t> HzFromField(std::string_view field);
// The program's frequency text of a hertz count: MHz with six decimals, the last 0.
std::string MHzText(std::uint64_t hz);

// A mode code: the one character of "MDx;", '1'..'9' (later models also use 'A'..'F').
std::optional<char> ModeFromField(std::string_view field);
// A one-digit flag or level ("DA1;", "DT0;", "AI2;").
std::optional<int> FlagFromField(std::string_view field);

// ---- Builders ----

// "FA" + eleven digits + ";": sets VFO A, and is the radio's answer and report of it.
std::optional<std::string> BuildFrequency(double freqMHz);
std::optional<std::string> BuildFrequencyHz(std::uint64_t hz);
// "MD" + code + ";".
std::string BuildMode(char code);
// "AI" + level + ";".
std::string BuildAutoInfo(int level);

// Which command carries the data flag, where the radio has one.
enum class DataCommand {
  kNone,  // no data flag: TS-2000, TS-480, most SDR programs
  kDA,    // "DA0;"/"DA1;" beside the mode: TS-590, TS-890, TS-990
  kDT,    // "DT0;".."DT3;", the sub-mode of the DATA mode: Elecraft
};
// "DA1;", "DT0;"; nothing for kNone or a value that is not one digit.
std::optional<std::string> BuildDataFlag(DataCommand command, int value);

// The status answer to "IF;", 38 characters. The fields a controller reads are the frequency,
// transmit and mode; the others are filled as a TS-2000 fills them.
struct Status {
  std::uint64_t hz = 0;
  int ritHz = 0;         // -9999..9999
  bool rit = false;
  bool xit = false;
  int memory = 0;        // memory channel, 0..999
  bool transmitting = false;
  char mode = '2';
  int vfo = 0;           // 0 VFO A, 1 VFO B, 2 memory
  bool scanning = false;
  bool split = false;
  int tone = 0;          // 0 off, 1 tone, 2 CTCSS
  int toneNumber = 0;    // 0..99
  int shift = 0;         // 0 simplex, 1 +, 2 -
};
// Nothing when a field does not fit its width.
std::optional<std::string> BuildStatus(const Status& status);
// The parameters of an "IF" message (35 characters); nothing when they are not a status.
std::optional<Status> DecodeStatus(std::string_view params);

// ---- Modes ----

// What a mode name is sent as: the mode code and, for a radio with a data flag, the flag that
// goes with it. A name whose mode has a data form carries the flag even when it is off, so a
// radio left in data mode comes out of it.
struct ModeCode {
  char mode = '2';
  std::optional<int> data;

  bool operator==(const ModeCode&) const = default;
};
// Nothing when the radio has no code for the name. "SSB" takes its sideband from the frequency.
std::optional<ModeCode> SendModeCode(std::string_view name, double freqMHz, DataCommand command);

// The name of a reported mode code with the radio's data flag, kDataUnknown while it has not
// been reported. The empty name for a code that has none.
inline constexpr int kDataUnknown = -1;
std::string_view ReceiveModeName(char mode, int data, DataCommand command);

// ---- Reports ----

// What one message from a radio says.
struct Report {
  enum class Kind {
    kIgnored,    // not a report this program reads, or not well formed
    kFrequency,  // "FA" + eleven digits
    kMode,       // "MD" + code
    kStatus,     // "IF" + the status fields
    kDataFlag,   // "DA" or "DT" + digit
    kAutoInfo,   // "AI" + level
    kIdentity,   // "ID" + model number
    kRefused,    // "?;": the last command was not taken
  };
  Kind kind = Kind::kIgnored;
  std::uint64_t hz = 0;                       // kFrequency, kStatus
  char mode = 0;                              // kMode, kStatus
  int value = 0;                              // kDataFlag, kAutoInfo, kIdentity
  DataCommand dataCommand = DataCommand::kNone;  // kDataFlag: which command carried it
};
// Reads one whole message (";" included).
Report ParseReport(std::string_view message);

// The data command of a radio that answers "ID;" with this model number: Elecraft radios answer
// 17 (as a TS-570 would), the TS-590S/SG, TS-990 and TS-890 have "DA", the rest have neither.
DataCommand DataCommandOfModel(int model);

}  // namespace tavro::kenwood
